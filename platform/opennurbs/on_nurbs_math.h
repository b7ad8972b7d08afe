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
// Curves of at most this many spans find a span by counting knots, longer ones by binary search.
constexpr int kCountedSpans = 32;
inline int FindSpan(int degree, int cv_count, const double* knot, double t, int side);
// The same by binary search.
int FindSpanBySearch(int degree, int cv_count, const double* knot, double t, int side);

// Derivatives 0..der_count of the degree + 1 basis functions of span s at t, into
// ders[k * (degree + 1) + j] for CV s - degree + j. ders holds (der_count + 1) * (degree + 1) values.
// The tables are sized for orders up to kOrders, so that low orders keep a small stack frame.
template <int kOrders>
void BasisDerivativesUpTo(int degree, const double* knot, int span, double t, int der_count, double* ders);
inline void BasisDerivatives(int degree, const double* knot, int span, double t, int der_count, double* ders);

// The values (n0) and, unless n1 is null, the first derivatives (n1) of the degree P basis
// functions of span s at t, P + 1 each: the general routine's triangle with the loops fixed, its
// knot differences inverted first (they do not depend on t, so the divisions run side by side
// rather than one after another), and the quotients of its last level giving the derivatives.
template <int P>
inline void BasisUpToFirst(const double* knot, int span, double t, double* n0, double* n1) {
    static_assert(P >= 1 && P < ON_MAX_ORDER, "degree");
    double left[P + 1], right[P + 1], n[P + 1], inv[P][P];
    for (int j = 1; j <= P; ++j) {
        left[j] = t - knot[span - j];
        right[j] = knot[span + j - 1] - t;
        for (int r = 0; r < j; ++r) inv[j - 1][r] = 1.0 / (knot[span + r] - knot[span - j + r]);
    }
    n[0] = 1.0;
    for (int j = 1; j < P; ++j) {
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = n[r] * inv[j - 1][r];
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    double q[P];
    double saved = 0.0;
    for (int r = 0; r < P; ++r) {
        q[r] = n[r] * inv[P - 1][r];
        n0[r] = saved + right[r + 1] * q[r];
        saved = left[P - r] * q[r];
    }
    n0[P] = saved;
    if (!n1) return;
    n1[0] = -P * q[0];
    for (int r = 1; r < P; ++r) n1[r] = P * (q[r - 1] - q[r]);
    n1[P] = P * q[P - 1];
}

// The fixed paths' degrees: the common ones.
constexpr int kMaxFixedDegree = 5;

// BasisUpToFirst for the degree given, false beyond the fixed degrees.
inline bool BasisUpToFirstFixed(int degree, const double* knot, int span, double t, double* n0, double* n1) {
    switch (degree) {
    case 1: BasisUpToFirst<1>(knot, span, t, n0, n1); return true;
    case 2: BasisUpToFirst<2>(knot, span, t, n0, n1); return true;
    case 3: BasisUpToFirst<3>(knot, span, t, n0, n1); return true;
    case 4: BasisUpToFirst<4>(knot, span, t, n0, n1); return true;
    case 5: BasisUpToFirst<5>(knot, span, t, n0, n1); return true;
    default: return false;
    }
}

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

// Definitions of the inline functions and templates above.
inline int FindSpan(int degree, int cv_count, const double* knot, double t, int side) {
    // Knot index k holds full-vector knot k + 1; span s covers [knot[s-1], knot[s]].
    const double k0 = knot[degree - 1], k1 = knot[cv_count - 1];
    if (t > k0 && t < k1 && cv_count - degree <= kCountedSpans) {
        // Inside, the span is the first whose end exceeds t (or reaches it, from the left): counting
        // the interior knots before t finds it without branches, past empty spans too.
        int s = degree;
        if (side < 0)
            for (int i = degree; i < cv_count - 1; ++i) s += knot[i] < t;
        else
            for (int i = degree; i < cv_count - 1; ++i) s += knot[i] <= t;
        return s;
    }
    return FindSpanBySearch(degree, cv_count, knot, t, side);
}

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
