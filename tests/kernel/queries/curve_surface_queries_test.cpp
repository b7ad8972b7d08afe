// Tests of curve-surface crossings and closest points: seeds, tangency, closed forms, bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/queries/curve_surface_queries.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

// Bezier cubic from (0.2, 0.3, -1) to (0.8, 0.6, 1) bending sideways.
KAM_NurbsCurve3d_ptr Piercing() {
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0.2, 0.3, -1}, {0.5, 0.1, -0.3}, {0.6, 0.9, 0.4}, {0.8, 0.6, 1}});
}

}  // namespace

TEST(CurveSurfaceIntersection, CurvesPierceSurfacesOnBoth) {
    struct Case {
        const char* name;
        KAM_Surface_ptr surface;
        KAM_Curve3d_ptr curve;
    } cases[] = {
        {"cubic through a flat patch", FlatPatch(), Piercing()},
        {"line through the rational sphere", SpherePatch(),
         MakeCurve3d(1, {0, 1}, {{0.1, 0.2, 0.05}, {1.5, 1.2, 0.4}})},
        {"cubic through the wavy bicubic", WavyBicubic(),
         MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{1, 1, -2}, {1.5, 2, -0.5}, {2, 1.5, 0.5}, {2.2, 2.1, 2}})},
    };
    for (const Case& c : cases) {
        const CurveSamples cs = SampleCurve(c.curve);
        const GridSamples g = SampleGrid(c.surface);
        KAM_Point3d p;
        double t = -1;
        KAM_Point2d uv;
        ASSERT_TRUE(IntersectCurveSurfaceFromSamples(c.curve, c.surface, cs.parameters, g.us, g.vs, cs.points, g.grid,
                                                     p, &t, &uv))
            << c.name;
        const KAM_Point3d onCurve = c.curve->PointAt(t, 0), onSurface = c.surface->PointAt(uv.x, uv.y, 0, 0);
        EXPECT_LT(Dist(onCurve, onSurface), 1e-6) << c.name;
        EXPECT_LT(Dist(p, onCurve), 1e-6) << c.name;
        // The full query samples the geometry itself and finds the same crossing.
        KAM_Point3d full;
        double tf = -1;
        ASSERT_TRUE(IntersectCurveSurface(c.curve, c.surface, full, &tf)) << c.name;
        EXPECT_LT(Dist(full, p), 1e-5) << c.name;
    }
}

TEST(CurveSurfaceIntersection, SeedRulesTangencyAndMisses) {
    const KAM_NurbsSurface_ptr flat = FlatPatch();
    const GridSamples g = SampleGrid(flat);
    // A zigzag crossing z = 0 three times: the crossing in the first cell in row order (smallest x)
    // comes back, although it is the last along the polyline.
    const KAM_NurbsCurve3d_ptr zigzag =
        MakeCurve3d(1, {0, 1, 2, 3}, {{0.9, 0.5, 1}, {0.5, 0.5, -1}, {0.3, 0.5, 1}, {0.1, 0.5, -1}});
    const CurveSamples cs = SampleCurve(zigzag, 31);
    KAM_Point3d p;
    double t = -1;
    ASSERT_TRUE(
        IntersectCurveSurfaceFromSamples(zigzag, flat, cs.parameters, g.us, g.vs, cs.points, g.grid, p, &t, nullptr));
    EXPECT_NEAR(p.x, 0.2, 1e-9);
    EXPECT_NEAR(t, 2.5, 1e-9);
    // A curve tangent to the surface at the seed stops there: true only within 0.001.
    for (double lift : {0.0005, 0.01}) {
        const KAM_NurbsCurve3d_ptr parabola =
            MakeCurve3d(2, {0, 0, 1, 1}, {{0, 0.5, lift + 0.25}, {0.5, 0.5, lift - 0.25}, {1, 0.5, lift + 0.25}});
        KAM_Interval window, box[2];
        EXPECT_EQ(RefineCurveSurfaceIntersection(parabola, flat, 0.5, 0.5, 0.5, window, box, p, &t, nullptr),
                  lift <= 0.001)
            << lift;
        EXPECT_EQ(t, 0.5) << lift;
    }
    // A curve that misses: false without refinement, outputs untouched.
    const KAM_NurbsCurve3d_ptr above = MakeCurve3d(1, {0, 1}, {{0, 0, 1}, {1, 1, 2}});
    const CurveSamples ca = SampleCurve(above);
    t = 42;
    EXPECT_FALSE(
        IntersectCurveSurfaceFromSamples(above, flat, ca.parameters, g.us, g.vs, ca.points, g.grid, p, &t, nullptr));
    EXPECT_EQ(t, 42);
}

TEST(CurveSurfaceIntersection, SegmentTriangleKernel) {
    KAM_Point3d p;
    double f = -1, w[3];
    EXPECT_TRUE(IntersectSegmentTriangle({0.2, 0.2, -1}, {0.2, 0.2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, p, &f, w));
    EXPECT_LT(Dist(p, {0.2, 0.2, 0}), 1e-15);
    EXPECT_NEAR(f, 0.25, 1e-15);
    EXPECT_NEAR(w[0], 0.6, 1e-15);
    // Beyond the segment's end: the plane point is written, the answer is false.
    EXPECT_FALSE(IntersectSegmentTriangle({0.2, 0.2, 1}, {0.2, 0.2, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, p, &f, w));
    EXPECT_NEAR(f, -0.5, 1e-15);
    // Parallel to the triangle, and a zero-length segment.
    EXPECT_FALSE(IntersectSegmentTriangle({0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, p, &f, w));
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0);
    EXPECT_FALSE(IntersectSegmentTriangle({0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, p, &f, w));
}

TEST(CurveSurfaceClosestPoints, ClosedFormsAndStationaryPairs) {
    // An arc of the circle of radius 2 about the origin, in z = 0.1, against the unit sphere patch:
    // the nearest pair is radial, 1 apart less the height's effect.
    const double h = std::sqrt(0.5);
    const std::vector<double> weights = {1, h, 1};
    const KAM_NurbsCurve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{2, 0, 0.1}, {2, 2, 0.1}, {0, 2, 0.1}}, &weights);
    const KAM_NurbsSurface_ptr sphere = SpherePatch();
    KAM_Point3d cp, sp;
    double t = -1;
    KAM_Point2d uv;
    const double d = ClosestPointsCurveSurface(arc, sphere, &cp, &sp, &t, &uv);
    EXPECT_NEAR(d, std::sqrt(4.01) - 1.0, 1e-6);
    EXPECT_NEAR(std::sqrt(sp.SquaredLength()), 1.0, 1e-9);
    EXPECT_LT(Dist(cp, arc->PointAt(t, 0)), 1e-12);
    // A line above the flat patch, tilted: the nearest pair is at the lower end over the patch.
    const KAM_NurbsCurve3d_ptr line = MakeCurve3d(1, {0, 1}, {{0.2, 0.3, 0.5}, {0.7, 0.6, 1.5}});
    const KAM_NurbsSurface_ptr flat = FlatPatch();
    EXPECT_NEAR(ClosestPointsCurveSurface(line, flat, &cp, &sp, &t, &uv), 0.5, 1e-9);
    EXPECT_EQ(t, 0.0);
    EXPECT_LT(Dist(sp, {0.2, 0.3, 0}), 1e-9);
    // The first-order refinement reaches the same pair from a rough seed.
    KAM_Interval window, box[2];
    const double d1 = RefineCurveSurfaceClosestPoints(arc, sphere, 0.4, 0.6, 0.5, window, box, &cp, &sp, &t, &uv);
    EXPECT_NEAR(d1, std::sqrt(4.01) - 1.0, 2e-3);
}

TEST(CurveSurfaceClosestPoints, BadInputWritesUnset) {
    const KAM_NurbsCurve3d_ptr line = MakeCurve3d(1, {0, 1}, {{0.2, 0.3, 0.5}, {0.7, 0.6, 1.5}});
    const KAM_NurbsSurface_ptr flat = FlatPatch();
    const KAM_NurbsSurface_ptr invalid = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface());
    KAM_Point3d cp(1, 1, 1), sp(1, 1, 1);
    double t = 0;
    KAM_Point2d uv(0, 0);
    EXPECT_EQ(ClosestPointsCurveSurface(line, invalid, &cp, &sp, &t, &uv), KAM_UNSET_VALUE);
    EXPECT_FALSE(cp.IsSet());
    EXPECT_FALSE(sp.IsSet());
    EXPECT_EQ(t, KAM_UNSET_VALUE);
    EXPECT_EQ(uv.x, KAM_UNSET_VALUE);
    KAM_Interval window, box[2];
    EXPECT_EQ(RefineCurveSurfaceClosestPoints2(line, flat, kNaN, 0.5, 0.5, window, box, &cp, &sp, &t, &uv),
              KAM_UNSET_VALUE);
    KAM_Point3d p(3, 3, 3);
    EXPECT_FALSE(IntersectCurveSurface(KAM_Curve3d_ptr(), flat, p, &t));
    EXPECT_EQ(p, KAM_Point3d(3, 3, 3));
}
