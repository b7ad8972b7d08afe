// The split-loop patches: a corner patch and two triangles filling a hole bounded by one closed strip
// with a single corner.
#pragma once

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"
#include "kernel/strips/triangle_bezier_surface.h"

// strips[0] runs once round the hole from the corner back to it; its domain is split at its
// quarters J1, J2, J3. The corner patch (a single-span NURBS surface of degree n in both directions
// on [0, 1]^2) has the centre Z at (0, 0), J1 at (0, 1), J3 at (1, 0) and the corner at (1, 1), and
// meets the first and last quarters; the first triangle (a triangular Bezier patch of degree n, apex
// Z) meets the second quarter, the second triangle the third. The boundary is met to order
// c = min(strip order, active order, 2); n = max(c + 3, the degree request, or for a request of 0 the strip's
// degree + 0, 2 or 3 for c = 0, 1, 2). A given star position is the centre, else the estimate is
// projected onto the references; a given star normal (else the projection's) orients the tangent
// plane at the centre. crossVariation picks which cross-derivative component is linear along the
// corner quarters (set: the along-strip one); shapeFactor in (0, 2) sets how far the centre bulges.
// The rows along the corner quarters keep their end tangents, so the corner patch meets both
// quarters' tangent planes at the corner. False, with nothing written, for no strip, a negative
// order, a reflex corner (the strip leaving the corner away from the hole, where the corner patch
// would fold), an unset or empty domain, a shape factor outside (0, 2), a degree no knot vector
// allows, a failed fit or fill, or non-finite values.
[[nodiscard]] bool CreateSplitLoopPatches(const KAM_ObjectArray<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                                          const KAM_Point3d& starNormal,
                                          const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                          KAM_Surface_ptr& cornerPatch, KAM_TriangleSurface_ptr& firstTriangle,
                                          KAM_TriangleSurface_ptr& secondTriangle, int degree, bool crossVariation,
                                          double shapeFactor);
