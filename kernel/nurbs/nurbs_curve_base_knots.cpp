#include "kernel/nurbs/nurbs_curve_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

// Knot insertion, clamping, reversal, blossoms and the rational end-weight change. Editing may
// allocate; evaluation never does.

int KAM_NurbsCurveBase::ComputeKnotInsertion(double t, int r, int& span, double* points) const {
    if (r <= 0) return 0;
    const int p = m_degree, c = m_count, stride = m_stride;
    if (!HasEvaluationData()) return -1;
    if (!points) return -2;
    if (!std::isfinite(t) || t == KAM_UNSET_VALUE) return -1;
    const double* u = m_knots.Knots();
    const KAM_Interval domain = Domain();
    if (!domain.IsSet()) return -1;
    int k = std::min(r, p);
    int s = 0;
    if (t >= domain.Min() && t <= domain.Max()) {
        if (t < domain.Max()) {
            span = m_knots.FindSpanFromAbove(t);
            s = (span >= 1 && span != KAM_KnotVector::kOutside && u[span - 1] == t) ? m_knots.KnotMultiplicity(span - 1) : 0;
        } else {
            span = c - 1;
            s = m_knots.KnotMultiplicity(c - 1);
        }
        if (span >= p && span < c && s >= 0 && s <= p) k = std::min(k, p - s);
    } else {
        span = t > domain.Max() ? c - 1 : p;
    }
    if (span < p || span > c - 1) return -1;
    if (k <= 0) return 0;
    // Level i holds the points span + i - p .. span; each level blends neighbours of the one before.
    std::unique_ptr<double[]> level(new (std::nothrow) double[int64_t(p + 1) * stride]);
    if (!level) return -1;
    std::copy(m_values.get() + int64_t(span - p) * stride, m_values.get() + int64_t(span + 1) * stride, level.get());
    const int total = p - 1 + k;
    for (int i = 1; i <= k; ++i) {
        for (int j = span; j >= span + i - p; --j) {
            const double denominator = u[j + p - i] - u[j - 1];
            const double alpha = denominator != 0.0 ? (t - u[j - 1]) / denominator : 0.0;
            double* right = level.get() + int64_t(j - (span - p)) * stride;
            const double* left = right - stride;
            for (int x = 0; x < stride; ++x) right[x] = (1.0 - alpha) * left[x] + alpha * right[x];
        }
        // Level i now sits at the positions span + i - p .. span of the buffer.
        const double* first = level.get() + int64_t(i) * stride;
        const double* last = level.get() + int64_t(p) * stride;
        if (i < k) {
            std::copy(first, first + stride, points + int64_t(i - 1) * stride);
            std::copy(last, last + stride, points + int64_t(total - i) * stride);
        } else {
            std::copy(first, last + stride, points + int64_t(k - 1) * stride);
        }
    }
    return k;
}

bool KAM_NurbsCurveBase::ReplaceControlPoints(int first, int last, int newCount, const double* points, int knotIndex,
                                              double knotValue) {
    const int c = m_count, p = m_degree, stride = m_stride;
    if (first < 0 || first >= c || last >= c || newCount < 0 || !HasEvaluationData()) return false;
    const int replaced = last < first ? 0 : last - first + 1;
    // Fewer points than replaced would leave stale ones behind.
    if (newCount < replaced || (newCount > 0 && !points)) return false;
    const int extra = newCount - replaced;
    if (extra > 0) {
        const int nk = m_knots.KnotCount();
        const int l = std::clamp(knotIndex, 0, nk);
        const double* u = m_knots.Knots();
        if (!std::isfinite(knotValue) || knotValue == KAM_UNSET_VALUE) return false;
        if (l < nk && !(u[l] >= knotValue)) return false;
        if (l > 0 && !(u[l - 1] <= knotValue)) return false;
        if ((l < nk && u[l] == knotValue && m_knots.KnotMultiplicity(l) + extra > p) ||
            (l > 0 && u[l - 1] == knotValue && m_knots.KnotMultiplicity(l - 1) + extra > p))
            return false;
        std::vector<double> knots(u, u + nk);
        knots.insert(knots.begin() + l, extra, knotValue);
        const int64_t tail = int64_t(c - 1 - last) * stride;
        std::vector<double> moved(m_values.get() + int64_t(last + 1) * stride, m_values.get() + int64_t(last + 1) * stride + tail);
        const KAM_KnotVector oldKnots = m_knots;
        m_count = c + extra;
        if (!AllocateStorage() || !m_knots.SetKnots(knots.data(), int(knots.size()))) {
            m_count = c;
            AllocateStorage();
            m_knots = oldKnots;
            return false;
        }
        std::copy(moved.begin(), moved.end(), m_values.get() + int64_t(last + 1 + extra) * stride);
    }
    std::copy(points, points + int64_t(newCount) * stride, m_values.get() + int64_t(first) * stride);
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::RaiseKnotMultiplicity(int knotIndex, int copies, bool relaxed) {
    const int p = m_degree;
    if (copies < 0 || copies >= p || !HasEvaluationData() || !m_knots.IsValid(relaxed)) return false;
    const int m = m_knots.KnotMultiplicity(knotIndex);
    if (m == KAM_KnotVector::kOutside || copies + m > p) return false;
    if (copies == 0) return true;
    const double t = m_knots.Knot(knotIndex);
    if (!GrowScratch(2, (p + copies - 1) * m_stride)) return false;
    int span = 0;
    const int k = ComputeKnotInsertion(t, copies, span, m_scratch[2].get());
    if (k < 0) return false;
    if (k == 0) return true;
    return ReplaceControlPoints(span - p + 1, span - 1, k + p - 1, m_scratch[2].get(), span, t);
}

// Keeps control points [from, from + count) and knots [knotFrom, knotFrom + degree + count - 1).
bool KAM_NurbsCurveBase::KeepRange(int from, int count, int knotFrom) {
    const int stride = m_stride;
    std::vector<double> values(m_values.get() + int64_t(from) * stride, m_values.get() + int64_t(from + count) * stride);
    const double* u = m_knots.Knots();
    std::vector<double> knots(u + knotFrom, u + knotFrom + m_degree + count - 1);
    m_count = count;
    if (!AllocateStorage() || !m_knots.SetKnots(knots.data(), int(knots.size()))) return false;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::ClampEnd(int side) {
    if (side != 0 && side != 1 && side != -1) return true;
    if (!IsValid()) return false;
    const int p = m_degree;
    if (side != 0) {
        const int c = m_count;
        const int raise = p - m_knots.KnotMultiplicity(c - 1);
        if (raise > 0) {
            if (!RaiseKnotMultiplicity(c - 1, raise, false)) return false;
            if (!KeepRange(0, m_count - raise, 0)) return false;
        }
    }
    if (side != 1) {
        const int raise = p - m_knots.KnotMultiplicity(p - 1);
        if (raise > 0) {
            if (!RaiseKnotMultiplicity(p - 1, raise, false)) return false;
            if (!KeepRange(raise, m_count - raise, raise)) return false;
        }
    }
    return true;
}

bool KAM_NurbsCurveBase::IsSingleBezierSpan() const {
    return HasEvaluationData() && m_knots.SpanCount() == 1 && m_knots.IsClamped(-1);
}

bool KAM_NurbsCurveBase::ReverseControlPoints() {
    if (!HasEvaluationData()) return false;
    const int stride = m_stride;
    double* v = m_values.get();
    for (int i = 0, j = m_count - 1; i < j; ++i, --j)
        std::swap_ranges(v + int64_t(i) * stride, v + int64_t(i + 1) * stride, v + int64_t(j) * stride);
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::Reverse() {
    if (!IsValid() || !m_knots.Reverse()) return false;
    return ReverseControlPoints();
}

bool KAM_NurbsCurveBase::EvaluateBlossom(const KAM_NurbsCurveBase& engine, const double* arguments, int span,
                                         double* out) {
    const int p = engine.m_degree, stride = engine.m_stride;
    if (!engine.HasEvaluationData() || !arguments || !out || span < p || span >= engine.m_count) return false;
    const double* u = engine.m_knots.Knots();
    std::unique_ptr<double[]> work(new (std::nothrow) double[int64_t(p + 1) * stride]);
    if (!work) return false;
    std::copy(engine.m_values.get() + int64_t(span - p) * stride, engine.m_values.get() + int64_t(span + 1) * stride,
              work.get());
    for (int i = 1; i <= p; ++i) {
        const double x = arguments[i - 1];
        for (int j = span; j >= span + i - p; --j) {
            const double denominator = u[j + p - i] - u[j - 1];
            const double alpha = denominator != 0.0 ? (x - u[j - 1]) / denominator : 0.0;
            double* right = work.get() + int64_t(j - (span - p)) * stride;
            const double* left = right - stride;
            for (int c = 0; c < stride; ++c) right[c] = (1.0 - alpha) * left[c] + alpha * right[c];
        }
    }
    std::copy(work.get() + int64_t(p) * stride, work.get() + int64_t(p + 1) * stride, out);
    return true;
}

bool KAM_NurbsCurveBase::ChangeEndWeights(double w0, double w1, double& factor) {
    factor = 1.0;
    if (!IsValid() || !m_rational || !m_knots.IsClamped(-1) || !(w0 > 0.0) || !(w1 > 0.0) || !std::isfinite(w0) ||
        !std::isfinite(w1))
        return false;
    const double a = Weight(0), b = Weight(m_count - 1);
    if (!(a > 0.0) || !(b > 0.0)) return false;
    if (a == w0 && b == w1) return true;
    const int p = m_degree, n = m_knots.KnotCount();
    const double e = std::pow((w1 / b) / (w0 / a), 1.0 / p);
    const KAM_Interval domain = Domain();
    const double m = domain.t0, l = domain.t1;
    std::vector<double> knots(n), f(n);
    const double* u = m_knots.Knots();
    for (int i = 0; i < n; ++i) {
        // The ends map onto themselves exactly.
        const double x = u[i];
        const double mapped =
            x == m ? m : (x == l ? l : ((x - m) * l / e + (l - x) * m) / ((l - x) + (x - m) / e));
        knots[i] = mapped;
        f[i] = ((mapped - m) * e + (l - mapped)) / (l - m);
    }
    std::vector<double> weights(m_count);
    for (int i = 0; i < m_count; ++i) {
        double product = (w0 / a) * Weight(i);
        for (int j = 0; j < p; ++j) product *= f[i + j];
        if (!(product > 0.0) || !std::isfinite(product)) return false;
        weights[i] = product;
    }
    const KAM_KnotVector oldKnots = m_knots;
    if (!m_knots.SetKnots(knots.data(), n)) {
        m_knots = oldKnots;
        return false;
    }
    for (int i = 0; i < m_count; ++i) SetWeight(i, weights[i]);
    factor = e;
    InvalidateCache();
    return true;
}
