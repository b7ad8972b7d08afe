// Numeric rules shared across the kernel: binomial coefficients, elementary symmetric sums, and
// the test for a usable number.
#pragma once

#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace kam_numeric {

// Pascal's triangle, rows 0 .. kBinomialRows - 1 one after the other: C(n, k) at n (n + 1) / 2 + k.
// Its rows cover every order of a degree-32 basis.
constexpr int kBinomialRows = 33;
struct BinomialTable {
    double c[kBinomialRows * (kBinomialRows + 1) / 2];
    constexpr BinomialTable() : c() {
        for (int n = 0; n < kBinomialRows; ++n)
            for (int k = 0; k <= n; ++k)
                c[n * (n + 1) / 2 + k] = (k == 0 || k == n) ? 1.0 : c[(n - 1) * n / 2 + k - 1] + c[(n - 1) * n / 2 + k];
    }
};
inline constexpr BinomialTable kBinomials;

// C(n, k) for n >= kBinomialRows, 0 <= k <= n.
double BinomialBeyondTable(int n, int k);

}  // namespace kam_numeric

// C(n, k): from the table up to row 32, beyond it by the multiplicative rule on the smaller of k
// and n - k, exact to the nearest double up to row 62 and within a few units of the last place
// beyond; 0 for k < 0 or k > n.
inline double BinomialCoefficient(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    if (n < kam_numeric::kBinomialRows) return kam_numeric::kBinomials.c[n * (n + 1) / 2 + k];
    return kam_numeric::BinomialBeyondTable(n, k);
}

// A finite number that is not the unset value.
inline bool KAM_IsNumber(double x) { return std::isfinite(x) && x != KAM_UNSET_VALUE; }

// The sum, over every choice of n distinct elements of values[0 .. count - 1], of their product:
// 1 for n = 0; the unset value for n < 0, count <= 0 or count < n.
double ElementarySymmetricPolynomial(const double* values, int count, int n);
