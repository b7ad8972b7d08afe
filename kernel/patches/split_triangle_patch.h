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

// strips holds the hole's one strip, which closes with a corner at its domain ends K and carries
// the continuity in ActiveOrder(). Its domain is cut into quarters at J1, J2, J3. The corner
// surface is bounded by the spoke from the centre Z to J3, the quarters J3 - K and K - J1 and the
// spoke from J1 back to Z (its first corner is Z); the triangles by J1 - J2 and J2 - J3 with their
// spokes. Z is starPosition when set, else an estimate from the junctions moved onto the
// references when they give a point; the spokes leave Z in the plane normal to starNormal (or the
// references' normal) when one is known. factor, in (0, 2), scales how far the estimated centre
// and the spoke handles reach into the hole. degree 0 is chosen from the strip; any degree is
// raised to 3c + 1 (c the continuity, at most 2).
//
// False, with no output, for a strip count other than one, a negative continuity, a strip that
// closes without a corner or not at all, a reflex corner (the strip leaving K away from the hole,
// where the corner surface would fold), an unset or empty domain, a factor outside (0, 2), a
// degree above 32, or a failing piece.
[[nodiscard]] bool CreateTriangularBezierPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                               const KAM_Point3d& starPosition, const KAM_Point3d& starNormal,
                                               const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                               KAM_Surface_ptr& surface, KAM_TriangleSurface_ptr& first,
                                               KAM_TriangleSurface_ptr& second, int degree, bool crossVariation,
                                               double factor);

// The seven surfaces: the corner surface, then the three pieces of each triangle split at its
// centre (1/3, 1/3, 1/3), in the split's order. result is emptied first and stays empty on failure.
[[nodiscard]] bool CreateSplitTrianglePatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                                            const KAM_Point3d& starNormal,
                                            const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                            KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation,
                                            double factor);
