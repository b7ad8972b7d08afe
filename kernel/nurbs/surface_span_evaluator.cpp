// KAM_SurfaceSpanEvaluator: kept bases per direction, the net contracted with the u basis and its
// rows as Taylor polynomials in v.
#include "kernel/nurbs/surface_span_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// The basis rows of degree D up to `order` at t from the span's reciprocals, as the surface's own
// span kernels form them (the triangle, then the derivative recurrence on its lower degrees).
template <int D>
void BasisRows(const double* k, int s, double t, int order, const double* reciprocal, double* rows, int width) {
    constexpr int W = D + 1;
    double basis[W][W];
    kam_bspline::BasisTriangleFrom<D, double>(kam_bspline::SpanKnots{k, s}, t, D, reciprocal,
                                              [&](int j, int r) -> double& { return basis[j][r]; });
    for (int c = 0; c < W; ++c) rows[c] = basis[D][c];
    kam_bspline::BasisDerivativesOf<D, double>(
        D, std::min(order, D), reciprocal, [&](int i, int c) { return basis[D - i][c - i]; },
        [&](int i, int c) -> double& { return rows[i * width + c]; });
}

// The values alone, the commonest request: the triangle straight into row 0.
template <int D>
void BasisValues(const double* k, int s, double t, const double* reciprocal, double* rows) {
    double basis[D + 1][D + 1];
    kam_bspline::BasisTriangleFrom<D, double>(kam_bspline::SpanKnots{k, s}, t, D, reciprocal,
                                              [&](int j, int r) -> double& { return basis[j][r]; });
    for (int c = 0; c <= D; ++c) rows[c] = basis[D][c];
}

void BasisRowsOfDegree(int degree, const double* k, int s, double t, int order, const double* reciprocal, double* rows,
                       int width) {
    if (order == 0) {
        switch (degree) {
            case 1: return BasisValues<1>(k, s, t, reciprocal, rows);
            case 2: return BasisValues<2>(k, s, t, reciprocal, rows);
            case 3: return BasisValues<3>(k, s, t, reciprocal, rows);
            case 4: return BasisValues<4>(k, s, t, reciprocal, rows);
            default: return BasisValues<5>(k, s, t, reciprocal, rows);
        }
    }
    switch (degree) {
        case 1: return BasisRows<1>(k, s, t, order, reciprocal, rows, width);
        case 2: return BasisRows<2>(k, s, t, order, reciprocal, rows, width);
        case 3: return BasisRows<3>(k, s, t, order, reciprocal, rows, width);
        case 4: return BasisRows<4>(k, s, t, order, reciprocal, rows, width);
        default: return BasisRows<5>(k, s, t, order, reciprocal, rows, width);
    }
}

// Sums of S values per control point: rows j = 0 .. ou of the u basis against the wv columns of each
// of the wu net rows, into contracted (j W + b) S. DU and DV fix the widths when positive.
template <int DU, int DV, int S>
void ContractU(const double* first, int64_t rowStep, int runtimeWu, int runtimeWv, const double* bu, int ou, int width,
               double* contracted) {
    const int wu = DU > 0 ? DU + 1 : runtimeWu, wv = DV > 0 ? DV + 1 : runtimeWv;
    for (int j = 0; j <= ou; ++j) {
        const double* nu = bu + j * width;
        double* c = contracted + j * width * S;
        for (int b = 0; b < wv; ++b)
            for (int x = 0; x < S; ++x) c[b * S + x] = 0.0;
        for (int a = 0; a < wu; ++a) {
            const double w = nu[a];
            const double* p = first + a * rowStep;
            for (int b = 0; b < wv; ++b)
                for (int x = 0; x < S; ++x) c[b * S + x] += w * p[b * S + x];
        }
    }
}

template <int S>
void ContractUOfDegrees(int du, int dv, const double* first, int64_t rowStep, const double* bu, int ou, int width,
                        double* contracted) {
    if (du == 3 && dv == 3) return ContractU<3, 3, S>(first, rowStep, 4, 4, bu, ou, width, contracted);
    ContractU<0, 0, S>(first, rowStep, du + 1, dv + 1, bu, ou, width, contracted);
}

// Partial (j, k) for j + k <= n from the contracted rows and the v basis rows.
template <int S>
void PartialsFromContracted(const double* contracted, int wv, const double* bv, int n, int du, int dv, int width,
                            double* out) {
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* o = out + S * kam_bspline::PartialIndex(j, k);
            double sum[S] = {};
            if (j <= du && k <= dv) {
                const double* c = contracted + j * width * S;
                const double* nv = bv + k * width;
                for (int b = 0; b < wv; ++b)
                    for (int x = 0; x < S; ++x) sum[x] += nv[b] * c[b * S + x];
            }
            for (int x = 0; x < S; ++x) o[x] = sum[x];
        }
}

// The Taylor coefficients of the degree dv basis of v span s about both of its knots, coefficient i
// of column b at (e w + i) w + b, w = dv + 1; coefficient 0 is the basis there.
void SpanTaylor(int dv, const double* k, int s, const double* reciprocal, double* out) {
    constexpr int kW = KAM_SurfaceSpanEvaluator::kMaxDegree + 1;
    const int w = dv + 1;
    for (int e = 0; e < 2; ++e) {
        double rows[kW * kW];
        BasisRowsOfDegree(dv, k, s, k[s - 1 + e], dv, reciprocal, rows, kW);
        double factorial = 1.0;
        for (int i = 0; i < w; ++i) {
            if (i > 1) factorial *= i;
            for (int b = 0; b < w; ++b)
                out[(e * w + i) * w + b] = i > 1 ? rows[i * kW + b] / factorial : rows[i * kW + b];
        }
    }
}

// Row polynomials from the contracted rows 0 .. rowOrder (row j, column b at (j width + b) S) and the
// span's Taylor matrices: row[e][(j width + i) 4 + x]. DV fixes the degree when positive.
template <int DV, int S>
void RowPolynomials(int runtimeDegree, const double* taylor, const double* contracted, int rowOrder, int width,
                    double* row0, double* row1) {
    const int dv = DV > 0 ? DV : runtimeDegree, w = dv + 1;
    for (int e = 0; e < 2; ++e) {
        double* row = e == 0 ? row0 : row1;
        for (int j = 0; j <= rowOrder; ++j) {
            const double* c = contracted + j * width * S;
            for (int i = 0; i < w; ++i) {
                const double* m = taylor + (e * w + i) * w;
                double sum[S] = {};
                for (int b = 0; b < w; ++b)
                    for (int x = 0; x < S; ++x) sum[x] += m[b] * c[b * S + x];
                double* o = row + (j * width + i) * 4;
                for (int x = 0; x < S; ++x) o[x] = sum[x];
            }
        }
    }
}

// The point at distance x from a row's knot, coefficients c (i 4 + s), S values.
template <int DV, int S>
inline void RowPoint(const double* c, int runtimeDegree, double x, double* out) {
    const int degree = DV > 0 ? DV : runtimeDegree;
    double sum[S];
    for (int s = 0; s < S; ++s) sum[s] = c[degree * 4 + s];
#pragma GCC unroll 8
    for (int i = degree - 1; i >= 0; --i)
        for (int s = 0; s < S; ++s) sum[s] = sum[s] * x + c[i * 4 + s];
    for (int s = 0; s < S; ++s) out[s] = sum[s];
}

// Partials (j, k), j + k <= n, at distance x from the rows' knot: derivative k of row j, zero for
// j > rowOrder (beyond the u degree) or k > the v degree.
template <int DV, int S, int N = 0>
inline void RowPartials(const double* row, int runtimeDegree, int rowOrder, int width, double x, int runtimeN,
                        double* out) {
    const int dv = DV > 0 ? DV : runtimeDegree, n = N > 0 ? N : runtimeN;
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double sum[S] = {};
            if (j <= rowOrder && k <= dv) {
                const double* c = row + j * width * 4;
                // Coefficient i of derivative k carries i! / (i - k)!.
                auto factor = [k](int i) {
                    double f = 1.0;
                    for (int q = i - k + 1; q <= i; ++q) f *= q;
                    return f;
                };
                for (int s = 0; s < S; ++s) sum[s] = c[dv * 4 + s] * factor(dv);
                for (int i = dv - 1; i >= k; --i) {
                    const double f = factor(i);
                    for (int s = 0; s < S; ++s) sum[s] = sum[s] * x + c[i * 4 + s] * f;
                }
            }
            double* o = out + S * kam_bspline::PartialIndex(j, k);
            for (int s = 0; s < S; ++s) o[s] = sum[s];
        }
}

}  // namespace

void KAM_SurfaceSpanEvaluator::Bind(const KAM_NurbsSurface* surface) {
    m_surface = surface;
    Forget();
    if (surface) m_generation = surface->Generation() - 1;  // checked anew on the first call
}

void KAM_SurfaceSpanEvaluator::Forget() {
    m_fast = false;
    for (Direction& d : m_direction) {
        d.innerLow = 0.0;
        d.innerHigh = -1.0;  // empty: every parameter is snapped
        d.span = -1;
        d.order = -1;
    }
    ++m_uState;
    m_contractedState = ~uint64_t(0);
    m_contractedSpan = -1;
    m_uMoved = true;
    m_lastSideU = -1;
    m_rowLow = 0.0;
    m_rowHigh = -1.0;  // empty: no row is kept
    m_rowServes = -1;
    m_rowOrder = -1;
    m_rowState = ~uint64_t(0);
    m_rowSpan = -1;
    for (auto& inside : m_inside) {
        inside[0] = 0.0;
        inside[1] = -1.0;  // empty: no parameter takes the random path
    }
    m_patchable = false;
    m_pairSpan[0] = m_pairSpan[1] = -1;
    m_pairRepeats = 0;
    m_pairProbe = kPairProbe;
    m_pairIdle = 0;
    for (int d = 0; d < 2; ++d) {
        m_patchLow[d] = 0.0;
        m_patchHigh[d] = -1.0;  // empty: no patch is kept
    }
}

void KAM_SurfaceSpanEvaluator::KeepPatch(int spanU, int spanV) {
    const KAM_NurbsSurface& s = *m_surface;
    const int spans[2] = {spanU, spanV};
    // Row i of direction d: the Taylor coefficients of the four basis functions about the centre.
    double taylor[2][4][4];
    for (int d = 0; d < 2; ++d) {
        const double* k = s.m_knots[d].Knots();
        const int span = spans[d];
        m_patchLow[d] = k[span - 1] + s.m_tolerance[d];
        m_patchHigh[d] = k[span] - s.m_tolerance[d];
        m_patchCentre[d] = 0.5 * (k[span - 1] + k[span]);
        double rows[kWidth * kWidth];
        const double* reciprocal = m_direction[d].reciprocals.data() + size_t(span - 3) * 6;
        BasisRowsOfDegree(3, k, span, m_patchCentre[d], 3, reciprocal, rows, kWidth);
        const double factorial[4] = {1.0, 1.0, 2.0, 6.0};
        for (int i = 0; i < 4; ++i)
            for (int a = 0; a < 4; ++a) taylor[d][i][a] = rows[i * kWidth + a] / factorial[i];
    }
    const double* first = s.CV(spanU - 3, spanV - 3);
    const int64_t rowStep = int64_t(s.m_count[1]) * 3;
    // The net against the u rows, then against the v rows.
    double q[4][4][3];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            for (int x = 0; x < 3; ++x) {
                double sum = 0.0;
                for (int a = 0; a < 4; ++a) sum += taylor[0][i][a] * first[a * rowStep + b * 3 + x];
                q[i][b][x] = sum;
            }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int x = 0; x < 3; ++x) {
                double sum = 0.0;
                for (int b = 0; b < 4; ++b) sum += taylor[1][j][b] * q[i][b][x];
                m_patch[(i * 4 + j) * 4 + x] = sum;
            }
    for (int i = 0; i < 16; ++i) m_patch[i * 4 + 3] = 0.0;
}

void KAM_SurfaceSpanEvaluator::PatchPoint(double u, double v, double* values) const {
    using kam_bspline::Lanes2;
    // Estrin's scheme in both directions, on (x, y) and (z, 0) in register pairs: the same
    // operations as Horner's, in half its chain of dependent steps.
    const double x = u - m_patchCentre[0], y = v - m_patchCentre[1];
    const Lanes2 X = {x, x}, Y = {y, y};
    const Lanes2 X2 = X * X, Y2 = Y * Y;
    const auto at = [&](int i, int j, int h) {
        Lanes2 c;
        std::memcpy(&c, m_patch + (i * 4 + j) * 4 + 2 * h, sizeof c);
        return c;
    };
    Lanes2 row[4][2];
    for (int i = 0; i < 4; ++i)
        for (int h = 0; h < 2; ++h) row[i][h] = (at(i, 0, h) + at(i, 1, h) * Y) + (at(i, 2, h) + at(i, 3, h) * Y) * Y2;
    Lanes2 point[2];
    for (int h = 0; h < 2; ++h) point[h] = (row[0][h] + row[1][h] * X) + (row[2][h] + row[3][h] * X) * X2;
    values[0] = point[0][0];
    values[1] = point[0][1];
    values[2] = point[1][0];
}

bool KAM_SurfaceSpanEvaluator::PairPoint(double u, double v, double* values, int sideU, int sideV) {
    const KAM_NurbsSurface& s = *m_surface;
    // The surface's own bicubic path once its kept data are current, as its Evaluate would take.
    if (!(s.SpanDataReady() && s.KnotsAsKept() && s.m_fastBicubic))
        return s.KAM_NurbsSurface::Evaluate(u, v, values, 0, sideU, sideV);
    int spanU = 0, spanV = 0;
    double su = u, sv = v;
    if (!s.Snap(0, su, sideU, spanU) || !s.Snap(1, sv, sideV, spanV)) return false;
    if (spanU == m_pairSpan[0] && spanV == m_pairSpan[1]) {
        m_pairProbe = kPairProbe;
        // The third point running in this pair: the points that follow are likely in it too. (Random
        // points repeat a pair too often for a patch at the second: its build costs several points.)
        if (++m_pairRepeats >= 2) {
            KeepPatch(spanU, spanV);
            if (u > m_patchLow[0] && u < m_patchHigh[0] && v > m_patchLow[1] && v < m_patchHigh[1]) {
                PatchPoint(u, v, values);
                return true;
            }
        }
    } else {
        m_pairSpan[0] = spanU;
        m_pairSpan[1] = spanV;
        m_pairRepeats = 0;
        if (--m_pairProbe == 0) m_pairIdle = kPairIdle;
    }
    s.EvaluateBicubicInSpans(su, sv, values, 0, spanU, spanV);
    return true;
}

bool KAM_SurfaceSpanEvaluator::KnotsAsSeen() const {
    for (int d = 0; d < 2; ++d) {
        const KAM_KnotVector& k = m_surface->m_knots[d];
        if (k.Knots() != m_knotsSeen[d] || k.Degree() != m_knotSizeSeen[d][0] || k.Count() != m_knotSizeSeen[d][1])
            return false;
    }
    return true;
}

bool KAM_SurfaceSpanEvaluator::Locate(int d, double t, int side, int order) {
    Direction& dir = m_direction[d];
    // The same parameter from the same side snaps to the same knot and span (exact comparison
    // meant: the snapped value is a function of the given one).
    if (dir.span >= 0 && t == dir.given && side == dir.side && order <= dir.order) return true;
    const int degree = m_degree[d];
    const double* k = m_surface->m_knots[d].Knots();
    double snapped = t;
    int span = dir.span;
    // Strictly inside the kept span's inner interval Snap would keep t and answer the same span.
    if (!(t > dir.innerLow && t < dir.innerHigh)) {
        if (!m_surface->Snap(d, snapped, side, span)) return false;
        if (span != dir.span) {
            const double tol = m_surface->m_tolerance[d];
            dir.innerLow = k[span - 1] + tol;
            dir.innerHigh = k[span] - tol;
        }
    }
    dir.given = t;
    dir.side = side;
    if (span == dir.span && snapped == dir.t && order <= dir.order) return true;
    const double* reciprocal = dir.reciprocals.data() + size_t(span - degree) * size_t(degree * (degree + 1) / 2);
    BasisRowsOfDegree(degree, k, span, snapped, order, reciprocal, dir.basis, kWidth);
    // At a clamped end the values are exactly one control point's, so that edges and corners are
    // the net's own points: the triangle's reciprocals can leave them an ulp off. Exact comparisons
    // meant: a clamped end repeats one knot value.
    const int count = m_surface->m_count[d];
    const bool atStart = snapped == k[degree - 1] && k[0] == snapped;
    const bool atEnd = snapped == k[count - 1] && k[count + degree - 2] == snapped;
    if (atStart || atEnd)
        for (int c = 0; c <= degree; ++c) dir.basis[c] = c == (atStart ? 0 : degree) ? 1.0 : 0.0;
    dir.t = snapped;
    dir.span = span;
    dir.order = order;
    if (d == 0) ++m_uState;
    return true;
}

void KAM_SurfaceSpanEvaluator::KeepRows(double u, int sideU) {
    if (!(m_rowState == m_contractedState && m_rowSpan == m_contractedSpan && m_rowOrder >= m_contractedOrder)) {
        const Direction& V = m_direction[1];
        const int dv = m_degree[1], w = dv + 1, at = V.span - dv;
        const double* k = m_surface->m_knots[1].Knots();
        double* taylor = m_spanTaylor.data() + size_t(at) * size_t(2 * w * w);
        if (!m_spanTaylorFilled[size_t(at)]) {
            SpanTaylor(dv, k, V.span, V.reciprocals.data() + size_t(at) * size_t(dv * w / 2), taylor);
            m_spanTaylorFilled[size_t(at)] = 1;
        }
        const int order = m_contractedOrder;
        if (m_stride == 3) {
            if (dv == 3)
                RowPolynomials<3, 3>(3, taylor, m_contracted, order, kWidth, m_row[0], m_row[1]);
            else
                RowPolynomials<0, 3>(dv, taylor, m_contracted, order, kWidth, m_row[0], m_row[1]);
        } else {
            RowPolynomials<0, 4>(dv, taylor, m_contracted, order, kWidth, m_row[0], m_row[1]);
        }
        m_rowKnot[0] = k[V.span - 1];
        m_rowKnot[1] = k[V.span];
        m_rowMiddle = 0.5 * (m_rowKnot[0] + m_rowKnot[1]);
        m_rowOrder = order;
        m_rowServes = order >= m_degree[0] ? kMaxOrder : order;
        m_rowCubicSpace = m_stride == 3 && dv == 3;
        m_rowState = m_contractedState;
        m_rowSpan = m_contractedSpan;
        m_rowLow = V.innerLow;
        m_rowHigh = V.innerHigh;
    }
    m_rowU = u;
    m_rowSideU = sideU;
}

bool KAM_SurfaceSpanEvaluator::FromRows(double v, double* values, int n) const {
    // Branch-free: the nearer knot, so that |x| stays within half the span.
    const int e = v > m_rowMiddle;
    const double x = v - m_rowKnot[e];
    const double* row = m_row[e];
    const int dv = m_degree[1];
    if (m_stride == 3) {
        if (n == 0) {
            if (dv == 3)
                RowPoint<3, 3>(row, 3, x, values);
            else
                RowPoint<0, 3>(row, dv, x, values);
        } else if (dv == 3) {
            // The orders fixed too, so that the derivative factors are constants.
            if (n == 1)
                RowPartials<3, 3, 1>(row, 3, m_rowOrder, kWidth, x, 1, values);
            else
                RowPartials<3, 3, 2>(row, 3, m_rowOrder, kWidth, x, 2, values);
        } else {
            RowPartials<0, 3>(row, dv, m_rowOrder, kWidth, x, n, values);
        }
        return true;
    }
    double h[kam_bspline::PartialCount(kMaxOrder) * 4];
    if (n == 0) {
        RowPoint<0, 4>(row, dv, x, h);
        // The point alone: one division by the weight.
        if (h[3] == 0.0) return false;
        const double inverse = 1.0 / h[3];
        for (int s = 0; s < 3; ++s) values[s] = h[s] * inverse;
        return true;
    }
    RowPartials<0, 4>(row, dv, m_rowOrder, kWidth, x, n, h);
    return kam_bspline::QuotientRule(3, true, n, h, values);
}

bool KAM_SurfaceSpanEvaluator::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) {
    // Exact comparisons meant: the u the rows were kept for; NaN fails them all. The rows read
    // nothing of the surface but its counter.
    if (v > m_rowLow && v < m_rowHigh && u == m_rowU && sideU == m_rowSideU && n >= 0 && n <= m_rowServes && values &&
        m_surface->Generation() == m_generation) {
        if (n == 0 && m_rowCubicSpace) {
            // The commonest request, kept free of the general path's frame. Branch-free: the nearer
            // knot, so that |x| stays within half the span.
            const int e = v > m_rowMiddle;
            RowPoint<3, 3>(m_row[e], 3, v - m_rowKnot[e], values);
            return true;
        }
        return FromRows(v, values, n);
    }
    // Points inside the kept patch. Exact comparisons meant; NaN fails them.
    if (n == 0 && u > m_patchLow[0] && u < m_patchHigh[0] && v > m_patchLow[1] && v < m_patchHigh[1] && values &&
        m_surface->Generation() == m_generation) {
        m_lastU = u;
        m_lastSideU = sideU;
        PatchPoint(u, v, values);
        return true;
    }
    // Random parameters: u moved on this call and the one before. The surface forms both bases
    // together and keeps nothing; parameters at the edges stay here, where corners are exact. The
    // domains are kept only while the surface is bound and usable here. Exact comparison meant:
    // the same u as the last one.
    if (u > m_inside[0][0] && u < m_inside[0][1] && v > m_inside[1][0] && v < m_inside[1][1] &&
        !(u == m_lastU && sideU == m_lastSideU) && m_uMoved && n <= kMaxOrder &&
        m_surface->Generation() == m_generation) {
        m_lastU = u;
        m_lastSideU = sideU;
        // Span pairs are followed while they repeat, and probed now and then when they do not
        // (random parameters), so that random points pay little for the look.
        if (n == 0 && m_patchable && values && (m_pairProbe > 0 || --m_pairIdle <= 0)) {
            if (m_pairProbe == 0) m_pairProbe = kPairProbe;
            return PairPoint(u, v, values, sideU, sideV);
        }
        return m_surface->KAM_NurbsSurface::Evaluate(u, v, values, n, sideU, sideV);
    }
    return EvaluateKept(u, v, values, n, sideU, sideV);
}

bool KAM_SurfaceSpanEvaluator::EvaluateKept(double u, double v, double* values, int n, int sideU, int sideV) {
    if (!m_surface || n < 0 || !values) return false;
    if (m_surface->Generation() != m_generation) {
        Forget();
        m_generation = m_surface->Generation();
        const KAM_NurbsSurface& s = *m_surface;
        m_fast = s.HasEvaluationData() && s.m_degree[0] <= kMaxDegree && s.m_degree[1] <= kMaxDegree;
        m_degree[0] = s.m_degree[0];
        m_degree[1] = s.m_degree[1];
        m_stride = s.m_stride;
        for (int d = 0; m_fast && d < 2; ++d) {
            const int degree = m_degree[d], each = degree * (degree + 1) / 2;
            const double* k = s.m_knots[d].Knots();
            std::vector<double>& r = m_direction[d].reciprocals;
            r.resize(size_t(s.m_count[d] - degree) * size_t(each));
            for (int span = degree; span < s.m_count[d]; ++span)
                kam_bspline::BasisReciprocals<double>(kam_bspline::SpanKnots{k, span}, 1, degree,
                                                      r.data() + size_t(span - degree) * size_t(each));
        }
        if (m_fast) {
            const size_t spans = size_t(s.m_count[1] - m_degree[1]), w = size_t(m_degree[1] + 1);
            m_spanTaylor.resize(spans * 2 * w * w);
            m_spanTaylorFilled.assign(spans, 0);
        }
        m_patchable = m_fast && m_degree[0] == 3 && m_degree[1] == 3 && m_stride == 3;
        for (int d = 0; d < 2 && m_fast; ++d) {
            const KAM_Interval domain = s.Domain(d);
            m_inside[d][0] = domain.Min() + s.m_tolerance[d];
            m_inside[d][1] = domain.Max() - s.m_tolerance[d];
        }
        for (int d = 0; d < 2; ++d) {
            m_knotsSeen[d] = s.m_knots[d].Knots();
            m_knotSizeSeen[d][0] = s.m_knots[d].Degree();
            m_knotSizeSeen[d][1] = s.m_knots[d].Count();
        }
    }
    if (!m_fast || n > kMaxOrder) return m_surface->KAM_NurbsSurface::Evaluate(u, v, values, n, sideU, sideV);
    const bool moved = !(u == m_lastU && sideU == m_lastSideU);  // exact: the same parameter again
    const bool movedBefore = m_uMoved;
    m_lastU = u;
    m_lastSideU = sideU;
    m_uMoved = moved;
    const bool inside = u > m_inside[0][0] && u < m_inside[0][1] && v > m_inside[1][0] && v < m_inside[1][1];
    if ((moved && movedBefore && inside) || !KnotsAsSeen())
        return m_surface->KAM_NurbsSurface::Evaluate(u, v, values, n, sideU, sideV);
    const int du = m_degree[0], dv = m_degree[1];
    const int ou = std::min(n, du), ov = std::min(n, dv);
    if (!Locate(0, u, sideU, ou) || !Locate(1, v, sideV, ov)) return false;
    const Direction& U = m_direction[0];
    const Direction& V = m_direction[1];
    const int stride = m_stride;
    if (m_contractedState != m_uState || m_contractedSpan != V.span || m_contractedOrder < ou) {
        const KAM_NurbsSurface& s = *m_surface;
        const double* first = s.CV(U.span - du, V.span - dv);
        const int64_t rowStep = int64_t(s.m_count[1]) * stride;
        if (stride == 3)
            ContractUOfDegrees<3>(du, dv, first, rowStep, U.basis, U.order, kWidth, m_contracted);
        else
            ContractUOfDegrees<4>(du, dv, first, rowStep, U.basis, U.order, kWidth, m_contracted);
        m_contractedState = m_uState;
        m_contractedSpan = V.span;
        m_contractedOrder = U.order;
    }
    // The next parameters of this row are likely to fall inside the span, where the rows serve.
    if (V.innerLow < V.innerHigh) KeepRows(u, sideU);
    if (stride == 3) {
        PartialsFromContracted<3>(m_contracted, dv + 1, V.basis, n, du, dv, kWidth, values);
        return true;
    }
    double h[kam_bspline::PartialCount(kMaxOrder) * 4];
    PartialsFromContracted<4>(m_contracted, dv + 1, V.basis, n, du, dv, kWidth, h);
    if (n == 0) {
        // The point alone: one division by the weight.
        if (h[3] == 0.0) return false;
        const double inverse = 1.0 / h[3];
        for (int x = 0; x < 3; ++x) values[x] = h[x] * inverse;
        return true;
    }
    return kam_bspline::QuotientRule(3, true, n, h, values);
}
