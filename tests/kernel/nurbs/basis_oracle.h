// The textbook B-spline recursion on the full knot sequence: the oracle of the knot and curve tests.
#pragma once

// A slow, obviously right second implementation of B-spline bases and curves, used as the oracle
// of the knot vector and curve engine tests: the textbook recursion on the full knot sequence
// with the two phantom end knots put back.

#include <random>
#include <vector>

namespace kam_test {

struct FullKnots {
    std::vector<double> u;  // u[0] and u[last] are the phantom knots
    int degree;
};

// The stored knots (no phantom end knots) completed by copies of the end knots.
inline FullKnots Complete(int degree, const std::vector<double>& knots) {
    FullKnots f{{}, degree};
    f.u.push_back(knots.front());
    f.u.insert(f.u.end(), knots.begin(), knots.end());
    f.u.push_back(knots.back());
    return f;
}

// Degree 0 function i on [u_i, u_i+1), taken closed on the side of the limit: fromAbove uses
// [a, b), otherwise (a, b]. At the ends of the domain the domain side is used.
inline double Basis(const FullKnots& f, int i, int p, double t, bool fromAbove, double lo, double hi) {
    const std::vector<double>& u = f.u;
    if (p == 0) {
        const double a = u[i], b = u[i + 1];
        if (!(a < b)) return 0.0;
        if (t == lo) return (a == lo) ? 1.0 : 0.0;
        if (t == hi) return (b == hi) ? 1.0 : 0.0;
        return fromAbove ? (a <= t && t < b ? 1.0 : 0.0) : (a < t && t <= b ? 1.0 : 0.0);
    }
    double value = 0.0;
    const double d1 = u[i + p] - u[i];
    const double d2 = u[i + p + 1] - u[i + 1];
    if (d1 != 0.0) value += (t - u[i]) / d1 * Basis(f, i, p - 1, t, fromAbove, lo, hi);
    if (d2 != 0.0) value += (u[i + p + 1] - t) / d2 * Basis(f, i + 1, p - 1, t, fromAbove, lo, hi);
    return value;
}

// k-th derivative of function i of degree p by the derivative recursion.
inline double BasisDerivative(const FullKnots& f, int i, int p, int k, double t, bool fromAbove, double lo, double hi) {
    if (k == 0) return Basis(f, i, p, t, fromAbove, lo, hi);
    if (p == 0) return 0.0;
    const std::vector<double>& u = f.u;
    double value = 0.0;
    const double d1 = u[i + p] - u[i];
    const double d2 = u[i + p + 1] - u[i + 1];
    if (d1 != 0.0) value += p / d1 * BasisDerivative(f, i, p - 1, k - 1, t, fromAbove, lo, hi);
    if (d2 != 0.0) value -= p / d2 * BasisDerivative(f, i + 1, p - 1, k - 1, t, fromAbove, lo, hi);
    return value;
}

// Homogeneous curve value and derivatives: out[k][x] for k = 0..n over the stride.
inline std::vector<std::vector<double>> HomogeneousCurve(int degree, const std::vector<double>& knots,
                                                         const std::vector<double>& values, int stride, double t, int n,
                                                         bool fromAbove) {
    const FullKnots f = Complete(degree, knots);
    const int count = int(values.size()) / stride;
    const double lo = knots[degree - 1], hi = knots[count - 1];
    std::vector<std::vector<double>> out(n + 1, std::vector<double>(stride, 0.0));
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i < count; ++i) {
            const double b = BasisDerivative(f, i, degree, k, t, fromAbove, lo, hi);
            for (int x = 0; x < stride; ++x) out[k][x] += b * values[i * stride + x];
        }
    return out;
}

}  // namespace kam_test
