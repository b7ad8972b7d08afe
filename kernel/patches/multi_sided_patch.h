// The multi-sided star patch: N four-sided Bezier patches that fill a closed hole and meet in one
// interior star point.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// Fills the hole bounded by the closed chain of N >= 3 strips (strip i ends where strip i + 1
// starts) with N non-rational one-span Bezier surfaces; element k sits at corner k (where strip
// k - 1 ends and strip k starts), its u = 0 and v = 0 edges are the spokes from the star point to
// the midpoints of strips k - 1 and k, so element 0 at (0, 0) is the star point. Each patch meets
// the strips with their working continuity (KAM_Strip::ActiveOrder, capped at 2) and its
// neighbours with the seam continuity (1: tangent plane, 2: curvature).
//
// starPosition and starNormal may be the unset point: the star point is then estimated from the
// sides and projected onto the references (surfaces, faces, mesh adapters), whose normal tilts the
// spokes' tangent plane. degree 0 chooses the least degree; a given degree is only raised. The
// shape factor (in (0, 2)) sets how far the star point lies from the side midpoints.
//
// False, with the result empty, for fewer than 3 strips, a seam continuity other than 1 or 2 (or 2
// with three strips), no strip of working continuity 0 or more, a missing strip, an unset or empty
// strip domain, a chain that does not close, a degree outside 0 .. 32, a shape factor outside
// (0, 2), values that are not finite, or a side row fit or interior fill that fails.
[[nodiscard]] bool CreateMultiSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                                         const KAM_Point3d& starNormal,
                                         const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                         KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation,
                                         int seamContinuity, bool starCurvature, double shapeFactor);
