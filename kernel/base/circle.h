#pragma once

#include "kernel/base/plane.h"

// A circle: centre at the plane's origin, spanned by its x and y axes. A default circle is the unit
// circle in the world XY plane. The plane's axes are taken as unit and perpendicular.
struct KAM_Circle {
    KAM_Plane plane;
    double radius = 1.0;

    // atan2 of the point in the circle's plane, in (-pi, pi]; 0 for a point on the axis. Always true.
    bool AngleOf(const KAM_Point3d& p, double& angle) const;
    // Distance to the circle curve, not the disc.
    double DistanceTo(const KAM_Point3d& p) const;
    // The point at the angle of p; for a point on the axis, the point at angle 0. Always true.
    bool ClosestPoint(const KAM_Point3d& p, KAM_Point3d& result) const;
};
