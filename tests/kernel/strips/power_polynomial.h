// Polynomials in power form as an exact reference for compositions through a parameter map.
#pragma once

#include <vector>

#include "kernel/base/point3d.h"

namespace power_polynomial {

// Coefficients of increasing power.
using Poly = std::vector<double>;

inline Poly Multiply(const Poly& a, const Poly& b) {
    Poly r(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
    return r;
}

// p(q(t)) by Horner's rule on polynomials.
inline Poly Compose(const Poly& p, const Poly& q) {
    Poly r{p.back()};
    for (int i = int(p.size()) - 2; i >= 0; --i) {
        r = Multiply(r, q);
        r[0] += p[i];
    }
    return r;
}

// The k-th derivative of p at t.
inline double Derivative(const Poly& p, int k, double t) {
    double sum = 0.0, power = 1.0;
    for (size_t i = k; i < p.size(); ++i) {
        double falling = 1.0;
        for (int j = 0; j < k; ++j) falling *= double(i - j);
        sum += p[i] * falling * power;
        power *= t;
    }
    return sum;
}

// A cubic Bezier space curve on [0, 1] in power form per coordinate: c0 (1-s)^3 + 3 c1 s (1-s)^2 ...
inline std::vector<Poly> CubicBezier(const std::vector<KAM_Point3d>& cv) {
    std::vector<Poly> out;
    for (int axis = 0; axis < 3; ++axis) {
        const double p0 = cv[0][axis], p1 = cv[1][axis], p2 = cv[2][axis], p3 = cv[3][axis];
        out.push_back({p0, 3 * (p1 - p0), 3 * (p0 - 2 * p1 + p2), p3 - p0 + 3 * (p1 - p2)});
    }
    return out;
}

}  // namespace power_polynomial
