// The host selector: object picking with replace and Shift rules, minimum and maximum counts,
// features other selections hold kept away, preselection, Escape restoring what was held, and
// refused picks asking again.
#include "framework/host/rhino_selector_impl.h"

#include "framework/host/rhino_auto_selector.h"

#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/value_parameter.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr unsigned int kExtrusionType = 0x40000000;

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The parameter's features become exactly the list.
void SetFeatures(KAM_SelectionParameter& parameter, const KAM_FeatureList& features) {
    parameter.Clear(false);
    for (const KAM_FeatureObj_ptr& f : features) (void)parameter.AddObject(f, false);
}

bool SameFeatures(const KAM_FeatureList& a, const KAM_FeatureList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i].Get() != b[i].Get()) return false;
    return true;
}

// Raises a counter for a scope.
struct DepthScope {
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    int& m_depth;
};

}  // namespace

KAM_RhinoSelectorImpl::~KAM_RhinoSelectorImpl() {
    (void)CancelSelection();
    m_current.Reset();
    m_request.Reset();
}

void KAM_RhinoSelectorImpl::SetStart(bool on) {
    if (!m_current) return;
    if (const KAM_ValueParameter_ptr start = m_current->GetStartParameter()) start->SetBoolValue(on, true);
}

bool KAM_RhinoSelectorImpl::CancelSelection() {
    if (m_running) {
        SetStart(false);
        m_cancelled = true;
        (void)RhinoApp().RunScript(L"!", 1);
        m_running = false;
    }
    return m_cancelled;
}

void KAM_RhinoSelectorImpl::StopSelection(const KAM_SelectionParameter_ptr& parameter) {
    if (!m_current || !parameter || !m_current->IsSame(*parameter)) return;
    m_restart = true;
    (void)CancelSelection();
    m_cancelled = false;
    m_current.Reset();
}

KAM_AutoSelector_ptr KAM_RhinoSelectorImpl::CreateAutoSelector() {
    auto* chain = new KAM_RhinoAutoSelector;
    if (m_request) chain->m_runId = m_request->GetRunId();
    return KAM_AutoSelector_ptr::Adopt(chain);
}

bool KAM_RhinoSelectorImpl::CanAutoComplete() {
    if (!m_current || !m_current->CanAutoComplete()) return false;
    return !KeyDown(VK_SHIFT) || m_current->GetCount() == 0;
}

KAM_FeatureObj_ptr KAM_RhinoSelectorImpl::CreateFeature(CRhinoObject* object, const CRhinoObjRef& reference) {
    if (!object) return {};
    const KAM_SelectionInfo_ptr info = m_current ? m_current->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (static_cast<unsigned int>(object->ObjectType()) == kExtrusionType && !(info && info->m_acceptExtrusions))
        return {};
    const ON_COMPONENT_INDEX component = reference.GeometryComponentIndex();
    return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(object, &reference, nullptr,
                                                       static_cast<unsigned int>(reference.GeometryType()), &component,
                                                       false));
}

void KAM_RhinoSelectorImpl::AddPickedObject(CRhinoObject* object, const CRhinoObjRef& reference, KAM_FeatureList& out,
                                            bool expandBlocks) {
    if (expandBlocks) ExpandInstanceObject(object, out, &reference);
    if (out.IsEmpty())
        if (KAM_FeatureObj_ptr f = CreateFeature(object, reference)) out.Append(f);
}

bool KAM_RhinoSelectorImpl::SetUpGetObject(KAM_GetObject& getter) {
    m_getReady = false;
    const KAM_SelectionInfo_ptr info = m_current ? m_current->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return false;
    getter.SetGeometryFilter(KAM_GetObject::GeometryFilterOf(*info));
    getter.SetGeometryAttributeFilter(KAM_GetObject::AttributeBitsOf(*info));
    getter.SetCommandPrompt(info->m_prompt.c_str());
    m_getReady = true;
    return true;
}

void KAM_RhinoSelectorImpl::RunSelection() {
    m_restart = false;
    if (m_running) {
        m_restart = true;
        (void)CancelSelection();
        m_cancelled = false;
        return;
    }
    m_cancelled = false;
    Dispatch();
    if (m_restart && !m_cancelled) {
        m_restart = false;
        Dispatch();
    }
}

void KAM_RhinoSelectorImpl::Dispatch() {
    if (!m_current || !m_current->GetSelectionInfo()) return;
    // Point and stroke picking are not part of this build: only object picking runs.
    if (m_current->GetSelectionInfo()->m_kind == 0) GetObjects();
}

void KAM_RhinoSelectorImpl::GetObjects() {
    const KAM_SelectionParameter_ptr parameter = m_current;
    const KAM_SelectionInfo_ptr info = parameter->GetSelectionInfo();
    const int min = info->m_minimumCount;
    const int max = info->m_maximumCount;
    m_replace = false;
    const int n = parameter->GetCount();
    int m1 = min;
    int m2 = max;
    if (n > 0) {
        m_replace = n >= min && (max == 0 || n <= max);
        if (m_replace && (max == 0 || n < max)) m_replace = !KeyDown(VK_SHIFT);
        if (!m_replace && min > 1 && n >= min - 1) {
            m1 = 1;
            if (max > 0 && n < max) m2 = max - n;
        }
    }
    if (CanAutoComplete()) m2 = 1;

    KAM_GetObject getter(*info);
    if (!SetUpGetObject(getter)) return;

    const KAM_FeatureList before = parameter->GetFeatures();
    bool restore = false;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!m_replace && n > 0) {
        int selected = 0;
        int stamped = 0;
        for (int i = 0; i < n; ++i) {
            if (parameter->GetModificationStamp(i) != 0) {
                ++stamped;
                continue;
            }
            if (const KAM_FeatureObj_ptr f = parameter->GetObject(i); f && f->Select(true)) ++selected;
        }
        const int e = n - stamped;
        if (selected > 0) {
            if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Hide(true);
            getter.EnableAlreadySelectedObjectSelect(true);
            getter.EnableDeselectAllBeforePostSelect(false);
            getter.EnableHighlight(false);
            getter.EnablePreSelect(true, true);
            (void)getter.GetObjects(1, -1);
            getter.EnableHighlight(true);
            getter.EnablePreSelect(false, true);
            getter.EnableClearObjectsOnEntry(false);
            if (doc) doc->DeferredRedraw();
        }
        if (getter.ObjectCount() == e) {
            KAM_FeatureList kept{10};
            for (int i = n - 1; i >= 0; --i)
                if (parameter->GetModificationStamp(i) != 0) kept.Append(before[i]);
            parameter->Clear(false);
            if (selected != n && !kept.IsEmpty()) {
                SetFeatures(*parameter, kept);
                parameter->SetModified(false);
                if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) fb->ShowTemporary(kept, false);
            }
            restore = true;
        } else {
            (void)parameter->UpdateFeedback(true);
        }
    }
    if (info->m_distinctFromOthers && m_request) m_request->CollectSelectedFeatures(parameter, m_replace, getter.m_takenFeatures);

    const DepthScope depth(m_nestingDepth);
    bool again = false;
    do {
        again = false;
        m_running = true;
        parameter->ClearPick();
        SetStart(true);
        m_getReturned = false;
        const CRhinoGet::result result = getter.GetObjects(m1, m2);
        m_getReturned = true;
        m_running = false;
        const bool escape = KeyDown(VK_ESCAPE);
        if (escape) restore = true;
        if (!m_cancelled && !m_restart && !escape && (restore || result == CRhinoGet::object)) {
            const int k = getter.ObjectCount();
            again = k > 0;
            for (int i = 0; i < k; ++i) {
                const CRhinoObjRef& reference = getter.Object(i);
                auto* object = const_cast<CRhinoObject*>(reference.Object());
                if (!object) continue;
                KAM_FeatureList features{10};
                AddPickedObject(object, reference, features, m2 == 0);
                for (int j = 0; j < features.GetCount(); ++j) {
                    const KAM_FeatureObj_ptr& f = features[j];
                    const bool wrapper = f->IsKindOf("KAM_Rhino_Object");
                    const int kind = f->GetFeatureKind();
                    if (wrapper && (kind < 1 || kind > 7 || !info->AcceptsKind(kind - 1))) continue;
                    if (m_replace) {
                        parameter->Clear(false);
                        m_replace = false;
                    }
                    if (m_request && !m_request->IsObjectAllowed(parameter, f)) continue;
                    bool held = false;
                    for (const KAM_FeatureObj_ptr& h : parameter->GetFeatures()) held = held || (h && h->IsSameFeature(*f));
                    if (held || !parameter->AddObject(f, false)) continue;
                    parameter->SetModified(false);
                    again = false;
                    ON_3dPoint point;
                    if (k == 1 && j == 0 && reference.GeometryType() == ON::point_object && GetFeaturePoint(f, point))
                        parameter->SetPickPoint(KAM_Point3d(point.x, point.y, point.z));
                    if (CanAutoComplete()) {
                        const KAM_AutoSelector_ptr chain = CreateAutoSelector();
                        chain->SetSelectionParameter(parameter);
                        chain->m_feedback = false;
                        (void)chain->Run();
                    }
                }
            }
            if (!again) {
                if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Show(false);
                if (!parameter->GetRemovedReferences().IsEmpty()) {
                    parameter->ClearReferenceIds();
                    parameter->SetModified(false);
                }
                restore = false;
            }
        }
        if (m_current) {
            if (restore && !SameFeatures(parameter->GetFeatures(), before)) {
                SetFeatures(*parameter, before);
                parameter->SetModified(false);
                if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Show(false);
            }
            SetStart(false);
        }
        if (doc) {
            (void)doc->UnselectAll();
            doc->DeferredRedraw();
        }
    } while (again && !m_cancelled && !m_restart);
}
