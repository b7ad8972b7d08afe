#include <gtest/gtest.h>

#include "kernel/queries/query_conventions.h"
#include "tests/kernel/queries/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// A cubic over [0, 4] with a triple knot at 2 whose control polygon turns there: a kink at 2.
// Knots 1 and 3 are simple, so the smooth pieces are [0, 2] and [2, 4].
KAM_NurbsCurve3d_ptr KinkedCubic() {
    return MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4},
                       {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 2, 0}, {5, 2, 1}, {6, 0, 1}, {7, 1, 1}});
}

}  // namespace

TEST(CurveSpanAtParameter, StopsOnlyAtDiscontinuities) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr curve;
        double t;
        KAM_Interval expected;
    };
    // A triple knot where the control polygon runs straight on with equal spacing joins smoothly.
    const KAM_Curve3d_ptr straightTriple = MakeCurve3d(
        3, {0, 0, 0, 1, 1, 1, 2, 2, 2},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    const KAM_Curve3d_ptr polyline = MakeCurve3d(1, {0, 1, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    const KAM_Curve3d_ptr collinear = MakeCurve3d(1, {0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const Case cases[] = {
        {"smooth several spans", MakeCurve3d(3, ClampedKnots(3, 5), {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1},
                                                                     {4, 0, 0}, {5, 1, 0}, {6, 0, 1}, {7, 1, 0}}),
         2.5, {0, 5}},
        {"before the kink", KinkedCubic(), 0.5, {0, 2}},
        {"after the kink, over a simple knot", KinkedCubic(), 3.5, {2, 4}},
        {"at the kink: the span above", KinkedCubic(), 2.0, {2, 4}},
        {"at the domain end: the last span", KinkedCubic(), 4.0, {2, 4}},
        {"at the domain start", KinkedCubic(), 0.0, {0, 2}},
        {"straight triple knot", straightTriple, 1.5, {0, 2}},
        {"polyline corner", polyline, 1.5, {1, 2}},
        {"collinear polyline vertex with equal speed", collinear, 0.5, {0, 2}},
        {"outside the domain", KinkedCubic(), 4.5, {U, U}},
        {"NaN", KinkedCubic(), kNaN, {U, U}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Interval w;
        CurveSpanAtParameter(c.curve, c.t, w);
        EXPECT_EQ(w.t0, c.expected.t0);
        EXPECT_EQ(w.t1, c.expected.t1);
    }
}

TEST(CurveSpanAtParameter, ClampsAndCoversEveryDimension) {
    KAM_Interval w;
    const KAM_Interval clamp(0.5, 1.5);
    CurveSpanAtParameter(*KinkedCubic(), 1.0, w, &clamp);
    EXPECT_EQ(w, KAM_Interval(0.5, 1.5));

    const KAM_Curve2d_ptr plane = MakeCurve2d(2, {0, 0, 1, 1, 2, 2}, {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 0}});
    CurveSpanAtParameter(plane, 0.5, w);
    EXPECT_EQ(w, KAM_Interval(0, 1));
    CurveSpanAtParameter(plane, 1.5, w);
    EXPECT_EQ(w, KAM_Interval(1, 2));

    // A law turns back at 1 and 2; its change of slope at 3 alone is no turn.
    const KAM_Curve1d_ptr law = MakeCurve1d(1, {0, 1, 2, 3, 4}, {0, 3, 1, 4, 9});
    CurveSpanAtParameter(law, 2.5, w);
    EXPECT_EQ(w, KAM_Interval(2, 4));
    CurveSpanAtParameter(law, 1.5, w);
    EXPECT_EQ(w, KAM_Interval(1, 2));

    CurveSpanAtParameter(KAM_Curve3d_ptr(), 0.5, w);
    EXPECT_FALSE(w.IsSet());
}

TEST(ParameterWindows, FromFractionalSamplePositions) {
    const KAM_Array<double> p = List<double>({0, 1, 2, 3, 4, 5, 6, 7});
    struct Case {
        double s;
        int a;
        KAM_Interval expected;
    };
    const Case cases[] = {{0.0, 1, {0, 1}}, {7.0, 1, {6, 7}}, {3.5, 1, {2, 5}}, {3.0, 1, {2, 4}},
                          {3.5, 2, {1, 6}}, {0.5, 3, {0, 4}}, {kNaN, 1, {U, U}}, {U, 1, {U, U}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(ParameterWindowAtSample(p, c.s, c.a), c.expected);
    }
    EXPECT_EQ(ParameterWindowAtSampleIndex(p, 0), KAM_Interval(0, 1));
    EXPECT_EQ(ParameterWindowAtSampleIndex(p, 4), KAM_Interval(3, 5));
    EXPECT_EQ(ParameterWindowAtSampleIndex(p, 7), KAM_Interval(6, 7));
    EXPECT_FALSE(ParameterWindowAtSample(KAM_Array<double>(), 0.0, 1).IsSet());
    EXPECT_FALSE(ParameterWindowAtSampleIndex(KAM_Array<double>(), 0).IsSet());
}

TEST(ParameterWindows, ParameterAtSamplePosition) {
    const KAM_Array<double> p = List<double>({0, 2, 3, 7});
    EXPECT_EQ(ParameterAtSamplePosition(p, 0.0), 0.0);
    EXPECT_EQ(ParameterAtSamplePosition(p, 1.25), 2.25);
    EXPECT_EQ(ParameterAtSamplePosition(p, 2.5), 5.0);
    // The last sample itself, without reading past the list.
    EXPECT_EQ(ParameterAtSamplePosition(p, 3.0), 7.0);
    EXPECT_EQ(ParameterAtSamplePosition(p, 3.5), U);
    EXPECT_EQ(ParameterAtSamplePosition(p, -0.5), U);
    EXPECT_EQ(ParameterAtSamplePosition(p, kNaN), U);
}

TEST(QueryConventions, EndFlagsAndSides) {
    const KAM_Interval d(1, 3);
    EXPECT_EQ(DomainEndFlag(d, 1.0), 0);
    EXPECT_EQ(DomainEndFlag(d, 3.0), 1);
    EXPECT_EQ(DomainEndFlag(d, 2.0), -1);
    EXPECT_EQ(DomainEndFlag(KAM_Interval(), 1.0), -1);
    EXPECT_EQ(WindowSide(d, 1.0), 1);
    EXPECT_EQ(WindowSide(d, 2.0), 0);
    EXPECT_EQ(WindowSide(d, 3.0), 0);
}
