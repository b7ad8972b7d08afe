// Projection of one object onto a list of targets along their normals or a direction; see projection_basic_operator.h.
#include "projection_basic_operator.h"

#include <memory>

#include "analysis/geometry/curve_projection.h"
#include "analysis/geometry/projections.h"
#include "analysis/geometry/surface_projection.h"
#include "core/array.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The target's surface (a surface, or the only face of a polysurface) or else its mesh.
struct Target {
    const ON_Surface* surface = nullptr;
    const ON_Mesh* mesh = nullptr;
};

Target ReadTarget(const KAM_FeatureObj_ptr& element) {
    Target t;
    const auto* wrapper = KAM_KindCast<KAM_Rhino_Object>(element);
    if (!wrapper) return t;
    t.surface = GetFeatureONSurface(*wrapper);
    if (!t.surface) t.mesh = GetFeatureONMesh(element);
    return t;
}

// Wraps free geometry; deleted when no wrapper takes it.
void AppendWrapped(ON_Geometry* geometry, KAM_ObjectArray<KAM_FeatureObj_ptr>& results) {
    if (!geometry) return;
    KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(geometry);
    if (wrapper.IsEmpty()) {
        delete geometry;
        return;
    }
    results.Append(KAM_FeatureObj_ptr(wrapper.Get()));
}

}  // namespace

bool KAM_BasicProjectionOperator::Project() {
    m_results.FreeAll();
    if (m_object.IsEmpty() || m_targets.IsEmpty()) return false;
    KAM_ProjectionOperatorImpl_ptr impl;
    impl = new KAM_ProjectionOperatorImpl();
    impl->m_object = KAM_Rhino_Object_ptr(m_object.Get());
    impl->m_targets = m_targets;
    impl->m_mode = m_mode;
    impl->m_maxDegree = m_maxDegree;
    impl->m_tolerance = m_tolerance;
    impl->m_joinResultCurves = m_joinResultCurves;
    impl->m_direction = m_direction;
    const bool ran = impl->Execute();
    if (ran) {
        std::unique_ptr<KAM_ObjectArray<KAM_FeatureObj_ptr>> results(impl->GetResultObjects());
        for (const KAM_FeatureObj_ptr& r : *results) m_results.Append(r);
    }
    return ran;
}

KAM_ObjectArray<KAM_FeatureObj_ptr>* KAM_ProjectionOperatorImpl::GetResultObjects() const {
    return new KAM_ObjectArray<KAM_FeatureObj_ptr>(m_results);
}

bool KAM_ProjectionOperatorImpl::GetDirection(ON_3dVector& out, const ON_3dVector& field, bool flag, int mode) {
    switch (mode) {
        case kProjectNormal: out = ON_3dVector(0, 0, 0); return true;
        case kProjectX: out = ON_3dVector(1, 0, 0); return flag;
        case kProjectY: out = ON_3dVector(0, 1, 0); return flag;
        case kProjectZ: out = ON_3dVector(0, 0, 1); return flag;
        case kProjectView:
        case kProjectCPlane: out = field; return flag;
        default: return true;
    }
}

bool KAM_ProjectionOperatorImpl::Execute() {
    m_results.FreeAll();
    if (m_object.IsEmpty() || m_targets.IsEmpty()) return false;
    // A free point's wrapper has no host object type, so its kind is read from its class.
    const int kind = KAM_KindCast<KAM_Rhino_Point_Object>(m_object.Get()) ? KAM_FeatureObj::kFeaturePoint
                                                                          : m_object->GetFeatureKind();
    switch (kind) {
        case KAM_FeatureObj::kFeaturePoint: return ProjectPoint();
        case KAM_FeatureObj::kFeatureCurve:
            // A host polyline object reports the curve kind; it still projects as a polyline.
            if (ON_PolylineCurve::Cast(GetFeatureONCurve(KAM_FeatureObj_ptr(m_object.Get())))) return ProjectPolyline();
            return ProjectCurve();
        case KAM_FeatureObj::kFeatureEdge: return ProjectCurve();
        case KAM_FeatureObj::kFeaturePolylineCurve: return ProjectPolyline();
        case KAM_FeatureObj::kFeatureSurface: return ProjectSurface();
        case KAM_FeatureObj::kFeatureMesh: return GetFeatureONMesh(KAM_FeatureObj_ptr(m_object.Get())) != nullptr;
        default: return false;
    }
}

bool KAM_ProjectionOperatorImpl::ProjectPoint() {
    ON_3dPoint location;
    if (!GetFeaturePoint(KAM_FeatureObj_ptr(m_object.Get()), location)) return false;
    ON_3dVector d;
    const bool normal = GetDirection(d, false, m_mode);
    for (const KAM_FeatureObj_ptr& element : m_targets) {
        const Target t = ReadTarget(element);
        if (!t.surface && !t.mesh) continue;
        const ON_SimpleArray<ON_3dPoint> candidates =
            t.surface ? ProjectPointsToSurfaceAlongVector(location, normal, d, t.surface)
                      : ProjectPointsToMeshAlongVector(location, normal, d, t.mesh);
        if (candidates.Count() == 0) continue;
        int best = 0;
        for (int i = 1; i < candidates.Count(); ++i)
            if (candidates[i].DistanceTo(location) < candidates[best].DistanceTo(location)) best = i;
        KAM_Rhino_Point_Object_ptr point = MakePointWrapper(candidates[best]);
        if (!point.IsEmpty()) m_results.Append(KAM_FeatureObj_ptr(point.Get()));
    }
    return true;
}

bool KAM_ProjectionOperatorImpl::ProjectPolyline() {
    const auto* polyline = ON_PolylineCurve::Cast(GetFeatureONCurve(KAM_FeatureObj_ptr(m_object.Get())));
    if (!polyline) return false;
    if (polyline->PointCount() == 2) return ProjectCurve();
    ON_3dVector d;
    const bool normal = GetDirection(d, false, m_mode);
    for (const KAM_FeatureObj_ptr& element : m_targets) {
        const Target t = ReadTarget(element);
        if (!t.surface && !t.mesh) continue;
        ON_SimpleArray<ON_PolylineCurve*> pieces =
            t.surface ? ProjectPolylineToSurfaceAlongVector(polyline, false, normal, d, t.surface, m_tolerance)
                      : ProjectPolylineToMeshAlongVector(polyline, false, normal, d, t.mesh, m_tolerance);
        for (int i = 0; i < pieces.Count(); ++i) AppendWrapped(pieces[i], m_results);
    }
    return true;
}

bool KAM_ProjectionOperatorImpl::ProjectCurve() {
    const ON_Curve* curve = GetFeatureONCurve(KAM_FeatureObj_ptr(m_object.Get()));
    if (!curve) return false;
    ON_3dVector d;
    const bool normal = GetDirection(d, false, m_mode);
    ON_SimpleArray<ON_NurbsCurve*> pieces;
    for (const KAM_FeatureObj_ptr& element : m_targets) {
        const Target t = ReadTarget(element);
        if (!t.surface && !t.mesh) continue;
        ON_NurbsCurve copy;
        if (!curve->GetNurbForm(copy, 0.0)) continue;
        const ON_SimpleArray<ON_NurbsCurve*> found =
            t.surface ? ProjectCurveToSurfaceAlongVector(&copy, false, normal, d, t.surface, m_maxDegree, m_tolerance)
                      : ProjectCurveToMeshAlongVector(&copy, false, normal, d, t.mesh, m_maxDegree, m_tolerance);
        for (int i = 0; i < found.Count(); ++i)
            if (found[i]) pieces.Append(found[i]);
    }
    if (m_joinResultCurves && pieces.Count() > 1) {
        // Order by the domains' midpoints (stable), then join end to start within the tolerance.
        KAM_Array<double> keys;
        for (int i = 0; i < pieces.Count(); ++i) keys.Append(pieces[i]->Domain().Mid());
        KAM_Array<int> order;
        (void)keys.SortWithIndices(order);
        ON_SimpleArray<ON_NurbsCurve*> sorted;
        for (int i = 0; i < order.GetCount(); ++i) sorted.Append(pieces[order[i]]);
        ON_SimpleArray<ON_NurbsCurve*> chained;
        ON_NurbsCurve* current = sorted[0];
        chained.Append(current);
        for (int i = 1; i < sorted.Count(); ++i) {
            ON_NurbsCurve* next = sorted[i];
            if (current->PointAtEnd().DistanceTo(next->PointAtStart()) <= m_tolerance && current->Append(*next)) {
                delete next;
                continue;
            }
            current = next;
            chained.Append(current);
        }
        pieces = chained;
    }
    for (int i = 0; i < pieces.Count(); ++i) AppendWrapped(pieces[i], m_results);
    return true;
}

bool KAM_ProjectionOperatorImpl::ProjectSurface() {
    const ON_Surface* surface = GetFeatureONSurface(*m_object);
    if (!surface) return false;
    ON_3dVector d;
    const bool normal = GetDirection(d, false, m_mode);
    for (const KAM_FeatureObj_ptr& element : m_targets) {
        const Target t = ReadTarget(element);
        if (!t.surface && !t.mesh) continue;
        ON_NurbsSurface copy;
        if (!surface->GetNurbForm(copy, 0.0)) continue;
        ON_NurbsSurface* projected =
            t.surface ? ProjectSurfaceToSurfaceAlongVector(&copy, normal, d, t.surface, m_maxDegree, m_tolerance)
                      : ProjectSurfaceToMeshAlongVector(&copy, normal, d, t.mesh, m_maxDegree, m_tolerance);
        AppendWrapped(projected, m_results);
    }
    return true;
}
