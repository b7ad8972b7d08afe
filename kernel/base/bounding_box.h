// KAM_BoundingBox (space) and KAM_BoundingBox2d (parameter plane): axis-aligned boxes.
#pragma once

#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

struct KAM_Plane;

// The maximum corner of an empty box.
inline constexpr double KAM_NEGATIVE_UNSET_VALUE = -KAM_UNSET_VALUE;

// Axis-aligned box in space. The empty box has its minimum at the unset value and its maximum at
// the negative unset value, so the first Union sets both corners.
struct KAM_BoundingBox {
    KAM_Point3d m_min{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_Point3d m_max{KAM_NEGATIVE_UNSET_VALUE, KAM_NEGATIVE_UNSET_VALUE, KAM_NEGATIVE_UNSET_VALUE};

    // Construction
    constexpr KAM_BoundingBox() = default;
    constexpr KAM_BoundingBox(const KAM_Point3d& minCorner, const KAM_Point3d& maxCorner)
        : m_min(minCorner), m_max(maxCorner) {}

    // Queries
    // True when any value is the unset value or a minimum exceeds its maximum.
    bool IsEmpty() const;
    // True when the plane passes through the box or touches it; false for an empty box or an
    // invalid plane.
    [[nodiscard]] bool IntersectsPlane(const KAM_Plane& plane) const;

    // Edits
    // Grows the box to hold p, skipping unset coordinates; true when anything changed.
    bool Union(const KAM_Point3d& p);
};

// Axis-aligned box of a parameter plane, the box of the two-dimensional geometry.
struct KAM_BoundingBox2d {
    KAM_Point2d m_min{KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_Point2d m_max{KAM_NEGATIVE_UNSET_VALUE, KAM_NEGATIVE_UNSET_VALUE};

    // Construction
    constexpr KAM_BoundingBox2d() = default;
    constexpr KAM_BoundingBox2d(const KAM_Point2d& minCorner, const KAM_Point2d& maxCorner)
        : m_min(minCorner), m_max(maxCorner) {}

    // Queries
    // True when any value is the unset value or a minimum exceeds its maximum; a box that is not
    // empty is usable.
    bool IsEmpty() const;
    // (min v, max v) for a direction above 0, else (min u, max u).
    KAM_Interval Interval(int direction) const;
    // True when other lies inside this box, boundaries included; false unless this box is usable
    // and other's four values are set.
    bool Includes(const KAM_BoundingBox2d& other) const;
    // True when the boxes overlap or touch; false unless both are usable.
    bool Intersects(const KAM_BoundingBox2d& other) const;

    // Edits
    // Grows the box to hold p, skipping unset coordinates; true when anything changed.
    bool Union(const KAM_Point2d& p);
};
