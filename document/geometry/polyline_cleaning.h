// Comparing and cleaning host polyline curves: the same polyline in either direction, and the short
// segments, folded-back ends and straight inner points a section's polyline picks up.
#pragma once

class ON_PolylineCurve;

// Points this close are one point.
constexpr double kPolylinePointTolerance = 1e-5;
// An inner point where the polyline turns by at most this angle (0.1 degree, in radians) is dropped.
constexpr double kPolylineStraightAngle = 0.1 * 3.14159265358979323846 / 180.0;

// True when both have the same point count and every point of a lies within the point tolerance of
// the point of b with the same index, or every one of the point with the mirrored index.
[[nodiscard]] bool IsSamePolyline(const ON_PolylineCurve& a, const ON_PolylineCurve& b);

// For three points or more: removes segments shorter than the point tolerance, an end point that lies
// within it of the polyline of the inner points, and inner points where the polyline runs straight on.
// A result that is not a valid polyline curve becomes the polyline curve of its points, renumbered
// from 0. True when anything changed; the parameters of the kept points stay.
bool CleanPolylineCurve(ON_PolylineCurve& curve);
// The same without the straight-point pass: the inner points stay, so a section loop keeps its
// sampling (the cap polygons of the section analyses are drawn from it).
bool CleanPolylineCurveEnds(ON_PolylineCurve& curve);
