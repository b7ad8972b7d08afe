// Where a curve pierces a surface and where the two come closest.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// Where a curve pierces a surface and where the two come closest: seeds from the curve's sample
// polyline against the surface's sample grid, refined by Newton steps in (t, u, v) that never leave
// the curve window and the surface box. Windows and boxes are in-out: unset or missing the seed,
// they become the smooth spans at the seed. Every evaluation is from below.

// The segment P Q against the triangle T1 T2 T3: the meeting point of the segment's line with the
// triangle's plane (written even when it lies outside), the segment fraction and the weights; true
// when both lie inside. A degenerate segment or triangle: fraction 0, zero weights, no point.
[[nodiscard]] bool IntersectSegmentTriangle(const KAM_Point3d& p, const KAM_Point3d& q, const KAM_Point3d& t1,
                                            const KAM_Point3d& t2, const KAM_Point3d& t3, KAM_Point3d& point,
                                            double* fraction, double weights[3]);
// Cell corners A = (i, j), B = (i, j + 1), C = (i + 1, j), D = (i + 1, j + 1); the first segment, in
// polyline order, that meets one of the cell's four triangles.
[[nodiscard]] bool IntersectPolylineGridCell(const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Point3d& a,
                                             const KAM_Point3d& b, const KAM_Point3d& c, const KAM_Point3d& d,
                                             KAM_Point3d& point, double* index, double offsets[2]);
// The first cell hit in row order, not the first crossing along the curve.
[[nodiscard]] bool IntersectPolylineSampleGrid(const KAM_ObjectArray<KAM_Point3d>& points,
                                               const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& point, double* index,
                                               double position[2]);

// point is the midpoint of the final curve and surface points; true when the steps never broke
// down and the two lie within 0.001. A run that ends farther apart than it started returns the seed.
// Invalid input: false, outputs untouched.
[[nodiscard]] bool RefineCurveSurfaceIntersection(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                                  double t, double u, double v, KAM_Interval& window,
                                                  KAM_Interval box[2], KAM_Point3d& point, double* parameter,
                                                  KAM_Point2d* uv);
[[nodiscard]] bool IntersectCurveSurfaceFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                                    const KAM_Array<double>& parameters, const KAM_Array<double>& us,
                                                    const KAM_Array<double>& vs,
                                                    const KAM_ObjectArray<KAM_Point3d>& points,
                                                    const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& point,
                                                    double* parameter, KAM_Point2d* uv);
[[nodiscard]] bool IntersectCurveSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                         KAM_Point3d& point, double* parameter);

// Closest points. Each returns the distance of the final pair; invalid input writes the unset
// point to both point outputs, an unset t and (u, v), and returns the unset value.
// First derivatives only, half steps.
double RefineCurveSurfaceClosestPoints(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t, double u,
                                       double v, KAM_Interval& window, KAM_Interval box[2], KAM_Point3d* curvePoint,
                                       KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv);
// Second derivatives: both points move towards their midpoint, Newton where it agrees with
// Gauss-Newton, Gauss-Newton where the Hessian is not positive.
double RefineCurveSurfaceClosestPoints2(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, double t,
                                        double u, double v, KAM_Interval& window, KAM_Interval box[2],
                                        KAM_Point3d* curvePoint, KAM_Point3d* surfacePoint, double* parameter,
                                        KAM_Point2d* uv);
double ClosestPointsCurveSurfaceFromSamples(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                            const KAM_Array<double>& parameters, const KAM_Array<double>& us,
                                            const KAM_Array<double>& vs, const KAM_ObjectArray<KAM_Point3d>& points,
                                            const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d* curvePoint,
                                            KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv);
double ClosestPointsCurveSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, KAM_Point3d* curvePoint,
                                 KAM_Point3d* surfacePoint, double* parameter, KAM_Point2d* uv);
