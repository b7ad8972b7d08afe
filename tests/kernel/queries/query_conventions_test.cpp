// Tests of the query conventions: smooth spans of each kind, sample windows, end flags and sides.
#include <gtest/gtest.h>

#include "kernel/base/line.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// A cubic over [0, 4] with a triple knot at 2 whose control polygon turns there: a kink at 2.
// Knots 1 and 3 are simple, so the smooth pieces are [0, 2] and [2, 4].
KAM_NurbsCurve3d_ptr KinkedCubic() {
    return MakeCurve3d(
        3, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4},
        {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 2, 0}, {5, 2, 1}, {6, 0, 1}, {7, 1, 1}, {8, 0, 0}});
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
        3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    const KAM_Curve3d_ptr polyline = MakeCurve3d(1, {0, 1, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    const KAM_Curve3d_ptr collinear = MakeCurve3d(1, {0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const Case cases[] = {
        {"smooth several spans",
         MakeCurve3d(3, ClampedKnots(3, 5),
                     {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {5, 1, 0}, {6, 0, 1}, {7, 1, 0}}),
         2.5,
         {0, 5}},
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
    const Case cases[] = {{0.0, 1, {0, 1}}, {7.0, 1, {6, 7}}, {3.5, 1, {2, 5}},  {3.0, 1, {2, 4}},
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
    EXPECT_EQ(DomainEndFlag(d, 2.0), KAM_NOT_DOMAIN_END);
    EXPECT_EQ(DomainEndFlag(KAM_Interval(), 1.0), KAM_NOT_DOMAIN_END);
    EXPECT_EQ(WindowSide(d, 1.0), 1);
    EXPECT_EQ(WindowSide(d, 2.0), 0);
    EXPECT_EQ(WindowSide(d, 3.0), 0);
}

TEST(SurfaceSpanAtParameter, FollowsTheDiscontinuitiesOfEachKind) {
    // S(u, v) = a(u) + b(v) as a tensor-product net, both from the kinked cubic: kinks at u = 2
    // and v = 2, simple knots at 1 and 3 that join smoothly.
    KAM_NurbsCurve3d_ptr kinked = MakeCurve3d(
        3, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4},
        {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 2, 0}, {5, 2, 1}, {6, 0, 1}, {7, 1, 1}, {8, 0, 0}});
    const int n = kinked->Count();
    KAM_NurbsSurface_ptr nurbs;
    nurbs = new KAM_NurbsSurface(3, 3, n, n, false);
    ASSERT_TRUE(nurbs->Knots(0).SetKnots(kinked->Engine().Knots().Knots(), kinked->Engine().Knots().KnotCount()));
    ASSERT_TRUE(nurbs->Knots(1).SetKnots(kinked->Engine().Knots().Knots(), kinked->Engine().Knots().KnotCount()));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            KAM_Point3d a, b;
            ASSERT_TRUE(kinked->GetCV(i, a));
            ASSERT_TRUE(kinked->GetCV(j, b));
            ASSERT_TRUE(nurbs->SetCV(i, j, KAM_Point3d(a.x, b.x, a.y + b.y)));
        }
    ASSERT_TRUE(nurbs->IsValid());

    // The sum of the kinked cubic in u and a straight line in v.
    KAM_SumSurface_ptr sum;
    sum = new KAM_SumSurface();
    sum->SetCurve1(KAM_Curve3d_ptr(kinked));
    sum->SetCurve2(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 5}, {{0, 0, 0}, {0, 0, 3}})));
    sum->m_basePoint = {0, 0, 0};
    ASSERT_TRUE(sum->IsValid());
    KAM_SumSurface_ptr sumTransposed;
    sumTransposed = new KAM_SumSurface(*sum);
    ASSERT_TRUE(sumTransposed->Transpose());

    // The kinked cubic moved off the axis and turned a quarter turn about it.
    KAM_NurbsCurve3d_ptr profile = MakeCurve3d(
        3, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4},
        {{10, 0, 0}, {11, 0, 1}, {12, 0, 1}, {13, 0, 0}, {14, 0, 2}, {15, 0, 2}, {16, 0, 0}, {17, 0, 1}, {18, 0, 0}});
    KAM_RevolutionSurface_ptr revolution;
    revolution = new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), KAM_Line(), 0.0, KAM_PI / 2);
    ASSERT_TRUE(revolution->IsValid());
    KAM_RevolutionSurface_ptr revolutionTransposed;
    revolutionTransposed = new KAM_RevolutionSurface(*revolution);
    ASSERT_TRUE(revolutionTransposed->Transpose());

    // The same profile swept with a rise, over a unit angle domain.
    KAM_HelixSurface_ptr helix;
    helix = new KAM_HelixSurface(KAM_Curve3d_ptr(profile), KAM_Line(), 0.5, 0.0, KAM_PI / 2);
    ASSERT_TRUE(helix->SetDomain(0, {0, 1}));
    KAM_HelixSurface_ptr helixTransposed;
    helixTransposed = new KAM_HelixSurface(*helix);
    ASSERT_TRUE(helixTransposed->Transpose());

    struct Case {
        const char* name;
        KAM_Surface_ptr surface;
        double u, v;
        KAM_Interval expectedU, expectedV;
    };
    const KAM_Interval angles(0, KAM_PI / 2);
    const Case cases[] = {
        {"NURBS, before and after the kinks", nurbs, 0.5, 3.5, {0, 2}, {2, 4}},
        {"NURBS, at the kinks: the spans above", nurbs, 2.0, 2.0, {2, 4}, {2, 4}},
        {"NURBS, at the ends", nurbs, 4.0, 0.0, {2, 4}, {0, 2}},
        {"NURBS, outside in u only", nurbs, 4.5, 1.0, {U, U}, {0, 2}},
        {"sum", sum, 3.0, 1.0, {2, 4}, {0, 5}},
        {"sum transposed", sumTransposed, 1.0, 3.0, {0, 5}, {2, 4}},
        {"revolution: angle in u", revolution, 0.3, 1.0, angles, {0, 2}},
        {"revolution transposed: profile in u", revolutionTransposed, 3.0, 0.3, {2, 4}, angles},
        {"helix: angle in u", helix, 0.3, 2.0, {0, 1}, {2, 4}},
        {"helix transposed: profile in u", helixTransposed, 1.5, 0.3, {0, 2}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Interval box[2];
        SurfaceSpanAtParameter(c.surface, c.u, c.v, box);
        EXPECT_EQ(box[0].t0, c.expectedU.t0);
        EXPECT_EQ(box[0].t1, c.expectedU.t1);
        EXPECT_EQ(box[1].t0, c.expectedV.t0);
        EXPECT_EQ(box[1].t1, c.expectedV.t1);
    }
}
