// Tests of KAM_Interval: ends, inclusion, union with direction, parameter round trips and clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "kernel/base/interval.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;
static_assert(std::is_trivially_copyable_v<KAM_Interval>);

TEST(Interval, EndsAndMeasures) {
    struct Case {
        const char* name;
        KAM_Interval i;
        double min, max, mid, length;
    };
    const Case cases[] = {
        {"rising", {2, 6}, 2, 6, 4, 4},          {"falling", {5, 2}, 2, 5, 3.5, 3},
        {"degenerate", {4, 4}, 4, 4, 4, 0},      {"upper end unset", {5, U}, 5, U, U, U},
        {"lower end unset", {U, 2}, U, 2, U, U}, {"made without values", {}, U, U, U, U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.i.Min(), c.min);
        EXPECT_EQ(c.i.Max(), c.max);
        EXPECT_EQ(c.i.Mid(), c.mid);
        EXPECT_EQ(c.i.Length(), c.length);
    }
    const KAM_Interval i(5, 2);
    EXPECT_EQ(i[0u], 5);
    EXPECT_EQ(i[1u], 2);
    EXPECT_EQ(i[2u], U);
}

TEST(Interval, Includes) {
    struct Case {
        const char* name;
        KAM_Interval i;
        double t;
        bool closed, open;
    };
    const Case cases[] = {
        {"inside", {0, 1}, 0.5, true, true},           {"at an end", {0, 1}, 1, true, false},
        {"falling, inside", {1, 0}, 0.25, true, true}, {"outside", {0, 1}, 1.5, false, false},
        {"degenerate", {2, 2}, 2, true, false},        {"unset t", {0, 1}, U, false, false},
        {"unset end", {0, U}, 0.5, false, false},      {"NaN t", {0, 1}, std::nan(""), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.i.Includes(c.t, false), c.closed);
        EXPECT_EQ(c.i.Includes(c.t, true), c.open);
    }
    const KAM_Interval i(0, 1);
    EXPECT_TRUE(i.IncludesWithTolerance(1.05, 0.1));
    EXPECT_FALSE(i.IncludesWithTolerance(-0.2, 0.1));
    EXPECT_FALSE(i.IncludesWithTolerance(U, 1e300));
    EXPECT_TRUE(i.Includes(KAM_Interval(1, 0), false));
    EXPECT_FALSE(i.Includes(KAM_Interval(1, 0), true));
    EXPECT_TRUE(i.Includes(KAM_Interval(0.75, 0.25), true));
    EXPECT_TRUE(KAM_Interval(0, 1).Overlaps({1, 2}));
    EXPECT_FALSE(KAM_Interval(0, 1).Overlaps({2, 1.5}));
    EXPECT_TRUE(KAM_Interval(3, 0).Overlaps({2, 10}));
    EXPECT_FALSE(KAM_Interval(0, 1).Overlaps({U, 0.5}));
}

TEST(Interval, UnionKeepsDirection) {
    struct Case {
        const char* name;
        KAM_Interval i;
        double t;
        KAM_Interval want;
        bool changed;
    };
    const Case cases[] = {
        {"unset grows to a point", {}, 3, {3, 3}, true}, {"one end unset", {1, U}, 3, {3, 3}, true},
        {"falling, inside", {5, 2}, 3, {5, 2}, false},   {"falling, above", {5, 2}, 7, {7, 2}, true},
        {"falling, below", {5, 2}, 1, {5, 1}, true},     {"rising, below", {2, 5}, 1, {1, 5}, true},
        {"rising, above", {2, 5}, 7, {2, 7}, true},      {"degenerate, above", {2, 2}, 3, {2, 3}, true},
        {"unset t", {2, 5}, U, {2, 5}, false},           {"NaN t", {}, std::nan(""), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Interval i = c.i;
        EXPECT_EQ(i.Union(c.t), c.changed);
        EXPECT_EQ(i, c.want);
    }
}

TEST(Interval, ParameterRoundTrip) {
    const KAM_Interval domains[] = {{2, 6}, {6, 2}, {-1e-3, 1e-3}, {0, 1}};
    for (const KAM_Interval& d : domains) {
        for (double s : {-0.5, 0.0, 0.125, 0.5, 0.9, 1.0, 1.5}) {
            const double t = d.ParameterAt(s);
            EXPECT_NEAR(d.NormalizedParameterAt(t), s, 1e-14) << d.t0 << " " << d.t1 << " " << s;
        }
    }
    EXPECT_EQ(KAM_Interval(4, 4).NormalizedParameterAt(4), 4);
    EXPECT_EQ(KAM_Interval(2, 6).NormalizedParameterAt(4), 0.5);
    EXPECT_EQ(KAM_Interval(6, 2).NormalizedParameterAt(4), 0.5);
    EXPECT_EQ(KAM_Interval(6, 2).NormalizedParameterAt(6), 0);
    EXPECT_EQ(KAM_Interval(6, 2).NormalizedParameterAt(2), 1);
    EXPECT_EQ(KAM_Interval(6, 2).NormalizedParameterAt(U), U);
    EXPECT_EQ(KAM_Interval(6, U).ParameterAt(0.5), U);
    EXPECT_EQ(KAM_Interval(6, 2).ParameterAt(U), U);
}

TEST(Interval, Clamp) {
    struct Case {
        KAM_Interval i;
        double t, want;
    };
    const Case cases[] = {
        {{0, 1}, -1, 0},
        {{0, 1}, 2, 1},
        {{1, 0}, 2, 1},
        {{1, 0}, 0.5, 0.5},
        // An unset parameter stays unset rather than becoming an end of the domain.
        {{0, 1}, U, U},
    };
    for (const Case& c : cases) {
        double t = c.t;
        c.i.Clamp(t);
        EXPECT_EQ(t, c.want);
    }
}

}  // namespace
