// The B-spline rules that curves and surfaces share: span search, basis derivatives, binomials and the
// rational quotient. Knots are stored without the two end knots: degree + CV count - 1 of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/opennurbs/on_defines.h"

namespace on_nurbs {

// The largest derivative order evaluated; higher requests fail.
constexpr int kMaxDerivative = ON_MAX_ORDER - 1;
// The largest dimension evaluated without allocation.
constexpr int kMaxDimension = 8;

// Two doubles in one register (a GCC and Clang vector): the knot counts, the divisions and the x, y
// sums of the fixed paths run two lanes at a time. A true lane of a comparison is -1.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));
inline Pair Load2(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store2(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }
inline Pair Splat(double x) { return Pair{x, x}; }

// Span s, in the range [degree, cv_count - 1], whose basis is non-zero at t: knot[s-1] <= t < knot[s],
// or knot[s-1] < t <= knot[s] from the left (side < 0). Parameters outside the domain take the end
// spans.
// Inside the domain, curves of at most this many spans find a span by counting knots, longer ones by
// halving, both without data-dependent branches: random parameters would mispredict about every
// step of a branching search, which costs more than the evaluation's arithmetic.
constexpr int kCountedSpans = 32;
inline int FindSpan(int degree, int cv_count, const double* knot, double t, int side);
// The same by binary search, for the domain's ends and beyond.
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

// The cubic's basis values and first derivatives at t, bit for bit those of BasisUpToFirst<3>, in
// pairs: n03 = {N0, N3}, n12 = {N1, N2}, d03 and d12 the same for the derivatives. Its six
// divisions take three instructions.
struct CubicBasis {
    Pair n03, n12, d03, d12;
};
inline CubicBasis CubicBasisUpToFirst(const double* knot, int span, double t) {
    const double* a = knot + span;
    const Pair tt = Splat(t), one = Splat(1.0);
    const Pair r12 = Load2(a) - tt, r23 = Load2(a + 1) - tt;      // {R1, R2}, {R2, R3}
    const Pair l32 = tt - Load2(a - 3), l21 = tt - Load2(a - 2);  // {L3, L2}, {L2, L1}
    const Pair inv3 = one / (Load2(a) - Load2(a - 3));            // degree 3, r = 0 and 1
    const Pair inv2 = one / (Load2(a) - Load2(a - 2));            // degree 2, r = 0 and 1
    const Pair inv31 = one / (Pair{a[2], a[0]} - Splat(a[-1]));   // degree 3, r = 2; degree 1
    const Pair r1l1 = {r12[0], l21[1]};
    const Pair q2 = r1l1 * Splat(inv31[1]) * inv2;  // degree 1 values over their differences
    const Pair outer2 = r1l1 * q2, inner2 = Pair{l21[0], r12[1]} * q2;
    const Pair q01 = Pair{outer2[0], inner2[0] + inner2[1]} * inv3;  // degree 2 values over theirs
    const double q2_last = outer2[1] * inv31[0];
    const Pair q12 = {q01[1], q2_last}, q02 = {q01[0], q2_last};
    CubicBasis b;
    b.n03 = r1l1 * q02;
    b.n12 = l32 * q01 + r23 * q12;
    b.d03 = Pair{-3.0, 3.0} * q02;
    b.d12 = Splat(3.0) * (q01 - q12);
    return b;
}

// A weighted sum of points of dimension 2 or 3: x and y in one register, z beside them.
struct Sum3 {
    Pair xy;
    double z;
};
template <int D>
inline void Store(double* out, const Sum3& s) {
    Store2(out, s.xy);
    if constexpr (D == 3) out[2] = s.z;
}

// The four CVs from cv (dimension D of 2 or 3, cv_stride apart) weighted by w0 .. w3, summed in pairs
// so that the additions wait for two products rather than for each other.
template <int D>
inline Sum3 WeightedSum4(const double* cv, size_t cv_stride, double w0, double w1, double w2, double w3) {
    static_assert(D == 2 || D == 3, "dimension");
    const double* c1 = cv + cv_stride;
    const double* c2 = c1 + cv_stride;
    const double* c3 = c2 + cv_stride;
    Sum3 s;
    s.xy = (Splat(w0) * Load2(cv) + Splat(w1) * Load2(c1)) + (Splat(w2) * Load2(c2) + Splat(w3) * Load2(c3));
    s.z = D == 3 ? (w0 * cv[2] + w1 * c1[2]) + (w2 * c2[2] + w3 * c3[2]) : 0.0;
    return s;
}

// The lanes of a comparison as bits, lane 0 the lowest (one instruction on x86).
inline int LaneBits(PairMask m) {
#if defined(__SSE2__)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(m));
#else
    return (m[0] ? 1 : 0) | (m[1] ? 2 : 0);
#endif
}

// Whether the values are finite and not the unset value (ON_IsValid), as the point helpers ask of
// each coordinate. The test hangs on the end of the evaluation, so it is kept short: one comparison
// of the magnitudes a pair, below the unset value for all (anything else is rare), each value's own
// test beyond.
template <class... Pairs>
inline bool UsableValues(Pairs... pairs) {
    const PairMask magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const Pair limit = Splat(ON_UNSET_VALUE);
    if (((LaneBits(reinterpret_cast<Pair>(reinterpret_cast<PairMask>(pairs) & magnitude) < limit) == 3) && ...))
        return true;
    // ON_IsValid's test inline: a call would have the values kept across it spilled on the fast path.
    const auto valid = [](double x) { return std::isfinite(x) && x != ON_UNSET_VALUE; };
    return ((valid(pairs[0]) && valid(pairs[1])) && ...);
}
// A point's coordinates; with its first derivative; with its two first partials.
inline bool Usable(const Sum3& p) { return UsableValues(p.xy, Splat(p.z)); }
inline bool Usable(const Sum3& p, const Sum3& d) { return UsableValues(p.xy, d.xy, Pair{p.z, d.z}); }
inline bool Usable(const Sum3& p, const Sum3& ds, const Sum3& dt) {
    return UsableValues(p.xy, ds.xy, dt.xy, Pair{p.z, ds.z}, Splat(dt.z));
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

// Non-decreasing knots whose whole span is finite, a non-empty domain and interior multiplicities of at
// most the degree.
bool KnotsAreValid(int order, int cv_count, const double* knot);

// Definitions of the inline functions and templates above.
// The number of knots among k[0 .. n) below t (at or below it when kOrEqual), the knots ascending.
template <bool kOrEqual>
__attribute__((always_inline)) inline int KnotsBefore(const double* k, int n, double t) {
    if (n <= kCountedSpans) {
        // Counted two at a time: the comparisons are independent, where each step of a search waits
        // for the load the previous one chose.
        const Pair tt = Splat(t);
        PairMask count = {0, 0};
        int i = 0;
        for (; i + 1 < n; i += 2) {
            if constexpr (kOrEqual)
                count += Load2(k + i) <= tt;
            else
                count += Load2(k + i) < tt;
        }
        int before = static_cast<int>(-(count[0] + count[1]));
        if (i < n) before += kOrEqual ? k[i] <= t : k[i] < t;
        return before;
    }
    // Halved with selects rather than jumps.
    const double* first = k;
    while (n > 1) {
        const int half = n / 2;
        const bool before = kOrEqual ? first[half] <= t : first[half] < t;
        first = before ? first + half : first;
        n -= half;
    }
    return static_cast<int>(first - k) + (kOrEqual ? *first <= t : *first < t);
}

// Always inlined: on the fixed paths the call costs as much as the counting.
__attribute__((always_inline)) inline int FindSpan(int degree, int cv_count, const double* knot, double t, int side) {
    // Knot index k holds full-vector knot k + 1; span s covers [knot[s-1], knot[s]].
    const double k0 = knot[degree - 1], k1 = knot[cv_count - 1];
    if (!(t > k0 && t < k1)) return FindSpanBySearch(degree, cv_count, knot, t, side);
    // Inside, the span is the first whose end exceeds t (or reaches it, from the left): the interior
    // knots before t find it, past empty spans too, and knot[cv_count - 1] > t ends the list.
    const int interior = cv_count - 1 - degree;
    return degree +
           (side < 0 ? KnotsBefore<false>(knot + degree, interior, t) : KnotsBefore<true>(knot + degree, interior, t));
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
    if (degree < kSmallOrder)
        BasisDerivativesUpTo<kSmallOrder>(degree, knot, span, t, der_count, ders);
    else
        BasisDerivativesUpTo<ON_MAX_ORDER>(degree, knot, span, t, der_count, ders);
}

}  // namespace on_nurbs
