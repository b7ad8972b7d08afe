// The thresholds with which a strip's cross functions are built.
#pragma once

#include "kernel/strips/strip.h"

// The cross functions of a strip (KAM_Strip::BuildCrossFunctions, CrossDerivatives,
// SurfaceDerivatives) are built from these thresholds.

// Entries of the function knots and sample parameters match within this fraction of the domain.
inline constexpr double KAM_STRIP_PARAMETER_MATCH = 1e-4;
// A sample whose cross direction is this close (radians, 0.1 degree) to the tangent is ignored.
inline constexpr double KAM_STRIP_TANGENTIAL_SAMPLE_ANGLE = KAM_ANGLE_TOLERANCE;
// Below this cosine of the angle between the two tangent planes a break is a crease (about 5.13
// degrees).
inline constexpr double KAM_STRIP_CREASE_COSINE = 0.996;
// Along components of the cross data below this fraction of the normaliser are snapped to 0.
inline constexpr double KAM_STRIP_ALONG_SNAP = 1e-4;
