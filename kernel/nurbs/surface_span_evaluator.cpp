// KAM_SurfaceSpanEvaluator: kept bases per direction and the net contracted with the u basis.
#include "kernel/nurbs/surface_span_evaluator.h"

#include <algorithm>
#include <cmath>

#include "kernel/nurbs/bspline_rules.h"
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

void BasisRowsOfDegree(int degree, const double* k, int s, double t, int order, const double* reciprocal,
                       double* rows, int width) {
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
// of the wu net rows, into contracted (j W + b) S.
template <int S>
void ContractU(const double* first, int64_t rowStep, int wu, int wv, const double* bu, int ou, int width,
               double* contracted) {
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

// The point alone from the contracted row 0 and the v basis, DV fixing the degree.
template <int DV, int S>
inline void PointFromContracted(const double* contracted, const double* bv, double* out) {
    double sum[S] = {};
#pragma GCC unroll 8
    for (int b = 0; b <= DV; ++b)
        for (int x = 0; x < S; ++x) sum[x] += bv[b] * contracted[b * S + x];
    for (int x = 0; x < S; ++x) out[x] = sum[x];
}

template <int S>
void PointFromContractedOfDegree(int dv, const double* contracted, const double* bv, double* out) {
    switch (dv) {
    case 1: return PointFromContracted<1, S>(contracted, bv, out);
    case 2: return PointFromContracted<2, S>(contracted, bv, out);
    case 3: return PointFromContracted<3, S>(contracted, bv, out);
    case 4: return PointFromContracted<4, S>(contracted, bv, out);
    default: return PointFromContracted<5, S>(contracted, bv, out);
    }
}

// Partial (j, k) for j + k <= n from the contracted rows and the v basis rows.
template <int S>
void PartialsFromContracted(const double* contracted, int wv, const double* bv, int n, int du, int dv, int width,
                            double* out) {
    if (n == 0) return PointFromContractedOfDegree<S>(dv, contracted, bv, out);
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
    dir.t = snapped;
    dir.span = span;
    dir.order = order;
    if (d == 0) ++m_uState;
    return true;
}

bool KAM_SurfaceSpanEvaluator::PointOnKeptRow(double u, double v, int sideU, int sideV, double* values) {
    Direction& U = m_direction[0];
    Direction& V = m_direction[1];
    // Exact comparisons meant: the same u as the kept one, as Evaluate and Locate test it.
    if (!(m_fast && m_stride == 3 && m_degree[1] == 3 && u == m_lastU && sideU == m_lastSideU && U.span >= 0 &&
          u == U.given && sideU == U.side && V.span >= 0 && v > V.innerLow && v < V.innerHigh &&
          m_contractedState == m_uState && m_contractedSpan == V.span && m_contractedOrder >= 0))
        return false;
    m_uMoved = false;
    V.given = v;
    V.side = sideV;
    if (!(v == V.t && V.order >= 0)) {
        const double* reciprocal = V.reciprocals.data() + size_t(V.span - 3) * 6;
        BasisValues<3>(m_surface->m_knots[1].Knots(), V.span, v, reciprocal, V.basis);
        V.t = v;
        V.order = 0;
    }
    PointFromContracted<3, 3>(m_contracted, V.basis, values);
    return true;
}

bool KAM_SurfaceSpanEvaluator::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) {
    if (!m_surface || n < 0 || !values) return false;
    if (n == 0 && m_surface->Generation() == m_generation && PointOnKeptRow(u, v, sideU, sideV, values)) return true;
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
    }
    if (!m_fast || n > kMaxOrder) return m_surface->Evaluate(u, v, values, n, sideU, sideV);
    const bool moved = !(u == m_lastU && sideU == m_lastSideU);  // exact: the same parameter again
    const bool movedBefore = m_uMoved;
    m_lastU = u;
    m_lastSideU = sideU;
    m_uMoved = moved;
    if (moved && movedBefore) return m_surface->Evaluate(u, v, values, n, sideU, sideV);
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
            ContractU<3>(first, rowStep, du + 1, dv + 1, U.basis, U.order, kWidth, m_contracted);
        else
            ContractU<4>(first, rowStep, du + 1, dv + 1, U.basis, U.order, kWidth, m_contracted);
        m_contractedState = m_uState;
        m_contractedSpan = V.span;
        m_contractedOrder = U.order;
    }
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
