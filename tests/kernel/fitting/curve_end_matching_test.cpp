// Tests of the matching of curve ends: directions of open sections and seams of closed ones.
#include "kernel/fitting/curve_end_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/point2d.h"
#include "tests/support/nurbs_builders.h"

namespace {

// A rational quadratic circle of 4 quarter spans (knots at every quarter turn) about centre in the
// plane tilted about the x axis, starting at angle `start` (a multiple of 45 degrees), running
// counter-clockwise about the plane normal unless clockwise.
KAM_NurbsCurve3d_ptr Circle(const KAM_Point3d& centre, double radius, int startEighths, bool clockwise,
                            double tilt = 0.0) {
    std::vector<KAM_Point3d> p;
    std::vector<double> w;
    for (int i = 0; i <= 8; ++i) {
        const double a = (clockwise ? -1 : 1) * (startEighths + i) * KAM_PI / 4;
        const double r = i % 2 ? radius * std::sqrt(2.0) : radius;
        const double x = r * std::cos(a), y = r * std::sin(a);
        p.push_back(centre + KAM_Point3d(x, y * std::cos(tilt), y * std::sin(tilt)));
        w.push_back(i % 2 ? std::sqrt(0.5) : 1.0);
    }
    return Nurbs(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, p, w);
}

KAM_NurbsCurve3d_ptr Open(const std::vector<KAM_Point3d>& p) { return Nurbs(3, ClampedKnots(3, int(p.size()) - 3), p); }

KAM_ObjectArray<KAM_Curve3d_ptr> List3d(const std::vector<KAM_NurbsCurve3d_ptr>& curves) {
    KAM_ObjectArray<KAM_Curve3d_ptr> list;
    for (const auto& c : curves) list.Append(KAM_Curve3d_ptr(c));
    return list;
}

std::vector<int> Flags(const KAM_Array<char>& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetCount(); ++i) v.push_back(a[i]);
    return v;
}

TEST(MatchCurveEnds, OpenCurvesRunLikeTheFirst) {
    const std::vector<KAM_Point3d> forward = {{0, 0, 0}, {1, 0.2, 0}, {2, -0.1, 0}, {3, 0.3, 0}, {4, 0, 0}};
    auto shifted = [&](double y, bool backwards) {
        std::vector<KAM_Point3d> p;
        for (const KAM_Point3d& q : forward) p.push_back(q + KAM_Point3d(0, y, 0.1 * y));
        if (backwards) std::reverse(p.begin(), p.end());
        return Open(p);
    };
    struct Case {
        const char* name;
        std::vector<bool> backwards;
        bool reference;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"two side by side, opposite", {false, true}, false, {0, 1}},
        {"three alternating", {false, true, false}, false, {0, 1, 0}},
        {"first runs backwards: it stays", {true, false, false}, false, {0, 1, 1}},
        {"alternating, by reference point", {false, true, false, true}, true, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KAM_NurbsCurve3d_ptr> curves;
        for (std::size_t i = 0; i < c.backwards.size(); ++i) curves.push_back(shifted(double(i), c.backwards[i]));
        const KAM_Point3d firstStart = curves[0]->PointAtStart();
        KAM_Array<char> reversed, moved;
        MatchCurveEnds(List3d(curves), reversed, moved, true, 0.1, false, KAM_ANGLE_TOLERANCE,
                       c.reference ? KAM_Point3d(-5, 0, 0) : KAM_UNSET_POINT);
        EXPECT_EQ(Flags(reversed), c.expected);
        EXPECT_EQ(Flags(moved), std::vector<int>(c.expected.size(), 0));
        EXPECT_EQ(curves[0]->PointAtStart(), firstStart);
        for (std::size_t i = 1; i < curves.size(); ++i) {
            const KAM_Point3d a = curves[i]->PointAtEnd() - curves[i]->PointAtStart();
            const KAM_Point3d b = curves[0]->PointAtEnd() - curves[0]->PointAtStart();
            EXPECT_GT(DotProduct3d(a, b), 0) << i;
        }
    }
}

// Concentric or stacked circles: afterwards each seam lies where the first one's does (same angle
// about the common axis, seam directions within 2 degrees) and all run the same way.
TEST(MatchCurveEnds, ClosedSeamsCorrespond) {
    struct Case {
        const char* name;
        double radius;
        int startEighths;
        bool clockwise;
        KAM_Point3d centre;
        double tilt;
        bool keepKnots;
        int expectedReversed, expectedMoved;
    };
    const Case cases[] = {
        {"concentric, seam opposite", 2.0, 4, false, {0, 0, 0}, 0.0, true, 0, 1},
        {"concentric, seam a quarter on", 0.5, 2, false, {0, 0, 0}, 0.0, true, 0, 1},
        {"concentric, opposite sense", 2.0, 4, true, {0, 0, 0}, 0.0, true, 1, 1},
        {"stacked above, seam three quarters on", 1.0, 6, false, {0, 0, 3}, 0.0, true, 0, 1},
        {"stacked and tilted, opposite sense", 1.5, 4, true, {0.2, 0, 2}, 0.3, true, 1, 1},
        {"concentric, seams already together", 3.0, 0, false, {0, 0, 0}, 0.0, true, 0, 0},
        {"seam between knots, knots not kept", 2.0, 3, false, {0, 0, 0}, 0.0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr first = Circle({0, 0, 0}, 1.0, 0, false);
        KAM_NurbsCurve3d_ptr second = Circle(c.centre, c.radius, c.startEighths, c.clockwise, c.tilt);
        KAM_Array<char> reversed, moved;
        MatchCurveEnds(List3d({first, second}), reversed, moved, c.keepKnots, 0.1, false, KAM_ANGLE_TOLERANCE,
                       KAM_UNSET_POINT);
        EXPECT_EQ(Flags(reversed), (std::vector<int>{0, c.expectedReversed}));
        EXPECT_EQ(Flags(moved), (std::vector<int>{0, c.expectedMoved}));
        ASSERT_TRUE(second->IsValid());
        EXPECT_TRUE(second->IsClosed(1e-9));
        const KAM_Point3d s1 = first->PointAtStart(), s2 = second->PointAtStart() - c.centre;
        const double angle = std::atan2(s2.y / std::cos(c.tilt), s2.x) - std::atan2(s1.y, s1.x);
        EXPECT_NEAR(std::remainder(angle, KAM_TWO_PI), 0.0, 1e-9);
        const KAM_Point3d t1 = first->TangentAt(first->Domain().t0, 1), t2 = second->TangentAt(second->Domain().t0, 1);
        EXPECT_LE(AngleBetween3d(t1, t2), c.tilt + 0.03490658503988659);
        // The point set stays a circle of the same size about the same centre.
        for (int k = 0; k < 16; ++k) {
            const double t = second->Domain().ParameterAt(k / 16.0);
            EXPECT_NEAR((second->PointAt(t, 0) - c.centre).Length(), c.radius, 1e-12);
        }
    }
}

TEST(MatchCurveEnds, ReferencePointMovesTheSeamsFirst) {
    // Circles about (3, 0, z) starting at angle 90 degrees: the knot at 180 degrees, (2, 0, z), is
    // nearer the origin than the seam.
    std::vector<KAM_NurbsCurve3d_ptr> curves = {Circle({3, 0, 0}, 1, 2, false), Circle({3, 0, 1}, 1, 2, false)};
    KAM_ObjectArray<KAM_Geometry_ptr> geometry;
    for (const auto& c : curves) geometry.Append(KAM_Geometry_ptr(c));
    KAM_Array<char> reversed, moved;
    MatchCurveEndsOfCurves(geometry, reversed, moved, 0.1, KAM_ANGLE_TOLERANCE);
    EXPECT_EQ(Flags(moved), (std::vector<int>{1, 1}));
    EXPECT_EQ(Flags(reversed), (std::vector<int>{0, 0}));
    EXPECT_LE((curves[0]->PointAtStart() - KAM_Point3d(2, 0, 0)).Length(), 1e-12);
    EXPECT_LE((curves[1]->PointAtStart() - KAM_Point3d(2, 0, 1)).Length(), 1e-12);
}

TEST(MatchCurveEnds, ShortListsAndOtherKinds) {
    KAM_NurbsCurve3d_ptr circle = Circle({0, 0, 0}, 1, 2, false);
    const KAM_Point3d start = circle->PointAtStart();
    KAM_Array<char> reversed, moved;
    reversed.Append(1);
    reversed.Append(1);
    MatchCurveEnds(List3d({circle}), reversed, moved, true, 0.1, false, KAM_ANGLE_TOLERANCE, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(Flags(reversed), std::vector<int>{0});
    EXPECT_EQ(Flags(moved), std::vector<int>{0});
    EXPECT_EQ(circle->PointAtStart(), start);

    // A member that is no curve becomes an empty pointer and is left alone.
    KAM_ObjectArray<KAM_Geometry_ptr> geometry;
    geometry.Append(KAM_Geometry_ptr(Open({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}})));
    geometry.Append(KAM_Geometry_ptr());
    geometry.Append(KAM_Geometry_ptr(Open({{3, 1, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}})));
    MatchCurveEndsWithCondition(geometry, reversed, moved, true, 0.1, KAM_ANGLE_TOLERANCE);
    EXPECT_EQ(Flags(reversed), (std::vector<int>{0, 0, 1}));
}

TEST(ClosedCurvePlane, MeanSeamAndOrientedNormal) {
    struct Case {
        const char* name;
        bool clockwise;
        double tilt;
    };
    for (const Case& c :
         {Case{"counter-clockwise", false, 0.0}, Case{"clockwise", true, 0.0}, Case{"tilted", false, 0.7}}) {
        SCOPED_TRACE(c.name);
        const KAM_Point3d centre(1, 2, 3);
        KAM_NurbsCurve3d_ptr circle = Circle(centre, 2, 1, c.clockwise, c.tilt);
        KAM_Point3d m, s, n;
        ASSERT_TRUE(ClosedCurvePlane(circle, m, s, n));
        EXPECT_LE((m - centre).Length(), 1e-12);
        EXPECT_LE((s - circle->PointAtStart()).Length(), 1e-15);
        const KAM_Point3d expected = KAM_Point3d(0, -std::sin(c.tilt), std::cos(c.tilt)) * (c.clockwise ? -1.0 : 1.0);
        EXPECT_LE((n - expected).Length(), 1e-12);
    }
    KAM_Point3d m(7, 7, 7), s = m, n = m;
    EXPECT_FALSE(ClosedCurvePlane(Open({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), m, s, n));
    EXPECT_EQ(m, KAM_Point3d(7, 7, 7));
    EXPECT_FALSE(ClosedCurvePlane(KAM_Curve3d_ptr(), m, s, n));
}

}  // namespace
