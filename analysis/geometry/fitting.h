// Fitting on host geometry: sampled polylines into clean NURBS curves through the kernel's
// approximation, the lowest-degree fit within a tolerance, four-point patches, and the degree changes
// and smoothing of host NURBS curves and surfaces. Every result is a new object owned by the caller, or null.
#pragma once

#include "platform/opennurbs/on_point.h"

class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_PolylineCurve;

// Degrees accepted by every routine.
inline constexpr int kMaxFitDegree = 32;

// Through the kernel's curve approximation, by arc length, keeping both end points.
// A single span of degree p on [0, 1] whose ends are the polyline's ends (fairing 0.1, 0.1).
ON_NurbsCurve* ApproximatePolylineByNurbs(const ON_PolylineCurve* polyline, int p);
// The polyline fitted on the knot vector of knot_source, faired by w in [0, 1].
ON_NurbsCurve* FitPolylineOnCurveKnots(const ON_PolylineCurve* polyline, const ON_NurbsCurve* knot_source, double w);
// The curve refitted on its own knots, faired by w in [0, 1] (also refitted with w = 0).
ON_NurbsCurve* SmoothCurve(const ON_NurbsCurve* curve, double w);
// A single span of degree p on [0, 1] through the curve's ends (fairing 0.02, 0.02).
ON_NurbsCurve* MakeBezierCurve(const ON_NurbsCurve* curve, int p);

// The tolerance-driven refit: the record keeps the current maximum deviation of the fit from the
// polyline's vertices (the largest double before a measurement, the analysis unset value when one
// found nothing).
struct KAM_PolylineFitRecord {
    double MaxDeviation;
};
// The lowest degree, from 1 (a closed polyline: 3, or the line to its middle point when m <= 2) up to
// m, whose single span stays within t of the vertices; the degree-m curve when none does. Null for a
// null polyline, t < 0, m outside 1..32, fewer than 2 points, or a closed one of fewer than 3.
ON_NurbsCurve* RefitCurveWithinTolerance(const ON_PolylineCurve* polyline, double t, int m);
// Moves the inner control points of C toward the polyline while that lowers the maximum deviation.
void RefinePolylineFit(KAM_PolylineFitRecord& record, double tolerance, const ON_PolylineCurve& polyline,
                       ON_NurbsCurve& C);
// Moves the control point next to the end so that the control polygon leaves the end along T with
// its leg length; false when it would move by less than 1e-5.
bool AlignEndTangentControlPoint(bool start, const ON_3dVector& T, ON_NurbsCurve& C);
// A pattern search of the inner control points (27 offsets each, up to 20 passes) while the maximum
// deviation x is above 0.1; answers the improved x.
double SearchControlPointOffsets(double x, const ON_PolylineCurve& polyline, ON_NurbsCurve& C);

// Patches and degrees
// The patch through the corners, raised to degrees (du, dv); null for du > 32, dv outside 1..32 or an
// invalid result.
ON_NurbsSurface* MakeFourPointSurface(const ON_3dPoint& P00, const ON_3dPoint& P10, const ON_3dPoint& P11,
                                      const ON_3dPoint& P01, int du, int dv);
// Two single-span curves of one common degree (at least d) running the same way; bit 0 when A
// changed, bit 1 when B changed; 0 for invalid input.
int MatchCurveDegrees(ON_NurbsCurve& A, ON_NurbsCurve& B, int d);
// A duplicate of exactly degree p: raised in place, or refitted by the kernel to a lower degree.
ON_NurbsCurve* ChangeCurveDegree(const ON_NurbsCurve* curve, int p);
// A new surface of exactly degrees (du, dv): raised exactly, and where a direction must come down
// refitted by the kernel (bending weight 0.02); null for a null or invalid surface, a degree outside
// 1..32 or a failed refit.
ON_NurbsSurface* ChangeSurfaceDegree(const ON_NurbsSurface* surface, int du, int dv);
// The surface refitted on its own knot vectors with bending and jerk fairing w in [0, 1] in both
// directions (also refitted with w = 0), keeping its four boundary rows of control points when
// keep_edges is set; a rational surface keeps its weights. Null for a null or invalid surface, w
// outside [0, 1] or a failed fit.
ON_NurbsSurface* SmoothSurface(const ON_NurbsSurface* surface, bool keep_edges, double w);

// Curve pairs for boundary patches
// One span of degree d over the curve's domain (exact for a curve of one span of at most that degree),
// through the curve's ends, by the kernel's approximation following the curve's parameter; a new
// non-rational curve of d + 1 control points, or null for a null or invalid curve, d outside 1..32
// or a failed fit.
ON_NurbsCurve* ApproximateBySingleSpan(const ON_NurbsCurve* curve, int d);
// Both curves brought to one common degree of at least d and one span each, B running as A does:
// 1 when only A changed, 2 when only B, 3 when both, 0 (nothing changed) for an invalid curve or
// d < 1. A curve whose single-span fit fails keeps its spans.
int MakeCurvePairCompatible(ON_NurbsCurve& A, ON_NurbsCurve& B, int d);
