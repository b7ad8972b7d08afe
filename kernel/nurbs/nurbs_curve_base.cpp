// KAM_NurbsCurveBase: storage, control values and evaluation; also _io, _knots and _trim.cpp.
#include "kernel/nurbs/nurbs_curve_base.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>
#include <cmath>
#include <cstdint>
#include <new>

#include "kernel/base/matrix3x3.h"
#include "kernel/base/xform.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/thread_scratch.h"

namespace {

constexpr int kMaxDegree = KAM_KnotVector::kMaxDegree;
// Evaluators unrolled for degrees 1 .. 7 and strides 1 .. 4; a general one for the rest.
constexpr int kUnrolledDegrees = 7;
constexpr int kUnrolledStrides = 4;

}  // namespace

uint64_t KAM_NurbsCurveBase::FreshGenerationBase() {
    static std::atomic<uint64_t> engines{0};
    return engines.fetch_add(1, std::memory_order_relaxed) << 32;
}

KAM_NurbsCurveBase::KAM_NurbsCurveBase(int dimension, int degree, int count, bool rational)
    : m_degree(degree), m_count(count), m_rational(rational), m_dimension(dimension) {
    (void)AllocateStorage();  // without storage the engine has no evaluation data, which IsValid reports
}

KAM_NurbsCurveBase::KAM_NurbsCurveBase(const KAM_NurbsCurveBase& other) { *this = other; }

KAM_NurbsCurveBase& KAM_NurbsCurveBase::operator=(const KAM_NurbsCurveBase& other) {
    if (this == &other) return *this;
    m_dimension = other.m_dimension;
    m_degree = other.m_degree;
    m_count = other.m_count;
    m_rational = other.m_rational;
    m_stride = other.m_stride;
    m_tolerance = other.m_tolerance;
    m_knots = other.m_knots;
    InvalidateCache();
    const int64_t n = int64_t(m_count) * m_stride;
    if (other.m_values && n > 0 && n <= other.m_capacity && ReserveControlValues(int(n)))
        std::copy(other.m_values.get(), other.m_values.get() + n, m_values.get());
    return *this;
}

KAM_NurbsCurveBase::~KAM_NurbsCurveBase() { FreeStorage(); }

void KAM_NurbsCurveBase::FreeStorage() {
    m_values.reset();
    m_capacity = 0;
    m_cacheFilled.store(false, std::memory_order_relaxed);
    m_cache.reset();
    ++m_generation;
    for (int i = 0; i < 4; ++i) {
        m_scratch[i].reset();
        m_scratchCapacity[i] = 0;
    }
}

void KAM_NurbsCurveBase::InvalidateCache() {
    ++m_generation;
    m_cacheFilled.store(false, std::memory_order_relaxed);
    if (m_cache) m_cache->Invalidate();
}

bool KAM_NurbsCurveBase::FillCache() const {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (m_cacheFilled.load(std::memory_order_relaxed)) return true;  // another thread came first
    if (!m_cache) {
        m_cache.reset(new (std::nothrow) KAM_DerivativeNetCache(this));
        if (!m_cache) return false;
    }
    // Every order at once: growing the nets later would move them under a reading thread.
    if (!m_cache->Build(m_degree)) return false;
    // Without the reciprocals the triangle divides as it goes, with the same results.
    (void)m_cache->BuildReciprocals();
    m_fastCubic = m_degree == 3 && m_stride == 3 && !m_rational && HasEvaluationData() && m_cache->HasReciprocals() &&
                  m_cache->Order() >= 2;
    m_tableStride = BuildSpanTable();
    m_cacheFilled.store(true, std::memory_order_release);
    return true;
}

bool KAM_NurbsCurveBase::ReserveControlValues(int n) {
    if (n < 0) return false;
    if (m_values && m_capacity >= n) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n > 0 ? n : 1]);
    if (!grown) {
        m_values.reset();
        m_capacity = 0;
        InvalidateCache();
        return false;
    }
    const int keep = m_values ? std::min(m_capacity, n) : 0;
    std::copy(m_values.get(), m_values.get() + keep, grown.get());
    for (int i = keep; i < n; ++i)
        grown[i] = (m_rational && m_stride > 0 && (i + 1) % m_stride == 0) ? 1.0 : KAM_UNSET_VALUE;
    m_values = std::move(grown);
    m_capacity = n;
    return true;
}

bool KAM_NurbsCurveBase::AllocateStorage() {
    const int64_t stride = int64_t(m_dimension) + (m_rational ? 1 : 0);
    const int64_t size = stride * m_count;
    if (m_degree < 1 || m_degree > kMaxDegree || m_count <= m_degree || m_dimension < 1 || size > INT32_MAX) {
        m_knots = KAM_KnotVector();
        return false;
    }
    m_stride = int(stride);
    if (!ReserveControlValues(int(size))) {
        m_knots = KAM_KnotVector();
        return false;
    }
    for (int i = int(size); i < m_capacity; ++i)
        m_values[i] = (m_rational && (i + 1) % m_stride == 0) ? 1.0 : KAM_UNSET_VALUE;
    InvalidateCache();
    m_knots.SetDegree(m_degree);
    m_knots.SetCount(m_count);
    if (!m_knots.Allocate()) {
        m_knots = KAM_KnotVector();
        return false;
    }
    return true;
}

bool KAM_NurbsCurveBase::IsValid() const {
    return m_dimension > 0 && m_degree >= 1 && m_degree <= kMaxDegree && m_degree < m_count &&
           m_stride == m_dimension + (m_rational ? 1 : 0) && int64_t(m_capacity) >= int64_t(m_count) * m_stride &&
           m_values && m_knots.Degree() == m_degree && m_knots.Count() == m_count && m_knots.IsValid(false);
}

bool KAM_NurbsCurveBase::GrowScratchSlow(int which, int n) {
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n > 0 ? n : 1]);
    if (!grown) {
        m_scratch[which].reset();
        m_scratchCapacity[which] = 0;
        return false;
    }
    const int keep = m_scratch[which] ? std::min(m_scratchCapacity[which], n) : 0;
    std::copy(m_scratch[which].get(), m_scratch[which].get() + keep, grown.get());
    std::fill(grown.get() + keep, grown.get() + n, KAM_UNSET_VALUE);
    m_scratch[which] = std::move(grown);
    m_scratchCapacity[which] = n;
    return true;
}

bool KAM_NurbsCurveBase::SetCV(int i, const double* point) {
    if (i < 0 || i >= m_count || !point || !m_values || int64_t(m_capacity) < int64_t(m_count) * m_stride) return false;
    for (int x = 0; x < m_dimension; ++x)
        if (!KAM_IsNumber(point[x])) return false;
    double* cv = m_values.get() + int64_t(i) * m_stride;
    const double w = m_rational ? cv[m_dimension] : 1.0;
    for (int x = 0; x < m_dimension; ++x) cv[x] = point[x] * w;
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::GetCV(int i, double* point) const {
    if (i < 0 || i >= m_count || !point || !m_values || int64_t(m_capacity) < int64_t(m_count) * m_stride) return false;
    const double* cv = m_values.get() + int64_t(i) * m_stride;
    if (m_rational) {
        const double w = cv[m_dimension];
        if (w == 0.0) return false;
        const double inverse = 1.0 / w;
        for (int x = 0; x < m_dimension; ++x) point[x] = cv[x] * inverse;
    } else {
        for (int x = 0; x < m_dimension; ++x) point[x] = cv[x];
    }
    return true;
}

double KAM_NurbsCurveBase::Weight(int i) const {
    if (!m_rational || !m_values) return 1.0;
    if (i < 0 || i >= m_count || int64_t(m_capacity) < int64_t(m_count) * m_stride) return KAM_UNSET_VALUE;
    return m_values[int64_t(i) * m_stride + m_dimension];
}

void KAM_NurbsCurveBase::GetWeights(KAM_Array<double>& weights) const {
    weights.SetCount(std::max(m_count, 0));
    for (int i = 0; i < weights.GetCount(); ++i) weights[i] = Weight(i);
}

bool KAM_NurbsCurveBase::Transform(const KAM_Xform& xform) {
    if (!IsValid() || m_dimension != 3) return false;
    const int64_t size = int64_t(m_count) * m_stride;
    std::unique_ptr<double[]> mapped(new (std::nothrow) double[size]);
    if (!mapped) return false;
    for (int i = 0; i < m_count; ++i)
        xform.TransformHomogeneous(m_stride, m_values.get() + int64_t(i) * m_stride,
                                   mapped.get() + int64_t(i) * m_stride);
    m_values = std::move(mapped);
    m_capacity = int(size);
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::Transform2d(const KAM_Matrix3x3& matrix) {
    if (!IsValid() || m_dimension != 2) return false;
    for (int i = 0; i < m_count; ++i) {
        double* cv = m_values.get() + int64_t(i) * m_stride;
        ApplyAffineMap(matrix, m_stride, cv, cv);
    }
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::SetWeight(int i, double w) {
    if (!m_rational || !m_values || !KAM_IsNumber(w) || !(w > 0.0)) return false;
    if (i < 0 || i >= m_count || int64_t(m_capacity) < int64_t(m_count) * m_stride) return false;
    double* cv = m_values.get() + int64_t(i) * m_stride;
    const double old = cv[m_dimension];
    if (old == 0.0 || !KAM_IsNumber(old)) return false;
    const double scale = w / old;
    for (int x = 0; x < m_dimension; ++x) cv[x] *= scale;
    cv[m_dimension] = w;
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::SetRational(bool rational) {
    if (rational == m_rational) return true;
    const int d = m_dimension;
    if (!m_values || m_count <= 0 || d <= 0 || int64_t(m_capacity) < int64_t(m_count) * m_stride) {
        m_rational = rational;
        m_stride = d + (rational ? 1 : 0);
        InvalidateCache();
        return true;
    }
    if (rational) {
        const int64_t size = int64_t(m_count) * (d + 1);
        if (size > INT32_MAX) return false;
        // Grown before the flag changes, so the new cells are plain unset values, overwritten below.
        if (!ReserveControlValues(int(size))) return false;
        double* v = m_values.get();
        for (int i = m_count - 1; i >= 0; --i) {
            for (int x = d - 1; x >= 0; --x) v[int64_t(i) * (d + 1) + x] = v[int64_t(i) * d + x];
            v[int64_t(i) * (d + 1) + d] = 1.0;
        }
        m_stride = d + 1;
    } else {
        double* v = m_values.get();
        for (int i = 0; i < m_count; ++i) {
            const double* from = v + int64_t(i) * (d + 1);
            double* to = v + int64_t(i) * d;
            const double w = from[d];
            // A zero weight or one of exactly 1 is copied without division.
            const double inverse = w != 0.0 ? 1.0 / w : 1.0;
            const bool divide = w != 0.0 && inverse != 1.0;
            for (int x = 0; x < d; ++x) to[x] = divide ? from[x] * inverse : from[x];
        }
        m_stride = d;
    }
    m_rational = rational;
    InvalidateCache();
    return true;
}

KAM_Interval KAM_NurbsCurveBase::Domain() const { return m_knots.Domain(); }

KAM_Interval KAM_NurbsCurveBase::SpanInterval(int i) const { return m_knots.SpanInterval(i); }

int KAM_NurbsCurveBase::KnotMultiplicityAt(double t) const {
    const KAM_Interval domain = Domain();
    if (!KAM_IsSet(domain.t0) || !KAM_IsSet(domain.t1) || !KAM_IsSet(t) || std::isnan(t)) return kOutsideDomain;
    if (t < domain.Min() || t > domain.Max()) return kOutsideDomain;
    const int n = m_knots.KnotCount();
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (m_knots.Knots()[i] == t) ++count;
    return count;
}

bool KAM_NurbsCurveBase::IsEqual(const KAM_NurbsCurveBase& other, double tolerance) const {
    if (m_rational != other.m_rational || m_dimension != other.m_dimension || !m_knots.Compare(other.m_knots))
        return false;
    const int64_t n = int64_t(m_count) * m_stride;
    if (!m_values || !other.m_values || n > m_capacity || n > other.m_capacity) return false;
    for (int64_t i = 0; i < n; ++i)
        if (!(std::fabs(m_values[i] - other.m_values[i]) <= tolerance)) return false;
    return true;
}

bool KAM_NurbsCurveBase::ApplyQuotientRule(int dimension, int n, const double* h, double* out) {
    return kam_bspline::QuotientRule(dimension, false, n, h, out);
}

namespace {

// De Casteljau on one segment with the raw j-th derivative taken, as the j-th forward difference of
// the j + 1 points left after p - j steps, when j <= n. D and S fix degree and stride when
// positive; then the work areas are on the stack and `work` is not used.
template <int D, int S>
void BezierSegment(const double* points, int runtimeStride, int runtimeDegree, double a, double b, double v, int n,
                   double* out, double* work) {
    const int p = D > 0 ? D : runtimeDegree;
    const int stride = S > 0 ? S : runtimeStride;
    constexpr int kLocal = (D > 0 && S > 0) ? (D + 1) * S : 1;
    double localPoints[kLocal], localDiff[kLocal];
    double* pts = (D > 0 && S > 0) ? localPoints : work;
    double* diff = (D > 0 && S > 0) ? localDiff : work + int64_t(p + 1) * stride;
    for (int x = 0; x < (p + 1) * stride; ++x) pts[x] = points[x];
    if (n == 0) {
        // The point alone: plain de Casteljau, which unrolls completely for fixed D and S.
        for (int j = p; j > 0; --j)
            for (int k = 0; k < j; ++k)
                for (int x = 0; x < stride; ++x)
                    pts[k * stride + x] = a * pts[k * stride + x] + b * pts[(k + 1) * stride + x];
        for (int x = 0; x < stride; ++x) out[x] = pts[x];
        return;
    }
    for (int i = 0; i < p; ++i) {
        const int j = p - i;
        if (n >= j) {
            for (int x = 0; x < (j + 1) * stride; ++x) diff[x] = pts[x];
            for (int level = 0; level < j; ++level)
                for (int k = 0; k < j - level; ++k)
                    for (int x = 0; x < stride; ++x)
                        diff[k * stride + x] = (diff[(k + 1) * stride + x] - diff[k * stride + x]) * v;
            double factor = 1.0;
            for (int f = 0; f < j; ++f) factor *= p - f;
            for (int x = 0; x < stride; ++x) out[j * stride + x] = diff[x] * factor;
        }
        for (int k = 0; k < j; ++k)
            for (int x = 0; x < stride; ++x)
                pts[k * stride + x] = a * pts[k * stride + x] + b * pts[(k + 1) * stride + x];
    }
    for (int x = 0; x < stride; ++x) out[x] = pts[x];
    for (int j = p + 1; j <= n; ++j)
        for (int x = 0; x < stride; ++x) out[j * stride + x] = 0.0;
}

using SegmentEvaluator = void (*)(const double*, int, int, double, double, double, int, double*, double*);

template <int D, int... S>
constexpr std::array<SegmentEvaluator, kUnrolledStrides> SegmentStrideRow(std::integer_sequence<int, S...>) {
    return {&BezierSegment<D, S + 1>...};
}
template <int... D>
constexpr std::array<std::array<SegmentEvaluator, kUnrolledStrides>, kUnrolledDegrees> SegmentTable(
    std::integer_sequence<int, D...>) {
    return {SegmentStrideRow<D + 1>(std::make_integer_sequence<int, kUnrolledStrides>())...};
}
constexpr auto kSegmentEvaluators = SegmentTable(std::make_integer_sequence<int, kUnrolledDegrees>());

}  // namespace

// Interpolation weights of the lower and the upper end at t, from the nearer end for accuracy and
// exactly 0 and 1 within the tolerance of an end.
inline void SegmentWeights(double lo, double hi, double v, double t, double tolerance, double& a, double& b) {
    if (std::fabs(t - hi) <= tolerance) {
        a = 0.0;
        b = 1.0;
    } else if (std::fabs(t - lo) <= tolerance) {
        a = 1.0;
        b = 0.0;
    } else {
        // Both forms, then a select: which half t lies in is a coin toss for the branch predictor.
        const double lowerWeight = (hi - t) * v, upperWeight = (t - lo) * v;
        const bool lowerHalf = t <= 0.5 * (lo + hi);
        a = lowerHalf ? lowerWeight : 1.0 - upperWeight;
        b = lowerHalf ? 1.0 - lowerWeight : upperWeight;
    }
}

bool KAM_NurbsCurveBase::EvaluateBezierSegment(const double* points, int stride, int degree,
                                               const KAM_Interval& interval, double t, int n, double* out,
                                               double tolerance, double* work) {
    if (!points || !out || stride <= 0 || degree < 0 || degree > kMaxDegree || n < 0) return false;
    if (!KAM_IsSet(interval.t0) || !KAM_IsSet(interval.t1) || !KAM_IsSet(t) || std::isnan(t)) return false;
    const int p = degree;
    const bool unrolled = p >= 1 && p <= kUnrolledDegrees && stride <= kUnrolledStrides;
    std::unique_ptr<double[]> owned;
    if (!work && !unrolled) {
        owned.reset(new (std::nothrow) double[2 * int64_t(p + 1) * stride]);
        if (!owned) return false;
        work = owned.get();
    }
    tolerance = KAM_DEFAULT_TOLERANCE_RULE.Apply(tolerance);
    const double lo = interval.Min(), hi = interval.Max();
    const double length = std::fabs(interval.t1 - interval.t0);
    const double v = 1.0 / length;
    double a, b;
    SegmentWeights(lo, hi, v, t, tolerance, a, b);
    const SegmentEvaluator evaluate = unrolled ? kSegmentEvaluators[p - 1][stride - 1] : &BezierSegment<0, 0>;
    evaluate(points, stride, p, a, b, v, n, out, work);
    return true;
}

bool KAM_NurbsCurveBase::EvaluateRationalBezierSegment(const double* points, int dimension, int degree,
                                                       const KAM_Interval& interval, double t, int n, double* out,
                                                       double tolerance, double* homogeneous, double* work) {
    if (dimension <= 0 || n < 0 || !out) return false;
    std::unique_ptr<double[]> owned;
    if (!homogeneous) {
        owned.reset(new (std::nothrow) double[int64_t(n + 1) * (dimension + 1)]);
        if (!owned) return false;
        homogeneous = owned.get();
    }
    if (!EvaluateBezierSegment(points, dimension + 1, degree, interval, t, n, homogeneous, tolerance, work))
        return false;
    return ApplyQuotientRule(dimension, n, homogeneous, out);
}

namespace {

// Sum of basis values times control values; S > 0 fixes the stride at compile time.
template <int S>
inline void CombinePoints(const double* basis, int count, const double* points, int runtimeStride, double* out) {
    if constexpr (S > 0) {
        // Summed in registers: out may alias the points for all the compiler knows, which would
        // make every partial sum a store and a reload.
        double sum[S];
        for (int x = 0; x < S; ++x) sum[x] = basis[0] * points[x];
        for (int k = 1; k < count; ++k) {
            const double b = basis[k];
            const double* q = points + k * S;
            for (int x = 0; x < S; ++x) sum[x] += b * q[x];
        }
        for (int x = 0; x < S; ++x) out[x] = sum[x];
        return;
    }
    const int stride = S > 0 ? S : runtimeStride;
    for (int x = 0; x < stride; ++x) out[x] = basis[0] * points[x];
    for (int k = 1; k < count; ++k) {
        const double b = basis[k];
        const double* q = points + k * stride;
        for (int x = 0; x < stride; ++x) out[x] += b * q[x];
    }
}

// Point and derivatives 1 .. n in span s: the basis triangle on the stack, the point from the
// control values, derivative i from block i of the derivative nets and the lower-degree row i.
// D and S fix degree and stride at compile time when positive.
// The derivative nets and knot reciprocals of one span, computed as KAM_DerivativeNetCache computes
// those of the whole curve (the same operations in the same order), so that an evaluation from them
// gives the cached evaluation's values while building nothing of the curve. Orders up to 3, strides
// up to 4.
struct SpanNets {
    static constexpr int kMaxOrder = 3;
    static constexpr int kMaxStride = 4;
    double reciprocals[kMaxDegree * (kMaxDegree + 1) / 2];
    double nets[kMaxOrder * (kMaxDegree + 1) * kMaxStride];
    int blockSize = 0;
    // Span s of degree p (first control point s - p), orders 1 .. order.
    void Build(const double* k, const double* cv, int p, int stride, int s, int order) {
        kam_bspline::BasisReciprocals<double>(kam_bspline::SpanKnots{k, s}, 1, p, reciprocals);
        blockSize = (p + 1) * stride;
        const int first = s - p;
        for (int i = 1; i <= order && i <= p; ++i) {
            double* target = nets + (i - 1) * blockSize;
            for (int j = first; j <= first + p - i; ++j) {
                const double difference = k[j + p] - k[j + i - 1];
                const double* a = i == 1 ? cv + int64_t(j) * stride : nets + (i - 2) * blockSize + (j - first) * stride;
                double* q = target + (j - first) * stride;
                if (difference != 0.0) {
                    for (int x = 0; x < stride; ++x) q[x] = (a[stride + x] - a[x]) / difference;
                } else {
                    for (int x = 0; x < stride; ++x) q[x] = 0.0;
                }
            }
        }
    }
};

inline const double* SpanReciprocals(const KAM_DerivativeNetCache* cache, int d, int s) {
    return cache ? cache->ReciprocalsOfSpan(d, s) : nullptr;
}
inline const double* SpanReciprocals(const SpanNets* nets, int, int) { return nets->reciprocals; }
// Block i of the nets from the span's first control point on.
inline const double* NetPoints(const KAM_DerivativeNetCache* cache, int i, int first, int stride) {
    return cache->Block(i) + int64_t(first) * stride;
}
inline const double* NetPoints(const SpanNets* nets, int i, int, int) { return nets->nets + (i - 1) * nets->blockSize; }

template <int D, int S, class Nets = KAM_DerivativeNetCache>
inline void EvaluateSpan(const double* k, int s, double t, int p, int runtimeStride, const double* cv,
                         const Nets* cache, int n, double* out) {
    const int d = D > 0 ? D : p;
    const int stride = S > 0 ? S : runtimeStride;
    const int w = d + 1;
    constexpr int kTable = D > 0 ? (D + 1) * (D + 1) : (kMaxDegree + 1) * (kMaxDegree + 1);
    double table[kTable];
    kam_bspline::BasisTriangle<D>(k, s, t, table, d, SpanReciprocals(cache, d, s));
    const int first = s - d;
    CombinePoints<S>(table, w, cv + int64_t(first) * stride, stride, out);
    double factor = 1.0;
    for (int i = 1; i <= n; ++i) {
        double* o = out + i * stride;
        if (i > d) {
            for (int x = 0; x < stride; ++x) o[x] = 0.0;
            continue;
        }
        factor *= d - i + 1;
        CombinePoints<S>(table + i * (w + 1), w - i, NetPoints(cache, i, first, stride), stride, o);
        for (int x = 0; x < stride; ++x) o[x] *= factor;
    }
}

using SpanEvaluator = void (*)(const double*, int, double, int, int, const double*, const KAM_DerivativeNetCache*, int,
                               double*);

template <int D, int... S>
constexpr std::array<SpanEvaluator, kUnrolledStrides> StrideRow(std::integer_sequence<int, S...>) {
    return {&EvaluateSpan<D, S + 1>...};
}
template <int... D>
constexpr std::array<std::array<SpanEvaluator, kUnrolledStrides>, kUnrolledDegrees> EvaluatorTable(
    std::integer_sequence<int, D...>) {
    return {StrideRow<D + 1>(std::make_integer_sequence<int, kUnrolledStrides>())...};
}
constexpr auto kSpanEvaluators = EvaluatorTable(std::make_integer_sequence<int, kUnrolledDegrees>());

using LocalSpanEvaluator = void (*)(const double*, int, double, int, int, const double*, const SpanNets*, int, double*);
template <int D, int... S>
constexpr std::array<LocalSpanEvaluator, SpanNets::kMaxStride> LocalStrideRow(std::integer_sequence<int, S...>) {
    return {&EvaluateSpan<D, S + 1, SpanNets>...};
}
template <int... D>
constexpr std::array<std::array<LocalSpanEvaluator, SpanNets::kMaxStride>, kUnrolledDegrees> LocalEvaluatorTable(
    std::integer_sequence<int, D...>) {
    return {LocalStrideRow<D + 1>(std::make_integer_sequence<int, SpanNets::kMaxStride>())...};
}
constexpr auto kLocalSpanEvaluators = LocalEvaluatorTable(std::make_integer_sequence<int, kUnrolledDegrees>());

}  // namespace

bool KAM_NurbsCurveBase::EvaluateHomogeneousInSpan(double t, int s, double* out, int n) {
    const int p = m_degree;
    if (s < p || s > m_count - 1) return false;
    if (!m_cacheFilled.load(std::memory_order_acquire) && !FillCache()) return false;
    // Space cubics, the commonest curves, are called directly so that the evaluator inlines here.
    if (p == 3 && m_stride == 3) {
        EvaluateSpan<3, 3>(m_knots.Knots(), s, t, p, m_stride, m_values.get(), m_cache.get(), n, out);
        return true;
    }
    const SpanEvaluator evaluate = (p <= kUnrolledDegrees && m_stride <= kUnrolledStrides)
                                       ? kSpanEvaluators[p - 1][m_stride - 1]
                                       : &EvaluateSpan<0, 0>;
    evaluate(m_knots.Knots(), s, t, p, m_stride, m_values.get(), m_cache.get(), n, out);
    return true;
}

bool KAM_NurbsCurveBase::EvaluateHomogeneousOnData(const double* knots, const double* values, int degree, int stride,
                                                   int span, double t, int n, double* out) {
    const int p = degree;
    if (p < 1 || p > kMaxDegree || stride < 1 || stride > SpanNets::kMaxStride || n < 0 || n > SpanNets::kMaxOrder)
        return false;
    SpanNets nets;
    nets.Build(knots, values, p, stride, span, n);
    // The dispatch of EvaluateHomogeneousInSpan, so that each degree and stride takes the same body.
    if (p == 3 && stride == 3) {
        EvaluateSpan<3, 3, SpanNets>(knots, span, t, p, stride, values, &nets, n, out);
        return true;
    }
    const LocalSpanEvaluator evaluate =
        p <= kUnrolledDegrees ? kLocalSpanEvaluators[p - 1][stride - 1] : &EvaluateSpan<0, 0, SpanNets>;
    evaluate(knots, span, t, p, stride, values, &nets, n, out);
    return true;
}

bool KAM_NurbsCurveBase::EvaluateHomogeneous(double t, double* out, int n, int side) {
    if (n < 0 || !out || !HasEvaluationData()) return false;
    // Only the span is looked up here; the basis is built on the stack in it, so that threads
    // sharing the curve write nothing of it.
    const int span = m_knots.BasisSpan(t, side);
    if (span == KAM_KnotVector::kNoSpan) return false;
    // Outside the domain the basis is all zeros: the point and its derivatives are zero vectors.
    if (span == KAM_KnotVector::kOffDomain) {
        std::fill(out, out + (int64_t(n) + 1) * m_stride, 0.0);
        return true;
    }
    return EvaluateHomogeneousInSpan(t, span, out, n);
}

bool KAM_NurbsCurveBase::EvaluateRational(double t, double* out, int n, int side) {
    if (n < 0 || !out) return false;
    // Without weights the stored values are the Euclidean ones; the quotient rule would read a
    // weight after each of them.
    if (!m_rational) return EvaluateHomogeneous(t, out, n, side);
    // The homogeneous values on the stack up to 32 derivatives of a space curve, else in the
    // thread's own buffer: never in the curve's.
    constexpr int kLocal = (32 + 1) * 4;
    double local[kLocal];
    double* h = kam_scratch::StackOrThreadScratch(local, kLocal, 2, (int64_t(n) + 1) * m_stride);
    if (!h || !EvaluateHomogeneous(t, h, n, side)) return false;
    return ApplyQuotientRule(m_dimension, n, h, out);
}

bool KAM_NurbsCurveBase::EvaluateGeneral(double t, int span, double* out, int n) {
    if (!m_rational) return EvaluateHomogeneousInSpan(t, span, out, n);
    // The homogeneous values are the caller's alone, never the curve's: on the stack up to 32
    // derivatives of a space curve, beyond that in a buffer each thread keeps, so that threads
    // sharing one curve write nothing in common.
    constexpr int kLocal = (32 + 1) * 4;
    double local[kLocal];
    double* h = kam_scratch::StackOrThreadScratch(local, kLocal, 2, (int64_t(n) + 1) * m_stride);
    if (!h || !EvaluateHomogeneousInSpan(t, span, h, n)) return false;
    if (n > 0) return ApplyQuotientRule(m_dimension, n, h, out);
    // The point alone: one division by the weight.
    const double w = h[m_dimension];
    if (w == 0.0) return false;
    const double inverse = 1.0 / w;
    for (int x = 0; x < m_dimension; ++x) out[x] = h[x] * inverse;
    return true;
}

namespace {

// The span of t among knots k of degree p and count c, t snapped within tol to the domain end or
// knot it lies at; side 1 takes the span above a knot. kOutsideDomain where evaluation fails.
// Always inlined: on the cubic fast path the call costs as much as the checks.
__attribute__((always_inline)) inline int LocateSpanIn(const double* k, int p, int c, double tol, double& t, int side) {
    const int nk = p + c - 1;
    const double a = k[p - 1], b = k[c - 1];
    // Written so that NaN fails every comparison: unset or NaN ends, an unset or NaN t, and t
    // outside the domain by more than the tolerance all answer kOutsideDomain.
    if (!(a < b) || b == KAM_UNSET_VALUE || t == KAM_UNSET_VALUE || !(t >= a - tol && t <= b + tol))
        return KAM_NurbsCurveBase::kOutsideDomain;
    if (std::fabs(t - a) <= tol) {
        t = a;
        return p;
    }
    if (std::fabs(t - b) <= tol) {
        t = b;
        return c - 1;
    }
    // The first knot at or above t - tol after the start run: h in [p, c-1], k[h-1] < t - tol <=
    // k[h]; knot c - 1 lies above t - tol, so it ends the search.
    const int h = int(kam_bspline::FirstNotBelow(k + p, k + c - 1, t - tol) - k);
    const double g = k[h];
    if (std::fabs(t - g) <= tol) {
        t = g;
        if (side == 1) {
            // The span above g starts after g's run.
            int next = h;
            while (next + 1 < nk && k[next + 1] == g) ++next;
            ++next;
            return next > c - 1 ? KAM_NurbsCurveBase::kOutsideDomain : next;  // only disordered knots pass c - 1
        }
    }
    // The span below g: knot h-1 < t <= knot h.
    return h;
}

}  // namespace

namespace {

// Point and derivatives 1 .. 3 of a polynomial cubic of stride S at both knots of span s, one in
// each lane of a register pair: each lane repeats EvaluateSpan's arithmetic in its order, so the
// values are its values bit for bit at half the instructions. blocks are the derivative nets 1 .. 3.
template <int S>
void SpanEndDerivatives(const double* k, int s, const double* cv, const double* const* blocks,
                        const double* reciprocals, double* atA, double* atB) {
    using kam_bspline::Lanes2;
    constexpr int w = 4;
    Lanes2 r[6];
    for (int i = 0; i < 6; ++i) r[i] = Lanes2{reciprocals[i], reciprocals[i]};
    Lanes2 table[w * (w + 1)];
    const Lanes2 t = {k[s - 1], k[s]};
    const auto cell = [&](int j, int c) -> Lanes2& { return table[(3 - j) * (w + 1) + c]; };
    kam_bspline::BasisTriangleFrom<3, Lanes2>(kam_bspline::SpanKnots{k, s}, t, 3, r, cell);
    const int first = s - 3;
    double factor = 1.0;
    for (int i = 0; i <= 3; ++i) {
        const Lanes2* basis = table + i * (w + 1);
        const double* points = (i == 0 ? cv : blocks[i - 1]) + int64_t(first) * S;
        Lanes2 sum[S];
        for (int x = 0; x < S; ++x) sum[x] = basis[0] * points[x];
        for (int c = 1; c < w - i; ++c)
            for (int x = 0; x < S; ++x) sum[x] += basis[c] * points[c * S + x];
        if (i > 0) {
            factor *= 3 - i + 1;
            for (int x = 0; x < S; ++x) sum[x] *= factor;
        }
        for (int x = 0; x < S; ++x) {
            atA[i * S + x] = sum[x][0];
            atB[i * S + x] = sum[x][1];
        }
    }
}

}  // namespace

int KAM_NurbsCurveBase::BuildSpanTable() const {
    m_cache->SetSpanTableBuilt(false);
    if (m_degree != 3 || m_rational || (m_stride != 2 && m_stride != 3) || !HasEvaluationData() ||
        m_cache->Order() < 3 || !m_cache->HasReciprocals())
        return 0;
    // Past the bound, or without memory, the basis path serves.
    if (!m_cache->SpanTable().Reserve(m_count - 3, m_stride)) return 0;
    m_cache->SetSpanTableBuilt(true);
    return m_stride;
}

void KAM_NurbsCurveBase::FillSpanRow(int s) const {
    KAM_CubicSpanTable& table = m_cache->SpanTable();
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (table.RowFilled(s - 3)) return;  // another thread came first
    const double* k = m_knots.Knots();
    const double* cv = m_values.get();
    double atA[4 * 3], atB[4 * 3];
    const double* const blocks[3] = {m_cache->Block(1), m_cache->Block(2), m_cache->Block(3)};
    // The ends of the span as the basis path evaluates them, so that knots give its values.
    const double a = k[s - 1], b = k[s];
    const double* reciprocals = m_cache->ReciprocalsOfSpan(3, s);
    if (m_stride == 3)
        SpanEndDerivatives<3>(k, s, cv, blocks, reciprocals, atA, atB);
    else
        SpanEndDerivatives<2>(k, s, cv, blocks, reciprocals, atA, atB);
    // At a knot of multiplicity 3 the curve passes through one control point; the kept
    // reciprocals would give it only to rounding (x (1 / x) need not be 1).
    if (k[s - 3] == a && k[s - 2] == a) std::copy(cv + int64_t(s - 3) * m_stride, cv + int64_t(s - 2) * m_stride, atA);
    if (k[s + 1] == b && k[s + 2] == b) std::copy(cv + int64_t(s) * m_stride, cv + int64_t(s + 1) * m_stride, atB);
    if (m_stride == 3)
        table.SetRow<3>(s - 3, a, b, atA, atB);
    else
        table.SetRow<2>(s - 3, a, b, atA, atB);
    table.MarkRowFilled(s - 3);
}

const KAM_CubicSpanTable* KAM_NurbsCurveBase::SpanTable(int span) const {
    if (!m_cacheFilled.load(std::memory_order_acquire) && !FillCache()) return nullptr;
    // Knots resized through a kept reference since the fill: the rows no longer match the spans.
    if (m_tableStride == 0 || m_knots.KnotCount() != m_count + 2 || span < 3 || span > m_count - 1) return nullptr;
    const KAM_CubicSpanTable* table = m_cache->BuiltSpanTable();
    if (table && !table->RowFilled(span - 3)) FillSpanRow(span);
    return table;
}

int KAM_NurbsCurveBase::LocateSpan(double& t, int side) const {
    if (!HasEvaluationData()) return kOutsideDomain;
    return LocateSpanIn(m_knots.Knots(), m_degree, m_count, m_tolerance, t, side);
}

// The point of a polynomial space cubic from a filled table row, the commonest call, apart from
// the full body and its frame; everything else, a row not yet filled included, takes the full
// body, which gives the same values here.
bool KAM_NurbsCurveBase::Evaluate(double t, double* out, int n, int side) {
    // Degree and count first: they let the compiler reduce KnotCount's checks to the capacity.
    if (n == 0 && out && m_cacheFilled.load(std::memory_order_acquire) && m_tableStride == 3 && m_knots.Degree() == 3 &&
        m_knots.Count() == m_count && m_knots.KnotCount() == m_count + 2) {
        double snapped = t;
        const int span = LocateSpanIn(m_knots.Knots(), 3, m_count, m_tolerance, snapped, side);
        if (span == kOutsideDomain) return false;
        const KAM_CubicSpanTable& table = m_cache->SpanTable();
        if (table.RowFilled(span - 3)) {
            table.Evaluate<3>(span - 3, snapped, 0, out);
            return true;
        }
    }
    return EvaluateOffTablePoint(t, out, n, side);
}

// Every span, complete Bezier segments included, is evaluated on the basis table: measured here it
// is about twice as fast as de Casteljau on the segment, and agrees with it to rounding. Kept out
// of line, so that its registers and frame stay off the table point path.
__attribute__((noinline)) bool KAM_NurbsCurveBase::EvaluateOffTablePoint(double t, double* out, int n, int side) {
    if (n < 0 || !out) return false;
    // Filled first, so that the first evaluation after an edit takes the same path as the rest.
    if (!m_cacheFilled.load(std::memory_order_acquire))
        (void)FillCache();  // failure leaves the general path, which reports it
    // Polynomial cubics: span search and a Horner step from the table, about the nearer knot.
    if (m_cacheFilled.load(std::memory_order_acquire) && m_tableStride != 0 && m_knots.KnotCount() == m_count + 2) {
        const double* k = m_knots.Knots();
        const int span = LocateSpanIn(k, 3, m_count, m_tolerance, t, side);
        if (span == kOutsideDomain) return false;
        const KAM_CubicSpanTable& table = m_cache->SpanTable();
        if (!table.RowFilled(span - 3)) FillSpanRow(span);
        const int stride = m_tableStride, upTo = n < 3 ? n : 3;
        // The point alone, the commonest call, with the derivative steps folded away.
        if (stride == 3 && n == 0)
            table.Evaluate<3>(span - 3, t, 0, out);
        else if (stride == 3)
            table.Evaluate<3>(span - 3, t, upTo, out);
        else
            table.Evaluate<2>(span - 3, t, upTo, out);
        if (n > 3) std::fill(out + 4 * stride, out + int64_t(n + 1) * stride, 0.0);
        return true;
    }
    // Polynomial space cubics, the commonest curves, in one body once their reciprocals and
    // derivative nets are built: the same span and arithmetic as the general path, fewer calls.
    // Every edit clears m_cacheFilled; the knot count guards the reads against knots resized
    // through a reference kept from before the fill.
    if (n <= 2 && m_cacheFilled.load(std::memory_order_acquire) && m_fastCubic && m_knots.KnotCount() == m_count + 2) {
        const double* k = m_knots.Knots();
        const int span = LocateSpanIn(k, 3, m_count, m_tolerance, t, side);
        if (span == kOutsideDomain) return false;
        EvaluateSpan<3, 3>(k, span, t, 3, 3, m_values.get(), m_cache.get(), n, out);
        return true;
    }
    const int span = LocateSpan(t, side);
    if (span == kOutsideDomain) return false;
    return EvaluateGeneral(t, span, out, n);
}

bool KAM_NurbsCurveBase::EvaluateInto(double t, double* out, int outSize, int n, int side) {
    if (n < 0 || !out || int64_t(outSize) < (int64_t(n) + 1) * m_dimension) return false;
    return Evaluate(t, out, n, side);
}

double KAM_NurbsCurveBase::WeightAt(double t) {
    if (!m_rational) return 1.0;
    const KAM_Interval domain = Domain();
    if (!KAM_IsSet(domain.t0) || !KAM_IsSet(domain.t1) || std::isnan(t)) return KAM_UNSET_VALUE;
    if (std::fabs(t - domain.t0) <= m_tolerance) t = domain.t0;
    if (std::fabs(t - domain.t1) <= m_tolerance) t = domain.t1;
    // Outside the domain the basis vanishes; a weight of 0 there would read as a real value.
    if (t < domain.Min() || t > domain.Max()) return KAM_UNSET_VALUE;
    // The homogeneous point on the stack (or in the thread's buffer for many dimensions), never in
    // the curve's.
    constexpr int kLocal = 8;
    double local[kLocal];
    double* h = kam_scratch::StackOrThreadScratch(local, kLocal, 2, m_stride);
    if (!h || !EvaluateHomogeneous(t, h, 0, 0)) return KAM_UNSET_VALUE;
    return h[m_dimension];
}

bool KAM_NurbsCurveBase::ControlPointsEqual(int a, int b) const {
    const double* p = m_values.get() + int64_t(a) * m_stride;
    const double* q = m_values.get() + int64_t(b) * m_stride;
    for (int x = 0; x < m_stride; ++x)
        if (!(std::fabs(p[x] - q[x]) < KAM_ZERO_TOLERANCE)) return false;
    return true;
}

int KAM_NurbsCurveBase::PeriodicContinuity() const {
    if (!IsValid()) return KAM_KnotVector::kNotPeriodic;
    const int r = m_knots.PeriodicContinuity();
    if (r < 0) return r;
    if (r + 1 > m_count) return KAM_KnotVector::kNotPeriodic;
    for (int i = 0; i <= r; ++i)
        if (!ControlPointsEqual(i, m_count - r - 1 + i)) return KAM_KnotVector::kNotPeriodic;
    return r;
}

bool KAM_NurbsCurveBase::IsPeriodic() const {
    if (!IsValid() || !m_knots.IsPeriodic()) return false;
    for (int i = 0; i < m_degree; ++i)
        if (!ControlPointsEqual(i, m_count - m_degree + i)) return false;
    return true;
}

bool KAM_NurbsCurveBase::IsClosed(double tolerance) {
    if (!IsValid()) return false;
    if (PeriodicContinuity() >= 0) return true;
    const KAM_Interval domain = Domain();
    const int d = m_dimension;
    // The caller's stack or thread: const closure tests run on curves that threads share.
    double local[8];
    double* start = kam_scratch::StackOrThreadScratch(local, 8, 3, 2 * int64_t(d));
    if (!start) return false;
    double* end = start + d;
    if (!Evaluate(domain.t0, start, 0, 0) || !Evaluate(domain.t1, end, 0, 0)) return false;
    double squared = 0.0;
    for (int x = 0; x < d; ++x) squared += (end[x] - start[x]) * (end[x] - start[x]);
    return squared <= tolerance * tolerance;
}
