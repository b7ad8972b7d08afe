#include "kernel/base/sweep_angles.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"

bool SnapIntoDomain(const KAM_Interval& domain, double& t) {
    if (!domain.IsSet()) return false;
    const double lo = domain.Min(), hi = domain.Max();
    if (std::fabs(t - lo) <= KAM_PARAMETER_TOLERANCE)
        t = lo;
    else if (std::fabs(t - hi) <= KAM_PARAMETER_TOLERANCE)
        t = hi;
    return t >= lo && t <= hi;
}

bool InsideDomain(const KAM_Interval& domain, double t) {
    return domain.IsSet() && t >= domain.Min() && t <= domain.Max();
}

bool SetAndDistinct(const KAM_Interval& i) { return i.IsSet() && i.t0 != i.t1; }

bool ReverseSweepAngles(KAM_Interval& angles, KAM_Interval& domain) {
    if (!SetAndDistinct(angles) || !SetAndDistinct(domain)) return false;
    angles = KAM_Interval(angles.t1, angles.t0);
    domain = KAM_Interval(-domain.t1, -domain.t0);
    return true;
}

bool TrimSweepAngles(KAM_Interval& angles, KAM_Interval& domain, const KAM_Interval& part, double tolerance) {
    if (!SetAndDistinct(angles) || !SetAndDistinct(domain) || !domain.Includes(part)) return false;
    const bool keepStart = std::fabs(part.t0 - domain.t0) <= tolerance;
    const bool keepEnd = std::fabs(part.t1 - domain.t1) <= tolerance;
    if (keepStart && keepEnd) return true;
    KAM_Interval cut = angles;
    if (!keepStart) cut.t0 = angles.ParameterAt(domain.NormalizedParameterAt(part.t0));
    if (!keepEnd) cut.t1 = angles.ParameterAt(domain.NormalizedParameterAt(part.t1));
    angles = cut;
    domain = part;
    return true;
}
