// Tests of BinomialCoefficient (Pascal's rule) and ElementarySymmetricPolynomial (product coefficients).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/base/numeric_functions.h"
#include "kernel/base/kernel_constants.h"

namespace {

// Pascal's rule holds exactly across the end of the table at row 32 as long as the values stay
// below 2^53 (row 56); up to row 62 the values are the nearest doubles, and far beyond they stay
// symmetric.
TEST(BinomialCoefficient, FollowsPascalsRuleAcrossTheTableEndAndIsZeroOutsideTheTriangle) {
    for (int n = 0; n <= 56; ++n) {
        EXPECT_EQ(BinomialCoefficient(n, 0), 1);
        EXPECT_EQ(BinomialCoefficient(n, n), 1);
        for (int k = 1; k < n; ++k)
            ASSERT_EQ(BinomialCoefficient(n, k), BinomialCoefficient(n - 1, k - 1) + BinomialCoefficient(n - 1, k))
                << n << " " << k;
    }
    EXPECT_EQ(BinomialCoefficient(32, 16), 601080390);
    EXPECT_EQ(BinomialCoefficient(33, 16), 1166803110);
    EXPECT_EQ(BinomialCoefficient(56, 28), 7648690600760440.0);
    EXPECT_EQ(BinomialCoefficient(60, 30), 1.1826458156486142e17);  // nearest doubles
    EXPECT_EQ(BinomialCoefficient(62, 31), 4.6542835325526106e17);
    EXPECT_EQ(BinomialCoefficient(1000, 2), 499500);
    for (int k = 0; k <= 200; ++k) ASSERT_EQ(BinomialCoefficient(200, k), BinomialCoefficient(200, 200 - k)) << k;
    const int outside[][2] = {{5, 6}, {-1, 0}, {4, -1}, {33, 34}, {1000, -2}};
    for (const auto& nk : outside) EXPECT_EQ(BinomialCoefficient(nk[0], nk[1]), 0);
}

// prod (x + v_i) = sum over n of e_n(v) x^(count - n), expanded one factor at a time.
std::vector<double> PolynomialCoefficients(const std::vector<double>& values) {
    std::vector<double> e(values.size() + 1, 0.0);
    e[0] = 1.0;
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = i + 1; j >= 1; --j) e[j] += values[i] * e[j - 1];
    return e;
}

TEST(ElementarySymmetricPolynomial, AgreesWithTheCoefficientsOfTheProductPolynomial) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    for (int count : {1, 2, 3, 6, 12, 20, 21, 40}) {
        std::vector<double> values(count);
        for (double& v : values) v = value(rng);
        const std::vector<double> e = PolynomialCoefficients(values);
        for (int n = 0; n <= count; ++n) {
            if (count > 20 && n > 4 && n < count - 3 && n % 7 != 0) continue;
            EXPECT_NEAR(ElementarySymmetricPolynomial(values.data(), count, n), e[n], 1e-11 * (1.0 + std::abs(e[n])))
                << count << " " << n;
        }
    }
}

TEST(ElementarySymmetricPolynomial, SmallCasesAndRefusals) {
    const double v[3] = {1, 2, 3};
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 3, 2), 11.0);
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 3, 0), 1.0);
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 3, 3), 6.0);
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 3, 4), KAM_UNSET_VALUE);
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 0, 1), KAM_UNSET_VALUE);
    EXPECT_EQ(ElementarySymmetricPolynomial(v, 3, -1), KAM_UNSET_VALUE);
}

}  // namespace
