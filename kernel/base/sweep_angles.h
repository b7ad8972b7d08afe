#pragma once

#include "kernel/base/interval.h"

// The angle direction shared by the surfaces that sweep a profile round an axis: an angle range and
// the parameter domain that runs over it (decreasing angles run over a negated domain).

// A parameter within 2^-23 of a domain end moves onto it; false when it stays outside.
[[nodiscard]] bool SnapIntoDomain(const KAM_Interval& domain, double& t);
bool InsideDomain(const KAM_Interval& domain, double t);

// Both set and of non-zero length.
[[nodiscard]] bool SetAndDistinct(const KAM_Interval& i);

// Turns the sweep round: the angles swap ends and the domain is negated.
[[nodiscard]] bool ReverseSweepAngles(KAM_Interval& angles, KAM_Interval& domain);

// Cuts the sweep to the sub-domain `part`; ends within the tolerance of the old ones stay as they are.
[[nodiscard]] bool TrimSweepAngles(KAM_Interval& angles, KAM_Interval& domain, const KAM_Interval& part, double tolerance);
