// Crossings of a plane with curves: a seed on the sample polyline, refined by Newton steps on the
// curve parameter inside the smooth span around the seed.

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/newton.h"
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
    struct Iterate {
        KAM_Point3d p, d1;
    } at;
    if (!curve->Ev1Der(t, at.p, at.d1, 0)) return false;
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tolerance, t, at,
        [&](double x, const Iterate& it, double& next) {
            const double b = DotProduct3d(zAxis, it.d1);
            next = std::fabs(b) > 0.0 ? x + DotProduct3d(zAxis, origin - it.p) / b : 2.0 * x - start;
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) { return curve->Ev1Der(x, it.p, it.d1, 0); },
        [](const Iterate& from, const Iterate& to) { return (to.p - from.p).Length(); });
    const KAM_Point3d p = at.p;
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

bool KAM_Plane::IntersectCurveFrom(const KAM_Curve3d_ptr& curve, double t0, KAM_Interval& interval, KAM_Point3d& point,
                                   double* parameter) const {
    if (!curve || !curve->IsValid() || !IsValid() || !KAM_IsSet(t0) || !std::isfinite(t0)) return false;
    if (!interval.IsSet()) interval = curve->Domain();
    if (!interval.IsSet()) return false;
    const double lo = std::min(interval.t0, interval.t1), hi = std::max(interval.t0, interval.t1);
    double t = std::clamp(t0, lo, hi);
    KAM_Point3d p, d1;
    for (int step = 0; step < 50; ++step) {
        if (!curve->Ev1Der(t, p, d1, 0)) return false;
        const double f = DotProduct3d(zAxis, p - origin);
        if (std::fabs(f) <= 1e-12) break;
        const double b = DotProduct3d(zAxis, d1);
        if (!(std::fabs(b) > 0.0)) return false;
        const double next = std::clamp(t - f / b, lo, hi);
        if (std::fabs(next - t) <= 1e-14 * std::max(1.0, std::fabs(t))) {
            t = next;
            if (!curve->Ev1Der(t, p, d1, 0)) return false;
            break;
        }
        t = next;
    }
    const double distance = std::fabs(DotProduct3d(zAxis, p - origin));
    if (!(distance <= KAM_QUERY_POINT_TOLERANCE)) return false;
    point = p;
    if (parameter) *parameter = t;
    return true;
}
