// Curve conversions between the kernel's curves and the host's openNURBS curves: one free function per
// kind and direction, and two dispatchers that choose by the curve's class.
//
// Every function reads its source only and writes the caller's target only when the whole conversion
// succeeds (the composite and polyline steps that say otherwise are noted at their declarations). They
// keep no state, so analysis threads may call them on shared sources that nobody changes meanwhile; two
// calls must not share a target.
#pragma once

#include "kernel/base/curve3d.h"

class KAM_CompositeCurve3d;
class KAM_Ellipse3d;
class KAM_NurbsCurve2d;
class KAM_NurbsCurve3d;
class KAM_Polyline2d;
class KAM_Polyline3d;
class KAM_PolylineCurve2d;
class KAM_PolylineCurve3d;
class ON_ArcCurve;
class ON_Curve;
class ON_NurbsCurve;
class ON_PolyCurve;
class ON_PolylineCurve;

// NURBS curves: degree d is order d + 1, knot i is knot i (no end knots on either side), Euclidean
// points and weights are kept. From the host: false unless 1 <= d <= 32, d < n and the knot count is
// d + n - 1, for decreasing knots and for weights <= 0. The 2D form needs a host curve of dimension 2.
[[nodiscard]] bool ConvertONNurbsCurveToNurbsCurve3d(const ON_NurbsCurve& curve, KAM_NurbsCurve3d& out);
[[nodiscard]] bool ConvertONNurbsCurveToNurbsCurve2d(const ON_NurbsCurve& curve, KAM_NurbsCurve2d& out);
// To the host: false for inconsistent counts, an unset knot, and a zero or unset weight; the 2D form
// also for an invalid kernel curve. 2D points go out with z = 0.
[[nodiscard]] bool ConvertNurbsCurve3dToONNurbsCurve(const KAM_NurbsCurve3d& curve, ON_NurbsCurve& out);
[[nodiscard]] bool ConvertNurbsCurve2dToONNurbsCurve(const KAM_NurbsCurve2d& curve, ON_NurbsCurve& out);

// Arcs: the kernel ellipse carries the host curve's parameters over the arc's angles. Only circular
// ellipses (axes orthogonal within a tenth of a degree, radii within 1e-4) go to the host.
[[nodiscard]] bool ConvertONArcCurveToEllipse3d(const ON_ArcCurve& curve, KAM_Ellipse3d& out);
[[nodiscard]] bool ConvertEllipse3dToONArcCurve(const KAM_Ellipse3d& ellipse, ON_ArcCurve& out);

// Polylines. The host's points are appended to out's (those already there stay); true when the result
// is a valid polyline.
[[nodiscard]] bool ConvertONPolylineCurveToPolyline3d(const ON_PolylineCurve& curve, KAM_Polyline3d& out);
// The host gives the points parameters of its own (0, 1, ...).
[[nodiscard]] bool ConvertPolyline3dToONPolylineCurve(const KAM_Polyline3d& polyline, ON_PolylineCurve& out);
[[nodiscard]] bool ConvertPolyline2dToONPolylineCurve(const KAM_Polyline2d& polyline, ON_PolylineCurve& out);
// A host parameter replaces the kernel's automatic one unless it is within twice out's snap tolerance of
// the previous one.
[[nodiscard]] bool ConvertONPolylineCurveToPolylineCurve3d(const ON_PolylineCurve& curve, KAM_PolylineCurve3d& out);
[[nodiscard]] bool ConvertPolylineCurve3dToONPolylineCurve(const KAM_PolylineCurve3d& curve, ON_PolylineCurve& out);
[[nodiscard]] bool ConvertPolylineCurve2dToONPolylineCurve(const KAM_PolylineCurve2d& curve, ON_PolylineCurve& out);

// Composite curves. Each kernel segment carries the host's segment domain. Every segment converts first
// (a failure leaves out untouched); a refused append afterwards leaves out partly filled.
[[nodiscard]] bool ConvertONPolyCurveToCompositeCurve3d(const ON_PolyCurve& curve, KAM_CompositeCurve3d& out);
// The host poly curve sets its segment parameters itself as the segments are appended.
[[nodiscard]] bool ConvertCompositeCurve3dToONPolyCurve(const KAM_CompositeCurve3d& curve, ON_PolyCurve& out);

// Dispatchers. From the host: a valid curve of dimension 3; lines become two-point polyline curves over
// the line's domain, curves on surfaces convert as such, and classes without a kernel counterpart go
// through their NURBS form. On success
// out holds a new kernel curve; on failure it is left as it was.
[[nodiscard]] bool ConvertONCurveToCurve3d(const ON_Curve* curve, KAM_Curve3d_ptr& out);
// To the host: NURBS curves, circular ellipses, polyline curves, composites and curves on surfaces;
// other kinds (strips, curves over surfaces) are refused, without a NURBS fallback. On success out holds a new host
// curve owned by the caller (the one there before is deleted); on failure out is left as it was.
[[nodiscard]] bool ConvertCurve3dToONCurve(const KAM_Curve3d_ptr& curve, ON_Curve*& out);
// When ok, deletes the curve in slot and puts made there; otherwise deletes made and leaves slot.
void ReplaceONCurve(bool ok, ON_Curve*& slot, ON_Curve* made);
