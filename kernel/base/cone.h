// KAM_Cone: a cone with its apex at a plane's origin and its axis along the normal.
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

    // Crossings with curves (kernel/queries/circle_cone_queries.cpp), as those of KAM_Plane with the
    // signed cone value in place of the plane distance and the apex in place of the origin. Refused
    // (false, outputs untouched): invalid curve or plane, a half angle outside (0, pi) or exactly pi/2.
    // Signed distance along the cone normal at the nearest cone point (positive towards the axis);
    // at the apex the distance from it, negative behind the apex plane.
    double SignedValue(const KAM_Point3d& p) const;
    [[nodiscard]] bool CrossingOnPolyline(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                          double* index) const;
    bool RefineCurveIntersection(const KAM_Ptr<KAM_Curve3d>& curve, double t, KAM_Interval& window, KAM_Point3d& point,
                                 double* parameter) const;
    [[nodiscard]] bool IntersectCurveFromSamples(const KAM_Ptr<KAM_Curve3d>& curve, const KAM_Array<double>& parameters,
                                                 const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                                 double* parameter) const;
};
