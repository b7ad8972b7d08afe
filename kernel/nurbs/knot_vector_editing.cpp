// KAM_KnotVector edits: insertion, removal, degree change, trim, periodicity (rest in knot_vector.cpp).
#include "kernel/nurbs/knot_vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "kernel/base/numeric_functions.h"

// The edits that rebuild the knot list. Each builds the new list in a temporary and replaces the
// knots only when the whole list is accepted, so a refused edit leaves the vector as it was.

namespace {

// The edit rule, reading a NaN as the default too.
constexpr KAM_ToleranceRule kKnotToleranceRule{KAM_EDIT_TOLERANCE_RULE.byDefault, KAM_EDIT_TOLERANCE_RULE.smallest,
                                               KAM_EDIT_TOLERANCE_RULE.largest, KAM_ToleranceRule::Zero::kExact, true};

// Gap and fraction limits of InsertKnotForParameter; a NaN gap means the default.
constexpr KAM_ToleranceRule kParameterGapRule{1e-4, 1e-6, 0.1, KAM_ToleranceRule::Zero::kExact, true};
constexpr double kSmallestSpanFraction = 0.001;
constexpr double kLargestSpanFraction = 0.25;

}  // namespace

double KAM_KnotVector::NormalizeTolerance(double tolerance) { return kKnotToleranceRule.Apply(tolerance); }

bool KAM_KnotVector::Rebuild(int degree, const double* knots, int length) {
    const int64_t count = int64_t(length) - degree + 1;
    if (degree < 1 || degree > kMaxDegree || count <= degree || count > INT32_MAX - kMaxDegree) return false;
    KAM_KnotVector built;
    built.m_degree = degree;
    built.m_count = int(count);
    if (!built.Allocate() || !built.SetKnots(knots, length)) return false;
    m_degree = built.m_degree;
    m_count = built.m_count;
    m_knotCapacity = built.m_knotCapacity;
    m_knots = std::move(built.m_knots);
    return true;
}

bool KAM_KnotVector::RebuildKeepingSeam(const double* knots, int length, int continuity) {
    KAM_KnotVector built;
    if (!built.Rebuild(m_degree, knots, length) || !built.MakePeriodic(continuity)) return false;
    m_degree = built.m_degree;
    m_count = built.m_count;
    m_knotCapacity = built.m_knotCapacity;
    m_knots = std::move(built.m_knots);
    return true;
}

bool KAM_KnotVector::MakePeriodic(int continuity) {
    const int d = m_degree, c = m_count, n = KnotCount();
    if (n == 0) return false;
    double* k = m_knots.get();
    if (!KAM_IsNumber(k[d - 1]) || !KAM_IsNumber(k[c - 1])) return false;
    const int p = std::clamp(continuity, 0, d - 1);
    const double period = k[c - 1] - k[d - 1];
    for (int i = d - 2; i >= p; --i) k[i] = k[i + 1];
    for (int i = p - 1; i >= 0; --i) k[i] = k[i + c - 1 - p] - period;
    for (int i = c; i <= n - 1 - p; ++i) k[i] = k[i - 1];
    for (int i = n - p; i <= n - 1; ++i) k[i] = k[i - (c - 1 - p)] + period;
    return true;
}

bool KAM_KnotVector::InsertKnot(double t, int multiplicity) {
    if (!IsValid(false) || !KAM_IsNumber(t) || multiplicity < 0 || multiplicity > m_degree + 1) return false;
    const KAM_Interval domain = Domain();
    if (!(domain.t0 < t && t < domain.t1)) return false;
    const int above = FindSpanFromAbove(t);
    if (above == kOutside || above != FindSpanFromBelow(t) + 1) return false;
    const int seam = PeriodicContinuity();
    const double* k = m_knots.get();
    const int n = KnotCount();
    std::vector<double> list(k, k + n);
    list.insert(list.begin() + above, multiplicity, t);
    return RebuildKeepingSeam(list.data(), int(list.size()), seam);
}

bool KAM_KnotVector::RemoveKnot(double t) {
    if (!IsValid(false) || !KAM_IsNumber(t)) return false;
    const KAM_Interval domain = Domain();
    if (!(domain.t0 < t && t < domain.t1)) return false;
    const int below = FindSpanFromBelow(t), above = FindSpanFromAbove(t);
    if (below == kOutside || above == kOutside || above - below - 1 < 1) return false;
    const int seam = PeriodicContinuity();
    const double* k = m_knots.get();
    const int n = KnotCount();
    std::vector<double> list(k, k + n);
    list.erase(list.begin() + below + 1, list.begin() + above);
    return RebuildKeepingSeam(list.data(), int(list.size()), seam);
}

bool KAM_KnotVector::InsertKnotToMultiplicity(double t, int multiplicity) {
    if (!IsValid(false) || !KAM_IsNumber(t) || multiplicity < 0 || multiplicity > m_degree + 1) return false;
    const int had = MultiplicityAt(t);
    if (had == kOutside || had < 1) return false;
    if (multiplicity == had) return true;
    if (int64_t(m_count) + multiplicity - had <= m_degree) return false;
    const int seam = PeriodicContinuity();
    const double* k = m_knots.get();
    const int n = KnotCount();
    const int first = int(std::find(k, k + n, t) - k);
    std::vector<double> list(k, k + n);
    if (multiplicity > had)
        list.insert(list.begin() + first, multiplicity - had, t);
    else
        list.erase(list.begin() + first, list.begin() + first + (had - multiplicity));
    return RebuildKeepingSeam(list.data(), int(list.size()), seam);
}

int KAM_KnotVector::InsertKnotForParameter(double t, double gap, double fraction) {
    if (!IsValid(false)) return kNotInserted;
    gap = kParameterGapRule.Apply(gap);
    fraction = fraction >= kSmallestSpanFraction ? std::min(fraction, kLargestSpanFraction) : kSmallestSpanFraction;
    double x = KnotForGrevilleAbscissa(t);
    const KAM_Interval domain = Domain();
    if (!KAM_IsNumber(x) || x < domain.t0 || x > domain.t1) return kNotInserted;
    const int below = FindSpanFromBelow(x), above = FindSpanFromAbove(x);
    if (below == kOutside || above == kOutside) return kNotInserted;
    const double lo = m_knots[below], hi = m_knots[above];
    if (above == below + 1) {
        if (2.0 * gap > hi - lo) return kNotInserted;  // the span is too short to hold a knot off its ends
        const double shift = (hi - lo) * fraction;
        if (x - lo < gap)
            x = lo + shift;
        else if (hi - x < gap)
            x = hi - shift;
    } else if (x - lo > hi - x) {
        x -= (x - lo) * fraction;  // toward the farther neighbouring value
    } else {
        x += (hi - x) * fraction;
    }
    if (!InsertKnot(x, 1)) return kNotInserted;
    const int index = NearestKnotIndex(x);
    return index == kOutside ? -kOutside : index;
}

int KAM_KnotVector::InsertKnotAwayFromKnots(double t, double gap, double fraction) {
    if (!IsValid(false) || !KAM_IsNumber(t) || !(gap >= 0)) return kNotInserted;
    fraction = fraction >= kSmallestSpanFraction ? std::min(fraction, kLargestSpanFraction) : kSmallestSpanFraction;
    const KAM_Interval domain = Domain();
    if (!(t > domain.t0 && t < domain.t1)) return kNotInserted;
    const int below = FindSpanFromBelow(t), above = FindSpanFromAbove(t);
    if (below == kOutside || above == kOutside || above != below + 1) return kNotInserted;  // t is a knot
    const double lo = m_knots[below], hi = m_knots[above];
    if (hi - lo < 2.0 * gap) return kNotInserted;
    double x = t;
    if (x - lo < gap)
        x = lo + (hi - lo) * fraction;
    else if (hi - x < gap)
        x = hi - (hi - lo) * fraction;
    if (!InsertKnot(x, 1)) return kNotInserted;
    return below + 1;
}

bool KAM_KnotVector::IncreaseDegree(int newDegree) {
    const int d = m_degree;
    if (!IsValid(false) || newDegree <= d || newDegree >= kMaxDegree) return false;
    const KAM_Interval domain = Domain();
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    GetDistinctKnots(values, multiplicities);
    std::vector<double> list;
    for (int j = 0; j < values.GetCount(); ++j) list.insert(list.end(), multiplicities[j] + newDegree - d, values[j]);
    // Each distinct value gained copies on both sides of the domain ends; the surplus beyond them
    // would move the ends away from knots newDegree - 1 and count - 1.
    std::size_t first = 0, last = list.size();
    while (last - first > std::size_t(newDegree) + 1 && list[first + newDegree] <= domain.t0) ++first;
    while (last - first > std::size_t(newDegree) + 1 && list[last - 1 - newDegree] >= domain.t1) --last;
    return Rebuild(newDegree, list.data() + first, int(last - first));
}

bool KAM_KnotVector::DecreaseDegree(int newDegree) {
    const int d = m_degree;
    if (!IsValid(false) || newDegree <= 0 || newDegree >= d) return false;
    const int seam = PeriodicContinuity();
    const KAM_Interval domain = Domain();
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    GetDistinctKnots(values, multiplicities);
    std::vector<double> list;
    for (int j = 0; j < values.GetCount(); ++j) {
        const double v = values[j];
        if (v == domain.t0 || v == domain.t1)
            list.insert(list.end(), newDegree, v);
        else if (v > domain.t0 && v < domain.t1)
            list.insert(list.end(), std::max(1, multiplicities[j] + newDegree - d), v);
    }
    KAM_KnotVector built;
    if (!built.Rebuild(newDegree, list.data(), int(list.size()))) return false;
    const int kept = std::min(seam, newDegree - 1);
    if (kept > 0 && !built.MakePeriodic(kept)) return false;
    *this = built;
    return true;
}

bool KAM_KnotVector::Trim(const KAM_Interval& interval, double tolerance) {
    const double tol = NormalizeTolerance(tolerance);
    if (!IsValid(false)) return false;
    const double t0 = interval.t0, t1 = interval.t1;
    if (!KAM_IsNumber(t0) || !KAM_IsNumber(t1) || !(t0 < t1)) return false;
    const KAM_Interval domain = Domain();
    const double lo = domain.t0, hi = domain.t1;
    if (!(t0 >= lo - tol) || !(t1 <= hi + tol)) return false;
    const bool keepStart = t0 <= lo + tol, keepEnd = t1 >= hi - tol;
    if (keepStart && keepEnd) return true;
    const int degree = m_degree, count = m_count, knotCount = KnotCount();
    const double* knots = m_knots.get();
    double start = keepStart ? lo : t0, end = keepEnd ? hi : t1;
    int i0 = degree - 1, i1 = count - 1;
    if (!keepStart) {
        const int above = FindSpanFromAbove(start);
        if (above == kOutside) return false;
        i0 = above - 1;  // the last knot not above start
        if (std::fabs(start - knots[i0]) <= tol) {
            start = knots[i0];
        } else if (i0 + 1 < knotCount && std::fabs(start - knots[i0 + 1]) <= tol) {
            const int next = FindSpanFromAbove(knots[i0 + 1]);
            if (next == kOutside) return false;
            i0 = next - 1;  // the last copy of that value
            start = knots[i0];
        }
    }
    if (!keepEnd) {
        const int below = FindSpanFromBelow(end);
        if (below == kOutside) return false;
        i1 = below + 1;  // the first knot not below end
        if (std::fabs(end - knots[i1]) <= tol) {
            end = knots[i1];
        } else if (i1 >= 1 && std::fabs(end - knots[i1 - 1]) <= tol) {
            const int previous = FindSpanFromBelow(knots[i1 - 1]);
            if (previous == kOutside) return false;
            i1 = previous + 1;  // the first copy of that value
            end = knots[i1];
        }
    }
    if (i1 < i0 + 1) return false;  // both ends snapped past each other
    std::vector<double> list;
    if (keepStart)
        list.insert(list.end(), knots, knots + i0 + 1);
    else
        list.insert(list.end(), degree, start);
    list.insert(list.end(), knots + i0 + 1, knots + i1);
    if (keepEnd)
        list.insert(list.end(), knots + i1, knots + knotCount);
    else
        list.insert(list.end(), degree, end);
    return Rebuild(degree, list.data(), int(list.size()));
}

bool KAM_KnotVector::RemoveLeadingKnots(int r, bool valuesAlreadyShifted) {
    const int n = KnotCount();
    if (n == 0 || r < 1 || n - r < 2 * m_degree) return false;
    if (!valuesAlreadyShifted)
        for (int j = 0; j < n - r; ++j) m_knots[j] = m_knots[j + r];
    m_count -= r;
    return true;
}

int KAM_KnotVector::MergeCloseKnots(double tolerance) {
    if (!Usable() || !IsClamped(-1)) return 0;
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    GetDistinctKnots(values, multiplicities);
    const int count = values.GetCount();
    std::vector<bool> present(std::size_t(count), true);
    int remaining = count, removed = 0;
    int j = 0;  // the nearest preceding value still present
    for (int i = 1; i < count && remaining > 2; ++i) {
        if (!(values[i] <= values[j] + tolerance)) {
            j = i;
            continue;
        }
        // The domain ends stay; otherwise the value carrying fewer knots goes.
        int drop;
        if (j == 0)
            drop = i;
        else if (i == count - 1)
            drop = j;
        else
            drop = multiplicities[i] < multiplicities[j] ? i : j;
        present[std::size_t(drop)] = false;
        --remaining;
        ++removed;
        if (drop == j) j = i;
    }
    if (removed == 0) return 0;
    std::vector<double> list;
    for (int i = 0; i < count; ++i)
        if (present[std::size_t(i)]) list.insert(list.end(), multiplicities[i], values[i]);
    return Rebuild(m_degree, list.data(), int(list.size())) ? removed : 0;
}

bool KAM_KnotVector::CapInteriorMultiplicity() {
    const int d = m_degree, c = m_count, n = KnotCount();
    if (d < 2 || n == 0) return false;
    const double* k = m_knots.get();
    std::vector<double> list(k, k + d);
    int run = 0;
    for (int i = d; i <= c - 2; ++i) {
        run = (i > d && k[i] == k[i - 1]) ? run + 1 : 1;
        if (run <= d - 1) list.push_back(k[i]);
    }
    list.insert(list.end(), k + c - 1, k + n);
    if (int(list.size()) == n) return true;
    return Rebuild(d, list.data(), int(list.size()));
}

bool KAM_KnotVector::GetMissingKnots(const KAM_KnotVector& other, KAM_Array<double>& out, double tolerance) const {
    const double tol = NormalizeTolerance(tolerance);
    out.SetCount(0);
    if (!IsValid(false) || !other.IsValid(false) || m_degree != other.m_degree) return false;
    const int n = KnotCount(), no = other.KnotCount();
    if (n < no) return false;
    const KAM_Interval a = Domain(), b = other.Domain();
    if (!(std::fabs(a.t0 - b.t0) <= tol) || !(std::fabs(a.t1 - b.t1) <= tol)) return false;
    const int seam = PeriodicContinuity();
    if (seam != other.PeriodicContinuity()) return false;
    const int s = seam == -1 ? 0 : m_degree;
    const double* k = m_knots.get();
    const double* o = other.m_knots.get();
    int j = s;
    for (int i = s; i <= n - s - 1; ++i) {
        const double theirs = j <= no - s - 1 ? o[j] : KAM_UNSET_VALUE;
        if (std::fabs(k[i] - theirs) <= tol) {
            ++j;
        } else if (theirs < k[i]) {
            out.SetCount(0);
            return false;
        } else {
            if (out.GetCount() >= n - no) {
                out.SetCount(0);
                return false;
            }
            out.Append(k[i]);
        }
    }
    return true;
}

bool KAM_KnotVector::SplitAtBreakpoints(KAM_ObjectArray<KAM_KnotVector>& out) const {
    out.Clear();
    if (!Usable()) return false;
    if (SpanCount() <= 1 || !IsClamped(-1)) {
        out.Append(*this);
        return true;
    }
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    GetDistinctKnots(values, multiplicities);
    KAM_Array<double> pieceValues;
    KAM_Array<int> pieceMultiplicities;
    pieceValues.Append(values[0]);
    pieceMultiplicities.Append(multiplicities[0]);
    for (int j = 1; j < values.GetCount(); ++j) {
        pieceValues.Append(values[j]);
        pieceMultiplicities.Append(multiplicities[j]);
        if (multiplicities[j] != m_degree) continue;
        out.Append(KAM_KnotVector(m_degree, pieceValues, pieceMultiplicities));
        pieceValues.SetCount(0);
        pieceMultiplicities.SetCount(0);
        pieceValues.Append(values[j]);
        pieceMultiplicities.Append(multiplicities[j]);
    }
    return true;
}
