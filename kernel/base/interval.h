// KAM_Interval: a parameter domain or value range that may run downwards.
#pragma once

#include <cstddef>

#include "kernel/base/kernel_constants.h"

// A parameter domain or range of values. The ends keep the order in which they were set, so an
// interval may run downwards; it is unset when either end is unset.
struct KAM_Interval {
    double t0 = KAM_UNSET_VALUE;
    double t1 = KAM_UNSET_VALUE;

    constexpr KAM_Interval() = default;
    constexpr KAM_Interval(double a, double b) : t0(a), t1(b) {}

    constexpr bool operator==(const KAM_Interval& o) const { return t0 == o.t0 && t1 == o.t1; }
    constexpr bool operator!=(const KAM_Interval& o) const { return !(*this == o); }

    // 0 gives t0, 1 gives t1, every other index the unset value.
    constexpr double operator[](std::size_t i) const { return i == 0 ? t0 : (i == 1 ? t1 : KAM_UNSET_VALUE); }

    constexpr bool IsSet() const { return KAM_IsSet(t0) && KAM_IsSet(t1); }
    constexpr bool IsDecreasing() const { return IsSet() && t0 > t1; }

    // Min: the smaller end when both are set, else t0; Max: the larger end when both are set, else t1.
    constexpr double Min() const { return IsSet() && t0 > t1 ? t1 : t0; }
    constexpr double Max() const { return IsSet() && t0 > t1 ? t0 : t1; }
    // Unset unless both ends are set.
    constexpr double Mid() const { return IsSet() ? (t0 + t1) * 0.5 : KAM_UNSET_VALUE; }
    constexpr double Length() const;

    // Moves t into the interval; an unset t stays unset.
    void Clamp(double& t) const;
    // False when an end or t is unset; open false counts the ends as inside.
    bool Includes(double t, bool open = false) const;
    bool IncludesWithTolerance(double t, double tolerance) const;
    // Both ends of other included with the same open flag.
    bool Includes(const KAM_Interval& other, bool open = false) const;
    // Intervals that only touch overlap; false when any end is unset.
    bool Overlaps(const KAM_Interval& other) const;
    // Grows the interval to hold t without changing its direction; true when it changed.
    [[nodiscard]] bool Union(double t);
    // (1 - s) t0 + s t1; unset when t0, t1 or s is unset.
    double ParameterAt(double s) const;
    // The fraction at which t lies, from t0 (0) to t1 (1); t0 itself for a degenerate interval;
    // unset when t0, t1 or t is unset.
    double NormalizedParameterAt(double t) const;
};

constexpr double KAM_Interval::Length() const {
    if (!IsSet()) return KAM_UNSET_VALUE;
    return t0 > t1 ? t0 - t1 : t1 - t0;
}
