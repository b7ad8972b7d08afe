// The kernel's named tolerances and special values, the rule that reads a tolerance argument, and
// the marker of exact comparisons.
#pragma once

// The number that marks every undefined value, coordinate and interval end; always compared exactly.
inline constexpr double KAM_UNSET_VALUE = 1.23432101234321e308;

// The kernel's zero tolerance: the double nearest to 1.490116119385e-8, slightly above 2^-26.
// Each user says whether it compares a length, a squared length, a deviation from 1 or a determinant.
inline constexpr double KAM_ZERO_TOLERANCE = 1.490116119385e-8;

// Parameter comparisons: 2^-23.
inline constexpr double KAM_PARAMETER_TOLERANCE = 0x1p-23;

// 2^-52, the gap between 1 and the next double: what one rounding leaves of a quantity of size 1,
// so no positive tolerance is taken below it.
inline constexpr double KAM_DOUBLE_EPSILON = 0x1p-52;

inline constexpr double KAM_PI = 3.141592653589793;
inline constexpr double KAM_HALF_PI = KAM_PI / 2;
inline constexpr double KAM_TWO_PI = 2 * KAM_PI;

// Angle tolerances of a tenth of a degree: exactly pi / 1800, and the shorter 0.001745329252 that
// the axis, parallelism and projection tests take (their results keep that value).
inline constexpr double KAM_TENTH_DEGREE = KAM_PI / 1800;
inline constexpr double KAM_ANGLE_TOLERANCE = 0.001745329252;

// The comparisons below are exact on purpose; -Wfloat-equal stays quiet about them and so points
// at every other == on doubles.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"

// Exact test against the unset value (a NaN is not unset).
constexpr bool KAM_IsUnset(double v) { return v == KAM_UNSET_VALUE; }
constexpr bool KAM_IsSet(double v) { return v != KAM_UNSET_VALUE; }

// A floating-point comparison that is meant to be exact: a value copied rather than computed (a
// knot, an end, a stored setting), or zero meaning "exact". Any other == on doubles is suspect.
constexpr bool KAM_IsExactly(double a, double b) { return a == b; }

// How a tolerance argument is read: a negative one means the default, zero stays exact, and a
// positive one is held in [smallest, largest]. A rule may also read zero or a NaN as the default,
// or hold zero like a positive value; otherwise a NaN passes through unchanged.
struct KAM_ToleranceRule {
    enum class Zero { kExact, kDefault, kHeld };

    double byDefault = 0.0;
    double smallest = 0.0;
    double largest = 0.0;
    Zero zero = Zero::kExact;
    bool nanMeansDefault = false;

    constexpr double Apply(double tolerance) const {
        if (tolerance < 0.0 || (nanMeansDefault && tolerance != tolerance)) return byDefault;
        if (tolerance == 0.0 && zero == Zero::kExact) return tolerance;
        if (tolerance == 0.0 && zero == Zero::kDefault) return byDefault;
        return tolerance < smallest ? smallest : (largest < tolerance ? largest : tolerance);
    }
};

#pragma GCC diagnostic pop

// The common tolerance rule of polylines, Bezier segments and the surface's span windows: 2^-23 by
// default, held in [2^-52, 0.001].
inline constexpr KAM_ToleranceRule KAM_DEFAULT_TOLERANCE_RULE{KAM_PARAMETER_TOLERANCE, KAM_DOUBLE_EPSILON, 0.001};
// Trims, splits and knot edits snap further: 2^-23 by default, held in [2^-52, 0.01].
inline constexpr KAM_ToleranceRule KAM_EDIT_TOLERANCE_RULE{KAM_PARAMETER_TOLERANCE, KAM_DOUBLE_EPSILON, 0.01};
// The angle tolerance of every straightness test: 1e-4 by default, held in [2^-52, 0.1].
inline constexpr KAM_ToleranceRule KAM_STRAIGHTNESS_ANGLE_RULE{1e-4, KAM_DOUBLE_EPSILON, 0.1};
