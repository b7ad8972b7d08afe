// KAM_SurfaceSpanEvaluator: patch polynomials from the basis derivatives at the patch centre.
#include "kernel/nurbs/surface_span_evaluator.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "kernel/nurbs/bspline_rules.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

constexpr int kMaxDegree = kam_bspline::kMaxDegree;
// Homogeneous partials to this order stay on the stack.
constexpr int kLocalOrder = 4;

// The basis functions of degree p in span s and their derivatives 0 .. p at t: row i of ders
// (p + 1 values) the i-th. work holds p (p + 1) / 2 + (p + 1)^2 doubles.
void SpanDerivatives(const double* k, int s, int p, double t, double* ders, double* work) {
    const int w = p + 1;
    double* reciprocal = work;
    double* basis = work + p * w / 2;
    kam_bspline::BasisTriangleOf<0, double>(kam_bspline::SpanKnots{k, s}, t, p, reciprocal,
                                            [=](int j, int r) -> double& { return basis[j * w + r]; });
    for (int c = 0; c < w; ++c) ders[c] = basis[p * w + c];
    kam_bspline::BasisDerivativesOf<0, double>(
        p, p, reciprocal, [=](int i, int c) { return basis[(p - i) * w + c - i]; },
        [=](int i, int c) -> double& { return ders[i * w + c]; });
}

// The point of a bicubic patch: Horner's rule in v on each row of coefficients, then in u.
template <int S>
inline void BicubicPoint(const double* c, double x, double y, double* out) {
    double rows[4][S];
    for (int a = 0; a < 4; ++a) {
        const double* r = c + a * 4 * S;
        for (int s = 0; s < S; ++s) rows[a][s] = ((r[3 * S + s] * y + r[2 * S + s]) * y + r[S + s]) * y + r[s];
    }
    for (int s = 0; s < S; ++s) out[s] = ((rows[3][s] * x + rows[2][s]) * x + rows[1][s]) * x + rows[0][s];
}

}  // namespace

void KAM_SurfaceSpanEvaluator::Bind(const KAM_NurbsSurface* surface) {
    m_surface = surface;
    m_loaded = false;
}

bool KAM_SurfaceSpanEvaluator::Grow(int n) {
    if (m_buffer && m_capacity >= n) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n]);
    if (!grown) return false;
    m_buffer = std::move(grown);
    m_capacity = n;
    return true;
}

bool KAM_SurfaceSpanEvaluator::Holds(int spanU, int spanV) const {
    const KAM_NurbsSurface& s = *m_surface;
    if (!m_loaded || spanU != m_span[0] || spanV != m_span[1] || s.Degree(0) != m_degree[0] ||
        s.Degree(1) != m_degree[1] || s.Stride() != m_stride || s.Net() != m_net)
        return false;
    // Everything the patch depends on, compared bit for bit.
    const int wu = m_degree[0] + 1, wv = m_degree[1] + 1, stride = m_stride;
    const double* patch = m_buffer.get() + wu * wv * stride;
    const int64_t rowStep = int64_t(s.Count(1)) * stride;
    const double* first = s.Net() + (int64_t(spanU - m_degree[0]) * s.Count(1) + spanV - m_degree[1]) * stride;
    for (int a = 0; a < wu; ++a)
        if (std::memcmp(patch + a * wv * stride, first + a * rowStep, sizeof(double) * wv * stride) != 0) return false;
    const double* knots = patch + wu * wv * stride;
    for (int d = 0; d < 2; ++d) {
        const int p = m_degree[d];
        const double* k = s.Knots(d).Knots() + m_span[d] - p;
        if (std::memcmp(knots, k, sizeof(double) * 2 * p) != 0) return false;
        knots += 2 * p;
    }
    return true;
}

bool KAM_SurfaceSpanEvaluator::Load(int spanU, int spanV) {
    const KAM_NurbsSurface& s = *m_surface;
    const int du = s.Degree(0), dv = s.Degree(1), stride = s.Stride();
    if (du < 1 || dv < 1 || du > kMaxDegree || dv > kMaxDegree) return false;
    const int wu = du + 1, wv = dv + 1;
    const int top = du > dv ? du : dv;
    // Coefficients, patch, knots, the two derivative tables, the basis work area and a row sum.
    const int coefficients = wu * wv * stride;
    const int need = 2 * coefficients + 2 * (du + dv) + wu * wu + wv * wv + top * (top + 1) / 2 + (top + 1) * (top + 1) +
                     wv * stride;
    if (!Grow(need)) return false;
    m_loaded = false;
    double* c = m_buffer.get();
    double* patch = c + coefficients;
    double* knots = patch + coefficients;
    double* du_ders = knots + 2 * (du + dv);
    double* dv_ders = du_ders + wu * wu;
    double* work = dv_ders + wv * wv;
    double* row = work + top * (top + 1) / 2 + (top + 1) * (top + 1);
    const double* ku = s.Knots(0).Knots();
    const double* kv = s.Knots(1).Knots();
    m_centre[0] = 0.5 * (ku[spanU - 1] + ku[spanU]);
    m_centre[1] = 0.5 * (kv[spanV - 1] + kv[spanV]);
    SpanDerivatives(ku, spanU, du, m_centre[0], du_ders, work);
    SpanDerivatives(kv, spanV, dv, m_centre[1], dv_ders, work);
    const int64_t rowStep = int64_t(s.Count(1)) * stride;
    const double* first = s.Net() + (int64_t(spanU - du) * s.Count(1) + spanV - dv) * stride;
    for (int a = 0; a < wu; ++a) std::memcpy(patch + a * wv * stride, first + a * rowStep, sizeof(double) * wv * stride);
    std::memcpy(knots, ku + spanU - du, sizeof(double) * 2 * du);
    std::memcpy(knots + 2 * du, kv + spanV - dv, sizeof(double) * 2 * dv);
    // c(a, b) = the (a, b) partial at the centre over a! b!.
    for (int i = 0; i < coefficients; ++i) c[i] = 0.0;
    double factorialA = 1.0;
    for (int a = 0; a <= du; ++a) {
        if (a > 1) factorialA *= a;
        for (int i = 0; i < wu; ++i) {
            // Row i of the patch combined with the v derivatives, then weighted by the u one.
            const double nu = du_ders[a * wu + i] / factorialA;
            if (nu == 0.0) continue;
            const double* points = patch + i * wv * stride;
            double factorialB = 1.0;
            for (int b = 0; b <= dv; ++b) {
                if (b > 1) factorialB *= b;
                for (int x = 0; x < stride; ++x) row[x] = 0.0;
                for (int j = 0; j < wv; ++j)
                    for (int x = 0; x < stride; ++x) row[x] += dv_ders[b * wv + j] * points[j * stride + x];
                double* target = c + (a * wv + b) * stride;
                for (int x = 0; x < stride; ++x) target[x] += nu * row[x] / factorialB;
            }
        }
    }
    m_span[0] = spanU;
    m_span[1] = spanV;
    m_degree[0] = du;
    m_degree[1] = dv;
    m_stride = stride;
    m_rational = s.IsRational();
    m_net = s.Net();
    m_loaded = true;
    return true;
}

void KAM_SurfaceSpanEvaluator::Partials(double x, double y, int n, double* out) const {
    const int du = m_degree[0], dv = m_degree[1], wv = dv + 1, stride = m_stride;
    const double* c = m_buffer.get();
    if (n == 0 && du == 3 && dv == 3) {
        if (stride == 3) return BicubicPoint<3>(c, x, y, out);
        if (stride == 4) return BicubicPoint<4>(c, x, y, out);
    }
    // Partial (j, k): the sum over a >= j, b >= k of c(a, b) a! / (a - j)! b! / (b - k)! x^(a - j) y^(b - k).
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int j = total - k;
            double* o = out + stride * kam_bspline::PartialIndex(j, k);
            for (int s = 0; s < stride; ++s) o[s] = 0.0;
            if (j > du || k > dv) continue;
            for (int a = du; a >= j; --a) {
                double fallA = 1.0;
                for (int f = 0; f < j; ++f) fallA *= a - f;
                double r[4] = {0.0, 0.0, 0.0, 0.0};
                for (int b = dv; b >= k; --b) {
                    double fallB = 1.0;
                    for (int f = 0; f < k; ++f) fallB *= b - f;
                    const double* cab = c + (a * wv + b) * stride;
                    for (int s = 0; s < stride; ++s) r[s] = r[s] * y + cab[s] * fallB;
                }
                for (int s = 0; s < stride; ++s) o[s] = o[s] * x + r[s] * fallA;
            }
        }
}

bool KAM_SurfaceSpanEvaluator::Evaluate(double u, double v, double* out, int n, int sideU, int sideV) {
    if (!m_surface || n < 0 || !out) return false;
    int spanU = 0, spanV = 0;
    if (!m_surface->LocateSpan(0, u, sideU, spanU) || !m_surface->LocateSpan(1, v, sideV, spanV)) return false;
    if (!Holds(spanU, spanV) && !Load(spanU, spanV)) return false;
    const double x = u - m_centre[0], y = v - m_centre[1];
    if (!m_rational) {
        Partials(x, y, n, out);
        return true;
    }
    double local[kam_bspline::PartialCount(kLocalOrder) * 4];
    double* h = local;
    if (n > kLocalOrder) {
        const int needed = kam_bspline::PartialCount(n) * 4;
        if (!m_high || m_highCapacity < needed) {
            m_high.reset(new (std::nothrow) double[needed]);
            m_highCapacity = m_high ? needed : 0;
            if (!m_high) return false;
        }
        h = m_high.get();
    }
    Partials(x, y, n, h);
    return kam_bspline::QuotientRule(3, true, n, h, out);
}
