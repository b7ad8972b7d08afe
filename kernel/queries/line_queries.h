// Queries of an infinite line against curves and surfaces, and their seed kernels.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/line.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// Queries of an infinite line against curves and surfaces, and the segment, polyline, triangle and
// grid kernels their seeds come from. The polyline, grid, curve and surface queries refuse a line
// whose direction is not unit (KAM_Line::IsValid) or whose origin is not finite; the segment,
// triangle and cell kernels trust their caller. Windows and boxes are in-out: one that is unset or
// does not hold the seed is replaced by the smooth span at the seed. Every evaluation is from below.

// The segment point nearest to the line; h in [0, 1] from A. A segment parallel to the line (or of
// zero length) gives A with h = 0.
void ClosestPointOnSegmentToLine(const KAM_Line& line, const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q,
                                 double* h, double* distance);
// Refused input: the unset point and an unset index.
void ClosestPointOnPolylineToLine(const KAM_Line& line, const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& q,
                                  double* index);
// The four boundary polylines; position receives (row position, column position), unset when refused.
void ClosestPointOnGridBoundaryToLine(const KAM_Line& line, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                      double position[2]);

// q is the point of the triangle's plane on the line; true when the weights all lie in [0, 1]. A
// triangle seen edge-on writes no point and zero weights.
[[nodiscard]] bool IntersectLineTriangle(const KAM_Line& line, const KAM_Point3d& p1, const KAM_Point3d& p2,
                                         const KAM_Point3d& p3, KAM_Point3d& q, double weights[3]);
// Cell corners A = (i, j), B = (i, j + 1), C = (i + 1, j), D = (i + 1, j + 1).
[[nodiscard]] bool IntersectLineGridCell(const KAM_Line& line, const KAM_Point3d& a, const KAM_Point3d& b,
                                         const KAM_Point3d& c, const KAM_Point3d& d, KAM_Point3d& q, double offsets[2]);
// The first cell hit in row order, not the crossing nearest the line's origin.
[[nodiscard]] bool IntersectLineSampleGrid(const KAM_Line& line, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                           double position[2]);

// Newton refinement of the curve point nearest to the line. Refused input writes the unset point,
// parameter and distance.
void RefineClosestPointsLineCurve(const KAM_Line& line, const KAM_Curve3d_ptr& curve, double t, KAM_Interval& window,
                                  KAM_Point3d& q, double* parameter, double* distance);
// Seeded on the curve's sample polyline; a seed at a corner where the distance to the line's origin
// falls before it and rises after it is returned unrefined.
void ClosestPointsLineCurveFromSamples(const KAM_Line& line, const KAM_Curve3d_ptr& curve,
                                       const KAM_Array<double>& parameters, const KAM_ObjectArray<KAM_Point3d>& points,
                                       KAM_Point3d& q, double* parameter, double* distance);
// Samples the curve itself.
void ClosestPointsLineCurve(const KAM_Line& line, const KAM_Curve3d_ptr& curve, KAM_Point3d& q, double* parameter,
                            double* distance);

// Newton refinement of the surface point on (or nearest to) the line. q is the midpoint of the
// surface point and its foot on the line; true when they lie within 0.001 and the iteration did not
// break down. Refused input: false, outputs untouched.
[[nodiscard]] bool RefineLineSurfaceIntersection(const KAM_Line& line, const KAM_Surface_ptr& surface, double u,
                                                 double v, KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv);
// Seeded on the first grid cell that the line crosses, else on the boundary point nearest the line.
[[nodiscard]] bool IntersectLineSurfaceFromSamples(const KAM_Line& line, const KAM_Surface_ptr& surface,
                                                   const KAM_Array<double>& us, const KAM_Array<double>& vs,
                                                   const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                                   KAM_Point2d* uv);
// Samples the surface itself, 30 x 30 at least.
[[nodiscard]] bool IntersectLineSurface(const KAM_Line& line, const KAM_Surface_ptr& surface, KAM_Point3d& q,
                                        KAM_Point2d* uv);
