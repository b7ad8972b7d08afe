// Curve-surface crossings and closest points: sample seeds refined by Newton steps in (t, u, v).
#include "kernel/queries/curve_surface_queries.h"

#include <cmath>
#include <utility>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/newton.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/queries/surface_refinement_util.h"

namespace {

constexpr int kGridSamples = 30;
// The closest pair stops on parameter steps or on moves this small: stopping at the crossing
// tolerance leaves the distance too long where the steps converge slowly.
constexpr double kClosestPairMove = 1e-12;
const KAM_Point3d kUnsetPoint{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};

bool Usable(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface) {
    return curve && curve->IsValid() && surface && surface->IsValid();
}

bool Unit(double w) { return w >= 0.0 && w <= 1.0; }

double WriteUnsetPair(KAM_Point3d* curvePoint, KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv) {
    if (curvePoint) *curvePoint = kUnsetPoint;
    if (surfacePoint) *surfacePoint = kUnsetPoint;
    if (parameter) *parameter = KAM_UNSET_VALUE;
    if (uv) *uv = KAM_Point2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    return KAM_UNSET_VALUE;
}

// The state of a refinement in (t, u, v) with the evaluations there.
struct Pair {
    double t, u, v;
    KAM_Point3d c, c1, c2;
    KAM_Point3d s, su, sv, suu, suv, svv;
};

bool EvaluateFirst(const KAM_Curve3d& curve, const KAM_Surface& surface, Pair& p) {
    return std::isfinite(p.t) && std::isfinite(p.u) && std::isfinite(p.v) && curve.Ev1Der(p.t, p.c, p.c1, 0) &&
           surface.Ev1Der(p.u, p.v, p.s, p.su, p.sv, 0, 0);
}

bool EvaluateSecond(const KAM_Curve3d& curve, const KAM_Surface& surface, Pair& p) {
    return std::isfinite(p.t) && std::isfinite(p.u) && std::isfinite(p.v) && curve.Ev2Der(p.t, p.c, p.c1, p.c2, 0) &&
           surface.Ev2Der(p.u, p.v, p.s, p.su, p.sv, p.suu, p.suv, p.svv, 0, 0);
}

struct Tolerances {
    double t, u, v;
};

bool Settle(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t, double u, double v,
            KAM_Interval& window, KAM_Interval box[2], Tolerances& tol) {
    if (!kam_refine::SettleWindow(curve, t, window) || !kam_refine::SettleBox(surface, u, v, box)) return false;
    tol = {KAM_QUERY_PARAMETER_FRACTION * window.Length(), KAM_QUERY_PARAMETER_FRACTION * box[0].Length(),
           KAM_QUERY_PARAMETER_FRACTION * box[1].Length()};
    return true;
}

// Moves from `from` to `to` (already clamped): true when the loop should go on.
bool GoOn(const Pair& from, const Pair& to, const Tolerances& tol, double pointTolerance = KAM_QUERY_POINT_TOLERANCE) {
    const double mc = (to.c - from.c).Length(), ms = (to.s - from.s).Length();
    if (mc <= pointTolerance && ms <= pointTolerance) return false;
    return std::fabs(to.t - from.t) > tol.t || std::fabs(to.u - from.u) > tol.u || std::fabs(to.v - from.v) > tol.v;
}

double WritePair(const Pair& p, KAM_Point3d* curvePoint, KAM_Point3d* surfacePoint, double* parameter,
                 KAM_Point2d* uv) {
    if (curvePoint) *curvePoint = p.c;
    if (surfacePoint) *surfacePoint = p.s;
    if (parameter) *parameter = p.t;
    if (uv) *uv = KAM_Point2d{p.u, p.v};
    return (p.c - p.s).Length();
}

// The sample seed: parameters by interpolation, windows one sample step to each side.
bool SeedFromSamples(const KAM_Array<double>& parameters, const KAM_Array<double>& us, const KAM_Array<double>& vs,
                     double k, double r, double c, double& t, double& u, double& v, KAM_Interval& window,
                     KAM_Interval box[2]) {
    return kam_refine::SampleSeed(parameters, k, t, window) && kam_refine::SampleSeed(us, r, u, box[0]) &&
           kam_refine::SampleSeed(vs, c, v, box[1]);
}

bool TablesAgree(const KAM_Array<double>& parameters, const KAM_Array<double>& us, const KAM_Array<double>& vs,
                 const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Matrix<KAM_Point3d>& grid) {
    return parameters.GetCount() == points.GetCount() && points.GetCount() >= 1 && grid.Rows() == us.GetCount() &&
           grid.Columns() == vs.GetCount() && grid.Rows() >= 1 && grid.Columns() >= 1;
}

// Damped Newton steps on half the squared gap over the whole curve and surface domains, Gauss-Newton
// where the Hessian is not positive; a parameter at a domain end that the gradient pushes outward is
// held there. Ends when a step no longer shortens the gap; keeps the pair given when nothing helps.
double PolishClosestPair(const KAM_Curve3d& curve, const KAM_Surface& surface, double& t, KAM_Point2d& uv,
                         KAM_Point3d& onCurve, KAM_Point3d& onSurface, double distance) {
    const KAM_Interval range[3] = {curve.Domain(), surface.Domain(0), surface.Domain(1)};
    Pair cur{t, uv.x, uv.y, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (!EvaluateSecond(curve, surface, cur)) return distance;
    double gap2 = (cur.c - cur.s).SquaredLength();
    for (int step = 0; step < 2 * KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d g = cur.c - cur.s;
        const KAM_Point3d* d[3] = {&cur.c1, &cur.su, &cur.sv};
        const double sign[3] = {1.0, -1.0, -1.0};
        double grad[3], gn[3][3], h[3][3];
        for (int a = 0; a < 3; ++a) {
            grad[a] = sign[a] * DotProduct3d(g, *d[a]);
            for (int b = 0; b < 3; ++b) gn[a][b] = sign[a] * sign[b] * DotProduct3d(*d[a], *d[b]);
        }
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) h[a][b] = gn[a][b];
        h[0][0] += DotProduct3d(g, cur.c2);
        h[1][1] -= DotProduct3d(g, cur.suu);
        h[1][2] -= DotProduct3d(g, cur.suv);
        h[2][1] -= DotProduct3d(g, cur.suv);
        h[2][2] -= DotProduct3d(g, cur.svv);
        const double x[3] = {cur.t, cur.u, cur.v};
        bool held[3];
        for (int a = 0; a < 3; ++a)
            held[a] = (x[a] <= range[a].Min() && grad[a] > 0.0) || (x[a] >= range[a].Max() && grad[a] < 0.0);
        auto solve = [&](double m[3][3], double out[3]) {
            // The free parameters' system by elimination with partial pivoting.
            int free[3], n = 0;
            for (int a = 0; a < 3; ++a)
                if (!held[a]) free[n++] = a;
            double a_[3][4];
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) a_[r][c] = m[free[r]][free[c]];
                a_[r][n] = -grad[free[r]];
            }
            for (int k = 0; k < n; ++k) {
                int p = k;
                for (int r = k + 1; r < n; ++r)
                    if (std::fabs(a_[r][k]) > std::fabs(a_[p][k])) p = r;
                for (int c = 0; c <= n; ++c) std::swap(a_[k][c], a_[p][c]);
                if (!(std::fabs(a_[k][k]) > 1e-300)) return false;
                for (int r = k + 1; r < n; ++r) {
                    const double f = a_[r][k] / a_[k][k];
                    for (int c = k; c <= n; ++c) a_[r][c] -= f * a_[k][c];
                }
            }
            out[0] = out[1] = out[2] = 0.0;
            for (int k = n - 1; k >= 0; --k) {
                double sum = a_[k][n];
                for (int c = k + 1; c < n; ++c) sum -= a_[k][c] * out[free[c]];
                out[free[k]] = sum / a_[k][k];
            }
            double descent = 0.0;
            for (int a = 0; a < 3; ++a) descent += out[a] * grad[a];
            return descent < 0.0;
        };
        double delta[3];
        if (!solve(h, delta) && !solve(gn, delta)) break;
        bool better = false;
        for (double damp = 1.0; damp > 1e-4 && !better; damp *= 0.5) {
            Pair next = cur;
            next.t = cur.t + damp * delta[0];
            next.u = cur.u + damp * delta[1];
            next.v = cur.v + damp * delta[2];
            range[0].Clamp(next.t);
            range[1].Clamp(next.u);
            range[2].Clamp(next.v);
            if (!EvaluateSecond(curve, surface, next)) continue;
            const double next2 = (next.c - next.s).SquaredLength();
            if (next2 < gap2) cur = next, gap2 = next2, better = true;
        }
        if (!better) break;
    }
    const double polished = std::sqrt(gap2);
    if (!(polished < distance)) return distance;
    t = cur.t, uv = KAM_Point2d{cur.u, cur.v}, onCurve = cur.c, onSurface = cur.s;
    return polished;
}

}  // namespace

bool IntersectSegmentTriangle(const KAM_Point3d& p, const KAM_Point3d& q, const KAM_Point3d& t1, const KAM_Point3d& t2,
                              const KAM_Point3d& t3, KAM_Point3d& point, double* fraction, double weights[3]) {
    KAM_Point3d e = q - p;
    const double h = e.Length();
    auto fail = [&] {
        if (fraction) *fraction = 0.0;
        if (weights) weights[0] = weights[1] = weights[2] = 0.0;
        return false;
    };
    if (!(h > KAM_ZERO_TOLERANCE)) return fail();
    e = (1.0 / h) * e;
    auto offset = [&](const KAM_Point3d& t) {
        const KAM_Point3d d = t - p;
        return d - DotProduct3d(d, e) * e;
    };
    const KAM_Point3d o1 = offset(t1), o2 = offset(t2), o3 = offset(t3);
    const double area = DotProduct3d(e, CrossProduct3d(o2 - o1, o3 - o1));
    if (!(std::fabs(area) > KAM_ZERO_TOLERANCE)) return fail();
    const double w1 = DotProduct3d(e, CrossProduct3d(o2, o3)) / area;
    const double w2 = DotProduct3d(e, CrossProduct3d(o3, o1)) / area;
    const double w3 = DotProduct3d(e, CrossProduct3d(o1, o2)) / area;
    point = w1 * t1 + w2 * t2 + w3 * t3;
    const double f = DotProduct3d(point - p, e) / h;
    if (fraction) *fraction = f;
    if (weights) weights[0] = w1, weights[1] = w2, weights[2] = w3;
    return Unit(f) && Unit(w1) && Unit(w2) && Unit(w3);
}

bool IntersectPolylineGridCell(const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Point3d& a, const KAM_Point3d& b,
                               const KAM_Point3d& c, const KAM_Point3d& d, KAM_Point3d& point, double* index,
                               double offsets[2]) {
    const int n = points.GetCount();
    if (n < 2) return false;
    const KAM_Point3d m = 0.25 * (a + b + c + d);
    struct Corner {
        const KAM_Point3d* p;
        double r, s;
    };
    const Corner ca{&a, 0, 0}, cb{&b, 0, 1}, cc{&c, 1, 0}, cd{&d, 1, 1}, cm{&m, 0.5, 0.5};
    const Corner triangles[4][3] = {{ca, cc, cm}, {cc, cd, cm}, {cd, cb, cm}, {cb, ca, cm}};
    const KAM_Point3d* p = points.GetData();
    for (int i = 0; i + 1 < n; ++i)
        for (const auto& tri : triangles) {
            double f, w[3];
            if (!IntersectSegmentTriangle(p[i], p[i + 1], *tri[0].p, *tri[1].p, *tri[2].p, point, &f, w)) continue;
            if (index) *index = i + f;
            if (offsets) {
                offsets[0] = w[0] * tri[0].r + w[1] * tri[1].r + w[2] * tri[2].r;
                offsets[1] = w[0] * tri[0].s + w[1] * tri[1].s + w[2] * tri[2].s;
            }
            return true;
        }
    return false;
}

bool IntersectPolylineSampleGrid(const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Matrix<KAM_Point3d>& grid,
                                 KAM_Point3d& point, double* index, double position[2]) {
    const int rows = grid.Rows(), columns = grid.Columns();
    if (rows < 2 || columns < 2) return false;
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j + 1 < columns; ++j) {
            double offsets[2];
            if (!IntersectPolylineGridCell(points, grid(i, j), grid(i, j + 1), grid(i + 1, j), grid(i + 1, j + 1),
                                           point, index, offsets))
                continue;
            if (position) position[0] = i + offsets[0], position[1] = j + offsets[1];
            return true;
        }
    return false;
}

bool RefineCurveSurfaceIntersection(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t, double u,
                                    double v, KAM_Interval& window, KAM_Interval box[2], KAM_Point3d& point,
                                    double* parameter, KAM_Point2d* uv) {
    Tolerances tol;
    if (!Usable(curve, surface) || !Settle(curve, surface, t, u, v, window, box, tol)) return false;
    Pair cur{t, u, v, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (!EvaluateFirst(*curve, *surface, cur)) return false;
    const Pair seed = cur;
    bool converged = true;
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const double gvv = cur.sv.SquaredLength(), guu = cur.su.SquaredLength(), guv = DotProduct3d(cur.su, cur.sv);
        const double gram = guu * gvv - guv * guv, speedSquared = cur.c1.SquaredLength();
        const KAM_Point3d gap = cur.s - cur.c;
        Pair next = cur;
        if (!(speedSquared > KAM_ZERO_TOLERANCE)) {
            converged = false;
            break;
        }
        if (gram > KAM_ZERO_TOLERANCE) {
            const KAM_Point3d normal = CrossProduct3d(cur.su, cur.sv);
            const double normalSpeed = DotProduct3d(normal, cur.c1);
            if (!(std::fabs(normalSpeed) > KAM_ZERO_TOLERANCE)) {
                // Tangent to the surface: at the seed itself the seed's gap decides.
                if (step > 0) converged = false;
                break;
            }
            const double dt = DotProduct3d(gap, normal) / normalSpeed;
            next.t = cur.t + dt;
            window.Clamp(next.t);
            const KAM_Point3d residual = gap - dt * cur.c1;
            const double eu = DotProduct3d(cur.su, residual), ev = DotProduct3d(cur.sv, residual);
            next.u = cur.u - (eu * gvv - ev * guv) / gram;
            next.v = cur.v - (ev * guu - eu * guv) / gram;
            box[0].Clamp(next.u);
            box[1].Clamp(next.v);
        } else {
            // A degenerate surface point: move t and the one surface parameter that still acts.
            next.t = cur.t + DotProduct3d(gap, cur.c1) / speedSquared;
            window.Clamp(next.t);
            if (guu > KAM_ZERO_TOLERANCE) {
                next.u = cur.u - DotProduct3d(gap, cur.su) / guu;
                box[0].Clamp(next.u);
            } else if (gvv > KAM_ZERO_TOLERANCE) {
                next.v = cur.v - DotProduct3d(gap, cur.sv) / gvv;
                box[1].Clamp(next.v);
            } else {
                converged = false;
            }
        }
        if (!EvaluateFirst(*curve, *surface, next)) {
            converged = false;
            break;
        }
        const bool more = GoOn(cur, next, tol);
        cur = next;
        if (!converged || !more) break;
    }
    if ((cur.c - cur.s).SquaredLength() > (seed.c - seed.s).SquaredLength()) cur = seed;
    point = 0.5 * (cur.c + cur.s);
    if (parameter) *parameter = cur.t;
    if (uv) *uv = KAM_Point2d{cur.u, cur.v};
    return converged && (cur.c - cur.s).Length() <= KAM_QUERY_POINT_TOLERANCE;
}

bool IntersectCurveSurfaceFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                      const KAM_Array<double>& parameters, const KAM_Array<double>& us,
                                      const KAM_Array<double>& vs, const KAM_ObjectArray<KAM_Point3d>& points,
                                      const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& point, double* parameter,
                                      KAM_Point2d* uv) {
    if (!Usable(curve, surface) || !TablesAgree(parameters, us, vs, points, grid)) return false;
    double k, position[2];
    if (!IntersectPolylineSampleGrid(points, grid, point, &k, position)) return false;
    double t, u, v;
    KAM_Interval window, box[2];
    if (!SeedFromSamples(parameters, us, vs, k, position[0], position[1], t, u, v, window, box)) return false;
    return RefineCurveSurfaceIntersection(curve, surface, t, u, v, window, box, point, parameter, uv);
}

bool IntersectCurveSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, KAM_Point3d& point,
                           double* parameter) {
    if (!Usable(curve, surface)) return false;
    KAM_Array<double> parameters, us, vs;
    KAM_ObjectArray<KAM_Point3d> points;
    KAM_Matrix<KAM_Point3d> grid;
    SampleCurve3d(curve, parameters, points);
    SampleSurface(surface, us, vs, grid, nullptr, nullptr, kGridSamples, kGridSamples, 0, 0, 0, 0);
    return IntersectCurveSurfaceFromSamples(curve, surface, parameters, us, vs, points, grid, point, parameter,
                                            nullptr);
}

double RefineCurveSurfaceClosestPoints(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t, double u,
                                       double v, KAM_Interval& window, KAM_Interval box[2], KAM_Point3d* curvePoint,
                                       KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv) {
    Tolerances tol;
    if (!Usable(curve, surface) || !Settle(curve, surface, t, u, v, window, box, tol))
        return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    Pair cur{t, u, v, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (!EvaluateFirst(*curve, *surface, cur)) return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const double gvv = cur.sv.SquaredLength(), guu = cur.su.SquaredLength(), guv = DotProduct3d(cur.su, cur.sv);
        const double gram = gvv * guu - guv * guv;
        const KAM_Point3d normal = CrossProduct3d(cur.su, cur.sv);
        const double normalSquared = normal.SquaredLength();
        if (!(gram > 0.0) || normalSquared == 0.0) break;
        const KAM_Point3d gap = cur.s - cur.c;
        // The part of C' in the tangent plane drives t; the gap carried along kk into the tangent plane
        // drives (u, v).
        const KAM_Point3d ct = cur.c1 - (DotProduct3d(normal, cur.c1) / normalSquared) * normal;
        const double drive = DotProduct3d(ct, cur.c1);
        Pair next = cur;
        bool last = false;
        if (std::fabs(drive) > 0.0) {
            next.t = cur.t + 0.5 * DotProduct3d(ct, gap) / drive;
            window.Clamp(next.t);
            const KAM_Point3d kk = CrossProduct3d(CrossProduct3d(cur.c1, normal), cur.c1);
            const double nk = DotProduct3d(normal, kk);
            if (std::fabs(nk) > 0.0) {
                const KAM_Point3d dd = gap - (DotProduct3d(normal, gap) / nk) * kk;
                const double du = DotProduct3d(cur.su, dd), dv = DotProduct3d(cur.sv, dd);
                next.u = cur.u - 0.5 * (du * gvv - dv * guv) / gram;
                next.v = cur.v - 0.5 * (dv * guu - du * guv) / gram;
                box[0].Clamp(next.u);
                box[1].Clamp(next.v);
            } else {
                last = true;
            }
        }
        if (!EvaluateFirst(*curve, *surface, next)) break;
        const bool more = GoOn(cur, next, tol);
        cur = next;
        if (last || !more) break;
    }
    return WritePair(cur, curvePoint, surfacePoint, parameter, uv);
}

double RefineCurveSurfaceClosestPoints2(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t,
                                        double u, double v, KAM_Interval& window, KAM_Interval box[2],
                                        KAM_Point3d* curvePoint, KAM_Point3d* surfacePoint, double* parameter,
                                        KAM_Point2d* uv) {
    Tolerances tol;
    if (!Usable(curve, surface) || !Settle(curve, surface, t, u, v, window, box, tol))
        return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    Pair cur{t, u, v, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    if (!EvaluateSecond(*curve, *surface, cur)) return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    for (int step = 0; step < KAM_QUERY_MAX_STEPS; ++step) {
        const KAM_Point3d halfGap = 0.5 * (cur.s - cur.c);
        Pair next = cur;
        bool last = false;
        // Curve: Newton on the curve's half of the gap unless its Hessian is weak, else Gauss-Newton.
        const double speedSquared = cur.c1.SquaredLength();
        double hc = speedSquared - DotProduct3d(halfGap, cur.c2);
        if (!(hc > 0.0 && speedSquared > 0.0 && hc > 0.5 * speedSquared)) hc = speedSquared;
        if (speedSquared > 0.0) {
            next.t = cur.t + DotProduct3d(halfGap, cur.c1) / hc;
            window.Clamp(next.t);
        } else {
            last = true;
        }
        // Surface, moving towards the midpoint from the other side.
        const double guu = cur.su.SquaredLength(), guv = DotProduct3d(cur.su, cur.sv), gvv = cur.sv.SquaredLength();
        const double gram = guu * gvv - guv * guv;
        const double huu = guu + DotProduct3d(halfGap, cur.suu), huv = guv + DotProduct3d(halfGap, cur.suv),
                     hvv = gvv + DotProduct3d(halfGap, cur.svv);
        const double hs = huu * hvv - huv * huv;
        const double alongU = DotProduct3d(halfGap, cur.su), alongV = DotProduct3d(halfGap, cur.sv);
        const double nu = alongU * gvv - alongV * guv, nv = alongV * guu - alongU * guv;
        const double mu = alongU * hvv - alongV * huv, mv = alongV * huu - alongU * huv;
        if (hs > 0.0 && gram > 0.0) {
            next.u = cur.u - kam_newton::GuardedNewtonStep(nu, mu, hs, gram);
            next.v = cur.v - kam_newton::GuardedNewtonStep(nv, mv, hs, gram);
        } else if (hs <= 0.0 && gram > 0.0) {
            next.u = cur.u - nu / gram;
            next.v = cur.v - nv / gram;
        } else {
            last = true;
        }
        box[0].Clamp(next.u);
        box[1].Clamp(next.v);
        if (!EvaluateSecond(*curve, *surface, next)) break;
        const bool more = GoOn(cur, next, tol, kClosestPairMove);
        cur = next;
        if (last || !more) break;
    }
    return WritePair(cur, curvePoint, surfacePoint, parameter, uv);
}

double ClosestPointsCurveSurfaceFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                            const KAM_Array<double>& parameters, const KAM_Array<double>& us,
                                            const KAM_Array<double>& vs, const KAM_ObjectArray<KAM_Point3d>& points,
                                            const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d* curvePoint,
                                            KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv) {
    if (!Usable(curve, surface) || !TablesAgree(parameters, us, vs, points, grid))
        return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    const KAM_Point3d* p = points.GetData();
    const int n = points.GetCount();
    double bound = (p[0] - grid(0, 0)).Length() + 1.0;
    double k = 0.0, r = 0.0, c = 0.0;
    // Each curve sample against the grid, then each grid point against the polyline.
    for (int i = 0; i < n; ++i) {
        KAM_Point3d q;
        double position[2], d;
        ClosestPointOnSampleGrid(p[i], grid, q, position, &d);
        if (d < bound) bound = d, k = i, r = position[0], c = position[1];
    }
    for (int i = 0; i < grid.Rows(); ++i)
        for (int j = 0; j < grid.Columns(); ++j) {
            KAM_Point3d q;
            double index, d;
            ClosestPointOnPolyline3d(grid(i, j), p, n, q, &index, &d);
            if (d < bound) bound = d, k = index, r = i, c = j;
        }
    double t, u, v;
    KAM_Interval window, box[2];
    if (!SeedFromSamples(parameters, us, vs, k, r, c, t, u, v, window, box))
        return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    KAM_Point3d onCurve, onSurface;
    KAM_Point2d at;
    double best = RefineCurveSurfaceClosestPoints2(curve, surface, t, u, v, window, box, &onCurve, &onSurface, &t, &at);
    if (KAM_IsSet(best)) best = PolishClosestPair(*curve, *surface, t, at, onCurve, onSurface, best);
    if (curvePoint) *curvePoint = onCurve;
    if (surfacePoint) *surfacePoint = onSurface;
    if (parameter) *parameter = t;
    if (uv) *uv = at;
    return best;
}

double ClosestPointsCurveSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, KAM_Point3d* curvePoint,
                                 KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv) {
    if (!Usable(curve, surface)) return WriteUnsetPair(curvePoint, surfacePoint, parameter, uv);
    KAM_Array<double> parameters, us, vs;
    KAM_ObjectArray<KAM_Point3d> points;
    KAM_Matrix<KAM_Point3d> grid;
    SampleCurve3d(curve, parameters, points);
    SampleSurface(surface, us, vs, grid, nullptr, nullptr, kGridSamples, kGridSamples, 0, 0, 0, 0);
    return ClosestPointsCurveSurfaceFromSamples(curve, surface, parameters, us, vs, points, grid, curvePoint,
                                                surfacePoint, parameter, uv);
}
