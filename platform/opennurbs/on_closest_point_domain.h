#pragma once
// The parameter range a curve's closest-point search runs over, shared by every curve kind.
#include "platform/opennurbs/on_interval.h"

// The curve's domain, or the sub-domain asked for (increasing) when it lies inside it; false for an
// invalid sub-domain or one reaching past the domain.
inline bool ClosestPointSearchDomain(const ON_Interval& domain, const ON_Interval* sub_domain, ON_Interval* d) {
    *d = domain;
    if (!sub_domain) return true;
    if (!sub_domain->IsValid() || sub_domain->Min() < domain.Min() || sub_domain->Max() > domain.Max()) return false;
    *d = ON_Interval(sub_domain->Min(), sub_domain->Max());
    return true;
}
