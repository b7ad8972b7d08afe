// The closed-loop patch: five Bezier patches filling a hole bounded by one smoothly closed strip.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// Fills the hole inside a strip whose domain [t0, t1] runs once around it without a corner. The
// domain is cut into four quarters; result k (0 .. 3) is the side patch of quarter k, meeting the
// strip to order c = min(strip order, 2) along its u = 1 row, and result 4 the centre patch bounded
// by the inner edges of the four. All are single-span NURBS surfaces of one degree p in both
// directions on [0, 1]^2 (p = max(3, c + 2, degree request, or strip degree + 2 when c >= 1 for a
// request of 0)). Side patch k has the star point E_k at (0, 0), the corner it shares with side
// k - 1 and the centre. starPositions and starNormals hold four points each; one whose coordinates
// are all unset is not given. A missing position is the estimate projected onto the references,
// whose normal then orients the tangent plane there unless a normal is given. The invert flag turns
// the cross direction that the strip's own orientation suggests.
// False, with the result empty, for an empty or invalid strip, a negative strip order, an unset or
// empty domain, a degree that no knot vector allows, a failed blend curve, row fit or net fill, or
// non-finite values anywhere in the nets.
[[nodiscard]] bool CreateClosedLoopPatch(const KAM_Strip_ptr& strip, const KAM_Point3d starPositions[4],
                                         const KAM_Point3d starNormals[4],
                                         const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                         KAM_ArrayHolder<KAM_Surface_ptr>& result, int degree, double shapeFactor,
                                         bool invert);
