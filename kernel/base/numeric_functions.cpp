#include "kernel/base/numeric_functions.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/base/kernel_constants.h"

namespace {

constexpr int kBinomialRows = 33;

// Pascal's triangle, rows 0 to 32 one after the other: C(n, k) is entry n (n + 1) / 2 + k.
constexpr std::array<int32_t, kBinomialRows*(kBinomialRows + 1) / 2> MakeBinomialTable() {
    std::array<int32_t, kBinomialRows*(kBinomialRows + 1) / 2> table{};
    for (int n = 0; n < kBinomialRows; ++n) {
        const int row = n * (n + 1) / 2, above = (n - 1) * n / 2;
        table[row] = table[row + n] = 1;
        for (int k = 1; k < n; ++k) table[row + k] = table[above + k - 1] + table[above + k];
    }
    return table;
}

constexpr auto kBinomialTable = MakeBinomialTable();
static_assert(kBinomialTable[32 * 33 / 2 + 16] == 601080390);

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

int BinomialCoefficient(int n, int k) {
    if (n < 0 || n >= kBinomialRows || k < 0 || k > n) return 0;
    return kBinomialTable[n * (n + 1) / 2 + k];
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
