// The hole-filling patches' name for rebuilding the inner net of a triangular Bezier patch.
#pragma once

#include "kernel/strips/control_point_relaxation.h"
#include "kernel/strips/triangle_bezier_surface.h"

// Keeps count1, count2 and count3 rows along the patch's three sides (points with a < count1,
// b < count2, k < count3 in the patch's (a, b, k) indices) and rebuilds every other point as half
// the sum of the three directional line refills less the refill built from two of them; the patch
// changes in place. True, unchanged, when two counts together exceed the degree; false, unchanged,
// for an empty pointer, an invalid patch, a negative count or a value that is not finite.
[[nodiscard]] inline bool RefineTriangleBezierSurface(const KAM_TriangleBezierSurface_ptr& patch, int count1,
                                                      int count2, int count3) {
    return RelaxTriangleBezierNet(patch, count1, count2, count3);
}
