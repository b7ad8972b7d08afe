// Moving one side of a NURBS surface to where a point projects: widened outward, trimmed inward.
#pragma once

#include "kernel/base/point3d.h"
#include "kernel/nurbs/nurbs_surface.h"

// P projects onto the surface (continued past its boundary) at c in the direction (0: u, 1: v). With
// [a, b] the domain there and m its middle: for c <= m and side < 1 the start moves to c, for c > m
// and side >= 1 the end does; outward the end spans are continued, inward the surface is trimmed.
// Otherwise, also for a missing surface, another direction or a projection that fails, nothing
// changes. False for a negative side, else true. The surface is taken by value, so the function's
// reference is released in every case and the caller keeps its own.
bool ExtendSurfaceToPoint(KAM_NurbsSurface_ptr surface, int direction, int side, const KAM_Point3d& point);
