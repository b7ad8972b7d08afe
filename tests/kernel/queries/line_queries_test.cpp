// Tests of the line queries: segment and triangle kernels, curves and the rational sphere in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/queries/line_queries.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

KAM_Line RawLine(const KAM_Point3d& o, const KAM_Point3d& d) {
    KAM_Line l;
    l.origin = o;
    l.direction = d;
    return l;
}

// Where the line o + s d (unit d) meets the unit sphere, the larger root.
KAM_Point3d SphereExit(const KAM_Point3d& o, const KAM_Point3d& d) {
    const double b = DotProduct3d(o, d), c = o.SquaredLength() - 1.0;
    return o + (-b + std::sqrt(b * b - c)) * d;
}

}  // namespace

TEST(LineQueryKernels, SegmentsAgainstALine) {
    const KAM_Line xAxis(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0));
    struct Case {
        const char* name;
        KAM_Point3d a, b;
        double h;
        KAM_Point3d q;
        double distance;
    } cases[] = {
        {"interior", {0, 1, -1}, {0, 1, 1}, 0.5, {0, 1, 0}, 1.0},
        {"parallel", {2, 1, 0}, {5, 1, 0}, 0.0, {2, 1, 0}, 1.0},
        {"beyond the end", {0, 1, 1}, {0, 1, 3}, 0.0, {0, 1, 1}, std::sqrt(2.0)},
        {"beyond the start", {0, 1, 3}, {0, 1, 1}, 1.0, {0, 1, 1}, std::sqrt(2.0)},
        {"zero length", {3, 2, 0}, {3, 2, 0}, 0.0, {3, 2, 0}, 2.0},
    };
    for (const Case& c : cases) {
        KAM_Point3d q;
        double h = -1, d = -1;
        ClosestPointOnSegmentToLine(xAxis, c.a, c.b, q, &h, &d);
        EXPECT_EQ(h, c.h) << c.name;
        EXPECT_LT(Dist(q, c.q), 1e-15) << c.name;
        EXPECT_NEAR(d, c.distance, 1e-15) << c.name;
    }
}

TEST(LineQueryKernels, PolylinesTrianglesAndDirectionTolerance) {
    const KAM_Line zAxis(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1));
    // The polyline's nearest approach lies inside its third segment.
    const KAM_ObjectArray<KAM_Point3d> points = Points({{5, 5, 0}, {4, 1, 0}, {2, 1, 1}, {-2, 1, 2}, {-3, 4, 0}});
    KAM_Point3d q;
    double index = -1;
    ClosestPointOnPolylineToLine(zAxis, points, q, &index);
    EXPECT_NEAR(index, 2.5, 1e-15);
    EXPECT_LT(Dist(q, {0, 1, 1.5}), 1e-15);
    ClosestPointOnPolylineToLine(zAxis, Points({{3, 4, 5}}), q, &index);
    EXPECT_EQ(index, 0.0);
    EXPECT_EQ(q, KAM_Point3d(3, 4, 5));
    // Triangle: the weights reproduce the trace of the line.
    double w[3];
    EXPECT_TRUE(IntersectLineTriangle(zAxis, {-1, -1, 1}, {2, 0, 2}, {0, 3, 3}, q, w));
    EXPECT_NEAR(q.x, 0.0, 1e-15);
    EXPECT_NEAR(q.y, 0.0, 1e-15);
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-15);
    EXPECT_LT(Dist(q, w[0] * KAM_Point3d(-1, -1, 1) + w[1] * KAM_Point3d(2, 0, 2) + w[2] * KAM_Point3d(0, 3, 3)),
              1e-15);
    EXPECT_FALSE(IntersectLineTriangle(zAxis, {1, -1, 1}, {2, 0, 2}, {1, 3, 3}, q, w));
    // Seen edge-on: no point, zero weights.
    KAM_Point3d untouched(8, 8, 8);
    EXPECT_FALSE(IntersectLineTriangle(zAxis, {-1, 0, 0}, {1, 0, 0}, {0, 0, 5}, untouched, w));
    EXPECT_EQ(untouched, KAM_Point3d(8, 8, 8));
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0);
    // Directions: 1 + 1e-7 long is refused, 1 + 1e-9 accepted.
    for (double stretch : {1e-7, 1e-9}) {
        const KAM_Line l = RawLine({0, 0, 0}, {0, 0, 1 + stretch});
        ClosestPointOnPolylineToLine(l, points, q, &index);
        EXPECT_EQ(q.IsSet(), stretch < 1e-8) << stretch;
    }
}

// A parallelogram cell is affine, so its four triangles give the exact cell offsets of the hit:
// (row, column) = (x, y / 2) for the cell below; the grid of such cells adds the cell's indices.
TEST(LineQueryKernels, GridCellOffsetsAreExactOnAnAffineCell) {
    const KAM_Point3d a(0, 0, 0), b(0, 2, 0), c(1, 0, 0), d(1, 2, 0);
    struct Case {
        const char* name;
        double x, y;
        bool hit;
    } cases[] = {
        {"inside", 0.3, 1.5, true},         {"near the mean", 0.55, 0.9, true},   {"near corner A", 0.02, 0.03, true},
        {"near edge CD", 0.97, 1.25, true}, {"beside the cell", 1.5, 1.0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KAM_Line down(KAM_Point3d(k.x, k.y, 3), KAM_Point3d(0, 0, -1));
        KAM_Point3d q;
        double offsets[2] = {-1, -1};
        ASSERT_EQ(IntersectLineGridCell(down, a, b, c, d, q, offsets), k.hit);
        if (k.hit) {
            EXPECT_LT(Dist(q, {k.x, k.y, 0}), 1e-15);
            EXPECT_NEAR(offsets[0], k.x, 1e-15);
            EXPECT_NEAR(offsets[1], k.y / 2, 1e-15);
        } else {
            EXPECT_EQ(offsets[0], 0.5);
            EXPECT_EQ(offsets[1], 0.5);
        }
    }
    KAM_Matrix<KAM_Point3d> grid(3, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) grid(i, j) = KAM_Point3d(i, 2.0 * j, 0);
    const KAM_Line down(KAM_Point3d(1.25, 4.5, 3), KAM_Point3d(0, 0, -1));
    KAM_Point3d q;
    double position[2];
    ASSERT_TRUE(IntersectLineSampleGrid(down, grid, q, position));
    EXPECT_NEAR(position[0], 1.25, 1e-15);
    EXPECT_NEAR(position[1], 2.25, 1e-15);
}

TEST(LineCurveClosestPoints, ArcNearestToAnAxis) {
    // Quarter circle of radius 1 about (2, 0, 1) in the plane z = 1, from (1, 0, 1) over (2, -1, 1)
    // ... as a rational quadratic: its point nearest to the z axis is (2 - cos, sin) closest to the
    // origin in the plane, at the arc's point towards the axis.
    const double h = std::sqrt(0.5);
    const std::vector<double> weights = {1, h, 1};
    const KAM_NurbsCurve3d_ptr arc =
        MakeCurve3d(2, {0, 0, 1, 1}, {{2 - h, -h, 1}, {2 - 2 * h, 0, 1}, {2 - h, h, 1}}, &weights);
    const CurveSamples s = SampleCurve(arc, 31);
    for (const KAM_Line& line : {KAM_Line({0, 0, 0}, {0, 0, 1}), KAM_Line({0, 0, 7}, {0, 0, -1})}) {
        KAM_Point3d q;
        double t = -1, d = -1;
        ClosestPointsLineCurveFromSamples(line, arc, s.parameters, s.points, q, &t, &d);
        EXPECT_LT(Dist(q, {1, 0, 1}), 1e-6);
        EXPECT_NEAR(d, 1.0, 1e-9);
        EXPECT_NEAR(t, 0.5, 1e-5);
        ClosestPointsLineCurve(line, arc, q, &t, &d);
        EXPECT_LT(Dist(q, {1, 0, 1}), 1e-6);
    }
}

TEST(LineCurveClosestPoints, CornerSeedIsReturnedUnrefined) {
    // A V-shaped polygon whose corner (1, 0, 0) is nearest to the z axis.
    const KAM_NurbsCurve3d_ptr v = MakeCurve3d(1, {0, 1, 2}, {{2, -1, 0}, {1, 0, 0}, {2, 1, 0}});
    const CurveSamples s = SampleCurve(v, 21);
    const KAM_Line zAxis(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1));
    KAM_Point3d q;
    double t = -1, d = -1;
    ClosestPointsLineCurveFromSamples(zAxis, v, s.parameters, s.points, q, &t, &d);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(q, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(d, 1.0);
}

TEST(LineCurveClosestPoints, BadInputWritesUnset) {
    const KAM_NurbsCurve3d_ptr c = MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}});
    const CurveSamples s = SampleCurve(c);
    struct Case {
        const char* name;
        KAM_Line line;
        KAM_Curve3d_ptr curve;
    } cases[] = {
        {"long direction", RawLine({0, 1, 0}, {0, 0, 1 + 1e-7}), c},
        {"NaN origin", RawLine({kNaN, 1, 0}, {0, 0, 1}), c},
        {"invalid curve", KAM_Line({0, 1, 0}, {0, 0, 1}), KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d())}};
    for (const Case& k : cases) {
        KAM_Point3d q(1, 1, 1);
        double t = 0, d = 0;
        ClosestPointsLineCurveFromSamples(k.line, k.curve, s.parameters, s.points, q, &t, &d);
        EXPECT_FALSE(q.IsSet()) << k.name;
        EXPECT_EQ(t, KAM_UNSET_VALUE) << k.name;
        EXPECT_EQ(d, KAM_UNSET_VALUE) << k.name;
        KAM_Interval window;
        RefineClosestPointsLineCurve(k.line, k.curve, 0.5, window, q, &t, &d);
        EXPECT_FALSE(q.IsSet()) << k.name;
    }
}

TEST(LineSurfaceIntersection, LinesPierceTheRationalSphereInClosedForm) {
    const KAM_NurbsSurface_ptr sphere = SpherePatch();
    const GridSamples g = SampleGrid(sphere);
    struct Case {
        KAM_Point3d origin, direction;
    } cases[] = {{{0, 0, 0}, {1, 1, 0.2}}, {{0.2, 0.1, -0.1}, {1, 0.3, 0.2}}, {{0.5, 0.5, 0.5}, {0.1, 0.2, -0.05}}};
    for (const Case& c : cases) {
        const KAM_Line line(c.origin, c.direction);
        const KAM_Point3d expected = SphereExit(line.origin, line.direction);
        KAM_Point3d q;
        KAM_Point2d uv;
        ASSERT_TRUE(IntersectLineSurfaceFromSamples(line, sphere, g.us, g.vs, g.grid, q, &uv));
        EXPECT_LT(Dist(q, expected), 1e-6);
        EXPECT_LT(Dist(sphere->PointAt(uv.x, uv.y, 0, 0), expected), 1e-6);
        KAM_Point3d full;
        ASSERT_TRUE(IntersectLineSurface(line, sphere, full, nullptr));
        EXPECT_LT(Dist(full, expected), 1e-6);
    }
    // A direction of length 1 + 1e-9 is accepted, one of length 1 + 1e-7 refused with outputs untouched.
    const KAM_Point3d d = KAM_Point3d(1, 1, 0.2) * (1.0 / std::sqrt(2.04));
    KAM_Point3d q(5, 5, 5);
    EXPECT_TRUE(
        IntersectLineSurfaceFromSamples(RawLine({0, 0, 0}, d * (1 + 1e-9)), sphere, g.us, g.vs, g.grid, q, nullptr));
    q = KAM_Point3d(5, 5, 5);
    EXPECT_FALSE(
        IntersectLineSurfaceFromSamples(RawLine({0, 0, 0}, d * (1 + 1e-7)), sphere, g.us, g.vs, g.grid, q, nullptr));
    EXPECT_EQ(q, KAM_Point3d(5, 5, 5));
}

TEST(LineSurfaceIntersection, FirstCellInRowOrderAndMisses) {
    // A vertical line crosses the wavy graph surface once, above the point it passes through.
    const KAM_NurbsSurface_ptr wavy = WavyBicubic();
    const GridSamples g = SampleGrid(wavy);
    const KAM_Line vertical(KAM_Point3d(1.3, 2.1, 5), KAM_Point3d(0, 0, -1));
    KAM_Point3d q;
    KAM_Point2d uv;
    ASSERT_TRUE(IntersectLineSurfaceFromSamples(vertical, wavy, g.us, g.vs, g.grid, q, &uv));
    const KAM_Point3d s = wavy->PointAt(uv.x, uv.y, 0, 0);
    EXPECT_NEAR(s.x, 1.3, 1e-6);
    EXPECT_NEAR(s.y, 2.1, 1e-6);
    // The fold z = (2x - 1)^2 over [0, 1]^2 is met twice by the line z = 0.25 along x.
    const KAM_NurbsSurface_ptr fold = MakeSurface(2, 1, {0, 0, 1, 1}, {0, 1}, [](int i, int j) {
        const double z[3] = {1, -1, 1};
        return KAM_Point3d(0.5 * i, j, z[i]);
    });
    const GridSamples f = SampleGrid(fold);
    const KAM_Line along(KAM_Point3d(-1, 0.5, 0.25), KAM_Point3d(1, 0, 0));
    ASSERT_TRUE(IntersectLineSurfaceFromSamples(along, fold, f.us, f.vs, f.grid, q, &uv));
    // Rows run along u (that is x): the crossing in the first row, at x = 0.25, comes first.
    EXPECT_NEAR(q.x, 0.25, 1e-6);
    // Missing the surface: false, but the approach point from the boundary seed is written.
    const KAM_Line below(KAM_Point3d(0, 0.5, -3), KAM_Point3d(1, 0, 0));
    KAM_Point3d approach = Unset3d();
    EXPECT_FALSE(IntersectLineSurfaceFromSamples(below, fold, f.us, f.vs, f.grid, approach, &uv));
    EXPECT_TRUE(approach.IsSet());
    EXPECT_NEAR(approach.z, -1.5, 1e-6);  // midway between the fold's bottom (z = 0) and the line
}
