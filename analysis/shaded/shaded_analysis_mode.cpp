// The host analysis mode of the shaded analyses.
#include "analysis/shaded/shaded_analysis_mode.h"

#include "platform/opennurbs/on_material.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"

namespace {

unsigned int DocumentOf(const CRhinoObject& object) {
    return object.Document() ? object.Document()->RuntimeSerialNumber() : 0;
}

// A document's objects live while it is the host's document.
bool DocumentLives(unsigned int document) {
    if (document == 0) return true;
    const CRhinoDoc* active = RhinoApp().ActiveDoc();
    return active && active->RuntimeSerialNumber() == document;
}

}  // namespace

KAM_ShadedAnalysisMode::KAM_ShadedAnalysisMode(const ON_UUID& id, const wchar_t* name)
    : CRhinoVisualAnalysisMode(id, texture_style), m_name(name) {}

KAM_ShadedAnalysisMode::~KAM_ShadedAnalysisMode() { DisableForAllObjects(); }

void KAM_ShadedAnalysisMode::GetAnalysisModeName(ON_wString& name) const { name = m_name; }

bool KAM_ShadedAnalysisMode::ObjectSupportsAnalysisMode(const CRhinoObject* object) const {
    if (!object) return false;
    switch (object->ObjectType()) {
        case ON::surface_object:
        case ON::brep_object:
        case ON::polysrf_filter: return CRhinoBrepObject::Cast(object) != nullptr;
        case ON::mesh_object: return m_meshesAllowed && CRhinoMeshObject::Cast(object) != nullptr;
        default: return false;
    }
}

void KAM_ShadedAnalysisMode::SetUpDisplayAttributes(const CRhinoObject* object,
                                                    CDisplayPipelineAttributes& attributes) const {
    if (!object) return;
    bool listed = false;
    for (int i = 0; i < m_objects.Count() && !listed; ++i) listed = m_objects[i] == object;
    if (!listed) {
        // The host hands out const objects; switching the mode off is the host's own state of it.
        (void)const_cast<CRhinoObject*>(object)->EnableAnalysisMode(Id(), false);
        return;
    }
    static ON_Material clear;
    clear.SetReflectivity(0.0);
    clear.SetShine(0.0);
    clear.SetTransparency(1.0);
    if (attributes.m_pMaterial) {
        attributes.m_pMaterial->m_FrontMaterial = clear;
        attributes.m_pMaterial->m_BackMaterial = clear;
    }
}

void KAM_ShadedAnalysisMode::EnableForObject(CRhinoObject* object) {
    if (!object) return;
    if (!object->InAnalysisMode(Id())) (void)object->EnableAnalysisMode(Id(), true);
    m_objects.Append(object);
    m_documents.Append(DocumentOf(*object));
}

void KAM_ShadedAnalysisMode::DisableForObject(CRhinoObject* object) {
    if (!object) return;
    if (object->InAnalysisMode(Id())) (void)object->EnableAnalysisMode(Id(), false);
    for (int i = 0; i < m_objects.Count(); ++i)
        if (m_objects[i] == object) {
            m_objects.Remove(i);
            if (i < m_documents.Count()) m_documents.Remove(i);
            break;
        }
}

void KAM_ShadedAnalysisMode::DisableForAllObjects() {
    for (int i = 0; i < m_objects.Count(); ++i) {
        CRhinoObject* object = m_objects[i];
        if (!object || (i < m_documents.Count() && !DocumentLives(m_documents[i]))) continue;
        if (object->InAnalysisMode(Id())) (void)object->EnableAnalysisMode(Id(), false);
    }
    m_objects.SetCount(0);
    m_documents.SetCount(0);
}
