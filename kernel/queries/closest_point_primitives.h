// Closest points on segments, polylines, triangles and sample grids: the seeds of the queries.
#pragma once

#include "core/array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/point3d.h"

// The discrete kernels that seed every query: nearest points on segments, polylines, triangles and
// sample grids, with the position of the answer in the sample structure (a segment fraction, a
// fractional vertex index k + f meaning segment k at fraction f, or a fractional grid position).
// The point output is required; the others may be null. Empty inputs give unset outputs.

// Segments: the answer is A + f (B - A), f in [0, 1]; a zero-length segment gives A with f = 0.
void ClosestPointOnSegment1d(double y, double a, double b, double& value, double* fraction, double* distance);
void ClosestPointOnSegment2d(const KAM_Point2d& p, const KAM_Point2d& a, const KAM_Point2d& b, KAM_Point2d& q,
                             double* fraction, double* distance);
void ClosestPointOnSegment3d(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q,
                             double* fraction, double* distance);

// Polylines: vertex i is followed by segment i. Of equal distances the earlier segment wins.
void ClosestPointOnPolyline1d(double y, const KAM_Array<double>& values, double& value, double* index);
void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Array<KAM_Point2d>& points, KAM_Point2d& q, double* index,
                              double* distance);
void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Point2d* points, int count, KAM_Point2d& q, double* index,
                              double* distance);
// The same scan on a plane polyline's vertices, without the distance.
void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Polyline2d& polyline, KAM_Point2d& q, double* index);
void ClosestPointOnPolyline3d(const KAM_Point3d& p, const KAM_Array<KAM_Point3d>& points, KAM_Point3d& q, double* index,
                              double* distance);
void ClosestPointOnPolyline3d(const KAM_Point3d& p, const KAM_Point3d* points, int count, KAM_Point3d& q, double* index,
                              double* distance);

// Triangle: q = wA A + wB B + wC C with weights in [0, 1] summing to 1, found by the Voronoi region
// of p (a vertex, an edge or the face). A triangle without area falls back to its longest edge.
void ClosestPointOnTriangle(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                            KAM_Point3d& q, double weights[3], double* distance);

// One grid cell with corners c00, c01 (next column), c10 (next row), c11, split into four triangles
// around the corners' mean; st receives the offsets (along the rows, along the columns) in [0, 1].
void ClosestPointOnGridCell(const KAM_Point3d& p, const KAM_Point3d& c00, const KAM_Point3d& c01,
                            const KAM_Point3d& c10, const KAM_Point3d& c11, KAM_Point3d& q, double st[2],
                            double* distance);

// A sample grid with one row per u sample: the nearest grid point, then the (at most four) cells
// around it; a grid whose last row (column) repeats the first is searched across that seam.
// position receives (row position, column position).
void ClosestPointOnSampleGrid(const KAM_Point3d& p, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                              double position[2], double* distance);
