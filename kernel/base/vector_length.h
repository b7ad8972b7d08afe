// VectorLength and UnitizeVector: lengths of small vectors without overflow or underflow.
#pragma once

#include <cfloat>
#include <cmath>

// Length of a small vector of doubles. The plain square root of the sum of squares serves every
// vector whose sum neither overflows nor underflows; the rest are scaled by their largest magnitude
// first, so that 1e200 or 1e-200 long vectors keep their true length instead of becoming inf or 0.
// A NaN coordinate gives 0; an infinite one gives inf.
namespace kam_detail {

inline bool SumIsPlain(double sum) { return sum >= DBL_MIN && sum <= DBL_MAX; }

template <int N>
double ScaledLength(const double* c, double sum) {
    double m = 0.0;
    for (int i = 0; i < N; ++i) {
        if (std::isnan(c[i])) return 0.0;
        if (std::isinf(c[i])) return INFINITY;
        m = std::fabs(c[i]) > m ? std::fabs(c[i]) : m;
    }
    if (!(m > 0.0)) return sum > 0.0 ? std::sqrt(sum) : 0.0;
    double s = 0.0;
    for (int i = 0; i < N; ++i) s += (c[i] / m) * (c[i] / m);
    return m * std::sqrt(s);
}

template <int N>
inline double VectorLength(const double* c) {
    double sum = 0.0;
    for (int i = 0; i < N; ++i) sum += c[i] * c[i];
    if (SumIsPlain(sum)) return std::sqrt(sum);
    return ScaledLength<N>(c, sum);
}

// Unitizes c in place and returns the previous length; a zero or NaN vector is left unchanged.
template <int N>
inline double UnitizeVector(double* c) {
    double sum = 0.0;
    for (int i = 0; i < N; ++i) sum += c[i] * c[i];
    if (SumIsPlain(sum)) {
        const double len = std::sqrt(sum);
        for (int i = 0; i < N; ++i) c[i] /= len;
        return len;
    }
    const double len = ScaledLength<N>(c, sum);
    if (!(len > 0.0)) return 0.0;
    if (std::isinf(len)) {
        // An infinite coordinate: the division leaves NaN, so the vector stays visibly invalid.
        for (int i = 0; i < N; ++i) c[i] /= len;
        return len;
    }
    double m = 0.0;
    for (int i = 0; i < N; ++i) m = std::fabs(c[i]) > m ? std::fabs(c[i]) : m;
    for (int i = 0; i < N; ++i) c[i] /= m;
    double s = 0.0;
    for (int i = 0; i < N; ++i) s += c[i] * c[i];
    const double scaled = std::sqrt(s);
    for (int i = 0; i < N; ++i) c[i] /= scaled;
    return len;
}

}  // namespace kam_detail
