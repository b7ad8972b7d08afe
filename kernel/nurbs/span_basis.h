// The basis functions of one span of degree 1 .. 5 and their derivatives, one direction or both of
// a surface at once. Each degree of the pairs compiles in a file of its own: the forced inlining of
// the rules makes every instantiation large, and apart they build in parallel.
#pragma once

#include <algorithm>

#include "kernel/base/bspline_rules.h"

namespace kam_span_basis {

using kam_bspline::Lanes2;

// Knots around one span in each direction.
struct TwoSpans {
    const double* ku;
    int su;
    const double* kv;
    int sv;
    Lanes2 operator()(int i) const { return Lanes2{ku[su + i], kv[sv + i]}; }
};

// The degree-D basis functions of a span at t and their derivatives up to `order` (<= D): row r of
// ders (D + 1 values) holds the r-th derivatives for control points s - D .. s, where knot(i) is
// k[s + i]. The triangle's knot reciprocals serve the derivatives as well, so no division is repeated.
template <int D, int O, class T, class Knot>
inline void SpanBasisOf(const Knot& knot, T t, int runtimeOrder, T* ders) {
    constexpr int W = D + 1;
    // O >= 0 fixes the order at compile time; -1 takes the runtime order. No order exceeds D.
    const int order = std::min(O >= 0 ? O : runtimeOrder, D);
    T reciprocal[D * (D + 1) / 2];
    // basis[j][r]: degree j, control point s - j + r.
    T basis[W][W];
    kam_bspline::BasisTriangleOf<D, T>(knot, t, D, reciprocal, [&](int j, int r) -> T& { return basis[j][r]; });
    for (int c = 0; c < W; ++c) ders[c] = basis[D][c];
    kam_bspline::BasisDerivativesOf<D, T>(
        D, order, reciprocal, [&](int i, int c) { return basis[D - i][c - i]; },
        [&](int i, int c) -> T& { return ders[i * W + c]; });
}

// Both directions of equal degree D at once; bu and bv as the single direction gives them.
template <int D, int O>
inline void SpanBasisPair(const double* ku, int su, double u, const double* kv, int sv, double v, int order, double* bu,
                          double* bv) {
    constexpr int W = D + 1;
    Lanes2 both[W * W];
    SpanBasisOf<D, O, Lanes2>(TwoSpans{ku, su, kv, sv}, Lanes2{u, v}, order, both);
    const int rows = std::min(O >= 0 ? O : order, D) + 1;
    for (int i = 0; i < rows * W; ++i) {
        bu[i] = both[i][0];
        bv[i] = both[i][1];
    }
}

// Degree 1 .. 5 (above 5 as 5) in span s at t, derivatives up to `order`, into ders ((order + 1)
// rows of degree + 1 values).
void SpanBasisOfDegree(int degree, const double* k, int s, double t, int order, double* ders);

// Both directions of one degree 1 .. 5 (above 5 as 5) at once.
void SpanBasisPairOfDegree(int degree, const double* ku, int su, double u, const double* kv, int sv, double v,
                           int order, double* bu, double* bv);

// The dispatch on the order for degree D, one direction and both: each degree's pair is specialised in
// span_basis_D.cpp.
template <int D>
void SpanBasisOfOrder(const double* k, int s, double t, int order, double* ders);
template <int D>
void SpanBasisPairOfOrder(const double* ku, int su, double u, const double* kv, int sv, double v, int order, double* bu,
                          double* bv);
template <>
void SpanBasisOfOrder<1>(const double* k, int s, double t, int order, double* ders);
template <>
void SpanBasisPairOfOrder<1>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv);
template <>
void SpanBasisOfOrder<2>(const double* k, int s, double t, int order, double* ders);
template <>
void SpanBasisPairOfOrder<2>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv);
template <>
void SpanBasisOfOrder<3>(const double* k, int s, double t, int order, double* ders);
template <>
void SpanBasisPairOfOrder<3>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv);
template <>
void SpanBasisOfOrder<4>(const double* k, int s, double t, int order, double* ders);
template <>
void SpanBasisPairOfOrder<4>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv);
template <>
void SpanBasisOfOrder<5>(const double* k, int s, double t, int order, double* ders);
template <>
void SpanBasisPairOfOrder<5>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv);

// The bodies each of those files compiles for its degree.
template <int D>
inline void SpanBasisOfOrderBody(const double* k, int s, double t, int order, double* ders) {
    const kam_bspline::SpanKnots knots{k, s};
    switch (order) {
        case 0: return SpanBasisOf<D, 0, double>(knots, t, 0, ders);
        case 1: return SpanBasisOf<D, 1, double>(knots, t, 1, ders);
        case 2: return SpanBasisOf<D, 2, double>(knots, t, 2, ders);
        default: return SpanBasisOf<D, -1, double>(knots, t, order, ders);
    }
}

template <int D>
inline void SpanBasisPairOfOrderBody(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                                     double* bu, double* bv) {
    switch (order) {
        case 0: return SpanBasisPair<D, 0>(ku, su, u, kv, sv, v, 0, bu, bv);
        case 1: return SpanBasisPair<D, 1>(ku, su, u, kv, sv, v, 1, bu, bv);
        case 2: return SpanBasisPair<D, 2>(ku, su, u, kv, sv, v, 2, bu, bv);
        default: return SpanBasisPair<D, -1>(ku, su, u, kv, sv, v, order, bu, bv);
    }
}

}  // namespace kam_span_basis
