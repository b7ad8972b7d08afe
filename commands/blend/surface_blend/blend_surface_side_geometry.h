// The geometry of the Surface Blend sides between blend computations: chained side strips, range
// ends snapped to knots, and the tool frames of both sides before a blend exists. The operator's own
// parts of it (cross iso curves, boundary samples) are members of KAM_BlendSurfaceOperator.
#pragma once

#include "commands/blend/shared/tool_tangent_factor.h"
#include "commands/blend/surface_blend/blend_surface_operator.h"
#include "core/array.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"
#include "kernel/strips/strip.h"

// Chains the features' strips into one; strip is left as it was when nothing connects.
void BuildBlendSideStrip(const KAM_FeatureList& features, double gapTolerance, double angleTolerance,
                         KAM_Strip_ptr& strip);

// Moves the range parameters t0 and t1 on the curve onto a knot of their span: within 0.1 % of the
// span always, within 5 % when the chord from the end's reference point to the knot point lies within
// 9 degrees of perpendicular to the end's direction. The output point of a moved end becomes the
// curve point at the knot.
void SnapRangeEndsToKnots(const KAM_Curve3d_ptr& curve, const KAM_Point3d& ref0, const KAM_Point3d& ref1,
                          const KAM_Point3d& dir0, const KAM_Point3d& dir1, double& t0, double& t1, KAM_Point3d& out0,
                          KAM_Point3d& out1);

// The outputs of ComputeBlendToolFrames; index [side][end] with end 0 the start and 1 the end.
struct KAM_BlendToolFrames {
    KAM_Point3d fullEnds[2][2];
    KAM_Point3d rangeEnds[2][2];
    KAM_Point3d tangents[2][2];
    KAM_Plane rotationPlanes[2][2];
    KAM_Point3d fullInner[2];
    KAM_Point3d rangeInner[2];
    KAM_Point3d innerTangents[2];
    KAM_ArrayHolder<KAM_Point3d> knotPoints[2];
};

// The tool geometry of both sides from the operator's list; positions are the current values of
// "SB_PositionMinEdge0", "SB_PositionMaxEdge0", "SB_PositionMinEdge1" and "SB_PositionMaxEdge1".
// Writes "SB_ForceC1ApproximationFlag", "InitialInvertFlag0/1" and "SB_OrthogonalFlag". False, with
// only the knot points emptied, when the sides do not give two strips.
bool ComputeBlendToolFrames(KAM_BlendSurfaceOperator& op, const KAM_Point3d positions[2][2],
                            KAM_BlendToolFrames& frames);
