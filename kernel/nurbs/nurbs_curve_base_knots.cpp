// KAM_NurbsCurveBase: knot insertion and removal, blossoms, Bezier spans (rest in nurbs_curve_base*.cpp).
#include "kernel/nurbs/nurbs_curve_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "core/object_array.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/curve_fit.h"

// Knot insertion and removal, clamping, Bezier spans, degree elevation and reduction, reversal,
// blossoms, the rational end-weight change and the closure continuity. Editing may allocate;
// evaluation never does.

int KAM_NurbsCurveBase::ComputeKnotInsertion(double t, int r, int& span, double* points) const {
    if (r <= 0) return 0;
    const int p = m_degree, c = m_count, stride = m_stride;
    if (!HasEvaluationData()) return kNoUsableData;
    if (!points) return kNoPoints;
    if (!KAM_IsNumber(t)) return kNoUsableData;
    const double* u = m_knots.Knots();
    const KAM_Interval domain = Domain();
    if (!domain.IsSet()) return kNoUsableData;
    int k = std::min(r, p);
    int s = 0;
    if (t >= domain.Min() && t <= domain.Max()) {
        if (t < domain.Max()) {
            span = m_knots.FindSpanFromAbove(t);
            s = (span >= 1 && span != KAM_KnotVector::kOutside && u[span - 1] == t) ? m_knots.KnotMultiplicity(span - 1)
                                                                                    : 0;
        } else {
            span = c - 1;
            s = m_knots.KnotMultiplicity(c - 1);
        }
        if (span >= p && span < c && s >= 0 && s <= p) k = std::min(k, p - s);
    } else {
        span = t > domain.Max() ? c - 1 : p;
    }
    if (span < p || span > c - 1) return kNoUsableData;
    if (k <= 0) return 0;
    // Level i holds the points span + i - p .. span; each level blends neighbours of the one before.
    std::unique_ptr<double[]> level(new (std::nothrow) double[int64_t(p + 1) * stride]);
    if (!level) return kNoUsableData;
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
        if (!KAM_IsNumber(knotValue)) return false;
        if (l < nk && !(u[l] >= knotValue)) return false;
        if (l > 0 && !(u[l - 1] <= knotValue)) return false;
        if ((l < nk && u[l] == knotValue && m_knots.KnotMultiplicity(l) + extra > p) ||
            (l > 0 && u[l - 1] == knotValue && m_knots.KnotMultiplicity(l - 1) + extra > p))
            return false;
        std::vector<double> knots(u, u + nk);
        knots.insert(knots.begin() + l, extra, knotValue);
        const int64_t tail = int64_t(c - 1 - last) * stride;
        std::vector<double> moved(m_values.get() + int64_t(last + 1) * stride,
                                  m_values.get() + int64_t(last + 1) * stride + tail);
        const KAM_KnotVector oldKnots = m_knots;
        m_count = c + extra;
        if (!AllocateStorage() || !m_knots.SetKnots(knots.data(), int(knots.size()))) {
            m_count = c;
            (void)AllocateStorage();  // back to the size the storage held before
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
    std::vector<double> values(m_values.get() + int64_t(from) * stride,
                               m_values.get() + int64_t(from + count) * stride);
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
    // On the stack when it fits (every degree up to 32 in space, rational or not): the deviation and
    // closest-point searches take many polar values per query.
    constexpr int kLocal = (KAM_KnotVector::kMaxDegree + 1) * 4;
    double local[kLocal];
    std::unique_ptr<double[]> heap;
    double* work = local;
    if (int64_t(p + 1) * stride > kLocal) {
        heap.reset(new (std::nothrow) double[int64_t(p + 1) * stride]);
        if (!heap) return false;
        work = heap.get();
    }
    std::copy(engine.m_values.get() + int64_t(span - p) * stride, engine.m_values.get() + int64_t(span + 1) * stride,
              work);
    for (int i = 1; i <= p; ++i) {
        const double x = arguments[i - 1];
        for (int j = span; j >= span + i - p; --j) {
            const double denominator = u[j + p - i] - u[j - 1];
            const double alpha = denominator != 0.0 ? (x - u[j - 1]) / denominator : 0.0;
            double* right = work + int64_t(j - (span - p)) * stride;
            const double* left = right - stride;
            for (int c = 0; c < stride; ++c) right[c] = (1.0 - alpha) * left[c] + alpha * right[c];
        }
    }
    std::copy(work + int64_t(p) * stride, work + int64_t(p + 1) * stride, out);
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
        const double mapped = x == m ? m : (x == l ? l : ((x - m) * l / e + (l - x) * m) / ((l - x) + (x - m) / e));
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
    // Each weight was checked positive and finite above.
    for (int i = 0; i < m_count; ++i) (void)SetWeight(i, weights[i]);
    factor = e;
    InvalidateCache();
    return true;
}

namespace {

// Sample weights and further constants of the degree-reducing fit.
constexpr double kRefitEndSampleWeight = 10.0;
constexpr double kRefitInteriorSampleWeight = 1.0;
constexpr double kRefitEndDerivativeWeight = 1.0;
constexpr double kRefitInteriorDerivativeWeight = 0.1;
// Knots are tested for removal up to this order of smoothness.
constexpr int kMaxRedundantOrder = 3;

// De Boor's algorithm with argument i at step i on the points span - degree .. span; work holds
// (degree + 1) stride doubles.
template <class KnotAt>
void Blossom(const double* values, int stride, int degree, KnotAt u, const double* arguments, int span, double* work,
             double* out) {
    const int p = degree;
    std::copy(values + int64_t(span - p) * stride, values + int64_t(span + 1) * stride, work);
    for (int i = 1; i <= p; ++i) {
        const double x = arguments[i - 1];
        for (int j = span; j >= span + i - p; --j) {
            const double denominator = u(j + p - i) - u(j - 1);
            const double alpha = denominator != 0.0 ? (x - u(j - 1)) / denominator : 0.0;
            double* right = work + int64_t(j - (span - p)) * stride;
            const double* left = right - stride;
            for (int c = 0; c < stride; ++c) right[c] = (1.0 - alpha) * left[c] + alpha * right[c];
        }
    }
    std::copy(work + int64_t(p) * stride, work + int64_t(p + 1) * stride, out);
}

// Removal of one copy of the knot whose last copy sits at index `last` (multiplicity s <= degree):
// the degree - s points that replace control points first .. lastPoint, computed from both sides
// as the inverse of knot insertion and averaged where the two sides meet. u(i) and point(i) may
// reach past the stored arrays (a periodic extension). Answers first.
template <class KnotAt, class PointAt>
int ComputeKnotRemoval(int degree, int stride, int last, int s, KnotAt u, PointAt point, double* out) {
    const int p = degree;
    const int first = last + 1 - p, lastPoint = last + 1 - s;
    const double t = u(last);
    // out holds the new points first .. lastPoint - 1; left and right fill it from both ends.
    std::vector<double> right(std::size_t(lastPoint - first + 2) * stride);
    auto rightAt = [&](int j) { return right.data() + int64_t(j - first) * stride; };
    std::copy(point(lastPoint + 1), point(lastPoint + 1) + stride, rightAt(lastPoint + 1));
    auto leftAt = [&](int i) { return out + int64_t(i - first) * stride; };
    int i = first, j = lastPoint;
    while (j - i > 0) {
        const double ai = (t - u(i - 1)) / (u(i + p) - u(i - 1));
        const double aj = (t - u(j - 1)) / (u(j + p) - u(j - 1));
        const double* previous = i == first ? point(first - 1) : leftAt(i - 1);
        const double* pi = point(i);
        const double* pj = point(j);
        const double* next = rightAt(j + 1);
        double* li = leftAt(i);
        double* rj = rightAt(j);
        for (int x = 0; x < stride; ++x) {
            li[x] = (pi[x] - (1.0 - ai) * previous[x]) / ai;
            rj[x] = (pj[x] - aj * next[x]) / (1.0 - aj);
        }
        ++i;
        --j;
    }
    // Right value at index k is the new point k - 1.
    if (j < i) {
        // Both sides computed new point i - 1.
        if (i - 1 >= first) {
            double* meet = leftAt(i - 1);
            const double* other = rightAt(i);
            for (int x = 0; x < stride; ++x) meet[x] = 0.5 * (meet[x] + other[x]);
        }
        for (int k = i + 1; k <= lastPoint; ++k) std::copy(rightAt(k), rightAt(k) + stride, leftAt(k - 1));
    } else {
        // Old point i is the one that goes; the right side gave new points i .. lastPoint - 1.
        for (int k = i + 1; k <= lastPoint; ++k) std::copy(rightAt(k), rightAt(k) + stride, leftAt(k - 1));
    }
    return first;
}

}  // namespace

bool KAM_NurbsCurveBase::InsertKnotAt(double& t, int copies, double tolerance, bool addMode) {
    if (copies < 0 || copies > m_degree || !IsValid()) return false;
    const double tol = KAM_KnotVector::NormalizeTolerance(tolerance);
    const int number = m_knots.SpanNumber(t);
    if (number == KAM_KnotVector::kOutside) return false;
    const KAM_Interval span = m_knots.SpanInterval(number);
    double x = t;
    int have = 0;
    if (std::fabs(x - span.t0) <= tol || std::fabs(x - span.t1) <= tol) {
        x = std::fabs(x - span.t0) <= tol ? span.t0 : span.t1;
        t = x;
        have = KnotMultiplicityAt(x);
        if (have < 0) return false;
    }
    int add = copies;
    if (addMode) {
        if (have + copies > m_degree) return true;
    } else {
        if (have >= copies) return true;
        add = copies - have;
    }
    if (add == 0) return true;
    const int p = m_degree, n = m_knots.KnotCount();
    const double* u = m_knots.Knots();
    const bool atStart = x == u[p - 1], atEnd = x == u[m_count - 1];
    const double period = u[m_count - 1] - u[p - 1];
    const bool wrapsLow = u[0]<x - period, wrapsHigh = u[n - 1]> x + period;
    const int closure =
        (wrapsLow || wrapsHigh) && !atStart && !atEnd ? PeriodicContinuity() : KAM_KnotVector::kNotPeriodic;
    if (!GrowScratch(2, (p + add - 1) * m_stride)) return false;
    // A failed step of the seam repair leaves the curve as it was.
    std::optional<KAM_NurbsCurveBase> before;
    if (closure > 0) before.emplace(*this);
    int at = 0;
    const int k = ComputeKnotInsertion(x, add, at, m_scratch[2].get());
    if (k < 0) return false;
    if (k > 0 && !ReplaceControlPoints(at - p + 1, at - 1, k + p - 1, m_scratch[2].get(), at, x)) return false;
    // At a domain end the inserted copies leave an empty end span: the control points beyond it go.
    if (k > 0 && atStart && !KeepRange(k, m_count - k, k)) return false;
    if (k > 0 && atEnd && !KeepRange(0, m_count - k, 0)) return false;
    if (k > 0 && closure > 0) {
        // The wrapped knots follow the ones the insertion changed.
        const int c = m_count, d = p, nk = m_knots.KnotCount();
        double* w = m_knots.KnotPtr(0);
        const std::vector<double> inserted(w, w + nk);
        const int shift = c - 1 - closure;
        // Only the knots beyond the seam's runs: a run's own copies, written again as a shifted knot
        // plus the period, could round one unit apart and break the run the closure is read from.
        if (wrapsLow)
            for (int i = closure - 1; i >= 0; --i) {
                const double v = w[i + shift] - period;
                if (v <= w[i + 1]) w[i] = v;
            }
        if (wrapsHigh)
            for (int i = c + (d - closure) - 1; i < nk; ++i) {
                const double v = w[i - shift] + period;
                if (v >= w[i - 1]) w[i] = v;
            }
        // A control point is right when the knots of its blossom stayed; when the support wraps at
        // both ends each side holds some of the right ones, so each wrapped pair is copied on its own.
        auto knotsStayed = [&](int j) { return std::equal(w + j, w + j + d, inserted.begin() + j); };
        const int firstNew = at - p + 1, lastNew = at + k - 1;
        double* v = m_values.get();
        for (int j = 0; j <= closure; ++j) {
            const int low = j, high = j + shift;
            const bool lowStayed = knotsStayed(low), highStayed = knotsStayed(high);
            bool toHigh = !highStayed;
            if (!lowStayed && !highStayed) {
                // Neither is right: the low one is the curve's blossom at its new knots, taken in the
                // domain span nearest the middle of its support.
                int best = -1;
                for (int sp = std::max(low, p); sp <= std::min(low + p, c - 1); ++sp)
                    if (w[sp - 1] < w[sp] &&
                        (best < 0 || std::abs(2 * sp - (2 * low + p + 1)) < std::abs(2 * best - (2 * low + p + 1))))
                        best = sp;
                const int oldSpan = best < 0 ? -1 : before->m_knots.FindSpanFromAbove(w[best - 1]);
                if (!EvaluateBlossom(*before, w + low, oldSpan, v + int64_t(low) * m_stride)) {
                    *this = *before;
                    return false;
                }
                toHigh = true;
            }
            if (lowStayed && highStayed) {
                // Both are right; the new one is copied so that the pair stays bitwise equal.
                const bool lowNew = firstNew <= low && low <= lastNew, highNew = firstNew <= high && high <= lastNew;
                if (lowNew == highNew) continue;
                toHigh = lowNew;
            }
            const int from = toHigh ? low : high, to = toHigh ? high : low;
            std::copy(v + int64_t(from) * m_stride, v + int64_t(from + 1) * m_stride, v + int64_t(to) * m_stride);
        }
        InvalidateCache();
    }
    return true;
}

bool InsertKnotsAt(KAM_NurbsCurveBase& engine, KAM_Array<double>& values, double tolerance) {
    const int n = values.GetCount();
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && values[j] == values[i]) ++j;
        double t = values[i];
        if (!engine.InsertKnotAt(t, j - i, tolerance, true)) return false;
        for (int l = i; l < j; ++l) values[l] = t;
        i = j;
    }
    return true;
}

void KAM_NurbsCurveBase::CopyWrappedControlPoints(int copies, bool toEnd) {
    const int stride = m_stride;
    double* v = m_values.get();
    double* head = v;
    double* tail = v + int64_t(m_count - copies) * stride;
    if (toEnd)
        std::copy(head, head + int64_t(copies) * stride, tail);
    else
        std::copy(tail, tail + int64_t(copies) * stride, head);
}

bool KAM_NurbsCurveBase::MakeSpanBezier(int span) {
    if (!IsValid() || span < 0 || span >= m_knots.SpanCount()) return false;
    const KAM_Interval interval = m_knots.SpanInterval(span);
    const KAM_Interval domain = Domain();
    const int p = m_degree;
    KAM_NurbsCurveBase work(*this);
    if (interval.t1 == domain.t1) {
        if (!work.ClampEnd(1)) return false;
    } else {
        const int index = work.m_knots.FindSpanFromAbove(interval.t0);  // the first copy of the span's end
        const int have = work.m_knots.KnotMultiplicity(index);
        if (have < p && !work.RaiseKnotMultiplicity(index, p - have, false)) return false;
    }
    if (interval.t0 == domain.t0) {
        if (!work.ClampEnd(0)) return false;
    } else {
        const int index = work.m_knots.FindSpanFromAbove(interval.t0) - 1;  // the last copy of its start
        const int have = work.m_knots.KnotMultiplicity(index);
        if (have < p && !work.RaiseKnotMultiplicity(index, p - have, false)) return false;
    }
    *this = work;
    return true;
}

bool KAM_NurbsCurveBase::IncreaseDegree(int newDegree) {
    if (!IsValid() || newDegree > KAM_KnotVector::kMaxDegree) return false;
    if (newDegree <= m_degree) return true;
    // A step that fails leaves the curve as it was before the first.
    KAM_NurbsCurveBase work(*this);
    while (work.m_degree < newDegree)
        if (!work.IncreaseDegreeByOne()) return false;
    *this = work;
    return true;
}

bool KAM_NurbsCurveBase::IncreaseDegreeByOne() {
    if (!IsValid() || m_degree >= KAM_KnotVector::kMaxDegree) return false;
    const int p = m_degree, q = p + 1, stride = m_stride;
    KAM_KnotVector knots = m_knots;
    if (!knots.IncreaseDegree(q)) return false;
    const int count = knots.Count();
    const bool clampedStart = m_knots.IsClamped(0), clampedEnd = m_knots.IsClamped(1);
    std::vector<double> values(std::size_t(count) * stride);
    std::vector<double> work(static_cast<std::size_t>(p + 1) * stride), term(static_cast<std::size_t>(stride));
    std::vector<double> arguments(static_cast<std::size_t>(p));
    const double* oldValues = m_values.get();
    const double* uOld = m_knots.Knots();
    const double* uNew = knots.Knots();
    auto oldKnot = [uOld](int i) { return uOld[i]; };
    // Each new control point is the elevated blossom, the mean of the old blossoms at its q knots
    // with one left out, taken in the non-empty domain span nearest the middle of its support:
    // there its arguments lie closest to the span, and a short span further out does not divide
    // far-away arguments by its small length.
    for (int j = 0; j < count; ++j) {
        int best = -1;
        for (int s = std::max(j, q); s <= std::min(j + q, count - 1); ++s) {
            if (!(uNew[s - 1] < uNew[s])) continue;
            const int offCentre = std::abs(2 * s - (2 * j + q + 1));
            if (best < 0) {
                best = s;
                continue;
            }
            const int bestOff = std::abs(2 * best - (2 * j + q + 1));
            if (offCentre < bestOff || (offCentre == bestOff && uNew[s] - uNew[s - 1] > uNew[best] - uNew[best - 1]))
                best = s;
        }
        if (best < 0) return false;
        const int oldSpan = m_knots.FindSpanFromAbove(uNew[best - 1]);
        if (oldSpan < p || oldSpan > m_count - 1) return false;
        double* point = values.data() + int64_t(j) * stride;
        std::fill(point, point + stride, 0.0);
        for (int leave = 0; leave < q; ++leave) {
            for (int a = 0, b = 0; a < q; ++a)
                if (a != leave) arguments[std::size_t(b++)] = uNew[j + a];
            Blossom(oldValues, stride, p, oldKnot, arguments.data(), oldSpan, work.data(), term.data());
            for (int x = 0; x < stride; ++x) point[x] += term[std::size_t(x)];
        }
        for (int x = 0; x < stride; ++x) point[x] /= q;
    }
    // Clamped ends keep their exact points.
    if (clampedStart) std::copy(oldValues, oldValues + stride, values.data());
    if (clampedEnd)
        std::copy(oldValues + int64_t(m_count - 1) * stride, oldValues + int64_t(m_count) * stride,
                  values.data() + int64_t(count - 1) * stride);
    const int oldDegree = m_degree, oldCount = m_count;
    const KAM_KnotVector oldKnots = m_knots;
    m_degree = q;
    m_count = count;
    if (!AllocateStorage()) {
        m_degree = oldDegree;
        m_count = oldCount;
        (void)AllocateStorage();  // back to the size the storage held before
        m_knots = oldKnots;
        return false;
    }
    m_knots = knots;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::Refit(int newDegree, double bendingWeight, double jerkWeight, double globalWeight) {
    if (!IsValid() || newDegree <= 0 || newDegree > m_degree) return false;
    if (newDegree == m_degree) return true;
    const int closure = PeriodicContinuity();
    KAM_KnotVector lowered = m_knots;
    if (!lowered.DecreaseDegree(newDegree)) return false;
    const int seam =
        closure < 0 || lowered.KnotCount() < 4 ? KAM_KnotVector::kNotPeriodic : lowered.PeriodicContinuity();
    KAM_ObjectArray<KAM_KnotVector> pieces;
    if (!lowered.SplitAtBreakpoints(pieces)) return false;
    const int stride = m_stride;
    std::vector<double> values;
    values.reserve(std::size_t(lowered.Count()) * stride);
    const KAM_ObjectArray<KAM_Vector> noDerivatives;
    const KAM_Array<double> noParameters;
    for (int k = 0; k < pieces.GetCount(); ++k) {
        const KAM_KnotVector& piece = pieces[k];
        const int pieceSeam = pieces.GetCount() == 1 ? seam : KAM_KnotVector::kNotPeriodic;
        KAM_Array<double> spanParameters;
        piece.GetSpanParameters(spanParameters, pieceSeam, 2);
        // Two samples per span: the fit parameters and the midpoints between them.
        KAM_Array<double> parameters;
        for (int i = 0; i < spanParameters.GetCount(); ++i) {
            if (i > 0 && spanParameters[i - 1] < spanParameters[i])
                parameters.Append(0.5 * (spanParameters[i - 1] + spanParameters[i]));
            parameters.Append(spanParameters[i]);
        }
        KAM_ObjectArray<KAM_Vector> samples(parameters.GetCount());
        for (int i = 0; i < parameters.GetCount(); ++i) {
            KAM_Vector sample(uint32_t(stride), 0.0);
            if (!EvaluateHomogeneous(parameters[i], sample.Data(), 0, 0)) return false;
            samples.Append(sample);
        }
        KAM_ObjectArray<KAM_Vector> fitted(piece.Count());
        for (int i = 0; i < piece.Count(); ++i) fitted.Append(KAM_Vector(uint32_t(stride), 0.0));
        if (!SolveCurveEngineFit(stride, samples, parameters, noDerivatives, noParameters, piece, pieceSeam, fitted,
                                 bendingWeight, jerkWeight, globalWeight, kRefitEndSampleWeight,
                                 kRefitInteriorSampleWeight, kRefitEndDerivativeWeight, kRefitInteriorDerivativeWeight))
            return false;
        // Neighbouring pieces share the control point at their joint.
        for (int i = k == 0 ? 0 : 1; i < piece.Count(); ++i)
            values.insert(values.end(), fitted[i].Data(), fitted[i].Data() + stride);
    }
    if (values.size() != std::size_t(lowered.Count()) * stride) return false;
    const int oldDegree = m_degree, oldCount = m_count;
    const KAM_KnotVector oldKnots = m_knots;
    m_degree = newDegree;
    m_count = lowered.Count();
    if (!AllocateStorage()) {
        m_degree = oldDegree;
        m_count = oldCount;
        (void)AllocateStorage();  // back to the size the storage held before
        m_knots = oldKnots;
        return false;
    }
    m_knots = lowered;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::SetPeriodicContinuity(int order) {
    const int r = PeriodicContinuity();
    if (order < 0 || r < order) return false;
    if (r == order || r == 0) return true;
    const int k = r - order;
    KAM_NurbsCurveBase work(*this);
    if (!work.RaiseKnotMultiplicity(work.m_count - 1, k, true)) return false;
    if (!work.RaiseKnotMultiplicity(work.m_degree - 1, k, true)) return false;
    // The k control points and knots beyond each end now act outside the domain.
    if (!work.KeepRange(k, work.m_count - 2 * k, k)) return false;
    // Both ends were refined alike; make the wrapped points equal to the last bit.
    work.CopyWrappedControlPoints(order + 1, true);
    *this = work;
    return true;
}

bool KAM_NurbsCurveBase::RemoveKnotCopy(int last, int s) {
    const int p = m_degree, stride = m_stride, c = m_count, n = m_knots.KnotCount();
    if (s < 1 || s > p + 1 || last < p || last > c - 2 || c - 1 <= p) return false;
    const double* u = m_knots.Knots();
    std::vector<double> knots(u, u + n);
    knots.erase(knots.begin() + last);
    std::vector<double> values(m_values.get(), m_values.get() + int64_t(c) * stride);
    if (s == p + 1) {
        // A discontinuity whose two sides meet: the doubled control point goes.
        const int l = last - p;
        values.erase(values.begin() + int64_t(l) * stride, values.begin() + int64_t(l + 1) * stride);
    } else {
        const int first = last + 1 - p, lastPoint = last + 1 - s;
        std::vector<double> replaced(std::size_t(std::max(lastPoint - first, 0) + 1) * stride);
        const double* v = m_values.get();
        ComputeKnotRemoval(
            p, stride, last, s, [u](int i) { return u[i]; }, [v, stride](int i) { return v + int64_t(i) * stride; },
            replaced.data());
        std::copy(replaced.begin(), replaced.begin() + int64_t(lastPoint - first) * stride,
                  values.begin() + int64_t(first) * stride);
        values.erase(values.begin() + int64_t(lastPoint) * stride, values.begin() + int64_t(lastPoint + 1) * stride);
    }
    m_count = c - 1;
    if (!AllocateStorage() || !m_knots.SetKnots(knots.data(), int(knots.size()))) return false;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::IsSmoothAt(double t, int order, int sideBelow, double tAbove) {
    const int stride = m_stride, size = (order + 1) * stride;
    std::vector<double> below(static_cast<std::size_t>(size)), above(static_cast<std::size_t>(size));
    if (!EvaluateHomogeneous(t, below.data(), order, sideBelow) || !EvaluateHomogeneous(tAbove, above.data(), order, 1))
        return false;
    for (int i = 0; i < size; ++i)
        if (!(std::fabs(below[std::size_t(i)] - above[std::size_t(i)]) <= KAM_ZERO_TOLERANCE)) return false;
    return true;
}

bool KAM_NurbsCurveBase::RemoveRedundantCopies(const KAM_Array<double>& candidates, int order) {
    const int p = m_degree, stride = m_stride;
    const int inKnots = m_knots.KnotCount();
    const double* knotsIn = m_knots.Knots();
    const double* valuesIn = m_values.get();
    // The curve as the pass leaves it: the edited stretch behind the pass in these lists, the rest
    // still in the engine from knot nextKnot and control point nextPoint on.
    std::vector<double> knots, values;
    knots.reserve(size_t(inKnots));
    values.reserve(size_t(m_count) * size_t(stride));
    int nextKnot = 0, nextPoint = 0, count = m_count;
    auto haveKnot = [&](int i) {
        while (int(knots.size()) <= i && nextKnot < inKnots) knots.push_back(knotsIn[nextKnot++]);
        return i < int(knots.size());
    };
    auto havePoint = [&](int i) {
        while (int(values.size()) <= i * stride && nextPoint < m_count) {
            values.insert(values.end(), valuesIn + int64_t(nextPoint) * stride,
                          valuesIn + int64_t(nextPoint + 1) * stride);
            ++nextPoint;
        }
        return i * stride < int(values.size());
    };
    const int size = (order + 1) * stride;
    double below[(kMaxRedundantOrder + 1) * 4], above[(kMaxRedundantOrder + 1) * 4];
    int cursor = 0;  // the first knot above the last candidate, in the edited lists
    double previous = -HUGE_VAL;
    for (double t : candidates) {
        if (!(t > previous)) return false;  // the candidates ascend, one per knot value
        previous = t;
        if (count - 1 <= p) continue;
        // The run of copies of t: knots runStart .. runEnd.
        while (haveKnot(cursor) && knots[size_t(cursor)] <= t) ++cursor;
        if (!haveKnot(cursor)) return false;
        const int after = cursor, last = after - 1;
        int runStart = last;
        while (runStart > 0 && knots[size_t(runStart - 1)] == t) --runStart;
        if (runStart == last + 1 || knots[size_t(last)] != t) return false;
        // Everything the test and the removal read: knots up to last + p + 1, points up to last + 2.
        (void)haveKnot(last + 2 * p + 2);
        (void)havePoint(last + p + 2);
        // IsSmoothAt(t, order, 0, t): the span below t and the span above it.
        const int spanBelow = runStart, spanAbove = after;
        if (!haveKnot(spanAbove + p - 1) || !havePoint(spanAbove)) return false;
        if (spanBelow < p || spanAbove > count - 1) continue;
        if (!EvaluateHomogeneousOnData(knots.data(), values.data(), p, stride, spanBelow, t, order, below) ||
            !EvaluateHomogeneousOnData(knots.data(), values.data(), p, stride, spanAbove, t, order, above))
            continue;
        bool smooth = true;
        for (int i = 0; i < size && smooth; ++i) smooth = std::fabs(below[i] - above[i]) <= KAM_ZERO_TOLERANCE;
        if (!smooth) continue;
        // RemoveKnotCopy(last, s) on the edited stretch.
        int hi = last;
        while (haveKnot(hi + 1) && knots[size_t(hi + 1)] == t) ++hi;
        const int s = hi - runStart + 1;
        if (s < 1 || s > p + 1 || last < p || last > count - 2 || count - 1 <= p) return false;
        if (s == p + 1) {
            const int l = last - p;
            values.erase(values.begin() + int64_t(l) * stride, values.begin() + int64_t(l + 1) * stride);
        } else {
            const int first = last + 1 - p, lastPoint = last + 1 - s;
            if (!havePoint(lastPoint + 1)) return false;
            std::vector<double> replaced(std::size_t(std::max(lastPoint - first, 0) + 1) * stride);
            const double* u = knots.data();
            const double* v = values.data();
            ComputeKnotRemoval(
                p, stride, last, s, [u](int i) { return u[i]; }, [v, stride](int i) { return v + int64_t(i) * stride; },
                replaced.data());
            std::copy(replaced.begin(), replaced.begin() + int64_t(lastPoint - first) * stride,
                      values.begin() + int64_t(first) * stride);
            values.erase(values.begin() + int64_t(lastPoint) * stride,
                         values.begin() + int64_t(lastPoint + 1) * stride);
        }
        knots.erase(knots.begin() + last);
        --count;
        cursor = last;
    }
    (void)haveKnot(inKnots);
    (void)havePoint(m_count);
    if (count == m_count) return true;
    return SetControlData(count, values.data(), knots.data());
}

bool KAM_NurbsCurveBase::RemoveRedundantKnots() {
    if (!IsValid()) return false;
    KAM_NurbsCurveBase work(*this);
    const int p = work.m_degree;
    int closure = work.PeriodicContinuity();
    for (int order = 0; order <= std::min(p, kMaxRedundantOrder); ++order) {
        KAM_Array<double> candidates;
        (void)work.m_knots.GetKnotsBelowContinuity(candidates, order);  // an unusable vector gives an empty list
        // Without wrapped control points a pass moves along the curve, each test and removal local,
        // where removing one copy at a time would copy the whole curve each time.
        if (closure <= 0 && work.m_stride <= 4) {
            if (!work.RemoveRedundantCopies(candidates, order)) return false;
            continue;
        }
        for (double t : candidates) {
            if (work.m_count - 1 <= p || !work.IsSmoothAt(t, order, 0, t)) continue;
            const int last = work.m_knots.FindSpanFromAbove(t) - 1;
            const int s = work.m_knots.KnotMultiplicity(last);
            const int first = last + 1 - p;
            if (!work.RemoveKnotCopy(last, s)) return false;
            if (closure > 0) {
                // The wrapped copies follow the side the removal changed.
                work.CopyWrappedControlPoints(closure + 1, first <= closure);
                if (!work.m_knots.MakePeriodic(closure)) return false;
                work.InvalidateCache();
            }
        }
    }
    // Across the seam: each further order of smoothness joins one more control point to the wrap.
    if (closure >= 0) {
        const KAM_Interval domain = work.Domain();
        for (int order = closure + 1; order <= std::min(p - 1, kMaxRedundantOrder); ++order) {
            if (!work.IsSmoothAt(domain.t1, order, 0, domain.t0) || !work.RaiseSeamContinuity(closure)) break;
            closure = order;
        }
    }
    *this = work;
    return true;
}

bool KAM_NurbsCurveBase::RaiseSeamContinuity(int r) {
    // The curve as one period of an endless periodic spline: the seam knot is the end run, whose
    // last copy is removed from the extension; count and knot count stay and r + 2 points wrap.
    const int p = m_degree, c = m_count, n = m_knots.KnotCount(), stride = m_stride;
    if (r < 0 || r + 1 > p - 1 || c < 2 * r + 4) return false;
    const double* u = m_knots.Knots();
    const double* v = m_values.get();
    const double period = u[c - 1] - u[p - 1];
    const int knotShift = c - 1 - r, pointShift = c - r - 1;
    auto knotAt = [u, n, knotShift, period](int i) {
        double offset = 0.0;
        while (i >= n) {
            i -= knotShift;
            offset += period;
        }
        return u[i] + offset;
    };
    auto pointAt = [v, c, pointShift, stride](int i) {
        while (i >= c) i -= pointShift;
        return v + int64_t(i) * stride;
    };
    const int last = n - 1 - r, s = p - r;
    std::vector<double> replaced(std::size_t(r + 1) * stride);
    const int first = ComputeKnotRemoval(p, stride, last, s, knotAt, pointAt, replaced.data());
    if (first != c - 1 - r) return false;
    std::vector<double> values(v, v + int64_t(c) * stride);
    // New points c - r - 1 .. c - 2 from the removal, then old point r + 1 (the extension's c).
    std::copy(replaced.begin(), replaced.begin() + int64_t(r) * stride, values.begin() + int64_t(c - r - 1) * stride);
    std::copy(v + int64_t(r + 1) * stride, v + int64_t(r + 2) * stride, values.begin() + int64_t(c - 1) * stride);
    std::copy(values.begin() + int64_t(c - r - 2) * stride, values.end(), values.begin());
    KAM_KnotVector knots = m_knots;
    if (!knots.MakePeriodic(r + 1) || knots.PeriodicContinuity() != r + 1) return false;
    m_knots = knots;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}
