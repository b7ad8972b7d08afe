// Tests of ComposeDerivatives against Taylor series products and the set-partition form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/compose_derivatives.h"
#include "kernel/base/point3d.h"

namespace {

constexpr int kMaxN = 6;
constexpr int kD = 3;

double Factorial(int k) { return k <= 1 ? 1.0 : k * Factorial(k - 1); }

// Truncated Taylor series product: c = a * b up to degree kMaxN.
std::vector<double> Multiply(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> c(kMaxN + 1, 0.0);
    for (int i = 0; i <= kMaxN; ++i)
        for (int j = 0; i + j <= kMaxN; ++j) c[i + j] += a[i] * b[j];
    return c;
}

// Derivatives 0..kMaxN of the polynomial with coefficients poly (ascending) composed with the series
// s, at u = 0: exact Taylor arithmetic, independent of the chain rule under test.
std::vector<double> ComposedDerivatives(const std::vector<double>& poly, const std::vector<double>& s) {
    std::vector<double> sum(kMaxN + 1, 0.0), power(kMaxN + 1, 0.0);
    power[0] = 1.0;
    for (double a : poly) {
        for (int k = 0; k <= kMaxN; ++k) sum[k] += a * power[k];
        power = Multiply(power, s);
    }
    for (int k = 0; k <= kMaxN; ++k) sum[k] *= Factorial(k);
    return sum;
}

// Derivatives 0..kMaxN of the polynomial at t.
std::vector<double> PolynomialDerivatives(const std::vector<double>& poly, double t) {
    std::vector<double> s(kMaxN + 1, 0.0);
    s[0] = t;
    s[1] = 1.0;
    return ComposedDerivatives(poly, s);
}

// Interleaves three coordinate lists into n + 1 vectors of three doubles.
std::vector<double> Interleave(const std::vector<double> (&c)[kD]) {
    std::vector<double> v(kD * (kMaxN + 1));
    for (int k = 0; k <= kMaxN; ++k)
        for (int j = 0; j < kD; ++j) v[k * kD + j] = c[j][k];
    return v;
}

// The set-partition form of the chain rule, written as literally as possible: the oracle.
std::vector<double> PartitionOracle(int d, int n, const double* P, const double* Q) {
    std::vector<std::vector<int>> terms(1);
    std::vector<double> s(n + 1, 0.0), out((n + 1) * d, 0.0);
    double q1 = 0.0;
    for (int c = 0; c < d; ++c) q1 += Q[d + c] * Q[d + c];
    for (int i = 1; i <= n; ++i) {
        const std::size_t present = terms.size();
        for (std::size_t t = 0; t < present; ++t) {
            for (std::size_t k = 0; k < terms[t].size(); ++k) {
                std::vector<int> copy = terms[t];
                ++copy[k];
                terms.push_back(copy);
            }
            terms[t].push_back(1);
        }
        std::vector<double> R(d, 0.0);
        for (std::size_t t = 0; t + 1 < terms.size(); ++t) {
            double product = 1.0;
            for (int b : terms[t]) product *= s[b];
            const int m = static_cast<int>(terms[t].size());
            for (int c = 0; c < d; ++c) R[c] += product * Q[m * d + c];
        }
        double dot = 0.0;
        for (int c = 0; c < d; ++c) dot += (P[i * d + c] - R[c]) * Q[d + c];
        s[i] = dot / q1;
        for (int c = 0; c < d; ++c) out[i * d + c] = R[c] + s[i] * Q[d + c];
    }
    return out;
}

// Q ∘ s reproduces P exactly when P is itself a reparametrization of Q.
TEST(ComposeDerivatives, ReproducesAReparametrizedCurve) {
    const std::vector<double> curve[kD] = {{0.5, 1, 0, -2, 0, 1}, {0, 0, 1, 0, 3}, {2, 2, 0, -1}};
    const std::vector<double> map = {0.4, 1.7, -0.6, 0.25, 0.3, -0.2, 0.1};  // s(0) = 0.4, s'(0) = 1.7
    std::vector<double> pc[kD], qc[kD];
    for (int j = 0; j < kD; ++j) {
        pc[j] = ComposedDerivatives(curve[j], map);
        qc[j] = PolynomialDerivatives(curve[j], map[0]);
    }
    const std::vector<double> P = Interleave(pc), Q = Interleave(qc);
    for (int n = 1; n <= kMaxN; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> out(kD * (n + 1), -7.0);
        ASSERT_TRUE(ComposeDerivatives(kD, n, P.data(), Q.data(), out.data()));
        for (int c = 0; c < kD; ++c) EXPECT_EQ(out[c], -7.0) << "the position is not written";
        for (int i = 1; i <= n; ++i)
            for (int c = 0; c < kD; ++c)
                EXPECT_NEAR(out[i * kD + c], P[i * kD + c], 1e-9 * (1 + std::fabs(P[i * kD + c]))) << i;
    }
}

TEST(ComposeDerivatives, AgreesWithSetPartitionFormOnArbitraryData) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int d : {1, 2, 3, 4}) {
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(testing::Message() << "d " << d << " n " << n);
            std::vector<double> P(d * (n + 1)), Q(d * (n + 1)), out(d * (n + 1), 0.0);
            for (double& v : P) v = u(rng);
            for (double& v : Q) v = u(rng);
            Q[d] += 3.0;  // keeps the first derivative away from zero
            P[d] += 3.0;
            ASSERT_TRUE(ComposeDerivatives(d, n, P.data(), Q.data(), out.data()));
            const std::vector<double> want = PartitionOracle(d, n, P.data(), Q.data());
            for (int k = d; k < d * (n + 1); ++k) EXPECT_NEAR(out[k], want[k], 1e-10 * (1 + std::fabs(want[k])));
            // Least squares: what Q ∘ s cannot reach is orthogonal to Q_1.
            for (int i = 1; i <= n; ++i) {
                double dot = 0.0;
                for (int c = 0; c < d; ++c) dot += (P[i * d + c] - out[i * d + c]) * Q[d + c];
                EXPECT_NEAR(dot, 0.0, 1e-9);
            }
        }
    }
}

TEST(ComposeDerivatives, FirstAndSecondOrderClosedForms) {
    struct Case {
        const char* name;
        KAM_Point3d p1, q1, want;
    };
    const Case cases[] = {
        {"scaled", {2, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {"perpendicular", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
        {"reversed", {-3, 0, 0}, {1.5, 0, 0}, {-3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double P[6] = {0, 0, 0, c.p1.x, c.p1.y, c.p1.z};
        const double Q[6] = {0, 0, 0, c.q1.x, c.q1.y, c.q1.z};
        double out[6] = {};
        ASSERT_TRUE(ComposeDerivatives(3, 1, P, Q, out));
        EXPECT_EQ(KAM_Point3d(out[3], out[4], out[5]), c.want);
    }
    // n = 2: out_2 = Q_2 s_1² + Q_1 s_2 with s_1, s_2 the projections.
    const double P[9] = {0, 0, 0, 1, 2, 0.5, -1, 3, 2};
    const double Q[9] = {0, 0, 0, 0.5, 1, 1, 2, -1, 0.25};
    double out[9] = {};
    ASSERT_TRUE(ComposeDerivatives(3, 2, P, Q, out));
    const double q1 = 0.25 + 1 + 1;
    const double s1 = (1 * 0.5 + 2 * 1 + 0.5 * 1) / q1;
    double s2 = 0.0;
    for (int c = 0; c < 3; ++c) s2 += (P[6 + c] - s1 * s1 * Q[6 + c]) * Q[3 + c];
    s2 /= q1;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[6 + c], Q[6 + c] * s1 * s1 + Q[3 + c] * s2, 1e-14);
}

TEST(ComposeDerivatives, RefusedInputsWriteNothing) {
    const double good[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double zeroFirst[9] = {0, 0, 0, 0, 0, 0, 0, 1, 0};
    const double tinyFirst[9] = {0, 0, 0, 1e-4, 0, 0, 0, 1, 0};  // squared length 1e-8
    struct Case {
        const char* name;
        int d, n;
        const double* P;
        const double* Q;
    };
    const Case cases[] = {
        {"no dimension", 0, 1, good, good},  {"zero Q_1", 3, 1, good, zeroFirst},
        {"zero P_1", 3, 2, zeroFirst, good}, {"Q_1 below the zero tolerance", 3, 2, good, tinyFirst},
        {"order 0", 3, 0, good, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double out[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
        EXPECT_FALSE(ComposeDerivatives(c.d, c.n, c.P, c.Q, out));
        for (double v : out) EXPECT_EQ(v, 5.0);
    }
}

}  // namespace
