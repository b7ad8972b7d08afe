// KAM_Plane: an origin with an orthonormal frame and its plane equation.
#pragma once

#include "kernel/base/point3d.h"

struct KAM_Xform;
struct KAM_Interval;
struct KAM_Point2d;
class KAM_Curve3d;
class KAM_Surface;
template <class T>
class KAM_Ptr;
template <class T>
class KAM_Array;
template <class T>
class KAM_ObjectArray;
template <class T>
class KAM_Matrix;

// An oriented plane with a right-handed frame: the points p with zAxis . p + d = 0.
// A default plane is the world XY plane.
struct KAM_Plane {
    KAM_Point3d origin{0, 0, 0};
    KAM_Point3d xAxis{1, 0, 0};
    KAM_Point3d yAxis{0, 1, 0};
    KAM_Point3d zAxis{0, 0, 1};  // the unit normal, xAxis x yAxis
    double d = 0.0;              // unset while a plane is built and after a failed construction

    // Construction: false for a zero normal, or an x direction that is zero or parallel to the second
    // direction; the origin is then set, d unset and the axes as far as the failing step came.
    // The x axis follows PerpendicularVector3d of the normal.
    [[nodiscard]] bool CreateFromNormal(const KAM_Point3d& o, const KAM_Point3d& normal);
    // The x axis keeps the direction of xDir; the second direction only picks the side of the y axis.
    [[nodiscard]] bool CreateFromFrame(const KAM_Point3d& o, const KAM_Point3d& xDir, const KAM_Point3d& second);

    // Queries
    // Unit, right-handed axes within the zero tolerance and a set d.
    bool IsValid() const;
    // Signed, positive on the side of the normal; unset for an unset d or a normal that is not unit.
    double DistanceTo(const KAM_Point3d& p) const;
    // How often the polygon through the points crosses the plane, walked from the last point to the
    // first: a step counts when its far point lies exactly on the plane or the signs change, and a
    // first point on the plane counts once more. Every distance is unset for an invalid plane: 0.
    void CountCrossings(const KAM_ObjectArray<KAM_Point3d>& points, int& count) const;
    // Projection through the in-plane axes; always true.
    bool ClosestPointTo(const KAM_Point3d& p, KAM_Point3d& result) const;

    // Edits
    // Rebuilt from the transformed origin and in-plane axes; false when they degenerate.
    [[nodiscard]] bool Transform(const KAM_Xform& xform);
    // Opposite normal, same point set; false (unchanged) when the normal is not unit.
    [[nodiscard]] bool Flip();

    // Exact equality of origin and axes; d is not compared.
    bool operator==(const KAM_Plane& o) const {
        return origin == o.origin && xAxis == o.xAxis && yAxis == o.yAxis && zAxis == o.zAxis;
    }
    bool operator!=(const KAM_Plane& o) const { return !(*this == o); }

    // Crossings with curves (kernel/queries/plane_curve_intersection.cpp). Of several crossings of the
    // sample polyline, the one whose nearer polyline vertex lies closest to the origin is taken; the
    // curve parameter is refined by Newton steps inside the smooth span around the seed. Each answers
    // true when its final point lies within 0.001 of the plane; invalid curve or plane: false, outputs
    // untouched.
    // index receives the fractional vertex index of the crossing; nothing found: the unset point and
    // an unset index.
    [[nodiscard]] bool CrossingOnPolyline(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                          double* index) const;
    // The window is in-out: unset or missing t, it becomes the smooth span at t.
    [[nodiscard]] bool RefineCurveIntersection(const KAM_Ptr<KAM_Curve3d>& curve, double t, KAM_Interval& window,
                                               KAM_Point3d& point, double* parameter) const;
    [[nodiscard]] bool IntersectCurveFromSamples(const KAM_Ptr<KAM_Curve3d>& curve, const KAM_Array<double>& parameters,
                                                 const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& point,
                                                 double* parameter) const;
    // Samples the curve itself.
    [[nodiscard]] bool IntersectCurve(const KAM_Ptr<KAM_Curve3d>& curve, KAM_Point3d& point, double* parameter) const;
    // Newton search from t0 for the point where the curve meets the plane, the parameter held inside
    // the interval (the curve's domain when it is unset, which it then becomes); false when it does
    // not converge within 0.001 of the plane.
    [[nodiscard]] bool IntersectCurveFrom(const KAM_Ptr<KAM_Curve3d>& curve, double t0, KAM_Interval& interval,
                                          KAM_Point3d& point, double* parameter = nullptr) const;
};
