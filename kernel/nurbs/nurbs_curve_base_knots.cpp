// KAM_NurbsCurveBase: knot insertion and removal, blossoms, Bezier spans (rest in nurbs_curve_base*.cpp).
#include "kernel/nurbs/nurbs_curve_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/object_array.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/fitting/curve_fit.h"

// Knot insertion and removal, clamping, Bezier spans, degree elevation and reduction, reversal,
// blossoms, the rational end-weight change and the closure continuity. Editing may allocate;
// evaluation never does.

int KAM_NurbsCurveBase::ComputeKnotInsertion(double t, int r, int& span, double* points) const {
    if (r <= 0) return 0;
    const int p = m_degree, count = m_count, stride = m_stride;  // p: the degree, as in the textbook
    if (!HasEvaluationData()) return kNoUsableData;
    if (!points) return kNoPoints;
    if (!KAM_IsNumber(t)) return kNoUsableData;
    const double* knots = m_knots.Knots();
    const KAM_Interval domain = Domain();
    if (!domain.IsSet()) return kNoUsableData;
    int inserted = std::min(r, p);
    int multiplicity = 0;
    if (t >= domain.Min() && t <= domain.Max()) {
        if (t < domain.Max()) {
            span = m_knots.FindSpanFromAbove(t);
            multiplicity = (span >= 1 && span != KAM_KnotVector::kOutside && knots[span - 1] == t)
                               ? m_knots.KnotMultiplicity(span - 1)
                               : 0;
        } else {
            span = count - 1;
            multiplicity = m_knots.KnotMultiplicity(count - 1);
        }
        if (span >= p && span < count && multiplicity >= 0 && multiplicity <= p)
            inserted = std::min(inserted, p - multiplicity);
    } else {
        span = t > domain.Max() ? count - 1 : p;
    }
    if (span < p || span > count - 1) return kNoUsableData;
    if (inserted <= 0) return 0;
    // Level i holds the points span + i - p .. span; each level blends neighbours of the one before.
    std::unique_ptr<double[]> level(new (std::nothrow) double[int64_t(p + 1) * stride]);
    if (!level) return kNoUsableData;
    std::copy(m_values.get() + int64_t(span - p) * stride, m_values.get() + int64_t(span + 1) * stride, level.get());
    const int total = p - 1 + inserted;
    for (int i = 1; i <= inserted; ++i) {
        for (int j = span; j >= span + i - p; --j) {
            const double denominator = knots[j + p - i] - knots[j - 1];
            const double alpha = denominator != 0.0 ? (t - knots[j - 1]) / denominator : 0.0;
            double* right = level.get() + int64_t(j - (span - p)) * stride;
            const double* left = right - stride;
            for (int x = 0; x < stride; ++x) right[x] = (1.0 - alpha) * left[x] + alpha * right[x];
        }
        // Level i now sits at the positions span + i - p .. span of the buffer.
        const double* first = level.get() + int64_t(i) * stride;
        const double* last = level.get() + int64_t(p) * stride;
        if (i < inserted) {
            std::copy(first, first + stride, points + int64_t(i - 1) * stride);
            std::copy(last, last + stride, points + int64_t(total - i) * stride);
        } else {
            std::copy(first, last + stride, points + int64_t(inserted - 1) * stride);
        }
    }
    return inserted;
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
        std::vector<double> moved(m_values.get() + int64_t(last + 1) * stride, m_values.get() + int64_t(last + 1) * stride + tail);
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
    const double startWeight = Weight(0), endWeight = Weight(m_count - 1);
    if (!(startWeight > 0.0) || !(endWeight > 0.0)) return false;
    if (startWeight == w0 && endWeight == w1) return true;
    const int p = m_degree, knotCount = m_knots.KnotCount();
    const double scale = std::pow((w1 / endWeight) / (w0 / startWeight), 1.0 / p);
    const KAM_Interval domain = Domain();
    const double lo = domain.t0, hi = domain.t1;
    std::vector<double> knots(knotCount), knotFactors(knotCount);
    const double* knotValues = m_knots.Knots();
    for (int i = 0; i < knotCount; ++i) {
        // The ends map onto themselves exactly.
        const double x = knotValues[i];
        const double mapped =
            x == lo
                ? lo
                : (x == hi ? hi : ((x - lo) * hi / scale + (hi - x) * lo) / ((hi - x) + (x - lo) / scale));
        knots[i] = mapped;
        knotFactors[i] = ((mapped - lo) * scale + (hi - mapped)) / (hi - lo);
    }
    std::vector<double> weights(m_count);
    for (int i = 0; i < m_count; ++i) {
        double product = (w0 / startWeight) * Weight(i);
        for (int j = 0; j < p; ++j) product *= knotFactors[i + j];
        if (!(product > 0.0) || !std::isfinite(product)) return false;
        weights[i] = product;
    }
    const KAM_KnotVector oldKnots = m_knots;
    if (!m_knots.SetKnots(knots.data(), knotCount)) {
        m_knots = oldKnots;
        return false;
    }
    // Each weight was checked positive and finite above.
    for (int i = 0; i < m_count; ++i) (void)SetWeight(i, weights[i]);
    factor = scale;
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
    const int p = m_degree, knotCount = m_knots.KnotCount();
    const double* knots = m_knots.Knots();
    const bool atStart = x == knots[p - 1], atEnd = x == knots[m_count - 1];
    const double period = knots[m_count - 1] - knots[p - 1];
    const bool wrapsLow = knots[0] < x - period, wrapsHigh = knots[knotCount - 1] > x + period;
    const int closure = (wrapsLow || wrapsHigh) && !atStart && !atEnd ? PeriodicContinuity()
                                                                        : KAM_KnotVector::kNotPeriodic;
    if (!GrowScratch(2, (p + add - 1) * m_stride)) return false;
    int at = 0;
    const int inserted = ComputeKnotInsertion(x, add, at, m_scratch[2].get());
    if (inserted < 0) return false;
    if (inserted > 0 &&
        !ReplaceControlPoints(at - p + 1, at - 1, inserted + p - 1, m_scratch[2].get(), at, x))
        return false;
    // At a domain end the inserted copies leave an empty end span: the control points beyond it go.
    if (inserted > 0 && atStart && !KeepRange(inserted, m_count - inserted, inserted)) return false;
    if (inserted > 0 && atEnd && !KeepRange(0, m_count - inserted, 0)) return false;
    if (inserted > 0 && closure > 0) {
        // The wrapped control points and knots follow the ones the insertion changed.
        const int count = m_count, newKnotCount = m_knots.KnotCount();
        double* current = m_knots.KnotPtr(0);
        const int shift = count - 1 - closure;
        if (wrapsLow) {
            CopyWrappedControlPoints(closure + 1, false);
            for (int i = p - 2; i >= 0; --i) {
                const double wrapped = current[i + shift] - period;
                if (wrapped <= current[i + 1]) current[i] = wrapped;
            }
        }
        if (wrapsHigh) {
            CopyWrappedControlPoints(closure + 1, true);
            for (int i = count; i < newKnotCount; ++i) {
                const double wrapped = current[i - shift] + period;
                if (wrapped >= current[i - 1]) current[i] = wrapped;
            }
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
    const int p = m_degree, q = p + 1, stride = m_stride;  // the old and the new degree
    KAM_KnotVector knots = m_knots;
    if (!knots.IncreaseDegree(q)) return false;
    const int count = knots.Count();
    const bool clampedStart = m_knots.IsClamped(0), clampedEnd = m_knots.IsClamped(1);
    std::vector<double> values(std::size_t(count) * stride);
    std::vector<bool> done(std::size_t(count), false);
    std::vector<double> work(static_cast<std::size_t>(p + 1) * stride), term(static_cast<std::size_t>(stride));
    std::vector<double> arguments(static_cast<std::size_t>(p));
    const double* oldValues = m_values.get();
    const double* uOld = m_knots.Knots();
    const double* uNew = knots.Knots();
    auto oldKnot = [uOld](int i) { return uOld[i]; };
    // Each new control point is the elevated blossom of the first non-empty span it acts on:
    // the mean of the old blossoms at its q knots with one left out.
    for (int newSpan = q; newSpan <= count - 1; ++newSpan) {
        if (!(uNew[newSpan - 1] < uNew[newSpan])) continue;
        const int oldSpan = m_knots.FindSpanFromAbove(uNew[newSpan - 1]);
        if (oldSpan < p || oldSpan > m_count - 1) return false;
        for (int j = newSpan - q; j <= newSpan; ++j) {
            if (done[std::size_t(j)]) continue;
            double* point = values.data() + int64_t(j) * stride;
            std::fill(point, point + stride, 0.0);
            for (int leave = 0; leave < q; ++leave) {
                for (int offset = 0, filled = 0; offset < q; ++offset)
                    if (offset != leave) arguments[std::size_t(filled++)] = uNew[j + offset];
                Blossom(oldValues, stride, p, oldKnot, arguments.data(), oldSpan, work.data(), term.data());
                for (int x = 0; x < stride; ++x) point[x] += term[std::size_t(x)];
            }
            for (int x = 0; x < stride; ++x) point[x] /= q;
            done[std::size_t(j)] = true;
        }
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
    const int seam = closure < 0 || lowered.KnotCount() < 4 ? KAM_KnotVector::kNotPeriodic
                                                            : lowered.PeriodicContinuity();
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
                                 kRefitInteriorSampleWeight, kRefitEndDerivativeWeight,
                                 kRefitInteriorDerivativeWeight))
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
    const int p = m_degree, stride = m_stride, count = m_count, knotCount = m_knots.KnotCount();
    if (s < 1 || s > p + 1 || last < p || last > count - 2 || count - 1 <= p) return false;
    const double* oldKnots = m_knots.Knots();
    std::vector<double> knots(oldKnots, oldKnots + knotCount);
    knots.erase(knots.begin() + last);
    std::vector<double> values(m_values.get(), m_values.get() + int64_t(count) * stride);
    if (s == p + 1) {
        // A discontinuity whose two sides meet: the doubled control point goes.
        const int doubled = last - p;
        values.erase(values.begin() + int64_t(doubled) * stride,
                     values.begin() + int64_t(doubled + 1) * stride);
    } else {
        const int first = last + 1 - p, lastPoint = last + 1 - s;
        std::vector<double> replaced(std::size_t(std::max(lastPoint - first, 0) + 1) * stride);
        const double* oldValues = m_values.get();
        ComputeKnotRemoval(
            p, stride, last, s, [oldKnots](int i) { return oldKnots[i]; },
            [oldValues, stride](int i) { return oldValues + int64_t(i) * stride; }, replaced.data());
        std::copy(replaced.begin(), replaced.begin() + int64_t(lastPoint - first) * stride,
                  values.begin() + int64_t(first) * stride);
        values.erase(values.begin() + int64_t(lastPoint) * stride, values.begin() + int64_t(lastPoint + 1) * stride);
    }
    m_count = count - 1;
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

bool KAM_NurbsCurveBase::RemoveRedundantKnots() {
    if (!IsValid()) return false;
    KAM_NurbsCurveBase work(*this);
    const int p = work.m_degree;
    int closure = work.PeriodicContinuity();
    for (int order = 0; order <= std::min(p, kMaxRedundantOrder); ++order) {
        KAM_Array<double> candidates;
        (void)work.m_knots.GetKnotsBelowContinuity(candidates, order);  // an unusable vector gives an empty list
        for (double t : candidates) {
            if (work.m_count - 1 <= p || !work.IsSmoothAt(t, order, 0, t)) continue;
            const int last = work.m_knots.FindSpanFromAbove(t) - 1;
            const int multiplicity = work.m_knots.KnotMultiplicity(last);
            const int first = last + 1 - p;
            if (!work.RemoveKnotCopy(last, multiplicity)) return false;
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
    const int p = m_degree, count = m_count, knotCount = m_knots.KnotCount(), stride = m_stride;
    if (r < 0 || r + 1 > p - 1 || count < 2 * r + 4) return false;
    const double* knotValues = m_knots.Knots();
    const double* oldValues = m_values.get();
    const double period = knotValues[count - 1] - knotValues[p - 1];
    const int knotShift = count - 1 - r, pointShift = count - r - 1;
    auto knotAt = [knotValues, knotCount, knotShift, period](int i) {
        double offset = 0.0;
        while (i >= knotCount) {
            i -= knotShift;
            offset += period;
        }
        return knotValues[i] + offset;
    };
    auto pointAt = [oldValues, count, pointShift, stride](int i) {
        while (i >= count) i -= pointShift;
        return oldValues + int64_t(i) * stride;
    };
    const int last = knotCount - 1 - r, multiplicity = p - r;
    std::vector<double> replaced(std::size_t(r + 1) * stride);
    const int first = ComputeKnotRemoval(p, stride, last, multiplicity, knotAt, pointAt, replaced.data());
    if (first != count - 1 - r) return false;
    std::vector<double> values(oldValues, oldValues + int64_t(count) * stride);
    // New points count - r - 1 .. count - 2 from the removal, then old point r + 1 (the extension's
    // point at index count).
    std::copy(replaced.begin(), replaced.begin() + int64_t(r) * stride,
              values.begin() + int64_t(count - r - 1) * stride);
    std::copy(oldValues + int64_t(r + 1) * stride, oldValues + int64_t(r + 2) * stride,
              values.begin() + int64_t(count - 1) * stride);
    std::copy(values.begin() + int64_t(count - r - 2) * stride, values.end(), values.begin());
    KAM_KnotVector knots = m_knots;
    if (!knots.MakePeriodic(r + 1) || knots.PeriodicContinuity() != r + 1) return false;
    m_knots = knots;
    std::copy(values.begin(), values.end(), m_values.get());
    InvalidateCache();
    return true;
}
