// The host selector's point and stroke picking: the getter's set-up from the selection info, the
// point features of picked points (with the target mesh projection), and the point and stroke loops.
// Object picking is in rhino_selector_impl.cpp.
#include "framework/host/rhino_selector_impl.h"

#include "analysis/geometry/projections.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/host/get_position.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object.h"

namespace {

// Beyond any parameter of a hit on the line of sight.
constexpr double kNoFrustumParameter = 999999.9;

bool HoldsSameFeature(const KAM_SelectionParameter& parameter, const KAM_FeatureObj& feature) {
    for (const KAM_FeatureObj_ptr& h : parameter.GetFeatures())
        if (h && h->IsSameFeature(feature)) return true;
    return false;
}

KAM_Point3d ToPoint3d(const ON_3dPoint& p) { return KAM_Point3d(p.x, p.y, p.z); }

}  // namespace

bool KAM_RhinoSelectorImpl::SetUpGetPosition(KAM_GetPosition& getter) {
    m_getReady = false;
    m_targetMesh = nullptr;
    const KAM_SelectionInfo_ptr info = m_current ? m_current->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return false;
    getter.BindSelectionParameter(m_current);
    getter.SetCommandPrompt(info->m_prompt.c_str());
    getter.m_previewColor = info->m_previewColor;

    const KAM_ObjListParameter_ptr list = m_current->GetConstraintList();
    const KAM_FeatureList constraints = list ? list->GetFeatures() : m_current->GetConstraintFeatures();
    for (const KAM_FeatureObj_ptr& f : constraints) {
        const KAM_Rhino_Object_ptr wrapper(f);
        const ON_Geometry* g = wrapper && wrapper->GetHostObject() ? wrapper->GetONGeometry() : nullptr;
        if (!g) continue;
        // A mesh wrapper holds a copy of its mesh: the getter is constrained to the document's own,
        // so that a pick of the mesh object answers it.
        if (ON_Mesh::Cast(g))
            if (const ON_Mesh* own = ON_Mesh::Cast(wrapper->GetHostObject()->Geometry())) g = own;
        if (const ON_Curve* curve = ON_Curve::Cast(g)) {
            getter.m_curve = curve;
            (void)getter.Constrain(*curve, false);
        } else if (const ON_Surface* surface = ON_Surface::Cast(g)) {
            getter.m_surface = surface;
            (void)getter.Constrain(*surface, false);
        } else if (const ON_Brep* brep = ON_Brep::Cast(g)) {
            getter.m_brep = brep;
            (void)getter.Constrain(*brep, -1, -1, false);
        } else if (const ON_Mesh* mesh = ON_Mesh::Cast(g)) {
            getter.m_mesh = mesh;
            m_targetMesh = mesh;
            (void)getter.Constrain(*mesh, false);
        }
        // After the geometry is held, so that the cursor follows a single surface or mesh too.
        (void)getter.SetConstrainToTargetPlane(true);
    }
    m_getReady = true;
    return true;
}

KAM_FeatureObj_ptr KAM_RhinoSelectorImpl::CreatePointFeature(const KAM_GetPosition& getter, ON_3dPoint& p) {
    if (m_targetMesh) {
        const ON_Line sight = GetActiveViewFrustumLine(&p);
        const ON_SimpleArray<ON_3dPoint> hits =
            ProjectPointsToMeshAlongVector(p, false, sight.Direction(), m_targetMesh);
        if (hits.Count() == 1) {
            p = hits[0];
        } else if (hits.Count() > 1) {
            // The hit the user sees: the line of sight runs from the near plane to the far one, so
            // the smallest parameter is the one nearest the eye.
            double best = kNoFrustumParameter;
            for (int i = 0; i < hits.Count(); ++i) {
                double t = 0.0;
                if (sight.ClosestPointTo(hits[i], &t) && t < best) {
                    best = t;
                    p = hits[i];
                }
            }
        }
    }
    if (const CRhinoObjRef* on = getter.PointOnObject()) {
        auto* object = const_cast<CRhinoObject*>(on->Object());
        const unsigned int type = object ? static_cast<unsigned int>(on->GeometryType()) : 0u;
        double t = 0.0, u = 0.0, v = 0.0;
        switch (type) {
            case ON::point_object: {
                const ON_COMPONENT_INDEX component = on->GeometryComponentIndex();
                if (KAM_Rhino_Object_ptr w = CreateRhinoObjectWrapper(object, on, nullptr, type, &component, false))
                    return KAM_FeatureObj_ptr(w);
                break;
            }
            case ON::curve_object:
                if (on->CurveParameter(&t)) return KAM_FeatureObj_ptr(MakePointWrapper(object, t));
                break;
            case ON::surface_object:
                if (on->SurfaceParameter(&u, &v)) return KAM_FeatureObj_ptr(MakePointWrapper(object, u, v));
                break;
            case ON::edge_filter:
                if (on->CurveParameter(&t))
                    return KAM_FeatureObj_ptr(MakePointWrapper(object, on->GeometryComponentIndex(), t));
                break;
            default: break;
        }
    }
    return KAM_FeatureObj_ptr(MakePointWrapper(p));
}

void KAM_RhinoSelectorImpl::GetPoints() {
    ++m_nestingDepth;
    const KAM_SelectionParameter_ptr parameter = m_current;
    const KAM_SelectionInfo_ptr info = parameter->GetSelectionInfo();
    const int min = info->m_minimumCount;
    const int max = info->m_maximumCount;
    const std::unique_ptr<KAM_GetPosition> getter = CreateGetPosition();
    (void)SetUpGetPosition(*getter);
    if (info->m_showPreview) getter->ClearPoints();
    getter->SetGetPointCursor(RhinoGetPointCursorHandle(RhinoCursorKind::point));
    const auto complete = [&] {
        const int n = parameter->GetCount();
        return min <= n && (max == 0 || n <= max);
    };
    if (m_getReady) {
        // A complete selection is replaced, but only once a new point arrives: a get ended before
        // that leaves the points held.
        bool replace = complete();
        while (true) {
            m_running = true;
            SetStart(true);
            parameter->ClearPick();
            getter->m_previewColor = info->m_previewColor;
            m_getReturned = false;
            ++m_nestingDepth;
            (void)getter->GetPoint(nullptr, false);
            m_getReturned = true;
            --m_nestingDepth;
            m_running = false;
            if (m_cancelled || m_restart || !m_current || getter->CommandResult() != CRhinoCommand::success) {
                if (info->m_showPreview) getter->ClearPoints();
                break;
            }
            ON_3dPoint p = getter->Point();
            const KAM_FeatureObj_ptr feature = CreatePointFeature(*getter, p);
            if (info->m_showPreview && info->m_rubberBand) getter->ClearPoints();
            getter->RecordPoint(p);
            parameter->SetPickPoint(ToPoint3d(p));
            if (feature) {
                m_getReturned = false;
                if (replace || (max > 0 && parameter->GetCount() >= max)) parameter->Clear(false);
                replace = false;
                if (!HoldsSameFeature(*parameter, *feature) && parameter->AddObject(feature, false))
                    parameter->SetModified(info->m_notifyOnPick);
                m_getReturned = true;
            }
            if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Show(true);
            if (max > 0 && complete()) break;
        }
    }
    if (!m_cancelled && !m_restart && m_current) {
        m_getReturned = false;
        SetStart(false);
        m_getReturned = true;
    }
    m_targetMesh = nullptr;  // the constraint feature that owns it may go with the loop
    --m_nestingDepth;
}

void KAM_RhinoSelectorImpl::GetStroke() {
    const KAM_SelectionParameter_ptr parameter = m_current;
    const KAM_SelectionInfo_ptr info = parameter->GetSelectionInfo();
    const std::unique_ptr<KAM_GetPosition> first = CreateGetPosition();
    const std::unique_ptr<KAM_GetPosition> stroke = CreateGetPosition();
    (void)SetUpGetPosition(*first);
    (void)SetUpGetPosition(*stroke);
    for (KAM_GetPosition* g : {first.get(), stroke.get()}) {
        g->SetGetPointCursor(RhinoGetPointCursorHandle(RhinoCursorKind::stroke));
        g->PermitObjectSnap(true);
    }
    stroke->m_sampling = true;
    stroke->m_smoothing = info->m_smoothing;
    ++m_nestingDepth;
    while (m_getReady && m_current) {
        m_running = true;
        SetStart(true);
        parameter->ClearPick();
        stroke->ClearPoints();
        m_getReturned = false;
        ++m_nestingDepth;
        const CRhinoGet::result pressed = first->GetPoint(nullptr, false);
        m_getReturned = true;
        --m_nestingDepth;
        m_running = false;
        if (pressed != CRhinoGet::point || !m_current || m_cancelled || m_restart) break;

        stroke->m_previewColor = info->m_previewColor;
        m_running = true;
        const CRhinoGet::result released = stroke->GetPoint(nullptr, true);
        m_running = false;
        // A cancel or restart from inside the drag ends the loop before another press is asked for.
        if (!m_current || m_cancelled || m_restart) break;

        // Only the last stroke stays; a press without a drag leaves the one held.
        const ON_3dPointArray points = stroke->GetSampledPoints();
        if (points.Count() > 0) parameter->Clear(false);
        const int last = points.Count() - 1;
        for (int i = 0; i <= last && m_current; ++i) {
            ON_3dPoint p = points[i];
            if (i == 0) {
                const KAM_FeatureObj_ptr feature = CreatePointFeature(*first, p);
                if (feature && !HoldsSameFeature(*parameter, *feature) && parameter->AddObject(feature, false))
                    parameter->SetModified(false);
            } else if (i == last) {
                if (const KAM_FeatureObj_ptr feature = CreatePointFeature(*stroke, p))
                    (void)parameter->AddObject(feature, false);
            } else {
                (void)parameter->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(p)), false);
            }
        }
        if (points.Count() > 0) {
            m_getReturned = false;
            parameter->DispatchModified();
            m_getReturned = true;
        }
        if (released != CRhinoGet::point) break;
    }
    if (m_current) {
        if (const KAM_SelectionFeedback_ptr fb = parameter->GetSelectionFeedback()) (void)fb->Show(true);
        if (!m_cancelled) SetStart(false);
    }
    m_targetMesh = nullptr;
    --m_nestingDepth;
}
