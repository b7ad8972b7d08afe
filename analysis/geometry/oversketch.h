// Oversketching: a freehand stroke spliced into an existing polyline when it starts, runs and ends
// near enough to it, after it is given the existing polyline's depth along the view direction.
// Returned curves belong to the caller.
#pragma once

class ON_3dVector;
class ON_NurbsCurve;
class ON_PolylineCurve;

// The stroke's first, middle (index count / 2) and last points against the existing vertices: null
// unless two of them lie within tol. A stroke running against the existing one is reversed first.
// A stroke reaching the first vertex replaces the beginning, one reaching the last vertex the end,
// any other the part between the vertices nearest its ends.
ON_PolylineCurve* MergeOversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke, double tol);
// Each stroke point moved along the direction to the foot, on its line of sight, of the nearest
// existing vertex that line passes; then merged. Null for a missing input or a direction shorter
// than 1e-5.
ON_PolylineCurve* OversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke,
                                     const ON_3dVector& direction, double tol);

// The merged polyline refitted within tol both ways (every point of the curve near the polyline and
// every point of the polyline near the curve), by least squares on its chord length with the end
// points kept: one span of the lowest degree up to m that stays within, else spans of degree
// min(m, 5) halved where the fit strays, up to 256; the closest fit when none stays within. Null for
// a missing polyline, tol <= 0, m outside 1..32 or fewer than 2 distinct points.
ON_NurbsCurve* RefitOversketchPolyline(const ON_PolylineCurve* merged, double tol, int m);
// The larger of the two one-sided largest distances between the curve and the polyline: the curve's
// samples (12 a span) against the polyline and points along the polyline (no further apart than
// the curve's samples) against the curve, each peak refined between its neighbouring samples;
// *worst (when given) receives the curve parameter nearest the worst place.
double CurvePolylineDeviation(const ON_NurbsCurve& curve, const ON_PolylineCurve& polyline, double* worst = nullptr);
