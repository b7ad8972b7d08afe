// The continuity measures G0 to G4 between two curve derivative records taken where two pieces of
// geometry meet, and the evaluators that fill such records from host curves and surfaces.
#pragma once

#include "kernel/base/curve_derivatives.h"
#include "kernel/base/surface_derivatives.h"

class ON_2dPoint;
class ON_Curve;
class ON_Surface;

// Each answers KAM_UNSET_VALUE when either record is below the order it needs.
// |P_a - P_b| (order 0).
double ComputeG0Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b);
// The angle of the first derivatives folded to [0, pi/2], 0 below 1e-5 (order 1).
double ComputeG1Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b);
// The relative difference of the curvature vectors, 0 to 1; curvatures up to 1e-4 count as straight
// (order 2).
double ComputeG2Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b);
// The angle of D1 + dK/dt, folded when the first derivatives run opposite (order 3).
double ComputeG3Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b);
// The G2 ratio of the curvature-vector derivative records (order 4).
double ComputeG4Deviation(const KAM_CurveDerivatives& a, const KAM_CurveDerivatives& b);

// Raises the record to the order (0 to 4) at t; true at once when it already holds it. False, the
// record as it was, when the host evaluation fails or the order is out of range.
bool EvaluateCurveDerivatives(const ON_Curve& curve, double t, int order, KAM_CurveDerivatives& record);
// The record of the surface at uv to depth 0 to 4; false for another depth or a failed evaluation.
bool EvaluateSurfaceAtUV(const ON_Surface& surface, const ON_2dPoint& uv, int depth, KAM_SurfaceDerivatives& out);
