// A parameter interval [m_t[0], m_t[1]]; a decreasing interval is allowed and says so.
#pragma once

#include "platform/opennurbs/on_defines.h"

class KAM_PLATFORM_API ON_Interval {
public:
    ON_Interval() = default;
    ON_Interval(double t0, double t1) : m_t{t0, t1} {}
    static const ON_Interval EmptyInterval;

    bool Set(double t0, double t1);
    double Min() const;
    double Max() const;
    double Mid() const { return 0.5 * (m_t[0] + m_t[1]); }
    double Length() const { return m_t[1] - m_t[0]; }
    bool IsValid() const;
    bool IsInterval() const;  // valid and not a single value
    bool IsIncreasing() const;
    bool IsDecreasing() const;
    bool IsEmptyInterval() const;  // both ends unset
    bool Includes(double t, bool proper_interior = false) const;
    bool Includes(const ON_Interval& other, bool proper_interior = false) const;
    double ParameterAt(double normalized) const;
    double NormalizedParameterAt(double t) const;
    void Reverse();  // [-t1, -t0]
    void Swap();
    bool Union(const ON_Interval& other);         // the smallest increasing interval holding both
    bool Intersection(const ON_Interval& other);  // false, and empty, when they do not meet
    double& operator[](int i) { return m_t[i ? 1 : 0]; }
    double operator[](int i) const { return m_t[i ? 1 : 0]; }
    bool operator==(const ON_Interval& o) const { return m_t[0] == o.m_t[0] && m_t[1] == o.m_t[1]; }
    bool operator!=(const ON_Interval& o) const { return !(*this == o); }

    double m_t[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};
};
