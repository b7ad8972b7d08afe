// Control-point editing of host NURBS curves for the control-point modelling command: the blend law
// that spreads a move over the other control points, the constraints (locks, normal, tangent), the
// Single, Row, All and Extrapolate modes, and the seam control points of closed and periodic curves
// kept equal to their partners. Every write keeps the control point's weight. No state is kept.
#pragma once

#include "platform/opennurbs/on_point.h"

class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_Polyline;

// How a move spreads: the command's combo box lists them in this order.
enum KAM_BlendLaw : int { kBlendLinear = 0, kBlendStrong = 1, kBlendWeak = 2 };

// The locks keep a world coordinate of a moved control point; Normal restricts the move to the
// normal line through it (the locks are then ignored), Tangent to a control-polygon leg.
struct KAM_CVEditConstraints {
    bool lockX = false;
    bool lockY = false;
    bool lockZ = false;
    bool normal = false;
    bool tangent = false;
};

// The overlap: -1 none, 1 the last control point repeats the first, k > 1 the last k repeat the first
// k (a periodic curve's degree).
constexpr int kNoSeamOverlap = -1;

// Weight in [0, 1] of control point d when c moves, on a chain of n (a loop when closed, opposite
// c at its ends): 1 at c, 0 at an open chain's ends; 0 for indices outside 0 .. n - 1.
double ComputeBlendWeight(int law, bool closed, int overlap, int c, int d, int n);
int GetCurveSeamOverlap(const ON_NurbsCurve* curve);
// The repeated control points copied from their partners (from the start's when start_is_master).
void SyncCurveSeamCVs(ON_NurbsCurve& curve, bool start_is_master, int overlap);
void SetCurveCVWeighted(ON_NurbsCurve& curve, int i, const ON_3dPoint& point);
bool SetSurfaceCVWeighted(ON_NurbsSurface& surface, const ON_3dPoint& point, int i, int j);

// Blended moves into new objects the caller owns; null for an index outside the control points.
ON_Polyline* MovePolylinePoints(const ON_Polyline& polyline, int a, const ON_3dPoint& target, int law);
ON_NurbsCurve* MoveCurveCVs(const ON_NurbsCurve& curve, int a, const ON_3dPoint& target, int law);

// Unit normals for the Normal constraint, from the reference curve at the point nearest control point i
// (the leg from i to i + 1): the curvature direction, or the pick direction (the plane's normal for a
// planar curve) crossed with the tangent. The zero vector on failure.
ON_3dVector GetCurveNormalAtCV(const ON_NurbsCurve& curve, int i, const ON_3dVector& pick_direction);
ON_3dVector GetCurveSegmentNormal(const ON_NurbsCurve& curve, int i, const ON_3dVector& pick_direction);
// The closest point to x on the infinite line through origin along direction (origin for a zero one).
ON_3dPoint ProjectPointToLine(const ON_3dPoint& x, const ON_3dPoint& origin, const ON_3dVector& direction);
// The component of v along the direction; zero when either is invalid or the direction is zero.
ON_3dVector ProjectVectorOnDirection(const ON_3dVector& v, const ON_3dVector& direction);

// The modes. n is the control-point count the command read; they return quietly on a bad index or a
// missing reference curve.
void MoveCurveCV(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int a, int s, bool blend, int law,
                 const KAM_CVEditConstraints& flags, const ON_3dVector& delta, const ON_3dVector& pick_direction,
                 int n);
void MoveCurveCVTangent(ON_NurbsCurve& curve, int a, int s, bool blend, int law, const ON_3dVector& delta);
void MoveCurveSegmentCVs(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int s, bool blend, int law,
                         const KAM_CVEditConstraints& flags, const ON_3dVector& delta,
                         const ON_3dVector& pick_direction, int n);
void MoveAllCurveCVs(ON_NurbsCurve& curve, const ON_NurbsCurve* reference, int a, const KAM_CVEditConstraints& flags,
                     const ON_3dVector& delta, const ON_3dVector& pick_direction);
// Lengthens (or shortens) the curve at its start or end towards the target; false only when the curve
// cannot be copied.
bool ExtrapolateCurveEnd(ON_NurbsCurve& curve, bool at_start, const ON_3dPoint& target);
// A keyboard nudge under the constraints: the unlocked components, or the reference direction turned
// towards the nudge with Normal.
ON_3dVector ConstrainNudgeDirection(const ON_3dVector& v, const ON_3dVector& reference,
                                    const KAM_CVEditConstraints& flags, ON_3dVector& out);

// Shared with the surface edits: a locked coordinate of target goes back to p's.
void ApplyCVLocks(const KAM_CVEditConstraints& flags, const ON_3dPoint& p, ON_3dPoint& target);
// The distance from p to x signed by the normal: negative when x - p runs against n within a degree.
double SignedDistanceAlong(const ON_3dPoint& p, const ON_3dPoint& x, const ON_3dVector& n);
