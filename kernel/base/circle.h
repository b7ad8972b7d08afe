// KAM_Circle: a circle centred at a plane's origin in its x-y axes.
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

    // Meeting surfaces (kernel/queries/circle_cone_queries.cpp); the grid kernels follow those of the
    // line queries with the distance from the circle in place of the distance from the line.
    // The end nearer to the circle (B on a tie); parameter 0 or 1.
    void ClosestPointOnSegment(const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q, double* parameter,
                               double* distance) const;
    // Refused (no row or column, invalid plane, radius not positive): the unset point and position.
    void ClosestPointOnGridBoundary(const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q, double position[2]) const;
    // Where the triangle's section by the circle's plane meets the circle; weights of P0, P1, P2,
    // written even when they leave [0, 1] (then false).
    [[nodiscard]] bool IntersectTriangle(const KAM_Point3d& p0, const KAM_Point3d& p1, const KAM_Point3d& p2,
                                         KAM_Point3d& q, double weights[3]) const;
    [[nodiscard]] bool IntersectGridCell(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                                         const KAM_Point3d& d, KAM_Point3d& q, double offsets[2]) const;
    [[nodiscard]] bool IntersectSampleGrid(const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                           double position[2]) const;
    // Seeded on the grid (first cell met, else the boundary point nearest the circle), refined by
    // RefineCircleSurfaceIntersection.
    // The point of the curve nearest the circle: the nearest of its samples, refined by Newton's
    // method on the squared distance within a sample on each side. False for an invalid circle or
    // curve, no samples, lists of different lengths, or a refinement that cannot be evaluated.
    [[nodiscard]] bool ClosestPointToCurveSamples(const KAM_Ptr<KAM_Curve3d>& curve,
                                                  const KAM_Array<double>& parameters,
                                                  const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& q,
                                                  double* parameter) const;
    [[nodiscard]] bool IntersectSurfaceFromSamples(const KAM_Ptr<KAM_Surface>& surface, const KAM_Array<double>& us,
                                                   const KAM_Array<double>& vs, const KAM_Matrix<KAM_Point3d>& grid,
                                                   KAM_Point3d& q, KAM_Point2d* uv) const;
};
