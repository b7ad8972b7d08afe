// The KAM_Circle and KAM_Cone queries against grids, surfaces and curves (rest in circle.cpp, cone.cpp).
#include "kernel/queries/circle_cone_queries.h"

#include <cmath>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/newton.h"
#include "kernel/queries/crossing_seed.h"
#include "kernel/queries/grid_seed_walks.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_refinement_util.h"

namespace {

constexpr double kPi = KAM_PI;
constexpr double kHalfPi = KAM_HALF_PI;
// The circle-curve refinement runs until the point stops moving to rounding: its answer seeds
// contact solves that compare distances.
constexpr double kCircleCurvePointTolerance = 1e-6 * KAM_QUERY_POINT_TOLERANCE;

bool CircleUsable(const KAM_Circle& c) {
    return c.plane.IsValid() && kam_grid_seed::IsFinitePoint(c.plane.origin) && c.radius > 0.0 &&
           std::isfinite(c.radius);
}

bool ConeUsable(const KAM_Cone& c) {
    return c.plane.IsValid() && kam_grid_seed::IsFinitePoint(c.plane.origin) && c.halfAngle > 0.0 &&
           c.halfAngle < kPi && c.halfAngle != kHalfPi;
}

struct CircleTarget {
    const KAM_Circle& circle;
    double SquaredDistance(const KAM_Point3d& p) const {
        const double d = circle.DistanceTo(p);
        return d * d;
    }
    void SegmentStep(const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q, double& h, double& d) const {
        circle.ClosestPointOnSegment(a, b, q, &h, &d);
    }
    bool MeetTriangle(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c, KAM_Point3d& q,
                      double w[3]) const {
        return circle.IntersectTriangle(a, b, c, q, w);
    }
};

// The cone normal at a cone point other than the apex, perpendicular to the generator in the plane
// of the generator and the axis; zero at the apex or on the axis.
KAM_Point3d ConeNormal(const KAM_Cone& cone, const KAM_Point3d& q) {
    const KAM_Point3d w = q - cone.plane.origin;
    return CrossProduct3d(CrossProduct3d(w, cone.plane.zAxis), w);
}

}  // namespace

void KAM_Circle::ClosestPointOnSegment(const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q, double* parameter,
                                       double* distance) const {
    const bool first = DistanceTo(a) < DistanceTo(b);
    q = first ? a : b;
    if (parameter) *parameter = first ? 0.0 : 1.0;
    if (distance) *distance = DistanceTo(q);
}

void KAM_Circle::ClosestPointOnGridBoundary(const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                            double position[2]) const {
    if (grid.Rows() < 1 || grid.Columns() < 1 || !CircleUsable(*this)) {
        q = KAM_Point3d{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
        if (position) position[0] = position[1] = KAM_UNSET_VALUE;
        return;
    }
    kam_grid_seed::NearestOnGridBoundary(CircleTarget{*this}, grid, q, position);
}

bool KAM_Circle::IntersectTriangle(const KAM_Point3d& p0, const KAM_Point3d& p1, const KAM_Point3d& p2, KAM_Point3d& q,
                                   double weights[3]) const {
    const KAM_Point3d& centre = plane.origin;
    const KAM_Point3d& axis = plane.zAxis;
    const KAM_Point3d* vertices[3] = {&p0, &p1, &p2};
    const double heights[3] = {DotProduct3d(axis, p0 - centre), DotProduct3d(axis, p1 - centre),
                               DotProduct3d(axis, p2 - centre)};
    // Each edge joins vertices edge and (edge + 1) % 3; its crossing with the plane as barycentric weights.
    bool crosses[3];
    double edgeWeights[3][3] = {};
    KAM_Point3d crossings[3];
    for (int edge = 0; edge < 3; ++edge) {
        const int i = edge, j = (edge + 1) % 3;
        crosses[edge] = false;
        if (!(std::fabs(heights[i] - heights[j]) > KAM_ZERO_TOLERANCE)) continue;
        edgeWeights[edge][i] = heights[j] / (heights[j] - heights[i]);
        edgeWeights[edge][j] = heights[i] / (heights[i] - heights[j]);
        crosses[edge] = edgeWeights[edge][i] >= 0.0 && edgeWeights[edge][i] <= 1.0 && edgeWeights[edge][j] >= 0.0 &&
                        edgeWeights[edge][j] <= 1.0;
        crossings[edge] = edgeWeights[edge][i] * *vertices[i] + edgeWeights[edge][j] * *vertices[j];
    }
    // Pairs of edges: ((P1, P2), (P2, P0)), ((P2, P0), (P0, P1)), ((P0, P1), (P1, P2)).
    const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    for (const auto& pair : pairs) {
        const int ea = pair[0], eb = pair[1];
        if (!crosses[ea] || !crosses[eb]) continue;
        const KAM_Point3d chord = crossings[eb] - crossings[ea];
        const double dd = chord.SquaredLength();
        if (!(dd > KAM_ZERO_TOLERANCE)) continue;
        const KAM_Point3d xc = crossings[ea] - centre;
        const double q0 = -DotProduct3d(xc, chord) / dd;
        const double disc = q0 * q0 - (xc.SquaredLength() - radius * radius) / dd;
        double fraction;
        if (std::fabs(disc) < KAM_ZERO_TOLERANCE) {
            fraction = q0;
        } else if (disc > 0.0) {
            const double root = std::sqrt(disc);
            fraction = std::fabs(q0 - root - 0.5) <= std::fabs(q0 + root - 0.5) ? q0 - root : q0 + root;
        } else {
            continue;
        }
        double barycentric[3];
        for (int k = 0; k < 3; ++k)
            barycentric[k] = (1.0 - fraction) * edgeWeights[ea][k] + fraction * edgeWeights[eb][k];
        q = barycentric[0] * p0 + barycentric[1] * p1 + barycentric[2] * p2;
        if (weights) weights[0] = barycentric[0], weights[1] = barycentric[1], weights[2] = barycentric[2];
        auto unit = [](double v) { return v >= 0.0 && v <= 1.0; };
        return unit(barycentric[0]) && unit(barycentric[1]) && unit(barycentric[2]);
    }
    if (weights) weights[0] = weights[1] = weights[2] = 0.0;
    return false;
}

bool KAM_Circle::IntersectGridCell(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                                   const KAM_Point3d& d, KAM_Point3d& q, double offsets[2]) const {
    return kam_grid_seed::MeetGridCell(CircleTarget{*this}, a, b, c, d, q, offsets);
}

bool KAM_Circle::IntersectSampleGrid(const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q, double position[2]) const {
    return kam_grid_seed::MeetSampleGrid(CircleTarget{*this}, grid, q, position);
}

bool RefineCircleSurfaceIntersection(const KAM_Circle& circle, const KAM_Surface_ptr& surface, double u, double v,
                                     KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv) {
    if (!surface || !surface->IsValid() || !CircleUsable(circle) || !kam_refine::SettleBox(surface, u, v, box))
        return false;
    const double tu = KAM_QUERY_PARAMETER_FRACTION * box[0].Length();
    const double tv = KAM_QUERY_PARAMETER_FRACTION * box[1].Length();
    const KAM_Point3d& centre = circle.plane.origin;
    const KAM_Point3d& axis = circle.plane.zAxis;
    const double r2 = circle.radius * circle.radius;
    struct Iterate {
        KAM_Point3d s, su, sv;
    } at;
    if (!surface->Ev1Der(u, v, at.s, at.su, at.sv, 0, 0)) return false;
    const kam_newton::End end = kam_newton::Refine2d(
        box[0], box[1], KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tu, tv, u, v, at,
        [&](double atU, double atV, const Iterate& it, double& nu, double& nv) {
            const KAM_Point3d &s = it.s, &su = it.su, &sv = it.sv;
            const double guu = su.SquaredLength(), guv = DotProduct3d(su, sv), gvv = sv.SquaredLength();
            const double gram = guu * gvv - guv * guv;
            if (!(gram > 0.0)) return kam_newton::Proposal::kNone;
            // The tangent plane meets the circle's plane along x0 + reach lineDirection.
            const KAM_Point3d normal = CrossProduct3d(su, sv);
            const KAM_Point3d lineDirection = CrossProduct3d(normal, axis);
            const double lineSquared = lineDirection.SquaredLength();
            const KAM_Point3d towardLine = CrossProduct3d(axis, lineDirection);
            const double nm = DotProduct3d(normal, towardLine);
            if (!(lineSquared > 0.0) || nm == 0.0) return kam_newton::Proposal::kNone;
            const double offset = -DotProduct3d(centre - s, normal) / nm;
            const KAM_Point3d x0 = centre + offset * towardLine;
            const double foot = (offset * towardLine).SquaredLength();
            if (r2 < foot) return kam_newton::Proposal::kNone;
            const double reach = std::sqrt((r2 - foot) / lineSquared);
            const KAM_Point3d plus = x0 + reach * lineDirection, minus = x0 - reach * lineDirection;
            const KAM_Point3d target = (minus - s).SquaredLength() < (plus - s).SquaredLength() ? minus : plus;
            const KAM_Point3d gap = target - s;
            const double gu = DotProduct3d(su, gap), gv = DotProduct3d(sv, gap);
            nu = atU + (gu * gvv - gv * guv) / gram;
            nv = atV + (gv * guu - gu * guv) / gram;
            return kam_newton::Proposal::kStep;
        },
        [&](double nu, double nv, Iterate& it) { return surface->Ev1Der(nu, nv, it.s, it.su, it.sv, 0, 0); },
        [](const Iterate& from, const Iterate& to) { return (to.s - from.s).Length(); });
    const bool converged = end == kam_newton::End::kConverged || end == kam_newton::End::kStepLimit;
    const KAM_Point3d s = at.s;
    KAM_Point3d x;
    circle.ClosestPoint(s, x);
    q = 0.5 * (s + x);
    if (uv) *uv = KAM_Point2d{u, v};
    return converged && (s - x).Length() <= KAM_QUERY_POINT_TOLERANCE;
}

bool KAM_Circle::IntersectSurfaceFromSamples(const KAM_Surface_ptr& surface, const KAM_Array<double>& us,
                                             const KAM_Array<double>& vs, const KAM_Matrix<KAM_Point3d>& grid,
                                             KAM_Point3d& q, KAM_Point2d* uv) const {
    if (!surface || !surface->IsValid() || !CircleUsable(*this)) return false;
    if (grid.Rows() != us.GetCount() || grid.Columns() != vs.GetCount()) return false;
    KAM_Point3d seed;
    double position[2];
    if (!IntersectSampleGrid(grid, seed, position)) {
        ClosestPointOnGridBoundary(grid, seed, position);
        if (!seed.IsSet()) return false;
    }
    double u, v;
    KAM_Interval box[2];
    if (!kam_refine::SampleSeed(us, position[0], u, box[0]) || !kam_refine::SampleSeed(vs, position[1], v, box[1]))
        return false;
    return RefineCircleSurfaceIntersection(*this, surface, u, v, box, q, uv);
}

double KAM_Cone::SignedValue(const KAM_Point3d& p) const {
    KAM_Point3d q;
    ClosestPoint(p, q);
    const KAM_Point3d& apex = plane.origin;
    if (q == apex) {
        const double d = (p - apex).Length();
        return DotProduct3d(p - apex, plane.zAxis) < 0.0 ? -d : d;
    }
    KAM_Point3d normal = ConeNormal(*this, q);
    const double length = normal.Length();
    if (length > 0.0) normal = (1.0 / length) * normal;
    return DotProduct3d(p - q, normal);
}

bool KAM_Cone::CrossingOnPolyline(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point, double* index) const {
    return kam_crossing::CrossingOnPolyline([this](const KAM_Point3d& p) { return SignedValue(p); }, plane.origin,
                                            points, point, index);
}

bool KAM_Cone::RefineCurveIntersection(const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window, KAM_Point3d& point,
                                       double* parameter) const {
    if (!curve || !curve->IsValid() || !ConeUsable(*this) || !kam_refine::SettleWindow(curve, t, window)) return false;
    const double tolerance = KAM_QUERY_PARAMETER_FRACTION * window.Length();
    const double start = t;
    // q: the point of the cone nearest to the curve point p.
    struct Iterate {
        KAM_Point3d p, d1, q;
    } at;
    if (!curve->Ev1Der(t, at.p, at.d1, 0)) return false;
    ClosestPoint(at.p, at.q);
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, tolerance, t, at,
        [&](double x, const Iterate& it, double& next) {
            const KAM_Point3d normal = ConeNormal(*this, it.q);
            const double b = DotProduct3d(normal, it.d1);
            next = std::fabs(b) > 0.0 ? x + DotProduct3d(normal, it.q - it.p) / b : 2.0 * x - start;
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) {
            if (!curve->Ev1Der(x, it.p, it.d1, 0)) return false;
            ClosestPoint(it.p, it.q);
            return true;
        },
        [](const Iterate& from, const Iterate& to) { return (to.p - from.p).Length(); });
    const KAM_Point3d p = at.p, q = at.q;
    point = p;
    if (parameter) *parameter = t;
    return (p - q).Length() <= KAM_QUERY_POINT_TOLERANCE;
}

bool KAM_Cone::IntersectCurveFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                                         const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                         double* parameter) const {
    if (!curve || !curve->IsValid() || !ConeUsable(*this) || parameters.GetCount() != points.GetCount()) return false;
    double index;
    if (!CrossingOnPolyline(points, point, &index)) return false;
    double t;
    KAM_Interval window;
    if (!kam_refine::SampleSeed(parameters, index, t, window)) return false;
    return RefineCurveIntersection(curve, t, window, point, parameter);
}

bool KAM_Circle::ClosestPointToCurveSamples(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                                            const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& q,
                                            double* parameter) const {
    q = KAM_UNSET_POINT;
    if (parameter) *parameter = KAM_UNSET_VALUE;
    const int n = points.GetCount();
    if (!curve || !curve->IsValid() || !CircleUsable(*this) || n == 0 || parameters.GetCount() != n) return false;
    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = DistanceTo(points[i]);
        if (std::isfinite(d) && (nearest < 0 || d < best)) nearest = i, best = d;
    }
    double t;
    KAM_Interval window;
    if (nearest < 0 || !kam_refine::SampleSeed(parameters, nearest, t, window) ||
        !kam_refine::SettleWindow(curve, t, window))
        return false;
    // h = ((rho - r)^2 + z^2) / 2 in the circle's axes, rho the distance from the axis; Newton on h',
    // guarded by the Gauss-Newton step of the distance.
    struct Iterate {
        KAM_Point3d p, d1, d2;
    } at;
    if (!curve->Ev2Der(t, at.p, at.d1, at.d2, 0)) return false;
    const KAM_Plane& f = plane;
    kam_newton::Refine1d(
        window, KAM_QUERY_MAX_STEPS, kCircleCurvePointTolerance, 1e-3 * KAM_QUERY_PARAMETER_FRACTION * window.Length(),
        t, at,
        [&](double x, const Iterate& it, double& next) {
            const KAM_Point3d c = it.p - f.origin;
            const double px = DotProduct3d(c, f.xAxis), py = DotProduct3d(c, f.yAxis), pz = DotProduct3d(c, f.zAxis);
            const double dx = DotProduct3d(it.d1, f.xAxis), dy = DotProduct3d(it.d1, f.yAxis),
                         dz = DotProduct3d(it.d1, f.zAxis);
            const double ex = DotProduct3d(it.d2, f.xAxis), ey = DotProduct3d(it.d2, f.yAxis),
                         ez = DotProduct3d(it.d2, f.zAxis);
            const double rho = std::hypot(px, py);
            if (!(rho > 0.0)) return kam_newton::Proposal::kNone;
            const double rho1 = (px * dx + py * dy) / rho;
            const double rho2 = (dx * dx + dy * dy + px * ex + py * ey) / rho - rho1 * rho1 / rho;
            const double gradient = (rho - radius) * rho1 + pz * dz;
            const double metric = rho1 * rho1 + dz * dz;
            const double hessian = metric + (rho - radius) * rho2 + pz * ez;
            if (!(metric > 0.0)) return kam_newton::Proposal::kNone;
            next = x + (hessian > 0.0 ? kam_newton::GuardedNewtonStep(-gradient, -gradient, hessian, metric)
                                      : -gradient / metric);
            return kam_newton::Proposal::kStep;
        },
        [&](double x, Iterate& it) { return curve->Ev2Der(x, it.p, it.d1, it.d2, 0); },
        [](const Iterate& from, const Iterate& to) { return (to.p - from.p).Length(); });
    // The refinement never ends farther than the nearest sample.
    if (DistanceTo(at.p) > best) {
        q = points[nearest];
        if (parameter) *parameter = parameters[nearest];
        return true;
    }
    q = at.p;
    if (parameter) *parameter = t;
    return true;
}
