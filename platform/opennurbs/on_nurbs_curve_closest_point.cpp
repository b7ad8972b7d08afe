// The NURBS curve's closest point by Bezier spans: each span (clipped to the searched domain) becomes
// a Bezier piece, pieces are visited nearest box first and skipped when their box lies beyond the
// best distance so far, and inside a piece the derivative of the squared distance is bounded by its
// own Bernstein coefficients: no sign change means no inner extremum, one change from - to + one
// inner minimum (found by Newton kept inside a shrinking bracket), more changes split the piece.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_closest_point_domain.h"

namespace {

constexpr int kMaxDegree = on_nurbs::kSmallOrder - 1;
// The derivative's numerator (A - P w) . (A' w - A w') has degree 3 p - 1 at most.
constexpr int kMaxProductDegree = 3 * kMaxDegree - 1;
// Splits stop at this depth (a piece 2^-48 of its span) or after this many pieces in one query; the
// generic search then also runs and the nearer answer is kept.
constexpr int kMaxDepth = 48;
constexpr int kPieceBudget = 4096;
// A Bernstein coefficient within this fraction of the sum of its terms' sizes is rounding: no sign.
constexpr double kSignNoise = 1e-12;

using Binomials = std::array<std::array<double, kMaxProductDegree + 2>, kMaxProductDegree + 2>;
constexpr Binomials MakeBinomials() {
    Binomials b{};
    for (int n = 0; n <= kMaxProductDegree + 1; ++n) {
        b[static_cast<size_t>(n)][0] = 1.0;
        for (int k = 1; k <= n; ++k)
            b[static_cast<size_t>(n)][static_cast<size_t>(k)] =
                b[static_cast<size_t>(n - 1)][static_cast<size_t>(k - 1)] +
                (k < n ? b[static_cast<size_t>(n - 1)][static_cast<size_t>(k)] : 0.0);
    }
    return b;
}
constexpr Binomials kBinomial = MakeBinomials();
double Choose(int n, int k) { return kBinomial[static_cast<size_t>(n)][static_cast<size_t>(k)]; }

// A polynomial in Bernstein form of degree deg, each coefficient scaled by its binomial C(deg, k)
// (so that a product is a plain convolution, and signs stay), with the sizes of the terms that made
// each coefficient, scaled alike (for telling a sign from rounding).
struct Bernstein {
    int deg = 0;
    double c[kMaxProductDegree + 1];
    double size[kMaxProductDegree + 1];
};

// out = f * g (degrees add); with add, out += f * g (out of the same degree).
void Multiply(const Bernstein& f, const Bernstein& g, Bernstein& out, bool add) {
    const int m = f.deg, n = g.deg;
    if (!add) {
        out.deg = m + n;
        for (int k = 0; k <= m + n; ++k) out.c[k] = out.size[k] = 0.0;
    }
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            out.c[i + j] += f.c[i] * g.c[j];
            out.size[i + j] += f.size[i] * g.size[j];
        }
}

// A Bezier piece in homogeneous coordinates (x w, y w, z w, w; missing coordinates 0).
struct Bezier {
    int deg = 0;
    double h[kMaxDegree + 1][4];
};

// The Bezier form of the curve over [a, b] inside span s: the blossoms f(a, .., a, b, .., b) of the
// span's CVs by de Boor's triangle, the levels of argument a shared by all of them. The caller has
// checked that the weights are positive and the values finite.
void ExtractBezier(const ON_NurbsCurve& c, int s, double a, double b, Bezier& out) {
    const int p = c.m_order - 1, dim = c.m_dim;
    const double* knot = c.m_knot.data();
    out.deg = p;
    // level[r][j]: level r of the triangle at argument a (j = r .. p).
    double level[kMaxDegree + 1][kMaxDegree + 1][4];
    double k0[kMaxDegree + 1][kMaxDegree + 1], inv[kMaxDegree + 1][kMaxDegree + 1];
    for (int j = 0; j <= p; ++j) {
        const double* cv = c.m_cv.data() + static_cast<size_t>(s - p + j) * static_cast<size_t>(c.m_cv_stride);
        for (int k = 0; k < 3; ++k) level[0][j][k] = k < dim ? cv[k] : 0.0;
        level[0][j][3] = c.m_is_rat ? cv[dim] : 1.0;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = r; j <= p; ++j) {
            k0[r][j] = knot[s - p + j - 1];
            inv[r][j] = 1.0 / (knot[s + j - r] - k0[r][j]);
        }
    for (int r = 1; r <= p; ++r)
        for (int j = r; j <= p; ++j) {
            const double alpha = (a - k0[r][j]) * inv[r][j];
            for (int k = 0; k < 4; ++k)
                level[r][j][k] = (1.0 - alpha) * level[r - 1][j - 1][k] + alpha * level[r - 1][j][k];
        }
    for (int i = 0; i <= p; ++i) {
        // From level p - i of a's triangle, i levels at argument b.
        double d[kMaxDegree + 1][4];
        for (int j = p - i; j <= p; ++j)
            for (int k = 0; k < 4; ++k) d[j][k] = level[p - i][j][k];
        for (int r = p - i + 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double alpha = (b - k0[r][j]) * inv[r][j];
                for (int k = 0; k < 4; ++k) d[j][k] = (1.0 - alpha) * d[j - 1][k] + alpha * d[j][k];
            }
        for (int k = 0; k < 4; ++k) out.h[i][k] = d[p][k];
    }
}

// The halves of a piece at its middle (de Casteljau).
void Split(const Bezier& in, Bezier& left, Bezier& right) {
    const int p = in.deg;
    double d[kMaxDegree + 1][4];
    for (int i = 0; i <= p; ++i)
        for (int k = 0; k < 4; ++k) d[i][k] = in.h[i][k];
    left.deg = right.deg = p;
    for (int k = 0; k < 4; ++k) left.h[0][k] = d[0][k], right.h[p][k] = d[p][k];
    for (int r = 1; r <= p; ++r) {
        for (int i = 0; i <= p - r; ++i)
            for (int k = 0; k < 4; ++k) d[i][k] = 0.5 * (d[i][k] + d[i + 1][k]);
        for (int k = 0; k < 4; ++k) left.h[r][k] = d[0][k], right.h[p - r][k] = d[p - r][k];
    }
}

// The squared distance from p to the box of the piece's Euclidean points, which holds the piece.
double BoxDistance2(const Bezier& z, const double p[3]) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        double lo = z.h[0][k] / z.h[0][3], hi = lo;
        for (int i = 1; i <= z.deg; ++i) {
            const double x = z.h[i][k] / z.h[i][3];
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const double g = std::max({lo - p[k], 0.0, p[k] - hi});
        d2 += g * g;
    }
    return d2;
}

// The numerator of the derivative of |C - P|^2 over the piece, up to a positive factor:
// (A - P w) . (A' w - A w') for a rational piece, (A - P) . A' otherwise.
void DistanceDerivative(const Bezier& z, bool rational, const double p[3], Bernstein& out) {
    const int deg = z.deg;
    Bernstein e, d1, w, w1, dc, a;
    e.deg = a.deg = w.deg = deg;
    d1.deg = w1.deg = deg - 1;
    for (int i = 0; i <= deg; ++i) {
        const double b = Choose(deg, i);
        w.c[i] = b * z.h[i][3];
        w.size[i] = std::fabs(w.c[i]);
    }
    for (int i = 0; i < deg; ++i) {
        const double b = deg * Choose(deg - 1, i);
        w1.c[i] = b * (z.h[i + 1][3] - z.h[i][3]);
        w1.size[i] = b * (std::fabs(z.h[i + 1][3]) + std::fabs(z.h[i][3]));
    }
    out.deg = rational ? 3 * deg - 1 : 2 * deg - 1;
    for (int k = 0; k <= out.deg; ++k) out.c[k] = out.size[k] = 0.0;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i <= deg; ++i) {
            const double b = Choose(deg, i);
            e.c[i] = b * (z.h[i][c] - p[c] * z.h[i][3]);
            e.size[i] = b * (std::fabs(z.h[i][c]) + std::fabs(p[c] * z.h[i][3]));
        }
        for (int i = 0; i < deg; ++i) {
            const double b = deg * Choose(deg - 1, i);
            d1.c[i] = b * (z.h[i + 1][c] - z.h[i][c]);
            d1.size[i] = b * (std::fabs(z.h[i + 1][c]) + std::fabs(z.h[i][c]));
        }
        if (!rational) {
            Multiply(e, d1, out, true);
            continue;
        }
        // A' w - A w', then times A - P w.
        for (int i = 0; i <= deg; ++i) {
            a.c[i] = -Choose(deg, i) * z.h[i][c];
            a.size[i] = std::fabs(a.c[i]);
        }
        Multiply(d1, w, dc, false);
        Multiply(a, w1, dc, true);
        Multiply(e, dc, out, true);
    }
}

// Point, first and second derivative of the homogeneous piece z at u in [0, 1], as Euclidean values
// with respect to the span parameter (length: the piece's parameter length).
void EvaluatePiece(const Bezier& z, double u, double length, double c[3][3]) {
    const int p = z.deg;
    double d[kMaxDegree + 1][4];
    for (int i = 0; i <= p; ++i)
        for (int k = 0; k < 4; ++k) d[i][k] = z.h[i][k];
    // Down to three points (two for a line), then the derivatives from the last levels.
    for (int r = 1; r <= p - 2; ++r)
        for (int i = 0; i <= p - r; ++i)
            for (int k = 0; k < 4; ++k) d[i][k] = (1.0 - u) * d[i][k] + u * d[i + 1][k];
    double a0[4], a1[4], a2[4];
    if (p == 1) {
        for (int k = 0; k < 4; ++k) {
            a0[k] = (1.0 - u) * d[0][k] + u * d[1][k];
            a1[k] = (d[1][k] - d[0][k]) / length;
            a2[k] = 0.0;
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            const double r0 = (1.0 - u) * d[0][k] + u * d[1][k], r1 = (1.0 - u) * d[1][k] + u * d[2][k];
            a0[k] = (1.0 - u) * r0 + u * r1;
            a1[k] = p * (r1 - r0) / length;
            a2[k] = p * (p - 1) * (d[2][k] - 2.0 * d[1][k] + d[0][k]) / (length * length);
        }
    }
    const double w = a0[3];
    for (int k = 0; k < 3; ++k) {
        c[0][k] = a0[k] / w;
        c[1][k] = (a1[k] - c[0][k] * a1[3]) / w;
        c[2][k] = (a2[k] - 2.0 * c[1][k] * a1[3] - c[0][k] * a2[3]) / w;
    }
}

struct Piece {
    Bezier z;
    double a = 0.0, b = 0.0;  // its span parameters
    double bound2 = 0.0;
    int depth = 0;
};

// The search over one span's piece and its halves.
class SpanSearch {
public:
    SpanSearch(const Bezier& span, double a, double b, bool rational, const double p[3])
        : m_span(span), m_a(a), m_b(b), m_rational(rational), m_p(p) {}

    // Visits the piece and its halves; best (squared distance and parameter) improves in place.
    // False when a split ran out of depth or budget.
    bool Run(const Piece& whole, double reach2, double& best2, double& best_t, int& budget) {
        bool complete = true;
        // Depth first: each split replaces a piece by its two halves, so the stack holds at most one
        // waiting half a level.
        Piece stack[kMaxDepth + 2];
        int top = 0;
        stack[top++] = whole;
        while (top > 0) {
            const Piece piece = stack[--top];
            if (piece.bound2 > reach2 || piece.bound2 >= best2) continue;
            Bernstein n;
            DistanceDerivative(piece.z, m_rational, m_p, n);
            int changes = 0, first = 0, last = 0, at = -1;
            for (int k = 0; k <= n.deg; ++k) {
                const int sign = n.c[k] > kSignNoise * n.size[k] ? 1 : (n.c[k] < -kSignNoise * n.size[k] ? -1 : 0);
                if (sign == 0) continue;
                if (last != 0 && sign != last) ++changes, at = k;
                if (first == 0) first = sign;
                last = sign;
            }
            if (changes >= 2 && piece.depth < kMaxDepth && budget > 0) {
                Piece halves[2];
                Split(piece.z, halves[0].z, halves[1].z);
                const double mid = 0.5 * (piece.a + piece.b);
                halves[0].a = piece.a, halves[0].b = mid;
                halves[1].a = mid, halves[1].b = piece.b;
                for (Piece& h : halves) {
                    h.depth = piece.depth + 1;
                    h.bound2 = BoxDistance2(h.z, m_p);
                }
                budget -= 2;
                // The nearer half is taken first.
                const int near = halves[0].bound2 <= halves[1].bound2 ? 0 : 1;
                stack[top++] = halves[1 - near];
                stack[top++] = halves[near];
                continue;
            }
            if (changes >= 2) complete = false;
            // The ends always count; an inner minimum where the sign goes from - to + (or, after
            // the last split, wherever Newton leads from the middle).
            ConsiderEnds(piece, best2, best_t);
            if (changes == 1 && first < 0) {
                // Start where the coefficients' polygon crosses zero.
                int k0 = at - 1;
                while (k0 > 0 && !(std::fabs(n.c[k0]) > kSignNoise * n.size[k0])) --k0;
                const double c0 = n.c[k0] / Choose(n.deg, k0), c1 = n.c[at] / Choose(n.deg, at);
                const double x = (k0 + (c0 / (c0 - c1)) * (at - k0)) / n.deg;
                Newton(piece.a, piece.b, piece.a + (piece.b - piece.a) * std::clamp(x, 0.0, 1.0), true, best2, best_t);
            } else if (changes >= 2) {
                Newton(piece.a, piece.b, 0.5 * (piece.a + piece.b), false, best2, best_t);
            }
        }
        return complete;
    }

private:
    // The squared distance at span parameter t, with (C - P) . C' and its derivative.
    double At(double t, double* f, double* df) const {
        double c[3][3];
        EvaluatePiece(m_span, (t - m_a) / (m_b - m_a), m_b - m_a, c);
        double d2 = 0.0, g = 0.0, dg = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double diff = c[0][k] - m_p[k];
            d2 += diff * diff;
            g += diff * c[1][k];
            dg += c[1][k] * c[1][k] + diff * c[2][k];
        }
        if (f) *f = g;
        if (df) *df = dg;
        return d2;
    }
    // The piece's ends: its first and last control points.
    void ConsiderEnds(const Piece& piece, double& best2, double& best_t) const {
        const int p = piece.z.deg;
        for (int e = 0; e <= p; e += p) {
            double d2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double g = piece.z.h[e][k] / piece.z.h[e][3] - m_p[k];
                d2 += g * g;
            }
            if (d2 < best2) best2 = d2, best_t = e == 0 ? piece.a : piece.b;
        }
    }
    // Newton on (C - P) . C' from s, kept inside [lo, hi]; with a bracket (the sign goes from - at lo
    // to + at hi) each iterate halves it where Newton would leave it. Every iterate counts.
    void Newton(double lo, double hi, double s, bool bracket, double& best2, double& best_t) const {
        for (int iter = 0; iter < 100; ++iter) {
            double f = 0.0, df = 0.0;
            const double d2 = At(s, &f, &df);
            if (d2 < best2) best2 = d2, best_t = s;
            if (f == 0.0) return;
            if (bracket) (f < 0.0 ? lo : hi) = s;
            double next = df > 0.0 ? s - f / df : 0.5 * (lo + hi);
            if (std::fabs(next - s) <= 1e-15 * std::max(1.0, std::fabs(s))) return;
            if (!(next > lo && next < hi)) {
                if (!bracket) {
                    // Out of the piece: its end is the answer of this start (the ends counted already).
                    return;
                }
                next = 0.5 * (lo + hi);
            }
            if (std::fabs(next - s) <= 1e-15 * std::max(1.0, std::fabs(s))) return;
            s = next;
        }
    }

    const Bezier& m_span;
    double m_a, m_b;
    bool m_rational;
    const double* m_p;
};

}  // namespace

bool ON_NurbsCurve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                    const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (!d.IsValid() || !point.IsValid() || !t) return false;
    // Beyond the Bezier path (a point domain, high orders or dimensions, a curve that does not
    // evaluate) the generic sampled search answers.
    const bool bezier = d[0] < d[1] && m_order >= 2 && m_order <= on_nurbs::kSmallOrder && m_dim >= 1 && m_dim <= 3 &&
                        static_cast<int>(m_knot.size()) == KnotCount() && m_cv_count >= m_order &&
                        m_cv_stride >= CVSize() &&
                        m_cv.size() >= static_cast<size_t>(m_cv_stride) * static_cast<size_t>(m_cv_count);
    if (!bezier) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);

    const int deg = m_order - 1;
    const double* knot = m_knot.data();
    const double p[3] = {point.x, point.y, point.z};
    for (int i = 0; i < KnotCount(); ++i)
        if (!std::isfinite(knot[i])) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
    int count = 0;
    for (int s = deg; s < m_cv_count; ++s) count += knot[s - 1] < knot[s] && knot[s] > d[0] && knot[s - 1] < d[1];
    // First bound: the box of the span's CVs (which holds the span when the weights are positive);
    // the Bezier points' box, tighter, is made only for the spans that this one does not rule out.
    struct SpanRef {
        int s;
        double a, b, bound2;
    };
    constexpr int kLocalSpans = 32;
    SpanRef local[kLocalSpans];
    std::vector<SpanRef> heap(static_cast<size_t>(count > kLocalSpans ? count : 0));
    SpanRef* spans = count > kLocalSpans ? heap.data() : local;
    int n_spans = 0;
    for (int s = deg; s < m_cv_count && n_spans < count; ++s) {
        const double a = std::max(knot[s - 1], d[0]), b = std::min(knot[s], d[1]);
        if (!(knot[s - 1] < knot[s]) || !(a < b)) continue;
        double lo[3], hi[3];
        for (int j = s - deg; j <= s; ++j) {
            const double* cv = m_cv.data() + static_cast<size_t>(j) * static_cast<size_t>(m_cv_stride);
            const double w = m_is_rat ? cv[m_dim] : 1.0;
            if (!(w > 0.0) || !std::isfinite(w))
                return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
            const double iw = 1.0 / w;
            for (int k = 0; k < 3; ++k) {
                const double x = k < m_dim ? cv[k] * iw : 0.0;
                if (!std::isfinite(x)) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
                lo[k] = j == s - deg ? x : std::min(lo[k], x);
                hi[k] = j == s - deg ? x : std::max(hi[k], x);
            }
        }
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double g = std::max({lo[k] - p[k], 0.0, p[k] - hi[k]});
            d2 += g * g;
        }
        spans[n_spans++] = SpanRef{s, a, b, d2};
    }
    if (n_spans == 0) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
    std::sort(spans, spans + n_spans, [](const SpanRef& x, const SpanRef& y) { return x.bound2 < y.bound2; });

    const double reach2 =
        maximum_distance > 0.0 ? maximum_distance * maximum_distance : std::numeric_limits<double>::infinity();
    double best2 = std::numeric_limits<double>::infinity(), best_t = d[0];
    int budget = kPieceBudget;
    bool complete = true;
    for (int k = 0; k < n_spans; ++k) {
        const SpanRef& ref = spans[k];
        if (ref.bound2 > reach2 || ref.bound2 >= best2) break;  // the rest lie farther
        Piece span;
        ExtractBezier(*this, ref.s, ref.a, ref.b, span.z);
        span.a = ref.a;
        span.b = ref.b;
        span.bound2 = BoxDistance2(span.z, p);
        SpanSearch search(span.z, span.a, span.b, m_is_rat, p);
        complete = search.Run(span, reach2, best2, best_t, budget) && complete;
    }
    if (!complete) {
        // Pathological pieces: the sampled search too, and the nearer answer.
        double other = 0.0;
        if (ON_Curve::GetClosestPoint(point, &other, maximum_distance, sub_domain)) {
            const ON_3dPoint q = PointAt(other);
            if (q.IsValid() && q.DistanceTo(point) * q.DistanceTo(point) < best2)
                best2 = q.DistanceTo(point) * q.DistanceTo(point), best_t = other;
        }
    }
    if (!(best2 <= reach2)) return false;
    *t = std::clamp(best_t, d[0], d[1]);
    return true;
}
