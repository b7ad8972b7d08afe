// KAM_Line: the infinite line through an origin along a unit direction.
#pragma once

#include "kernel/base/point3d.h"

struct KAM_Xform;

// The infinite line through origin along a unit direction; a default line is the world z axis.
struct KAM_Line {
    KAM_Point3d origin{0, 0, 0};
    KAM_Point3d direction{0, 0, 1};

    KAM_Line() = default;
    // The direction is unitized (a zero direction stays zero and the line is not valid).
    KAM_Line(const KAM_Point3d& o, const KAM_Point3d& dir) : origin(o), direction(dir) { direction.Normalize(); }

    // Unit direction within the zero tolerance (compared on the squared length).
    bool IsValid() const;
    // Unset when the line is not valid.
    double DistanceTo(const KAM_Point3d& q) const;
    // False (result untouched) when the line is not valid.
    [[nodiscard]] bool ClosestPointTo(const KAM_Point3d& q, KAM_Point3d& result) const;
    // Moves the origin first; false when the direction was not unit (the origin is moved all the same)
    // or the transformed direction has length 0.
    [[nodiscard]] bool Transform(const KAM_Xform& xform);
};
