// The tolerance loop that approximates a curve or strip while relaxing its fairing and refining its knots.
#pragma once

#include "kernel/base/curve3d.h"
#include "kernel/nurbs/knot_vector.h"

// No fit succeeded: knots and result are unchanged.
inline constexpr double KAM_NO_APPROXIMATION = 1.7976931348623157e308;

// Fits the curve on the knots with KAM_Curve3dApproxOperator (approximatorOption: AlwaysFit),
// then, until the deviation is within the tolerance or the last historyLength fits improved by
// less than a hundredth of it: halves the fairing weights down to 0.01 and then zeroes them, raises
// the degree up to min(maxDegree, degree + 2), and then adds knot multiplicity or a knot near the
// parameter of the largest deviation (insertFraction of the span from an existing knot), up to
// maxSpans spans; multiplicities stay at most the degree, or below it with keepC1. knots, result and
// deviation receive the best fit; deviation is KAM_NO_APPROXIMATION when none succeeded. The
// weights come back relaxed. Tolerance 0 or less makes exactly one fit.
void ApproximateCurveOnKnots(const KAM_Curve3d_ptr& curve, KAM_KnotVector& knots, KAM_Curve3d_ptr& result,
                             double& deviation, int maxDegree, int maxSpans, int historyLength, bool approximatorOption,
                             bool keepC1, double tolerance, const double& insertFraction, double& weight1,
                             double& weight2);
