// Least-squares control nets of tensor-product surfaces and the grid-curve fits they build on.
#pragma once

#include "core/array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"

// Least-squares control nets of tensor-product surfaces on two given knot vectors, and the fits of
// the curves of a grid on one knot vector that they are built from.
//
// Grids are rows x columns: row i belongs to the i-th first-direction (u) sample parameter, column j
// to the j-th second-direction (v) one. u-derivative grids hold d/du at (u-derivative parameter,
// v sample parameter), one row per u-derivative parameter; v-derivative grids hold d/dv at (u sample
// parameter, v-derivative parameter), one column per v-derivative parameter; twist grids hold
// d2/dudv at (u-derivative parameter, v-derivative parameter). A grid without rows is no data.
//
// Seam continuities, the seven weights and their meanings are those of the curve fits (curve_fit.h):
// bending, jerk, harmonic, end point, interior point, end derivative, interior derivative.
//
// Every kernel answers false, and leaves its outputs as they were, when a size disagrees, a sample
// is not finite, a parameter list is not finite and non-decreasing or has fewer than two samples, a
// control-point or sample weight is not positive and finite, a knot vector is not valid or does not
// allow its seam continuity, or a solve fails.

// One fit weight per direction.
struct KAM_WeightPair {
    double u = 0.0;
    double v = 0.0;
};

// The simultaneous system holds the dense normal equations of all free control points of the net:
// this many of them (32 MiB of normal equations) at most; larger nets are refused.
inline constexpr int kMaxSimultaneousFitControlPoints = 2048;

// Direction 0: every column of the grid is a curve sampled at the row parameters, and the output has
// the knot vector's count of rows and the grid's columns; direction 1: every row is a curve, and the
// output has the grid's rows and the knot vector's count of columns. The derivative grid runs the
// same way (direction 0: one row per derivative parameter; direction 1: one column), with one curve
// per curve of the grid unless it is empty. weights: the knot vector's count of control-point
// weights shared by all curves, or none. One system is solved for all curves; afterwards the clamped
// ends of open curves take their end samples and end derivatives fix their end tangents, as in the
// curve fits.
[[nodiscard]] bool FitGridCurves(int direction, const KAM_Matrix<KAM_Point3d>& grid,
                                 const KAM_Array<double>& parameters, const KAM_Matrix<KAM_Point3d>& derivatives,
                                 const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                 int seamContinuity, const KAM_Array<double>* weights, KAM_Matrix<KAM_Point3d>& output,
                                 double bendingWeight, double jerkWeight, double harmonicWeight, double endPointWeight,
                                 double interiorPointWeight, double endDerivativeWeight,
                                 double interiorDerivativeWeight);

// FitGridCurves in direction 0 on the columns of a v-derivative grid (rows at the parameters) with
// the columns of the twist grid (rows at the twist parameters) as their derivatives: the v-derivatives
// carried from the sample rows to the control rows of the first direction.
[[nodiscard]] bool FitGridDerivativeCurves(const KAM_Matrix<KAM_Point3d>& derivatives,
                                           const KAM_Array<double>& parameters, const KAM_Matrix<KAM_Point3d>& twists,
                                           const KAM_Array<double>& twistParameters, const KAM_KnotVector& knots,
                                           int seamContinuity, const KAM_Array<double>* weights,
                                           KAM_Matrix<KAM_Point3d>& output, double bendingWeight, double jerkWeight,
                                           double harmonicWeight, double endPointWeight, double interiorPointWeight,
                                           double endDerivativeWeight, double interiorDerivativeWeight);

// The control net (u count x v count) of a surface through a grid of samples. Direction by
// direction unless the simultaneous flag is set or the control-point weights (u count x v count, or
// none) are not a weight per row times a weight per column: the columns are fitted in u, then the
// rows of that intermediate net in v (v first when only v-derivatives are given, the v-derivatives
// carried into u with the twists otherwise). The simultaneous system fits the whole net at once, with
// fairing along every row and column of control points; it takes at most
// kMaxSimultaneousFitControlPoints free control points and, on clamped open knots, puts the net's
// corners on the corner samples. The twist grid may be empty.
[[nodiscard]] bool SolveSurfaceFit(
    const KAM_Matrix<KAM_Point3d>& points, const KAM_Array<double>& uParameters, const KAM_Array<double>& vParameters,
    const KAM_Matrix<KAM_Point3d>& uDerivatives, const KAM_Matrix<KAM_Point3d>& vDerivatives,
    const KAM_Array<double>& uDerivativeParameters, const KAM_Array<double>& vDerivativeParameters,
    const KAM_Matrix<KAM_Point3d>& twists, const KAM_KnotVector& uKnots, const KAM_KnotVector& vKnots,
    int uSeamContinuity, int vSeamContinuity, const KAM_Matrix<double>* weights, KAM_Matrix<KAM_Point3d>& output,
    KAM_WeightPair bendingWeight, KAM_WeightPair jerkWeight, KAM_WeightPair harmonicWeight, bool simultaneous,
    KAM_WeightPair endPointWeight, KAM_WeightPair interiorPointWeight, KAM_WeightPair endDerivativeWeight,
    KAM_WeightPair interiorDerivativeWeight);

// The columns of a grid of rational samples (points with positive weights) fitted as rational curves
// in direction 0: a control net (knot count x columns) and its weights. Weights that are a factor per
// row times a factor per column give every control point of a column that column's factor, and the
// points are fitted as polynomial curves; otherwise the homogeneous coordinates are fitted, and every
// derivative parameter must be one of the sample parameters (the derivative grid holds d/du of the
// Euclidean points, the derivative weight grid d/du of the weights). False too when a fitted weight
// is not positive.
[[nodiscard]] bool SolveSurfaceFitWeighted(const KAM_Matrix<KAM_Point3d>& points,
                                           const KAM_Matrix<double>& pointWeights, const KAM_Array<double>& parameters,
                                           const KAM_Matrix<KAM_Point3d>& derivatives,
                                           const KAM_Matrix<double>& derivativeWeights,
                                           const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                           int seamContinuity, KAM_Matrix<KAM_Point3d>& output,
                                           KAM_Matrix<double>& outputWeights, double bendingWeight, double jerkWeight,
                                           double harmonicWeight, double endPointWeight, double interiorPointWeight,
                                           double endDerivativeWeight, double interiorDerivativeWeight);
