// Point-list geometry: the mean point, the principal frame and the circle through three points.
#pragma once

#include "core/object_array.h"
#include "kernel/base/point3d.h"

// Plain point geometry of point lists: the mean point, the principal frame of the inertia tensor,
// and the circle through three points.

// The mean of the points; (0, 0, 0) and false for an empty list or when a point is unset or not
// finite (the centroid is then left at (0, 0, 0)).
[[nodiscard]] bool ComputeCentroid(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& centroid);

// The centroid and a right-handed orthonormal frame from the inertia tensor of the points: axis1
// along the largest spread, axis3 the normal of the best-fitting plane. All three axes are the
// coordinate axes when the spread is the same in every direction. False for fewer than 3 points
// (centroid untouched, axes (0, 0, 0)), for unset or non-finite points, or when no axis can be
// found.
[[nodiscard]] bool ComputePrincipalAxes(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& centroid,
                                        KAM_Point3d& axis1, KAM_Point3d& axis2, KAM_Point3d& axis3);

// The circumcircle of the triangle a, b, c. False, outputs untouched, when the squared double area
// of the triangle is below the zero tolerance (nearly collinear points) or not a finite number.
[[nodiscard]] bool CircleThroughPoints(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                                       KAM_Point3d& centre, double& radius);
