// Surface–surface intersection (ON_Surface::IntersectSurface): seeds from cutting the two seed
// triangulations, refined onto both surfaces by Newton, then curves marched from each seed that no
// traced curve covers yet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_intersect_util.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_ssx_event.h"
#include "platform/opennurbs/on_surface.h"

namespace {

using on_intersect::SurfacePatch;

constexpr int kNewtonIterations = 16;
constexpr int kMaxMarchSteps = 20000;  // per branch
constexpr int kMaxSeeds = 200000;
constexpr int kMaxCurves = 1000;
// The largest turn of the tangent from one marching point to the next (radians).
constexpr double kMaxTurn = 0.2;
// Below this sine of the angle between the normals the surfaces count as tangent: the curve's
// direction is lost there and the march stops.
constexpr double kTangentSine = 1.0e-3;
// Points are solved to this fraction of the intersection tolerance, so that the chord's own budget,
// the fitting tolerance, is left for the steps.
constexpr double kAccuracyFraction = 0.01;
// A seed within this many fitting tolerances of a traced curve belongs to it.
constexpr double kCoverFactor = 4.0;
// Side seeds are taken this far (in fractions of an edge and of a triangle) beyond a crossing.
constexpr double kSideMargin = 0.25;

struct XPoint {
    double a[2] = {0.0, 0.0}, b[2] = {0.0, 0.0};
    ON_3dPoint p;
};

struct Solver {
    const SurfacePatch& A;
    const SurfacePatch& B;
    double accuracy;  // of |SA - SB| at a solved point
    double fit;       // chord budget

    // Minimum-norm Newton steps onto the intersection (three equations, four unknowns).
    bool Refine(XPoint& x) const {
        double last = INFINITY;
        for (int iter = 0; iter < kNewtonIterations; ++iter) {
            ON_3dPoint pa, pb;
            ON_3dVector au, av, bu, bv;
            if (!A.Ev1(x.a[0], x.a[1], pa, au, av) || !B.Ev1(x.b[0], x.b[1], pb, bu, bv)) return false;
            const ON_3dVector f = pa - pb;
            const double gap = f.Length();
            if (gap <= accuracy) {
                x.p = pa + (pb - pa) * 0.5;
                return Inside(x);
            }
            if (!(gap < 2.0 * last)) return false;  // diverging
            last = gap;
            const ON_3dVector cols[4] = {au, av, -bu, -bv};
            double m[9] = {};
            for (const ON_3dVector& c : cols)
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 3; ++k) m[r * 3 + k] += c[r] * c[k];
            double y[3] = {f.x, f.y, f.z};
            if (!on_intersect::SolveLinear(3, m, y)) return false;
            const ON_3dVector yv(y[0], y[1], y[2]);
            x.a[0] = A.Clamp(0, x.a[0] - cols[0] * yv);
            x.a[1] = A.Clamp(1, x.a[1] - cols[1] * yv);
            x.b[0] = B.Clamp(0, x.b[0] - cols[2] * yv);
            x.b[1] = B.Clamp(1, x.b[1] - cols[3] * yv);
        }
        return false;
    }

    bool Inside(const XPoint& x) const {
        return A.Inside(0, x.a[0]) && A.Inside(1, x.a[1]) && B.Inside(0, x.b[0]) && B.Inside(1, x.b[1]);
    }

    // The unit tangent (oriented along hint when given) and the curvature of the intersection curve.
    bool Tangent(const XPoint& x, const ON_3dVector* hint, ON_3dVector& t, double& kappa) const {
        ON_3dPoint pa, pb;
        ON_3dVector au, av, auu, auv, avv, bu, bv, buu, buv, bvv;
        if (!A.Ev2(x.a[0], x.a[1], pa, au, av, auu, auv, avv) || !B.Ev2(x.b[0], x.b[1], pb, bu, bv, buu, buv, bvv))
            return false;
        ON_3dVector na = ON_CrossProduct(au, av), nb = ON_CrossProduct(bu, bv);
        if (!na.Unitize() || !nb.Unitize()) return false;
        t = ON_CrossProduct(na, nb);
        const double sine = t.Length();
        if (!(sine > kTangentSine)) return false;
        t = t / sine;
        if (hint && t * *hint < 0.0) t = -t;
        const auto normal_curvature = [&](const ON_3dVector& su, const ON_3dVector& sv, const ON_3dVector& suu,
                                          const ON_3dVector& suv, const ON_3dVector& svv, const ON_3dVector& n,
                                          double& k) {
            const double e = su * su, f = su * sv, g = sv * sv, det = e * g - f * f;
            if (!(det > 0.0)) return false;
            const double r1 = t * su, r2 = t * sv;
            const double du = (g * r1 - f * r2) / det, dv = (e * r2 - f * r1) / det;
            k = (suu * (du * du) + suv * (2.0 * du * dv) + svv * (dv * dv)) * n;
            return std::isfinite(k);
        };
        double ka = 0.0, kb = 0.0;
        if (!normal_curvature(au, av, auu, auv, avv, na, ka) || !normal_curvature(bu, bv, buu, buv, bvv, nb, kb))
            return false;
        // The curvature vector lies in the normals' plane with these components along each normal.
        const double c = na * nb, det = sine * sine;
        const double alpha = (ka - c * kb) / det, beta = (kb - c * ka) / det;
        kappa = std::sqrt(std::max(0.0, alpha * alpha + beta * beta + 2.0 * alpha * beta * c));
        return std::isfinite(kappa);
    }

    // Parameter steps on one surface for a step d in space (least squares on its tangent plane).
    static bool Predict(const SurfacePatch& s, const double uv[2], const ON_3dVector& d, double out[2]) {
        ON_3dPoint p;
        ON_3dVector su, sv;
        if (!s.Ev1(uv[0], uv[1], p, su, sv)) return false;
        const double e = su * su, f = su * sv, g = sv * sv, det = e * g - f * f;
        if (!(det > 0.0)) return false;
        const double r1 = d * su, r2 = d * sv;
        out[0] = uv[0] + (g * r1 - f * r2) / det;
        out[1] = uv[1] + (e * r2 - f * r1) / det;
        return std::isfinite(out[0]) && std::isfinite(out[1]);
    }

    // Newton on the intersection and the plane through q normal to t (four equations, four unknowns).
    bool Correct(XPoint& x, const ON_3dPoint& q, const ON_3dVector& t) const {
        for (int iter = 0; iter < kNewtonIterations; ++iter) {
            ON_3dPoint pa, pb;
            ON_3dVector au, av, bu, bv;
            if (!A.Ev1(x.a[0], x.a[1], pa, au, av) || !B.Ev1(x.b[0], x.b[1], pb, bu, bv)) return false;
            const ON_3dVector f = pa - pb;
            const double g = (pa - q) * t;
            if (f.Length() <= accuracy && std::fabs(g) <= accuracy) {
                x.p = pa + (pb - pa) * 0.5;
                return true;
            }
            double m[16] = {au.x, av.x, -bu.x, -bv.x, au.y,   av.y,   -bu.y, -bv.y,
                            au.z, av.z, -bu.z, -bv.z, au * t, av * t, 0.0,   0.0};
            double r[4] = {-f.x, -f.y, -f.z, -g};
            if (!on_intersect::SolveLinear(4, m, r)) return false;
            x.a[0] += r[0];
            x.a[1] += r[1];
            x.b[0] += r[2];
            x.b[1] += r[3];
            if (!std::isfinite(x.a[0] + x.a[1] + x.b[0] + x.b[1])) return false;
        }
        return false;
    }

    // Newton with unknown k (0, 1: A's; 2, 3: B's) held at value: the point where the curve leaves
    // through that side.
    bool SolveOnSide(XPoint& x, int k, double value) const {
        double* param[4] = {&x.a[0], &x.a[1], &x.b[0], &x.b[1]};
        *param[k] = value;
        for (int iter = 0; iter < kNewtonIterations; ++iter) {
            ON_3dPoint pa, pb;
            ON_3dVector au, av, bu, bv;
            if (!A.Ev1(x.a[0], x.a[1], pa, au, av) || !B.Ev1(x.b[0], x.b[1], pb, bu, bv)) return false;
            const ON_3dVector f = pa - pb;
            if (f.Length() <= accuracy) {
                x.p = pa + (pb - pa) * 0.5;
                return true;
            }
            const ON_3dVector cols[4] = {au, av, -bu, -bv};
            double m[9];
            int c = 0, free_index[3];
            for (int j = 0; j < 4; ++j)
                if (j != k) free_index[c++] = j;
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) m[r * 3 + j] = cols[free_index[j]][r];
            double rhs[3] = {-f.x, -f.y, -f.z};
            if (!on_intersect::SolveLinear(3, m, rhs)) return false;
            for (int j = 0; j < 3; ++j) *param[free_index[j]] += rhs[j];
            if (!std::isfinite(x.a[0] + x.a[1] + x.b[0] + x.b[1])) return false;
        }
        return false;
    }

    // The first side the step from x (inside) to y leaves through: unknown index and side value; -1
    // when y is inside.
    int LeavingSide(const XPoint& x, const XPoint& y, double& value) const {
        const double from[4] = {x.a[0], x.a[1], x.b[0], x.b[1]}, to[4] = {y.a[0], y.a[1], y.b[0], y.b[1]};
        const SurfacePatch* s[4] = {&A, &A, &B, &B};
        int best = -1;
        double best_f = 2.0;
        for (int k = 0; k < 4; ++k) {
            const int dir = k % 2;
            if (s[k]->Inside(dir, to[k])) continue;
            const ON_Interval& d = s[k]->domain[dir];
            const double side = to[k] < d[0] ? d[0] : d[1];
            const double f = to[k] == from[k] ? 0.0 : (side - from[k]) / (to[k] - from[k]);
            if (f < best_f) {
                best_f = f;
                best = k;
                value = side;
            }
        }
        return best;
    }

    // The curve's point halfway between x and y lies within the chord budget of the chord's middle.
    bool ChordWithinBudget(const XPoint& x, const XPoint& y) const {
        XPoint m;
        for (int k = 0; k < 2; ++k) {
            m.a[k] = 0.5 * (x.a[k] + y.a[k]);
            m.b[k] = 0.5 * (x.b[k] + y.b[k]);
        }
        ON_3dVector chord = y.p - x.p;
        if (!chord.Unitize()) return false;
        const ON_3dPoint middle = x.p + (y.p - x.p) * 0.5;
        // Half the budget at the middle: the chord's largest gap may lie off its middle.
        return Correct(m, middle, chord) && m.p.DistanceTo(middle) <= 0.5 * fit;
    }

    // Where the step from x (inside) to y (outside) leaves through a side, solved onto that side.
    bool OnSide(const XPoint& x, const XPoint& y, XPoint& z) const {
        double side = 0.0;
        const int k = LeavingSide(x, y, side);
        if (k < 0) return false;
        const double from[4] = {x.a[0], x.a[1], x.b[0], x.b[1]}, to[4] = {y.a[0], y.a[1], y.b[0], y.b[1]};
        const double f = to[k] == from[k] ? 0.0 : (side - from[k]) / (to[k] - from[k]);
        z = x;
        z.a[0] = from[0] + (to[0] - from[0]) * f;
        z.a[1] = from[1] + (to[1] - from[1]) * f;
        z.b[0] = from[2] + (to[2] - from[2]) * f;
        z.b[1] = from[3] + (to[3] - from[3]) * f;
        if (!SolveOnSide(z, k, side)) return false;
        // Another side crossed first within rounding: the corner.
        const double margin = 1.0e-9;
        if (!A.Inside(0, z.a[0], margin * A.domain[0].Length()) ||
            !A.Inside(1, z.a[1], margin * A.domain[1].Length()) ||
            !B.Inside(0, z.b[0], margin * B.domain[0].Length()) || !B.Inside(1, z.b[1], margin * B.domain[1].Length()))
            return false;
        z.a[0] = A.Clamp(0, z.a[0]);
        z.a[1] = A.Clamp(1, z.a[1]);
        z.b[0] = B.Clamp(0, z.b[0]);
        z.b[1] = B.Clamp(1, z.b[1]);
        return true;
    }

    // Marches from start along direction; points appended to out (start not included). Answers 1 when
    // the curve closed back onto start, 0 otherwise.
    int March(const XPoint& start, ON_3dVector dir, double h_max, double h_min, std::vector<XPoint>& out) const {
        XPoint x = start;
        double h = h_max;
        for (int step = 0; step < kMaxMarchSteps; ++step) {
            ON_3dVector t;
            double kappa = 0.0;
            if (!Tangent(x, &dir, t, kappa)) return 0;
            // The sagitta k h^2 / 8 of a step within half the budget, the rest left for the curvature's change.
            const auto bound = [&](double k) { return k > 0.0 ? std::sqrt(4.0 * fit / k) : h_max; };
            h = std::min({h_max, 2.0 * h, bound(kappa)});
            XPoint y;
            ON_3dVector ty;
            bool ok = false;
            while (h >= h_min) {
                y = x;
                const ON_3dVector d = t * h;
                if (Predict(A, x.a, d, y.a) && Predict(B, x.b, d, y.b) && Correct(y, x.p + d, t)) {
                    if (!Inside(y)) {
                        // The branch ends on the side it leaves through, once the last chord keeps the budget.
                        XPoint z;
                        if (OnSide(x, y, z)) {
                            if (z.p.DistanceTo(x.p) <= h_min) return 0;
                            if (ChordWithinBudget(x, z)) {
                                out.push_back(z);
                                return 0;
                            }
                        }
                    } else {
                        const double len = x.p.DistanceTo(y.p);
                        double ky = 0.0;
                        if (len > 0.3 * h && len < 2.0 * h && Tangent(y, &t, ty, ky) && ty * t > std::cos(kMaxTurn) &&
                            len <= bound(ky) * 1.2 && ChordWithinBudget(x, y)) {
                            ok = true;
                            break;
                        }
                    }
                }
                h *= 0.5;
            }
            if (!ok) return 0;
            // Back at the start: the chord passes it within the chord budget.
            if (step >= 2) {
                const ON_3dVector seg = y.p - x.p;
                const double l2 = seg * seg;
                const double s = l2 > 0.0 ? std::clamp(((start.p - x.p) * seg) / l2, 0.0, 1.0) : 0.0;
                if (s > 0.0 && (x.p + seg * s).DistanceTo(start.p) <= 2.0 * fit + accuracy) {
                    XPoint close = start;
                    // The loop ends where it began in space; its parameters run on past a seam.
                    close.a[0] = y.a[0] + (start.a[0] - A.Wrap(0, y.a[0]));
                    close.a[1] = y.a[1] + (start.a[1] - A.Wrap(1, y.a[1]));
                    close.b[0] = y.b[0] + (start.b[0] - B.Wrap(0, y.b[0]));
                    close.b[1] = y.b[1] + (start.b[1] - B.Wrap(1, y.b[1]));
                    out.push_back(close);
                    return 1;
                }
            }
            out.push_back(y);
            dir = ty;
            x = y;
        }
        return 0;
    }
};

// Seeds where a side of one surface (x) crosses the other (y): the seed mesh's naked edges on a side
// of x's sub-domain, cut by y's triangles (or passing close to them, so that a short arc that dips in
// and out between two samples is not lost), then solved with that side's parameter held.
void SideSeeds(const Solver& solver, const on_intersect::SeedMesh& mx, const on_intersect::SeedMesh& my,
               const on_intersect::BoxTree& ytree, bool x_is_a, double tol, std::vector<XPoint>& seeds) {
    const SurfacePatch& px = x_is_a ? solver.A : solver.B;
    // Each edge with the count of triangles that use it, in the edges' order: sorted, then counted.
    std::vector<std::pair<int, int>> edges;
    edges.reserve(3 * mx.tri.size());
    for (const auto& t : mx.tri)
        for (int e = 0; e < 3; ++e) edges.emplace_back(std::min(t[e], t[(e + 1) % 3]), std::max(t[e], t[(e + 1) % 3]));
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<std::pair<int, int>, int>> uses;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j] == edges[i]) ++j;
        uses.emplace_back(edges[i], static_cast<int>(j - i));
        i = j;
    }
    std::vector<int> found;
    for (const auto& [edge, count] : uses) {
        if (count != 1) continue;
        const ON_2dPoint& uv0 = mx.uv[static_cast<size_t>(edge.first)];
        const ON_2dPoint& uv1 = mx.uv[static_cast<size_t>(edge.second)];
        for (int dir = 0; dir < 2; ++dir)
            for (int side = 0; side < 2; ++side) {
                const double value = px.domain[dir][side];
                if (px.closed[dir] || uv0[dir] != value || uv1[dir] != value) continue;  // exact: grid sides
                const ON_3dPoint& p0 = mx.p[static_cast<size_t>(edge.first)];
                const ON_3dPoint& p1 = mx.p[static_cast<size_t>(edge.second)];
                const double len = p0.DistanceTo(p1);
                found.clear();
                ytree.Query(on_intersect::TriangleBox(p0, p1, p1, kSideMargin * len + tol), found);
                for (int k : found) {
                    const auto& tri = my.tri[static_cast<size_t>(k)];
                    const ON_3dPoint t3[3] = {my.p[static_cast<size_t>(tri[0])], my.p[static_cast<size_t>(tri[1])],
                                              my.p[static_cast<size_t>(tri[2])]};
                    ON_3dVector n = ON_CrossProduct(t3[1] - t3[0], t3[2] - t3[0]);
                    if (!n.Unitize()) continue;
                    const double d0 = (p0 - t3[0]) * n, d1 = (p1 - t3[0]) * n;
                    double f = 0.0;
                    if (d0 * d1 <= 0.0 && d0 != d1)
                        f = d0 / (d0 - d1);
                    else if (std::fmin(std::fabs(d0), std::fabs(d1)) <= kSideMargin * len)
                        f = std::fabs(d0) < std::fabs(d1) ? 0.0 : 1.0;
                    else
                        continue;
                    const ON_3dPoint q = p0 + (p1 - p0) * f;
                    double w[3];
                    if (!on_intersect::Barycentric(t3, q, w)) continue;
                    if (w[0] < -kSideMargin || w[1] < -kSideMargin || w[2] < -kSideMargin) continue;
                    XPoint sd;
                    double* xs = x_is_a ? sd.a : sd.b;
                    double* ys = x_is_a ? sd.b : sd.a;
                    xs[0] = uv0.x + (uv1.x - uv0.x) * f;
                    xs[1] = uv0.y + (uv1.y - uv0.y) * f;
                    ys[0] = ys[1] = 0.0;
                    for (int j = 0; j < 3; ++j) {
                        ys[0] += w[j] * my.uv[static_cast<size_t>(tri[static_cast<size_t>(j)])].x;
                        ys[1] += w[j] * my.uv[static_cast<size_t>(tri[static_cast<size_t>(j)])].y;
                    }
                    if (!solver.SolveOnSide(sd, (x_is_a ? 0 : 2) + dir, value)) continue;
                    const SurfacePatch& py = x_is_a ? solver.B : solver.A;
                    if (!px.Inside(1 - dir, xs[1 - dir]) || !py.Inside(0, ys[0]) || !py.Inside(1, ys[1])) continue;
                    seeds.push_back(sd);
                }
            }
    }
}

double DistanceToPolyline(const std::vector<XPoint>& c, const ON_3dPoint& p) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const ON_3dVector seg = c[i + 1].p - c[i].p;
        const double l2 = seg * seg;
        const double s = l2 > 0.0 ? std::clamp(((p - c[i].p) * seg) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, (c[i].p + seg * s).DistanceTo(p));
    }
    if (c.size() == 1) best = c[0].p.DistanceTo(p);
    return best;
}

ON_BoundingBox Box(const std::vector<XPoint>& c, double pad) {
    ON_BoundingBox box(c[0].p, c[0].p);
    for (const XPoint& x : c)
        for (int k = 0; k < 3; ++k) {
            box.m_min[k] = std::min(box.m_min[k], x.p[k]);
            box.m_max[k] = std::max(box.m_max[k], x.p[k]);
        }
    for (int k = 0; k < 3; ++k) {
        box.m_min[k] -= pad;
        box.m_max[k] += pad;
    }
    return box;
}

ON_PolylineCurve* MakeCurve(const std::vector<XPoint>& c, const std::vector<double>& t, int which) {
    ON_PolylineCurve* curve = new ON_PolylineCurve();
    for (const XPoint& x : c) {
        if (which == 0)
            curve->m_pline.Append(x.p);
        else if (which == 1)
            curve->m_pline.Append(ON_3dPoint(x.a[0], x.a[1], 0.0));
        else
            curve->m_pline.Append(ON_3dPoint(x.b[0], x.b[1], 0.0));
    }
    curve->m_t.Append(static_cast<int>(t.size()), t.data());
    if (which != 0) curve->m_dim = 2;
    return curve;
}

}  // namespace

int ON_Surface::IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_SSX_EVENT>& x,
                                 double intersection_tolerance, double overlap_tolerance, double fitting_tolerance,
                                 const ON_Interval* surfaceA_udomain, const ON_Interval* surfaceA_vdomain,
                                 const ON_Interval* surfaceB_udomain, const ON_Interval* surfaceB_vdomain) const {
    (void)overlap_tolerance;  // coincident regions give no event
    if (!surfaceB) return 0;
    double tol = intersection_tolerance > 0.0 ? intersection_tolerance : ON_X_EVENT::kDefaultIntersectionTolerance;
    const double fit = fitting_tolerance > 0.0 ? fitting_tolerance : tol;
    if (!std::isfinite(tol) || !std::isfinite(fit)) return 0;
    SurfacePatch A, B;
    if (!A.Set(*this, surfaceA_udomain, surfaceA_vdomain) || !B.Set(*surfaceB, surfaceB_udomain, surfaceB_vdomain))
        return 0;
    on_intersect::SeedMesh ma, mb;
    if (!on_intersect::TriangulateSurface(*this, A.domain[0], A.domain[1], ma) ||
        !on_intersect::TriangulateSurface(*surfaceB, B.domain[0], B.domain[1], mb))
        return 0;

    // Seeds: midpoints of the cuts of the two triangulations, with both surfaces' parameters.
    const auto build = [tol](const on_intersect::SeedMesh& m, on_intersect::BoxTree& tree) {
        std::vector<ON_BoundingBox> boxes;
        boxes.reserve(m.tri.size());
        for (const auto& t : m.tri)
            boxes.push_back(on_intersect::TriangleBox(m.p[static_cast<size_t>(t[0])], m.p[static_cast<size_t>(t[1])],
                                                      m.p[static_cast<size_t>(t[2])], tol));
        tree.Build(boxes);
    };
    on_intersect::BoxTree tree, tree_a;
    build(mb, tree);
    build(ma, tree_a);
    ON_BoundingBox all;
    bool have_box = false;
    std::vector<XPoint> seeds;
    std::vector<int> found;
    const auto at = [](const on_intersect::SeedMesh& m, const std::array<int, 3>& t, const ON_3dPoint& p,
                       double uv[2]) {
        const ON_3dPoint tri[3] = {m.p[static_cast<size_t>(t[0])], m.p[static_cast<size_t>(t[1])],
                                   m.p[static_cast<size_t>(t[2])]};
        double w[3];
        if (!on_intersect::Barycentric(tri, p, w)) return false;
        uv[0] = uv[1] = 0.0;
        for (int j = 0; j < 3; ++j) {
            uv[0] += w[j] * m.uv[static_cast<size_t>(t[static_cast<size_t>(j)])].x;
            uv[1] += w[j] * m.uv[static_cast<size_t>(t[static_cast<size_t>(j)])].y;
        }
        return true;
    };
    for (const auto& ta : ma.tri) {
        const ON_3dPoint a[3] = {ma.p[static_cast<size_t>(ta[0])], ma.p[static_cast<size_t>(ta[1])],
                                 ma.p[static_cast<size_t>(ta[2])]};
        found.clear();
        tree.Query(on_intersect::TriangleBox(a[0], a[1], a[2], tol), found);
        for (int k : found) {
            const auto& tb = mb.tri[static_cast<size_t>(k)];
            const ON_3dPoint b[3] = {mb.p[static_cast<size_t>(tb[0])], mb.p[static_cast<size_t>(tb[1])],
                                     mb.p[static_cast<size_t>(tb[2])]};
            ON_3dPoint seg[2];
            if (on_intersect::IntersectTriangles(a, b, 0.0, seg, nullptr) != 1) continue;
            XPoint s;
            s.p = seg[0] + (seg[1] - seg[0]) * 0.5;
            if (!at(ma, ta, s.p, s.a) || !at(mb, tb, s.p, s.b)) continue;
            for (int j = 0; j < 2; ++j) {
                s.a[j] = A.Clamp(j, s.a[j]);
                s.b[j] = B.Clamp(j, s.b[j]);
            }
            if (static_cast<int>(seeds.size()) < kMaxSeeds) seeds.push_back(s);
        }
    }
    for (const ON_3dPoint& p : ma.p) {
        if (!have_box) all = ON_BoundingBox(p, p);
        have_box = true;
        for (int k = 0; k < 3; ++k) {
            all.m_min[k] = std::min(all.m_min[k], p[k]);
            all.m_max[k] = std::max(all.m_max[k], p[k]);
        }
    }
    const double size = all.Diagonal().Length();
    const double h_max = std::max(0.05 * size, fit);
    const double h_min = std::max(1.0e-3 * fit, 1.0e-12 * size);
    const Solver solver{A, B, kAccuracyFraction * tol, fit};
    // Open curves end on sides: seeds there come first, so that such a curve is traced end to end.
    std::vector<XPoint> side_seeds;
    SideSeeds(solver, ma, mb, tree, true, tol, side_seeds);
    SideSeeds(solver, mb, ma, tree_a, false, tol, side_seeds);
    seeds.insert(seeds.begin(), side_seeds.begin(), side_seeds.end());
    if (seeds.empty()) return 0;

    std::vector<std::vector<XPoint>> curves;
    std::vector<ON_BoundingBox> curve_boxes;
    const double cover = kCoverFactor * fit + solver.accuracy;
    for (XPoint s : seeds) {
        if (static_cast<int>(curves.size()) >= kMaxCurves) break;
        bool covered = false;
        for (size_t c = 0; c < curves.size() && !covered; ++c)
            covered = curve_boxes[c].IsPointIn(s.p) && DistanceToPolyline(curves[c], s.p) <= cover;
        if (covered || !solver.Refine(s)) continue;
        for (size_t c = 0; c < curves.size() && !covered; ++c)
            covered = curve_boxes[c].IsPointIn(s.p) && DistanceToPolyline(curves[c], s.p) <= cover;
        ON_3dVector t;
        double kappa = 0.0;
        if (covered || !solver.Tangent(s, nullptr, t, kappa)) continue;
        std::vector<XPoint> forward, backward;
        const int closed = solver.March(s, t, h_max, h_min, forward);
        if (!closed) solver.March(s, -t, h_max, h_min, backward);
        std::vector<XPoint> c(backward.rbegin(), backward.rend());
        c.push_back(s);
        c.insert(c.end(), forward.begin(), forward.end());
        if (c.size() < 2) continue;
        curve_boxes.push_back(Box(c, cover));
        curves.push_back(std::move(c));
    }

    const int before = x.Count();
    for (const std::vector<XPoint>& c : curves) {
        std::vector<double> t(1, 0.0);
        for (size_t i = 1; i < c.size(); ++i) t.push_back(t.back() + c[i - 1].p.DistanceTo(c[i].p));
        // A curve shorter than the tolerance is a touching point, which gives no event.
        if (!(t.back() > tol)) continue;
        bool increasing = true;
        for (size_t i = 1; i < t.size(); ++i) increasing = increasing && t[i] > t[i - 1];
        if (!increasing) continue;
        ON_SSX_EVENT& e = x.AppendNew();
        e.m_type = ON_SSX_EVENT::ssx_transverse;
        e.m_curve3d = MakeCurve(c, t, 0);
        e.m_curveA = MakeCurve(c, t, 1);
        e.m_curveB = MakeCurve(c, t, 2);
    }
    return x.Count() - before;
}
