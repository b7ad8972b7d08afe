// Tests of KAM_DerivativeNetCache: Bezier nets, growth by order and coincident knots.
#include "kernel/nurbs/derivative_net_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

KAM_NurbsCurveBase MakeCurve(int degree, const std::vector<double>& knots, const std::vector<double>& values) {
    KAM_NurbsCurveBase curve(1, degree, int(values.size()), false);
    EXPECT_TRUE(curve.Knots().SetKnots(knots.data(), int(knots.size())));
    for (int i = 0; i < int(values.size()); ++i) EXPECT_TRUE(curve.SetCV(i, &values[i]));
    return curve;
}

TEST(DerivativeNetCache, CubicBezierNetsUpToTheDegree) {
    // Control values 0, 1, 4, 9 on [0, 2]: nets of 3, 2 and 1 points; order 5 stops at 3.
    const KAM_NurbsCurveBase curve = MakeCurve(3, {0, 0, 0, 2, 2, 2}, {0, 1, 4, 9});
    KAM_DerivativeNetCache cache(&curve);
    ASSERT_TRUE(cache.Build(5));
    EXPECT_EQ(cache.Order(), 3);
    // Q1[j] = (P[j+1] - P[j]) / (u[j+3] - u[j]) = differences / 2.
    const std::vector<std::vector<double>> expected = {{0.5, 1.5, 2.5}, {0.5, 0.5}, {0.0}};
    for (int k = 1; k <= 3; ++k) {
        const double* block = cache.Block(k);
        ASSERT_NE(block, nullptr);
        for (size_t j = 0; j < expected[k - 1].size(); ++j) EXPECT_DOUBLE_EQ(block[j], expected[k - 1][j]) << k;
    }
    EXPECT_EQ(cache.Block(4), nullptr);
    // The third block: (0.5 - 0.5) / (u[3] - u[2]) = 0.
    EXPECT_GE(cache.Capacity(), 3 + 2 + 1);
}

TEST(DerivativeNetCache, GrowsOrderByOrderAndSurvivesCoincidentKnots) {
    // A double knot at 1 in a quadratic: the second net divides by u[j+2] - u[j+1], zero at j = 1.
    const KAM_NurbsCurveBase curve = MakeCurve(2, {0, 0, 1, 1, 2, 2}, {0, 1, 3, 6, 10});
    KAM_DerivativeNetCache cache(&curve);
    ASSERT_TRUE(cache.Build(1));
    EXPECT_EQ(cache.Order(), 1);
    EXPECT_EQ(cache.Block(2), nullptr);
    const double first[] = {1, 2, 3, 4};  // (P[j+1]-P[j]) / (u[j+2]-u[j]): all spans of 1
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(cache.Block(1)[j], first[j]);
    ASSERT_TRUE(cache.Build(2));
    EXPECT_EQ(cache.Order(), 2);
    const double* second = cache.Block(2);
    EXPECT_DOUBLE_EQ(second[0], 1.0);  // (2 - 1) / (u[2] - u[1]) = 1 / 1
    EXPECT_EQ(second[1], 0.0);         // u[3] - u[2] = 0
    EXPECT_DOUBLE_EQ(second[2], 1.0);
    cache.Invalidate();
    EXPECT_EQ(cache.Order(), 0);
    EXPECT_EQ(cache.Block(1), nullptr);
}

TEST(DerivativeNetCache, RefusesAnEngineWithoutData) {
    KAM_NurbsCurveBase empty(1, 2, 4, false);
    empty.FreeStorage();
    KAM_DerivativeNetCache cache(&empty);
    EXPECT_FALSE(cache.Build(2));
    // Degree 0: no order to build, nothing to refuse.
    KAM_NurbsCurveBase constant(1, 0, 0, false);
    KAM_DerivativeNetCache none(&constant);
    EXPECT_TRUE(none.Build(2));
    EXPECT_EQ(none.Order(), 0);
    EXPECT_EQ(cache.Order(), 0);
    KAM_DerivativeNetCache orphan(nullptr);
    EXPECT_FALSE(orphan.Build(1));
}

}  // namespace
