// The host selector: object picking with replace and Shift rules, minimum and maximum counts,
// features other selections hold kept away, preselection, Escape restoring what was held, refused
// picks asking again, the pick ray of each get, and clicks on other runs' results.
#include "framework/host/rhino_selector_impl.h"

#include "framework/host/rhino_auto_selector.h"
#include "framework/host/rhino_get_position.h"

#include "analysis/geometry/projections.h"
#include "core/ui_event_handler.h"
#include "document/events/tmp_cmd_results.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/host_services.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/surface.h"
#include "kernel/queries/line_queries.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/value_parameter.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_view.h"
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

// Whether another run than runId has at least one temporary result.
bool OtherRunsHaveResults(int runId) {
    KAM_FeatureList results{10};
    KAM_TmpCmdResults::GetResults(runId, results);
    return !results.IsEmpty();
}

// Two pixels in world units at the point; 0.1 when the active view cannot tell.
double PickSize(const KAM_Point3d& at) {
    const ON_3dPoint p(at.x, at.y, at.z);
    const double size = GetActiveViewPixelSize(2, &p);
    return size > 0.0 ? size : 0.1;
}

// Whether the pick line passes the feature's curve closer than the pick size, and where on it.
bool LinePassesCurve(const KAM_Line& line, const KAM_FeatureObj& feature, KAM_Point3d& at) {
    const KAM_Curve3d_ptr curve(feature.GetKernelGeometry());
    if (!curve) return false;
    double t = 0.0, distance = 0.0;
    ClosestPointsLineCurve(line, curve, at, &t, &distance);
    return at.IsSet() && distance < PickSize(at);
}

// Where the frustum line meets the target nearest the eye. The projections reach a few box diagonals
// from their point, so the point is taken on the line beside the target's box, not at the near plane.
template <class Target, class Project>
bool NearestHit(const Target* target, const ON_Line& line, const ON_3dVector& d, Project project, ON_3dPoint& hit) {
    if (!target) return false;
    const ON_BoundingBox box = target->BoundingBox();
    double t = 0.0;
    if (!box.IsValid() || !line.ClosestPointTo(box.Center(), &t)) return false;
    const ON_SimpleArray<ON_3dPoint> hits = project(line.PointAt(t), false, d, target);
    bool found = false;
    double nearest = 0.0;
    for (int i = 0; i < hits.Count(); ++i) {
        const double along = (hits[i] - line.from) * d;
        if (!found || along < nearest) {
            found = true;
            nearest = along;
            hit = hits[i];
        }
    }
    return found;
}

}  // namespace

KAM_RhinoSelectorImpl::~KAM_RhinoSelectorImpl() {
    UnsubscribeUIEvents();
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
        UnsubscribeUIEvents();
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
    return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(
        object, &reference, nullptr, static_cast<unsigned int>(reference.GeometryType()), &component, false));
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

bool KAM_RhinoSelectorImpl::CanPickTemporaryResults(int max) const {
    const KAM_SelectionInfo_ptr info = m_current ? m_current->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    return info && info->m_allowTemporaryResults && max != 0 && OtherRunsHaveResults(-1);
}

void KAM_RhinoSelectorImpl::SubscribeUIEvents() {
    if (m_uiSubscribed || !OtherRunsHaveResults(m_request ? m_request->GetRunId() : -1)) return;
    KAM_UIEventHandler_ptr()->Subscribe(this, KAM_UISelEvent(), &OnUISelEventCB);
    m_uiSubscribed = true;
}

void KAM_RhinoSelectorImpl::UnsubscribeUIEvents() {
    if (!m_uiSubscribed) return;
    KAM_UIEventHandler_ptr()->Unsubscribe(this);
    m_uiSubscribed = false;
}

void KAM_RhinoSelectorImpl::OnUISelEventCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    auto* impl = static_cast<KAM_RhinoSelectorImpl*>(self);
    auto* e = dynamic_cast<KAM_UISelEvent*>(event);
    if (!e || KeyDown(VK_MENU)) return;  // Alt leaves the click to the host
    if (impl->PickUnderCursorAt(impl->m_request ? impl->m_request->GetRunId() : -1, e->m_x, e->m_y))
        e->m_consumed = true;
}

bool KAM_RhinoSelectorImpl::PickUnderCursorAt(int runId, int x, int y) {
    const KAM_SelectionParameter_ptr parameter = m_current;
    const KAM_SelectionInfo_ptr info = parameter ? parameter->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info || !info->m_allowTemporaryResults || !OtherRunsHaveResults(runId)) return false;
    const int max = info->m_maximumCount;
    KAM_FeatureList taken{10};
    if (info->m_distinctFromOthers && m_request)
        m_request->CollectSelectedFeatures(parameter, m_replace, taken);
    else if (!m_replace)
        taken = CopyFeatureList(parameter->GetFeatures());

    // The pick line through the cursor in the active view.
    CRhinoView* view = RhinoApp().ActiveView();
    if (!view || !view->ActiveViewport().VP().IsValid()) return false;
    int cx = x, cy = y;
    view->ScreenToClient(cx, cy);
    ON_Line frustum;
    if (!view->ActiveViewport().VP().GetFrustumLine(cx, cy, frustum) || !frustum.IsValid()) return false;
    const ON_3dVector d = frustum.Direction();
    const KAM_Line line(KAM_Point3d(frustum.from.x, frustum.from.y, frustum.from.z), KAM_Point3d(d.x, d.y, d.z));

    KAM_FeatureList hits{10};
    KAM_ObjectArray<KAM_Point3d> points{10};
    PickCandidates(runId, line, hits, points);

    const bool ctrl = KeyDown(VK_CONTROL);
    const bool autoComplete = CanAutoComplete();
    int n = parameter->GetCount();
    bool changed = false;
    bool done = false;
    KAM_FeatureList added{10};
    const KAM_SelectionFeedback_ptr feedback = parameter->GetSelectionFeedback();
    auto add = [&](const KAM_FeatureObj_ptr& f) {
        if (FindFeatureIndex(taken, f) >= 0) return;
        if (m_replace) {
            parameter->Clear(false);
            m_replace = false;
        }
        if (!parameter->AddObject(f, false)) return;
        ++n;
        added.Append(f);
        changed = true;
        done = max != 0 && n >= max;
    };
    for (int i = 0; i < hits.GetCount() && !done; ++i) {
        if (max == 0 && !ctrl) {
            add(hits[i]);
        } else if (parameter->RemoveDeleted(hits[i])) {
            if (feedback) feedback->RemoveTemporary(KAM_BaseUnknown_ptr(hits[i]));
            --n;
            changed = true;
            if (feedback) (void)feedback->Show(true);
        } else {
            add(hits[i]);
        }
    }
    if (!changed) return false;
    KAM_Point3d direction(d.x, d.y, d.z);
    parameter->SetPickDirection(direction.Normalize());
    if (hits.GetCount() == 1) parameter->SetPickPoint(points[0]);
    if (!parameter->GetRemovedReferences().IsEmpty()) {
        parameter->ClearReferenceIds();
        parameter->SetModified(false);
    }
    if (autoComplete) {
        const KAM_AutoSelector_ptr chain = CreateAutoSelector();
        chain->SetSelectionParameter(parameter);
        chain->m_temporaryResults = true;
        chain->m_feedback = false;
        (void)chain->Run();
    } else if (!done) {
        if (feedback) feedback->ShowTemporary(added, max != 0);
        return true;
    }
    if (feedback) (void)feedback->Show(true);
    SetStart(false);
    parameter->DispatchModified();
    return true;
}

void KAM_RhinoSelectorImpl::PickCandidates(int runId, const KAM_Line& line, KAM_FeatureList& hits,
                                           KAM_ObjectArray<KAM_Point3d>& points) {
    const KAM_SelectionInfo_ptr info = m_current ? m_current->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return;
    const bool curves = info->AcceptsKind(KAM_FeatureObj::kFeatureCurve - 1);
    const bool surfaces = info->AcceptsKind(KAM_FeatureObj::kFeatureSurface - 1);
    KAM_FeatureList results{10};
    KAM_TmpCmdResults::GetResults(runId, results);
    for (const KAM_FeatureObj_ptr& f : results) {
        if (!f) continue;
        const int kind = f->GetFeatureKind();
        KAM_Point3d at;
        if (kind == KAM_FeatureObj::kFeatureCurve) {
            if (curves && LinePassesCurve(line, *f, at)) {
                hits.Append(f);
                points.Append(at);
            }
        } else if (kind == KAM_FeatureObj::kFeatureSurface && surfaces) {
            const KAM_Surface_ptr surface(f->GetKernelGeometry());
            if (surface && IntersectLineSurface(line, surface, at, nullptr)) {
                hits.Append(f);
                points.Append(at);
            }
        } else if (kind == KAM_FeatureObj::kFeatureSurface && curves) {
            // Only the surface's edges can be taken: the first one under the cursor.
            const KAM_Rhino_Surface_Object_ptr surface(f);
            if (!surface) continue;
            KAM_Rhino_Curve_ObjectList edges{4};
            surface->GetCurveObjects(edges);
            for (const KAM_Rhino_Curve_Object_ptr& edge : edges) {
                if (!edge || !LinePassesCurve(line, *edge, at)) continue;
                hits.Append(KAM_FeatureObj_ptr(edge));
                points.Append(at);
                break;
            }
        }
    }
}

void KAM_RhinoSelectorImpl::RecordPickRay(const CRhinoGetObject& getter, const CRhinoView& view) {
    if (!m_current) return;
    const ON_2dPoint at = getter.Point2d();
    if (!(at.x > 0.0 && at.y > 0.0)) return;
    ON_Line line;
    if (!view.ActiveViewport().VP().GetFrustumLine(at.x, at.y, line) || !line.IsValid()) return;
    ON_3dVector d = line.Direction();
    if (!d.Unitize()) return;
    m_current->SetPickDirection(KAM_Point3d(d.x, d.y, d.z));
    KAM_Point3d held;
    if (m_current->GetPickPoint(held)) return;
    const CRhinoObjRef& reference = getter.Object(0);
    ON_3dPoint point;
    if (!NearestHit(reference.Surface(), line, d, &ProjectPointsToSurfaceAlongVector, point) &&
        !NearestHit(reference.Brep(), line, d, &ProjectPointsToBrepAlongVector, point) &&
        !NearestHit(reference.Mesh(), line, d, &ProjectPointsToMeshAlongVector, point) &&
        !reference.EvaluatePoint(point))
        point = line.PointAt(0.5);
    if (point.IsValid()) m_current->SetPickPoint(KAM_Point3d(point.x, point.y, point.z));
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
    SubscribeUIEvents();
    Dispatch();
    if (m_restart && !m_cancelled) {
        m_restart = false;
        Dispatch();
    }
    UnsubscribeUIEvents();
}

void KAM_RhinoSelectorImpl::Dispatch() {
    if (!m_current || !m_current->GetSelectionInfo()) return;
    switch (m_current->GetSelectionInfo()->m_kind) {
        case KAM_SelectionInfo::kPickPoints: GetPoints(); break;
        case KAM_SelectionInfo::kPickStroke: GetStroke(); break;
        default: GetObjects(); break;
    }
}

std::unique_ptr<KAM_GetPosition> KAM_RhinoSelectorImpl::CreateGetPosition() {
    return std::make_unique<KAM_RhinoGetPosition>();
}

void KAM_RhinoSelectorImpl::GetObjectsOneByOne() {
    const KAM_SelectionParameter_ptr parameter = m_current;
    const KAM_SelectionInfo_ptr info = parameter->GetSelectionInfo();
    KAM_GetObject getter(*info);
    if (!SetUpGetObject(getter)) return;
    const int max = info->m_maximumCount;
    int n = parameter->GetCount();
    if (n >= max || m_replace) {
        parameter->Clear(false);
        m_replace = false;
        n = 0;
    }
    if (info->m_distinctFromOthers && m_request)
        m_request->CollectSelectedFeatures(parameter, m_replace, getter.m_takenFeatures);
    SubscribeUIEvents();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const DepthScope depth(m_nestingDepth);
    while (true) {
        m_running = true;
        SetStart(true);
        parameter->ClearPick();
        (void)getter.GetObjects(1, 1);
        if (!m_cancelled && m_current) SetStart(false);
        m_running = false;
        if (m_cancelled || m_restart || !m_current || getter.CommandResult() != CRhinoCommand::success) break;
        const CRhinoObjRef& reference = getter.Object(0);
        if (auto* object = const_cast<CRhinoObject*>(reference.Object())) {
            const KAM_FeatureObj_ptr feature = CreateFeature(object, reference);
            bool changed = false;
            if (feature && !parameter->ContainsHostObject(feature)) {
                if (!m_request || m_request->IsObjectAllowed(parameter, feature)) {
                    changed = parameter->AddObject(feature, false);
                    ON_3dPoint point;
                    if (changed && reference.GeometryType() == ON::point_object && GetFeaturePoint(feature, point))
                        parameter->SetPickPoint(KAM_Point3d(point.x, point.y, point.z));
                }
            } else if (feature) {
                changed = parameter->RemoveDeleted(feature);
            }
            if (changed) {
                n = parameter->GetCount();
                if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Show(true);
                if (!parameter->GetRemovedReferences().IsEmpty()) {
                    parameter->ClearReferenceIds();
                    parameter->SetModified(false);
                }
            }
        }
        if (const CRhinoView* view = getter.View()) RecordPickRay(getter, *view);
        if (doc) (void)doc->UnselectAll();
        if (n >= max) break;
    }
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
    if (CanPickTemporaryResults(m2)) {
        GetObjectsOneByOne();
        return;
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
                if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback())
                    fb->ShowTemporary(kept, false);
            }
            restore = true;
        } else {
            (void)parameter->UpdateFeedback(true);
        }
    }
    if (info->m_distinctFromOthers && m_request)
        m_request->CollectSelectedFeatures(parameter, m_replace, getter.m_takenFeatures);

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
                    for (const KAM_FeatureObj_ptr& h : parameter->GetFeatures())
                        held = held || (h && h->IsSameFeature(*f));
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
            if (const CRhinoView* view = getter.View()) RecordPickRay(getter, *view);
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
