// Tests of MapParameters and MapParameters2d: inverse round trips and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/nurbs/parameter_map.h"
#include "tests/support/nurbs_builders.h"

namespace {

// Increasing lists of n values with random gaps from start.
KAM_Array<double> RandomIncreasing(std::mt19937& rng, int n, double start) {
    std::uniform_real_distribution<double> gap(0.01, 3.0);
    KAM_Array<double> a;
    double t = start;
    for (int i = 0; i < n; ++i) {
        a.Append(t);
        t += gap(rng);
    }
    return a;
}

TEST(ParameterMap, MapAndInverseComposeToTheIdentity) {
    std::mt19937 rng(11);
    for (int n : {2, 3, 10}) {
        SCOPED_TRACE(n);
        const KAM_Array<double> before = RandomIncreasing(rng, n, -2), after = RandomIncreasing(rng, n, 5);
        std::uniform_real_distribution<double> inside(before[0], before[n - 1]);
        KAM_Array<double> input = before, mapped, back;  // the breaks themselves, then random parameters
        for (int i = 0; i < 50; ++i) input.Append(inside(rng));
        ASSERT_TRUE(MapParameters(before, after, input, mapped));
        ASSERT_TRUE(MapParameters(after, before, mapped, back));
        ASSERT_EQ(back.GetCount(), input.GetCount());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(mapped[i], after[i], 1e-13 * (1 + std::fabs(after[i])));
        for (int i = 0; i < input.GetCount(); ++i) EXPECT_NEAR(back[i], input[i], 1e-12) << i;
        // Linear between the breaks: the midpoint of a span maps to the midpoint of its image.
        KAM_Array<double> mid = List({(before[0] + before[1]) / 2}), out;
        ASSERT_TRUE(MapParameters(before, after, mid, out));
        EXPECT_NEAR(out[0], (after[0] + after[1]) / 2, 1e-13 * (1 + std::fabs(after[1])));
    }
}

TEST(ParameterMap, IdenticalListsCopyTheInput) {
    const KAM_Array<double> a = List({0, 1, 2}), b = List({0, 1, 2});
    const KAM_Array<double> input = List({-5, 0.5, 7});  // outside the lists too: copied, not mapped
    KAM_Array<double> out;
    ASSERT_TRUE(MapParameters(a, b, input, out));
    EXPECT_TRUE(out == input);
    ASSERT_TRUE(MapParameters(a, a, input, out));
    EXPECT_TRUE(out == input);
}

TEST(ParameterMap, RefusedMapsLeaveTheOutputUntouched) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> before, after;
    } cases[] = {
        {"counts differ", {0, 1, 2}, {0, 2}},
        {"one entry", {0}, {1}},
        {"old list not increasing", {0, 2, 1}, {0, 1, 2}},
        {"old list repeats", {0, 1, 1}, {0, 1, 2}},
        {"NaN in the old list", {0, kNaN, 2}, {0, 1, 2}},
        {"NaN in the new list", {0, 1, 2}, {0, kNaN, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> out = List({42});
        EXPECT_FALSE(MapParameters(List(c.before), List(c.after), List({0.5}), out));
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out[0], 42);
        KAM_ObjectArray<KAM_Point2d> points, input;
        points.Append(KAM_Point2d(42, 42));
        input.Append(KAM_Point2d(0.5, 0.5));
        EXPECT_FALSE(MapParameters2d(List(c.before), List({0, 1}), List(c.after), List({0, 2}), input, points));
        ASSERT_EQ(points.GetCount(), 1);
        EXPECT_EQ(points[0], KAM_Point2d(42, 42));
    }
    // Nothing to map: an empty input gives an empty output, whatever the lists.
    KAM_Array<double> out = List({42});
    EXPECT_TRUE(MapParameters(List({0}), List({1}), KAM_Array<double>(), out));
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(ParameterMap, PlaneMapTakesEachCoordinateThroughItsOwnLists) {
    const KAM_Array<double> oldU = List({0, 1, 3}), newU = List({0, 2, 3});
    const KAM_Array<double> oldV = List({-1, 1}), newV = List({0, 10});
    KAM_ObjectArray<KAM_Point2d> input, out;
    input.Append(KAM_Point2d(0.5, 0));
    input.Append(KAM_Point2d(2, 1));
    ASSERT_TRUE(MapParameters2d(oldU, oldV, newU, newV, input, out));
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_NEAR(out[0].x, 1, 1e-15);
    EXPECT_NEAR(out[0].y, 5, 1e-14);
    EXPECT_NEAR(out[1].x, 2.5, 1e-15);
    EXPECT_NEAR(out[1].y, 10, 1e-14);
    // v lists that are one object copy v; here v = 7 lies outside them and survives.
    input[0] = KAM_Point2d(0.5, 7);
    ASSERT_TRUE(MapParameters2d(oldU, oldV, newU, oldV, input, out));
    EXPECT_NEAR(out[0].x, 1, 1e-15);
    EXPECT_EQ(out[0].y, 7);
}

}  // namespace
