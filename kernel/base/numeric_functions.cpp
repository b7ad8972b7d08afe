// Binomial coefficients beyond their table and elementary symmetric sums.
#include "kernel/base/numeric_functions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/base/kernel_constants.h"

namespace {

static_assert(kam_numeric::kBinomials.c[32 * 33 / 2 + 16] == 601080390.0);

// Above this count the choices are no longer enumerated one by one (C(20, 10) is 184756); the
// recurrence that takes one value at a time gives the same sum up to rounding.
constexpr int kEnumeratedCountLimit = 20;

double ProductOfChosen(const double* values, int count, uint32_t mask) {
    double product = 1.0;
    for (int i = 0; i < count; ++i)
        if (mask & (uint32_t{1} << i)) product *= values[i];
    return product;
}

}  // namespace

double kam_numeric::BinomialBeyondTable(int n, int k) {
    // C(n - m + i, i) after step i. Each product is i times an integer, exact in the wider
    // mantissa of long double while below 2^64, which holds for every k up to row 62; the one
    // rounding to double then gives the nearest double.
    const int m = k < n - k ? k : n - k;
    long double c = 1.0L;
    for (int i = 1; i <= m; ++i) c = c * static_cast<long double>(n - m + i) / static_cast<long double>(i);
    return static_cast<double>(c);
}

double ElementarySymmetricPolynomial(const double* values, int count, int n) {
    if (n == 0) return 1.0;
    if (n < 0 || count <= 0 || count < n) return KAM_UNSET_VALUE;
    if (n == 1) {
        double sum = 0.0;
        for (int i = 0; i < count; ++i) sum += values[i];
        return sum;
    }
    if (count == n) {
        double product = 1.0;
        for (int i = 0; i < count; ++i) product *= values[i];
        return product;
    }
    if (count == n + 1) {
        double sum = 0.0;
        for (int skip = 0; skip < count; ++skip) {
            double product = 1.0;
            for (int i = 0; i < count; ++i)
                if (i != skip) product *= values[i];
            sum += product;
        }
        return sum;
    }
    if (count <= kEnumeratedCountLimit) {
        // Every mask with exactly n bits, in increasing order of the mask.
        double sum = 0.0;
        const uint32_t end = uint32_t{1} << count;
        for (uint32_t mask = (uint32_t{1} << n) - 1; mask < end;) {
            sum += ProductOfChosen(values, count, mask);
            const uint32_t low = mask & (~mask + 1), ripple = mask + low;
            mask = ripple | (((mask ^ ripple) >> 2) / low);
        }
        return sum;
    }
    // e[j] over the first i values, from e[j] += value * e[j - 1] with j falling.
    std::vector<double> sums(n + 1, 0.0);
    sums[0] = 1.0;
    for (int i = 0; i < count; ++i)
        for (int j = std::min(i + 1, n); j >= 1; --j) sums[j] += values[i] * sums[j - 1];
    return sums[n];
}
