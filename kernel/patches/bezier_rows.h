// Operations on one Bezier control row in space: degree elevation and reduction to the end data.
#pragma once

#include "core/object_array.h"
#include "kernel/base/point3d.h"

// The row P0 .. P(n-1) is a Bezier curve of degree n - 1 on [0, 1].

// Raises the degree by one in place, keeping the curve: the row grows by one point. False, and
// nothing changes, only for an empty row.
bool ElevateBezierDegree(KAM_ObjectArray<KAM_Point3d>& row);

// Replaces the interior of the row by the lowest-degree curve (degree a + b - 1) that keeps the
// position and derivatives up to order a - 1 at the start and b - 1 at the end, raised back to the
// row's degree; the first a and last b points stay. Unchanged, and true, when a + b is at least the
// point count. False, and nothing changes, when a or b lies outside 1 .. 4 or a point is not finite.
[[nodiscard]] bool ReduceToHermiteRow(KAM_ObjectArray<KAM_Point3d>& row, int a, int b);
