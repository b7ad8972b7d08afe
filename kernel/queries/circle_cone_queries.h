// RefineCircleSurfaceIntersection: Newton refinement of a surface point onto a circle.
#pragma once

#include "kernel/base/circle.h"
#include "kernel/base/cone.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/surface.h"

// Newton refinement of a surface point onto a circle: each step moves in the tangent plane towards
// the nearer point where the tangent plane's trace in the circle's plane meets the circle. q is the
// midpoint of the surface point and its nearest circle point; true when the steps never broke down
// and the two lie within 0.001. The box is in-out (replaced by the smooth span when unset or missing
// the seed). Invalid surface or plane, or a radius that is not positive: false, outputs untouched.
[[nodiscard]] bool RefineCircleSurfaceIntersection(const KAM_Circle& circle, const KAM_Surface_ptr& surface, double u,
                                                   double v, KAM_Interval box[2], KAM_Point3d& q, KAM_Point2d* uv);
