// Tests of KAM_FlangeSurfaceCreator: directions, mitred corners, side layouts and curved edges.
#include "kernel/creators/flange_surface_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/nurbs/ellipse3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve3d;

KAM_Strip_ptr PlainStrip(const KAM_Curve3d_ptr& curve) { return KAM_Strip_ptr::Adopt(new KAM_CurveStrip(curve)); }

KAM_Strip_ptr SweptStrip(const KAM_Curve3d_ptr& curve, const KAM_Point3d& d) {
    return KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, d));
}

// A cubic along +y with unevenly spaced control points, so that the fit has work to do.
KAM_Curve3d_ptr StraightCubic() {
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {0, 2, 0}, {0, 7, 0}, {0, 10, 0}});
}

const KAM_NurbsSurface& Nurbs(const KAM_Surface_ptr& s) { return *KAM_KindCast<KAM_NurbsSurface>(s); }

std::vector<KAM_Point3d> Row(const KAM_NurbsSurface& s, int j) {
    std::vector<KAM_Point3d> row;
    for (int i = 0; i < s.Count(0); ++i) {
        KAM_Point3d p;
        EXPECT_TRUE(s.GetCV(i, j, p));
        row.push_back(p);
    }
    return row;
}

TEST(FlangeSurfaceCreator, StraightEdgeFreeEdgeIsEdgePlusLengthTimesDirection) {
    struct Case {
        const char* name;
        bool swept;  // a strip with an adjacent surface (normal (0, 0, 1) along this edge)
        int mode;
        KAM_Point3d vector;
        double angle;
        KAM_Point3d expected;
    };
    const Case cases[] = {
        {"z axis", false, KAM_FlangeSurfaceCreator::kAlongZ, {}, 0.0, {0, 0, 1}},
        {"x axis", false, KAM_FlangeSurfaceCreator::kAlongX, {}, 0.0, {1, 0, 0}},
        {"normal of a plain curve falls back to z",
         false,
         KAM_FlangeSurfaceCreator::kSurfaceNormal,
         {},
         0.0,
         {0, 0, 1}},
        {"zero vector falls back to z", false, KAM_FlangeSurfaceCreator::kAlongVector, {0, 0, 0}, 0.0, {0, 0, 1}},
        {"vector", false, KAM_FlangeSurfaceCreator::kAlongVector, {0.6, 0, 0.8}, 0.0, {0.6, 0, 0.8}},
        {"unknown mode acts as z", false, 7, {}, 0.0, {0, 0, 1}},
        {"quarter turn onto T x n", false, KAM_FlangeSurfaceCreator::kAlongZ, {}, KAM_HALF_PI, {1, 0, 0}},
        {"inverted: pi reverses", false, KAM_FlangeSurfaceCreator::kAlongZ, {}, KAM_PI, {0, 0, -1}},
        {"adjacent surface normal", true, KAM_FlangeSurfaceCreator::kSurfaceNormal, {}, 0.0, {0, 0, 1}},
        {"adjacent surface normal turned",
         true,
         KAM_FlangeSurfaceCreator::kSurfaceNormal,
         {},
         -KAM_HALF_PI,
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr edge = StraightCubic();
        KAM_FlangeSurfaceCreator creator;
        creator.m_strips.Append(c.swept ? SweptStrip(edge, {1, 0, 0}) : PlainStrip(edge));
        creator.m_directionMode = c.mode;
        creator.m_directionVector = c.vector;
        creator.m_angle = c.angle;
        creator.m_length = 3.0;
        ASSERT_TRUE(creator.Create());
        const KAM_ArrayHolder<KAM_Surface_ptr> results = creator.ResultSurfaces();
        ASSERT_EQ(results.GetCount(), 1);
        const KAM_NurbsSurface& s = Nurbs(results[0]);
        ASSERT_EQ(s.Count(0), 4);
        ASSERT_EQ(s.Count(1), 2);
        const std::vector<KAM_Point3d> base = Row(s, 0), free = Row(s, 1);
        KAM_Array<KAM_Point3d> cvs;
        ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(edge)->GetCVs(cvs));
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(Dist(base[i], cvs[i]), 1e-12);
            EXPECT_LE(Dist(free[i], cvs[i] + 3.0 * c.expected), 1e-9) << i;
        }
    }
}

// An L in the plane z = 0 swept along z: the adjacent normals lie in the plane and point into the
// L, so the free edges of both legs must be cut back to meet at the mitre point.
TEST(FlangeSurfaceCreator, LShapedEdgeGivesMitredFreeEdgesMeetingAtOnePoint) {
    struct Case {
        const char* name;
        bool oneCurve;  // one degree-1 curve with a kink, or two edges chained by the creator
    };
    const Case cases[] = {{"one kinked curve", true}, {"two chained edges", false}};
    const double L = 2.0;
    const KAM_Point3d mitre{10 - L, L, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FlangeSurfaceCreator creator;
        if (c.oneCurve) {
            creator.m_strips.Append(
                SweptStrip(MakeCurve3d(1, {0, 1, 2}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), {0, 0, 1}));
        } else {
            creator.m_strips.Append(SweptStrip(MakeCurve3d(1, {0, 1}, {{10, 0, 0}, {10, 10, 0}}), {0, 0, 1}));
            creator.m_strips.Append(SweptStrip(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {10, 0, 0}}), {0, 0, 1}));
        }
        creator.m_length = L;
        ASSERT_TRUE(creator.Create());
        ASSERT_EQ(creator.m_resultSurfaces.GetCount(), 1);
        const KAM_NurbsSurface& s = Nurbs(creator.m_resultSurfaces[0]);
        // The free edge is the polyline start offset, mitre, end offset (in the chain's direction).
        const KAM_Interval du = s.Knots(0).Domain();
        const KAM_Point3d start = s.PointAt(du.Min(), 1.0, 1, 0), end = s.PointAt(du.Max(), 1.0, 0, 0);
        const bool forward = Dist(start, {0, L, 0}) < Dist(start, {10 - L, 10, 0});
        EXPECT_LE(Dist(start, forward ? KAM_Point3d{0, L, 0} : KAM_Point3d{10 - L, 10, 0}), 1e-9);
        EXPECT_LE(Dist(end, forward ? KAM_Point3d{10 - L, 10, 0} : KAM_Point3d{0, L, 0}), 1e-9);
        ASSERT_EQ(s.Count(0), 3);
        KAM_Point3d corner;
        ASSERT_TRUE(s.GetCV(1, 1, corner));
        EXPECT_LE(Dist(corner, mitre), 1e-9);
        // Both legs of the surface reach the mitre point from either side of the kink.
        const KAM_Interval knots = s.Knots(0).Domain();
        const double kink = 0.5 * (knots.Min() + knots.Max());
        EXPECT_LE(Dist(s.PointAt(kink, 1.0, 0, 0), mitre), 1e-9);
        EXPECT_LE(Dist(s.PointAt(kink, 1.0, 1, 0), mitre), 1e-9);
    }
}

TEST(FlangeSurfaceCreator, SideLayouts) {
    enum RowKind { kMirror, kEdge, kOffset };
    struct Case {
        const char* name;
        double bothSides, single;
        std::vector<std::pair<RowKind, RowKind>> surfaces;  // (v = 0 row, v = 1 row) per surface
    };
    const Case cases[] = {
        {"one side", 0.0, 0.0, {{kEdge, kOffset}}},
        {"one side ignores single surface", 0.0, 1.0, {{kEdge, kOffset}}},
        {"both sides, two surfaces", 1.0, 0.0, {{kMirror, kEdge}, {kEdge, kOffset}}},
        {"both sides, one surface", 1.0, 1.0, {{kMirror, kOffset}}},
    };
    const KAM_Point3d n{0, 0, 1};
    const double length = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr edge = StraightCubic();
        KAM_Array<KAM_Point3d> cvs;
        ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(edge)->GetCVs(cvs));
        KAM_FlangeSurfaceCreator creator;
        creator.m_strips.Append(PlainStrip(edge));
        creator.m_directionMode = KAM_FlangeSurfaceCreator::kAlongZ;
        creator.m_length = length;
        creator.m_bothSides = c.bothSides;
        creator.m_singleSurface = c.single;
        ASSERT_TRUE(creator.Create());
        ASSERT_EQ(creator.m_resultSurfaces.GetCount(), int(c.surfaces.size()));
        for (size_t k = 0; k < c.surfaces.size(); ++k) {
            const KAM_NurbsSurface& s = Nurbs(creator.m_resultSurfaces[int(k)]);
            const RowKind kinds[2] = {c.surfaces[k].first, c.surfaces[k].second};
            for (int j = 0; j < 2; ++j) {
                const std::vector<KAM_Point3d> row = Row(s, j);
                for (int i = 0; i < cvs.GetCount(); ++i) {
                    const double shift = kinds[j] == kMirror ? -length : kinds[j] == kOffset ? length : 0.0;
                    EXPECT_LE(Dist(row[i], cvs[i] + shift * n), 1e-9) << k << " " << j << " " << i;
                }
            }
        }
    }
}

// Closed curved edges. A rational circle of three arcs keeps its weights and its flange shrinks
// exactly. The same circle held above a plane has no NURBS form of its own (its position is the foot
// curve on the plane), so its base curve comes from the approximation, piecewise or plain; the plane's
// normal lifts the free edge by the length.
TEST(FlangeSurfaceCreator, ClosedCircularEdges) {
    const double R = 10.0, L = 3.0, c = 0.5, r3 = std::sqrt(3.0);
    // Degree 2, three 120-degree arcs: corners of the circumscribed triangle with weight cos(60 deg).
    const std::vector<KAM_Point3d> cvs = {{R, 0, 1},      {R, R * r3, 1},           {-R / 2, R * r3 / 2, 1},
                                          {-2 * R, 0, 1}, {-R / 2, -R * r3 / 2, 1}, {R, -R * r3, 1},
                                          {R, 0, 1}};
    const std::vector<double> weights = {1, c, 1, c, 1, c, 1};
    const KAM_Surface_ptr plane(query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(40.0 * i - 20, 40.0 * j - 20, 0); }));
    auto circle = [&] { return MakeCurve3d(2, {0, 0, 1, 1, 2, 2, 3, 3}, cvs, &weights); };
    auto overPlane = [&] {
        return KAM_Strip_ptr::Adopt(new KAM_CurveOverSurfaceStrip(circle(), plane, nullptr, KAM_UNSET_VALUE, 10.0));
    };
    struct Case {
        const char* name;
        KAM_Strip_ptr strip;
        double approximationTolerance;
        double baseZ, freeRadius, freeZ;  // the free edge's |z|, the sign of the plane normal aside
        double allowed;
    };
    const Case cases[] = {
        {"rational circle", SweptStrip(circle(), {0, 0, 1}), 0.001, 1.0, R - L, 1.0, 1e-9},
        {"circle over a plane, piecewise approximation", overPlane(), 0.001, 0.0, R, L, 0.01},
        {"circle over a plane, plain approximation", overPlane(), 0.0, 0.0, R, L, 0.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_FlangeSurfaceCreator creator;
        creator.m_strips.Append(k.strip);
        creator.m_approximationTolerance = k.approximationTolerance;
        creator.m_length = L;
        ASSERT_TRUE(creator.Create());
        ASSERT_EQ(creator.m_resultSurfaces.GetCount(), 1);
        const KAM_NurbsSurface& s = Nurbs(creator.m_resultSurfaces[0]);
        const KAM_Interval du = s.Knots(0).Domain();
        double worstBase = 0.0, worstFree = 0.0;
        for (int i = 0; i <= 300; ++i) {
            const double u = du.ParameterAt(i / 300.0);
            const KAM_Point3d b = s.PointAt(u, 0.0, 0, 0), f = s.PointAt(u, 1.0, 0, 0);
            worstBase = std::max(worstBase, std::fabs(std::hypot(b.x, b.y) - R) + std::fabs(b.z - k.baseZ));
            worstFree = std::max(worstFree,
                                 std::fabs(std::hypot(f.x, f.y) - k.freeRadius) + std::fabs(std::fabs(f.z) - k.freeZ));
        }
        EXPECT_LE(worstBase, k.allowed);
        EXPECT_LE(worstFree, k.allowed);
    }
}

// A chain that mixes surface edges with plain curves: the plain ends continue their neighbour's
// cross direction, so in the surface-normal mode the whole flange follows the surface's normal
// (-1, 0, 0) instead of falling back to the z axis. The free edge is sampled, not its net.
TEST(FlangeSurfaceCreator, MixedChainFollowsTheSurfaceNormalAlong) {
    struct Case {
        const char* name;
        std::vector<int> kinds;  // per edge along +y: 1 swept along (0, 0, 1), 0 a plain curve
        bool reversed;           // input order reversed
        KAM_Point3d expected;
    };
    const Case cases[] = {
        {"surface edge then plain curve", {1, 0}, false, {-1, 0, 0}},
        {"plain curve given first", {1, 0}, true, {-1, 0, 0}},
        {"plain curve then surface edge", {0, 1}, false, {-1, 0, 0}},
        {"plain curves on both ends", {0, 1, 0}, false, {-1, 0, 0}},
        {"plain curves only fall back to z", {0, 0}, false, {0, 0, 1}},
    };
    const double length = 3.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FlangeSurfaceCreator creator;
        std::vector<KAM_Strip_ptr> strips;
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            const double y0 = 10.0 * double(k);
            const KAM_Curve3d_ptr edge =
                MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, y0, 0}, {0, y0 + 2, 0}, {0, y0 + 7, 0}, {0, y0 + 10, 0}});
            strips.push_back(c.kinds[k] ? SweptStrip(edge, {0, 0, 1}) : PlainStrip(edge));
        }
        if (c.reversed) std::reverse(strips.begin(), strips.end());
        for (const KAM_Strip_ptr& strip : strips) creator.m_strips.Append(strip);
        creator.m_directionMode = KAM_FlangeSurfaceCreator::kSurfaceNormal;
        creator.m_length = length;
        ASSERT_TRUE(creator.Create());
        ASSERT_EQ(creator.m_resultSurfaces.GetCount(), 1);
        const KAM_NurbsSurface& s = Nurbs(creator.m_resultSurfaces[0]);
        const KAM_Interval du = s.Knots(0).Domain();
        double worst = 0.0, lowest = KAM_UNSET_VALUE, highest = -KAM_UNSET_VALUE;
        for (int i = 0; i <= 200; ++i) {
            const double u = du.ParameterAt(i / 200.0);
            const KAM_Point3d edge = s.PointAt(u, 0.0, 0, 0), free = s.PointAt(u, 1.0, 0, 0);
            worst = std::max(worst, Dist(free, edge + length * c.expected));
            lowest = std::min(lowest, edge.y);
            highest = std::max(highest, edge.y);
        }
        EXPECT_LE(worst, 1e-6);
        // The flange runs along the whole chain.
        EXPECT_NEAR(lowest, 0.0, 1e-6);
        EXPECT_NEAR(highest, 10.0 * double(c.kinds.size()), 1e-6);
    }
}

// A strip without a NURBS form and without knots of its own gives no base curve, hence no flange.
TEST(FlangeSurfaceCreator, AnalyticCurveWithoutKnotsGivesNoFlange) {
    KAM_FlangeSurfaceCreator creator;
    creator.m_strips.Append(PlainStrip(
        KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, KAM_TWO_PI}, {0, 1}))));
    EXPECT_FALSE(creator.Create());
    EXPECT_TRUE(creator.m_resultSurfaces.IsEmpty());
}

TEST(FlangeSurfaceCreator, NothingToBuild) {
    KAM_FlangeSurfaceCreator creator;
    EXPECT_FALSE(creator.Create());
    EXPECT_EQ(creator.ResultSurfaces().GetCount(), 0);
    // An earlier run's flanges do not survive a run that makes none.
    creator.m_strips.Append(PlainStrip(StraightCubic()));
    ASSERT_TRUE(creator.Create());
    creator.m_strips.Clear();
    EXPECT_FALSE(creator.Create());
    EXPECT_TRUE(creator.m_resultSurfaces.IsEmpty());
}

TEST(FlangeSurfaceCreator, NotANumberMakesNothing) {
    struct Case {
        const char* name;
        double length, angle;
    };
    const double nan = std::nan("");
    const Case cases[] = {{"length", nan, 0.0}, {"angle", 5.0, nan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_FlangeSurfaceCreator creator;
        creator.m_strips.Append(PlainStrip(StraightCubic()));
        creator.m_length = c.length;
        creator.m_angle = c.angle;
        EXPECT_FALSE(creator.Create());
        EXPECT_TRUE(creator.m_resultSurfaces.IsEmpty());
    }
}

// The edges belong to the caller: neither chaining (which evens the speed at kinks) nor the
// flange changes them. The L's legs run at different speeds.
TEST(FlangeSurfaceCreator, CallersEdgeCurveIsNotChanged) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr edge;
    };
    const Case cases[] = {
        {"smooth cubic", StraightCubic()},
        {"kinked line", MakeCurve3d(1, {0, 1, 2}, {{0, 0, 0}, {10, 0, 0}, {10, 3, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsCurve3d before(*KAM_KindCast<KAM_NurbsCurve3d>(c.edge));
        KAM_FlangeSurfaceCreator creator;
        creator.m_strips.Append(PlainStrip(c.edge));
        creator.m_bothSides = 1.0;
        ASSERT_TRUE(creator.Create());
        const KAM_NurbsCurve3d& after = *KAM_KindCast<KAM_NurbsCurve3d>(c.edge);
        ASSERT_EQ(before.Count(), after.Count());
        for (int i = 0; i < before.Engine().Knots().KnotCount(); ++i)
            EXPECT_EQ(before.Engine().Knots().Knot(i), after.Engine().Knots().Knot(i)) << i;
        KAM_Array<KAM_Point3d> p, q;
        ASSERT_TRUE(before.GetCVs(p));
        ASSERT_TRUE(after.GetCVs(q));
        for (int i = 0; i < p.GetCount(); ++i) EXPECT_EQ(p[i], q[i]);
    }
}

}  // namespace
