// The two-sided patch: a hole bounded by two strips filled by two corner and two middle patches.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// Fills the lens bounded by strip 0 (corner 0 to corner 1) and strip 1 (corner 1 back to corner 0)
// with four single-span Bezier patches of one degree p on [0, 1] x [0, 1]: result 0 the corner patch
// at corner 1, result 1 the corner patch at corner 0, result 2 the middle patch of strip 1 and
// result 3 that of strip 0. Each strip is cut into thirds of its domain; the rows next to every
// boundary third fit the strip's adjacent surface up to the order c = min(highest continuity order of
// the strips, 2), read from each strip's active order (negative: none). The patches meet each other
// with tangent-plane continuity along their inner edges and at the star points, [0][0] of results 0
// and 1, placed at the given positions (unset: free, then projected onto the references) and turned
// to the given normals (unset: the projection's). The degree is the requested one (0: from the
// strips' degrees and c), raised to at least max(3, c + 2). The shape factor scales how far the
// middle of the hole bulges along the strips' cross directions (1 is neutral).
// The results are emptied first. False, with no result, unless there are exactly two valid strips
// with set, finite domains of positive length, one of them has an order, every row fit succeeds and
// every control point comes out finite.
[[nodiscard]] bool CreateTwoSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d starPositions[2],
                                       const KAM_Point3d starNormals[2],
                                       const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                       KAM_ArrayHolder<KAM_Surface_ptr>& results, int degree, bool crossVariation,
                                       double shapeFactor);

// The four patches as built, before CreateTwoSidedPatch measures them, with an automatic degree
// raised by `raise`: what a refused fill would have been. The same arguments and refusals.
[[nodiscard]] bool BuildTwoSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d starPositions[2],
                                      const KAM_Point3d starNormals[2],
                                      const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                      KAM_ArrayHolder<KAM_Surface_ptr>& results, int degree, bool crossVariation,
                                      double shapeFactor, int raise);
