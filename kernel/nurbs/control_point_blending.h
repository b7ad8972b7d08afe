// Wholesale edits of NURBS control data: knots spread by span length and control points of two
// curves or surfaces of one form blended by a factor.
#pragma once

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

// Inserts count u knots so that the spans become as even as possible: long spans are cut into equal
// parts, the rest go to the midpoints of the longest spans. False for count < 0, an invalid surface
// or a failed insertion (knots inserted before stay); count 0 changes nothing.
[[nodiscard]] bool InsertKnotsBySpanLength(int count, const KAM_NurbsSurface_ptr& surface);

// out's control values (homogeneous, weights included) become (1 - factor) a + factor b; knots are
// neither compared nor changed. False, out unchanged, unless the three share dimension, rational flag
// and control point count.
[[nodiscard]] bool LerpNurbsCurves(double factor, const KAM_NurbsCurve3d_ptr& a, const KAM_NurbsCurve3d_ptr& b,
                                   const KAM_NurbsCurve3d_ptr& out);
// The same for the nets of three surfaces with one rational flag and the same counts in u and v;
// also false when a blended weight is not positive.
[[nodiscard]] bool LerpNurbsSurfaces(double factor, const KAM_NurbsSurface_ptr& a, const KAM_NurbsSurface_ptr& b,
                                     const KAM_NurbsSurface_ptr& out);

// Re-makes the inner control points of the v rows strictly between the reference rows (the first and
// last rows off a periodic seam, or row 0 alone for a closed seam of positional continuity) as copies
// of the reference rows carried by each row's frame (its end points and the u direction of travel),
// blended linearly along u by Greville abscissa. End points of every row stay. Fewer than 3 rows in
// either direction change nothing.
bool BlendInteriorSections(const KAM_NurbsSurface_ptr& surface);
