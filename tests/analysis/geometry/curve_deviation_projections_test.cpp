// Deviation of curves and point sets against surfaces, meshes and polysurfaces, and in a plane:
// closed forms (points against a sphere, parallel planes, flat meshes), directions that miss, the
// filters of the surface cores, and the sampling rules of point sets against polysurfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "analysis/geometry/curve_deviation.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using analysis_fixtures::FlatPatch;

// Every sample's deviation by the test's own measure f(sample), and the extremes from the lists.
template <class F>
void ExpectDeviations(const KAM_CurveDeviation& dev, F expected, double tolerance) {
    ASSERT_TRUE(dev.Valid);
    const ON_Polyline &s = *dev.SamplePoints, &g = *dev.GraphPoints;
    int lo = 0, hi = 0;
    for (int i = 0; i < s.Count(); ++i) {
        const double d = s[i].DistanceTo(g[i]);
        EXPECT_NEAR(d, expected(s[i]), tolerance) << i;
        if (d < s[lo].DistanceTo(g[lo])) lo = i;
        if (d > s[hi].DistanceTo(g[hi])) hi = i;
    }
    EXPECT_EQ(dev.MinIndex, lo);
    EXPECT_EQ(dev.MaxIndex, hi);
    EXPECT_EQ(dev.MinDeviation, s[lo].DistanceTo(g[lo]));
    EXPECT_EQ(dev.MaxDeviation, s[hi].DistanceTo(g[hi]));
}

TEST(CurveDeviationOnSurfaces, PointsAgainstASphereAndPlanes) {
    // Seeded points around a sphere of radius 2 (inside and out, none near the centre): |p| - r.
    auto sphere = on_mesh_fixtures::Sphere(2.0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> radius(0.5, 4.0), angle(0.0, 2 * on_mesh_fixtures::kPi), height(-0.95, 0.95);
    ON_3dPointArray points;
    for (int i = 0; i < 400; ++i) {
        const double r = radius(rng), a = angle(rng), z = height(rng), rho = std::sqrt(1 - z * z);
        points.Append(ON_3dPoint(r * rho * std::cos(a), r * rho * std::sin(a), r * z));
    }
    KAM_CurveDeviation dev;
    ASSERT_TRUE(dev.ComputePointsToSurface(points, sphere.get()));
    EXPECT_TRUE(dev.PointsInput);
    ASSERT_EQ(dev.SamplePoints->Count(), 400);
    ExpectDeviations(
        dev, [](const ON_3dPoint& p) { return std::abs(p.DistanceTo(ON_3dPoint(0, 0, 0)) - 2.0); }, 1e-7);

    // Parallel planes z = 0 and z = 1: along z every point 1 away, along x no foot at all.
    auto low = FlatPatch(0, 0, 1, 1), high = FlatPatch(-1, -1, 2, 2, 1.0);
    ON_3dPointArray grid;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) grid.Append(ON_3dPoint(0.25 * i, 0.25 * j, 0));
    KAM_CurveDeviation along;
    along.ClosestPointMode = false;
    along.Direction = ON_3dVector(0, 0, 1);
    ASSERT_TRUE(along.ComputePointsToSurface(grid, high.get()));
    ExpectDeviations(
        along, [](const ON_3dPoint&) { return 1.0; }, 1e-12);
    along.Direction = ON_3dVector(1, 0, 0);
    ASSERT_TRUE(along.ComputePointsToSurface(grid, high.get()));
    EXPECT_FALSE(along.Valid);
    EXPECT_EQ(along.SamplePoints, nullptr);
    EXPECT_EQ(along.MaxDeviation, kAnalysisUnsetValue);

    // Every deviation below the minimum filter: true with Valid false.
    KAM_CurveDeviation filtered;
    filtered.MinFilterOn = true;
    filtered.MinFilterValue = 1.5;
    ASSERT_TRUE(filtered.ComputePointsToSurface(grid, high.get()));
    EXPECT_FALSE(filtered.Valid);
    EXPECT_EQ(filtered.MinDeviation, kAnalysisUnsetValue);

    // A circle above the plane measured as a curve.
    const ON_ArcCurve circle(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 1.5), ON_3dVector(0, 0, 1)), 0.4));
    ASSERT_TRUE(dev.ComputeCurveToSurface(&circle, high.get(), 50));
    ExpectDeviations(
        dev, [](const ON_3dPoint&) { return 0.5; }, 1e-9);
    EXPECT_FALSE(dev.ComputeCurveToSurface(&circle, nullptr, 50));
    EXPECT_FALSE(dev.ComputeCurveToSurface(&circle, high.get(), 1));
    EXPECT_FALSE(dev.ComputePointsToSurface(ON_3dPointArray(), high.get()));
}

TEST(CurveDeviationOnSurfaces, MeshesAndPolysurfaces) {
    auto mesh = analysis_fixtures::FlatGridMesh(8, 4.0, 0.0);
    ON_3dPointArray points;
    for (int i = 0; i < 9; ++i) points.Append(ON_3dPoint(0.4 * i + 0.1, 0.3 * i + 0.2, 0.1 * i - 0.35));
    for (bool overlap : {false, true}) {
        SCOPED_TRACE(overlap);
        KAM_CurveDeviation dev;
        dev.OverlapMode = overlap;
        ASSERT_TRUE(dev.ComputePointsToMesh(points, mesh.get()));
        EXPECT_TRUE(dev.PointsInput);
        ASSERT_EQ(dev.SamplePoints->Count(), 9);
        ExpectDeviations(
            dev, [](const ON_3dPoint& p) { return std::abs(p.z); }, 1e-9);
    }
    // Along a direction that is not a valid vector nothing is measured.
    KAM_CurveDeviation invalid;
    invalid.ClosestPointMode = false;
    invalid.Direction = ON_3dVector(std::nan(""), 0, 1);
    ASSERT_TRUE(invalid.ComputePointsToMesh(points, mesh.get()));
    EXPECT_FALSE(invalid.Valid);
    EXPECT_FALSE(invalid.ComputePointsToMesh(points, nullptr));

    // A curve against the mesh: 20 samples of a line 0.7 above it.
    const ON_LineCurve line(ON_3dPoint(0.5, 0.5, 0.7), ON_3dPoint(3.5, 3.0, 0.7));
    KAM_CurveDeviation dev;
    ASSERT_TRUE(dev.ComputeCurveToMesh(&line, mesh.get(), 20));
    EXPECT_EQ(dev.SamplePoints->Count(), 20);
    ExpectDeviations(
        dev, [](const ON_3dPoint&) { return 0.7; }, 1e-9);

    // Polysurfaces: three points or more at their own points, two points at 30 along the segment,
    // one point as it is.
    auto patch = FlatPatch(0, 0, 4, 4, 0.25);
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*patch));
    struct Case {
        int count, samples;
    };
    for (const Case c : {Case{1, 1}, Case{2, 30}, Case{3, 3}, Case{9, 9}}) {
        SCOPED_TRACE(c.count);
        ON_3dPointArray some;
        for (int i = 0; i < c.count; ++i) some.Append(points[i]);
        KAM_CurveDeviation b;
        ASSERT_TRUE(b.ComputePointsToBrep(some, brep.get()));
        EXPECT_TRUE(b.PointsInput);
        ASSERT_EQ(b.SamplePoints->Count(), c.samples);
        ExpectDeviations(
            b, [](const ON_3dPoint& p) { return std::abs(p.z - 0.25); }, 1e-9);
    }
    EXPECT_FALSE(dev.ComputePointsToBrep(ON_3dPointArray(), brep.get()));
    EXPECT_FALSE(dev.ComputeCurveToBrep(&line, nullptr, 10));
}

TEST(CurveDeviationOnSurfaces, InAPlaneAndAgainstTheNearestBoundary) {
    // Points at any height against a circle of radius 1 high above, both seen along z: ||xy| - 1|.
    const ON_ArcCurve circle(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(0, 0, 1)), 1.0));
    ON_3dPointArray pts;
    for (int i = 0; i < 12; ++i) pts.Append(ON_3dPoint(0.3 + 0.2 * i, 0.1 * i, -2.0 + 0.7 * i));
    const ON_PolylineCurve points(pts);
    KAM_CurveDeviation dev;
    dev.Direction = ON_3dVector(0, 0, 2);
    ASSERT_TRUE(dev.ComputeInViewPlane(&points, &circle));
    ASSERT_EQ(dev.SamplePoints->Count(), 12);
    // The reference is a 200-point polyline of the circle: its chords lie inside it by up to 1.3e-4.
    ExpectDeviations(
        dev, [](const ON_3dPoint& p) { return std::abs(std::hypot(p.x, p.y) - 1.0); }, 2e-4);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR((*dev.SamplePoints)[i].z, 0.0, 1e-12);
    dev.Direction = ON_3dVector(0, 0, 1e-6);
    EXPECT_FALSE(dev.ComputeInViewPlane(&points, &circle));

    // A line just above the side v = 0 of a unit patch: that side is measured against the line.
    auto patch = FlatPatch(0, 0, 1, 1);
    const ON_LineCurve line(ON_3dPoint(-0.5, 0.0, 0.1), ON_3dPoint(1.5, 0.0, 0.1));
    ASSERT_TRUE(dev.ComputeCurveToCurveOverlap(&line, patch.get(), 25));
    ASSERT_EQ(dev.SamplePoints->Count(), 25);
    ExpectDeviations(
        dev, [](const ON_3dPoint& p) { return p.y == 0.0 ? 0.1 : -1.0; }, 1e-12);
    EXPECT_FALSE(dev.ComputeCurveToCurveOverlap(&line, nullptr, 25));
    EXPECT_FALSE(dev.ComputeCurveToCurveOverlap(&line, patch.get(), 1));
}

}  // namespace
