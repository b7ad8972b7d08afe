#pragma once

#include "kernel/base/plane.h"

// A cone with its apex at the plane's origin, its axis along the plane's normal and the half angle
// between axis and generators (radians); for 0 < halfAngle < pi/2 the half-cone on the positive side
// of the axis. The plane's axes are taken as unit and perpendicular.
struct KAM_Cone {
    KAM_Plane plane;
    double halfAngle = 0.7853981633974483;

    // The cone point above the apex-plane point with coordinates (a, b); in the apex plane when
    // tan(halfAngle) is nearly 0. Returns result.
    KAM_Point3d& PointAt(double a, double b, KAM_Point3d& result) const;
    // The nearest point on the generator in p's half-plane through the axis; the apex when the foot
    // lies behind it. Always true.
    bool ClosestPoint(const KAM_Point3d& p, KAM_Point3d& result) const;
};
