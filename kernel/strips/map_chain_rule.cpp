// ComposeThroughMap: Faa di Bruno's formula through the partial Bell polynomials of the map.
#include "kernel/strips/map_chain_rule.h"

#include "kernel/base/numeric_functions.h"

bool ComposeThroughMap(int d, int n, const double* map, const double* outer, double* out) {
    if (n < 0 || n > KAM_MAP_CHAIN_RULE_MAX_ORDER) return false;
    constexpr int kRow = KAM_MAP_CHAIN_RULE_MAX_ORDER + 1;
    double bell[kRow * kRow];
    return ComposeThroughMap(d, n, map, outer, out, bell);
}

bool ComposeThroughMap(int d, int n, const double* map, const double* outer, double* out, double* bell) {
    if (d < 1 || n < 0 || !map || !outer || !out || !bell) return false;
    const int size = d * (n + 1);
    if ((out < outer + size && outer < out + size) || (out < map + n + 1 && map < out + size)) return false;
    for (int c = 0; c < d; ++c) out[c] = outer[c];
    // (C o m)^(k) = sum_j C^(j) B(k, j) with B(k, j) = sum_i C(k-1, i-1) m^(i) B(k-i, j-1): the sum
    // over every term of the repeated symbolic differentiation, like terms merged.
    const int row = n + 1;
    for (int i = 0; i < row * row; ++i) bell[i] = 0.0;
    bell[0] = 1.0;
    for (int k = 1; k <= n; ++k) {
        for (int j = 1; j <= k; ++j) {
            double sum = 0.0;
            for (int i = 1; i <= k - j + 1; ++i)
                sum += BinomialCoefficient(k - 1, i - 1) * map[i] * bell[(k - i) * row + j - 1];
            bell[k * row + j] = sum;
        }
        const double* b = bell + k * row;
        if (d == 3) {
            // Space curves, the common case, with one pass over the row; the same sums as below.
            double x = 0.0, y = 0.0, z = 0.0;
            for (int j = 1; j <= k; ++j) {
                x += b[j] * outer[3 * j];
                y += b[j] * outer[3 * j + 1];
                z += b[j] * outer[3 * j + 2];
            }
            out[3 * k] = x;
            out[3 * k + 1] = y;
            out[3 * k + 2] = z;
            continue;
        }
        for (int c = 0; c < d; ++c) {
            double value = 0.0;
            for (int j = 1; j <= k; ++j) value += b[j] * outer[d * j + c];
            out[d * k + c] = value;
        }
    }
    return true;
}
