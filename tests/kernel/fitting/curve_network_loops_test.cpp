// Loops of a curve network: the walk along crossings, knot snapping and the corner splitting.
#include "kernel/fitting/curve_network_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_test::MakeCurve3d;

// A cubic through the two ends, bowed sideways by `bow` in z so that crossings are not straight.
KAM_Curve3d_ptr Bowed(const KAM_Point3d& a, const KAM_Point3d& b, double bow) {
    const KAM_Point3d lift(0.0, 0.0, bow);
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                       {a, (2.0 / 3.0) * a + (1.0 / 3.0) * b + lift, (1.0 / 3.0) * a + (2.0 / 3.0) * b + lift, b});
}

using Loops = KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>>;

// Each member ends where the next starts, the last where the first starts.
void ExpectClosed(const KAM_ObjectArray<KAM_Curve3d_ptr>& loop, double gap) {
    const int n = loop.GetCount();
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(loop[i]);
        EXPECT_LE((loop[i]->PointAtEnd() - loop[(i + 1) % n]->PointAtStart()).Length(), gap) << "member " << i;
    }
}

TEST(CurveNetworkLoops, HashPatternGivesTheMiddleCell) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    KAM_CurveConnectOperator op;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        // Two rails along x at y = 0 and y = 1, crossed by two rungs along y at x = 0 and x = 2; the
        // rails lie in z = 0 and the rungs bow up and down through it, so each pair crosses once.
        std::vector<double> j(8);
        for (double& v : j) v = jitter(rng);
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(MakeCurve3d(1, {0, 1}, {{-1.0, j[0], 0.0}, {3.0, j[1], 0.0}}));
        curves.Append(MakeCurve3d(1, {0, 1}, {{3.0, 1.0 + j[2], 0.0}, {-1.0, 1.0 + j[3], 0.0}}));
        curves.Append(MakeCurve3d(1, {0, 1}, {{j[4], -1.0, 0.0}, {j[5], 2.0, 0.0}}));
        curves.Append(MakeCurve3d(1, {0, 1}, {{2.0 + j[6], 2.0, 0.0}, {2.0 + j[7], -1.0, 0.0}}));
        Loops loops;
        ExtractNetworkLoops(op, curves, loops);
        ASSERT_EQ(loops.GetCount(), 1);
        const KAM_ObjectArray<KAM_Curve3d_ptr>& loop = *loops[0];
        ASSERT_EQ(loop.GetCount(), 4);
        ExpectClosed(loop, op.m_gapTolerance);
        // Every piece lies between two crossings: inside the square spanned by the rungs and rails.
        for (int i = 0; i < 4; ++i) {
            for (const KAM_Curve3d_ptr& input : curves) EXPECT_NE(loop[i].RawObject(), input.RawObject());
            const KAM_Point3d s = loop[i]->PointAtStart(), e = loop[i]->PointAtEnd();
            for (const KAM_Point3d& p : {s, e}) {
                EXPECT_GT(p.x, -0.3);
                EXPECT_LT(p.x, 2.3);
                EXPECT_GT(p.y, -0.3);
                EXPECT_LT(p.y, 1.3);
            }
        }
        // The inputs keep their domains.
        for (const KAM_Curve3d_ptr& input : curves) EXPECT_EQ(input->Domain(), KAM_Interval(0.0, 1.0));
    }
}

TEST(CurveNetworkLoops, TouchingRectangleUsesTheCurvesThemselves) {
    KAM_CurveConnectOperator op;
    const KAM_Point3d p0(0, 0, 0), p1(2, 0, 0), p2(2, 1, 0), p3(0, 1, 0);
    for (bool lastAgainst : {false, true}) {
        SCOPED_TRACE(lastAgainst ? "last side against the loop" : "all sides along the loop");
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(Bowed(p0, p1, 0.0));
        curves.Append(Bowed(p1, p2, 0.0));
        curves.Append(Bowed(p2, p3, 0.0));
        curves.Append(lastAgainst ? Bowed(p0, p3, 0.0) : Bowed(p3, p0, 0.0));
        Loops loops;
        ExtractNetworkLoops(op, curves, loops);
        ASSERT_EQ(loops.GetCount(), 1);
        const KAM_ObjectArray<KAM_Curve3d_ptr>& loop = *loops[0];
        ASSERT_EQ(loop.GetCount(), 4);
        ExpectClosed(loop, op.m_gapTolerance);
        int inputs = 0;
        for (const KAM_Curve3d_ptr& member : loop)
            for (const KAM_Curve3d_ptr& input : curves) inputs += member.RawObject() == input.RawObject() ? 1 : 0;
        // A side that must turn round is a reversed copy: the input keeps its direction.
        EXPECT_EQ(inputs, lastAgainst ? 3 : 4);
        EXPECT_NEAR3D(curves[3]->PointAtStart(), lastAgainst ? p0 : p3, 0.0);
    }
}

TEST(CurveNetworkLoops, ClosedAndLonelyCurvesStandAlone) {
    KAM_CurveConnectOperator op;
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    curves.Append(MakeCurve3d(1, {0, 1}, {{0, 5, 0}, {1, 5, 0}}));
    // Closed within the gap tolerance, and crossing the first segment: it is not intersected.
    curves.Append(MakeCurve3d(1, {0, 1, 2, 3}, {{0.5, 4, 0}, {0.7, 6, 0}, {0.3, 6, 0}, {0.5, 4.005, 0}}));
    Loops loops;
    ExtractNetworkLoops(op, curves, loops);
    ASSERT_EQ(loops.GetCount(), 2);
    EXPECT_EQ((*loops[0])[0].RawObject(), curves[1].RawObject());
    EXPECT_EQ((*loops[1])[0].RawObject(), curves[0].RawObject());
}

TEST(CurveNetworkLoops, CrossingsSnapToNearbyKnots) {
    // Rail along x with a knot at 0.5; the rung crosses at x = 0.5 + dx and has a knot at y = dy.
    struct Case {
        const char* name;
        double dx, dy;
        bool railSnaps, rungSnaps;
    };
    const Case cases[] = {{"both knots near", 3e-4, 3e-4, true, true},
                          {"only the rail's knot near", 3e-4, 1e-2, true, false},
                          {"only the rung's knot near", 1e-2, 3e-4, false, true},
                          {"no knot near", 1e-2, 1e-2, false, false}};
    KAM_CurveConnectOperator op;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(MakeCurve3d(1, {0, 0.5, 1}, {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}));
        const double x = 0.5 + c.dx;
        curves.Append(MakeCurve3d(1, {0, 1, 3}, {{x, -1, 0}, {x, c.dy, 0}, {x, 1, 0}}));
        Loops loops;
        ExtractNetworkLoops(op, curves, loops);
        // One crossing gives an open walk: the rail up to the crossing, then the rung beyond it.
        ASSERT_EQ(loops.GetCount(), 1);
        const KAM_ObjectArray<KAM_Curve3d_ptr>& loop = *loops[0];
        ASSERT_EQ(loop.GetCount(), 2);
        const double railEnd = loop[0]->Domain().t1;
        const double rungStart = loop[1]->Domain().t0;
        if (c.railSnaps)
            EXPECT_EQ(railEnd, 0.5);
        else
            EXPECT_NEAR(railEnd, x, 1e-9);
        if (c.rungSnaps)
            EXPECT_EQ(rungStart, 1.0);
        else
            EXPECT_NEAR(rungStart, 1.0 / (1.0 + c.dy), 1e-9);
    }
}

TEST(CurveNetworkLoops, CornersSplitCopiesAndKeepTheConnectedCurve) {
    struct Case {
        const char* name;
        double bendDegrees;
        int members;
    };
    const Case cases[] = {{"sharp corner", 30.0, 2}, {"slight bend", 2.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.bendDegrees * KAM_PI / 180.0;
        KAM_CurveConnectOperator op;
        op.m_connectedCurves.Append(MakeCurve3d(1, {0, 1, 2}, {{-1, 0, 0}, {0, 0, 0}, {std::cos(a), std::sin(a), 0}}));
        FindCurveLoops(op);
        ASSERT_EQ(op.m_curveLoops.GetCount(), 1);
        const KAM_ObjectArray<KAM_Curve3d_ptr>& loop = *op.m_curveLoops[0];
        ASSERT_EQ(loop.GetCount(), c.members);
        for (int i = 0; i + 1 < loop.GetCount(); ++i)
            EXPECT_NEAR3D(loop[i]->PointAtEnd(), loop[i + 1]->PointAtStart(), 1e-12);
        EXPECT_NEAR3D(loop[0]->PointAtStart(), KAM_Point3d(-1, 0, 0), 1e-12);
        // The connected curve is not trimmed by the split.
        EXPECT_EQ(op.ConnectedCurve()->Domain(), KAM_Interval(0.0, 2.0));
    }
}

TEST(CurveNetworkLoops, ClosedCurveWithSmoothSeamMovesItsSeamToTheCorners) {
    // A closed square polyline starting in the middle of a side: four corners, a smooth seam.
    KAM_CurveConnectOperator op;
    op.m_connectedCurves.Append(
        MakeCurve3d(1, {0, 1, 2, 3, 4, 5}, {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0.5, 0, 0}}));
    FindCurveLoops(op);
    ASSERT_EQ(op.m_curveLoops.GetCount(), 1);
    const KAM_ObjectArray<KAM_Curve3d_ptr>& loop = *op.m_curveLoops[0];
    ASSERT_EQ(loop.GetCount(), 4);
    ExpectClosed(loop, 1e-12);
    // Every member runs from corner to corner.
    for (const KAM_Curve3d_ptr& member : loop) {
        const KAM_Point3d s = member->PointAtStart();
        EXPECT_TRUE((std::fabs(s.x) < 1e-12 || std::fabs(s.x - 1) < 1e-12) &&
                    (std::fabs(s.y) < 1e-12 || std::fabs(s.y - 1) < 1e-12));
        EXPECT_NEAR((member->PointAtEnd() - s).Length(), 1.0, 1e-12);
    }
    EXPECT_EQ(op.ConnectedCurve()->Domain(), KAM_Interval(0.0, 5.0));
    EXPECT_NEAR3D(op.ConnectedCurve()->PointAtStart(), KAM_Point3d(0.5, 0, 0), 0.0);
}

}  // namespace

namespace {

TEST(CurveNetworkLoops, StripLoopsSplitCopiesAtCorners) {
    struct Case {
        const char* name;
        std::vector<double> knots;
        std::vector<KAM_Point3d> points;
        int members;
    };
    const Case cases[] = {
        {"open, one sharp corner", {0, 1, 2}, {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 2},
        {"open, slight bend", {0, 1, 2}, {{-1, 0, 0}, {0, 0, 0}, {1, 0.02, 0}}, 1},
        {"closed square, smooth seam",
         {0, 1, 2, 3, 4, 5},
         {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0.5, 0, 0}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveConnectOperator op;
        const KAM_Curve3d_ptr curve = MakeCurve3d(1, c.knots, c.points);
        op.m_connectedStrips.Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, {0, 0, 1})));
        const KAM_Interval before = op.m_connectedStrips[0]->Domain();
        FindStripLoops(op);
        ASSERT_EQ(op.m_stripLoops.GetCount(), 1);
        const KAM_ObjectArray<KAM_Strip_ptr>& loop = *op.m_stripLoops[0];
        ASSERT_EQ(loop.GetCount(), c.members);
        for (int i = 0; i + 1 < loop.GetCount(); ++i) {
            ASSERT_TRUE(loop[i]);
            EXPECT_NEAR3D(loop[i]->PointAtEnd(), loop[i + 1]->PointAtStart(), 1e-9);
        }
        // The connected strip keeps its whole domain.
        EXPECT_EQ(op.m_connectedStrips[0]->Domain(), before);
    }
}

}  // namespace
