// KAM_Interval: clamping, inclusion, overlap, union and parameter mapping.
#include "kernel/base/interval.h"

#include <algorithm>

void KAM_Interval::Clamp(double& t) const {
    // Clamping an unset value would turn a failed evaluation into a plausible parameter.
    if (KAM_IsUnset(t)) return;
    const double lo = Min(), hi = Max();
    if (t < lo)
        t = lo;
    else if (t > hi)
        t = hi;
}

bool KAM_Interval::Includes(double t, bool open) const {
    if (!IsSet() || KAM_IsUnset(t)) return false;
    const double lo = Min(), hi = Max();
    return open ? (lo < t && t < hi) : (lo <= t && t <= hi);
}

bool KAM_Interval::IncludesWithTolerance(double t, double tolerance) const {
    if (!IsSet() || KAM_IsUnset(t)) return false;
    return Min() - tolerance <= t && t <= Max() + tolerance;
}

bool KAM_Interval::Includes(const KAM_Interval& other, bool open) const {
    return Includes(other.t0, open) && Includes(other.t1, open);
}

bool KAM_Interval::Overlaps(const KAM_Interval& other) const {
    if (!IsSet() || !other.IsSet()) return false;
    return std::max(Min(), other.Min()) <= std::min(Max(), other.Max());
}

bool KAM_Interval::Union(double t) {
    if (KAM_IsUnset(t) || t != t) return false;  // t != t: NaN
    if (!IsSet()) {
        t0 = t1 = t;
        return true;
    }
    if (t0 <= t1) {
        if (t < t0) {
            t0 = t;
            return true;
        }
        if (t > t1) {
            t1 = t;
            return true;
        }
        return false;
    }
    if (t < t1) {
        t1 = t;
        return true;
    }
    if (t > t0) {
        t0 = t;
        return true;
    }
    return false;
}

double KAM_Interval::ParameterAt(double s) const {
    if (!IsSet() || KAM_IsUnset(s)) return KAM_UNSET_VALUE;
    return (1.0 - s) * t0 + s * t1;
}

double KAM_Interval::NormalizedParameterAt(double t) const {
    if (!IsSet() || KAM_IsUnset(t)) return KAM_UNSET_VALUE;
    if (t0 == t1) return t0;
    if (t == t0) return 0.0;
    if (t == t1) return 1.0;
    return (t - t0) / (t1 - t0);
}
