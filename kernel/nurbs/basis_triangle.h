#pragma once

// The triangle of non-zero B-spline basis values of degrees 0 .. d in one span, shared by the knot
// vector and the curve engine's evaluators. Layout: row d - j holds degree j in columns d - j .. d
// of a table with rows of d + 1 doubles. D > 0 fixes the degree at compile time so that the loops
// unroll; D = 0 takes the runtime degree d.

namespace kam_basis {

constexpr int kMaxDegree = 32;

// Knots k without phantom ends; span s with k[s-1] <= t <= k[s]. The entry r of degree j - 1 rises
// over [k[s-j+r], k[s+r]] and passes its share to the entries r and r + 1 of degree j, so each knot
// difference is used once; a zero difference contributes nothing. The reciprocals are formed
// first, independently of each other, so that the divisions overlap instead of forming a chain.
template <int D>
inline void BasisTriangle(const double* k, int s, double t, double* table, int runtimeDegree) {
    const int d = D > 0 ? D : runtimeDegree;
    const int w = d + 1;
    constexpr int kReciprocals = D > 0 ? D * (D + 1) / 2 : kMaxDegree * (kMaxDegree + 1) / 2;
    double reciprocal[kReciprocals];
    for (int j = 1, i = 0; j <= d; ++j)
        for (int r = 0; r < j; ++r, ++i) {
            const double denominator = k[s + r] - k[s - j + r];
            reciprocal[i] = denominator != 0.0 ? 1.0 / denominator : 0.0;
        }
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    table[d * w + d] = 1.0;
    for (int j = 1, i = 0; j <= d; ++j) {
        left[j] = t - k[s - j];
        right[j] = k[s + j - 1] - t;
        const double* lower = table + (d - j + 1) * (w + 1);
        double* row = table + (d - j) * (w + 1);
        double saved = 0.0;
        for (int r = 0; r < j; ++r, ++i) {
            const double q = lower[r] * reciprocal[i];
            row[r] = saved + right[r + 1] * q;
            saved = left[j - r] * q;
        }
        row[j] = saved;
    }
}

}  // namespace kam_basis
