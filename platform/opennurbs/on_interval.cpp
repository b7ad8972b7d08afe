// Parameter intervals.
#include "platform/opennurbs/on_interval.h"

#include <algorithm>
#include <cmath>
#include <utility>

const ON_Interval ON_Interval::EmptyInterval;

bool ON_Interval::Set(double t0, double t1) {
    m_t[0] = t0;
    m_t[1] = t1;
    return IsValid();
}
double ON_Interval::Min() const { return std::min(m_t[0], m_t[1]); }
double ON_Interval::Max() const { return std::max(m_t[0], m_t[1]); }
bool ON_Interval::IsValid() const { return ON_IsValid(m_t[0]) && ON_IsValid(m_t[1]); }
bool ON_Interval::IsInterval() const { return IsValid() && m_t[0] != m_t[1]; }
bool ON_Interval::IsIncreasing() const { return IsValid() && m_t[0] < m_t[1]; }
bool ON_Interval::IsDecreasing() const { return IsValid() && m_t[0] > m_t[1]; }
bool ON_Interval::IsEmptyInterval() const { return m_t[0] == ON_UNSET_VALUE && m_t[1] == ON_UNSET_VALUE; }
bool ON_Interval::Includes(double t, bool proper_interior) const {
    if (!IsValid() || !ON_IsValid(t)) return false;
    return proper_interior ? (t > Min() && t < Max()) : (t >= Min() && t <= Max());
}
bool ON_Interval::Includes(const ON_Interval& other, bool proper_interior) const {
    return Includes(other.m_t[0], proper_interior) && Includes(other.m_t[1], proper_interior);
}
double ON_Interval::ParameterAt(double s) const {
    if (!IsValid() || !ON_IsValid(s)) return ON_UNSET_VALUE;
    return (1.0 - s) * m_t[0] + s * m_t[1];
}
double ON_Interval::NormalizedParameterAt(double t) const {
    if (!IsValid() || !ON_IsValid(t)) return ON_UNSET_VALUE;
    return m_t[0] == m_t[1] ? 0.0 : (t - m_t[0]) / (m_t[1] - m_t[0]);
}
void ON_Interval::Reverse() {
    if (!IsValid()) return;
    const double t0 = m_t[0];
    m_t[0] = -m_t[1];
    m_t[1] = -t0;
}
void ON_Interval::Swap() { std::swap(m_t[0], m_t[1]); }
bool ON_Interval::Union(const ON_Interval& other) {
    if (other.IsEmptyInterval() || !other.IsValid()) return IsValid();
    if (IsEmptyInterval()) return Set(other.Min(), other.Max());
    if (!IsValid()) return false;
    return Set(std::min(Min(), other.Min()), std::max(Max(), other.Max()));
}
bool ON_Interval::Intersection(const ON_Interval& other) {
    if (!IsValid() || !other.IsValid()) {
        *this = EmptyInterval;
        return false;
    }
    const double lo = std::max(Min(), other.Min()), hi = std::min(Max(), other.Max());
    if (lo > hi) {
        *this = EmptyInterval;
        return false;
    }
    return Set(lo, hi);
}
