// KAM_IsoLineEvaluator: one basis along the line and sums over rows contracted once across it.
#include "kernel/nurbs/iso_line_evaluator.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// Degrees whose basis table fits on the stack; higher ones are left to the surface.
constexpr int kMaxDegree = 11;
constexpr int kWidth = kMaxDegree + 1;

// The knots of direction d as the surface evaluates them: degree, count and knot list agree.
bool Evaluable(const KAM_NurbsSurface& s, int d) {
    const KAM_KnotVector& k = s.Knots(d);
    return s.Degree(d) >= 1 && s.Degree(d) <= kMaxDegree && k.Degree() == s.Degree(d) && k.Count() == s.Count(d) &&
           k.KnotCount() == s.Degree(d) + s.Count(d) - 1 && k.Knots() != nullptr;
}

// The surface's snap of a parameter to its ends and interior knots within the tolerance, and the
// span it then evaluates in (side 1 takes the span above a knot).
bool SnapAcross(const double* k, int deg, int c, double t, double& p, int side, int& span) {
    const double lo = k[deg - 1], hi = k[c - 1];
    if (!(lo < hi) || KAM_IsUnset(hi) || KAM_IsUnset(p) || !(p >= lo - t && p <= hi + t)) return false;
    if (std::fabs(p - lo) <= t) {
        p = lo;
        span = deg;
        return true;
    }
    if (std::fabs(p - hi) <= t) {
        p = hi;
        span = c - 1;
        return true;
    }
    const double* end = k + c - 1;
    const double* near = std::lower_bound(k + deg, end, p - t);
    if (near != end && *near <= p + t) p = *near;
    const double* right = near;
    if (side == 1)
        while (right != end && *right <= p) ++right;
    span = int(right - k);
    return true;
}

// The basis of degree D along the line at t in span `span` with derivatives up to n (the knot
// vector's table layout: row i the i-th derivatives), contracted with the rows of S doubles a point
// into the homogeneous partials h in the surface layout.
template <int D, int S>
void AlongLine(const double* k, int span, double t, int n, int along, const double* rows, std::size_t count,
               double* h) {
    constexpr int w = D + 1;
    double table[w * w];
    double reciprocal[D * (D + 1) / 2];
    const kam_bspline::SpanKnots knot{k, span};
    kam_bspline::BasisReciprocals<double>(knot, 1, D, reciprocal);
    const auto triangle = [&table](int j, int r) -> double& { return table[(D - j) * (w + 1) + r]; };
    kam_bspline::BasisTriangleFrom<D, double>(knot, t, D, reciprocal, triangle);
    const auto cell = [&table](int i, int col) -> double& { return table[i * w + col]; };
    const int derivatives = n < D ? n : D;
    if (derivatives > 0) kam_bspline::BasisDerivativesOf<D, double>(D, derivatives, reciprocal, cell, cell);
    for (int total = 0; total <= n; ++total)
        for (int d = 0; d <= total; ++d) {
            const int m = total - d;  // d along, m across
            double* out = h + S * (along == 0 ? kam_bspline::PartialIndex(d, m) : kam_bspline::PartialIndex(m, d));
            double acc[S] = {};
            if (d <= D) {
                const double* row = rows + (std::size_t(m) * count + std::size_t(span - D)) * S;
                const double* b = table + d * w;
                for (int col = 0; col < w; ++col)
                    for (int x = 0; x < S; ++x) acc[x] += b[col] * row[col * S + x];
            }
            for (int x = 0; x < S; ++x) out[x] = acc[x];
        }
}

}  // namespace

bool KAM_IsoLineEvaluator::Bind(const KAM_NurbsSurface& surface, int along, double across, int side, int order) {
    m_surface = nullptr;
    m_rows.clear();
    if ((along != 0 && along != 1) || order < 0 || order > kMaxOrder || !Evaluable(surface, 0) ||
        !Evaluable(surface, 1))
        return false;
    const int stride = surface.Stride();
    if (stride != (surface.IsRational() ? 4 : 3) || !surface.Net()) return false;
    const int a = along, c = 1 - along;
    const KAM_KnotVector& K = surface.Knots(c);
    const int deg = K.Degree(), count = K.Count();
    double p = across;
    int span = 0;
    if (!SnapAcross(K.Knots(), deg, count, surface.Tolerance(c), p, side, span)) return false;
    double table[kWidth * kWidth];
    std::fill(table, table + kWidth * kWidth, 0.0);
    const int derivatives = std::min(order, deg);
    if (!K.EvaluateBasisInSpan(p, span, table) || !K.EvaluateBasisDerivatives(derivatives, span, table)) return false;
    const int w = deg + 1, n = surface.Count(a);
    const int64_t rowStep = surface.Count(1);
    m_rows.assign(std::size_t(order + 1) * std::size_t(n) * std::size_t(stride), 0.0);
    const double* net = surface.Net();
    for (int m = 0; m <= derivatives; ++m)
        for (int i = 0; i < n; ++i) {
            double* out = m_rows.data() + (std::size_t(m) * n + i) * stride;
            for (int col = 0; col < w; ++col) {
                const int j = span - deg + col;
                const double* cv = net + (a == 0 ? int64_t(i) * rowStep + j : int64_t(j) * rowStep + i) * stride;
                const double b = table[m * w + col];
                for (int x = 0; x < stride; ++x) out[x] += b * cv[x];
            }
        }
    m_surface = &surface;
    m_along = along;
    m_across = p;
    m_span = span;
    m_side = side;
    m_order = order;
    m_stride = stride;
    return true;
}

bool KAM_IsoLineEvaluator::Evaluate(double t, double* values, int n, int side) const {
    if (!m_surface || !values || n < 0) return false;
    const KAM_NurbsSurface& s = *m_surface;
    const int a = m_along;
    const KAM_KnotVector& K = s.Knots(a);
    const double* k = K.Knots();
    const int deg = K.Degree(), count = K.Count();
    const double tol = s.Tolerance(a);
    // Strictly inside a span, farther than the tolerance from its knots: no snap, either side.
    const double* end = k + count - 1;
    const double* right = std::upper_bound(k + deg, end, t);
    const int span = int(right - k);
    const bool inside =
        n <= m_order && span <= count - 1 && t - tol > k[span - 1] && t + tol < k[span] && std::isfinite(t);
    if (!inside) {
        const double u = a == 0 ? t : m_across, v = a == 0 ? m_across : t;
        return s.Evaluate(u, v, values, n, a == 0 ? side : m_side, a == 0 ? m_side : side);
    }
    double h[kam_bspline::PartialCount(kMaxOrder) * 4];
    const double* rows = m_rows.data();
    const std::size_t rowCount = std::size_t(count);
    const bool rational = m_stride == 4;
    switch (deg) {
        case 1:
            rational ? AlongLine<1, 4>(k, span, t, n, a, rows, rowCount, h)
                     : AlongLine<1, 3>(k, span, t, n, a, rows, rowCount, h);
            break;
        case 2:
            rational ? AlongLine<2, 4>(k, span, t, n, a, rows, rowCount, h)
                     : AlongLine<2, 3>(k, span, t, n, a, rows, rowCount, h);
            break;
        case 3:
            rational ? AlongLine<3, 4>(k, span, t, n, a, rows, rowCount, h)
                     : AlongLine<3, 3>(k, span, t, n, a, rows, rowCount, h);
            break;
        case 4:
            rational ? AlongLine<4, 4>(k, span, t, n, a, rows, rowCount, h)
                     : AlongLine<4, 3>(k, span, t, n, a, rows, rowCount, h);
            break;
        case 5:
            rational ? AlongLine<5, 4>(k, span, t, n, a, rows, rowCount, h)
                     : AlongLine<5, 3>(k, span, t, n, a, rows, rowCount, h);
            break;
        default: {
            double table[kWidth * kWidth];
            if (!K.EvaluateBasisInSpan(t, span, table) || !K.EvaluateBasisDerivatives(std::min(n, deg), span, table))
                return false;
            const int w = deg + 1, stride = m_stride;
            for (int total = 0; total <= n; ++total)
                for (int d = 0; d <= total; ++d) {
                    const int m = total - d;  // d along, m across
                    double* out =
                        h + stride * (a == 0 ? kam_bspline::PartialIndex(d, m) : kam_bspline::PartialIndex(m, d));
                    for (int x = 0; x < stride; ++x) out[x] = 0.0;
                    if (d > deg) continue;
                    const double* row = rows + (std::size_t(m) * rowCount + std::size_t(span - deg)) * stride;
                    const double* b = table + d * w;
                    for (int col = 0; col < w; ++col, row += stride)
                        for (int x = 0; x < stride; ++x) out[x] += b[col] * row[x];
                }
        }
    }
    if (rational) return kam_bspline::QuotientRule(3, true, n, h, values);
    std::copy(h, h + 3 * kam_bspline::PartialCount(n), values);
    return true;
}

KAM_SurfaceDerivatives KAM_IsoLineEvaluator::DerivativesAt(double t, int n, int side) const {
    double values[3 * kam_bspline::PartialCount(kMaxOrder)];
    if (n < 0 || n > kMaxOrder || !Evaluate(t, values, n, side)) return KAM_SurfaceDerivatives();
    KAM_SurfaceDerivatives record(n);
    record.Set(values);
    return record;
}

bool KAM_IsoLineEvaluator::Serves(double across, int side) const {
    if (!m_surface) return false;
    const int c = 1 - m_along;
    const KAM_KnotVector& K = m_surface->Knots(c);
    double p = across;
    int span = 0;
    return SnapAcross(K.Knots(), K.Degree(), K.Count(), m_surface->Tolerance(c), p, side, span) && p == m_across &&
           span == m_span;
}
