// Tests of the nearest pairs and crossings of two curves against closed forms and dense samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/queries/closest_points_between_curves.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// A straight cubic from a to b (uneven control spacing, so the speed varies).
KAM_NurbsCurve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) {
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {a, a + 0.2 * (b - a), a + 0.7 * (b - a), b});
}

// The nearest distance between two curves: the best pair of dense samples, then nested
// golden-section searches in the brackets around it.
double BrutePairDistance(const KAM_Curve3d& a, const KAM_Curve3d& b) {
    const int n = 600;
    const KAM_Interval da = a.Domain(), db = b.Domain();
    std::vector<KAM_Point3d> pa(n + 1), pb(n + 1);
    for (int i = 0; i <= n; ++i) pa[i] = a.PointAt(da.ParameterAt(double(i) / n), 0);
    for (int i = 0; i <= n; ++i) pb[i] = b.PointAt(db.ParameterAt(double(i) / n), 0);
    double best = 1e300;
    int bi = 0, bj = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double d = (pa[i] - pb[j]).SquaredLength();
            if (d < best) best = d, bi = i, bj = j;
        }
    const double a0 = da.ParameterAt(std::max(0, bi - 2) / double(n)), a1 = da.ParameterAt(std::min(n, bi + 2) / double(n));
    const double b0 = db.ParameterAt(std::max(0, bj - 2) / double(n)), b1 = db.ParameterAt(std::min(n, bj + 2) / double(n));
    double at = 0;
    return GoldenMinimum(
        [&](double s) {
            const KAM_Point3d p = a.PointAt(s, 0);
            double t = 0;
            return GoldenMinimum([&](double r) { return Dist(p, b.PointAt(r, 0)); }, b0, b1, t);
        },
        a0, a1, at);
}

double Size(const KAM_Curve3d& c) {
    KAM_BoundingBox box;
    EXPECT_TRUE(c.GetBoundingBox(box));
    return std::sqrt((box.m_max - box.m_min).SquaredLength());
}

}  // namespace

TEST(ClosestPointsBetweenCurves, SkewLinesMeetOnTheirCommonPerpendicular) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 50; ++trial) {
        // Two lines through c1 and c2 with directions e1, e2; the segments reach well past the feet.
        const KAM_Point3d c1(u(rng), u(rng), u(rng)), c2(u(rng), u(rng), u(rng) + 3);
        const KAM_Point3d e1 = KAM_Point3d(u(rng), u(rng), u(rng)).Normalize(),
                          e2 = KAM_Point3d(u(rng), u(rng), u(rng)).Normalize();
        const KAM_Point3d w = c1 - c2;
        const double b = DotProduct3d(e1, e2), d = DotProduct3d(e1, w), e = DotProduct3d(e2, w);
        const double den = 1 - b * b;
        if (den < 0.05) continue;
        const double s = (b * e - d) / den, t = (e - b * d) / den;
        const KAM_Point3d f1 = c1 + s * e1, f2 = c2 + t * e2;
        const KAM_Curve3d_ptr A = Line(f1 - 4.0 * e1, f1 + 3.0 * e1), B = Line(f2 - 2.5 * e2, f2 + 5.0 * e2);
        KAM_Point3d pa, pb;
        double a = U, bb = U;
        const double dist = ClosestPointsBetweenCurves(A, B, &pa, &pb, &a, &bb);
        EXPECT_NEAR(dist, Dist(f1, f2), 1e-9);
        EXPECT_NEAR3D(pa, f1, 1e-6);
        EXPECT_NEAR3D(pb, f2, 1e-6);
        EXPECT_NEAR3D(A->PointAt(a, 0), pa, 1e-12);
    }
}

TEST(ClosestPointsBetweenCurves, GlobalMinimumOnRandomCurves) {
    std::mt19937 rng(8);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << " trial " << trial);
            const KAM_NurbsCurve3d_ptr A = RandomCurve3d(rng, degree, 6, trial % 2 == 1);
            const KAM_NurbsCurve3d_ptr B = RandomCurve3d(rng, 6 - degree, 5, trial % 3 == 0);
            KAM_Point3d pa, pb;
            double a = U, b = U;
            const double d = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(A), KAM_Curve3d_ptr(B), &pa, &pb, &a, &b);
            const double brute = BrutePairDistance(*A, *B);
            const double size = std::max(Size(*A), Size(*B));
            EXPECT_LE(d, brute + 1e-6 * size);
            EXPECT_NEAR(d, Dist(pa, pb), 1e-12);
            EXPECT_NEAR3D(A->PointAt(a, 0), pa, 1e-12);
            EXPECT_NEAR3D(B->PointAt(b, 0), pb, 1e-12);
        }
    }
}

TEST(ClosestPointsBetweenCurves, ParallelSegmentsAndEnds) {
    // Parallel segments: no joint step; any pair on the overlap is nearest, at distance 1.
    const KAM_Curve3d_ptr A = Line({0, 0, 0}, {4, 0, 0}), B = Line({1, 1, 0}, {6, 1, 0});
    KAM_Point3d pa, pb;
    double a = U, b = U;
    EXPECT_NEAR(ClosestPointsBetweenCurves(A, B, &pa, &pb, &a, &b), 1.0, 1e-9);
    EXPECT_GE(pa.x, 1.0 - 1e-9);
    // The nearest pair at an end of one curve.
    const KAM_Curve3d_ptr C = Line({5, -1, 0}, {5, 1, 0});
    EXPECT_NEAR(ClosestPointsBetweenCurves(A, C, &pa, &pb, &a, &b), 1.0, 1e-9);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(pa, KAM_Point3d(4, 0, 0));

    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    EXPECT_EQ(ClosestPointsBetweenCurves(A, invalid, &pa, &pb, &a, &b), U);
    EXPECT_FALSE(pa.IsSet());
    EXPECT_EQ(a, U);
    EXPECT_EQ(ClosestPointsBetweenCurves(KAM_Curve3d_ptr(), A, nullptr, nullptr, nullptr, nullptr), U);

    // The refinement with a window that misses its seed takes the smooth span.
    KAM_Interval wa(0.8, 0.9), wb;
    RefineClosestPairOnCurves3d(*A, *C, 0.2, 0.5, wa, wb, &pa, &pb, &a, &b);
    EXPECT_EQ(wa, KAM_Interval(0, 1));
    EXPECT_EQ(wb, KAM_Interval(0, 1));
}

namespace {

// A zigzag in the plane z = 0 over x in [0, 10] whose vertices alternate between y = +1 and -1,
// crossing the x axis `crossings` times.
KAM_NurbsCurve3d_ptr Zigzag(int crossings) {
    std::vector<KAM_Point3d> p;
    std::vector<double> k;
    for (int i = 0; i <= crossings; ++i) {
        p.push_back({0.5 + 9.0 * i / std::max(1, crossings), i % 2 ? -1.0 : 1.0, 0});
        k.push_back(i);
    }
    if (crossings == 0) p.back().y = 0.5, p.push_back({9.5, 1.0, 0}), k.push_back(1);
    return MakeCurve3d(1, k, p);
}

}  // namespace

TEST(IntersectCurves3d, CrossingsOverlapsAndGaps) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr a, b;
        int crossings;    // pairs at distance 0
        double smallest;  // the smallest distance of all pairs
    };
    const KAM_Curve3d_ptr axis = Line({0, 0, 0}, {10, 0, 0});
    const Case cases[] = {
        {"one crossing", axis, KAM_Curve3d_ptr(Zigzag(1)), 1, 0.0},
        {"two crossings", axis, KAM_Curve3d_ptr(Zigzag(2)), 2, 0.0},
        {"three crossings", axis, KAM_Curve3d_ptr(Zigzag(3)), 3, 0.0},
        {"disjoint", axis, Line({2, 3, 1}, {8, 5, 1}), 0, std::sqrt(10.0)},
        {"overlap along a part", axis, Line({3, 0, 0}, {7, 0, 0}), -1, 0.0},
        {"skew, passing over", axis, Line({5, -3, 2}, {5, 3, 2}), 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> distances, as, bs;
        KAM_ObjectArray<KAM_Point3d> pa, pb;
        const int n = IntersectCurves3d(c.a, c.b, distances, &pa, &pb, &as, &bs);
        ASSERT_GE(n, 1);
        ASSERT_EQ(distances.GetCount(), n);
        ASSERT_EQ(pa.GetCount(), n);
        ASSERT_EQ(bs.GetCount(), n);
        int zeros = 0;
        double smallest = 1e300;
        for (int i = 0; i < n; ++i) {
            if (distances[i] < 1e-9) ++zeros;
            smallest = std::min(smallest, distances[i]);
            EXPECT_NEAR(distances[i], Dist(pa[i], pb[i]), 1e-12);
            EXPECT_NEAR3D(c.a->PointAt(as[i], 0), pa[i], 1e-12);
            EXPECT_NEAR3D(c.b->PointAt(bs[i], 0), pb[i], 1e-12);
        }
        if (c.crossings >= 0) {
            EXPECT_EQ(zeros, c.crossings) << "pairs " << n;
        }
        EXPECT_NEAR(smallest, c.smallest, 1e-9);
    }
}

TEST(IntersectCurves3d, BadInputAndThePlaneForm) {
    KAM_Array<double> distances, as;
    distances.Append(3.0);
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    EXPECT_EQ(IntersectCurves3d(Line({0, 0, 0}, {1, 0, 0}), invalid, distances, nullptr, nullptr, &as, nullptr), 0);
    EXPECT_EQ(distances.GetCount(), 0);

    // Plane curves: a parabola crossing a line twice.
    const KAM_Curve2d_ptr parabola = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 1}, {1, -1}, {2, 1}});
    const KAM_Curve2d_ptr line = MakeCurve2d(1, {0, 1}, {{-1, 0.5}, {3, 0.5}});
    const int n = IntersectCurves2d(parabola, line, distances, &as);
    int zeros = 0;
    for (int i = 0; i < n; ++i)
        if (distances[i] < 1e-9) {
            ++zeros;
            // y(t) = (1 - t)^2 - 2 t (1 - t) + t^2 = 0.5 at t = (2 +- sqrt 2) / 4
            EXPECT_NEAR(std::fabs(as[i] - 0.5), std::sqrt(2.0) / 4, 1e-9);
        }
    EXPECT_EQ(zeros, 2);
    EXPECT_EQ(IntersectCurves2d(parabola, line, distances, nullptr), n);
}
