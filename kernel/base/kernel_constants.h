#pragma once

// The number that marks every undefined value, coordinate and interval end; always compared exactly.
inline constexpr double KAM_UNSET_VALUE = 1.23432101234321e308;

// The kernel's zero tolerance: the double nearest to 1.490116119385e-8, slightly above 2^-26.
// Each user says whether it compares a length, a squared length, a deviation from 1 or a determinant.
inline constexpr double KAM_ZERO_TOLERANCE = 1.490116119385e-8;

// Parameter comparisons: 2^-23.
inline constexpr double KAM_PARAMETER_TOLERANCE = 1.0 / 8388608.0;

inline constexpr double KAM_PI = 3.141592653589793;

// Exact test against the unset value (a NaN is not unset).
constexpr bool KAM_IsUnset(double v) { return v == KAM_UNSET_VALUE; }
constexpr bool KAM_IsSet(double v) { return v != KAM_UNSET_VALUE; }
