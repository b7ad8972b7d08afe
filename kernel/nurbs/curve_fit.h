// Least-squares control points of a curve on a given knot vector, with fairing.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/vector.h"
#include "kernel/nurbs/knot_vector.h"

// Least-squares control points of a curve on a given knot vector: point rows at the point
// parameters, first-derivative rows at the derivative parameters, and fairing rows on the control
// polygon (bending: change of slope over the Greville spacing; jerk: third differences; harmonic, for
// closed curves only: the pull toward the polygon's constant and first harmonic).
//
// A seam continuity c >= 0 fits a closed curve whose last c + 1 control points repeat the first
// ones. The seven weights come in this order: bending, jerk, harmonic, end point, interior point,
// end derivative, interior derivative.
//
// Each answers false, and leaves the output as it was, when a count disagrees (points and
// parameters, derivatives and parameters, rational weights and control points, output and control
// points), fewer than 2 points are given, the dimension is out of range, a parameter is not finite
// or the parameters decrease, a rational weight is not positive, the knot vector is not valid or does
// not allow the seam continuity, there are fewer rows than free control points, or the system is
// singular. Parameters outside the knot domain give rows without basis entries.
//
// After the solve an open curve's clamped ends take the end points exactly, and on clamped ends a
// derivative at the domain end puts the second control point on its tangent line.

// dimension 1 to 3: the coordinates fitted and written; output must hold the knot vector's count.
[[nodiscard]] bool SolveCurveFit(int dimension, const KAM_ArrayHolder<KAM_Point3d>& points,
                                 const KAM_Array<double>& pointParameters,
                                 const KAM_ArrayHolder<KAM_Point3d>& derivatives,
                                 const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                 int seamContinuity, const KAM_Array<double>* rationalWeights,
                                 KAM_ArrayHolder<KAM_Point3d>& output, double bendingWeight, double jerkWeight,
                                 double harmonicWeight, double endPointWeight, double interiorPointWeight,
                                 double endDerivativeWeight, double interiorDerivativeWeight);

// SolveCurveFit in three dimensions (none without points); the output takes the knot vector's count
// on success only.
[[nodiscard]] bool FitCurvePoints(const KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Array<double>& pointParameters,
                                  const KAM_ArrayHolder<KAM_Point3d>& derivatives,
                                  const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                  int seamContinuity, const KAM_Array<double>* rationalWeights,
                                  KAM_ArrayHolder<KAM_Point3d>& output, double bendingWeight, double jerkWeight,
                                  double harmonicWeight, double endPointWeight, double interiorPointWeight,
                                  double endDerivativeWeight, double interiorDerivativeWeight);

// dimension 1 or 2.
[[nodiscard]] bool SolveCurveFit2d(int dimension, const KAM_ArrayHolder<KAM_Point2d>& points,
                                   const KAM_Array<double>& pointParameters,
                                   const KAM_ArrayHolder<KAM_Point2d>& derivatives,
                                   const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                   int seamContinuity, const KAM_Array<double>* rationalWeights,
                                   KAM_ArrayHolder<KAM_Point2d>& output, double bendingWeight, double jerkWeight,
                                   double harmonicWeight, double endPointWeight, double interiorPointWeight,
                                   double endDerivativeWeight, double interiorDerivativeWeight);

// Scalar values; dimension must be at least 1 and does not change the result.
[[nodiscard]] bool SolveCurveFit1d(int dimension, const KAM_Array<double>& values,
                                   const KAM_Array<double>& pointParameters, const KAM_Array<double>& derivatives,
                                   const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                   int seamContinuity, KAM_Array<double>& output, double bendingWeight,
                                   double jerkWeight, double harmonicWeight, double endPointWeight,
                                   double interiorPointWeight, double endDerivativeWeight,
                                   double interiorDerivativeWeight);

// Points of any dimension: every point, derivative and output vector holds at least dimension
// values, and the first dimension values of each output vector are written; the clamped-end fixes
// copy whole point vectors.
[[nodiscard]] bool SolveCurveEngineFit(int dimension, const KAM_ObjectArray<KAM_Vector>& points,
                                       const KAM_Array<double>& pointParameters,
                                       const KAM_ObjectArray<KAM_Vector>& derivatives,
                                       const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                                       int seamContinuity, KAM_ObjectArray<KAM_Vector>& output, double bendingWeight,
                                       double jerkWeight, double harmonicWeight, double endPointWeight,
                                       double interiorPointWeight, double endDerivativeWeight,
                                       double interiorDerivativeWeight);
