// Crossings of a plane with curves: a seed on the sample polyline, refined by Newton steps on the
// curve parameter inside the smooth span around the seed.

#include <cmath>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/plane.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/crossing_seed.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_refinement_util.h"

bool KAM_Plane::CrossingOnPolyline(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                   double* index) const {
    return kam_crossing::CrossingOnPolyline([this](const KAM_Point3d& p) { return DistanceTo(p); }, origin, points,
                                            point, index);
}

bool KAM_Plane::RefineCurveIntersection(const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window,
                                        KAM_Point3d& point, double* parameter) const {
    if (!curve || !curve->IsValid() || !IsValid() || !kam_refine::SettleWindow(curve, t, window)) return false;
    const double tolerance = KAM_QUERY_PARAMETER_FRACTION * window.Length();
    const double start = t;
    KAM_Point3d p, d1;
    if (!curve->Ev1Der(t, p, d1, 0)) return false;
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const double b = DotProduct3d(zAxis, d1);
        double next = std::fabs(b) > 0.0 ? t + DotProduct3d(zAxis, origin - p) / b : 2.0 * t - start;
        window.Clamp(next);
        KAM_Point3d np, n1;
        if (!std::isfinite(next) || !curve->Ev1Der(next, np, n1, 0)) break;
        const double moved = (np - p).Length();
        const double dt = std::fabs(next - t);
        t = next, p = np, d1 = n1;
        if (moved <= KAM_QUERY_POINT_TOLERANCE || dt <= tolerance) break;
    }
    point = p;
    if (parameter) *parameter = t;
    const double distance = DistanceTo(p);
    return KAM_IsSet(distance) && std::fabs(distance) <= KAM_QUERY_POINT_TOLERANCE;
}

bool KAM_Plane::IntersectCurveFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                                          const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                          double* parameter) const {
    if (!curve || !curve->IsValid() || !IsValid() || parameters.GetCount() != points.GetCount()) return false;
    double index;
    if (!CrossingOnPolyline(points, point, &index)) return false;
    double t;
    KAM_Interval window;
    if (!kam_refine::SampleSeed(parameters, index, t, window)) return false;
    return RefineCurveIntersection(curve, t, window, point, parameter);
}

bool KAM_Plane::IntersectCurve(const KAM_Curve3d_ptr& curve, KAM_Point3d& point, double* parameter) const {
    if (!curve || !curve->IsValid() || !IsValid()) return false;
    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(curve, parameters, points);
    return IntersectCurveFromSamples(curve, parameters, points, point, parameter);
}
