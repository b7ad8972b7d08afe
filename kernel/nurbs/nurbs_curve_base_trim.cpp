// KAM_NurbsCurveBase: trim, extend, split, append, seams, kinks (rest in nurbs_curve_base*.cpp).
#include "kernel/nurbs/nurbs_curve_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/base/compose_derivatives.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/thread_scratch.h"

// Trimming, extension, splitting, joining, seam moves and the search for tangent discontinuities.
// These edits allocate; they never run inside evaluation.

namespace {

// A clamped curve whose end points lie this close counts as closed for seam moves.
constexpr double kSeamClosureTolerance = 0.001;
// Speed ratios this close to 1 need no rescaling.
constexpr double kSpeedRatioTolerance = 1e-12;

// t moved onto the lower end of its span when within a, else onto the upper end when within a.
bool SnapToSpanEnd(const KAM_KnotVector& knots, double& t, double a, bool upperFirst, bool& snapped) {
    snapped = false;
    const int s = knots.SpanNumber(t);
    if (s == KAM_KnotVector::kOutside) return false;
    const KAM_Interval span = knots.SpanInterval(s);
    if (!span.IsSet()) return false;
    const double first = upperFirst ? span.t1 : span.t0, second = upperFirst ? span.t0 : span.t1;
    if (std::fabs(t - first) <= a) {
        t = first;
        snapped = true;
    } else if (std::fabs(t - second) <= a) {
        t = second;
        snapped = true;
    }
    return true;
}

}  // namespace

bool KAM_NurbsCurveBase::RaiseToMultiplicity(double t, int target) {
    const int p = m_degree;
    const int m = m_knots.MultiplicityAt(t);
    if (m == KAM_KnotVector::kOutside) return false;
    if (m >= target) return true;
    const int copies = target - m;
    if (!GrowScratch(2, (p + copies - 1) * m_stride)) return false;
    int span = 0;
    const int k = ComputeKnotInsertion(t, copies, span, m_scratch[2].get());
    if (k < 0) return false;
    if (k == 0) return true;
    return ReplaceControlPoints(span - p + 1, span - 1, k + p - 1, m_scratch[2].get(), span, t);
}

bool KAM_NurbsCurveBase::SetControlData(int count, const double* values, const double* knots) {
    m_count = count;
    if (!AllocateStorage() || !m_knots.SetKnots(knots, m_degree + count - 1)) return false;
    std::copy(values, values + int64_t(count) * m_stride, m_values.get());
    InvalidateCache();
    return true;
}

// Knots that only pass the ordering checks of SetKnots (an empty end span) leave the knots as they were.
bool KAM_NurbsCurveBase::SetKnotsKeepingValidity(const double* knots) {
    const KAM_KnotVector before(m_knots);
    if (m_knots.SetKnots(knots, m_knots.KnotCount()) && m_knots.IsValid(false)) {
        InvalidateCache();
        return true;
    }
    m_knots = before;
    return false;
}

bool KAM_NurbsCurveBase::Trim(const KAM_Interval& interval, double tolerance) {
    const double a = KAM_EDIT_TOLERANCE_RULE.Apply(tolerance);
    if (!KAM_IsNumber(interval.t0) || !KAM_IsNumber(interval.t1) || interval.t0 == interval.t1 || !IsValid())
        return false;
    double m = interval.Min(), t = interval.Max();
    const KAM_Interval domain = Domain();
    const double d0 = domain.t0, d1 = domain.t1;
    if (!(d0 <= m + a && d1 >= t - a)) return false;
    if (m == d0 && t == d1) return true;
    bool snapped = false;
    if (std::fabs(m - d0) <= a) m = d0;
    if (!SnapToSpanEnd(m_knots, m, a, false, snapped)) return false;
    if (std::fabs(t - d1) <= a) t = d1;
    if (!SnapToSpanEnd(m_knots, t, a, true, snapped)) return false;
    if (!(t - m > a)) return false;
    if (m == d0 && t == d1) return true;
    const int p = m_degree;
    if (m > d0 && !RaiseToMultiplicity(m, p)) return false;
    if (t < d1 && !RaiseToMultiplicity(t, p)) return false;
    const int q = std::max(m_knots.FindSpanFromAbove(m) - p, 0);
    const int lastKnot = t < d1 ? m_knots.FindSpanFromBelow(t) + p : m_knots.KnotCount() - 1;
    const int count = lastKnot - q + 2 - p;
    if (count <= p) return false;
    return KeepRange(q, count, q) && IsValid();
}

namespace {

// Every control value finite and the knots still invertible.
bool HasFiniteControlData(const KAM_NurbsCurveBase& curve) {
    const int64_t n = int64_t(curve.Count()) * curve.Stride();
    const double* v = curve.Values();
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return curve.Knots().IsValid(true);
}

}  // namespace

bool KAM_NurbsCurveBase::Extend(const KAM_Interval& interval) {
    if (!KAM_IsNumber(interval.t0) || !KAM_IsNumber(interval.t1) || interval.t0 == interval.t1 || !IsValid())
        return false;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet()) return false;
    const double e0 = interval.Min(), e1 = interval.Max();
    if (!(e0 <= domain.t0 && e1 >= domain.t1)) return false;
    if (IsClosed(KAM_ZERO_TOLERANCE)) return false;
    if (KAM_IsExactly(e0, domain.t0) && KAM_IsExactly(e1, domain.t1)) return true;
    // Kept to restore: an extension far beyond the domain can overflow the continued polynomial.
    const KAM_NurbsCurveBase before(*this);
    if (ExtendEnds(e0, e1, domain) && HasFiniteControlData(*this)) return IsValid();
    *this = before;
    return false;
}

bool KAM_NurbsCurveBase::ExtendEnds(double e0, double e1, const KAM_Interval& domain) {
    const int p = m_degree, stride = m_stride;
    int span = 0;
    // The spans next to an extended end are clamped first, so that the end span alone carries the
    // polynomial that is continued.
    if (e0 < domain.t0) {
        if (!ClampEnd(0) || !GrowScratch(2, (2 * p - 1) * stride)) return false;
        if (ComputeKnotInsertion(e0, p, span, m_scratch[2].get()) != p) return false;
        double* u = m_knots.KnotPtr(0);
        std::fill(u, u + p, e0);
        std::copy(m_scratch[2].get() + int64_t(p - 1) * stride, m_scratch[2].get() + int64_t(2 * p - 1) * stride,
                  m_values.get());
    }
    if (e1 > domain.t1) {
        if (!ClampEnd(1) || !GrowScratch(2, (2 * p - 1) * stride)) return false;
        if (ComputeKnotInsertion(e1, p, span, m_scratch[2].get()) != p) return false;
        const int c = m_count, n = m_knots.KnotCount();
        double* u = m_knots.KnotPtr(0);
        std::fill(u + c - 1, u + n, e1);
        std::copy(m_scratch[2].get(), m_scratch[2].get() + int64_t(p) * stride,
                  m_values.get() + int64_t(c - p) * stride);
    }
    InvalidateCache();
    return true;
}

bool KAM_NurbsCurveBase::Split(const KAM_NurbsCurveBase& source, double t, KAM_NurbsCurveBase& left,
                               KAM_NurbsCurveBase& right, double tolerance) {
    if (&left == &right) return false;
    if (&left == &source || &right == &source) {
        const KAM_NurbsCurveBase copy(source);
        return Split(copy, t, left, right, tolerance);
    }
    const KAM_NurbsCurveBase& src = source;
    if (src.m_dimension != left.m_dimension || src.m_dimension != right.m_dimension || !src.IsValid() ||
        !KAM_IsNumber(t))
        return false;
    const KAM_Interval domain = src.Domain();
    if (!domain.IsSet() || !(t > domain.t0 && t < domain.t1)) return false;
    const double snapTolerance = KAM_EDIT_TOLERANCE_RULE.Apply(tolerance);
    bool snapped = false;
    if (!SnapToSpanEnd(src.m_knots, t, snapTolerance, false, snapped)) return false;
    if (KAM_IsExactly(t, domain.t0) || KAM_IsExactly(t, domain.t1)) return false;
    const int p = src.m_degree, count = src.m_count, stride = src.m_stride, knotCount = src.m_knots.KnotCount();
    const double* knots = src.m_knots.Knots();
    const double* points = src.m_values.get();
    const int needed = snapped ? p - src.m_knots.MultiplicityAt(t) : p;
    std::vector<double> leftKnots, rightKnots, leftValues, rightValues;
    int leftCount = 0, rightCount = 0;
    if (needed > 0) {
        std::vector<double> inserted(size_t(p + needed - 1) * stride);
        int span = 0;
        const int added = src.ComputeKnotInsertion(t, needed, span, inserted.data());
        if (added <= 0) return false;
        leftCount = span + added - p + 1;
        rightCount = count + p - span;
        leftKnots.assign(knots, knots + span);
        leftKnots.insert(leftKnots.end(), added, t);
        leftValues.assign(points, points + int64_t(span - p + 1) * stride);
        leftValues.insert(leftValues.end(), inserted.begin(), inserted.begin() + int64_t(added) * stride);
        rightKnots.assign(p, t);
        rightKnots.insert(rightKnots.end(), knots + span, knots + knotCount);
        rightValues.assign(inserted.begin() + int64_t(added - 1) * stride,
                           inserted.begin() + int64_t(added + p - 1) * stride);
        rightValues.insert(rightValues.end(), points + int64_t(span) * stride, points + int64_t(count) * stride);
    } else {
        // Already a knot of full multiplicity: both parts are runs of the existing data.
        const int below = src.m_knots.FindSpanFromBelow(t), above = src.m_knots.FindSpanFromAbove(t);
        if (below == KAM_KnotVector::kOutside || above == KAM_KnotVector::kOutside) return false;
        leftCount = below + 2;
        rightCount = count + p - above;
        leftKnots.assign(knots, knots + p + below + 1);
        leftValues.assign(points, points + int64_t(below + 2) * stride);
        rightKnots.assign(knots + above - p, knots + knotCount);
        rightValues.assign(points + int64_t(above - p) * stride, points + int64_t(count) * stride);
    }
    for (KAM_NurbsCurveBase* part : {&left, &right}) {
        part->m_degree = p;
        part->m_rational = src.m_rational;
        part->m_tolerance = src.m_tolerance;
    }
    return left.SetControlData(leftCount, leftValues.data(), leftKnots.data()) &&
           right.SetControlData(rightCount, rightValues.data(), rightKnots.data()) && left.IsValid() && right.IsValid();
}

bool KAM_NurbsCurveBase::Append(const KAM_NurbsCurveBase& other, bool atStart, double tolerance) {
    if (!IsValid() || !other.IsValid() || other.m_dimension != m_dimension) return false;
    // A private copy: the closure test evaluates, other may be this curve, and it may need preparing.
    KAM_NurbsCurveBase copy(other);
    if (IsClosed(KAM_ZERO_TOLERANCE) || copy.IsClosed(KAM_ZERO_TOLERANCE)) return false;
    if (m_rational && !copy.m_rational && !copy.SetRational(true)) return false;
    if (copy.m_degree < m_degree && !copy.IncreaseDegree(m_degree)) return false;
    if (!copy.ClampEnd(atStart ? 1 : 0)) return false;
    if (copy.m_rational && !m_rational && !SetRational(true)) return false;
    if (copy.m_degree > m_degree && !IncreaseDegree(copy.m_degree)) return false;
    if (!ClampEnd(atStart ? 0 : 1)) return false;

    const int p = m_degree, count = m_count, otherCount = copy.m_count, stride = m_stride, dim = m_dimension;
    const int knotCount = m_knots.KnotCount(), otherKnotCount = copy.m_knots.KnotCount();
    bool merge = tolerance < 0.0;
    if (!merge) {
        std::vector<double> mine(dim), theirs(dim);
        if (!GetCV(atStart ? 0 : count - 1, mine.data()) || !copy.GetCV(atStart ? otherCount - 1 : 0, theirs.data()))
            return false;
        double squared = 0.0;
        for (int x = 0; x < dim; ++x) squared += (mine[x] - theirs[x]) * (mine[x] - theirs[x]);
        merge = std::sqrt(squared) <= tolerance;
    }
    const double* ownKnots = m_knots.Knots();
    const double* otherKnots = copy.m_knots.Knots();
    const KAM_Interval domain = Domain(), otherDomain = copy.Domain();
    std::vector<double> knots, values;
    const int newCount = count + otherCount - (merge ? 1 : 0);
    knots.reserve(size_t(p + newCount - 1));
    values.reserve(size_t(newCount) * stride);
    if (!atStart) {
        const double scale = m_rational ? Weight(count - 1) / copy.Weight(0) : 1.0;
        if (!KAM_IsNumber(scale)) return false;
        const double shift = domain.t1 - otherDomain.t0;
        knots.assign(ownKnots, ownKnots + knotCount);
        if (!merge) knots.push_back(ownKnots[knotCount - 1]);
        for (int i = p; i < otherKnotCount; ++i) knots.push_back(otherKnots[i] + shift);
        values.assign(m_values.get(), m_values.get() + int64_t(count) * stride);
        for (int64_t i = int64_t(merge ? 1 : 0) * stride; i < int64_t(otherCount) * stride; ++i)
            values.push_back(copy.m_values[i] * scale);
    } else {
        const double scale = m_rational ? Weight(0) / copy.Weight(otherCount - 1) : 1.0;
        if (!KAM_IsNumber(scale)) return false;
        const double shift = domain.t0 - otherDomain.t1;
        for (int i = 0; i <= otherCount - 2; ++i) knots.push_back(otherKnots[i] + shift);
        if (!merge) knots.push_back(ownKnots[0]);
        knots.insert(knots.end(), ownKnots, ownKnots + knotCount);
        for (int64_t i = 0; i < int64_t(merge ? otherCount - 1 : otherCount) * stride; ++i)
            values.push_back(copy.m_values[i] * scale);
        values.insert(values.end(), m_values.get(), m_values.get() + int64_t(count) * stride);
    }
    return SetControlData(newCount, values.data(), knots.data()) && IsValid();
}

int KAM_NurbsCurveBase::AppendAll(const KAM_NurbsCurveBase* const* members, int n, double tolerance,
                                  KAM_Array<double>* joints) {
    if (n <= 0 || !members || !IsValid()) return 0;
    const int dim = m_dimension;
    // The growing curve lives in these lists; the engine holds it only where an edit of the whole
    // curve (rational form, degree, clamping its end) needs it, which each happens a bounded number
    // of times for clamped members.
    std::vector<double> knots(m_knots.Knots(), m_knots.Knots() + m_knots.KnotCount());
    std::vector<double> values(m_values.get(), m_values.get() + int64_t(m_count) * m_stride);
    int count = m_count;
    const KAM_NurbsCurveBase original(*this);
    std::vector<double> start(static_cast<size_t>(dim)), end(start), mine(start), theirs(start);
    // The ends as IsClosed evaluates them; false when one does not evaluate (never closed then).
    bool endsKnown = false;
    auto evaluateEnds = [&]() {
        const KAM_Interval domain = Domain();
        endsKnown = Evaluate(domain.t0, start.data(), 0, 0) && Evaluate(domain.t1, end.data(), 0, 0);
    };
    auto load = [&]() {
        knots.assign(m_knots.Knots(), m_knots.Knots() + m_knots.KnotCount());
        values.assign(m_values.get(), m_values.get() + int64_t(m_count) * m_stride);
        count = m_count;
    };
    auto store = [&]() { return SetControlData(count, values.data(), knots.data()); };
    auto closed = [&]() {
        const int r = KAM_KnotVector::PeriodicContinuityOfValid(knots.data(), m_degree, count);
        if (r >= 0 && r + 1 <= count) {
            bool equal = true;
            for (int i = 0; i <= r && equal; ++i) {
                const double* a = values.data() + int64_t(i) * m_stride;
                const double* b = values.data() + int64_t(count - r - 1 + i) * m_stride;
                for (int x = 0; x < m_stride && equal; ++x) equal = std::fabs(a[x] - b[x]) < KAM_ZERO_TOLERANCE;
            }
            if (equal) return true;
        }
        if (!endsKnown) return false;
        double squared = 0.0;
        for (int x = 0; x < dim; ++x) squared += (end[x] - start[x]) * (end[x] - start[x]);
        return squared <= KAM_ZERO_TOLERANCE * KAM_ZERO_TOLERANCE;
    };
    evaluateEnds();
    KAM_Array<double> made;
    int appended = 0;
    for (; appended < n; ++appended) {
        const KAM_NurbsCurveBase* other = members[appended];
        if (!other || !other->IsValid() || other->m_dimension != dim) break;
        KAM_NurbsCurveBase copy(*other);
        if (closed() || copy.IsClosed(KAM_ZERO_TOLERANCE)) break;
        if (m_rational && !copy.m_rational && !copy.SetRational(true)) break;
        if (copy.m_degree < m_degree && !copy.IncreaseDegree(m_degree)) break;
        if (!copy.ClampEnd(0)) break;
        const bool toRational = copy.m_rational && !m_rational, toDegree = copy.m_degree > m_degree;
        int endRun = 1;
        while (endRun < count && knots[size_t(count - 1 - endRun)] == knots[size_t(count - 1)]) ++endRun;
        for (int i = count; i < int(knots.size()) && knots[size_t(i)] == knots[size_t(count - 1)]; ++i) ++endRun;
        if (toRational || toDegree || endRun < m_degree) {
            // Edits of the whole curve, on the engine; undone when this member is refused.
            const int degree = m_degree;
            const bool rational = m_rational;
            if (!store() || (toRational && !SetRational(true)) || (toDegree && !IncreaseDegree(copy.m_degree)) ||
                !ClampEnd(1)) {
                m_degree = degree;
                m_rational = rational;
                m_stride = dim + (rational ? 1 : 0);
                break;
            }
            load();
            evaluateEnds();
        }
        const int p = m_degree, stride = m_stride, otherCount = copy.m_count;
        const int knotCount = int(knots.size()), otherKnotCount = copy.m_knots.KnotCount();
        const double* last = values.data() + int64_t(count - 1) * stride;
        bool merge = tolerance < 0.0;
        if (!merge) {
            const double w = m_rational ? last[dim] : 1.0;
            if (w == 0.0 || !copy.GetCV(0, theirs.data())) break;
            const double inverse = 1.0 / w;
            for (int x = 0; x < dim; ++x) mine[x] = m_rational ? last[x] * inverse : last[x];
            double squared = 0.0;
            for (int x = 0; x < dim; ++x) squared += (mine[x] - theirs[x]) * (mine[x] - theirs[x]);
            merge = std::sqrt(squared) <= tolerance;
        }
        const double scale = m_rational ? last[dim] / copy.Weight(0) : 1.0;
        if (!KAM_IsNumber(scale)) break;
        const double joint = knots[size_t(count - 1)];
        const double shift = joint - copy.Domain().t0;
        const double* otherKnots = copy.m_knots.Knots();
        if (!merge) knots.push_back(knots[size_t(knotCount - 1)]);
        for (int i = p; i < otherKnotCount; ++i) knots.push_back(otherKnots[i] + shift);
        if (!KAM_KnotVector::ExtensionIsValid(knots.data(), int(knots.size()), p, knotCount)) {
            knots.resize(size_t(knotCount));
            break;
        }
        for (int64_t i = int64_t(merge ? 1 : 0) * stride; i < int64_t(otherCount) * stride; ++i)
            values.push_back(copy.m_values[i] * scale);
        count += otherCount - (merge ? 1 : 0);
        const KAM_Interval otherDomain = copy.Domain();
        endsKnown = endsKnown && copy.Evaluate(otherDomain.t1, end.data(), 0, 0);
        made.Append(joint);
    }
    if (appended == 0) return 0;
    if (store() && IsValid()) {
        if (joints)
            for (double joint : made) joints->Append(joint);
        return appended;
    }
    // Not expected: the lists passed the tests the engine makes. The members one at a time then.
    *this = original;
    int joined = 0;
    for (; joined < appended; ++joined) {
        KAM_NurbsCurveBase trial(*this);
        const double joint = Domain().t1;
        if (!trial.Append(*members[joined], false, tolerance)) break;
        *this = trial;
        if (joints) joints->Append(joint);
    }
    return joined;
}

bool KAM_NurbsCurveBase::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !KAM_IsNumber(t)) return false;
    if (KAM_IsExactly(t, domain.t0) || KAM_IsExactly(t, domain.t1)) return true;
    if (PeriodicContinuity() < 0 && !(m_knots.IsClamped(-1) && IsClosed(kSeamClosureTolerance))) return false;
    if (!toNearestKnot) {
        const int number = m_knots.SpanNumber(t);
        const KAM_Interval span = number == KAM_KnotVector::kOutside ? KAM_Interval() : m_knots.SpanInterval(number);
        if (span.IsSet() && t > span.t0 && t < span.t1) {
            const double position = (t - span.t0) / (span.t1 - span.t0);
            if (fraction < position && position < 1.0 - fraction && !InsertKnotAt(t, 1, KAM_PARAMETER_TOLERANCE, false))
                return false;
        }
    }
    const int knot = m_knots.NearestKnotIndex(t);
    if (knot != KAM_KnotVector::kOutside && m_degree - 1 < knot && knot < m_count - 1)
        return RotateSeam(knot - m_degree + 1);
    return true;
}

bool KAM_NurbsCurveBase::RotateSeam(int shift) {
    if (!IsValid()) return false;
    int closure = PeriodicContinuity();
    if (closure < 0) {
        if (!m_knots.IsClamped(-1) || !IsClosed(kSeamClosureTolerance)) return false;
        closure = 0;
    }
    const int p = m_degree, count = m_count, knotCount = m_knots.KnotCount(), stride = m_stride;
    const int cycle = count - closure - 1;
    if (cycle < 1) return false;
    shift %= cycle;
    if (shift < 0) shift += cycle;
    if (shift == 0) return true;
    // The knots continued periodically: knot i + cycle lies one domain length above knot i.
    const double period = Domain().Length();
    const double* oldKnots = m_knots.Knots();
    std::vector<double> ext(size_t(2 * cycle + 3 * p + 2));
    for (size_t i = 0; i < ext.size(); ++i) ext[i] = int(i) < knotCount ? oldKnots[i] : ext[i - cycle] + period;
    // A start inside a run of equal knots moves to the run's last copy: the same seam parameter.
    int start = shift + p - 1;
    while (ext[start + 1] == ext[start]) ++start;
    shift = (start - p + 1) % cycle;
    if (shift == 0) return true;
    start = shift + p - 1;
    int run = 1;
    while (run <= p && start - run >= 0 && ext[start - run] == ext[start]) ++run;
    const int newCount = cycle + 1 + p - run;
    if (newCount <= p) return false;
    std::vector<double> knots(ext.begin() + shift, ext.begin() + shift + p + newCount - 1);
    std::vector<double> values(size_t(newCount) * stride);
    for (int i = 0; i < newCount; ++i) {
        const double* from = m_values.get() + int64_t((i + shift) % cycle) * stride;
        std::copy(from, from + stride, values.begin() + int64_t(i) * stride);
    }
    // Knots that are periodic only within the zero tolerance can continue into runs the knot vector
    // does not allow; the curve then stays as it was.
    const KAM_NurbsCurveBase before(*this);
    if (SetControlData(newCount, values.data(), knots.data()) && IsValid()) return true;
    *this = before;
    return false;
}

bool KAM_NurbsCurveBase::IsDiscontinuityAt(double t) {
    const int d = m_dimension;
    // On the stack up to 4D, else the thread's: queries on a shared const curve reach this through its spans.
    constexpr int kLocal = 24;
    double local[kLocal];
    double* below = kam_scratch::StackOrThreadScratch(local, kLocal, 3, 6 * int64_t(d));
    if (!below) return true;
    double* above = below + 2 * d;
    double* composed = above + 2 * d;
    if (!Evaluate(t, below, 1, 0) || !Evaluate(t, above, 1, 1)) return true;
    double dot = 0.0;
    for (int x = 0; x < d; ++x) {
        if (!(std::fabs(below[x] - above[x]) < KAM_ZERO_TOLERANCE)) return true;
        dot += below[d + x] * above[d + x];
    }
    // A tangent that turns back is a cusp, although the reparametrized derivative would match.
    if (!(dot > 0.0) || !ComposeDerivatives(d, 1, below, above, composed)) return true;
    for (int x = 0; x < d; ++x)
        if (!(std::fabs(composed[d + x] - below[d + x]) < KAM_ZERO_TOLERANCE)) return true;
    return false;
}

double KAM_NurbsCurveBase::PreviousDiscontinuity(double t) { return NeighbourDiscontinuity(t, false); }

double KAM_NurbsCurveBase::NextDiscontinuity(double t) { return NeighbourDiscontinuity(t, true); }

double KAM_NurbsCurveBase::NeighbourDiscontinuity(double t, bool upwards) {
    if (!IsValid()) return KAM_UNSET_VALUE;
    const KAM_Interval domain = Domain();
    const double end = upwards ? domain.t1 : domain.t0;
    const int i0 = KAM_IsNumber(t) ? m_knots.FindSpanFrom(t, upwards) : KAM_KnotVector::kOutside;
    if (i0 == KAM_KnotVector::kOutside) return end;
    const int p = m_degree, c = m_count, n = m_knots.KnotCount(), step = upwards ? 1 : -1;
    for (int i = i0; upwards ? i < c - 1 : i >= p;) {
        const double v = m_knots.Knot(i);
        // The run of knots equal to v, from i on in the direction of the walk.
        int j = i;
        while ((upwards ? j + 1 < n : j > 0) && m_knots.Knot(j + step) == v) j += step;
        const int multiplicity = std::abs(j - i) + 1;
        if (v > domain.t0 && v < domain.t1 && multiplicity >= p && IsDiscontinuityAt(v)) return v;
        i = j + step;
    }
    return end;
}

bool KAM_NurbsCurveBase::GetKinkParameters(KAM_Array<double>& params, bool allBreaks) {
    const bool listed = m_knots.GetKnotsBelowContinuity(params, 1);
    if (!listed || allBreaks || !IsValid()) return listed;
    for (int i = params.GetCount() - 1; i >= 0; --i)
        if (!IsDiscontinuityAt(params[i])) params.Remove(i);
    return listed;
}

bool KAM_NurbsCurveBase::MatchSpeedAtKinks(KAM_NurbsCurveBase& engine, KAM_Array<double>* oldParams,
                                           KAM_Array<double>* newParams) {
    if (oldParams) oldParams->SetCount(0);
    if (newParams) newParams->SetCount(0);
    if (!engine.IsValid() || engine.PeriodicContinuity() >= 1) return false;
    const bool report = oldParams && newParams;
    const KAM_Interval domain = engine.Domain();
    if (report) {
        oldParams->Append(domain.t0);
        newParams->Append(domain.t0);
    }
    KAM_Array<double> candidates;
    (void)engine.m_knots.GetKnotsBelowContinuity(candidates, 1);  // an unusable vector gives an empty list
    const int p = engine.m_degree, d = engine.m_dimension, n = engine.m_knots.KnotCount();
    std::vector<double> knots(engine.m_knots.Knots(), engine.m_knots.Knots() + n);
    std::vector<double> below(2 * size_t(d)), above(2 * size_t(d));
    int from = p;
    for (double kink : candidates) {
        if (!engine.Evaluate(kink, below.data(), 1, 0) || !engine.Evaluate(kink, above.data(), 1, 1)) continue;
        double lengthBelow = 0.0, lengthAbove = 0.0;
        for (int x = 0; x < d; ++x) {
            lengthBelow += below[d + x] * below[d + x];
            lengthAbove += above[d + x] * above[d + x];
        }
        const double rho = std::sqrt(lengthAbove / lengthBelow);
        if (!std::isfinite(rho) || !(rho > 0.0) || std::fabs(rho - 1.0) < kSpeedRatioTolerance) continue;
        const double* u = engine.m_knots.Knots();
        int i = from;
        while (i < n && u[i] != kink) ++i;
        if (i >= n) continue;
        const double now = knots[i];
        for (int j = i + p; j < n; ++j) knots[j] = (knots[j] - now) * rho + now;
        from = i + p;
        if (report) {
            oldParams->Append(kink);
            newParams->Append(now);
        }
    }
    if (!engine.SetKnotsKeepingValidity(knots.data())) return false;
    if (report) {
        oldParams->Append(domain.t1);
        newParams->Append(engine.Domain().t1);
    }
    return true;
}

bool KAM_NurbsCurveBase::SetUnitSegmentLengths(KAM_NurbsCurveBase& engine, KAM_Array<double>& params,
                                               KAM_Array<double>* oldParams, KAM_Array<double>* newParams) {
    if (oldParams) oldParams->SetCount(0);
    if (newParams) newParams->SetCount(0);
    if (!engine.IsValid() || engine.PeriodicContinuity() >= 1) return false;
    const KAM_Interval domain = engine.Domain();
    params.Prepend(domain.t0);
    params.Append(domain.t1);
    const int m = params.GetCount(), n = engine.m_knots.KnotCount();
    const double* u = engine.m_knots.Knots();
    // The last copy of each value, searched from the top so that runs are found in order.
    std::vector<int> index(static_cast<size_t>(m));
    int below = n - 1;
    for (int j = m - 1; j >= 0; --j) {
        const double v = params[j];
        if (j + 1 < m && !(v < params[j + 1])) return false;
        int i = below;
        while (i >= 0 && u[i] != v) --i;
        if (i < 0) return false;
        index[size_t(j)] = i;
        below = i - 1;
    }
    std::vector<double> knots(u, u + n);
    for (int j = 0; j + 1 < m; ++j) {
        const int i0 = index[size_t(j)], i1 = index[size_t(j + 1)];
        const double k0 = knots[size_t(i0)], k1 = knots[size_t(i1)];
        // The first piece's map also carries the knots below the domain start of an unclamped curve.
        for (int i = (j == 0 ? 0 : i0 + 1); i < n; ++i) knots[size_t(i)] = (knots[size_t(i)] - k0) / (k1 - k0) + k0;
    }
    if (!engine.SetKnotsKeepingValidity(knots.data())) return false;
    if (oldParams && newParams) {
        for (int j = 0; j < m; ++j) {
            oldParams->Append(params[j]);
            newParams->Append(knots[size_t(index[size_t(j)])]);
        }
    }
    return true;
}
