// How two curves meet at a joint, from their derivative records there: the geometric order reached.
#pragma once

#include "kernel/base/curve_derivatives.h"

// The highest order up to `order` (at most 4, and at most the lower order of the records) to which two
// records meet at a joint, both taken in the direction of travel through it: -1 when the points lie
// farther apart than `gap`; 0 when the first derivatives point more than `angle` radians apart or one
// vanishes; k when the arc-length derivatives 2 to k differ by at most `relative` of the largest of
// them and floor^(k-1). The angle between the first derivatives goes to `tangentAngle` when given (pi
// for a vanishing one).
int GeometricOrderMet(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b, int order, double gap, double angle,
                      double relative, double floor, double* tangentAngle = nullptr);
