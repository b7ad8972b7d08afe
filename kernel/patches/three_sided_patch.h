// The three-sided hole patch: one triangular Bezier patch meeting three boundary strips with the
// continuity each asks for, and its split into three four-sided surfaces.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"
#include "kernel/strips/triangle_bezier_surface.h"

// The strips form a closed chain as for the four-sided patch. The net's corners are P(0, 0),
// P(n, 0) and P(n, n) (row r, column c); side 0 runs from P(n, n) to P(0, 0), side 1 from P(0, 0)
// to P(n, 0) and side 2 from P(n, 0) to P(n, n), strip k along side k. A degree of 0 is chosen from
// the strips and continuity; any degree is raised to at least 3c + 1.
//
// False, with no patch, for a count other than three and for the four-sided patch's refusals.
[[nodiscard]] bool CreateThreeSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_TriangleSurface_ptr& patch,
                                         int degree, bool crossVariation);
// The patch split at its centre into three four-sided surfaces, in the split's order; result is
// emptied first and stays empty on failure.
[[nodiscard]] bool CreateThreeSidedPatchSurfaces(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                                 KAM_ObjectArray<KAM_Surface_ptr>& result, int degree,
                                                 bool crossVariation);
