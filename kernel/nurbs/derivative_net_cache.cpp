// KAM_DerivativeNetCache: building the control points of a curve's derivative curves.
#include "kernel/nurbs/derivative_net_cache.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/nurbs_curve_base.h"

bool KAM_DerivativeNetCache::Reserve(int n) {
    if (n < 0) return false;
    if (m_buffer && m_capacity >= n) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n > 0 ? n : 1]);
    if (!grown) {
        m_buffer.reset();
        m_capacity = 0;
        m_order = 0;
        return false;
    }
    const int keep = m_buffer ? std::min(m_capacity, n) : 0;
    std::copy(m_buffer.get(), m_buffer.get() + keep, grown.get());
    std::fill(grown.get() + keep, grown.get() + n, KAM_UNSET_VALUE);
    m_buffer = std::move(grown);
    m_capacity = n;
    return true;
}

bool KAM_DerivativeNetCache::Build(int order) {
    if (!m_engine) return false;
    const KAM_NurbsCurveBase& e = *m_engine;
    const int p = e.Degree(), n = e.Count(), s = e.Stride();
    const int K = std::min(order, p);
    if (K <= m_order) return true;
    const double* values = e.Values();
    const double* u = e.Knots().Knots();
    // Everything read below lies inside the control values and the p + n - 1 knots.
    if (!values || s <= 0 || p < 1 || n <= p || int64_t(e.Capacity()) < int64_t(n) * s || e.Knots().Degree() != p ||
        e.Knots().Count() != n || e.Knots().KnotCount() != p + n - 1)
        return false;
    const int64_t needed = int64_t(s) * (int64_t(K) * (2 * int64_t(n) - K - 1) / 2);
    if (needed > INT32_MAX || !Reserve(int(needed))) return false;
    m_stride = s;
    m_count = n;
    for (int i = m_order + 1; i <= K; ++i) {
        const double* source = i == 1 ? values : m_buffer.get() + int64_t(s) * ((i - 2) * (2 * int64_t(n) - i + 1) / 2);
        double* target = m_buffer.get() + int64_t(s) * ((i - 1) * (2 * int64_t(n) - i) / 2);
        for (int j = 0; j <= n - i - 1; ++j) {
            const double difference = u[j + p] - u[j + i - 1];
            const double* a = source + int64_t(j) * s;
            double* q = target + int64_t(j) * s;
            if (difference != 0.0) {
                for (int x = 0; x < s; ++x) q[x] = (a[s + x] - a[x]) / difference;
            } else {
                for (int x = 0; x < s; ++x) q[x] = 0.0;
            }
        }
        m_order = i;
    }
    return true;
}

bool KAM_DerivativeNetCache::BuildReciprocals() {
    if (m_hasReciprocals) return true;
    if (!m_engine) return false;
    const KAM_NurbsCurveBase& e = *m_engine;
    const int p = e.Degree(), n = e.Count();
    if (p < 1 || p > kam_bspline::kMaxDegree || n <= p || e.Knots().Degree() != p || e.Knots().Count() != n ||
        e.Knots().KnotCount() != p + n - 1)
        return false;
    const int each = p * (p + 1) / 2;
    const int64_t needed = int64_t(each) * (n - p);
    if (needed > INT32_MAX) return false;
    if (!m_reciprocals || m_reciprocalCapacity < needed) {
        m_reciprocals.reset(new (std::nothrow) double[needed]);
        m_reciprocalCapacity = m_reciprocals ? int(needed) : 0;
        if (!m_reciprocals) return false;
    }
    const double* k = e.Knots().Knots();
    for (int s = p; s < n; ++s)
        kam_bspline::BasisReciprocals<double>(kam_bspline::SpanKnots{k, s}, 1, p,
                                              m_reciprocals.get() + int64_t(each) * (s - p));
    m_hasReciprocals = true;
    return true;
}

const double* KAM_DerivativeNetCache::Reciprocals(int s) const {
    if (!m_hasReciprocals || !m_engine) return nullptr;
    const int p = m_engine->Degree();
    if (s < p || s >= m_engine->Count()) return nullptr;
    return m_reciprocals.get() + int64_t(p) * (p + 1) / 2 * (s - p);
}
