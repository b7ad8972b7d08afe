// KAM_BoundingBox and KAM_BoundingBox2d: emptiness, union, inclusion and the plane test.
#include "kernel/base/bounding_box.h"

#include <cmath>

#include "kernel/base/plane.h"

namespace {

// One coordinate of a box union: the unset value and its negative mark an empty side.
bool UnionCoordinate(double p, double& lo, double& hi) {
    if (KAM_IsUnset(p)) return false;
    bool changed = false;
    if (KAM_IsUnset(lo) || p < lo) {
        lo = p;
        changed = true;
    }
    if (hi == KAM_NEGATIVE_UNSET_VALUE) {  // exact: the mark of an empty side
        hi = p;
        changed = true;
    } else if (hi < p) {
        hi = p;
        changed = true;
    }
    return changed;
}

}  // namespace

bool KAM_BoundingBox::IsEmpty() const {
    if (KAM_IsUnset(m_min.x) || KAM_IsUnset(m_min.y) || KAM_IsUnset(m_min.z) || KAM_IsUnset(m_max.x) ||
        KAM_IsUnset(m_max.y) || KAM_IsUnset(m_max.z))
        return true;
    return m_min.x > m_max.x || m_min.y > m_max.y || m_min.z > m_max.z;
}

bool KAM_BoundingBox::Union(const KAM_Point3d& p) {
    bool changed = UnionCoordinate(p.x, m_min.x, m_max.x);
    changed = UnionCoordinate(p.y, m_min.y, m_max.y) || changed;
    changed = UnionCoordinate(p.z, m_min.z, m_max.z) || changed;
    return changed;
}

bool KAM_BoundingBox::IntersectsPlane(const KAM_Plane& plane) const {
    if (IsEmpty() || !plane.IsValid()) return false;
    const KAM_Point3d c = 0.5 * (m_min + m_max);
    const KAM_Point3d h = m_max - c;
    const double s = plane.DistanceTo(c);
    if (KAM_IsUnset(s)) return false;
    const KAM_Point3d& n = plane.zAxis;
    const double r = std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
    return r >= std::fabs(s);
}

bool KAM_BoundingBox2d::IsEmpty() const {
    if (KAM_IsUnset(m_min.x) || KAM_IsUnset(m_min.y) || KAM_IsUnset(m_max.x) || KAM_IsUnset(m_max.y)) return true;
    return m_min.x > m_max.x || m_min.y > m_max.y;
}

KAM_Interval KAM_BoundingBox2d::Interval(int direction) const {
    return direction > 0 ? KAM_Interval(m_min.y, m_max.y) : KAM_Interval(m_min.x, m_max.x);
}

bool KAM_BoundingBox2d::Includes(const KAM_BoundingBox2d& other) const {
    if (IsEmpty()) return false;
    if (!other.m_min.IsSet() || !other.m_max.IsSet()) return false;
    return other.m_min.x >= m_min.x && other.m_max.x <= m_max.x && other.m_min.y >= m_min.y && other.m_max.y <= m_max.y;
}

bool KAM_BoundingBox2d::Intersects(const KAM_BoundingBox2d& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    if (other.m_min.x > m_max.x || m_min.x > other.m_max.x) return false;
    return !(m_max.y < other.m_min.y || m_min.y > other.m_max.y);
}

bool KAM_BoundingBox2d::Union(const KAM_Point2d& p) {
    bool changed = UnionCoordinate(p.x, m_min.x, m_max.x);
    changed = UnionCoordinate(p.y, m_min.y, m_max.y) || changed;
    return changed;
}
