// ComposeDerivatives: the higher-order chain rule (Faa di Bruno) for continuity tests.
#include "kernel/base/compose_derivatives.h"

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

// Faa di Bruno's formula: the i-th derivative of Q(s(u)) is the sum over the set partitions of
// {1..i} of (product of s_b over the block sizes b) Q_m, m the partition's block count. Grouping the
// partitions by block count gives the partial Bell polynomials B(i, m), which obey
// B(i, m) = sum_{j=1}^{i-m+1} C(i-1, j-1) s_j B(i-j, m-1), B(0, 0) = 1. The single-block partition
// contributes s_i Q_1; s_i is then the least-squares choice against P_i. Only B(i, m) with m >= 2 is
// needed before s_i is known, and those use s_1 .. s_{i-1} only.
bool ComposeDerivatives(int d, int n, const double* P, const double* Q, double* out) {
    if (d <= 0 || n < 1 || n > KAM_COMPOSE_DERIVATIVES_MAX_ORDER || !P || !Q || !out) return false;
    const double* P1 = P + d;
    const double* Q1 = Q + d;
    double p1Squared = 0.0, q1Squared = 0.0;
    for (int c = 0; c < d; ++c) {
        p1Squared += P1[c] * P1[c];
        q1Squared += Q1[c] * Q1[c];
    }
    if (!(p1Squared >= KAM_ZERO_TOLERANCE) || !(q1Squared >= KAM_ZERO_TOLERANCE)) return false;

    constexpr int kSize = KAM_COMPOSE_DERIVATIVES_MAX_ORDER + 1;
    double bell[kSize][kSize] = {};  // bell[i][m] = B(i, m)
    double s[kSize] = {};
    bell[0][0] = 1.0;

    for (int i = 1; i <= n; ++i) {
        for (int m = 2; m <= i; ++m) {
            double sum = 0.0;
            for (int j = 1; j <= i - m + 1; ++j) sum += BinomialCoefficient(i - 1, j - 1) * s[j] * bell[i - j][m - 1];
            bell[i][m] = sum;
        }
        double* Oi = out + i * d;
        const double* Pi = P + i * d;
        double projection = 0.0;
        for (int c = 0; c < d; ++c) {
            double r = 0.0;
            for (int m = 2; m <= i; ++m) r += bell[i][m] * Q[m * d + c];
            Oi[c] = r;
            projection += (Pi[c] - r) * Q1[c];
        }
        s[i] = projection / q1Squared;
        bell[i][1] = s[i];
        for (int c = 0; c < d; ++c) Oi[c] += s[i] * Q1[c];
    }
    return true;
}
