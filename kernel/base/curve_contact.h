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

// The thresholds by which a result's curve ends are held to what was asked. The constructions set
// their ends exactly, so a gap or a turn beyond rounding is a miss: points 1e-6 apart, tangents
// within a tenth of a degree; the higher arc-length derivatives within 2 % above 0.01^(k-1).
struct KAM_JointThresholds {
    double gap = 1e-6;
    double angle = 0.001745329252;
    double relative = 0.02;
    double floor = 1e-2;
};

inline int GeometricOrderMet(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b, int order,
                             const KAM_JointThresholds& t, double* tangentAngle = nullptr) {
    return GeometricOrderMet(a, b, order, t.gap, t.angle, t.relative, t.floor, tangentAngle);
}
