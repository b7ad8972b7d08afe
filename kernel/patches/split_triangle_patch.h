// The split-triangle patch of a hole bounded by one strip that closes with a corner: one
// four-sided surface at the corner and two triangular patches, and the seven four-sided surfaces
// made of them.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"
#include "kernel/strips/triangle_bezier_surface.h"

// strips holds the hole's one strip, which closes with a corner at its domain ends and carries the
// continuity in ActiveOrder() (within its order). The split-loop patches (CreateSplitLoopPatches)
// fill it: the corner surface, with the centre at its first corner, and the triangles on the second
// and third quarters of the strip, with the centre at their apex. starPosition, starNormal,
// references, degree (0: chosen from the strip), crossVariation and factor (the shape factor, in
// (0, 2)) are theirs.
//
// False, with no output, for a strip count other than one, a strip that closes without a corner or
// not at all, a star position or normal that is set but not finite, and wherever the split-loop
// patches refuse (a negative continuity, a reflex corner, an unset or empty domain, a factor outside
// (0, 2), a degree no knot vector allows, a failing piece).
[[nodiscard]] bool CreateTriangularBezierPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                               const KAM_Point3d& starPosition, const KAM_Point3d& starNormal,
                                               const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                               KAM_Surface_ptr& surface, KAM_TriangleSurface_ptr& first,
                                               KAM_TriangleSurface_ptr& second, int degree, bool crossVariation,
                                               double factor);

// The seven surfaces: the corner surface, then the three pieces of each triangle split at its
// centre (1/3, 1/3, 1/3), in the split's order. result is emptied first and stays empty on failure.
[[nodiscard]] bool CreateSplitTrianglePatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                            const KAM_Point3d& starPosition, const KAM_Point3d& starNormal,
                                            const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                            KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation,
                                            double factor);
