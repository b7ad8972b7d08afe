// The directions into a host polyline curve at its two ends, as its arrows and end markers use them.
#pragma once

class ON_PolylineCurve;
class ON_3dVector;

// Polylines whose points lie this close to the line through their ends count as straight (2^-32).
constexpr double kPolylineLinearTolerance = 1.0 / 4294967296.0;

// Unit vectors at the first and at the last point that point into the curve. A straight polyline
// (two points, or every point within the linear tolerance of the line through its ends) gives the
// direction of its first segment and its reverse; otherwise each end gives the tangent of the arc
// through its three end points, taken from that end inwards. An end whose three points lie on one
// line gives the direction of its end segment, and one whose arc is undefined because a point repeats
// gives the direction to the nearest distinct point. False, outputs untouched, for fewer than two
// points, a point that is not valid, a zero or invalid first segment, or an end without a usable direction.
[[nodiscard]] bool GetPolylineEndDirections(const ON_PolylineCurve& curve, ON_3dVector& start, ON_3dVector& end);
