// Where two host curves meet within a tolerance, how close they come when they do not, and whether a
// curve runs across a surface from one side to the opposite one: a coarse search with bounding boxes,
// a dense sampling into segment pairs (at most 800 x 800), an end-point check and, last, the deviation
// measurement of curve_deviation_hook.h.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;
class ON_Surface;

// The pieces of A and B (n equal pieces of each domain) whose boxes come within 5 x: true with the
// intervals covering them. Otherwise false with the deviation's distance (the far value when it
// cannot be measured) and the parameters of the closest approach (the domain starts when unmeasured).
bool LocateCurveCurveApproach(const ON_Curve& a, const ON_Curve& b, double x, int n, ON_Interval& interval_a,
                              ON_Interval& interval_b, double& distance, double& t_a, double& t_b);
// Appends one entry (parameters on A and B, distance) per intersection within x and answers their
// count; when none is found, appends the closest approach and answers 0. 0 and nothing appended
// without B or for x below 1e-5.
int FindCurveCurveIntersections(const ON_Curve* a, const ON_Curve* b, double x, ON_SimpleArray<double>& t_a,
                                ON_SimpleArray<double>& t_b, ON_SimpleArray<double>& distances);
// 1 when the curve meets both u boundaries of the surface, 2 both v boundaries, 0 otherwise (with the
// closest approach to the missed boundaries in distance and the two points), -1 without a surface,
// for disjoint boxes or when a boundary cannot be made.
int FindCurveCrossingDirection(const ON_Curve* curve, const ON_Surface* surface, double x, double& distance,
                               ON_3dPoint& on_boundary, ON_3dPoint& on_curve);
