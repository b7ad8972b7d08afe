// KAM_RhinoDocIterator: the walk, the parts of block instances and the filters.
#include "document/wrappers/rhino_doc_iterator.h"

#include "document/conversions/face_queries.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

constexpr int kObjectStates = CRhinoObjectIterator::undeleted_objects;                 // 7
constexpr int kObjectCategories = CRhinoObjectIterator::active_and_reference_objects;  // 3

}  // namespace

KAM_RhinoDocIterator::KAM_RhinoDocIterator() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc())
        m_host = std::make_unique<CRhinoObjectIterator>(*doc, kObjectStates, kObjectCategories);
}

KAM_RhinoDocIterator::~KAM_RhinoDocIterator() = default;

KAM_FeatureObj_ptr KAM_RhinoDocIterator::First() {
    m_nextPart = -1;
    m_pending.Clear();
    if (!m_host) return KAM_FeatureObj_ptr();
    m_host->EnableVisibleFilter(m_visibleOnly);
    if (m_layerFilter >= 0) m_host->SetLayerFilter(m_layerFilter);
    return Walk(true);
}

KAM_FeatureObj_ptr KAM_RhinoDocIterator::Next() { return m_host ? Walk(false) : KAM_FeatureObj_ptr(); }

KAM_FeatureObj_ptr KAM_RhinoDocIterator::Walk(bool first) {
    for (;;) {
        KAM_FeatureObj_ptr f;
        if (m_nextPart >= 0 && m_nextPart < m_pending.GetCount()) {
            f = MakeFeature(nullptr);
        } else {
            CRhinoObject* object = first ? m_host->First() : m_host->Next();
            first = false;
            if (!object) return KAM_FeatureObj_ptr();
            f = MakeFeature(object);
        }
        if (f) return f;
    }
}

KAM_FeatureObj_ptr KAM_RhinoDocIterator::MakeFeature(CRhinoObject* object) {
    KAM_FeatureObj_ptr candidate;
    if (m_nextPart >= 0 && m_nextPart < m_pending.GetCount()) {
        candidate = m_pending[m_nextPart++];
        if (m_nextPart >= m_pending.GetCount()) {
            m_nextPart = -1;
            m_pending.Clear();
        }
    } else if (object) {
        if (object->ObjectType() == ON::extrusion_object && !m_acceptExtrusions) return candidate;
        m_pending.Clear();
        ExpandInstanceObject(object, m_pending, nullptr);
        if (m_pending.IsEmpty()) {
            candidate = CreateRhinoObjectWrapper(object, nullptr, nullptr, 0, nullptr, false);
        } else {
            candidate = m_pending[0];
            m_nextPart = 1;
            if (m_nextPart >= m_pending.GetCount()) {
                m_nextPart = -1;
                m_pending.Clear();
            }
        }
    }
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(candidate);
    if (!w) return KAM_FeatureObj_ptr();
    const int kind = w->GetFeatureKind();
    if (!FeatureKindPassesFilter(kind, m_kindFilter)) return KAM_FeatureObj_ptr();
    const ON_Geometry* g = w->GetONGeometry();
    if (kind == KAM_FeatureObj::kFeaturePolysurface && m_singleFaceOnly) {
        const ON_Brep* b = ON_Brep::Cast(g);
        if (!b || b->m_F.Count() != 1) return KAM_FeatureObj_ptr();
    }
    if (kind == KAM_FeatureObj::kFeatureSurface && m_untrimmedOnly) {
        // A plain surface is untrimmed too: only a face can be trimmed.
        if (!g || !IsFaceUntrimmed(g)) return KAM_FeatureObj_ptr();
    }
    return candidate;
}
