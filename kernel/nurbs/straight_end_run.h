// FindStraightEndRun: the whole spans at one end of an interval of a 2D NURBS curve that lie on one
// straight line.
#pragma once

#include "kernel/base/interval.h"
#include "kernel/nurbs/nurbs_curve2d.h"

// From the start of the interval (forward) or its end (backward), the spans wholly inside the
// interval whose control points lie within the distance tolerance of one line through the run's
// end point, with every control leg pointing along the run within the angle tolerance (radians).
// Answers [a, a'] forward or [b', b] backward, of zero length when the first span is not straight;
// unset for an invalid curve or an interval outside its domain.
KAM_Interval FindStraightEndRun(const KAM_NurbsCurve2d& curve, const KAM_Interval& interval, bool forward,
                                double distanceTolerance, double angleTolerance);
