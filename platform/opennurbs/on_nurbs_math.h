// The B-spline rules that curves and surfaces share: span search, basis derivatives, binomials and the
// rational quotient. Knots are stored without the two end knots: degree + CV count - 1 of them.
#pragma once

#include "platform/opennurbs/on_defines.h"

namespace on_nurbs {

// The largest derivative order evaluated; higher requests fail.
constexpr int kMaxDerivative = ON_MAX_ORDER - 1;
// The largest dimension evaluated without allocation.
constexpr int kMaxDimension = 8;

// Span s, in the range [degree, cv_count - 1], whose basis is non-zero at t: knot[s-1] <= t < knot[s],
// or knot[s-1] < t <= knot[s] from the left (side < 0). Parameters outside the domain take the end
// spans.
int FindSpan(int degree, int cv_count, const double* knot, double t, int side);

// Derivatives 0..der_count of the degree + 1 basis functions of span s at t, into
// ders[k * (degree + 1) + j] for CV s - degree + j. ders holds (der_count + 1) * (degree + 1) values.
void BasisDerivatives(int degree, const double* knot, int span, double t, int der_count, double* ders);

double Binomial(int n, int k);

// Turns derivatives of a homogeneous point (dim + 1 values each, weight last) into derivatives of
// the Euclidean point, in place, dim values each at stride v_stride in out. False when the weight is
// not positive.
bool RationalQuotient(int dim, int der_count, const double* homogeneous, int v_stride, double* out);

// The same for a surface: homogeneous partials (dim + 1 values each) in the order P, Ds, Dt, Dss,
// Dst, Dtt, ... (total order n from (n, 0) down to (0, n)) become Euclidean partials, dim values each
// at stride v_stride. False when the weight is not positive.
bool RationalQuotient2(int dim, int der_count, const double* homogeneous, int v_stride, double* out);

// Index of the partial (i times along the first parameter, j along the second) in that order.
inline int PartialIndex(int i, int j) { return (i + j) * (i + j + 1) / 2 + j; }

// Non-decreasing knots, a non-empty domain and interior multiplicities of at most the degree.
bool KnotsAreValid(int order, int cv_count, const double* knot);

}  // namespace on_nurbs
