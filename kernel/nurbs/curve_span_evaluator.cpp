// KAM_CurveSpanEvaluator: span polynomials from the basis derivatives at the span's midpoint.
#include "kernel/nurbs/curve_span_evaluator.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/cubic_span_table.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

constexpr int kMaxDegree = kam_bspline::kMaxDegree;
// Homogeneous derivatives kept on the stack; more take the evaluator's buffer.
constexpr int kLocalValues = 32;

// Block i of the derivative polynomials of degree p starts this many coefficients in.
constexpr int BlockOffset(int p, int i) { return i * (p + 1) - i * (i - 1) / 2; }

// Derivatives from .. n at x by Horner's rule on their polynomials; D and S fix degree and stride
// when positive.
template <int D, int S>
inline void HornerOf(const double* blocks, int runtimeDegree, int runtimeStride, double x, int from, int n,
                     double* out) {
    const int p = D > 0 ? D : runtimeDegree;
    const int stride = S > 0 ? S : runtimeStride;
    for (int i = from; i <= n; ++i) {
        double* o = out + i * stride;
        if (i > p) {
            for (int s = 0; s < stride; ++s) o[s] = 0.0;
            continue;
        }
        const double* c = blocks + BlockOffset(p, i) * stride;
        double acc[S > 0 ? S : 1];
        double* a = S > 0 ? acc : o;
        for (int s = 0; s < stride; ++s) a[s] = c[(p - i) * stride + s];
        for (int m = p - i - 1; m >= 0; --m)
            for (int s = 0; s < stride; ++s) a[s] = a[s] * x + c[m * stride + s];
        if (S > 0)
            for (int s = 0; s < stride; ++s) o[s] = a[s];
    }
}

}  // namespace

void KAM_CurveSpanEvaluator::Bind(const KAM_NurbsCurveBase* engine) {
    m_engine = engine;
    m_span = -1;
    m_table = nullptr;
}

bool KAM_CurveSpanEvaluator::Grow(int n) {
    if (m_buffer && m_capacity >= n) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n]);
    if (!grown) return false;
    // Scratch grown after a load keeps the coefficients in front of it.
    if (m_buffer) std::copy(m_buffer.get(), m_buffer.get() + std::min(m_capacity, n), grown.get());
    m_buffer = std::move(grown);
    m_capacity = n;
    return true;
}

bool KAM_CurveSpanEvaluator::Load(int span) {
    const KAM_NurbsCurveBase& e = *m_engine;
    const int p = e.Degree(), stride = e.Stride(), w = p + 1;
    if (p < 1 || p > kMaxDegree || stride < 1) return false;
    m_table = e.SpanTable(span);
    if (m_table) {
        const double* k = e.Knots().Knots();
        m_degree = p;
        m_stride = stride;
        m_dimension = e.Dimension();
        m_rational = false;
        m_tolerance = e.Tolerance();
        m_inner_low = k[span - 1] + m_tolerance;
        m_inner_high = k[span] - m_tolerance;
        m_span = span;
        m_generation = e.Generation();
        return true;
    }
    // The derivative polynomials, the basis triangle, the derivative rows and the knot reciprocals.
    const int need = BlockOffset(p, p + 1) * stride + 2 * w * w + p * w / 2;
    if (!Grow(need)) return false;
    m_span = -1;
    m_degree = p;
    m_stride = stride;
    m_dimension = e.Dimension();
    m_rational = e.IsRational();
    const double* k = e.Knots().Knots();
    m_centre = 0.5 * (k[span - 1] + k[span]);
    m_tolerance = e.Tolerance();
    m_inner_low = k[span - 1] + m_tolerance;
    m_inner_high = k[span] - m_tolerance;
    double* blocks = m_buffer.get();
    double* basis = blocks + BlockOffset(p, p + 1) * stride;
    double* ders = basis + w * w;
    double* reciprocal = ders + w * w;
    kam_bspline::BasisTriangleOf<0, double>(kam_bspline::SpanKnots{k, span}, m_centre, p, reciprocal,
                                            [=](int j, int r) -> double& { return basis[j * w + r]; });
    for (int c = 0; c < w; ++c) ders[c] = basis[p * w + c];
    kam_bspline::BasisDerivativesOf<0, double>(
        p, p, reciprocal, [=](int i, int c) { return basis[(p - i) * w + c - i]; },
        [=](int i, int c) -> double& { return ders[i * w + c]; });
    // Block 0 holds the Taylor coefficients, derivative j at the centre over j!.
    const double* cv = e.Values() + int64_t(span - p) * stride;
    double factorial = 1.0;
    for (int j = 0; j <= p; ++j) {
        if (j > 1) factorial *= j;
        double* c = blocks + j * stride;
        const double* row = ders + j * w;
        for (int x = 0; x < stride; ++x) c[x] = 0.0;
        for (int i = 0; i < w; ++i)
            for (int x = 0; x < stride; ++x) c[x] += row[i] * cv[i * stride + x];
        for (int x = 0; x < stride; ++x) c[x] /= factorial;
    }
    // Block i, the i-th derivative's polynomial: its coefficient m is c(m + i) (m + i)! / m!.
    for (int i = 1; i <= p; ++i)
        for (int m = 0; m <= p - i; ++m) {
            const double* from = blocks + (BlockOffset(p, i - 1) + m + 1) * stride;
            double* to = blocks + (BlockOffset(p, i) + m) * stride;
            for (int x = 0; x < stride; ++x) to[x] = from[x] * (m + 1);
        }
    m_span = span;
    m_generation = e.Generation();
    return true;
}

void KAM_CurveSpanEvaluator::Horner(double x, int from, int n, double* out) const {
    if (m_degree == 3 && m_stride == 3) return HornerOf<3, 3>(m_buffer.get(), 3, 3, x, from, n, out);
    if (m_degree == 3 && m_stride == 4) return HornerOf<3, 4>(m_buffer.get(), 3, 4, x, from, n, out);
    HornerOf<0, 0>(m_buffer.get(), m_degree, m_stride, x, from, n, out);
}

bool KAM_CurveSpanEvaluator::Prepare(double& t, int side) {
    if (!m_engine) return false;
    // NaN fails both compares; t at or near a knot takes the engine's search and its side rule.
    if (t > m_inner_low && t < m_inner_high && m_span >= 0 && m_generation == m_engine->Generation() &&
        m_tolerance == m_engine->Tolerance())
        return true;
    const int span = m_engine->LocateSpan(t, side);
    if (span == KAM_NurbsCurveBase::kOutsideDomain) return false;
    if (span != m_span || m_generation != m_engine->Generation() || m_tolerance != m_engine->Tolerance())
        return Load(span);
    return true;
}

double* KAM_CurveSpanEvaluator::Scratch(int values, double* local) {
    if (values <= kLocalValues) return local;
    const int coefficients = BlockOffset(m_degree, m_degree + 1) * m_stride;
    return Grow(coefficients + values) ? m_buffer.get() + coefficients : nullptr;
}

void KAM_CurveSpanEvaluator::FromTable(double t, int n, double* out) const {
    const int upTo = n < 3 ? n : 3;
    if (m_stride == 3)
        m_table->Evaluate<3>(m_span - 3, t, upTo, out);
    else
        m_table->Evaluate<2>(m_span - 3, t, upTo, out);
    if (n > 3) std::fill(out + 4 * m_stride, out + int64_t(n + 1) * m_stride, 0.0);
}

bool KAM_CurveSpanEvaluator::Evaluate(double t, double* out, int n, int side) {
    if (n < 0 || !out || !Prepare(t, side)) return false;
    if (m_table) {
        FromTable(t, n, out);
        return true;
    }
    const double x = t - m_centre;
    if (!m_rational) {
        Horner(x, 0, n, out);
        return true;
    }
    double local[kLocalValues];
    double* h = Scratch((n + 1) * m_stride, local);
    if (!h) return false;
    Horner(x, 0, n, h);
    return kam_bspline::QuotientRule(m_dimension, false, n, h, out);
}

bool KAM_CurveSpanEvaluator::Speed(double t, int side, double& speed) {
    if (!Prepare(t, side)) return false;
    if (m_table) {
        double d[2 * 3];
        FromTable(t, 1, d);
        double sum = 0.0;
        for (int s = 0; s < m_dimension; ++s) sum += d[m_stride + s] * d[m_stride + s];
        speed = std::sqrt(sum);
        return true;
    }
    const double x = t - m_centre;
    double local[kLocalValues];
    double* d = Scratch(2 * m_stride + 2 * m_dimension, local);
    if (!d) return false;
    const double* first = d + m_stride;
    if (!m_rational) {
        // The point is not needed.
        Horner(x, 1, 1, d);
    } else {
        Horner(x, 0, 1, d);
        if (!kam_bspline::QuotientRule(m_dimension, false, 1, d, d + 2 * m_stride)) return false;
        first = d + 2 * m_stride + m_dimension;
    }
    double sum = 0.0;
    for (int s = 0; s < m_dimension; ++s) sum += first[s] * first[s];
    speed = std::sqrt(sum);
    return true;
}
