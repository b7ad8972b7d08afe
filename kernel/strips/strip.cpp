// KAM_Strip: samples, cache, joins and seams; the cross functions are in strip_cross_derivatives.cpp.
#include "kernel/strips/strip.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/compose_derivatives.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/parameter_map.h"
#include "kernel/strips/strip_calculus.h"

namespace {

// Samples match a parameter within this fraction of the domain length.
constexpr double kMatchingFraction = 1e-4;
// A strip counts as closed for its samples when its ends lie this close.
constexpr double kClosedSampleTolerance = 0.001;
// A sample must leave the curve with more than this fraction of its length across it.
constexpr double kMinimumAcrossFraction = 0.1;

bool Within(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

}  // namespace

KAM_Strip::KAM_Strip(int order) : m_order(order > kMaxOrder ? kMaxOrder : order), m_activeOrder(m_order) {}

KAM_Strip::KAM_Strip(const KAM_Strip& other)
    : KAM_Curve3d(other),
      m_order(other.m_order),
      m_samples(other.m_samples),
      m_parameters(other.m_parameters),
      m_activeOrder(other.m_activeOrder) {
    CopyCrossFunctions(other);
}

KAM_Strip::KAM_Strip(const KAM_Strip* other) : KAM_Strip(kInvalidOrder) {
    if (!other) return;
    m_order = other->m_order;
    m_activeOrder = other->m_activeOrder;
    m_samples = other->m_samples;
    m_parameters = other->m_parameters;
    CopyCrossFunctions(*other);
}

void KAM_Strip::CopyCrossFunctions(const KAM_Strip& other) {
    std::unique_lock<std::mutex> lock(other.m_crossMutex, std::defer_lock);
    if (!other.m_crossBuilt.load(std::memory_order_acquire)) lock.lock();
    bool all = true;
    for (int k = 0; k < 4; ++k) {
        m_cross[k] = KAM_NurbsCurve2d_ptr();
        if (other.m_cross[k]) m_cross[k] = other.m_cross[k]->Duplicate();
        all = all && m_cross[k];
    }
    m_crossBuilt.store(all, std::memory_order_release);
}

KAM_Strip::~KAM_Strip() = default;

void KAM_Strip::ClearSamples() {
    m_samples.Clear();
    m_parameters.SetCount(0);
}

void KAM_Strip::SetOrders(int order, int activeOrder) {
    m_order = std::min(order, kMaxOrder);
    m_activeOrder = std::min(activeOrder, kMaxOrder);
}

double KAM_Strip::MatchingTolerance() const {
    const double length = Domain().Length();
    return KAM_IsNumber(length) ? kMatchingFraction * length : 0.0;
}

void KAM_Strip::ResetCache() {
    m_crossBuilt.store(false, std::memory_order_relaxed);
    for (auto& f : m_cross) f = KAM_NurbsCurve2d_ptr();
}

KAM_NurbsCurve2d_ptr KAM_Strip::CrossFunction(int k) const {
    if (k < 1 || k > 4) return KAM_NurbsCurve2d_ptr();
    if (m_crossBuilt.load(std::memory_order_acquire)) return m_cross[k - 1];
    std::lock_guard<std::mutex> lock(m_crossMutex);
    return m_cross[k - 1];
}

void KAM_Strip::RemoveSampleAt(int i) {
    m_samples.Remove(i);
    m_parameters.Remove(i);
}

void KAM_Strip::SetSample(const KAM_CurveDerivatives& record, double t) {
    ResetCache();
    const int count = m_parameters.GetCount();
    if (count == 0) {
        m_samples.Append(record);
        m_parameters.Append(t);
        return;
    }
    const double tau = MatchingTolerance();
    for (int i = 0; i < count; ++i) {
        if (Within(m_parameters[i], t, tau)) {
            m_samples[i] = record;
            return;
        }
    }
    if (IsClosed(kClosedSampleTolerance)) {
        const KAM_Interval domain = Domain();
        const double start = domain.Min(), end = domain.Max();
        if (Within(t, start, tau) && Within(m_parameters[count - 1], end, tau)) {
            m_samples[count - 1] = record;
            return;
        }
        if (Within(m_parameters[0], start, tau) && Within(t, end, tau)) {
            m_samples[0] = record;
            return;
        }
    }
    int at = 0;
    while (at < count && !(m_parameters[at] > t)) ++at;
    m_samples.Insert(at, record);
    m_parameters.Insert(at, t);
}

void KAM_Strip::AddCrossDerivatives(const KAM_CurveDerivatives& record, double t) {
    if (record.order < 1 || !KAM_IsSet(t)) return;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) return;
    KAM_SurfaceDerivatives frame = StripDerivativesAt(t, 1, 1);
    if (frame.order < 1) return;
    frame.ComputeDualBasis();
    const double a = DotProduct3d(frame.dualU, record.d1);
    const double b = DotProduct3d(frame.dualV, record.d1);
    if (!(std::fabs(a) > kMinimumAcrossFraction * std::sqrt(a * a + b * b))) return;
    SetSample(record, t);
}

void KAM_Strip::AddSurfaceDerivatives(const KAM_CurveDerivatives2d& record, double t) {
    if (record.order < 1 || !KAM_IsSet(t)) return;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) return;
    const KAM_SurfaceDerivatives surface = SurfaceDerivativesAt(t, record.order, 1);
    if (surface.order < 1) return;
    AddCrossDerivatives(StripCurveOnFrame(surface, record), t);
}

bool KAM_Strip::RemoveSample(double t) {
    const double tau = MatchingTolerance();
    for (int i = 0; i < m_parameters.GetCount(); ++i) {
        if (Within(m_parameters[i], t, tau)) {
            RemoveSampleAt(i);
            ResetCache();
            return true;
        }
    }
    return false;
}

void KAM_Strip::RemapSampleParameters(const KAM_Interval& from, const KAM_Interval& to) {
    if (!from.IsSet() || !to.IsSet()) return;
    for (double& t : m_parameters)
        if (from.Includes(t)) t = to.ParameterAt(from.NormalizedParameterAt(t));
    ResetCache();
}

void KAM_Strip::AppendSamples(const KAM_Strip& other) { JoinSamples(other, true); }

void KAM_Strip::PrependSamples(const KAM_Strip& other) { JoinSamples(other, false); }

void KAM_Strip::JoinSamples(const KAM_Strip& other, bool behind) {
    if (!behind && other.m_parameters.IsEmpty()) return;
    ResetCache();
    const double tau = MatchingTolerance();
    int first = 0, last = other.m_parameters.GetCount();
    // Drops the other's sample at the near end, or at the far end, and this strip's sample at i.
    auto dropPair = [&](int i, bool nearEnd) {
        RemoveSampleAt(i);
        if (nearEnd == behind)
            ++first;
        else
            --last;
    };
    const auto lastOwn = [&] { return m_parameters.GetCount() - 1; };
    // The junction: this strip's end meets the other's start (behind), or its start the other's end.
    if (!m_parameters.IsEmpty() && first < last) {
        const int own = behind ? lastOwn() : 0;
        if (Within(m_parameters[own], other.m_parameters[behind ? first : last - 1], tau)) dropPair(own, true);
    }
    // The seam of a closed result: the joined strips' outer ends.
    if (!m_parameters.IsEmpty() && first < last && IsClosed(kClosedSampleTolerance)) {
        const KAM_Interval domain = Domain();
        const double start = behind ? m_parameters[0] : other.m_parameters[first];
        const double end = behind ? other.m_parameters[last - 1] : m_parameters[lastOwn()];
        if (Within(start, domain.Min(), tau) && Within(end, domain.Max(), tau)) dropPair(behind ? 0 : lastOwn(), false);
    }
    if (behind) {
        for (int i = first; i < last; ++i) {
            m_samples.Append(other.m_samples[i]);
            m_parameters.Append(other.m_parameters[i]);
        }
    } else {
        for (int i = last - 1; i >= first; --i) {
            m_samples.Insert(0, other.m_samples[i]);
            m_parameters.Insert(0, other.m_parameters[i]);
        }
    }
}

void KAM_Strip::LowerOrderForJoin(int otherOrder) {
    if (otherOrder >= m_order) return;
    m_order = std::min(otherOrder, kMaxOrder);
    m_activeOrder = std::min(m_activeOrder, m_order);
}

bool KAM_Strip::MapSampleParameters(const KAM_Array<double>& oldParameters, const KAM_Array<double>& newParameters) {
    if (m_parameters.IsEmpty()) return true;
    KAM_Array<double> mapped;
    if (!MapParameters(oldParameters, newParameters, m_parameters, mapped)) return false;
    m_parameters = mapped;
    return true;
}

bool KAM_Strip::Transform(const KAM_Xform& xform) {
    for (KAM_CurveDerivatives& s : m_samples) {
        if (s.order < 0) continue;
        s.point = xform.TransformPoint(s.point);
        KAM_Point3d* d[4] = {&s.d1, &s.d2, &s.d3, &s.d4};
        for (int k = 0; k < s.order && k < 4; ++k) *d[k] = xform.TransformVector(*d[k]);
    }
    return true;
}

bool KAM_Strip::SetDomain(const KAM_Interval& domain) {
    const KAM_Interval current = Domain();
    if (current.IsSet() && domain.IsSet()) {
        for (double& t : m_parameters)
            if (current.Includes(t)) t = domain.ParameterAt(current.NormalizedParameterAt(t));
    }
    for (auto& f : m_cross)
        if (f && !f->SetDomain(domain)) return false;
    return true;
}

bool KAM_Strip::Reverse() {
    for (double& t : m_parameters) t = -t;
    const int n = m_parameters.GetCount();
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(m_parameters[i], m_parameters[j]);
        m_samples.Swap(i, j);
    }
    for (auto& f : m_cross)
        if (f && !f->Reverse()) return false;
    return true;
}

bool KAM_Strip::Trim(const KAM_Interval& interval, double tolerance) {
    if (!IsValid()) return false;
    const double from = interval.t0, to = interval.t1;
    if (!KAM_IsSet(from) || !KAM_IsSet(to) || !(from < to)) return false;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !domain.Includes(from) || !domain.Includes(to)) return false;
    const double knotTolerance = KAM_KnotVector::NormalizeTolerance(tolerance);
    if (to - from < knotTolerance) return false;

    for (int i = m_parameters.GetCount() - 1; i >= 0; --i) {
        const double t = m_parameters[i];
        if (!KAM_IsSet(t) || !(t >= from && t <= to)) RemoveSampleAt(i);
    }
    if (!m_parameters.IsEmpty()) {
        // The end records come from the strip before its curve is trimmed.
        if (std::fabs(from - m_parameters[0]) < knotTolerance) {
            m_parameters[0] = from;
        } else if (from < m_parameters[0]) {
            const KAM_CurveDerivatives start = CrossDerivatives(from, m_order, 1);
            m_samples.Insert(0, start);
            m_parameters.Insert(0, from);
        }
        if (to > m_parameters[m_parameters.GetCount() - 1]) {
            const KAM_CurveDerivatives end = CrossDerivatives(to, m_order, 0);
            m_samples.Append(end);
            m_parameters.Append(to);
        }
    }
    for (auto& function : m_cross)
        if (function && !function->Trim(KAM_Interval(from, to), knotTolerance)) return false;
    return true;
}

bool KAM_Strip::Extend(const KAM_Interval& interval) {
    if (!IsValid() || IsClosed(KAM_ZERO_TOLERANCE)) return false;
    const double a = interval.t0, b = interval.t1;
    if (!KAM_IsSet(a) || !KAM_IsSet(b) || !(a < b)) return false;
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !(domain.Min() >= a && domain.Max() <= b)) return false;
    for (auto& f : m_cross)
        if (f && !f->Engine().Extend(KAM_Interval(a, b))) return false;
    return true;
}

bool KAM_Strip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    ResetCache();
    const KAM_Interval domain = Domain();
    const double c = domain.Min(), d = domain.Max();
    const double length = domain.Length();
    if (!domain.IsSet()) return false;
    // Each sample moves at most once per loop, so a sample list that cannot be ordered ends too.
    const int count = m_parameters.GetCount();
    for (int moved = 0; moved < count && m_parameters[0] < c; ++moved) {
        const KAM_CurveDerivatives s = m_samples[0];
        const double p = m_parameters[0] + length;
        RemoveSampleAt(0);
        m_samples.Append(s);
        m_parameters.Append(p);
    }
    for (int moved = 0; moved < count && m_parameters[count - 1] > d; ++moved) {
        const KAM_CurveDerivatives s = m_samples[count - 1];
        const double p = m_parameters[count - 1] - length;
        RemoveSampleAt(count - 1);
        m_samples.Insert(0, s);
        m_parameters.Insert(0, p);
    }
    if (toNearestKnot) return true;
    const double reach = length * fraction;
    return std::fabs(c - t) <= reach || std::fabs(d - t) <= reach;
}

int KAM_Strip::ClosedContinuity() const {
    if (!IsValid()) return KAM_KnotVector::kNotPeriodic;
    if (HasNurbsForm()) {
        const KAM_NurbsCurve3d_ptr nurbs = GetNurbsCurve();
        return nurbs ? nurbs->Engine().PeriodicContinuity() : KAM_KnotVector::kNotPeriodic;
    }
    return IsClosed(KAM_ZERO_TOLERANCE) ? 0 : KAM_KnotVector::kNotPeriodic;
}

bool KAM_Strip::SetClosedContinuity(int order) { return std::max(order, 0) >= ClosedContinuity(); }

bool KAM_Strip::Prepare() {
    ResetCache();
    return IsValid();
}

KAM_NurbsCurve3d_ptr KAM_Strip::GetNurbsCurve() const { return KAM_NurbsCurve3d_ptr(); }

bool KAM_Strip::Append(const KAM_Strip_ptr&, bool, double) { return false; }

bool KAM_Strip::SidesAgree(double p, int n, bool geometric) const {
    if (n < 0) return true;
    const int size = 3 * (n + 1);
    KAM_Array<double> below(size), above(size);
    below.SetCount(size);
    above.SetCount(size);
    if (!Evaluate(p, below.GetData(), n, 0) || !Evaluate(p, above.GetData(), n, 1)) return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(below[i] - above[i]) < KAM_ZERO_TOLERANCE)) return false;
    if (n == 0) return true;
    const double* compared = above.GetData();
    KAM_Array<double> matched(size);
    if (geometric) {
        if (n > KAM_COMPOSE_DERIVATIVES_MAX_ORDER) return false;
        matched.SetCount(size);
        if (!ComposeDerivatives(3, n, below.GetData(), above.GetData(), matched.GetData())) return false;
        compared = matched.GetData();
    }
    for (int i = 3; i < size; ++i)
        if (!(std::fabs(below[i] - compared[i]) < KAM_ZERO_TOLERANCE)) return false;
    return true;
}

bool KAM_Strip::GetDiscontinuities(KAM_Array<double>& out, int order, bool knotsOnly, bool geometric) const {
    if (!IsValid()) return false;
    const KAM_KnotVector knots = GetKnotVector();
    const bool listed = knots.GetKnotsBelowContinuity(out, order);
    if (!listed || knotsOnly || out.IsEmpty() || order < 0) return listed;
    for (int i = out.GetCount() - 1; i >= 0; --i)
        if (SidesAgree(out[i], order, geometric)) out.Remove(i);
    return true;
}

double KAM_Strip::NeighbourDiscontinuity(double t, int order, bool knotsOnly, bool geometric, bool upwards) const {
    if (!IsValid()) return KAM_UNSET_VALUE;
    const KAM_Interval domain = Domain();
    const double fallback = upwards ? domain.Max() : domain.Min();
    const KAM_KnotVector knots = GetKnotVector();
    const int n = knots.KnotCount();
    if (n == 0) return fallback;
    const int degree = knots.Degree();
    const double* k = knots.Knots();
    const double stop = upwards ? k[knots.Count() - 1] : k[degree - 1];
    int i = knots.FindSpanFrom(t, upwards);
    if (i == KAM_KnotVector::kOutside) return fallback;
    while (i >= 0 && i < n) {
        const double value = k[i];
        if (upwards ? !(value < stop) : !(value > stop)) break;
        int j = i;
        while (j >= 0 && j < n && k[j] == value) j += upwards ? 1 : -1;
        const int multiplicity = upwards ? j - i : i - j;
        if (degree - multiplicity < order) {
            if (knotsOnly || order < 0 || !SidesAgree(value, order, geometric)) return value;
        }
        i = j;
    }
    return fallback;
}

double KAM_Strip::PreviousDiscontinuity(double t, int order, bool knotsOnly, bool geometric) const {
    return NeighbourDiscontinuity(t, order, knotsOnly, geometric, false);
}

double KAM_Strip::NextDiscontinuity(double t, int order, bool knotsOnly, bool geometric) const {
    return NeighbourDiscontinuity(t, order, knotsOnly, geometric, true);
}
