// Edge surfaces: four lines make the bilinear patch; four curved sides, three sides with one
// collapsed and two rails each bound the patch exactly; bad counts and curves give none.
#include "platform/rhino/rhino_edge_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

ON_NurbsCurve Nurbs(const ON_Curve& c) {
    ON_NurbsCurve n;
    EXPECT_GT(c.GetNurbForm(n), 0);
    return n;
}
ON_NurbsCurve Line(ON_3dPoint a, ON_3dPoint b) { return Nurbs(ON_LineCurve(a, b)); }

const ON_Surface& FirstSurface(const ON_Brep& b) { return *b.m_S[0]; }

// The greatest distance of the patch's side (dir 0: v = c, along u; dir 1: u = c, along v) from the
// curve, both at the same fraction of their domains.
double SideGap(const ON_Surface& s, int dir, double c, const ON_Curve& curve, bool reversed = false) {
    double worst = 0.0;
    for (int i = 0; i <= 100; ++i) {
        const double f = i / 100.0;
        const double t = dir == 0 ? s.Domain(0).ParameterAt(f) : s.Domain(1).ParameterAt(f);
        const ON_3dPoint p = dir == 0 ? s.PointAt(t, c) : s.PointAt(c, t);
        worst = std::max(worst, p.DistanceTo(curve.PointAt(curve.Domain().ParameterAt(reversed ? 1 - f : f))));
    }
    return worst;
}

TEST(RhinoCreateEdgeSrf, FourLinesMakeTheBilinearPatch) {
    const ON_3dPoint p00(0, 0, 0), p10(3, 0, 1), p01(0, 2, -1), p11(4, 3, 2);
    // In loop order but in mixed senses: the first gives the patch's u.
    const ON_NurbsCurve curves[4] = {Line(p00, p10), Line(p11, p10), Line(p11, p01), Line(p00, p01)};
    std::unique_ptr<ON_Brep> b(RhinoCreateEdgeSrf(4, curves));
    ASSERT_TRUE(b && b->IsValid());
    const ON_Surface& s = FirstSurface(*b);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double u = unit(rng), v = unit(rng);
        const ON_3dPoint expected = (1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + (1 - u) * v * p01 + u * v * p11;
        worst = std::max(worst, s.PointAt(s.Domain(0).ParameterAt(u), s.Domain(1).ParameterAt(v)).DistanceTo(expected));
    }
    EXPECT_LT(worst, 1e-14);
}

TEST(RhinoCreateEdgeSrf, TheSidesOfAPatchBoundItExactly) {
    // The sides of a seeded bicubic with an interior knot each way, the east side rational.
    std::mt19937 rng(22);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    ON_NurbsSurface patch(3, false, 4, 4, 5, 4);
    const double ku[] = {0, 0, 0, 0.4, 1, 1, 1}, kv[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 7; ++i) (void)patch.SetKnot(0, i, ku[i]);
    for (int i = 0; i < 6; ++i) (void)patch.SetKnot(1, i, kv[i]);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) (void)patch.SetCV(i, j, ON_3dPoint(i + jitter(rng), j + jitter(rng), jitter(rng)));
    std::unique_ptr<ON_Curve> south(patch.IsoCurve(0, 0.0)), north(patch.IsoCurve(0, 1.0)),
        west(patch.IsoCurve(1, 0.0));
    ASSERT_TRUE(south && north && west);
    // A rational east side: a circular arc between the patch's east corners' ... replaced by an arc
    // through them, with end weights 1.
    const ON_3dPoint e0 = patch.PointAt(1, 0), e1 = patch.PointAt(1, 1),
                     mid = 0.5 * (e0 + e1) + ON_3dVector(0.5, 0, 0.2);
    ON_Arc arc;
    ASSERT_TRUE(arc.Create(e0, mid, e1));
    const ON_NurbsCurve east = Nurbs(ON_ArcCurve(arc));
    ASSERT_TRUE(east.IsRational());
    const ON_NurbsCurve curves[4] = {Nurbs(*south), east, Nurbs(*north), Nurbs(*west)};
    std::unique_ptr<ON_Brep> b(RhinoCreateEdgeSrf(4, curves));
    ASSERT_TRUE(b && b->IsValid());
    const ON_Surface& s = FirstSurface(*b);
    EXPECT_LT(SideGap(s, 0, s.Domain(1)[0], *south), 1e-12);
    EXPECT_LT(SideGap(s, 0, s.Domain(1)[1], *north), 1e-12);
    EXPECT_LT(SideGap(s, 1, s.Domain(0)[0], *west), 1e-12);
    EXPECT_LT(SideGap(s, 1, s.Domain(0)[1], east), 1e-12);

    // Three sides: south, east and the west run back to the start; the north collapses to where the
    // east ends.
    const ON_3dPoint apex = e1;
    const ON_NurbsCurve west3 = Line(patch.PointAt(0, 0), apex);
    const ON_NurbsCurve three[3] = {Nurbs(*south), east, west3};
    std::unique_ptr<ON_Brep> t(RhinoCreateEdgeSrf(3, three));
    ASSERT_TRUE(t && t->IsValid());
    const ON_Surface& s3 = FirstSurface(*t);
    EXPECT_LT(SideGap(s3, 0, s3.Domain(1)[0], *south), 1e-12);
    EXPECT_LT(SideGap(s3, 1, s3.Domain(0)[1], east), 1e-12);
    EXPECT_LT(SideGap(s3, 1, s3.Domain(0)[0], west3), 1e-12);
    for (double u : {0.0, 0.3, 0.8, 1.0})
        EXPECT_LT(s3.PointAt(s3.Domain(0).ParameterAt(u), s3.Domain(1)[1]).DistanceTo(apex), 1e-12);

    // Two rails, the second against the first's sense: the ruled surface.
    const ON_NurbsCurve rails[2] = {Nurbs(*south), [&] {
                                        ON_NurbsCurve r = Nurbs(*north);
                                        EXPECT_TRUE(r.Reverse());
                                        return r;
                                    }()};
    std::unique_ptr<ON_Brep> r(RhinoCreateEdgeSrf(2, rails));
    ASSERT_TRUE(r && r->IsValid());
    const ON_Surface& s2 = FirstSurface(*r);
    EXPECT_LT(SideGap(s2, 0, s2.Domain(1)[0], *south), 1e-12);
    EXPECT_LT(SideGap(s2, 0, s2.Domain(1)[1], *north), 1e-12);
    for (double u : {0.2, 0.7})
        for (double v : {0.25, 0.5}) {
            const double su = s2.Domain(0).ParameterAt(u), sv = s2.Domain(1).ParameterAt(v);
            const ON_3dPoint expected = (1 - v) * s2.PointAt(su, s2.Domain(1)[0]) + v * s2.PointAt(su, s2.Domain(1)[1]);
            EXPECT_LT(s2.PointAt(su, sv).DistanceTo(expected), 1e-12);
        }
}

TEST(RhinoCreateEdgeSrf, GivesNoneForBadInput) {
    const ON_3dPoint p00(0, 0, 0), p10(1, 0, 0), p01(0, 1, 0), p11(1, 1, 0);
    const ON_NurbsCurve square[5] = {Line(p00, p10), Line(p10, p11), Line(p11, p01), Line(p01, p00), Line(p00, p11)};
    EXPECT_EQ(RhinoCreateEdgeSrf(1, square), nullptr);
    EXPECT_EQ(RhinoCreateEdgeSrf(5, square), nullptr);
    EXPECT_EQ(RhinoCreateEdgeSrf(0, square), nullptr);
    EXPECT_EQ(RhinoCreateEdgeSrf(4, nullptr), nullptr);
    // A side of zero length (a point) and a loop left open by 0.5.
    ON_NurbsCurve point = Line(p00, p10);
    ASSERT_TRUE(point.SetCV(1, p00));
    const ON_NurbsCurve with_point[4] = {square[0], square[1], square[2], point};
    EXPECT_EQ(RhinoCreateEdgeSrf(4, with_point), nullptr);
    const ON_NurbsCurve open[4] = {square[0], square[1], Line(p11, ON_3dPoint(0, 1.5, 0)), square[3]};
    EXPECT_EQ(RhinoCreateEdgeSrf(4, open), nullptr);
    const ON_NurbsCurve two_points[2] = {square[0], point};
    EXPECT_EQ(RhinoCreateEdgeSrf(2, two_points), nullptr);
    // The brep given is filled in.
    ON_Brep mine;
    EXPECT_EQ(RhinoCreateEdgeSrf(4, square, &mine), &mine);
    EXPECT_TRUE(mine.IsValid());
}

}  // namespace
