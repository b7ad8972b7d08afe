// Tests of the segment, polyline, triangle and sample-grid closest points against independent oracles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/query_conventions.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// Oracles written apart from the code under test.
KAM_Point3d SegmentFoot(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b) {
    const KAM_Point3d ab = b - a;
    const double l2 = ab.SquaredLength();
    const double t = l2 > 0 ? std::clamp(DotProduct3d(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return a + t * ab;
}

// The face foot when it lies inside (same side of all three edges), else the best edge foot.
double TriangleDistance(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c) {
    const KAM_Point3d n = CrossProduct3d(b - a, c - a);
    double best =
        std::min({Dist(p, SegmentFoot(p, a, b)), Dist(p, SegmentFoot(p, b, c)), Dist(p, SegmentFoot(p, c, a))});
    const double n2 = n.SquaredLength();
    if (n2 > 0) {
        const KAM_Point3d f = p - (DotProduct3d(p - a, n) / n2) * n;
        const bool inside = DotProduct3d(CrossProduct3d(b - a, f - a), n) >= 0 &&
                            DotProduct3d(CrossProduct3d(c - b, f - b), n) >= 0 &&
                            DotProduct3d(CrossProduct3d(a - c, f - c), n) >= 0;
        if (inside) best = std::min(best, Dist(p, f));
    }
    return best;
}

double PolylineDistance(const KAM_Point3d& p, const std::vector<KAM_Point3d>& v) {
    double best = Dist(p, v[0]);
    for (size_t i = 1; i < v.size(); ++i) best = std::min(best, Dist(p, SegmentFoot(p, v[i - 1], v[i])));
    return best;
}

KAM_Point3d RandomPoint(std::mt19937& rng, double r) {
    std::uniform_real_distribution<double> u(-r, r);
    return {u(rng), u(rng), u(rng)};
}

}  // namespace

TEST(ClosestPointOnSegment, Regions) {
    struct Case {
        const char* name;
        KAM_Point3d p, a, b;
        KAM_Point3d q;
        double f;
    };
    const Case cases[] = {
        {"inside", {1, 1, 0}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0}, 0.25},
        {"before A", {-1, 2, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, 0.0},
        {"beyond B", {6, -1, 3}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, 1.0},
        {"zero length", {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Point3d q;
        double f = -1, d = -1;
        ClosestPointOnSegment3d(c.p, c.a, c.b, q, &f, &d);
        EXPECT_NEAR3D(q, c.q, 1e-15);
        EXPECT_DOUBLE_EQ(f, c.f);
        EXPECT_DOUBLE_EQ(d, Dist(c.p, c.q));
        KAM_Point2d q2;
        ClosestPointOnSegment2d({c.p.x, c.p.y}, {c.a.x, c.a.y}, {c.b.x, c.b.y}, q2, &f, nullptr);
        EXPECT_NEAR2D(q2, KAM_Point2d(c.q.x, c.q.y), 1e-15);
        EXPECT_DOUBLE_EQ(f, c.f);
        double v = 0;
        ClosestPointOnSegment1d(c.p.x, c.a.x, c.b.x, v, &f, &d);
        EXPECT_DOUBLE_EQ(v, c.q.x);
        EXPECT_DOUBLE_EQ(f, c.f);
        EXPECT_DOUBLE_EQ(d, std::fabs(c.p.x - c.q.x));
    }
}

TEST(ClosestPointOnPolyline, AgreesWithEverySegment) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 3 + trial % 40;
        std::vector<KAM_Point3d> v;
        for (int i = 0; i < n; ++i) v.push_back(RandomPoint(rng, 2.0) + KAM_Point3d(0.3 * i, 0, 0));
        const KAM_Point3d p = RandomPoint(rng, 4.0);
        KAM_Point3d q;
        double index = -1, d = -1;
        ClosestPointOnPolyline3d(p, List(v), q, &index, &d);
        ASSERT_NEAR(d, PolylineDistance(p, v), 1e-12);
        EXPECT_NEAR(Dist(p, q), d, 1e-12);
        // The fractional index locates the answer.
        ASSERT_GE(index, 0.0);
        ASSERT_LE(index, n - 1.0);
        const int k = std::min(int(index), n - 2);
        const double f = index - k;
        EXPECT_NEAR3D(q, (1 - f) * v[k] + f * v[k + 1], 1e-12);
    }
}

TEST(ClosestPointOnPolyline, TiesEndsAndSmallLists) {
    // Equidistant from segments 0 and 1: the earlier segment wins.
    const auto vee = List<KAM_Point3d>({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 2, 2}});
    KAM_Point3d q;
    double index = -1, d = -1;
    ClosestPointOnPolyline3d({1, 1, 0}, vee, q, &index, &d);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(index, 0.5);
    // Beyond the last vertex: index n - 1.
    ClosestPointOnPolyline3d({5, 5, 5}, vee, q, &index, &d);
    EXPECT_EQ(index, 3.0);
    EXPECT_EQ(q, KAM_Point3d(2, 2, 2));

    ClosestPointOnPolyline3d({1, 1, 1}, KAM_Array<KAM_Point3d>(), q, &index, &d);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(index, U);
    EXPECT_EQ(d, U);
    ClosestPointOnPolyline3d({1, 1, 1}, List<KAM_Point3d>({{0, 0, 0}}), q, &index, &d);
    EXPECT_EQ(index, 0.0);
    EXPECT_DOUBLE_EQ(d, std::sqrt(3.0));
    ClosestPointOnPolyline3d({1, 1, 0}, List<KAM_Point3d>({{0, 0, 0}, {4, 0, 0}}), q, &index, &d);
    EXPECT_EQ(index, 0.25);

    // Repeated vertices (zero-length segments) are harmless.
    ClosestPointOnPolyline3d({1, 1, 0}, List<KAM_Point3d>({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}}), q, &index, &d);
    EXPECT_EQ(q, KAM_Point3d(1, 0, 0));
    EXPECT_DOUBLE_EQ(index, 2.5);

    // NaN in the query point gives no false hit.
    ClosestPointOnPolyline3d({kNaN, 0, 0}, vee, q, &index, &d);
    EXPECT_TRUE(std::isnan(d));
}

TEST(ClosestPointOnPolyline, PlaneAndNumberLine) {
    const auto plane = List<KAM_Point2d>({{0, 0}, {2, 0}, {2, 2}, {4, 2}});
    KAM_Point2d q;
    double index = -1, d = -1;
    ClosestPointOnPolyline2d({3, 1.5}, plane, q, &index, &d);
    EXPECT_NEAR2D(q, KAM_Point2d(3, 2), 1e-15);
    EXPECT_DOUBLE_EQ(index, 2.5);
    EXPECT_DOUBLE_EQ(d, 0.5);

    // A value reached twice: the first crossing in list order.
    const auto values = List<double>({0, 4, 1, 5});
    double v = 0;
    ClosestPointOnPolyline1d(2.0, values, v, &index);
    EXPECT_EQ(v, 2.0);
    EXPECT_DOUBLE_EQ(index, 0.5);
    ClosestPointOnPolyline1d(9.0, values, v, &index);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(index, 3.0);
    ClosestPointOnPolyline1d(9.0, KAM_Array<double>(), v, &index);
    EXPECT_EQ(v, U);
    EXPECT_EQ(index, U);
}

// The nearest point of an obtuse corner's edge must not be taken for the corner itself.
TEST(ClosestPointOnTriangle, ObtuseCornerKeepsItsEdge) {
    const KAM_Point3d a(3, 1, 0), b(-1, 0, 0), c(1, 0, 0), p(2, -0.1, 0);
    KAM_Point3d q;
    double w[3], d = 0;
    ClosestPointOnTriangle(p, a, b, c, q, w, &d);
    EXPECT_NEAR(d, TriangleDistance(p, a, b, c), 1e-14);
    EXPECT_NEAR(d, 0.5367, 1e-4);
    EXPECT_EQ(w[1], 0.0);  // on edge CA
    EXPECT_GT(w[0], 0.0);
    EXPECT_GT(w[2], 0.0);
}

TEST(ClosestPointOnTriangle, AgreesWithBruteForceOnRandomTriangles) {
    std::mt19937 rng(11);
    int obtuse = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const KAM_Point3d a = RandomPoint(rng, 1), b = RandomPoint(rng, 1), c = RandomPoint(rng, 1);
        const KAM_Point3d p = RandomPoint(rng, 2);
        const double cosines[3] = {DotProduct3d(b - a, c - a), DotProduct3d(a - b, c - b), DotProduct3d(a - c, b - c)};
        if (cosines[0] < 0 || cosines[1] < 0 || cosines[2] < 0) ++obtuse;
        KAM_Point3d q;
        double w[3], d = 0;
        ClosestPointOnTriangle(p, a, b, c, q, w, &d);
        ASSERT_NEAR(d, TriangleDistance(p, a, b, c), 1e-12) << "trial " << trial;
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
        for (double x : w) {
            EXPECT_GE(x, -1e-12);
            EXPECT_LE(x, 1 + 1e-12);
        }
        EXPECT_NEAR3D(q, w[0] * a + w[1] * b + w[2] * c, 1e-12);
    }
    EXPECT_GT(obtuse, 5000);
}

TEST(ClosestPointOnTriangle, RegionsAndDegenerateTriangles) {
    const KAM_Point3d a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    KAM_Point3d q;
    double w[3], d = 0;
    ClosestPointOnTriangle({1, 1, 3}, a, b, c, q, w, &d);
    EXPECT_NEAR3D(q, KAM_Point3d(1, 1, 0), 1e-15);
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_NEAR(w[0], 0.5, 1e-15);
    // Beyond edge BC: a point of BC with no weight on A.
    ClosestPointOnTriangle({3, 3, 1}, a, b, c, q, w, &d);
    EXPECT_NEAR3D(q, KAM_Point3d(2, 2, 0), 1e-15);
    EXPECT_EQ(w[0], 0.0);

    struct Case {
        const char* name;
        KAM_Point3d a, b, c, p, q;
    };
    const Case degenerate[] = {
        {"collinear, longest edge CA", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 1, 0}, {2, 0, 0}},
        {"collinear, longest edge BC", {1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {-1, 1, 0}, {0, 0, 0}},
        {"all corners equal", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Case& item : degenerate) {
        SCOPED_TRACE(item.name);
        ClosestPointOnTriangle(item.p, item.a, item.b, item.c, q, w, &d);
        EXPECT_NEAR3D(q, item.q, 1e-15);
        EXPECT_NEAR3D(q, w[0] * item.a + w[1] * item.b + w[2] * item.c, 1e-15);
    }
    ClosestPointOnTriangle({kNaN, 0, 0}, a, b, c, q, w, &d);
    EXPECT_TRUE(std::isnan(d));
}

namespace {

// A grid on z = f(x, y) over rows x = i * hx and columns y = j * hy.
KAM_Matrix<KAM_Point3d> Grid(int rows, int columns, double hx, double hy, double (*f)(double, double)) {
    KAM_Matrix<KAM_Point3d> g(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) g(i, j) = {i * hx, j * hy, f(i * hx, j * hy)};
    return g;
}

double Flat(double, double) { return 0.0; }

}  // namespace

TEST(ClosestPointOnSampleGrid, PositionsOnAPlane) {
    const KAM_Matrix<KAM_Point3d> g = Grid(6, 9, 1.0, 0.5, Flat);
    KAM_Point3d q;
    double pos[2], d = 0;
    ClosestPointOnSampleGrid({2.3, 1.7, 2.0}, g, q, pos, &d);
    EXPECT_NEAR3D(q, KAM_Point3d(2.3, 1.7, 0), 1e-12);
    EXPECT_NEAR(pos[0], 2.3, 1e-12);
    EXPECT_NEAR(pos[1], 3.4, 1e-12);
    EXPECT_NEAR(d, 2.0, 1e-12);
    // Beyond the corner: the corner point.
    ClosestPointOnSampleGrid({-1, -1, 0}, g, q, pos, &d);
    EXPECT_EQ(q, KAM_Point3d(0, 0, 0));
    EXPECT_EQ(pos[0], 0.0);
    EXPECT_EQ(pos[1], 0.0);

    double st[2];
    ClosestPointOnGridCell({0.25, 0.75, 1}, g(0, 0), {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, q, st, &d);
    EXPECT_NEAR(st[0], 0.25, 1e-15);
    EXPECT_NEAR(st[1], 0.75, 1e-15);
}

TEST(ClosestPointOnSampleGrid, ClosedGridSearchesAcrossTheSeam) {
    // A cylinder of radius 1 around the z axis: rows by angle, the last row repeating the first.
    const int rows = 13, columns = 5;
    KAM_Matrix<KAM_Point3d> g(rows, columns);
    for (int i = 0; i < rows; ++i) {
        const double a = 2 * KAM_PI * (i % (rows - 1)) / (rows - 1);
        for (int j = 0; j < columns; ++j) g(i, j) = {std::cos(a), std::sin(a), double(j)};
    }
    // Just below the seam angle 0, nearest grid row 0.
    const double a = -0.1;
    KAM_Point3d q;
    double pos[2], d = 0;
    ClosestPointOnSampleGrid({1.05 * std::cos(a), 1.05 * std::sin(a), 1.5}, g, q, pos, &d);
    EXPECT_GT(pos[0], rows - 2.0);
    EXPECT_LT(pos[0], rows - 1.0);
    EXPECT_NEAR(pos[1], 1.5, 1e-12);
    EXPECT_LT(q.y, 0.0);
}

TEST(ClosestPointOnSampleGrid, LinesSinglePointsAndEmptyGrids) {
    KAM_Point3d q;
    double pos[2], d = 0;
    const KAM_Matrix<KAM_Point3d> row = Grid(1, 5, 1.0, 1.0, Flat);
    ClosestPointOnSampleGrid({1, 2.5, 1}, row, q, pos, &d);
    EXPECT_EQ(pos[0], 0.0);
    EXPECT_DOUBLE_EQ(pos[1], 2.5);
    const KAM_Matrix<KAM_Point3d> column = Grid(5, 1, 1.0, 1.0, Flat);
    ClosestPointOnSampleGrid({1.25, 0, 1}, column, q, pos, &d);
    EXPECT_DOUBLE_EQ(pos[0], 1.25);
    EXPECT_EQ(pos[1], 0.0);
    ClosestPointOnSampleGrid({3, 4, 0}, Grid(1, 1, 1.0, 1.0, Flat), q, pos, &d);
    EXPECT_DOUBLE_EQ(d, 5.0);
    ClosestPointOnSampleGrid({0.5, 0.5, 1}, Grid(2, 2, 1.0, 1.0, Flat), q, pos, &d);
    EXPECT_NEAR(pos[0], 0.5, 1e-15);
    EXPECT_NEAR(pos[1], 0.5, 1e-15);
    ClosestPointOnSampleGrid({0, 0, 0}, KAM_Matrix<KAM_Point3d>(), q, pos, &d);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(pos[0], U);
    EXPECT_EQ(d, U);
}

TEST(ClosestPointOnSampleGrid, NearTheBruteForceOnACurvedGrid) {
    // A smooth bump sampled finely: the grid answer is within the sampling error of the true surface.
    const auto bump = [](double x, double y) { return 0.3 * std::sin(x) * std::cos(y); };
    const int n = 40;
    KAM_Matrix<KAM_Point3d> g(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = 3.0 * i / (n - 1), y = 3.0 * j / (n - 1);
            g(i, j) = {x, y, bump(x, y)};
        }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.2, 2.8), h(-1, 1);
    for (int trial = 0; trial < 100; ++trial) {
        const KAM_Point3d p(u(rng), u(rng), h(rng));
        double best = 1e9;
        for (int i = 0; i <= 300; ++i)
            for (int j = 0; j <= 300; ++j) {
                const double x = 3.0 * i / 300, y = 3.0 * j / 300;
                best = std::min(best, Dist(p, {x, y, bump(x, y)}));
            }
        KAM_Point3d q;
        double pos[2], d = 0;
        ClosestPointOnSampleGrid(p, g, q, pos, &d);
        EXPECT_NEAR(d, best, 5e-3);
    }
}

// The foot on a plane polyline, turned into a curve parameter, is where the polyline curve over the
// same vertices evaluates to it: the path that moves foot points onto limiting polygons.
TEST(ClosestPointOnPolyline, PlanePolylineFootMapsToCurveParameter) {
    KAM_Polyline2d polyline;
    for (const KAM_Point2d& v : {KAM_Point2d(0, 0), KAM_Point2d(2, 0), KAM_Point2d(2, 1), KAM_Point2d(5, 3)})
        polyline.Points().Append(v);
    KAM_Array<double> params;
    for (double t : {1.0, 1.5, 4.0, 4.25}) params.Append(t);
    const KAM_PolylineCurve2d curve(polyline.Points(), params);
    ASSERT_TRUE(curve.IsValid());
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> c(-1.0, 6.0);
    for (int trial = 0; trial < 200; ++trial) {
        const KAM_Point2d p(c(rng), c(rng));
        KAM_Point2d q, expected;
        double index = U, expectedIndex = U;
        ClosestPointOnPolyline2d(p, polyline, q, &index);
        ClosestPointOnPolyline2d(p, polyline.Points().GetData(), polyline.PointCount(), expected, &expectedIndex,
                                 nullptr);
        ASSERT_EQ(index, expectedIndex);
        ASSERT_EQ(q.x, expected.x);
        ASSERT_EQ(q.y, expected.y);
        const double t = PolylineCurveParameterAt(curve, index);
        ASSERT_TRUE(KAM_IsSet(t));
        double value[2];
        ASSERT_TRUE(curve.Evaluate(t, value, 0, 0));
        EXPECT_NEAR(value[0], q.x, 1e-12);
        EXPECT_NEAR(value[1], q.y, 1e-12);
    }
    KAM_Point2d q;
    double index = 0;
    ClosestPointOnPolyline2d(KAM_Point2d(1, 1), KAM_Polyline2d(), q, &index);
    EXPECT_EQ(index, U);
    EXPECT_EQ(PolylineCurveParameterAt(curve, 4.5), U);
    EXPECT_EQ(PolylineCurveParameterAt(curve, 3.0), 4.25);
}
