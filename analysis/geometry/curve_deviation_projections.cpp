// Deviation of curves and point sets against surfaces, meshes and polysurfaces, and in a plane.
#include <limits>
#include <memory>

#include "analysis/geometry/common_intervals.h"
#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/curve_deviation_sampling.h"
#include "analysis/geometry/projections.h"
#include "analysis/geometry/polyline_utilities.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/curve_sampling.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kCommonIntervalTolerance = 1e-6;
// Candidates of the mesh and polysurface projections farther than this never replace the first.
constexpr double kFarCandidate = 9999999.99;
constexpr int kPointsToBrepSamples = 30;
constexpr double kShortestPlaneDirection = 1e-5;
constexpr int kPlaneReferenceSamples = 200;

// The candidate nearest p, the first of equal ones; the search starts at `start`, so that with a
// finite start a farther candidate never replaces the first.
ON_3dPoint Nearest(const ON_3dPoint& p, const ON_SimpleArray<ON_3dPoint>& candidates, double start) {
    ON_3dPoint best = candidates[0];
    double d = start;
    for (int i = 0; i < candidates.Count(); ++i) {
        const double di = p.DistanceTo(candidates[i]);
        if (di < d) {
            d = di;
            best = candidates[i];
        }
    }
    return best;
}

const ON_3dPoint& FirstPoint(const ON_PolylineCurve& points) {
    static const ON_3dPoint origin(0.0, 0.0, 0.0);
    return points.m_pline.Count() > 0 ? points.m_pline[0] : origin;
}

}  // namespace

bool KAM_CurveDeviation::MeasurePointsToSurface(const ON_PolylineCurve* points, const ON_Surface* surface) {
    if (!points || !surface) return false;
    BeginDeviation(FirstPoint(*points));
    const ON_IntersectionCacheScope seeds;  // one triangulation of the surface for all the points
    for (int i = 0; i < points->m_pline.Count(); ++i) {
        const ON_3dPoint& p = points->m_pline[i];
        if (!p.IsValid()) continue;
        const ON_SimpleArray<ON_3dPoint> feet =
            ProjectPointsToSurfaceAlongVector(p, ClosestPointMode, Direction, surface);
        if (feet.Count() == 0) continue;
        AddFilteredSample(p, Nearest(p, feet, std::numeric_limits<double>::max()));
    }
    (void)EndDeviation();  // the core answers the inputs, Valid the result
    return true;
}

bool KAM_CurveDeviation::MeasurePointsToMesh(const ON_PolylineCurve* points, const ON_Mesh* mesh) {
    if (!points || !mesh) return false;
    BeginDeviation(FirstPoint(*points));
    for (int i = 0; i < points->m_pline.Count(); ++i) {
        const ON_3dPoint& p = points->m_pline[i];
        if (!p.IsValid() || (!ClosestPointMode && !HasValidDirection())) continue;
        if (OverlapMode) {
            const ON_SimpleArray<ON_3dPoint> feet =
                ProjectPointsToMeshAlongVector(p, ClosestPointMode, Direction, mesh);
            if (feet.Count() > 0) AddFilteredSample(p, Nearest(p, feet, kFarCandidate));
        } else {
            ON_MESH_POINT foot;
            if (mesh->GetClosestPoint(p, &foot)) AddFilteredSample(p, foot.m_P);
        }
    }
    (void)EndDeviation();  // the core answers the inputs, Valid the result
    return true;
}

bool KAM_CurveDeviation::MeasurePointsToBrep(const ON_PolylineCurve* points, const ON_Brep* brep) {
    if (!points || !brep) return false;
    BeginDeviation(FirstPoint(*points));
    for (int i = 0; i < points->m_pline.Count(); ++i) {
        const ON_3dPoint& p = points->m_pline[i];
        if (!p.IsValid() || (!ClosestPointMode && !HasValidDirection())) continue;
        const ON_SimpleArray<ON_3dPoint> feet = ProjectPointsToBrepAlongVector(p, ClosestPointMode, Direction, brep);
        if (feet.Count() > 0) AddFilteredSample(p, Nearest(p, feet, kFarCandidate));
    }
    (void)EndDeviation();  // the core answers the inputs, Valid the result
    return true;
}

bool KAM_CurveDeviation::ComputeInViewPlane(const ON_PolylineCurve* points, const ON_Curve* reference) {
    if (!points || !reference || !(Direction.Length() >= kShortestPlaneDirection)) return false;
    const ON_Plane plane(ON_3dPoint(0.0, 0.0, 0.0), Direction);
    std::unique_ptr<ON_PolylineCurve> projected(ProjectPolylineToPlane(points, plane));
    if (!projected) return false;
    std::unique_ptr<ON_PolylineCurve> sampled(SampleCurveToPolyline(reference, kPlaneReferenceSamples));
    std::unique_ptr<ON_PolylineCurve> flat(sampled ? ProjectPolylineToPlane(sampled.get(), plane) : nullptr);
    // Answers the projection; Valid tells whether the measurement kept anything.
    if (flat) (void)MeasurePointsToCurve(projected.get(), flat.get());
    return true;
}

bool KAM_CurveDeviation::ComputeCurveToSurface(const ON_Curve* curve, const ON_Surface* surface, int n) {
    if (!curve || !surface || n <= 1 || n > kMaxDeviationSamples) return false;
    std::unique_ptr<ON_PolylineCurve> pl(MeasuredPolyline(curve, n, OverlapMode, [&](ON_Interval& interval) {
        return GetCommonParameterIntervalWithSurface(curve, surface, interval, kCommonIntervalTolerance);
    }));
    return pl && MeasurePointsToSurface(pl.get(), surface);
}

bool KAM_CurveDeviation::ComputeCurveToMesh(const ON_Curve* curve, const ON_Mesh* mesh, int n) {
    if (!curve || !mesh || n <= 1 || n > kMaxDeviationSamples) return false;
    ON_3dPointArray vertices;
    ON_SimpleArray<double> parameters;
    if (OverlapMode && curve->IsPolyline(&vertices, &parameters) >= kVertexSampledPolyline) {
        // A polyline keeps its own vertices inside the common interval.
        ON_Interval interval = curve->Domain();
        if (!GetCommonParameterIntervalWithMesh(curve, mesh, interval, kCommonIntervalTolerance)) {
            SetNoOverlap();
            return false;
        }
        const std::unique_ptr<ON_PolylineCurve> all(PolylineOfVertices(vertices, parameters));
        const std::unique_ptr<ON_PolylineCurve> inside(ExtractPolylineInInterval(all.get(), interval));
        return inside && MeasurePointsToMesh(inside.get(), mesh);
    }
    std::unique_ptr<ON_PolylineCurve> pl(MeasuredPolyline(curve, n, OverlapMode, [&](ON_Interval& interval) {
        return GetCommonParameterIntervalWithMesh(curve, mesh, interval, kCommonIntervalTolerance);
    }));
    return pl && MeasurePointsToMesh(pl.get(), mesh);
}

bool KAM_CurveDeviation::ComputeCurveToBrep(const ON_Curve* curve, const ON_Brep* brep, int n) {
    if (!curve || !brep || n <= 1 || n > kMaxDeviationSamples) return false;
    std::unique_ptr<ON_PolylineCurve> pl(MeasuredPolyline(curve, n, false, [](ON_Interval&) { return true; }));
    return pl && MeasurePointsToBrep(pl.get(), brep);
}

bool KAM_CurveDeviation::ComputePointsToSurface(const ON_3dPointArray& points, const ON_Surface* surface) {
    if (points.Count() == 0 || !surface) return false;
    const ON_PolylineCurve pl(points);
    if (!MeasurePointsToSurface(&pl, surface)) return false;
    PointsInput = true;
    return true;
}

bool KAM_CurveDeviation::ComputePointsToMesh(const ON_3dPointArray& points, const ON_Mesh* mesh) {
    if (points.Count() == 0 || !mesh) return false;
    const ON_PolylineCurve pl(points);
    if (!MeasurePointsToMesh(&pl, mesh)) return false;
    PointsInput = true;
    return true;
}

bool KAM_CurveDeviation::ComputePointsToBrep(const ON_3dPointArray& points, const ON_Brep* brep) {
    if (points.Count() == 0 || !brep) return false;
    const ON_PolylineCurve pl(points);
    // One point has no curve to sample: it is measured as it is.
    const bool ok =
        points.Count() == 1 ? MeasurePointsToBrep(&pl, brep) : ComputeCurveToBrep(&pl, brep, kPointsToBrepSamples);
    if (!ok) return false;
    PointsInput = true;
    return true;
}
