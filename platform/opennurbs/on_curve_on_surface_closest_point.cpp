// The closest point of a curve on a surface. With a space curve the curve is that one, and its own
// search answers. Otherwise the curve is the surface along the parameter curve: pieces of the
// parameter curve are visited nearest bound first, each bounded by the box of the surface's Bezier
// points over the box of the piece's Bezier points (a piece lies in the hull of its points, a patch
// in the hull of its own); a piece is halved until its bound passes the best distance less a fine
// tolerance, or until it is flat (close to a straight segment), where Newton minimises it in its
// own range.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_closest_point_domain.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

// The orders the bounded search takes (higher ones take the generic search).
constexpr int kMaxOrder = 12;
constexpr int kMaxDegree = kMaxOrder - 1;
// Pieces examined per query, and the fine tolerance as a fraction of the surface's box diagonal.
constexpr int kPieceBudget = 4096;
constexpr double kFineShare = 1e-11;
// Newton steps per start.
constexpr int kNewtonSteps = 30;
// A piece is flat, and minimised in its own range instead of halved, when its parameter piece keeps
// within this share of its chord and the surface over the piece's box within this share of an
// affine map (weights alike to the same share): the curve there is close to a straight segment.
constexpr double kFlatShare = 1e-2;

using Point4 = double[4];

// The blending weights of the Bezier points over [a, b] (inside span s, or beyond an end span) of a
// degree-p B-spline on these ON knots (span s runs from knot[s - 1] to knot[s]): level r, point j of
// de Boor's triangle at a and at b. They depend on the knots only, so that the rows of a patch share
// them.
struct BlossomWeights {
    int p = 0;
    double at_a[kMaxDegree + 1][kMaxDegree + 1], at_b[kMaxDegree + 1][kMaxDegree + 1];
    BlossomWeights(const double* knot, int degree, int s, double a, double b) : p(degree) {
        for (int r = 1; r <= p; ++r)
            for (int j = r; j <= p; ++j) {
                const double k0 = knot[s - p + j - 1], k1 = knot[s + j - r];
                at_a[r][j] = k1 > k0 ? (a - k0) / (k1 - k0) : 0.0;
                at_b[r][j] = k1 > k0 ? (b - k0) / (k1 - k0) : 0.0;
            }
    }
};

// The Bezier points over [a, b] of the B-spline whose CVs s - p .. s are cv[0 .. p] (homogeneous),
// by blossoms f(a, .., a, b, .., b) of de Boor's triangle, with the weights w of those knots.
void BlossomPiece(const Point4* cv, const BlossomWeights& w, Point4* out) {
    const int p = w.p;
    double level[kMaxDegree + 1][kMaxDegree + 1][4];
    for (int j = 0; j <= p; ++j)
        for (int k = 0; k < 4; ++k) level[0][j][k] = cv[j][k];
    for (int r = 1; r <= p; ++r)
        for (int j = r; j <= p; ++j) {
            const double f = w.at_a[r][j];
            for (int k = 0; k < 4; ++k) level[r][j][k] = (1.0 - f) * level[r - 1][j - 1][k] + f * level[r - 1][j][k];
        }
    for (int i = 0; i <= p; ++i) {
        double d[kMaxDegree + 1][4];
        for (int j = p - i; j <= p; ++j)
            for (int k = 0; k < 4; ++k) d[j][k] = level[p - i][j][k];
        for (int r = p - i + 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double f = w.at_b[r][j];
                for (int k = 0; k < 4; ++k) d[j][k] = (1.0 - f) * d[j - 1][k] + f * d[j][k];
            }
        for (int k = 0; k < 4; ++k) out[i][k] = d[p][k];
    }
}

// The span of a clamped-or-not ON knot vector holding x, the end spans taking what lies beyond.
int SpanOf(int p, int cv_count, const double* knot, double x, bool upper) {
    int s = p;
    while (s + 1 < cv_count && (upper ? knot[s] <= x : knot[s] < x)) ++s;
    while (s > p && !(knot[s - 1] < knot[s])) --s;
    return s;
}

struct Box {
    double lo[3], hi[3];
    void Reset() {
        for (int k = 0; k < 3; ++k) lo[k] = std::numeric_limits<double>::infinity(), hi[k] = -lo[k];
    }
    void Add(const double* x) {
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], x[k]), hi[k] = std::max(hi[k], x[k]);
    }
    double Distance2(const double p[3]) const {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double g = std::max({lo[k] - p[k], 0.0, p[k] - hi[k]});
            d2 += g * g;
        }
        return d2;
    }
};

// The curve S(c(t)) in the forms the bounds need: c and S as NURBS with positive weights and finite
// values, orders up to kMaxOrder.
struct Composite {
    ON_NurbsCurve curve;
    ON_NurbsSurface surface;

    bool Usable() const {
        if (curve.m_dim != 2 || curve.m_order < 2 || curve.m_order > kMaxOrder || curve.CVCount() < curve.m_order)
            return false;
        if (surface.m_dim != 3 || surface.Order(0) < 2 || surface.Order(1) < 2 || surface.Order(0) > kMaxOrder ||
            surface.Order(1) > kMaxOrder)
            return false;
        for (int i = 0; i < curve.KnotCount(); ++i)
            if (!std::isfinite(curve.Knots()[i])) return false;
        for (int dir = 0; dir < 2; ++dir)
            for (int i = 0; i < surface.KnotCount(dir); ++i)
                if (!std::isfinite(surface.Knots(dir)[i])) return false;
        for (int i = 0; i < curve.CVCount(); ++i) {
            Point4 h;
            if (!CurveCV(i, h)) return false;
        }
        for (int i = 0; i < surface.CVCount(0); ++i)
            for (int j = 0; j < surface.CVCount(1); ++j) {
                Point4 h;
                if (!SurfaceCV(i, j, h)) return false;
            }
        return true;
    }
    static bool Finite(const Point4& h) {
        return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && h[3] > 0.0 && std::isfinite(h[3]);
    }
    bool CurveCV(int i, Point4& h) const {
        const double* cv = curve.m_cv.data() + static_cast<size_t>(i) * static_cast<size_t>(curve.m_cv_stride);
        h[0] = cv[0], h[1] = cv[1], h[2] = 0.0, h[3] = curve.m_is_rat ? cv[2] : 1.0;
        return Finite(h);
    }
    bool SurfaceCV(int i, int j, Point4& h) const {
        const double* cv = surface.CV(i, j);
        if (!cv) return false;
        const double w = surface.IsRational() ? cv[3] : 1.0;
        h[0] = cv[0], h[1] = cv[1], h[2] = cv[2], h[3] = w;
        return Finite(h);
    }

    // The box holding the surface over [u0, u1] x [v0, v1]: the Bezier points of each span cell the
    // box meets, over its part of the box.
    // flat tells whether the box lies in one cell where the patch keeps within kFlatShare of its
    // size from the affine map through its corners' neighbours (weights alike to that share).
    void SurfaceBox(double u0, double u1, double v0, double v1, Box& box, bool& flat) const {
        const int p = surface.Degree(0), q = surface.Degree(1);
        const int nu = surface.CVCount(0), nv = surface.CVCount(1);
        const double *ku = surface.Knots(0), *kv = surface.Knots(1);
        const int su0 = SpanOf(p, nu, ku, u0, true), su1 = SpanOf(p, nu, ku, u1, false);
        const int sv0 = SpanOf(q, nv, kv, v0, true), sv1 = SpanOf(q, nv, kv, v1, false);
        flat = su1 <= su0 && sv1 <= sv0;
        for (int su = su0; su <= std::max(su0, su1); ++su) {
            if (su > su0 && !(ku[su - 1] < ku[su])) continue;
            const double a = su == su0 ? u0 : ku[su - 1], b = su == std::max(su0, su1) ? u1 : ku[su];
            for (int sv = sv0; sv <= std::max(sv0, sv1); ++sv) {
                if (sv > sv0 && !(kv[sv - 1] < kv[sv])) continue;
                const double c = sv == sv0 ? v0 : kv[sv - 1], d = sv == std::max(sv0, sv1) ? v1 : kv[sv];
                // Bezier in u for each CV row of the v span, then Bezier in v for each u point.
                Point4 rows[kMaxDegree + 1][kMaxDegree + 1];  // [v row][u point]
                const BlossomWeights wu(ku, p, su, a, b), wv(kv, q, sv, c, d);
                for (int j = 0; j <= q; ++j) {
                    Point4 line[kMaxDegree + 1];
                    for (int i = 0; i <= p; ++i) (void)SurfaceCV(su - p + i, sv - q + j, line[i]);
                    BlossomPiece(line, wu, rows[j]);
                }
                double net[kMaxDegree + 1][kMaxDegree + 1][3], wlo = HUGE_VAL, whi = 0.0;
                for (int i = 0; i <= p; ++i) {
                    Point4 line[kMaxDegree + 1], patch[kMaxDegree + 1];
                    for (int j = 0; j <= q; ++j)
                        for (int k = 0; k < 4; ++k) line[j][k] = rows[j][i][k];
                    BlossomPiece(line, wv, patch);
                    for (int j = 0; j <= q; ++j) {
                        for (int k = 0; k < 3; ++k) net[i][j][k] = patch[j][k] / patch[j][3];
                        wlo = std::min(wlo, patch[j][3]), whi = std::max(whi, patch[j][3]);
                        box.Add(net[i][j]);
                    }
                }
                if (flat) flat = NearlyAffine(net, p, q) && whi <= (1.0 + kFlatShare) * wlo;
            }
        }
    }

    // Whether the net keeps within kFlatShare of its extent from the affine map of its first row
    // and column ends.
    static bool NearlyAffine(const double (&net)[kMaxDegree + 1][kMaxDegree + 1][3], int p, int q) {
        double size2 = 0.0, off2 = 0.0;
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= q; ++j) {
                const double s = double(i) / p, r = double(j) / q;
                double e2 = 0.0, g2 = 0.0;
                for (int k = 0; k < 3; ++k) {
                    const double a =
                        net[0][0][k] + s * (net[p][0][k] - net[0][0][k]) + r * (net[0][q][k] - net[0][0][k]);
                    e2 += (net[i][j][k] - a) * (net[i][j][k] - a);
                    g2 += (net[i][j][k] - net[0][0][k]) * (net[i][j][k] - net[0][0][k]);
                }
                off2 = std::max(off2, e2), size2 = std::max(size2, g2);
            }
        return off2 <= kFlatShare * kFlatShare * size2;
    }
    // The box holding the curve over [a, b] inside the parameter curve's span s; flat when the
    // parameter piece keeps within kFlatShare of its chord and the surface is flat over its box.
    Box PieceBox(int s, double a, double b, bool& flat) const {
        const int p = curve.Degree();
        Point4 cv[kMaxDegree + 1], piece[kMaxDegree + 1];
        for (int j = 0; j <= p; ++j) (void)CurveCV(s - p + j, cv[j]);
        BlossomPiece(cv, BlossomWeights(curve.Knots(), p, s, a, b), piece);
        double u0 = std::numeric_limits<double>::infinity(), u1 = -u0, v0 = u0, v1 = -u0;
        double uv[kMaxDegree + 1][2], wlo = HUGE_VAL, whi = 0.0;
        for (int j = 0; j <= p; ++j) {
            const double u = piece[j][0] / piece[j][3], v = piece[j][1] / piece[j][3];
            uv[j][0] = u, uv[j][1] = v;
            wlo = std::min(wlo, piece[j][3]), whi = std::max(whi, piece[j][3]);
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
        // The parameter piece against the even points of its chord (its speed too, not just its path).
        double off2 = 0.0;
        const double chord2 =
            (uv[p][0] - uv[0][0]) * (uv[p][0] - uv[0][0]) + (uv[p][1] - uv[0][1]) * (uv[p][1] - uv[0][1]);
        for (int j = 0; j <= p; ++j) {
            const double f = double(j) / p;
            const double du = uv[j][0] - (uv[0][0] + f * (uv[p][0] - uv[0][0]));
            const double dv = uv[j][1] - (uv[0][1] + f * (uv[p][1] - uv[0][1]));
            off2 = std::max(off2, du * du + dv * dv);
        }
        Box box;
        box.Reset();
        bool surfaceFlat = false;
        SurfaceBox(u0, u1, v0, v1, box, surfaceFlat);
        flat = surfaceFlat && off2 <= kFlatShare * kFlatShare * chord2 && whi <= (1.0 + kFlatShare) * wlo;
        return box;
    }
};

}  // namespace

bool ON_CurveOnSurface::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                        const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!m_c2 || !ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (!d.IsValid() || !point.IsValid() || !t) return false;
    if (m_c3) {
        // The space curve is the curve, its domain mapped linearly onto this one.
        const ON_Interval d3 = m_c3->Domain(), d2 = m_c2->Domain();
        const double e0 = SpaceParameter(d[0]), e1 = SpaceParameter(d[1]);
        // Rounding must not take the mapped range past the space curve's domain.
        const ON_Interval sub3(std::max(std::min(e0, e1), d3.Min()), std::min(std::max(e0, e1), d3.Max()));
        double t3 = 0.0;
        if (!m_c3->GetClosestPoint(point, &t3, maximum_distance, &sub3)) return false;
        const double mapped = d2 == d3 ? t3 : d2.ParameterAt(d3.NormalizedParameterAt(t3));
        *t = std::clamp(mapped, d.Min(), d.Max());
        return true;
    }
    if (!m_s || !IsValid()) return false;
    auto composite = std::make_unique<Composite>();
    if (m_c2->GetNurbForm(composite->curve) != 1 || m_s->GetNurbForm(composite->surface) != 1 || !composite->Usable() ||
        !d.IsIncreasing())
        return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
    const Composite& c = *composite;
    const double p[3] = {point.x, point.y, point.z};
    double box_min[3], box_max[3];
    if (!m_s->GetBBox(box_min, box_max)) return false;
    double diagonal2 = 0.0;
    for (int k = 0; k < 3; ++k) diagonal2 += (box_max[k] - box_min[k]) * (box_max[k] - box_min[k]);
    const double fine = kFineShare * std::sqrt(diagonal2);

    double best = std::numeric_limits<double>::infinity(), best_t = d[0];
    auto consider = [&](double s) {
        const ON_3dPoint q = PointAt(s);
        if (!q.IsValid()) return;
        const double e = q.DistanceTo(point);
        if (e < best) best = e, best_t = s;
    };
    // Newton on (C - P) . C' from s in [a, b], kept inside it.
    auto polish = [&](double s, double a, double b) {
        consider(s);
        for (int step = 0; step < kNewtonSteps; ++step) {
            double v[9];
            if (!Evaluate(s, 2, 3, v)) return;
            double f = 0.0, df = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double diff = v[k] - p[k];
                f += diff * v[3 + k];
                df += v[3 + k] * v[3 + k] + diff * v[6 + k];
            }
            if (!(df > 0.0)) break;
            const double next = std::clamp(s - f / df, a, b);
            if (std::fabs(next - s) <= 1e-15 * std::max(1.0, std::fabs(s))) break;
            s = next;
        }
        consider(s);
    };
    consider(d[0]);
    consider(d[1]);

    struct Node {
        double bound;
        int span;
        double a, b;
        bool flat;
        bool operator>(const Node& o) const { return bound > o.bound; }
    };
    std::vector<Node> heap;
    const double reach = maximum_distance > 0.0 ? maximum_distance : std::numeric_limits<double>::infinity();
    auto push = [&](int span, double a, double b) {
        bool flat = false;
        const double bound = std::sqrt(c.PieceBox(span, a, b, flat).Distance2(p));
        if (!(bound <= reach) || !(bound < best - fine)) return;
        heap.push_back(Node{bound, span, a, b, flat});
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    const int order = c.curve.m_order, count = c.curve.CVCount();
    const double* knot = c.curve.Knots();
    for (int s = order - 1; s < count; ++s) {
        const double a = std::max(knot[s - 1], d[0]), b = std::min(knot[s], d[1]);
        if (knot[s - 1] < knot[s] && a < b) push(s, a, b);
    }
    bool complete = true;
    for (int examined = 0; !heap.empty(); ++examined) {
        if (examined >= kPieceBudget) {
            complete = false;
            break;
        }
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const Node n = heap.back();
        heap.pop_back();
        if (!(n.bound < best - fine)) break;  // every piece left lies at least as far
        const double mid = 0.5 * (n.a + n.b);
        if (n.flat) {
            // Close to a segment: its minimum from the middle, or at an end.
            polish(mid, n.a, n.b);
            polish(n.a, n.a, n.b);
            polish(n.b, n.a, n.b);
            continue;
        }
        // The middle lowers the best distance, so that farther pieces pass sooner.
        consider(mid);
        if (!(n.a < mid && mid < n.b)) continue;
        push(n.span, n.a, mid);
        push(n.span, mid, n.b);
    }
    if (!complete) {
        // Pieces without end (a point at the centre of a circle on the surface): the generic
        // search too, and the nearer answer.
        double other = 0.0;
        if (ON_Curve::GetClosestPoint(point, &other, maximum_distance, sub_domain)) consider(other);
    }
    if (!(best <= reach)) return false;
    *t = best_t;
    return true;
}
