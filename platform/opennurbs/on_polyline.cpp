// Polylines.
#include "platform/opennurbs/on_polyline.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool ON_Polyline::IsValid(double tolerance) const {
    if (Count() < 2) return false;
    for (int i = 0; i < Count(); ++i)
        if (!m_a[static_cast<size_t>(i)].IsValid()) return false;
    for (int i = 1; i < Count(); ++i)
        if ((*this)[i].DistanceTo((*this)[i - 1]) <= tolerance) return false;
    return true;
}
bool ON_Polyline::IsClosed(double tolerance) const {
    if (Count() < 4) return false;
    return (*this)[0].DistanceTo((*this)[Count() - 1]) <= tolerance;
}
double ON_Polyline::Length() const {
    double len = 0.0;
    for (int i = 1; i < Count(); ++i) len += (*this)[i].DistanceTo((*this)[i - 1]);
    return len;
}
ON_3dPoint ON_Polyline::PointAt(double t) const {
    const int n = Count();
    if (n == 0) return ON_3dPoint::UnsetPoint;
    if (n == 1 || !std::isfinite(t)) return (*this)[0];
    t = std::clamp(t, 0.0, static_cast<double>(n - 1));
    int i = static_cast<int>(std::floor(t));
    if (i < 0) i = 0;
    if (i > n - 2) i = n - 2;
    const double s = t - i;
    const ON_3dPoint& a = (*this)[i];
    const ON_3dPoint& b = (*this)[i + 1];
    return s <= 0.5 ? a + (b - a) * s : b - (b - a) * (1.0 - s);
}
ON_3dVector ON_Polyline::DerivativeAt(double t) const {
    const int n = Count();
    if (n < 2 || !std::isfinite(t)) return ON_3dVector::ZeroVector;
    int i = static_cast<int>(std::floor(t));
    if (i < 0) i = 0;
    if (i > n - 2) i = n - 2;
    return (*this)[i + 1] - (*this)[i];
}
int ON_Polyline::Clean(double tolerance) {
    const int n = Count();
    if (n < 2) return 0;
    ON_Polyline kept;
    kept.Reserve(n);
    kept.Append((*this)[0]);
    for (int i = 1; i < n - 1; ++i)
        if ((*this)[i].DistanceTo(*kept.Last()) > tolerance) kept.Append((*this)[i]);
    // The last point stays; a kept point too near it goes instead (never the first).
    while (kept.Count() > 1 && (*this)[n - 1].DistanceTo(*kept.Last()) <= tolerance) kept.Remove();
    kept.Append((*this)[n - 1]);
    const int removed = n - kept.Count();
    m_a = std::move(kept.m_a);
    return removed;
}
