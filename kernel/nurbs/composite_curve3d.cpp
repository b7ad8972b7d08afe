// KAM_CompositeCurve3d: segments, evaluation and edits; the NURBS form is in composite_curve3d_nurbs.cpp.
#include "kernel/nurbs/composite_curve3d.h"

#include <algorithm>
#include <cmath>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

// The chain's tolerances are held in [1e-6, 0.1]; each use has its own default.
constexpr KAM_ToleranceRule ChainRule(double byDefault) { return {byDefault, 1e-6, 0.1}; }
constexpr KAM_ToleranceRule kDistanceRule = ChainRule(KAM_ZERO_TOLERANCE);
constexpr KAM_ToleranceRule kTrimRule = ChainRule(KAM_PARAMETER_TOLERANCE);
constexpr KAM_ToleranceRule kJointRule = ChainRule(1e-5);
constexpr KAM_ToleranceRule kAngleRule = ChainRule(KAM_STRAIGHTNESS_ANGLE_RULE.byDefault);

}  // namespace

KAM_CompositeCurve3d::KAM_CompositeCurve3d() : m_segments(10), m_breakpoints(10) {}

KAM_CompositeCurve3d::KAM_CompositeCurve3d(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves)
    : m_segments(10), m_breakpoints(10) {
    for (const KAM_Curve3d_ptr& curve : curves)
        if (!Append(curve, SegmentCount())) break;
}

KAM_CompositeCurve3d::KAM_CompositeCurve3d(const KAM_CompositeCurve3d& other)
    : KAM_Curve3d(other), m_segments(10), m_breakpoints(10) {
    *this = other;
}

KAM_CompositeCurve3d& KAM_CompositeCurve3d::operator=(const KAM_CompositeCurve3d& other) {
    if (this == &other) return *this;
    // Copies first, so that a chain assigned from one that shares its segments sees them intact.
    KAM_ArrayHolder<KAM_Curve3d_ptr> copies(std::max(other.SegmentCount(), 10));
    for (const KAM_Curve3d_ptr& segment : *other.m_segments) {
        KAM_Curve3d_ptr copy;
        if (segment) copy = KAM_Curve3d_ptr(segment->Duplicate());
        copies.Append(copy);
    }
    m_segments.Swap(copies);
    m_breakpoints = other.m_breakpoints;
    return *this;
}

int KAM_CompositeCurve3d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = SegmentCount();
    int total = writer.WriteInt(n);
    if (total < 0) return kCountFailed;
    for (const KAM_Curve3d_ptr& segment : *m_segments) {
        if (!segment) return kSegmentFailed;  // an empty slot has no element to write
        const int bytes = segment->WriteElement(writer);
        if (bytes < 0) return kSegmentFailed;
        total += bytes;
    }
    const int bytes = writer.WriteDoubleArray(m_breakpoints);
    if (bytes < 0) return kBreakpointsNotWritten;
    return total + bytes;
}

int KAM_CompositeCurve3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int n = 0;
    int total = reader.ReadInt(n);
    if (total < 0 || n <= 0) return kCountFailed;
    KAM_ArrayHolder<KAM_Curve3d_ptr> segments(10);
    for (int i = 0; i < n; ++i) {
        KAM_Serializable_ptr element;
        const int bytes = reader.ReadElement(element);
        if (bytes < 0) return kSegmentFailed;
        KAM_Curve3d_ptr curve(element);
        if (!curve) return kNotSpaceCurve;
        segments.Append(curve);
        total += bytes;
    }
    KAM_Array<double> breakpoints(10);
    int count = 0;
    const int bytes = reader.ReadDoubleArray(breakpoints, count);
    if (bytes < 0) return kBreakpointsUnreadable;
    if (segments.GetCount() != n || breakpoints.GetCount() != n + 1) return kCountsDisagree;
    m_segments.Swap(segments);
    m_breakpoints = breakpoints;
    return total + bytes;
}

bool KAM_CompositeCurve3d::IsValid() const {
    const int n = SegmentCount();
    if (n < 1 || m_breakpoints.GetCount() != n + 1) return false;
    for (const KAM_Curve3d_ptr& segment : *m_segments)
        if (!segment || !segment->IsValid()) return false;
    for (int i = 0; i <= n; ++i) {
        if (KAM_IsUnset(m_breakpoints[i])) return false;
        if (i > 0 && !(m_breakpoints[i] > m_breakpoints[i - 1])) return false;  // also refuses NaN
    }
    return true;
}

KAM_Geometry_ptr KAM_CompositeCurve3d::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_CompositeCurve3d(*this));
}

bool KAM_CompositeCurve3d::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!IsValid()) return false;
    for (const KAM_Curve3d_ptr& segment : *m_segments) {
        KAM_BoundingBox part;
        if (!segment->GetBoundingBox(part)) {
            box = KAM_BoundingBox();
            return false;
        }
        if (part.IsEmpty()) continue;
        box.Union(part.m_min);
        box.Union(part.m_max);
    }
    return true;
}

bool KAM_CompositeCurve3d::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    for (const KAM_Curve3d_ptr& segment : *m_segments)
        if (!segment->Transform(xform)) return false;
    return true;
}

bool KAM_CompositeCurve3d::IsClosed(double tolerance) const {
    if (!IsValid()) return false;
    tolerance = kDistanceRule.Apply(tolerance);
    if (SegmentCount() == 1) return (*m_segments)[0]->IsClosed(tolerance);
    return FindJointGap(0.0) == kNoJointGap && KAM_Curve3d::IsClosed(tolerance);
}

bool KAM_CompositeCurve3d::IsPeriodic() const {
    return IsValid() && SegmentCount() == 1 && (*m_segments)[0]->IsPeriodic();
}

bool KAM_CompositeCurve3d::IsLinear(double distanceTolerance, double angleTolerance) const {
    if (!IsValid()) return false;
    distanceTolerance = kDistanceRule.Apply(distanceTolerance);
    angleTolerance = kAngleRule.Apply(angleTolerance);
    const int n = SegmentCount();
    if (n == 1) return (*m_segments)[0]->IsLinear(distanceTolerance, angleTolerance);
    if (FindJointGap(0.0) != kNoJointGap) return false;
    for (const KAM_Curve3d_ptr& segment : *m_segments)
        if (!segment->IsLinear(distanceTolerance, angleTolerance)) return false;
    for (int i = 1; i < n; ++i) {
        const KAM_Curve3d& before = *(*m_segments)[i - 1];
        const KAM_Curve3d& after = *(*m_segments)[i];
        KAM_Point3d p, d0, d1;
        if (!before.Ev1Der(before.Domain().Max(), p, d0, 0) || !after.Ev1Der(after.Domain().Min(), p, d1, 0))
            return false;
        if (!(AngleBetween3d(d0, d1) <= angleTolerance)) return false;
    }
    return true;
}

KAM_Interval KAM_CompositeCurve3d::Domain() const {
    const int n = SegmentCount();
    if (n < 1 || m_breakpoints.GetCount() != n + 1 || !(m_breakpoints[n] > m_breakpoints[0])) return KAM_Interval();
    return KAM_Interval(m_breakpoints[0], m_breakpoints[n]);
}

bool KAM_CompositeCurve3d::SetDomain(const KAM_Interval& domain) {
    if (!IsValid() || !domain.IsSet()) return false;
    // A decreasing interval would store the ends sorted and the inner breakpoints reversed.
    if (!(domain.t0 < domain.t1)) return false;
    const KAM_Interval current = Domain();
    if (domain == current) return true;
    const int n = SegmentCount();
    for (int j = 1; j < n; ++j) m_breakpoints[j] = domain.ParameterAt(current.NormalizedParameterAt(m_breakpoints[j]));
    m_breakpoints[0] = domain.t0;
    m_breakpoints[n] = domain.t1;
    return true;
}

int KAM_CompositeCurve3d::SegmentIndexAt(double t, int side) const {
    if (!IsValid()) return kInvalidChain;
    const int n = SegmentCount();
    const double* r = m_breakpoints.GetData();
    if (t < r[0]) return kBelowDomain;
    if (KAM_IsExactly(t, r[0])) return 0;
    if (t > r[n]) return kAboveDomain;
    if (KAM_IsExactly(t, r[n])) return n - 1;
    if (std::isnan(t)) return kBelowDomain;
    const int j = static_cast<int>(std::lower_bound(r + 1, r + n + 1, t) - r);  // first r[j] >= t
    if (t < r[j]) return j - 1;
    return side != 0 ? j : j - 1;
}

int KAM_CompositeCurve3d::LocateSegment(double t, int side) const {
    const int n = SegmentCount();
    if (n < 1 || m_breakpoints.GetCount() != n + 1) return kNoSegment;
    const double* r = m_breakpoints.GetData();
    if (!(t >= r[0] && t <= r[n])) return kNoSegment;  // also NaN
    int i;
    if (KAM_IsExactly(t, r[0])) {
        i = 0;
    } else if (KAM_IsExactly(t, r[n])) {
        i = n - 1;
    } else {
        const int j = static_cast<int>(std::lower_bound(r + 1, r + n + 1, t) - r);
        i = t < r[j] || side == 0 ? j - 1 : j;
    }
    // What the search relied on; the segment's own Evaluate answers for the segment.
    if (!(r[i] < r[i + 1]) || KAM_IsUnset(r[i + 1]) || !(*m_segments)[i]) return kNoSegment;
    return i;
}

bool KAM_CompositeCurve3d::Evaluate(double t, double* values, int n, int side) const {
    if (!values) return false;
    const int i = LocateSegment(t, side);
    if (i == kNoSegment) return false;
    const KAM_Curve3d* segment = (*m_segments)[i].Get();
    const double rangeStart = m_breakpoints[i], rangeEnd = m_breakpoints[i + 1];
    const KAM_Interval own = segment->Domain();
    const double ownStart = own.t0, ownEnd = own.t1;
    if (ownStart == rangeStart && ownEnd == rangeEnd) return segment->Evaluate(t, values, n, side);

    double local = KAM_UNSET_VALUE, scale = KAM_UNSET_VALUE;
    if (KAM_IsUnset(rangeStart) || KAM_IsUnset(rangeEnd)) {
        // both stay unset
    } else if (std::fabs(rangeStart - rangeEnd) < KAM_PARAMETER_TOLERANCE) {
        // A range too short to map: the nearer end of the segment's domain.
        const bool nearerMin =
            std::fabs(std::min(rangeStart, rangeEnd) - t) < std::fabs(std::max(rangeStart, rangeEnd) - t);
        local = nearerMin ? own.Min() : own.Max();
        scale = std::fabs(ownStart - ownEnd) < KAM_PARAMETER_TOLERANCE ? 1.0 : KAM_UNSET_VALUE;
    } else {
        const double fraction = KAM_Interval(rangeStart, rangeEnd).NormalizedParameterAt(t);
        local = (1.0 - fraction) * ownStart + fraction * ownEnd;
        scale = std::fabs(ownStart - ownEnd) / std::fabs(rangeStart - rangeEnd);
    }
    const bool ok = segment->Evaluate(local, values, n, side);
    if (n <= 0) return ok;
    if (KAM_IsUnset(scale)) return false;
    double factor = 1.0;
    for (int k = 1; k <= n; ++k) {
        factor *= scale;
        for (int x = 0; x < 3; ++x) values[3 * k + x] *= factor;
    }
    return ok;
}

bool KAM_CompositeCurve3d::Reverse() {
    if (!IsValid()) return false;
    KAM_ObjectArray<KAM_Curve3d_ptr>& segments = *m_segments;
    std::reverse(segments.begin(), segments.end());
    std::reverse(m_breakpoints.begin(), m_breakpoints.end());
    const int n = SegmentCount();
    for (int j = 0; j < n; ++j) {
        if (!segments[j]->Reverse()) return false;
        m_breakpoints[j] = -m_breakpoints[j];
    }
    m_breakpoints[n] = -m_breakpoints[n];
    return true;
}

bool KAM_CompositeCurve3d::Trim(const KAM_Interval& interval, double tolerance) {
    if (!IsValid() || !interval.IsSet()) return false;
    tolerance = kTrimRule.Apply(tolerance);
    const double u0 = interval.t0, u1 = interval.t1;
    if (!(std::fabs(u0 - u1) > tolerance)) return false;
    const KAM_Interval whole = Domain();
    if (std::fabs(whole.t0 - u0) <= tolerance && std::fabs(whole.t1 - u1) <= tolerance) return true;
    if (!whole.Includes(u0) || !whole.Includes(u1)) return false;

    const double lo = std::min(u0, u1), hi = std::max(u0, u1);
    int firstIndex = SegmentIndexAt(lo, 1), lastIndex = SegmentIndexAt(hi, 0);
    if (firstIndex < 0 || lastIndex < 0 || firstIndex > lastIndex) return false;
    const int count = SegmentCount();
    bool startAtJoint = false, endAtJoint = false;
    if (std::fabs(lo - m_breakpoints[firstIndex]) <= tolerance) {
        startAtJoint = true;
    } else if (std::fabs(lo - m_breakpoints[firstIndex + 1]) <= tolerance) {
        ++firstIndex;
        startAtJoint = true;
    }
    if (std::fabs(hi - m_breakpoints[lastIndex + 1]) <= tolerance) {
        endAtJoint = true;
    } else if (lastIndex > 0 && std::fabs(hi - m_breakpoints[lastIndex]) <= tolerance) {
        --lastIndex;
        endAtJoint = true;
    }
    if (firstIndex > lastIndex || firstIndex >= count || lastIndex < 0) return false;

    // The cut segments are trimmed as copies and put in place only when every cut succeeded, so that a
    // failure changes nothing and curves shared with other owners stay as they are.
    KAM_Curve3d_ptr first = (*m_segments)[firstIndex], last = (*m_segments)[lastIndex];
    const KAM_Interval firstRange(m_breakpoints[firstIndex], m_breakpoints[firstIndex + 1]);
    const KAM_Interval lastRange(m_breakpoints[lastIndex], m_breakpoints[lastIndex + 1]);
    const double cutStart = startAtJoint ? lo : firstRange.t0;
    const double cutEnd = (firstIndex == lastIndex && endAtJoint) ? hi : firstRange.t1;
    const KAM_Interval cutRange(cutStart, cutEnd);
    const double s0 = cutRange.NormalizedParameterAt(lo);
    const double s1 = firstIndex == lastIndex ? cutRange.NormalizedParameterAt(hi) : 1.0;
    const double sMin = std::min(s0, s1), sMax = std::max(s0, s1);
    if (!(std::fabs(sMin) <= tolerance && std::fabs(1.0 - sMax) <= tolerance)) {
        const KAM_Interval own = first->Domain();
        KAM_Curve3d_ptr copy(first->Duplicate());
        if (!copy || !copy->Trim(KAM_Interval(own.ParameterAt(sMin), own.ParameterAt(sMax)), tolerance)) return false;
        first = copy;
        if (firstIndex == lastIndex) last = copy;
    }
    if (firstIndex < lastIndex && !endAtJoint) {
        const KAM_Interval own = last->Domain();
        const double fraction = lastRange.NormalizedParameterAt(hi);
        KAM_Curve3d_ptr copy(last->Duplicate());
        if (!copy || !copy->Trim(KAM_Interval(own.t0, own.ParameterAt(fraction)), tolerance)) return false;
        last = copy;
    }

    for (int i = count - 1; i > lastIndex; --i) RemoveSegment(i);
    for (int i = 0; i < firstIndex; ++i) RemoveSegment(0);
    (*m_segments)[0] = first;
    (*m_segments)[SegmentCount() - 1] = last;
    // Both ends take the interval's values: a cut segment keeps the linear map from its former range,
    // and the chain's domain is the interval asked for.
    m_breakpoints[0] = lo;
    m_breakpoints[SegmentCount()] = hi;
    return true;
}

void KAM_CompositeCurve3d::RemoveSegment(int i) {
    const int n = SegmentCount();
    if (i < 0 || i >= n) return;
    m_segments->RemoveAt(i);
    // The breakpoint that only this segment used: its end for the last one, its start otherwise.
    m_breakpoints.Remove(i == n - 1 ? n : i);
}

bool KAM_CompositeCurve3d::Append(const KAM_Curve3d_ptr& curve, int index) {
    if (!curve || curve.Get() == this || !curve->IsValid()) return false;
    const int n = SegmentCount();
    if (index < 0) index = 0;
    if (index > n) index = n;
    if (const KAM_CompositeCurve3d* appended = KAM_KindCast<KAM_CompositeCurve3d>(curve)) {
        const KAM_CompositeCurve3d& chain = *appended;
        // From the last to the first at the same index, so that they keep their order.
        for (int i = chain.SegmentCount() - 1; i >= 0; --i)
            if (!Append(chain.Segment(i), index)) return false;
        return true;
    }
    const KAM_Interval own = curve->Domain();
    const double a = own.t0, b = own.t1;
    const double length = own.IsSet() ? std::fabs(a - b) : KAM_UNSET_VALUE;
    if (KAM_IsUnset(length)) return false;  // a valid curve has a domain; no unset breakpoint enters
    if (n == 0) {
        m_breakpoints.SetCount(0);
        m_breakpoints.Append(std::min(a, b));
        m_breakpoints.Append(std::max(a, b));
    } else if (index == n) {
        m_breakpoints.Append(m_breakpoints[m_breakpoints.GetCount() - 1] + length);
    } else if (index == 0) {
        m_breakpoints.Insert(0, m_breakpoints[0] - length);
    } else {
        m_breakpoints.Insert(index + 1, m_breakpoints[index] + length);
        for (int j = index + 2; j < m_breakpoints.GetCount(); ++j) m_breakpoints[j] += length;
    }
    m_segments->Insert(index, curve);
    return true;
}

bool KAM_CompositeCurve3d::RemoveFirstSegment() {
    const int n = SegmentCount();
    if (n == 0) return false;
    if (n == 1) {
        m_segments.Empty();
        m_breakpoints.SetCount(0);
        return true;
    }
    m_segments->RemoveAt(0);
    if (m_breakpoints.GetCount() < 2) return true;
    // The chain keeps its start; the remaining ranges keep their lengths.
    const double d = m_breakpoints[1] - m_breakpoints[0];
    m_breakpoints.Remove(1);
    for (int j = 1; j < m_breakpoints.GetCount(); ++j) m_breakpoints[j] -= d;
    return true;
}

KAM_Curve3d_ptr KAM_CompositeCurve3d::Segment(int i) const {
    if (i < 0 || i >= SegmentCount()) return KAM_Curve3d_ptr();
    return (*m_segments)[i];
}

int KAM_CompositeCurve3d::FindJointGap(double tolerance) const {
    tolerance = kJointRule.Apply(tolerance);
    const int n = SegmentCount();
    for (int i = 1; i < n; ++i) {
        const KAM_Curve3d* before = (*m_segments)[i - 1].Get();
        const KAM_Curve3d* after = (*m_segments)[i].Get();
        if (!before || !after) return i;
        const KAM_Point3d p = before->PointAtEnd(), q = after->PointAtStart();
        if (!p.IsSet() || !q.IsSet() || !((p - q).SquaredLength() <= tolerance * tolerance)) return i;
    }
    return kNoJointGap;
}
