// Picking: the segment distance against an independent closed form on seeded random pairs (parallel
// and near-parallel ones included), the XY segment test, ties going to the lower index, rows of
// surface control points with their neighbours, the extrapolation hover, and control rows read and
// written.
#include "document/geometry/cv_picking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "document/geometry/surface_cv_editing.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/document/geometry/cv_grid_fixture.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

// The distance of two segments: the interior critical point when it lies inside both, else the
// nearest of the four end-to-segment distances.
double SegmentDistance(const ON_Line& a, const ON_Line& b) {
    const ON_3dVector u = a.to - a.from, v = b.to - b.from, w = a.from - b.from;
    const double aa = u * u, bb = u * v, cc = v * v, dd = u * w, ee = v * w;
    const double den = aa * cc - bb * bb;
    double best = std::min({b.DistanceTo(a.from), b.DistanceTo(a.to), a.DistanceTo(b.from), a.DistanceTo(b.to)});
    if (den > 1e-14 * aa * cc) {
        const double s = (bb * ee - cc * dd) / den, t = (aa * ee - bb * dd) / den;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1) best = std::min(best, a.PointAt(s).DistanceTo(b.PointAt(t)));
    }
    return best;
}

TEST(SegmentTests, ClosestDistanceAgreesWithAClosedForm) {
    std::mt19937 rng(192);
    std::uniform_real_distribution<double> c(-2, 2), tiny(-1e-7, 1e-7);
    for (int k = 0; k < 4000; ++k) {
        ON_Line a(ON_3dPoint(c(rng), c(rng), c(rng)), ON_3dPoint(c(rng), c(rng), c(rng)));
        ON_Line b(ON_3dPoint(c(rng), c(rng), c(rng)), ON_3dPoint(c(rng), c(rng), c(rng)));
        if (k % 4 == 1) {  // parallel, overlapping or not, either way round
            const ON_3dVector d = a.to - a.from, off(c(rng), c(rng), c(rng));
            b = ON_Line(a.from + off + d * c(rng), a.from + off + d * c(rng));
        } else if (k % 4 == 2) {  // nearly parallel
            const ON_3dVector d = a.to - a.from;
            b = ON_Line(b.from, b.from + d + ON_3dVector(tiny(rng), tiny(rng), tiny(rng)));
        }
        EXPECT_NEAR(IntersectLinesClosest(a, b), SegmentDistance(a, b), 1e-7 * (1 + SegmentDistance(a, b))) << k;
    }
}

TEST(SegmentTests, MeetingInTheXYProjection) {
    struct Case {
        const char* name;
        ON_Line a, b;
        bool meet;
        ON_3dPoint at;
    };
    const Case cases[] = {
        {"crossing at their middles", {{0, 0, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 0, 0}}, true, {1, 1, 0}},
        {"end to end", {{0, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 3, 1}}, true, {1, 0, 1}},
        {"vertical segments crossing in space", {{0, 0, 0}, {0, 0, 2}}, {{0, 0, 1}, {0, 0.1, 1.5}}, false, {}},
        {"apart by 2e-5 in z", {{0, 0, 0}, {2, 2, 0}}, {{0, 2, 2e-5}, {2, 0, 2e-5}}, false, {}},
        {"crossing in the view, apart in space", {{0, 0, 0}, {2, 2, 0}}, {{0, 2, 1}, {2, 0, 1}}, false, {}},
        {"disjoint boxes", {{0, 0, 0}, {1, 1, 0}}, {{5, 5, 0}, {6, 4, 0}}, false, {}},
        {"lines that would cross beyond an end", {{0, 0, 0}, {1, 1, 0}}, {{0, 3, 0}, {1.4, 1.6, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_3dPoint p(9, 9, 9);
        ASSERT_EQ(IntersectLineSegments(c.a, c.b, p), c.meet);
        if (c.meet) EXPECT_LE(p.DistanceTo(c.at), 1e-12);
    }
}

ON_NurbsCurve CurveOf(const std::vector<ON_3dPoint>& cvs, int order) {
    ON_NurbsCurve c(3, false, order, int(cvs.size()));
    EXPECT_TRUE(c.MakeClampedUniformKnotVector(1.0));
    for (size_t i = 0; i < cvs.size(); ++i) EXPECT_TRUE(c.SetCV(int(i), cvs[i]));
    return c;
}

TEST(Picks, TiesGoToTheLowerIndex) {
    const ON_Line pick(ON_3dPoint(1, 0, 10), ON_3dPoint(1, 0, -10));  // a vertical pick line through x = 1
    // CVs 0 and 2 are both 1 away from the pick line.
    const ON_NurbsCurve c = CurveOf({{0, 0, 0}, {3, 0, 0}, {2, 0, 0}, {5, 1, 0}}, 2);
    ON_3dPoint at;
    EXPECT_EQ(PickCurveCV(pick, c, at), 0);
    EXPECT_LE(at.DistanceTo(ON_3dPoint(1, 0, 0)), 1e-12);
    // Legs 0 and 1 both pass through the pick line.
    EXPECT_EQ(PickCurveSegment(pick, c, at), 0);
    EXPECT_LE(at.DistanceTo(ON_3dPoint(1, 0, 0)), 1e-12);
    // A single CV has no leg; no CVs, nothing to pick.
    ON_NurbsCurve single;
    single.m_dim = 3;
    single.m_order = 2;
    single.m_cv_count = 1;
    single.m_cv_stride = 3;
    single.m_cv = {4, 4, 4};
    single.m_knot = {0};
    EXPECT_EQ(PickCurveSegment(pick, single, at), -1);
    EXPECT_EQ(PickCurveCV(pick, single, at), 0);
    EXPECT_EQ(PickCurveCV(pick, ON_NurbsCurve(), at), -1);

    ON_SimpleArray<ON_3dPoint> points;
    for (ON_3dPoint p : {ON_3dPoint(1, 5, 20), ON_3dPoint(2, 0, 3), ON_3dPoint(0, 0, -4), ON_3dPoint(1, 0.5, 0)})
        points.Append(p);
    double d = 0;
    // The first is beyond the segment's end; the second and third are 1 away; the last nearest.
    EXPECT_EQ(FindPointNearLine(pick, points, d), 3);
    EXPECT_DOUBLE_EQ(d, 0.5);
    points.Remove();
    EXPECT_EQ(FindPointNearLine(pick, points, d), 1);
    ON_3dPointArray vertices;
    vertices.Append(points.Count(), points.Array());
    ON_PolylineCurve pl(vertices);
    EXPECT_EQ(FindPolylineVertexNearLine(pick, pl, d, at), 1);
    EXPECT_LE(at.DistanceTo(ON_3dPoint(1, 0, 3)), 1e-12);
    ON_SimpleArray<ON_3dPoint> none;
    EXPECT_EQ(FindPointNearLine(pick, none, d), -1);
    EXPECT_EQ(d, std::numeric_limits<double>::max());
    EXPECT_EQ(IntersectLineWithPolyline(pick, nullptr, at), -1);

    // Surfaces: lower i, then lower j.
    ON_NurbsSurface grid(3, false, 2, 2, 3, 3);
    ASSERT_TRUE(grid.MakeClampedUniformKnotVector(0) && grid.MakeClampedUniformKnotVector(1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ASSERT_TRUE(grid.SetCV(i, j, ON_3dPoint(i, j, 0)));
    const ON_Line between(ON_3dPoint(0.5, 1, 5), ON_3dPoint(0.5, 1, -5));  // CVs (0, 1) and (1, 1) tie
    EXPECT_EQ(PickSurfaceCV(between, grid, at), KAM_IndexPair(0, 1));
    const ON_Line corner(ON_3dPoint(0.5, 0.5, 5), ON_3dPoint(0.5, 0.5, -5));  // four tie
    EXPECT_EQ(PickSurfaceCV(corner, grid, at), KAM_IndexPair(0, 0));
    EXPECT_EQ(PickSurfaceCV(corner, ON_NurbsSurface(), at), KAM_IndexPair(-1, -1));
}

using cv_fixtures::Grid;

TEST(ControlRows, ReadWriteAndShortLists) {
    auto s = Grid(5, 6, true);
    for (int dir = 0; dir < 2; ++dir) {
        const int r = 2;
        std::unique_ptr<ON_Polyline> row(GetControlPolygonPolylines(*s, dir, r));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->Count(), s->CVCount(1 - dir));
        ON_3dPointArray moved;
        for (int k = 0; k < row->Count(); ++k) moved.Append((*row)[k] + ON_3dVector(0, 0, 1.0 + k));
        const ON_NurbsSurface before = *s;
        ASSERT_TRUE(SetSurfaceCVRow(*s, moved, dir, r));
        for (int k = 0; k < row->Count(); ++k) {
            const int i = dir == 0 ? r : k, j = dir == 0 ? k : r;
            ON_3dPoint p;
            ASSERT_TRUE(s->GetCV(i, j, p));
            EXPECT_LE(p.DistanceTo(moved[k]), 1e-12);
            EXPECT_DOUBLE_EQ(s->Weight(i, j), before.Weight(i, j));
        }
        // A list one short of the row is refused, and nothing changes.
        ON_3dPointArray shorter = moved;
        shorter.Remove();
        const ON_NurbsSurface kept = *s;
        EXPECT_FALSE(SetSurfaceCVRow(*s, shorter, dir, r));
        EXPECT_EQ(s->m_cv, kept.m_cv);
        for (auto [d, rr] : {std::pair{dir, -1}, std::pair{dir, s->CVCount(dir)}, std::pair{2, 0}}) {
            EXPECT_FALSE(SetSurfaceCVRow(*s, moved, d, rr));
            EXPECT_EQ(GetControlPolygonPolylines(*s, d, rr), nullptr);
        }
    }
    const ON_NurbsCurve c = CurveOf({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}}, 3);
    EXPECT_EQ(GetCurveControlPolygon(&c).Count(), 3);
    EXPECT_EQ(GetCurveControlPolygon(nullptr).Count(), 0);
}

TEST(RowPicks, NearestRowAndItsNeighbour) {
    auto s = Grid(5, 5);
    // A vertical pick line near the leg from CV (2, 1) to CV (2, 2) of row (0, 2), nearer CV (2, 2).
    const ON_Line pick(ON_3dPoint(2.02, 1.7, 5), ON_3dPoint(2.02, 1.7, -5));
    ON_3dPoint at;
    KAM_IndexPair cv, neighbour;
    EXPECT_EQ(PickSurfaceCVRow(pick, *s, false, at, cv, neighbour), KAM_IndexPair(0, 2));
    EXPECT_EQ(cv, KAM_IndexPair(2, 2));
    // The pick hits the surface at u slightly above the CV's: the neighbour row is the next one.
    EXPECT_EQ(neighbour, KAM_IndexPair(0, 3));
    const ON_Line left(ON_3dPoint(1.98, 1.7, 5), ON_3dPoint(1.98, 1.7, -5));
    EXPECT_EQ(PickSurfaceCVRow(left, *s, false, at, cv, neighbour), KAM_IndexPair(0, 2));
    EXPECT_EQ(neighbour, KAM_IndexPair(0, 1));
    // Boundary rows only: the first or last row of each direction.
    EXPECT_EQ(PickSurfaceCVRow(pick, *s, true, at, cv, neighbour).second % 4, 0);
    EXPECT_EQ(PickSurfaceCVRow(ON_Line(ON_3dPoint(0.1, 3.3, 5), ON_3dPoint(0.1, 3.3, -5)), *s, true, at, cv, neighbour),
              KAM_IndexPair(0, 0));
    EXPECT_EQ(neighbour, KAM_IndexPair(0, 1));

    // Closed in both directions: only the second counts as closed, so the first direction's first and
    // last rows are still tested.
    auto torus = on_test::Torus(3, 1);
    ON_NurbsSurface t;
    ASSERT_TRUE(torus->GetNurbForm(t));
    ASSERT_TRUE(IsSurfaceClosedInDirection(t, 0) && IsSurfaceClosedInDirection(t, 1));
    ON_3dPoint cv0;
    ASSERT_TRUE(t.GetCV(0, 2, cv0));
    const ON_Line at_row(cv0 + ON_3dVector(0, 0, 5), cv0 - ON_3dVector(0, 0, 5));
    const KAM_IndexPair row = PickSurfaceCVRow(at_row, t, true, at, cv, neighbour);
    EXPECT_EQ(row.first, 0);
    EXPECT_TRUE(row.second == 0 || row.second == t.CVCount(0) - 1);
    bool at_start = false;
    EXPECT_FALSE(PickExtrapolationEnd(t, at_start, cv0, 0, 0));
}

TEST(RowPicks, ExtrapolationHoverAtTheEndFifths) {
    auto s = Grid(4, 4);  // the u-start boundary runs from (0, 0) to (0, 3), parameter v in [0, 1]
    struct Case {
        double fraction;
        bool result;
        bool at_start;
    };
    const Case cases[] = {{0.15, true, true}, {0.9, true, false}, {0.5, false, false}, {0.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        bool at_start = !c.at_start;
        const ON_3dPoint x(-0.2, 3.0 * c.fraction, 0);
        EXPECT_EQ(PickExtrapolationEnd(*s, at_start, x, 0, 0), c.result);
        if (c.result) EXPECT_EQ(at_start, c.at_start);
    }
    bool at_start = false;
    EXPECT_FALSE(PickExtrapolationEnd(*s, at_start, ON_3dPoint(0, 0, 0), 2, 0));
}

}  // namespace
