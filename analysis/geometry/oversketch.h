// Oversketching: a freehand stroke spliced into an existing polyline when it starts, runs and ends
// near enough to it, after it is given the existing polyline's depth along the view direction.
// Returned curves belong to the caller.
#pragma once

class ON_3dVector;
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
