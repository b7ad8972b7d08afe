// Lengths of curves and parameters at given lengths or length fractions, for every curve kind.
#pragma once

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/curve2d.h"

// Lengths of curves and the parameters at which given fractions of a length are reached. Every
// operation works through the curve interfaces, so it serves every curve kind. Piecewise-linear
// curves (polyline curves, degree-1 NURBS curves) are measured exactly by their vertices; all other
// curves by adaptive Gauss-Legendre quadrature of the speed between the sample parameters, split
// further at NURBS breakpoints: five-point for the arc length, three-point for the weighted measure.
//
// Sub-domains: a null pointer, or an interval equal to the domain, measures the whole domain.
// Measures: 0 arc length, 1 curvature-weighted length (the integral of sqrt(max(|k|, 1e-4)) ds).
// An empty curve gives the unset value or leaves list outputs untouched; so do a measure other
// than 0 and 1 and a parameter, fraction or sub-domain end that is not a finite number.

// Relative accuracy that the quadrature aims at on each smooth piece.
inline constexpr double KAM_ARC_LENGTH_RELATIVE_TOLERANCE = 1e-11;
// Curvature used by the weighted measure where the curve is straighter.
inline constexpr double KAM_ARC_LENGTH_CURVATURE_FLOOR = 1e-4;
// Uniform samples of curves that have neither vertices nor knots.
inline constexpr int KAM_ARC_LENGTH_UNIFORM_SAMPLES = 30;
// Length errors computed by the Newton refinement of one inverse.
inline constexpr int KAM_ARC_LENGTH_NEWTON_LIMIT = 30;
// Step of the refinement, as a share of the bracket, where the speed vanishes.
inline constexpr double KAM_ARC_LENGTH_FALLBACK_STEP = 0.001;

enum KAM_LengthMeasure { KAM_ARC_LENGTH = 0, KAM_CURVATURE_WEIGHTED_LENGTH = 1 };

// 0 for a sub-domain with equal set ends.
double CurveLength3d(const KAM_Curve3d_ptr& curve, const KAM_Interval* subDomain = nullptr);
double CurveLength2d(const KAM_Curve2d_ptr& curve);

// lengths(0) = 0 and lengths(i) the length from parameters(0) to parameters(i), for increasing
// parameters. False, lengths untouched, for an empty curve or a parameter that is not finite.
[[nodiscard]] bool CurveLengthsAtParameters(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                                            KAM_Array<double>& lengths);
[[nodiscard]] bool CurveLengthsAtParameters2d(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters,
                                              KAM_Array<double>& lengths);
// The same with the curvature-weighted measure; on piecewise-linear curves the turning angles at
// blended vertices stand for the curvature.
[[nodiscard]] bool CurvatureWeightedLengthsAtParameters(const KAM_Curve3d_ptr& curve,
                                                        const KAM_Array<double>& parameters,
                                                        KAM_Array<double>& lengths);
[[nodiscard]] bool CurvatureWeightedLengthsAtParameters2d(const KAM_Curve2d_ptr& curve,
                                                          const KAM_Array<double>& parameters,
                                                          KAM_Array<double>& lengths);

// The parameter at which the length from the sub-domain's lower end is the fraction f (in [0, 1])
// of the sub-domain's length. A sample whose length lies within the tolerance of the target gives
// its parameter; a tolerance at least the total length gives the parameter linear in f.
double CurveParameterAtLengthFraction(const KAM_Curve3d_ptr& curve, double fraction, const KAM_Interval* subDomain,
                                      double tolerance);
double CurveParameterAtLength(int measure, const KAM_Curve3d_ptr& curve, double fraction, const KAM_Interval* subDomain,
                              double tolerance);
// One parameter per fraction, in order; fractions at or below 0 give the lower end, at or above 1
// the upper end. False, parameters untouched, for an empty curve, an unknown measure, or a
// fraction or sub-domain end that is not finite.
[[nodiscard]] bool ArcLengthParameters3d(int measure, const KAM_Curve3d_ptr& curve, const KAM_Array<double>& fractions,
                                         KAM_Array<double>& parameters, const KAM_Interval* subDomain,
                                         double tolerance);
[[nodiscard]] bool ArcLengthParameters2d(int measure, const KAM_Curve2d_ptr& curve, const KAM_Array<double>& fractions,
                                         KAM_Array<double>& parameters, const KAM_Interval* subDomain,
                                         double tolerance);

// The parameters between which the quadrature runs: vertex parameters of polyline curves, Greville
// abscissae of NURBS curves with the ends present, else 30 uniform values; all within the
// sub-domain. False, out emptied, for an empty pointer or one to neither a space nor a plane curve.
[[nodiscard]] bool ArcLengthSampleParameters(const KAM_Geometry_ptr& curve, KAM_Array<double>& out,
                                             const KAM_Interval* subDomain);

bool IsPiecewiseLinear3d(const KAM_Curve3d_ptr& curve);
bool IsPiecewiseLinear2d(const KAM_Curve2d_ptr& curve);
// The vertices of a piecewise-linear curve, trimmed to the sub-domain, whose ends are added as
// points; false, out emptied, for any other curve.
[[nodiscard]] bool PiecewiseLinearVertices3d(const KAM_Curve3d_ptr& curve, KAM_Array<KAM_Point3d>& out,
                                             const KAM_Interval* subDomain);
[[nodiscard]] bool PiecewiseLinearVertices2d(const KAM_Curve2d_ptr& curve, KAM_Array<KAM_Point2d>& out);
