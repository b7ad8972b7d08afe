// Line queries: against segments, polylines, triangles, sample grids, curves and surfaces.
#include "kernel/queries/line_queries.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/newton.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/grid_seed_walks.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_refinement_util.h"

namespace {

const KAM_Point3d kUnsetPoint{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};

bool LineUsable(const KAM_Line& line) { return line.IsValid() && kam_grid_seed::IsFinitePoint(line.origin); }

// The component of x perpendicular to the line.
KAM_Point3d Perp(const KAM_Line& line, const KAM_Point3d& x) {
    return x - DotProduct3d(line.direction, x) * line.direction;
}

struct LineTarget {
    const KAM_Line& line;
    double SquaredDistance(const KAM_Point3d& p) const { return Perp(line, p - line.origin).SquaredLength(); }
    void SegmentStep(const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q, double& h, double& d) const {
        ClosestPointOnSegmentToLine(line, a, b, q, &h, &d);
    }
    bool MeetTriangle(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c, KAM_Point3d& q,
                      double w[3]) const {
        return IntersectLineTriangle(line, a, b, c, q, w);
    }
};

void WriteUnset(KAM_Point3d& q, double* parameter, double* distance) {
    q = kUnsetPoint;
    if (parameter) *parameter = KAM_UNSET_VALUE;
    if (distance) *distance = KAM_UNSET_VALUE;
}

}  // namespace

void ClosestPointOnSegmentToLine(const KAM_Line& line, const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q,
                                 double* h, double* distance) {
    const KAM_Point3d& o = line.origin;
    const KAM_Point3d& d = line.direction;
    const KAM_Point3d s = b - a;
    const double g = CrossProduct3d(d, s).SquaredLength();
    double f = 0.0;
    q = a;
    if (g > 0.0) {
        const KAM_Point3d oa = o - a;
        f = (DotProduct3d(oa, s) * d.SquaredLength() - DotProduct3d(d, s) * DotProduct3d(d, oa)) / g;
        if (f < 0.0) {
            f = 0.0;
        } else if (f >= 1.0) {
            f = 1.0;
            q = b;
        } else if (f > 0.0) {
            q = a + f * s;
        } else {
            f = 0.0;  // also a NaN fraction from non-finite input
        }
    }
    if (h) *h = f;
    if (distance) *distance = line.DistanceTo(q);
}

void ClosestPointOnPolylineToLine(const KAM_Line& line, const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& q,
                                  double* index) {
    const int n = points.GetCount();
    if (n < 1 || !LineUsable(line)) {
        q = kUnsetPoint;
        if (index) *index = KAM_UNSET_VALUE;
        return;
    }
    const LineTarget target{line};
    const KAM_Point3d* p = points.GetData();
    double best = std::sqrt(target.SquaredDistance(p[0]));
    double position = 0.0;
    q = p[0];
    kam_grid_seed::WalkBoundary(
        target, n, [&](int i) -> const KAM_Point3d& { return p[i]; }, best, q, [&](double s) { position = s; });
    if (index) *index = position;
}

void ClosestPointOnGridBoundaryToLine(const KAM_Line& line, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                      double position[2]) {
    if (grid.Rows() < 1 || grid.Columns() < 1 || !LineUsable(line)) {
        q = kUnsetPoint;
        if (position) position[0] = position[1] = KAM_UNSET_VALUE;
        return;
    }
    kam_grid_seed::NearestOnGridBoundary(LineTarget{line}, grid, q, position);
}

bool IntersectLineTriangle(const KAM_Line& line, const KAM_Point3d& p1, const KAM_Point3d& p2, const KAM_Point3d& p3,
                           KAM_Point3d& q, double weights[3]) {
    const KAM_Point3d& d = line.direction;
    const KAM_Point3d q1 = Perp(line, p1 - line.origin);
    const KAM_Point3d q2 = Perp(line, p2 - line.origin);
    const KAM_Point3d q3 = Perp(line, p3 - line.origin);
    const double h = DotProduct3d(d, CrossProduct3d(q2 - q1, q3 - q1));
    if (!(std::fabs(h) > KAM_ZERO_TOLERANCE)) {
        if (weights) weights[0] = weights[1] = weights[2] = 0.0;
        return false;
    }
    // The line's trace is the origin of the projected plane: w1 q1 + w2 q2 + w3 q3 = 0, w summing to 1.
    const double w1 = DotProduct3d(d, CrossProduct3d(q2, q3)) / h;
    const double w2 = DotProduct3d(d, CrossProduct3d(q3, q1)) / h;
    const double w3 = DotProduct3d(d, CrossProduct3d(q1, q2)) / h;
    q = w1 * p1 + w2 * p2 + w3 * p3;
    if (weights) weights[0] = w1, weights[1] = w2, weights[2] = w3;
    auto unit = [](double w) { return w >= 0.0 && w <= 1.0; };
    return unit(w1) && unit(w2) && unit(w3);
}

bool IntersectLineGridCell(const KAM_Line& line, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                           const KAM_Point3d& d, KAM_Point3d& q, double offsets[2]) {
    return kam_grid_seed::MeetGridCell(LineTarget{line}, a, b, c, d, q, offsets);
}

bool IntersectLineSampleGrid(const KAM_Line& line, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                             double position[2]) {
    return kam_grid_seed::MeetSampleGrid(LineTarget{line}, grid, q, position);
}

void RefineClosestPointsLineCurve(const KAM_Line& line, const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window,
                                  KAM_Point3d& q, double* parameter, double* distance) {
    if (!curve || !curve->IsValid() || !LineUsable(line) || !kam_refine::SettleWindow(curve, t, window)) {
        WriteUnset(q, parameter, distance);
        return;
    }
    const double tolerance = KAM_QUERY_PARAMETER_FRACTION * window.Length();
    struct Iterate {
        KAM_Point3d p, d1, d2;
    } at;
    if (!curve->Ev2Der(t, at.p, at.d1, at.d2, 0)) {
        WriteUnset(q, parameter, distance);
        return;
    }
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tolerance, t, at,
        [&](double x, const Iterate& it, double& next) {
            const KAM_Point3d e1 = Perp(line, it.d1), e2 = Perp(line, it.d2), r = Perp(line, line.origin - it.p);
            const double k = e1.SquaredLength();
            const double i = k - DotProduct3d(r, e2);
            const double b = DotProduct3d(r, e1);
            if (i > 0.0)
                next = x + b / i;
            else if (k > 0.0)
                next = x + 0.5 * b / k;
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) { return curve->Ev2Der(x, it.p, it.d1, it.d2, 0); },
        [](const Iterate& from, const Iterate& to) { return (to.p - from.p).Length(); });
    const KAM_Point3d p = at.p;
    q = p;
    if (parameter) *parameter = t;
    if (distance) *distance = line.DistanceTo(p);
}

void ClosestPointsLineCurveFromSamples(const KAM_Line& line, const KAM_Curve3d_ptr& curve,
                                       const KAM_Array<double>& parameters, const KAM_ObjectArray<KAM_Point3d>& points,
                                       KAM_Point3d& q, double* parameter, double* distance) {
    if (!curve || !curve->IsValid() || !LineUsable(line) || points.GetCount() < 1 ||
        points.GetCount() != parameters.GetCount()) {
        WriteUnset(q, parameter, distance);
        return;
    }
    KAM_Point3d p;
    double k = 0.0;
    ClosestPointOnPolylineToLine(line, points, p, &k);
    double t;
    KAM_Interval window;
    if (!kam_refine::SampleSeed(parameters, k, t, window)) {
        WriteUnset(q, parameter, distance);
        return;
    }
    // At a corner where the distance to the origin falls before the sample and rises after it, the
    // sample itself is the answer.
    const KAM_Point3d toOrigin = line.origin - p;
    const KAM_Point3d below = curve->DerivativeAt(t, 0), above = curve->DerivativeAt(t, 1);
    if (below.IsSet() && above.IsSet() && DotProduct3d(toOrigin, below) >= 0.0 &&
        DotProduct3d(toOrigin, above) <= 0.0) {
        q = p;
        if (parameter) *parameter = t;
        if (distance) *distance = line.DistanceTo(p);
        return;
    }
    RefineClosestPointsLineCurve(line, curve, t, window, q, parameter, distance);
}

bool RefineLineSurfaceIntersection(const KAM_Line& line, const KAM_Surface_ptr& surface, double u, double v,
                                   KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv) {
    if (!surface || !surface->IsValid() || !LineUsable(line) || !kam_refine::SettleBox(surface, u, v, box))
        return false;
    const double tu = KAM_QUERY_PARAMETER_FRACTION * box[0].Length();
    const double tv = KAM_QUERY_PARAMETER_FRACTION * box[1].Length();
    struct Iterate {
        KAM_Point3d s, su, sv, suu, suv, svv;
    } at;
    if (!surface->Ev2Der(u, v, at.s, at.su, at.sv, at.suu, at.suv, at.svv, 0, 0)) return false;
    const kam_newton::End end = kam_newton::Refine2d(
        box[0], box[1], KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tu, tv, u, v, at,
        [&](double atU, double atV, const Iterate& it, double& nu, double& nv) {
            const KAM_Point3d pu = Perp(line, it.su), pv = Perp(line, it.sv);
            const KAM_Point3d miss = Perp(line, line.origin - it.s);
            const double guu = pu.SquaredLength(), guv = DotProduct3d(pu, pv), gvv = pv.SquaredLength();
            const double gram = guu * gvv - guv * guv;
            const double huu = guu - DotProduct3d(miss, Perp(line, it.suu));
            const double huv = guv - DotProduct3d(miss, Perp(line, it.suv));
            const double hvv = gvv - DotProduct3d(miss, Perp(line, it.svv));
            const double hessianDet = huu * hvv - huv * huv;
            const double gu = DotProduct3d(miss, pu), gv = DotProduct3d(miss, pv);
            double du, dv;
            if (hessianDet > 0.0) {
                du = (gu * hvv - gv * huv) / hessianDet;
                dv = (gv * huu - gu * huv) / hessianDet;
            } else if (gram > 0.0) {
                du = 0.5 * (gu * gvv - gv * guv) / gram;
                dv = 0.5 * (gv * guu - gu * guv) / gram;
            } else {
                return kam_newton::Proposal::kNone;
            }
            nu = atU + du, nv = atV + dv;
            return kam_newton::Proposal::kStep;
        },
        [&](double nu, double nv, Iterate& it) {
            return surface->Ev2Der(nu, nv, it.s, it.su, it.sv, it.suu, it.suv, it.svv, 0, 0);
        },
        [](const Iterate& from, const Iterate& to) { return (to.s - from.s).Length(); });
    const bool converged = end == kam_newton::End::kConverged || end == kam_newton::End::kStepLimit;
    const KAM_Point3d s = at.s;
    KAM_Point3d foot = s;
    (void)line.ClosestPointTo(s, foot);  // an invalid line leaves the foot at s
    q = 0.5 * (s + foot);
    if (uv) *uv = KAM_Point2d{u, v};
    return converged && (s - foot).Length() <= KAM_QUERY_POINT_TOLERANCE;
}

bool IntersectLineSurfaceFromSamples(const KAM_Line& line, const KAM_Surface_ptr& surface, const KAM_Array<double>& us,
                                     const KAM_Array<double>& vs, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                     KAM_Point2d* uv) {
    if (!surface || !surface->IsValid() || !LineUsable(line)) return false;
    if (grid.Rows() != us.GetCount() || grid.Columns() != vs.GetCount()) return false;
    KAM_Point3d seed;
    double position[2];
    if (!IntersectLineSampleGrid(line, grid, seed, position)) {
        ClosestPointOnGridBoundaryToLine(line, grid, seed, position);
        if (!seed.IsSet()) return false;
    }
    double u, v;
    KAM_Interval box[2];
    if (!kam_refine::SampleSeed(us, position[0], u, box[0]) || !kam_refine::SampleSeed(vs, position[1], v, box[1]))
        return false;
    return RefineLineSurfaceIntersection(line, surface, u, v, box, q, uv);
}

void ClosestPointsLineCurve(const KAM_Line& line, const KAM_Curve3d_ptr& curve, KAM_Point3d& q, double* parameter,
                            double* distance) {
    if (!curve || !curve->IsValid() || !LineUsable(line)) {
        WriteUnset(q, parameter, distance);
        return;
    }
    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
    SampleCurve3d(curve, parameters, points);
    ClosestPointsLineCurveFromSamples(line, curve, parameters, points, q, parameter, distance);
}

bool IntersectLineSurface(const KAM_Line& line, const KAM_Surface_ptr& surface, KAM_Point3d& q, KAM_Point2d* uv) {
    if (!surface || !surface->IsValid() || !LineUsable(line)) return false;
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
    SampleSurface(surface, us, vs, grid, nullptr, nullptr, 30, 30, 0, 0, 0, 0);
    return IntersectLineSurfaceFromSamples(line, surface, us, vs, grid, q, uv);
}
