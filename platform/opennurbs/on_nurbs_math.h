// The B-spline rules that curves and surfaces share: span search, basis derivatives, binomials and the
// rational quotient. Knots are stored without the two end knots: degree + CV count - 1 of them.
#pragma once

#include <algorithm>
#include <utility>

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
// The tables are sized for orders up to kOrders, so that low orders keep a small stack frame.
template <int kOrders>
void BasisDerivativesUpTo(int degree, const double* knot, int span, double t, int der_count, double* ders);
inline void BasisDerivatives(int degree, const double* knot, int span, double t, int der_count, double* ders);

// Evaluators size their scratch for these and take the large path only beyond them.
constexpr int kSmallOrder = 8;
constexpr int kSmallDerivative = 4;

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

// Definitions of the templates above.
template <int kOrders>
void BasisDerivativesUpTo(int degree, const double* knot, int span, double t, int der_count, double* ders) {
    const int p = degree;
    const int n = der_count;
    double ndu[kOrders][kOrders];
    double left[kOrders], right[kOrders];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knot[span - j];
        right[j] = knot[span + j - 1] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) ders[j] = ndu[j][p];
    if (n == 0) return;
    if (n == 1) {
        // The first derivative straight from the degree p - 1 values (the common display path).
        for (int r = 0; r <= p; ++r) {
            double d = 0.0;
            if (r >= 1) d += ndu[r - 1][p - 1] / ndu[p][r - 1];
            if (r <= p - 1) d -= ndu[r][p - 1] / ndu[p][r];
            ders[p + 1 + r] = p * d;
        }
        return;
    }
    for (int k = 1; k <= n; ++k)
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] = 0.0;
    const int top = std::min(n, p);
    double a[2][kOrders];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k * (p + 1) + r] = d;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= p; ++j) ders[k * (p + 1) + j] *= factor;
        factor *= (p - k);
    }
}


inline void BasisDerivatives(int degree, const double* knot, int span, double t, int der_count, double* ders) {
    if (degree < kSmallOrder) BasisDerivativesUpTo<kSmallOrder>(degree, knot, span, t, der_count, ders);
    else BasisDerivativesUpTo<ON_MAX_ORDER>(degree, knot, span, t, der_count, ders);
}

}  // namespace on_nurbs
