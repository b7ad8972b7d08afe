// Bezier curves through 2 to 6 points at equally spaced parameters.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"

// The Bezier control points of degree k - 1 whose curve passes through k = 2 .. 6 points at the
// equally spaced parameters 0, 1/(k-1), .., 1. The interior outputs are incremented, so they must
// hold zeros on entry. False, with the output untouched, for another point count or an output of
// a different count.
[[nodiscard]] bool BezierFromInterpolationPoints(const KAM_ArrayHolder<KAM_Point3d>& points,
                                                 KAM_ArrayHolder<KAM_Point3d>& output);
bool BezierFromInterpolationPoints2d(const KAM_ArrayHolder<KAM_Point2d>& points, KAM_ArrayHolder<KAM_Point2d>& output);

// Sizes the output to the point count, zeroes it and interpolates; the output keeps its former
// content when the point count is not 2 to 6.
[[nodiscard]] bool FitBezierThroughPoints(const KAM_ArrayHolder<KAM_Point3d>& points,
                                          KAM_ArrayHolder<KAM_Point3d>& output);
