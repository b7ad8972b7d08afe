// QuadrantCode2d and WindingNumber2d: where a plane polygon winds about a point.
#pragma once

#include "kernel/base/point2d.h"

// Where a lies seen from b: 0..3 the open quadrants counter-clockwise from (+, +), 4..7 the
// half-axes between them (4 +y, 5 -x, 6 -y, 7 +x), KAM_QUADRANT_COINCIDENT when a and b coincide
// within the tolerance.
inline constexpr int KAM_QUADRANT_COINCIDENT = -1;
int QuadrantCode2d(const KAM_Point2d& a, const KAM_Point2d& b, double tolerance);

// Answers of WindingNumber2d beside the winding number itself.
inline constexpr int KAM_WINDING_ON_BOUNDARY = 2147483645;
inline constexpr int KAM_WINDING_TOO_FEW_POINTS = 2147483646;

// How often the closed polygon winds around the point: 0 outside, +1 inside a counter-clockwise
// polygon, -1 inside a clockwise one. An open list is closed implicitly; a last point equal to the
// first is skipped. On the boundary the answer is KAM_WINDING_ON_BOUNDARY with index the vertex
// hit, or minus the end vertex of the edge hit (minus count for the closing edge of an open list,
// so that no edge reads as vertex 0). Fewer than 3 points answer KAM_WINDING_TOO_FEW_POINTS.
// A negative tolerance becomes 1e-5, a positive one is held in [1.490116119385e-8, 0.01].
int WindingNumber2d(const KAM_Point2d* polygon, int count, const KAM_Point2d& point, int& index, double tolerance);
