// Tests of the circle-surface and cone-curve intersections against closed forms, with refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/queries/circle_cone_queries.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

KAM_Circle MakeCircle(const KAM_Point3d& centre, const KAM_Point3d& normal, double radius) {
    KAM_Circle c;
    EXPECT_TRUE(c.plane.CreateFromNormal(centre, normal));
    c.radius = radius;
    return c;
}

KAM_Cone MakeCone(const KAM_Point3d& apex, const KAM_Point3d& axis, double halfAngle) {
    KAM_Cone c;
    EXPECT_TRUE(c.plane.CreateFromNormal(apex, axis));
    c.halfAngle = halfAngle;
    return c;
}

// How far p lies from the cone x^2 + y^2 = (z tan a)^2, z > 0, measured across the generator.
double ConeGap(const KAM_Point3d& p, double a) {
    const double r = std::hypot(p.x, p.y);
    return std::fabs(r * std::cos(a) - p.z * std::sin(a));
}

}  // namespace

TEST(CircleSurfaceIntersection, CircleAcrossAFlatPatchMeetsItInClosedForm) {
    // The circle in the plane x = 0.4 about (0.4, 0.5, 0) with radius 0.3 meets z = 0 at y = 0.2 and 0.8.
    const KAM_NurbsSurface_ptr s = FlatPatch();
    const GridSamples g = SampleGrid(s);
    const KAM_Circle circle = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, 0.3);
    KAM_Point3d p;
    KAM_Point2d uv;
    ASSERT_TRUE(circle.IntersectSurfaceFromSamples(s, g.us, g.vs, g.grid, p, &uv));
    EXPECT_NEAR(p.x, 0.4, 1e-9);
    EXPECT_NEAR(p.z, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(p.y - 0.5), 0.3, 1e-6);
    EXPECT_LT(Dist(s->PointAt(uv.x, uv.y, 0, 0), p), 1e-6);
}

TEST(CircleSurfaceIntersection, CircleMeetsTheRationalSphere) {
    // The horizontal circle about (0.9, 0.3, 0.2) of radius 0.3 crosses the unit sphere.
    const KAM_NurbsSurface_ptr s = SpherePatch();
    const GridSamples g = SampleGrid(s);
    const KAM_Circle circle = MakeCircle({0.9, 0.3, 0.2}, {0, 0, 1}, 0.3);
    KAM_Point3d p;
    KAM_Point2d uv;
    ASSERT_TRUE(circle.IntersectSurfaceFromSamples(s, g.us, g.vs, g.grid, p, &uv));
    EXPECT_NEAR(std::sqrt(p.SquaredLength()), 1.0, 1e-6);
    EXPECT_NEAR(p.z, 0.2, 1e-6);
    EXPECT_NEAR(Dist(p, circle.plane.origin), 0.3, 1e-6);
}

TEST(CircleSurfaceIntersection, RefinementBreaksDownWithoutATrace) {
    const KAM_NurbsSurface_ptr s = FlatPatch();
    struct Case {
        const char* name;
        KAM_Circle circle;
    } cases[] = {
        // The circle lies in the tangent plane: no line where the two planes meet.
        {"coplanar", MakeCircle({0.5, 0.5, 0}, {0, 0, 1}, 0.2)},
        // The trace y = 0 of z = 0 in the plane x = 0.5 passes 0.5 from the centre; radius 0.2.
        {"misses", MakeCircle({0.5, 0.5, 0.5}, {1, 0, 0}, 0.2)},
    };
    for (const Case& c : cases) {
        KAM_Interval box[2];
        KAM_Point3d p;
        KAM_Point2d uv;
        EXPECT_FALSE(RefineCircleSurfaceIntersection(c.circle, s, 0.3, 0.6, box, p, &uv)) << c.name;
        EXPECT_EQ(uv.x, 0.3) << c.name;
        EXPECT_EQ(uv.y, 0.6) << c.name;
        EXPECT_EQ(box[0].Min(), 0.0) << c.name;  // the unset box became the smooth span
        EXPECT_EQ(box[1].Max(), 1.0) << c.name;
    }
}

TEST(CircleSurfaceIntersection, TriangleAndSegmentKernels) {
    const KAM_Circle circle = MakeCircle({0, 0, 0}, {0, 0, 1}, 1.0);
    // A vertical triangle whose section by z = 0 runs from (0.5, 1.25, 0) to (0.5, -0.25, 0): of the
    // two circle points with x = 0.5 the one with y > 0 lies nearer to the section's middle.
    KAM_Point3d q;
    double w[3];
    EXPECT_TRUE(circle.IntersectTriangle({0.5, -1, -1}, {0.5, 2, -1}, {0.5, 0.5, 1}, q, w));
    EXPECT_NEAR(q.x, 0.5, 1e-14);
    EXPECT_NEAR(q.y, std::sqrt(0.75), 1e-14);
    EXPECT_NEAR(q.z, 0.0, 1e-14);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-14);
    // A section tangent to the circle touches it.
    EXPECT_TRUE(circle.IntersectTriangle({1, -1, -1}, {1, 1, -1}, {1, 0, 1}, q, w));
    EXPECT_LT(Dist(q, {1, 0, 0}), 1e-7);
    // A section that misses it: false, zero weights.
    EXPECT_FALSE(circle.IntersectTriangle({2, -1, -1}, {2, 1, -1}, {2, 0, 1}, q, w));
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0);
    // Segments give the nearer end, B on a tie.
    double t = -1, d = -1;
    circle.ClosestPointOnSegment({1.5, 0, 0}, {0, 0.8, 0}, q, &t, &d);
    EXPECT_EQ(t, 1.0);
    EXPECT_NEAR(d, 0.2, 1e-15);
    circle.ClosestPointOnSegment({1.2, 0, 0}, {0, 1.5, 0}, q, &t, &d);
    EXPECT_EQ(t, 0.0);
    circle.ClosestPointOnSegment({1.5, 0, 0}, {0, 0.5, 0}, q, &t, &d);
    EXPECT_EQ(t, 1.0);
}

TEST(CircleSurfaceIntersection, BadInputIsRefused) {
    const KAM_NurbsSurface_ptr s = FlatPatch();
    const GridSamples g = SampleGrid(s);
    const KAM_Point3d marker(3, 3, 3);
    KAM_Circle noRadius = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, 0.0);
    KAM_Circle nanRadius = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, kNaN);
    KAM_Circle badPlane = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, 0.3);
    badPlane.plane.yAxis = {0, 0, 2};
    KAM_Circle nanCentre = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, 0.3);
    nanCentre.plane.origin.y = kNaN;
    for (const KAM_Circle& c : {noRadius, nanRadius, badPlane, nanCentre}) {
        KAM_Point3d p = marker;
        KAM_Point2d uv(4, 4);
        EXPECT_FALSE(c.IntersectSurfaceFromSamples(s, g.us, g.vs, g.grid, p, &uv));
        EXPECT_EQ(p, marker);
        EXPECT_EQ(uv.x, 4);
        double position[2] = {0, 0};
        c.ClosestPointOnGridBoundary(g.grid, p, position);
        EXPECT_FALSE(p.IsSet());
        EXPECT_EQ(position[0], KAM_UNSET_VALUE);
    }
    const KAM_Circle good = MakeCircle({0.4, 0.5, 0}, {1, 0, 0}, 0.3);
    KAM_Point3d p = marker;
    EXPECT_FALSE(good.IntersectSurfaceFromSamples(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface()), g.us, g.vs,
                                                  g.grid, p, nullptr));
    KAM_Interval box[2];
    EXPECT_FALSE(RefineCircleSurfaceIntersection(good, s, kNaN, 0.5, box, p, nullptr));
    EXPECT_EQ(p, marker);
}

TEST(ConeCurveIntersection, LinesAndCurvesCrossTheConeOnItsSurface) {
    struct Case {
        const char* name;
        double halfAngle;
        KAM_NurbsCurve3d_ptr curve;
    } cases[] = {
        {"vertical line, 45 degrees", 0.7853981633974483, MakeCurve3d(1, {0, 3}, {{1, 0, 0}, {1, 0, 3}})},
        {"cubic, 30 degrees", 0.5235987755982988,
         MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0.3, 0.1, 0.2}, {0.5, 0.4, 0.9}, {0.4, 0.2, 1.2}, {0.2, 0.1, 1.5}})},
        {"wide cone, 70 degrees", 1.2217304763960306, MakeCurve3d(1, {0, 1}, {{0.5, 0.5, 2}, {0.5, 0.5, 0}})},
    };
    for (const Case& c : cases) {
        const KAM_Cone cone = MakeCone({0, 0, 0}, {0, 0, 1}, c.halfAngle);
        const CurveSamples s = SampleCurve(c.curve);
        KAM_Point3d p;
        double t = -1;
        ASSERT_TRUE(cone.IntersectCurveFromSamples(c.curve, s.parameters, s.points, p, &t)) << c.name;
        EXPECT_LT(ConeGap(p, c.halfAngle), 1e-6) << c.name;
        EXPECT_LT(Dist(p, c.curve->PointAt(t, 0)), 1e-12) << c.name;
    }
    // Closed form of the first case: the line x = 1 meets x = z at z = 1.
    const KAM_Cone cone = MakeCone({0, 0, 0}, {0, 0, 1}, 0.7853981633974483);
    const KAM_NurbsCurve3d_ptr line = cases[0].curve;
    const CurveSamples s = SampleCurve(line);
    KAM_Point3d p;
    double t = -1;
    ASSERT_TRUE(cone.IntersectCurveFromSamples(line, s.parameters, s.points, p, &t));
    EXPECT_NEAR(t, 1.0, 1e-9);
    // Inside the cone the signed value is positive, outside negative, behind the apex negative.
    EXPECT_GT(cone.SignedValue({0.5, 0, 1}), 0.0);
    EXPECT_LT(cone.SignedValue({1.5, 0, 1}), 0.0);
    EXPECT_NEAR(cone.SignedValue({0, 0, -2}), -2.0, 1e-15);
}

TEST(ConeCurveIntersection, HalfAnglesOutsideTheOpenRangeOrARightAngleAreRefused) {
    const KAM_NurbsCurve3d_ptr line = MakeCurve3d(1, {0, 3}, {{1, 0, 0}, {1, 0, 3}});
    const CurveSamples s = SampleCurve(line);
    for (double a : {1.5707963267948966, 0.0, -0.3, 3.141592653589793, 4.0, kNaN}) {
        const KAM_Cone cone = MakeCone({0, 0, 0}, {0, 0, 1}, a);
        KAM_Point3d p(9, 9, 9);
        double t = 9;
        EXPECT_FALSE(cone.IntersectCurveFromSamples(line, s.parameters, s.points, p, &t)) << a;
        KAM_Interval window;
        EXPECT_FALSE(cone.RefineCurveIntersection(line, 1.0, window, p, &t)) << a;
        EXPECT_EQ(p, KAM_Point3d(9, 9, 9)) << a;
        EXPECT_EQ(t, 9) << a;
    }
}

TEST(ConeCurveIntersection, CurveThroughTheApexFollowsTheFallbackStep) {
    // The curve passes through the apex at its start: the nearest cone point there is the apex, the
    // cone normal vanishes and the parameter does not move.
    const KAM_Cone cone = MakeCone({0, 0, 0}, {0, 0, 1}, 0.7853981633974483);
    const KAM_NurbsCurve3d_ptr line = MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {0, 0, -1}});
    KAM_Interval window;
    KAM_Point3d p;
    double t = -1;
    EXPECT_TRUE(cone.RefineCurveIntersection(line, 0.0, window, p, &t));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, KAM_Point3d(0, 0, 0));
}

// The point of a sampled curve nearest a circle, against a dense brute-force search on random
// cubics and circles (some curves pass through the circle, some lie beside it); closed form for a
// line along the axis; refusals.
TEST(CircleCurveClosestPoint, SeededOnSamplesAndRefined) {
    std::mt19937 rng(4132);
    std::uniform_real_distribution<double> coord(-2.0, 2.0);
    int worse = 0;
    const int trials = 400;
    for (int trial = 0; trial < trials; ++trial) {
        std::vector<KAM_Point3d> cvs;
        for (int i = 0; i < 4; ++i) {
            const double x = coord(rng);
            const double y = coord(rng);
            const double z = coord(rng);
            cvs.push_back({x, y, z});
        }
        const KAM_NurbsCurve3d_ptr curve = MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, cvs);
        const double nx = coord(rng);
        const double ny = coord(rng);
        const double radius = 0.5 + 0.5 * (coord(rng) + 2.0);
        const KAM_Circle circle = MakeCircle({0, 0, 0}, {nx, ny, 1.0}, radius);
        const CurveSamples s = SampleCurve(curve);
        KAM_Point3d q;
        double t = -1;
        ASSERT_TRUE(circle.ClosestPointToCurveSamples(curve, s.parameters, s.points, q, &t));
        EXPECT_LT(Dist(q, curve->PointAt(t, 0)), 1e-12);
        double brute = circle.DistanceTo(curve->PointAt(0, 0));
        for (int i = 1; i <= 5000; ++i) brute = std::min(brute, circle.DistanceTo(curve->PointAt(i / 5000.0, 0)));
        double sampled = circle.DistanceTo(s.points[0]);
        for (int i = 1; i < s.points.GetCount(); ++i) sampled = std::min(sampled, circle.DistanceTo(s.points[i]));
        const double found = circle.DistanceTo(q);
        EXPECT_LE(found, sampled + 1e-15);
        // A local minimum in another basin than the brute-force one only where the samples misled.
        if (found > brute + 1e-9) ++worse;
    }
    EXPECT_LE(worse, trials / 100);
    // A line along the axis of the unit circle meets its nearest point at the centre's height.
    const KAM_NurbsCurve3d_ptr line = MakeCurve3d(1, {0, 4}, {{0.5, 0, -2}, {0.5, 0, 2}});
    const CurveSamples s = SampleCurve(line);
    KAM_Point3d q;
    double t = -1;
    ASSERT_TRUE(MakeCircle({0, 0, 0}, {0, 0, 1}, 1.0).ClosestPointToCurveSamples(line, s.parameters, s.points, q, &t));
    EXPECT_NEAR(t, 2.0, 1e-9);
    EXPECT_NEAR(Dist(q, KAM_Point3d(0.5, 0, 0)), 0.0, 1e-9);
    KAM_Circle flat = MakeCircle({0, 0, 0}, {0, 0, 1}, 1.0);
    flat.radius = 0.0;
    EXPECT_FALSE(flat.ClosestPointToCurveSamples(line, s.parameters, s.points, q, &t));
    const KAM_Array<double> none;
    const KAM_ObjectArray<KAM_Point3d> nothing;
    EXPECT_FALSE(MakeCircle({0, 0, 0}, {0, 0, 1}, 1.0).ClosestPointToCurveSamples(line, none, nothing, q, &t));
    EXPECT_FALSE(MakeCircle({0, 0, 0}, {0, 0, 1}, 1.0)
                     .ClosestPointToCurveSamples(KAM_Curve3d_ptr(), s.parameters, s.points, q, &t));
}
