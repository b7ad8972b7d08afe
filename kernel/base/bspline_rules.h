// The B-spline rules every evaluator shares: the basis triangle and its derivative recurrence, the
// index of a surface partial, and the quotient rule from homogeneous to Euclidean derivatives.
#pragma once

#include <cstddef>
#include <cstring>

#include "kernel/base/numeric_functions.h"

namespace kam_bspline {

constexpr int kMaxDegree = 32;

// Lists up to this long are counted rather than halved by FirstNotBelow.
constexpr std::ptrdiff_t kCountedKnots = 24;

// std::lower_bound without data-dependent branches: random parameters would mispredict about
// every step of a branching search, which costs more than the evaluation's arithmetic.
// Always inlined: a call would cost a good part of the search.
__attribute__((always_inline)) inline const double* FirstNotBelow(const double* first, const double* last, double x) {
    std::ptrdiff_t n = last - first;
    if (n <= 0) return first;
    // Short lists are counted: the comparisons are independent, where each step of the search
    // waits for the load the previous one chose.
    if (n <= kCountedKnots) {
        // Two knots a step: a true lane of the comparison is -1.
        typedef double Pair __attribute__((vector_size(16)));
        typedef long long PairMask __attribute__((vector_size(16)));
        const Pair xx = {x, x};
        PairMask count = {0, 0};
        std::ptrdiff_t i = 0;
        for (; i + 1 < n; i += 2) {
            Pair k;
            std::memcpy(&k, first + i, sizeof k);
            count += k < xx;
        }
        std::ptrdiff_t below = -(count[0] + count[1]);
        if (i < n) below += first[i] < x ? 1 : 0;
        return first + below;
    }
    while (n > 1) {
        const std::ptrdiff_t half = n / 2;
        first = first[half] < x ? first + half : first;
        n -= half;
    }
    return first + (*first < x ? 1 : 0);
}

// Partial d^(a+b) / du^a dv^b of a surface evaluation: by total order, then by the order in v.
constexpr int PartialIndex(int a, int b) { return (a + b) * (a + b + 1) / 2 + b; }
// The number of partials of total order 0 .. n.
constexpr int PartialCount(int n) { return (n + 1) * (n + 2) / 2; }

// Two doubles in one register: the bases of a surface's two directions are the same arithmetic on
// other knots, so where the degrees agree they are formed together, lane 0 for u and lane 1 for v.
typedef double Lanes2 __attribute__((vector_size(16)));

// A zero knot difference contributes nothing to the basis.
inline double SafeReciprocal(double d) { return d != 0.0 ? 1.0 / d : 0.0; }
inline Lanes2 SafeReciprocal(Lanes2 d) {
    const Lanes2 one = {1.0, 1.0}, zero = {0.0, 0.0};
    const Lanes2 r = one / (d != 0.0 ? d : one);
    return d != 0.0 ? r : zero;
}

// The reciprocal knot differences of degrees `from` .. `to` around a span: for degree j and
// 0 <= r < j, 1 / (knot(r) - knot(r - j)) at j (j - 1) / 2 + r, where knot(i) is the knot i places
// after the span's left end. The triangle and the derivative recurrence share them.
template <class T, class Knot>
inline void BasisReciprocals(const Knot& knot, int from, int to, T* reciprocal) {
#pragma GCC unroll 8
    for (int j = from; j <= to; ++j)
#pragma GCC unroll 8
        for (int r = 0; r < j; ++r) reciprocal[j * (j - 1) / 2 + r] = SafeReciprocal(T(knot(r) - knot(r - j)));
}

// The triangle of non-zero basis values of degrees 0 .. d in one span at t: cell(j, r) receives the
// value of degree j for control point s - j + r. The entry r of degree j - 1 rises over
// [knot(r - j), knot(r)] and passes its share to the entries r and r + 1 of degree j, so each knot
// difference is used once. `reciprocal` (d (d + 1) / 2 values) is filled first, its divisions
// independent of each other so that they overlap instead of forming a chain. D > 0 fixes the degree
// at compile time so that the loops unroll; D = 0 takes the runtime degree.
template <int D, class T, class Knot, class Cell>
inline void BasisTriangleFrom(const Knot& knot, T t, int runtimeDegree, const T* reciprocal, const Cell& cell);

template <int D, class T, class Knot, class Cell>
inline void BasisTriangleOf(const Knot& knot, T t, int runtimeDegree, T* reciprocal, const Cell& cell) {
    BasisReciprocals<T>(knot, 1, D > 0 ? D : runtimeDegree, reciprocal);
    BasisTriangleFrom<D, T>(knot, t, runtimeDegree, reciprocal, cell);
}

// The triangle from reciprocals filled before, as BasisReciprocals gives them.
template <int D, class T, class Knot, class Cell>
inline void BasisTriangleFrom(const Knot& knot, T t, int runtimeDegree, const T* reciprocal, const Cell& cell) {
    const int d = D > 0 ? D : runtimeDegree;
    constexpr int kWidth = D > 0 ? D + 1 : kMaxDegree + 1;
    T left[kWidth], right[kWidth];
    const T zero = T{} * 0.0;
    cell(0, 0) = zero + 1.0;
#pragma GCC unroll 8
    for (int j = 1, i = 0; j <= d; ++j) {
        left[j] = t - knot(-j);
        right[j] = knot(j - 1) - t;
        T saved = zero;
#pragma GCC unroll 8
        for (int r = 0; r < j; ++r, ++i) {
            const T q = cell(j - 1, r) * reciprocal[i];
            cell(j, r) = saved + right[r + 1] * q;
            saved = left[j - r] * q;
        }
        cell(j, j) = saved;
    }
}

// Derivatives 1 .. order (<= d) of the degree d functions from the triangle's lower degrees:
// lower(i, c) is the degree d - i value of column c >= i (control point s - d + c), and out(i, c)
// receives derivative i of column c. Each degree step q applies
// N(q)' = q (N(q-1)[c] / (k[m+q-1] - k[m-1]) - N(q-1)[c+1] / (k[m+q] - k[m])), m = s - d + c,
// whose reciprocals are those of the triangle (BasisReciprocals) of degrees d - order + 1 .. d.
// out may overwrite lower row by row: row i is read before it is written.
template <int D, class T, class Lower, class Out>
inline void BasisDerivativesOf(int runtimeDegree, int order, const T* reciprocal, const Lower& lower, const Out& out) {
    const int d = D > 0 ? D : runtimeDegree;
    const T zero = T{} * 0.0;
#pragma GCC unroll 8
    for (int i = 1; i <= order; ++i) {
        T values[D > 0 ? D + 2 : kMaxDegree + 2];
        for (int c = 0; c <= d; ++c) values[c] = c >= i ? lower(i, c) : zero;
        values[d + 1] = zero;
        double factor = 1.0;
        for (int q = d - i + 1; q <= d; ++q) {
            // The reciprocal of column c at degree q is entry c - d + q - 1 of that degree's row.
            const T* r = reciprocal + q * (q - 1) / 2;
            for (int c = d - q; c <= d; ++c) {
                const T rising = c >= d - q + 1 ? values[c] * r[c - d + q - 1] : zero;
                const T falling = c + 1 <= d ? values[c + 1] * r[c - d + q] : zero;
                values[c] = rising - falling;
            }
            factor *= q;
        }
        for (int c = 0; c <= d; ++c) out(i, c) = values[c] * factor;
    }
}

// Knots k without phantom ends, span s with k[s-1] <= t <= k[s].
struct SpanKnots {
    const double* k;
    int s;
    double operator()(int i) const { return k[s + i]; }
};

// The triangle in a table of rows of d + 1 doubles: row d - j holds degree j in columns d - j .. d,
// so that row 0 holds the degree d values.
// reciprocals, when given, are the span's from BasisReciprocals.
template <int D>
inline void BasisTriangle(const double* k, int s, double t, double* table, int runtimeDegree,
                          const double* reciprocals = nullptr) {
    const int d = D > 0 ? D : runtimeDegree;
    const int w = d + 1;
    const auto cell = [=](int j, int r) -> double& { return table[(d - j) * (w + 1) + r]; };
    if (reciprocals) return BasisTriangleFrom<D, double>(SpanKnots{k, s}, t, d, reciprocals, cell);
    constexpr int kReciprocals = D > 0 ? D * (D + 1) / 2 : kMaxDegree * (kMaxDegree + 1) / 2;
    double reciprocal[kReciprocals];
    BasisTriangleOf<D, double>(SpanKnots{k, s}, t, d, reciprocal, cell);
}

// Euclidean derivatives from homogeneous ones of a rational curve (surface = false: derivative k
// at k) or surface (surface = true: partial (a, b) at PartialIndex(a, b)) up to total order n. h
// holds dimension + 1 values per derivative, the weight's last; out receives dimension values each.
// Leibniz's rule for A = w S, solved for S by increasing order. False for a zero weight.
bool QuotientRule(int dimension, bool surface, int n, const double* h, double* out);

}  // namespace kam_bspline
