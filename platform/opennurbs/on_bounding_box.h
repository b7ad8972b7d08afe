// Axis-aligned boxes; an empty box has m_min above m_max.
#pragma once

#include "platform/opennurbs/on_array.h"

class ON_Line;

class KAM_PLATFORM_API ON_BoundingBox {
public:
    ON_BoundingBox();  // empty
    ON_BoundingBox(const ON_3dPoint& min_pt, const ON_3dPoint& max_pt) : m_min(min_pt), m_max(max_pt) {}
    static const ON_BoundingBox EmptyBoundingBox;

    // Queries
    bool IsValid() const;  // finite, and min <= max in each coordinate
    bool IsEmpty() const { return !IsValid(); }
    // 0 a solid box, 1 flat in one direction, 2 a line, 3 a point, 4 invalid. A direction is flat
    // when its size is at most the tolerance; a negative tolerance means a relative rounding one.
    int IsDegenerate(double tolerance = -1.0) const;
    ON_3dPoint Center() const;
    ON_3dVector Diagonal() const;
    double Volume() const;
    bool IsPointIn(const ON_3dPoint& p, bool strictly_in = false) const;
    // True when the gap between the boxes exceeds the distance (any invalid box counts as far).
    bool IsFartherThan(double distance, const ON_BoundingBox& other) const;
    bool IsDisjoint(const ON_BoundingBox& other) const;
    // Edits
    void Destroy();
    bool Set(const ON_3dPoint& p, bool grow);
    bool Set(const ON_SimpleArray<ON_3dPoint>& points, bool grow);
    void Union(const ON_BoundingBox& other);
    void Union(const ON_3dPoint& p) { (void)Set(p, true); }  // false only for an invalid point, which is skipped
    bool Intersection(const ON_BoundingBox& other);          // false, and empty, when they do not meet
    // The parameters t0 <= t1 of the infinite line (from at 0, to at 1) between which it lies in the
    // box; false when it misses the box or the line is degenerate.
    bool Intersection(const ON_Line& line, double* t0 = nullptr, double* t1 = nullptr) const;
    bool Expand(const ON_3dVector& delta);
    bool operator==(const ON_BoundingBox& o) const { return m_min == o.m_min && m_max == o.m_max; }

    ON_3dPoint m_min;
    ON_3dPoint m_max;
};
