// KAM_KnotVector: knots, spans, basis and binary form; also _editing, _for_fitting, sampling.cpp, fitting/.
#include "kernel/nurbs/knot_vector.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/typed_archive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Reallocates a block to exactly n doubles, keeping the first min(old, n) and marking the rest unset.
bool GrowBlock(std::unique_ptr<double[]>& block, int& capacity, int n) {
    if (n < 0) return false;
    if (block && capacity >= n) return true;
    std::unique_ptr<double[]> grown(new (std::nothrow) double[n > 0 ? n : 1]);
    if (!grown) {
        block.reset();
        capacity = 0;
        return false;
    }
    const int keep = block ? std::min(capacity, n) : 0;
    std::copy(block.get(), block.get() + keep, grown.get());
    std::fill(grown.get() + keep, grown.get() + n, KAM_UNSET_VALUE);
    block = std::move(grown);
    capacity = n;
    return true;
}

// Whether the basis and its derivatives can divide by every span of the knots k[0] .. k[n-1]
// (non-decreasing): the whole extent is finite and each non-empty span h leaves (1 / h)^degree
// finite, the scale of the highest non-zero derivative. A domain such as (0, 5e-324), or
// (0, 1e-300) for a cubic, passes every order test yet makes evaluation overflow into NaN.
bool SpanInvertible(double h, int degree) {
    // Spans of 1e-9 and above stay below 1e288 for every degree up to 32: no power needed.
    return (h >= 1e-9 && degree <= KAM_KnotVector::kMaxDegree) || std::isfinite(std::pow(1.0 / h, degree));
}

bool SpansInvertible(const double* k, int n, int degree) {
    if (n < 2 || !std::isfinite(k[n - 1] - k[0])) return false;
    // The shortest span decides; one power per call keeps IsValid cheap.
    double shortest = HUGE_VAL;
    for (int i = 1; i < n; ++i) {
        const double h = k[i] - k[i - 1];
        if (h > 0.0 && h < shortest) shortest = h;
    }
    return shortest == HUGE_VAL || SpanInvertible(shortest, degree);
}

}  // namespace

KAM_KnotVector::KAM_KnotVector() = default;

KAM_KnotVector::KAM_KnotVector(int degree, const KAM_Interval& domain) : m_degree(degree), m_count(degree + 1) {
    if (Allocate()) (void)SetUniformKnots(domain);  // an unusable domain leaves unset knots, which IsValid reports
}

KAM_KnotVector::KAM_KnotVector(int degree, const KAM_Array<double>& values, const KAM_Array<int>& multiplicities)
    : m_degree(degree) {
    int64_t total = 0;
    for (int j = 0; j < multiplicities.GetCount(); ++j) {
        if (multiplicities[j] < 0) return;
        total += multiplicities[j];
    }
    if (total - degree + 1 > INT32_MAX || total - degree + 1 < 0) return;
    m_count = int(total - degree + 1);
    if (!Allocate()) return;
    const int n = KnotCount();
    int i = 0;
    for (int j = 0; j < values.GetCount() && j < multiplicities.GetCount(); ++j)
        for (int m = 0; m < multiplicities[j] && i < n; ++m) m_knots[i++] = values[j];
}

KAM_KnotVector::KAM_KnotVector(int degree, const KAM_Array<double>& breakPoints, bool periodic) {
    const int b = breakPoints.GetCount();
    if (b < 2) return;
    m_degree = degree;
    m_count = degree + b - 1;
    if (!Allocate()) return;
    const int d = m_degree, c = m_count, n = KnotCount();
    for (int i = 0; i < b; ++i) m_knots[d - 1 + i] = breakPoints[i];
    if (periodic) {
        WrapPeriodicEnds();
        return;
    }
    if (KAM_IsSet(m_knots[d - 1]))
        for (int i = 0; i < d - 1; ++i) m_knots[i] = m_knots[d - 1];
    if (KAM_IsSet(m_knots[c - 1]))
        for (int i = c; i < n; ++i) m_knots[i] = m_knots[c - 1];
}

// The periodic form of continuity d - 1: k[i + c - d] = k[i] + P for every pair inside the knots.
void KAM_KnotVector::WrapPeriodicEnds() {
    const int d = m_degree, c = m_count, n = KnotCount();
    if (n == 0) return;
    const double a = m_knots[d - 1], b = m_knots[c - 1];
    if (!KAM_IsSet(a) || !KAM_IsSet(b)) return;
    const double period = b - a;
    const int shift = c - d;
    for (int i = d - 2; i >= 0; --i) m_knots[i] = m_knots[i + shift] - period;
    for (int i = c; i < n; ++i) m_knots[i] = m_knots[i - shift] + period;
}

KAM_KnotVector::KAM_KnotVector(const KAM_KnotVector& other) : KAM_Serializable() { *this = other; }

KAM_KnotVector& KAM_KnotVector::operator=(const KAM_KnotVector& other) {
    if (this == &other) return *this;
    m_degree = other.m_degree;
    m_count = other.m_count;
    if (!other.m_knots) {
        m_knots.reset();
        m_knotCapacity = 0;
        return *this;
    }
    const int n = other.m_knotCapacity;
    if (!Reserve(n)) return *this;
    std::copy(other.m_knots.get(), other.m_knots.get() + n, m_knots.get());
    std::fill(m_knots.get() + n, m_knots.get() + m_knotCapacity, KAM_UNSET_VALUE);
    return *this;
}

KAM_KnotVector::~KAM_KnotVector() = default;

void KAM_KnotVector::FreeStorage() {
    m_knots.reset();
    m_knotCapacity = 0;
}

bool KAM_KnotVector::Allocate() {
    // The count is bounded so that the knot count d + c - 1 stays an int.
    if (m_degree < 1 || m_degree > kMaxDegree || m_count <= m_degree || m_count > INT32_MAX - kMaxDegree) {
        FreeStorage();
        return false;
    }
    const int n = m_degree + m_count - 1;
    if (!Reserve(n)) {
        FreeStorage();
        return false;
    }
    std::fill(m_knots.get() + n, m_knots.get() + m_knotCapacity, KAM_UNSET_VALUE);
    return true;
}

bool KAM_KnotVector::Reserve(int n) { return GrowBlock(m_knots, m_knotCapacity, n); }

double KAM_KnotVector::Knot(int i) const {
    const int n = KnotCount();
    return (i >= 0 && i < n) ? m_knots[i] : KAM_UNSET_VALUE;
}

double* KAM_KnotVector::KnotPtr(int i) {
    const int n = KnotCount();
    return (i >= 0 && i < n) ? m_knots.get() + i : nullptr;
}

const double* KAM_KnotVector::KnotPtr(int i) const {
    const int n = KnotCount();
    return (i >= 0 && i < n) ? m_knots.get() + i : nullptr;
}

bool KAM_KnotVector::SetKnot(int i, double t) {
    const int n = KnotCount();
    if (i < 0 || i >= n || !KAM_IsNumber(t)) return false;
    if (i > 0 && KAM_IsSet(m_knots[i - 1]) && t < m_knots[i - 1]) return false;
    if (i + 1 < n && KAM_IsSet(m_knots[i + 1]) && t > m_knots[i + 1]) return false;
    m_knots[i] = t;
    return true;
}

bool KAM_KnotVector::SetKnots(const double* a, int count) {
    const int n = KnotCount();
    if (count != n) return false;
    if (n == 0) return true;
    if (!a) return false;
    const int d = m_degree;
    for (int i = 0; i < n; ++i) {
        if (!KAM_IsNumber(a[i])) return false;
        if (i > 0 && !(a[i - 1] <= a[i])) return false;
    }
    if (!(a[d] > a[0]) || !(a[n - 1] > a[n - 1 - d])) return false;
    for (int j = 1; j <= n - d - 3; ++j)
        if (!(a[j + d + 1] > a[j])) return false;
    if (!SpansInvertible(a, n, d)) return false;
    std::copy(a, a + n, m_knots.get());
    return true;
}

bool KAM_KnotVector::GetKnots(KAM_Array<double>& out) const {
    out.SetCount(0);
    const int n = KnotCount();
    if (n == 0) return false;
    out.SetCount(n);
    if (out.GetCount() != n) return false;
    std::copy(m_knots.get(), m_knots.get() + n, out.GetData());
    return true;
}

bool KAM_KnotVector::GetBreakpoints(KAM_Array<double>& out) const {
    out.SetCount(0);
    if (!Usable()) return false;
    out.Append(m_knots[m_degree - 1]);
    for (int i = m_degree; i <= m_count - 1; ++i)
        if (m_knots[i - 1] < m_knots[i]) out.Append(m_knots[i]);
    return true;
}

bool KAM_KnotVector::GetDistinctKnots(KAM_Array<double>& values, KAM_Array<int>& multiplicities) const {
    values.SetCount(0);
    multiplicities.SetCount(0);
    const int n = KnotCount();
    if (n == 0) return false;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && m_knots[j] == m_knots[i]) ++j;
        values.Append(m_knots[i]);
        multiplicities.Append(j - i);
        i = j;
    }
    return true;
}

bool KAM_KnotVector::GetKnotsBelowContinuity(KAM_Array<double>& out, int order) const {
    out.SetCount(0);
    if (!Usable()) return false;
    const int d = m_degree, c = m_count;
    if (d >= c - 1) return true;
    for (int i = d; i <= c - 2;) {
        int j = i + 1;
        while (j <= c - 2 && m_knots[j] == m_knots[i]) ++j;
        if (d - (j - i) < order) out.Append(m_knots[i]);
        i = j;
    }
    return true;
}

bool KAM_KnotVector::GetGrevilleAbscissae(KAM_Array<double>& out) const {
    out.SetCount(0);
    if (!Usable()) return false;
    for (int i = 0; i < m_count; ++i) out.Append(GrevilleAbscissa(i));
    return true;
}

KAM_Interval KAM_KnotVector::Domain() const {
    if (!Usable()) return KAM_Interval();
    return KAM_Interval(m_knots[m_degree - 1], m_knots[m_count - 1]);
}

bool KAM_KnotVector::SetDomain(double t0, double t1) {
    const int d = m_degree, c = m_count;
    if (!Usable() || !KAM_IsNumber(t0) || !KAM_IsNumber(t1) || !(t0 < t1)) return false;
    if (!std::isfinite(t1 - t0) || !SpanInvertible(t1 - t0, d)) return false;
    const int n = KnotCount();
    const double s0 = m_knots[d - 1], s1 = m_knots[c - 1];
    if (KAM_IsSet(s0) && KAM_IsSet(s1) && s0 < s1) {
        if (t0 == s0 && t1 == s1) return true;
        // Mapped into a copy first: spans too short to invert leave the knots as they were.
        std::vector<double> mapped(m_knots.get(), m_knots.get() + n);
        for (double& k : mapped) {
            if (!KAM_IsSet(k)) continue;
            // The old ends map exactly onto the new ones.
            const double u = (k == s0) ? 0.0 : (k == s1) ? 1.0 : (k - s0) / (s1 - s0);
            k = (1.0 - u) * t0 + u * t1;
        }
        bool allSet = true;
        for (double k : mapped) allSet = allSet && KAM_IsSet(k);
        if (allSet && !SpansInvertible(mapped.data(), n, d)) return false;
        std::copy(mapped.begin(), mapped.end(), m_knots.get());
    } else {
        m_knots[d - 1] = t0;
        m_knots[c - 1] = t1;
    }
    return true;
}

bool KAM_KnotVector::SetDomainInterval(const KAM_Interval& domain) {
    if (!KAM_IsSet(domain.t0) || !KAM_IsSet(domain.t1) || m_degree <= 0) return false;
    return SetDomain(domain.Min(), domain.Max());
}

bool KAM_KnotVector::SetUniformKnots(const KAM_Interval& domain) {
    const int d = m_degree, c = m_count;
    if (c - d <= 0 || !KAM_IsSet(domain.t0) || !KAM_IsSet(domain.t1)) return false;
    const double lo = domain.Min(), hi = domain.Max();
    // Spans too short to invert are refused before anything changes.
    if (!SpanInvertible(std::fabs(hi - lo) / (c - d), d)) return false;
    if (!SetDomain(lo, hi)) return false;
    const int n = KnotCount();
    const double a = m_knots[d - 1], b = m_knots[c - 1];
    if (!KAM_IsSet(a) || !KAM_IsSet(b)) return false;
    for (int i = 0; i < d - 1; ++i) m_knots[i] = a;
    for (int i = c; i < n; ++i) m_knots[i] = b;
    const int spans = c - d;
    const double step = std::fabs(hi - lo) / spans;
    for (int i = 1; i < spans; ++i) m_knots[d - 1 + i] = step * i + lo;
    return true;
}

int KAM_KnotVector::SpanCount() const {
    if (!Usable()) return 0;
    int spans = 0;
    for (int i = m_degree; i <= m_count - 1; ++i)
        if (m_knots[i - 1] < m_knots[i]) ++spans;
    return spans;
}

int KAM_KnotVector::SpanNumber(double t) const {
    if (!Usable()) return kOutside;
    const int d = m_degree, c = m_count;
    if (t == m_knots[c - 1]) return SpanCount() - 1;
    if (!(t >= m_knots[d - 1] && t < m_knots[c - 1])) return kOutside;
    int number = 0;
    for (int i = d; i <= c - 2; ++i)
        if (m_knots[i] <= t && m_knots[i - 1] < m_knots[i]) ++number;
    return number;
}

KAM_Interval KAM_KnotVector::SpanInterval(int i) const {
    if (!Usable() || i < 0) return KAM_Interval();
    const int d = m_degree, c = m_count;
    double start = m_knots[d - 1];
    int increases = 0;
    for (int j = d; j <= c - 1; ++j) {
        if (!(m_knots[j - 1] < m_knots[j])) continue;
        if (increases == i) return KAM_Interval(start, m_knots[j]);
        ++increases;
        start = m_knots[j];
    }
    if (increases == i) return KAM_Interval(start, start);
    return KAM_Interval();
}

int KAM_KnotVector::RunLength(int i) const {
    const int n = KnotCount();
    const double v = m_knots[i];
    int lo = i, hi = i;
    while (lo > 0 && m_knots[lo - 1] == v) --lo;
    while (hi + 1 < n && m_knots[hi + 1] == v) ++hi;
    return hi - lo + 1;
}

int KAM_KnotVector::KnotMultiplicity(int i) const {
    const int n = KnotCount();
    if (i < 0 || i >= n) return kOutside;
    return RunLength(i);
}

int KAM_KnotVector::MultiplicityAt(double t) const {
    if (!IsValid(false)) return kOutside;
    const int n = KnotCount();
    if (!(t >= m_knots[0] && t <= m_knots[n - 1])) return 0;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (m_knots[i] == t) ++count;
    return count;
}

int KAM_KnotVector::FindSpanFromBelow(double t) const { return FindSpanFrom(t, false); }

int KAM_KnotVector::FindSpanFromAbove(double t) const { return FindSpanFrom(t, true); }

int KAM_KnotVector::FindSpanFrom(double t, bool upwards) const {
    const int n = KnotCount();
    if (n == 0) return kOutside;
    // A knot equal to t counts as below t upwards and as above it downwards.
    auto below = [&](double knot) { return upwards ? knot <= t : knot < t; };
    if (!(below(m_knots[0]) && !below(m_knots[n - 1]))) return kOutside;
    // below(k[lo]) and not below(k[hi]) hold throughout.
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (below(m_knots[mid]))
            lo = mid;
        else
            hi = mid;
    }
    return upwards ? hi : lo;
}

int KAM_KnotVector::NearestKnotIndex(double t) const {
    if (!Usable()) return kOutside;
    const int d = m_degree, c = m_count;
    const double a = m_knots[d - 1], b = m_knots[c - 1];
    if (!KAM_IsSet(a) || !KAM_IsSet(b) || !(t > std::min(a, b) && t < std::max(a, b))) return kOutside;
    int best = d - 1;
    double bestDistance = std::fabs(t - a);
    auto consider = [&](int g) {
        const double distance = std::fabs(t - m_knots[g]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = g;
        }
    };
    for (int g = d; g <= c - 2; ++g)
        if (m_knots[g] < m_knots[g + 1]) consider(g);
    consider(c - 1);
    return best;
}

bool KAM_KnotVector::IsValid(bool allowEmptyEndSpans) const {
    if (!Usable()) return false;
    const int d = m_degree, c = m_count, n = KnotCount();
    if (n < 2) return false;
    // Every knot a number, in order for every degree: a decreasing or NaN knot breaks the basis.
    // One pass also finds the shortest non-empty span (the SpansInvertible test, without a rescan).
    const double* k = m_knots.get();
    if (!KAM_IsNumber(k[0])) return false;
    double shortest = HUGE_VAL;
    for (int i = 1; i < n; ++i) {
        if (!KAM_IsNumber(k[i]) || !(k[i - 1] <= k[i])) return false;
        const double h = k[i] - k[i - 1];
        if (h > 0.0 && h < shortest) shortest = h;
    }
    if (!allowEmptyEndSpans && (!(k[d - 1] < k[d]) || !(k[c - 2] < k[c - 1]))) return false;
    for (int j = 0; j <= c - 3; ++j)
        if (!(k[j] < k[j + d + 1])) return false;
    if (!std::isfinite(k[n - 1] - k[0])) return false;
    return shortest == HUGE_VAL || SpanInvertible(shortest, d);
}

bool KAM_KnotVector::ExtensionIsValid(const double* k, int n, int d, int from) {
    if (d < 1 || d > kMaxDegree || from < d + 1 || from > n) return false;
    const int c = n - d + 1;
    if (c <= d) return false;
    for (int i = from; i < n; ++i) {
        if (!KAM_IsNumber(k[i]) || !(k[i - 1] <= k[i])) return false;
        const double h = k[i] - k[i - 1];
        if (h > 0.0 && !SpanInvertible(h, d)) return false;
    }
    // The last span, the end run of SetKnots and no run longer than the degree near the new knots.
    if (!(k[c - 2] < k[c - 1]) || !(k[n - 1] > k[n - 1 - d])) return false;
    for (int j = std::max(0, from - d - 1); j <= c - 3; ++j)
        if (!(k[j] < k[j + d + 1])) return false;
    return std::isfinite(k[n - 1] - k[0]);
}

bool KAM_KnotVector::IsClamped(int side) const {
    if (!Usable()) return false;
    const int d = m_degree, c = m_count, n = KnotCount();
    const bool start = m_knots[0] == m_knots[d - 1];
    const bool end = m_knots[n - 1] == m_knots[c - 1];
    switch (side) {
        case 0: return start;
        case 1: return end;
        case -1: return start && end;
        default: return true;
    }
}

int KAM_KnotVector::PeriodicContinuity() const {
    if (!IsValid(false)) return kNotPeriodic;
    return PeriodicContinuityOfValid(m_knots.get(), m_degree, m_count);
}

int KAM_KnotVector::PeriodicContinuityOfValid(const double* k, int d, int c) {
    const int n = d + c - 1;
    int m = 1;
    for (int i = d - 2; i >= 0; --i) {
        const int e = c + (d - 2 - i);
        if (k[i] == k[d - 1] && k[e] == k[c - 1])
            ++m;
        else
            break;
    }
    const double period = k[n - 1] - k[2 * d - m - 1];
    for (int j = 2 * d - m - 2; j >= 0; --j) {
        const int l = j + n - 2 * d + m;
        if (!(std::fabs(k[l] - k[j] - period) < KAM_ZERO_TOLERANCE)) return kNotPeriodic;
    }
    return d - m;
}

bool KAM_KnotVector::IsPeriodic() const {
    if (!IsValid(false) || IsClamped(-1)) return false;
    const int d = m_degree, n = KnotCount();
    const double* k = m_knots.get();
    const double period = k[n - 1] - k[2 * d - 2];
    for (int t = 1; t <= 2 * d - 2; ++t)
        if (!(std::fabs(k[n - 1 - t] - k[2 * d - 2 - t] - period) < KAM_ZERO_TOLERANCE)) return false;
    return true;
}

bool KAM_KnotVector::IsSymmetric(double tolerance) const {
    const int n = KnotCount();
    if (n <= 1) return false;
    const double* k = m_knots.get();
    const double ends = k[n - 1] + k[0];
    for (int j = 1; j <= n - 1 - j; ++j)
        if (!(std::fabs(k[j] + k[n - 1 - j] - ends) <= tolerance)) return false;
    return true;
}

bool KAM_KnotVector::IsBezierSpan(int i) const {
    if (!Usable() || i < 0) return false;
    const int d = m_degree, c = m_count, n = KnotCount();
    int start = d - 1;
    if (i > 0) {
        int pairs = 0;
        start = -1;
        for (int p = d - 1; p < c && p + 1 < n; ++p) {
            if (m_knots[p] != m_knots[p + 1] && ++pairs == i) {
                start = p + 1;
                break;
            }
        }
        if (start < 0) return false;
    }
    const int first = RunLength(start);
    if (first != d && first != d + 1) return false;
    int last = start;
    while (last + 1 < n && m_knots[last + 1] == m_knots[start]) ++last;
    // Past the storage the next value counts as the unset value, a run of one.
    const int next = (last + 1 < n) ? RunLength(last + 1) : 1;
    return next == d || next == d + 1;
}

bool KAM_KnotVector::IsPiecewiseBezier() const {
    if (!Usable()) return true;
    const int d = m_degree, c = m_count;
    int i = 0;
    while (i < c) {
        const double v = m_knots[i];
        for (int j = i + 1; j < i + d; ++j)
            if (m_knots[j] != v) return false;
        i += d;
        if (i < c - 1 && m_knots[i] == v) ++i;
    }
    return true;
}

double KAM_KnotVector::GrevilleAbscissa(int i) const {
    if (!Usable() || i < 0 || i >= m_count) return KAM_UNSET_VALUE;
    double sum = 0.0;
    for (int j = i; j < i + m_degree; ++j) sum += m_knots[j];
    return sum / m_degree;
}

double KAM_KnotVector::KnotForGrevilleAbscissa(double t) const {
    if (!IsValid(false)) return KAM_UNSET_VALUE;
    const int d = m_degree, c = m_count;
    double below = GrevilleAbscissa(0);
    for (int i = 0; i + 1 < c; ++i) {
        const double above = GrevilleAbscissa(i + 1);
        if (below < t && t < above) {
            double x = d * t;
            for (int j = i + 1; j <= i + d - 1; ++j) x -= m_knots[j];
            return x;
        }
        below = above;
    }
    return KAM_UNSET_VALUE;
}

int KAM_KnotVector::BasisSpan(double t, int side) const {
    const int d = m_degree, c = m_count;
    if (KnotCount() < 2 || std::isnan(t)) return kNoSpan;
    const double* k = m_knots.get();
    if (t < k[d - 1] || t > k[c - 1]) return kOffDomain;
    int s;
    if (t == k[d - 1])
        s = d;
    else if (t == k[c - 1])
        s = c - 1;
    else if (side == 1)
        s = FindSpanFromAbove(t);
    else
        s = FindSpanFromBelow(t) + 1;
    // Only disordered knots can put the span outside the domain; refuse rather than index past them.
    return s < d || s > c - 1 ? kNoSpan : s;
}

bool KAM_KnotVector::EvaluateBasis(double t, int& span, double* table, int side) const {
    if (!table || KnotCount() < 2 || std::isnan(t)) return false;
    const int w = m_degree + 1;
    std::fill(table, table + w * w, 0.0);
    const int s = BasisSpan(t, side);
    if (s == kNoSpan) return false;
    if (s == kOffDomain) {
        span = kOffDomain;
        return true;
    }
    span = s;
    return EvaluateBasisInSpan(t, s, table);
}

bool KAM_KnotVector::EvaluateBasisInSpan(double t, int s, double* table) const {
    const int d = m_degree;
    if (!table || s < d || s > m_count - 1 || KnotCount() < 2) return false;
    const double* k = m_knots.get();
    switch (d) {
        case 1: kam_bspline::BasisTriangle<1>(k, s, t, table, d); break;
        case 2: kam_bspline::BasisTriangle<2>(k, s, t, table, d); break;
        case 3: kam_bspline::BasisTriangle<3>(k, s, t, table, d); break;
        case 4: kam_bspline::BasisTriangle<4>(k, s, t, table, d); break;
        case 5: kam_bspline::BasisTriangle<5>(k, s, t, table, d); break;
        default: kam_bspline::BasisTriangle<0>(k, s, t, table, d); break;
    }
    return true;
}

bool KAM_KnotVector::EvaluateBasisDerivatives(int order, int span, double* table) const {
    const int d = m_degree, c = m_count, n = KnotCount();
    if (n < 2 || !table || order < 0 || order > d || span < d || span > c - 1) return false;
    if (order == 0) return true;
    const int w = d + 1;
    // On the stack, as the basis triangle keeps its own: a shared vector is read by several threads.
    double reciprocal[kBasisCacheCapacity];
    if (!ReserveBasisCache(d * (d + 1) / 2)) return false;
    kam_bspline::BasisReciprocals<double>(kam_bspline::SpanKnots{m_knots.get(), span}, d - order + 1, d, reciprocal);
    // Row i of the table holds the degree d - i values in columns i .. d and receives derivative i.
    auto cell = [=](int i, int col) -> double& { return table[i * w + col]; };
    kam_bspline::BasisDerivativesOf<0, double>(d, order, reciprocal, cell, cell);
    return true;
}

bool KAM_KnotVector::IsEqual(const KAM_KnotVector& other, double tolerance) const {
    const int n = KnotCount();
    if (m_degree != other.m_degree || n != other.KnotCount()) return false;
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(m_knots[i] - other.m_knots[i]) <= tolerance)) return false;
    return true;
}

bool KAM_KnotVector::Compare(const KAM_KnotVector& other) const {
    if (this == &other) return true;
    const int n = KnotCount();
    if (m_degree != other.m_degree || n != other.KnotCount()) return false;
    const KAM_Interval a = Domain(), b = other.Domain();
    if (a.t0 != b.t0 || a.t1 != b.t1) return false;
    for (int i = 0; i < n; ++i)
        if (m_knots[i] != other.m_knots[i]) return false;
    return true;
}

bool KAM_KnotVector::Reverse() {
    const int n = KnotCount();
    if (n < 2) return false;
    double* k = m_knots.get();
    for (int i = 0, j = n - 1; i <= j; ++i, --j) {
        const double a = k[i], b = k[j];
        k[i] = -b;
        k[j] = -a;
    }
    return true;
}

int KAM_KnotVector::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!IsValid(false)) return kNotStrictlyValid;
    const int a = writer.WriteInt(m_degree);
    if (a <= 0) return kDegreeFailed;
    const int b = writer.WriteInt(m_count);
    if (b <= 0) return kCountFailed;
    const int c = writer.WriteDoubles(KnotCount(), m_knots.get());
    if (c <= 0) return kKnotsFailed;
    return a + b + c;
}

int KAM_KnotVector::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int degree = kOutside, count = kOutside;
    const int degreeBytes = reader.ReadInt(degree);
    if (degreeBytes <= 0) return kDegreeFailed;
    const int countBytes = reader.ReadInt(count);
    if (countBytes <= 0) return kCountFailed;
    if (degree < 1 || degree > kMaxDegree || degree >= count || count > INT32_MAX - kMaxDegree) return kUnusableSize;
    const int knotCount = degree + count - 1;
    // A count the stream cannot hold would fail on the knots anyway; refuse it before allocating.
    const int64_t remaining = reader.RemainingBytes();
    if (remaining >= 0 && int64_t(knotCount) * 8 > remaining) return kKnotsFailed;
    // A stream that cannot tell its length gives the knots in blocks first, so that a false count
    // costs no more memory than the bytes that really arrive.
    constexpr int kBlock = 8192;
    std::vector<double> streamed;
    if (remaining < 0) {
        for (int done = 0; done < knotCount;) {
            const int block = std::min(kBlock, knotCount - done);
            streamed.resize(std::size_t(done) + std::size_t(block));
            if (reader.ReadDoubles(block, streamed.data() + done) <= 0) return kKnotsFailed;
            done += block;
        }
    }
    KAM_KnotVector read;
    read.m_degree = degree;
    read.m_count = count;
    if (!read.Allocate()) return kUnusableSize;
    int knotBytes = 8 * knotCount;
    if (remaining < 0) {
        std::copy(streamed.begin(), streamed.end(), read.m_knots.get());
    } else {
        knotBytes = reader.ReadDoubles(knotCount, read.m_knots.get());
        if (knotBytes <= 0) return kKnotsFailed;
    }
    m_degree = degree;
    m_count = count;
    m_knotCapacity = read.m_knotCapacity;
    m_knots = std::move(read.m_knots);
    return degreeBytes + countBytes + knotBytes;
}

bool KAM_KnotVector::WriteArchive(KAM_TypedArchive& archive) const {
    if (!IsValid(false)) return false;
    const int n = KnotCount();
    return archive.WriteInt(m_degree) && archive.WriteInt(n) && archive.WriteDoubles(n, m_knots.get());
}

bool KAM_KnotVector::ReadArchive(KAM_TypedArchive& archive) {
    int degree = 0, n = 0;
    if (!archive.ReadInt(degree) || !archive.ReadInt(n)) return IsValid(false);
    // Tested in this order, no count (however negative) overflows the arithmetic.
    if (degree < 1 || degree > kMaxDegree || n < 2 * degree || n > INT32_MAX - 1) return IsValid(false);
    // The knots are read before the vector is sized, so a count the archive cannot back costs
    // no more storage than the knots it holds; a failed read leaves the vector as it was.
    std::vector<double> knots;
    if (!KAM_ReadDoublesInChunks(archive, n, knots)) return false;
    m_degree = degree;
    m_count = n - degree + 1;
    if (!Allocate()) return false;
    std::copy(knots.begin(), knots.end(), m_knots.get());
    return IsValid(false);
}
