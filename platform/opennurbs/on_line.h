// A line segment from two points, parameterised 0 to 1.
#pragma once

#include "platform/opennurbs/on_bounding_box.h"

class ON_Interval;
class ON_Plane;
class ON_Surface;
class ON_X_EVENT;
class ON_Xform;
template <class T>
class ON_SimpleArray;

class KAM_PLATFORM_API ON_Line {
public:
    ON_Line() = default;
    ON_Line(const ON_3dPoint& from_pt, const ON_3dPoint& to_pt) : from(from_pt), to(to_pt) {}

    bool IsValid() const;  // valid ends that differ
    ON_3dVector Direction() const { return to - from; }
    ON_3dVector Tangent() const;  // unit direction, zero for a degenerate line
    double Length() const { return from.DistanceTo(to); }
    ON_3dPoint PointAt(double t) const;
    // Parameter of the closest point on the infinite line; false for a degenerate line.
    bool ClosestPointTo(const ON_3dPoint& p, double* t) const;
    ON_3dPoint ClosestPointTo(const ON_3dPoint& p) const;  // on the segment
    double DistanceTo(const ON_3dPoint& p) const;          // to the segment
    ON_BoundingBox BoundingBox() const;
    void Reverse();
    bool Transform(const ON_Xform& xform);
    // ON_Curve::IntersectSurface of the segment, parameterised 0 to 1 (on_intersect_curve_surface.cpp).
    int IntersectSurface(const ON_Surface* surfaceB, ON_SimpleArray<ON_X_EVENT>& x, double intersection_tolerance = 0.0,
                         double overlap_tolerance = 0.0, const ON_Interval* line_domain = nullptr,
                         const ON_Interval* surfaceB_udomain = nullptr,
                         const ON_Interval* surfaceB_vdomain = nullptr) const;
    ON_3dPoint& operator[](int i) { return i ? to : from; }
    const ON_3dPoint& operator[](int i) const { return i ? to : from; }

    ON_3dPoint from;
    ON_3dPoint to;
};

// Closest points of two infinite lines; false when they are parallel or either is degenerate.
KAM_PLATFORM_API bool ON_Intersect(const ON_Line& a, const ON_Line& b, double* a_t, double* b_t);
// The parameter where the infinite line meets the plane; false when they are parallel (t then 0).
KAM_PLATFORM_API bool ON_Intersect(const ON_Line& line, const ON_Plane& plane, double* line_parameter);
