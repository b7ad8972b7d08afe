// The inner stage of the two-sided patch: star points, inner edges, twists and tangent-plane rows.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"

// The four (p + 1) x (p + 1) nets of a two-sided patch (nets 0 and 1 the corner patches at the ends
// of strips 0 and 1, net 2 the middle patch of strip 1, net 3 that of strip 0) hold their c + 1
// boundary rows on entry. This places star point g at [0][0] of net g (the given position, else the
// default one projected onto the references), builds the three inner edges leaving each star point
// as the lowest-degree curves with the boundary's end data, sets the twists of the three sectors there,
// and makes the rows beside every inner edge satisfy the discrete tangent-plane condition. A given
// normal (else the one found by the projection) turns the three tangents of its star point into the
// plane of that normal. A failed projection keeps the default star point.
// False, with the nets in an undefined state, for p < 3, c outside 0 .. 2, fewer than four nets of
// that size, or a point that is not finite.
[[nodiscard]] bool SetTwoSidedStarPointsAndInnerEdges(int p, int c, KAM_ObjectArray<KAM_Matrix<KAM_Point3d>>& nets,
                                                      const KAM_Point3d innerPoints[2],
                                                      const KAM_Point3d starPositions[2],
                                                      const KAM_Point3d starNormals[2],
                                                      const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references);
