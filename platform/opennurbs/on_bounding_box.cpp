// Bounding boxes.
#include "platform/opennurbs/on_bounding_box.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/opennurbs/on_line.h"

const ON_BoundingBox ON_BoundingBox::EmptyBoundingBox;

ON_BoundingBox::ON_BoundingBox() : m_min(1.0, 0.0, 0.0), m_max(-1.0, 0.0, 0.0) {}

bool ON_BoundingBox::IsValid() const {
    return m_min.IsValid() && m_max.IsValid() && m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
}
int ON_BoundingBox::IsDegenerate(double tolerance) const {
    if (!IsValid()) return 4;
    const ON_3dVector d = Diagonal();
    double tol = tolerance;
    if (!(tol >= 0.0)) {
        // Rounding of the largest coordinate in play.
        const double m = std::max({std::fabs(m_min.x), std::fabs(m_min.y), std::fabs(m_min.z), std::fabs(m_max.x),
                                   std::fabs(m_max.y), std::fabs(m_max.z)});
        tol = (m + d.Length()) * ON_ZERO_TOLERANCE;
    }
    int flat = 0;
    for (int i = 0; i < 3; ++i)
        if (d[i] <= tol) ++flat;
    return flat;
}
ON_3dPoint ON_BoundingBox::Center() const { return (m_min + m_max) * 0.5; }
ON_3dVector ON_BoundingBox::Diagonal() const { return m_max - m_min; }
double ON_BoundingBox::Volume() const {
    if (!IsValid()) return 0.0;
    const ON_3dVector d = Diagonal();
    return d.x * d.y * d.z;
}
bool ON_BoundingBox::IsPointIn(const ON_3dPoint& p, bool strictly_in) const {
    if (!IsValid() || !p.IsValid()) return false;
    for (int i = 0; i < 3; ++i) {
        if (strictly_in ? (p[i] <= m_min[i] || p[i] >= m_max[i]) : (p[i] < m_min[i] || p[i] > m_max[i])) return false;
    }
    return true;
}
bool ON_BoundingBox::IsFartherThan(double distance, const ON_BoundingBox& other) const {
    if (!IsValid() || !other.IsValid() || !std::isfinite(distance)) return true;
    double gap2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        double g = 0.0;
        if (other.m_min[i] > m_max[i])
            g = other.m_min[i] - m_max[i];
        else if (m_min[i] > other.m_max[i])
            g = m_min[i] - other.m_max[i];
        gap2 += g * g;
    }
    return std::sqrt(gap2) > distance;
}
bool ON_BoundingBox::IsDisjoint(const ON_BoundingBox& other) const {
    if (!IsValid() || !other.IsValid()) return true;
    for (int i = 0; i < 3; ++i)
        if (other.m_min[i] > m_max[i] || m_min[i] > other.m_max[i]) return true;
    return false;
}
void ON_BoundingBox::Destroy() { *this = ON_BoundingBox(); }
bool ON_BoundingBox::Set(const ON_3dPoint& p, bool grow) {
    if (!p.IsValid()) return false;
    if (grow && IsValid()) {
        for (int i = 0; i < 3; ++i) {
            m_min[i] = std::min(m_min[i], p[i]);
            m_max[i] = std::max(m_max[i], p[i]);
        }
    } else {
        m_min = p;
        m_max = p;
    }
    return true;
}
bool ON_BoundingBox::Set(const ON_SimpleArray<ON_3dPoint>& points, bool grow) {
    bool any = grow && IsValid();
    if (!grow) Destroy();
    for (int i = 0; i < points.Count(); ++i)
        if (Set(points[i], any)) any = true;
    return any;
}
void ON_BoundingBox::Union(const ON_BoundingBox& other) {
    if (!other.IsValid()) return;
    if (!IsValid()) {
        *this = other;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_min[i] = std::min(m_min[i], other.m_min[i]);
        m_max[i] = std::max(m_max[i], other.m_max[i]);
    }
}
bool ON_BoundingBox::Intersection(const ON_BoundingBox& other) {
    if (IsDisjoint(other)) {
        Destroy();
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        m_min[i] = std::max(m_min[i], other.m_min[i]);
        m_max[i] = std::min(m_max[i], other.m_max[i]);
    }
    return true;
}
bool ON_BoundingBox::Expand(const ON_3dVector& delta) {
    if (!IsValid() || !delta.IsValid()) return false;
    m_min = m_min - delta;
    m_max = m_max + delta;
    return IsValid();
}

bool ON_BoundingBox::Intersection(const ON_Line& line, double* t0, double* t1) const {
    if (!IsValid() || !line.IsValid()) return false;
    // The slabs of the three coordinates, each narrowing [lo, hi].
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    const ON_3dVector d = line.Direction();
    for (int k = 0; k < 3; ++k) {
        const double a = line.from[k];
        if (d[k] == 0.0) {  // parallel to the slab: inside it or never
            if (a < m_min[k] || a > m_max[k]) return false;
            continue;
        }
        double s0 = (m_min[k] - a) / d[k], s1 = (m_max[k] - a) / d[k];
        if (s0 > s1) std::swap(s0, s1);
        lo = std::max(lo, s0);
        hi = std::min(hi, s1);
        if (lo > hi) return false;
    }
    if (t0) *t0 = lo;
    if (t1) *t1 = hi;
    return true;
}
