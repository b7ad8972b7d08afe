// The boundary-curve patch builder on host curves: every surface measured against its four
// boundaries by brute force (41 stations and every span middle, both ways), boundaries of straight
// inputs against those inputs, corners against their closed forms, and the gap of curves that do
// not cross against their closest approach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/geometry/analysis_geometry_startup.h"
#include "commands/patches/patch_from_curves_builder.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/commands/patches/patch_from_curves_fixtures.h"

namespace {

using namespace patch_fixtures;

constexpr double kBound = 1e-6;

// The closest approach of curves that do not cross is measured by the analysis layer's deviation.
const bool kAnalysisGeometry = (InitializeAnalysisGeometry(), true);

ON_3dPoint P(double x, double y, double z = 0.0) { return ON_3dPoint(x, y, z); }

std::vector<const ON_NurbsCurve*> Boundaries(const KAM_PatchFromCurvesBuilder& b) {
    return {&b.Boundary(0), &b.Boundary(1), &b.Boundary(2), &b.Boundary(3)};
}

// The distance of p from the nearest of the surface's four corners.
double ToNearestCorner(const ON_NurbsSurface& s, const ON_3dPoint& p) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    double d = 1e300;
    for (double a : {u.Min(), u.Max()})
        for (double b : {v.Min(), v.Max()}) d = std::min(d, p.DistanceTo(s.PointAt(a, b)));
    return d;
}

TEST(PatchFromCurvesBuilder, TwoCrossingLinesFrameTheSquareOfTheirTranslates) {
    const ON_NurbsCurve a = Line(P(-1, 0), P(1, 0)), b = Line(P(0, -1), P(0, 1));
    KAM_PatchFromCurvesBuilder builder(&a, &b, nullptr, nullptr, 1.0, 3, 2);
    builder.Build();
    ASSERT_TRUE(builder.SurfaceMade());
    ASSERT_TRUE(builder.Result());
    EXPECT_FALSE(builder.Ruled());
    EXPECT_EQ(builder.CurveCount(), 4);
    EXPECT_FALSE(builder.GapRecorded());
    // The corners start A + start B - X and so on, X the crossing (the origin).
    const ON_3dPoint a0 = a.PointAtStart(), a1 = a.PointAtEnd(), b0 = b.PointAtStart(), b1 = b.PointAtEnd();
    const ON_3dVector x(0, 0, 0);
    struct Run {
        int boundary;
        ON_3dPoint from, to;
    };
    for (const Run& r :
         {Run{0, a0 + (b0 - P(0, 0)) - x, a1 + (b0 - P(0, 0))}, Run{1, a1 + (b0 - P(0, 0)), a1 + (b1 - P(0, 0))},
          Run{2, a0 + (b1 - P(0, 0)), a1 + (b1 - P(0, 0))}, Run{3, a0 + (b0 - P(0, 0)), a0 + (b1 - P(0, 0))}}) {
        EXPECT_LT(builder.Boundary(r.boundary).PointAtStart().DistanceTo(r.from), 1e-12) << r.boundary;
        EXPECT_LT(builder.Boundary(r.boundary).PointAtEnd().DistanceTo(r.to), 1e-12) << r.boundary;
    }
    // Copies of A take the V minimum, copies of B the U minimum.
    EXPECT_EQ(builder.Boundary(0).Degree(), 2);
    EXPECT_EQ(builder.Boundary(1).Degree(), 3);
    const ON_NurbsSurface& s = *builder.Result();
    for (const ON_3dPoint& c : {P(-1, -1), P(1, -1), P(1, 1), P(-1, 1)}) EXPECT_LT(ToNearestCorner(s, c), 1e-9);
    EXPECT_LT(BoundaryMismatch(s, Boundaries(builder)), kBound);
    // It spans the square: flat, and every interior point inside it.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const ON_3dPoint p = s.PointAt(s.Domain(0).ParameterAt(i / 10.0), s.Domain(1).ParameterAt(j / 10.0));
            EXPECT_NEAR(p.z, 0.0, 1e-12);
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 1.0 + 1e-12);
        }
}

TEST(PatchFromCurvesBuilder, SkewLinesGiveTheirRuledSurfaceAndTheirClosestApproachAsGap) {
    const ON_NurbsCurve a = Line(P(0, 0, 0), P(10, 0, 0)), b = Line(P(5, -5, 3), P(5, 5, 3));
    KAM_PatchFromCurvesBuilder builder(&a, &b, nullptr, nullptr, 1.0, 3, 3);
    builder.Build();
    ASSERT_TRUE(builder.SurfaceMade());
    EXPECT_TRUE(builder.Ruled());
    ASSERT_TRUE(builder.GapRecorded());
    // The closest approach of the two segments is 3, between (5, 0, 0) and (5, 0, 3); the crossing
    // search measures it on samples, so it comes out a little above, never below.
    EXPECT_GE(builder.SmallestGap(), 3.0 - 1e-12);
    EXPECT_LT(builder.SmallestGap(), 3.0 + 1e-3);
    EXPECT_NEAR(builder.GapPoint1().DistanceTo(builder.GapPoint2()), builder.SmallestGap(), 1e-9);
    EXPECT_LT(DistanceToCurve(a, builder.GapPoint1()) + DistanceToCurve(b, builder.GapPoint2()), 1e-9);
    EXPECT_LT(builder.GapPoint1().DistanceTo(P(5, 0, 0)), 0.1);
    EXPECT_LT(builder.GapPoint2().DistanceTo(P(5, 0, 3)), 0.1);
    const ON_NurbsSurface& s = *builder.Result();
    // Bounded by the two lines and the straight rulings between their ends.
    const ON_NurbsCurve r0 = Line(a.PointAtStart(), b.PointAtStart()), r1 = Line(a.PointAtEnd(), b.PointAtEnd());
    const std::vector<const ON_NurbsCurve*> bounds = {&a, &b, &r0, &r1};
    EXPECT_LT(BoundaryMismatch(s, bounds), kBound);
    // Ruled: every v-line is straight.
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    for (int i = 0; i <= 8; ++i) {
        const double t = u.ParameterAt(i / 8.0);
        const ON_NurbsCurve ruling = Line(s.PointAt(t, v.Min()), s.PointAt(t, v.Max()));
        for (int j = 1; j < 8; ++j) EXPECT_LT(DistanceToCurve(ruling, s.PointAt(t, v.ParameterAt(j / 8.0))), 1e-9);
    }
}

TEST(PatchFromCurvesBuilder, ALargeToleranceIsNarrowedAgainstTheInputsBox) {
    // A along x and B along y at height h: their box's diagonal is sqrt(25 + h^2) (5 for h = 0).
    struct Row {
        double tolerance, h, expected;
        bool crossing;
    };
    for (const Row& r : {Row{1.0, 0.0, 0.1, true}, Row{1.0, 0.05, 0.1, true}, Row{1.0, 0.3, 0.1, false},
                         Row{0.2, 0.0, 0.2, true}, Row{0.2, 0.15, 0.2, true}}) {
        const ON_NurbsCurve a = Line(P(0, 0), P(4, 0)), b = Line(P(2, -1.5, r.h), P(2, 1.5, r.h));
        KAM_PatchFromCurvesBuilder builder(&a, &b, nullptr, nullptr, r.tolerance, 1, 1);
        builder.Build();
        const double d = std::sqrt(25.0 + r.h * r.h);
        EXPECT_NEAR(builder.Tolerance(), r.tolerance * 10.0 > d ? 0.1 * std::min(r.tolerance, d) : r.tolerance, 1e-15);
        EXPECT_NEAR(builder.Tolerance(), r.expected, 1e-3) << r.tolerance << " " << r.h;
        EXPECT_EQ(builder.Ruled(), !r.crossing) << r.tolerance << " " << r.h;
        EXPECT_TRUE(builder.SurfaceMade());
    }
    // Tolerance 1 over inputs of diagonal 0.5 becomes 0.05.
    const ON_NurbsCurve a = Line(P(0, 0), P(0.4, 0)), b = Line(P(0.2, -0.15), P(0.2, 0.15));
    KAM_PatchFromCurvesBuilder small(&a, &b, nullptr, nullptr, 1.0, 1, 1);
    small.Build();
    EXPECT_NEAR(small.Tolerance(), 0.05, 1e-12);
}

// Three straight curves of which B crosses A and C, A and C do not cross; the sides run either way.
TEST(PatchFromCurvesBuilder, ThreeCurvesTakeTheCrossedCurveAsBaseAndCloseWithAStraightLine) {
    struct Row {
        std::string name;
        ON_3dPoint a0, a1, c0, c1;
    };
    // The sides' free ends are at y = 3 in every row: the longer part of each side is kept.
    for (const Row& r : {Row{"both up", P(1, -1), P(1, 3), P(3, -1), P(3, 3)},
                         Row{"first down", P(1, 3), P(1, -0.5), P(3, -0.5), P(3, 3)},
                         Row{"both down", P(1, 3), P(1, -2), P(3, 3), P(3, -2.5)}}) {
        const ON_NurbsCurve a = Line(r.a0, r.a1), b = Line(P(0, 0), P(4, 0)), c = Line(r.c0, r.c1);
        KAM_PatchFromCurvesBuilder builder(&a, &b, &c, nullptr, 0.01, 3, 2);
        builder.Build();
        ASSERT_TRUE(builder.SurfaceMade()) << r.name;
        EXPECT_EQ(builder.CurveCount(), 3);
        // Boundary 0 is B between its crossings; the sides start there and end at y = 3.
        const ON_NurbsCurve& base = builder.Boundary(0);
        EXPECT_LT(std::min(base.PointAtStart().DistanceTo(P(1, 0)), base.PointAtStart().DistanceTo(P(3, 0))), 1e-9);
        EXPECT_LT(std::min(base.PointAtEnd().DistanceTo(P(1, 0)), base.PointAtEnd().DistanceTo(P(3, 0))), 1e-9);
        EXPECT_LT(builder.Boundary(3).PointAtStart().DistanceTo(base.PointAtStart()), 1e-9) << r.name;
        EXPECT_LT(builder.Boundary(1).PointAtStart().DistanceTo(base.PointAtEnd()), 1e-9) << r.name;
        for (int k : {1, 3}) EXPECT_NEAR(builder.Boundary(k).PointAtEnd().y, 3.0, 1e-9) << r.name;
        // The closing curve is the straight line between the free ends.
        const ON_NurbsCurve closing = Line(P(1, 3), P(3, 3));
        EXPECT_LT(CurveOffCurve(builder.Boundary(2), closing), 1e-9) << r.name;
        // Straight single-span inputs of lower degree stay on themselves.
        EXPECT_LT(CurveOffCurve(builder.Boundary(0), b), 1e-9);
        EXPECT_LT(CurveOffCurve(builder.Boundary(3), a) + CurveOffCurve(builder.Boundary(1), c), 1e-9);
        // Base and closing curve take the U minimum, the sides the V minimum.
        EXPECT_EQ(builder.Boundary(0).Degree(), 3);
        EXPECT_EQ(builder.Boundary(2).Degree(), 3);
        EXPECT_EQ(builder.Boundary(1).Degree(), 2);
        const ON_NurbsSurface& s = *builder.Result();
        EXPECT_LT(BoundaryMismatch(s, Boundaries(builder)), kBound) << r.name;
        for (const ON_3dPoint& corner : {P(1, 0), P(3, 0), P(3, 3), P(1, 3)})
            EXPECT_LT(ToNearestCorner(s, corner), 1e-9) << r.name;
    }
}

TEST(PatchFromCurvesBuilder, FourCurvesTakeTheOppositeFromTheCrossingPattern) {
    struct Row {
        std::string name;
        ON_NurbsCurve a, b, c, d;
        std::vector<ON_3dPoint> corners;
        const ON_NurbsCurve* expectedOpposite;
    };
    std::vector<Row> rows;
    // A and D along x, B and C along y: D is opposite A.
    rows.push_back({"D opposite",
                    Line(P(-1, 0), P(5, 0)),
                    Line(P(0, -1), P(0, 3)),
                    Line(P(4, -1), P(4, 3)),
                    Line(P(-1, 2), P(5, 2)),
                    {P(0, 0), P(4, 0), P(4, 2), P(0, 2)},
                    nullptr});
    // Four long lines that all cross: the row with B opposite holds with the others and wins.
    rows.push_back({"B opposite wins",
                    Line(P(-20, 0), P(20, 0)),
                    Line(P(-20, 14), P(20, -6)),
                    Line(P(1, -20), P(1, 20)),
                    Line(P(-8, -24), P(14, 20)),
                    {P(1, 0), P(4, 0), P(4.8, 1.6), P(1, 3.5)},
                    nullptr});
    rows[0].expectedOpposite = &rows[0].d;
    rows[1].expectedOpposite = &rows[1].b;
    for (const Row& r : rows) {
        KAM_PatchFromCurvesBuilder builder(&r.a, &r.b, &r.c, &r.d, 0.01, 2, 3);
        builder.Build();
        ASSERT_TRUE(builder.SurfaceMade()) << r.name;
        const ON_NurbsSurface& s = *builder.Result();
        EXPECT_LT(BoundaryMismatch(s, Boundaries(builder)), kBound) << r.name;
        for (const ON_3dPoint& corner : r.corners) EXPECT_LT(ToNearestCorner(s, corner), 1e-9) << r.name;
        EXPECT_LT(CurveOffCurve(builder.Boundary(0), r.a), 1e-9) << r.name;
        EXPECT_LT(CurveOffCurve(builder.Boundary(2), *r.expectedOpposite), 1e-9) << r.name;
        // Sides take the U minimum, A and its opposite the V minimum.
        EXPECT_EQ(builder.Boundary(1).Degree(), 2);
        EXPECT_EQ(builder.Boundary(0).Degree(), 3);
    }
}

// A wavy cubic of five spans in the plane y = c.
ON_NurbsCurve WavyAlongX(double y) {
    return Spline(3, {P(0, y, 0), P(1, y, 0.6), P(2, y, -0.6), P(3, y, 0.6), P(4, y, -0.6), P(5, y, 0), P(6, y, 0.4),
                      P(7, y, 0)});
}

TEST(PatchFromCurvesBuilder, MultiSpanInputsGiveOneSpanBoundariesExceptTheTwoCurveFrame) {
    // Straight sides through two points of the wavy base, along y: each crosses it exactly there.
    const ON_NurbsCurve base = WavyAlongX(0.0);
    const ON_NurbsCurve side1 = Line(base.PointAt(0.8), base.PointAt(0.8) + ON_3dVector(0, 3, 0));
    const ON_NurbsCurve side2 = Line(base.PointAt(2.3), base.PointAt(2.3) + ON_3dVector(0, 3, 0));
    {
        KAM_PatchFromCurvesBuilder builder(&side1, &base, &side2, nullptr, 0.01, 3, 3);
        builder.Build();
        ASSERT_TRUE(builder.SurfaceMade());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(builder.Boundary(k).CVCount(), builder.Boundary(k).Degree() + 1) << "three curves, " << k;
        EXPECT_LT(BoundaryMismatch(*builder.Result(), Boundaries(builder)), kBound);
    }
    {
        const ON_NurbsCurve top = Line(side1.PointAtEnd(), side2.PointAtEnd());
        KAM_PatchFromCurvesBuilder builder(&base, &side1, &side2, &top, 0.01, 3, 3);
        builder.Build();
        ASSERT_TRUE(builder.SurfaceMade());
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(builder.Boundary(k).CVCount(), builder.Boundary(k).Degree() + 1) << "four curves, " << k;
        EXPECT_LT(BoundaryMismatch(*builder.Result(), Boundaries(builder)), kBound);
    }
}

TEST(PatchFromCurvesBuilder, TwoMultiSpanCrossingCurvesKeepTheirSpansInTheFrame) {
    // A wavy curve in the plane y = 0 and a line through one of its points: they cross there.
    const ON_NurbsCurve a = WavyAlongX(0.0);
    const ON_3dPoint x = a.PointAt(1.7);
    const ON_NurbsCurve b = Line(x - ON_3dVector(0, 2, 0), x + ON_3dVector(0, 1, 0));
    KAM_PatchFromCurvesBuilder builder(&a, &b, nullptr, nullptr, 0.01, 3, 3);
    builder.Build();
    ASSERT_TRUE(builder.SurfaceMade());
    EXPECT_FALSE(builder.Ruled());
    EXPECT_EQ(builder.Boundary(0).CVCount(), a.CVCount());
    EXPECT_EQ(builder.Boundary(2).CVCount(), a.CVCount());
    EXPECT_EQ(builder.Boundary(1).Degree(), 3);
    // Boundary 0 is A moved by start B - X.
    for (int i = 0; i <= 20; ++i) {
        const double t = a.Domain().ParameterAt(i / 20.0);
        EXPECT_LT(builder.Boundary(0).PointAt(t).DistanceTo(a.PointAt(t) + (b.PointAtStart() - x)), 1e-9);
    }
    EXPECT_LT(BoundaryMismatch(*builder.Result(), Boundaries(builder)), kBound);
}

TEST(PatchFromCurvesBuilder, CurvesThatDoNotCrossAsRequiredGiveNoSurface) {
    // Three parallel lines 1, 2 and 4 apart: no pair crosses; the gap is the nearest pair's.
    {
        const ON_NurbsCurve a = Line(P(0, 0), P(5, 0)), b = Line(P(0, 1), P(5, 1)), c = Line(P(0, 3), P(5, 3));
        KAM_PatchFromCurvesBuilder builder(&a, &b, &c, nullptr, 0.1, 3, 3);
        builder.Build();
        EXPECT_FALSE(builder.SurfaceMade());
        EXPECT_FALSE(builder.Result());
        ASSERT_TRUE(builder.GapRecorded());
        EXPECT_NEAR(builder.SmallestGap(), 1.0, 1e-9);
        EXPECT_NEAR(builder.GapPoint1().DistanceTo(builder.GapPoint2()), 1.0, 1e-9);
        EXPECT_NEAR(builder.GapPoint1().y, 0.0, 1e-12);
    }
    // Three lines of which only one pair crosses.
    {
        const ON_NurbsCurve a = Line(P(0, 0), P(5, 0)), b = Line(P(1, -1), P(1, 1)), c = Line(P(0, 3), P(5, 3));
        KAM_PatchFromCurvesBuilder builder(&a, &b, &c, nullptr, 0.1, 3, 3);
        builder.Build();
        EXPECT_FALSE(builder.SurfaceMade());
        EXPECT_NEAR(builder.SmallestGap(), 2.0, 1e-9);
    }
    // Four lines of a frame with one side too short to reach the top: no row holds.
    {
        const ON_NurbsCurve a = Line(P(-1, 0), P(5, 0)), b = Line(P(0, -1), P(0, 3)), c = Line(P(4, -1), P(4, 1.5)),
                            d = Line(P(-1, 2), P(5, 2));
        KAM_PatchFromCurvesBuilder builder(&a, &b, &c, &d, 0.1, 3, 3);
        builder.Build();
        EXPECT_FALSE(builder.SurfaceMade());
        EXPECT_NEAR(builder.SmallestGap(), 0.5, 1e-6);
    }
    // Fewer than two curves, and a zero-length one (crossing the other or not).
    {
        const ON_NurbsCurve a = Line(P(0, 0), P(5, 0));
        KAM_PatchFromCurvesBuilder one(&a, nullptr, nullptr, nullptr, 0.1, 3, 3);
        one.Build();
        EXPECT_FALSE(one.SurfaceMade());
        EXPECT_FALSE(one.Prepared());
        for (const ON_3dPoint& at : {P(1, 1), P(1, 0)}) {
            const ON_NurbsCurve point = Line(at, at);
            KAM_PatchFromCurvesBuilder degenerate(&a, &point, nullptr, nullptr, 0.1, 3, 3);
            degenerate.Build();
            EXPECT_FALSE(degenerate.SurfaceMade()) << at.y;
            EXPECT_FALSE(degenerate.Result()) << at.y;
        }
    }
}

TEST(PatchFromCurvesBuilder, ResetForgetsTheResultTheCallerTookAndTheMinimumDegreesDefaultToThree) {
    const ON_NurbsCurve a = Line(P(-1, 0), P(1, 0)), b = Line(P(0, -1), P(0, 1));
    KAM_PatchFromCurvesBuilder builder(&a, &b, nullptr, nullptr, 1.0, 0, -2);
    builder.Build();
    ASSERT_TRUE(builder.SurfaceMade());
    EXPECT_EQ(builder.Boundary(0).Degree(), 3);
    EXPECT_EQ(builder.Boundary(1).Degree(), 3);
    const std::unique_ptr<ON_NurbsSurface> taken(builder.Result());
    builder.Reset();
    EXPECT_FALSE(builder.Result());
    EXPECT_EQ(builder.CurveCount(), 0);
    EXPECT_TRUE(taken->IsValid());
}

// Wavy curves of several spans whose crossings the search finds to about 1e-7 only: in a document of
// tolerance 0.001 (a scene's) the edge surface closes the loop, and the boundaries are one span each.
TEST(PatchFromCurvesBuilder, WavyFramesCloseWithinTheDocumentTolerance) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    ON_3dmSettings settings;
    settings.m_ModelAbsoluteTolerance = 0.001;
    doc->Properties().SetCurrentSettings(settings);
    auto wavy = [](const ON_3dPoint& a, const ON_3dPoint& b, int n, double amplitude) {
        std::vector<ON_3dPoint> points;
        for (int i = 0; i <= n + 1; ++i) {
            const double z = i == 0 || i == n + 1 ? 0.0 : amplitude * ((i % 2) ? 1.0 : -1.0);
            points.push_back(a + (double(i) / (n + 1)) * (b - a) + ON_3dVector(0, 0, z));
        }
        return Spline(3, points);
    };
    const ON_NurbsCurve base = wavy(P(0, 0), P(10, 0), 8, 0.4);
    const ON_3dPoint s0 = base.PointAt(base.Domain().ParameterAt(0.2)),
                     s1 = base.PointAt(base.Domain().ParameterAt(0.7));
    const ON_NurbsCurve side0 = wavy(s0, s0 + ON_3dVector(0, 6, 0), 6, 0.3);
    const ON_NurbsCurve side1 = wavy(s1, s1 + ON_3dVector(0, 6, 0), 6, 0.3);
    const ON_NurbsCurve top = wavy(side0.PointAtEnd(), side1.PointAtEnd(), 8, 0.4);
    for (const bool four : {false, true}) {
        KAM_PatchFromCurvesBuilder builder(&base, &side0, &side1, four ? &top : nullptr, 0.01, 3, 3);
        builder.Build();
        ASSERT_TRUE(builder.SurfaceMade()) << four;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(builder.Boundary(k).CVCount(), builder.Boundary(k).Degree() + 1);
        EXPECT_LT(BoundaryMismatch(*builder.Result(), Boundaries(builder)), kBound) << four;
        // The corners are the crossings.
        for (const ON_3dPoint& c : {s0, s1}) EXPECT_LT(ToNearestCorner(*builder.Result(), c), 1e-6) << four;
    }
    RhinoApp().CloseDocument();
}

}  // namespace
