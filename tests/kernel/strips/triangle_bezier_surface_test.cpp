// Tests of KAM_TriangleBezierSurface: the split into quads against de Casteljau, refusals, edits.
#include "kernel/strips/triangle_bezier_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/base/triangular_point_net.h"
#include "kernel/base/xform.h"
#include "tests/support/test_util.h"

namespace {

struct Barycentric {
    double a, b, c;
};

// Random points in a unit box, and for a rational patch weights in [0.5, 2] set before the points.
KAM_TriangleBezierSurface MakePatch(int degree, bool rational, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0), weight(0.5, 2.0);
    KAM_TriangleBezierSurface patch(degree, rational);
    KAM_TriangularPointNet net(degree + 1);
    for (int p = 0; p < net.PointCount(); ++p)
        net.Points()[p] = KAM_Point3d(coordinate(rng), coordinate(rng), coordinate(rng));
    if (rational)
        for (int m = 0; m <= degree; ++m)
            for (int j = 0; j <= m; ++j) patch.CV(m - j, j, degree - m)[3] = weight(rng);
    EXPECT_TRUE(patch.SetControlPoints(net));
    return patch;
}

// De Casteljau's algorithm on the stored values, the independent oracle of the split.
KAM_Point3d EvaluatePatch(const KAM_TriangleBezierSurface& patch, const Barycentric& p) {
    const int n = patch.Degree(), s = patch.Stride();
    std::vector<double> level(patch.CV(0, 0, n), patch.CV(0, 0, n) + patch.PointCount() * s);
    for (int d = n - 1; d >= 0; --d) {
        std::vector<double> next(std::size_t((d + 1) * (d + 2) / 2 * s));
        for (int m = 0; m <= d; ++m)
            for (int j = 0; j <= m; ++j) {
                const int i = m - j;
                const double* p1 = &level[std::size_t(KAM_TriangleBezierSurface::PointIndex(i + 1, j) * s)];
                const double* p2 = &level[std::size_t(KAM_TriangleBezierSurface::PointIndex(i, j + 1) * s)];
                const double* p3 = &level[std::size_t(KAM_TriangleBezierSurface::PointIndex(i, j) * s)];
                for (int r = 0; r < s; ++r)
                    next[std::size_t(KAM_TriangleBezierSurface::PointIndex(i, j) * s + r)] =
                        p.a * p1[r] + p.b * p2[r] + p.c * p3[r];
            }
        level.swap(next);
    }
    const double w = s == 4 ? level[3] : 1.0;
    return KAM_Point3d(level[0] / w, level[1] / w, level[2] / w);
}

// The parameter corners (0, 0), (1, 0), (0, 1), (1, 1) of each quad in the triangle.
std::array<std::array<Barycentric, 4>, 3> QuadCorners(const Barycentric& p) {
    const Barycentric q1{0.0, p.b / (p.b + p.c), p.c / (p.b + p.c)};
    const Barycentric q2{p.a / (p.a + p.c), 0.0, p.c / (p.a + p.c)};
    const Barycentric q3{p.a / (p.a + p.b), p.b / (p.a + p.b), 0.0};
    const Barycentric e1{1, 0, 0}, e2{0, 1, 0}, e3{0, 0, 1};
    return {{{p, q1, q2, e3}, {p, q2, q3, e1}, {p, q3, q1, e2}}};
}

Barycentric Bilinear(const std::array<Barycentric, 4>& corner, double u, double v) {
    const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    Barycentric r{0, 0, 0};
    for (int k = 0; k < 4; ++k) r.a += w[k] * corner[k].a, r.b += w[k] * corner[k].b, r.c += w[k] * corner[k].c;
    return r;
}

// Stored values of control point (i, j) of a quad.
const double* QuadCV(const KAM_NurbsSurface& quad, int i, int j) {
    return quad.Net() + (i * quad.Count(1) + j) * quad.Stride();
}

TEST(TriangleBezierSurface, QuadsReproduceThePatchAndShareTheirBoundaries) {
    const Barycentric splits[] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.2, 0.5, 0.3}, {0.7, 0.1, 0.2}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (bool rational : {false, true})
        for (int degree = 1; degree <= 8; ++degree)
            for (const Barycentric& split : splits) {
                SCOPED_TRACE(::testing::Message() << "degree " << degree << (rational ? " rational" : "") << " split ("
                                                  << split.a << ", " << split.b << ")");
                const KAM_TriangleBezierSurface patch = MakePatch(degree, rational, 100u * degree + rational);
                KAM_NurbsSurface_ptr quads[3];
                ASSERT_TRUE(patch.SplitIntoQuads(split.a, split.b, split.c, quads[0], quads[1], quads[2]));
                const auto corners = QuadCorners(split);
                for (int q = 0; q < 3; ++q) {
                    ASSERT_TRUE(quads[q]);
                    EXPECT_EQ(quads[q]->Degree(0), degree);
                    EXPECT_EQ(quads[q]->Degree(1), degree);
                    EXPECT_EQ(quads[q]->IsRational(), rational);
                    for (int sample = 0; sample < 25; ++sample) {
                        // The corners and edges of the parameter square, then random interior points.
                        const double u = sample < 4 ? sample % 2 : unit(rng), v = sample < 4 ? sample / 2 : unit(rng);
                        EXPECT_NEAR3D(quads[q]->PointAt(u, v, 0, 0), EvaluatePatch(patch, Bilinear(corners[q], u, v)),
                                      1e-12);
                    }
                }
                // Quad q's edge v = 0 is quad (q + 2) mod 3's edge u = 0, value for value.
                for (int q = 0; q < 3; ++q)
                    for (int k = 0; k <= degree; ++k)
                        for (int r = 0; r < quads[q]->Stride(); ++r)
                            EXPECT_EQ(QuadCV(*quads[q], k, 0)[r], QuadCV(*quads[(q + 2) % 3], 0, k)[r]);
            }
}

TEST(TriangleBezierSurface, SplitRefusesPointsOffTheOpenTriangleAndUnusablePatches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_TriangleBezierSurface patch = MakePatch(3, true, 1);
    struct Case {
        const char* name;
        Barycentric p;
    };
    const Case cases[] = {{"on edge a = 0", {0.0, 0.5, 0.5}},
                          {"on edge c = 0", {0.5, 0.5, 0.0}},
                          {"at a corner", {1.0, 0.0, 0.0}},
                          {"outside", {-0.1, 0.6, 0.5}},
                          {"sum 1 + 1e-6", {0.3, 0.3, 0.4 + 1e-6}},
                          {"not a number", {nan, 0.5, 0.5}},
                          {"not a number in the sum", {0.3, 0.3, nan}}};
    const KAM_NurbsSurface_ptr before = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(1, 1, 2, 2, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsSurface_ptr first = before, second, third = before;
        EXPECT_FALSE(patch.SplitIntoQuads(c.p.a, c.p.b, c.p.c, first, second, third));
        EXPECT_EQ(first.Get(), before.Get());
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_EQ(third.Get(), before.Get());
    }

    // A sum off by less than 2^-23 is accepted.
    KAM_NurbsSurface_ptr first, second, third;
    EXPECT_TRUE(patch.SplitIntoQuads(0.3, 0.3, 0.4 + 1e-8, first, second, third));

    struct Unusable {
        const char* name;
        KAM_TriangleBezierSurface patch;
    };
    KAM_TriangleBezierSurface infinite = MakePatch(2, false, 3);
    infinite.CV(1, 1, 0)[2] = std::numeric_limits<double>::infinity();
    const Unusable unusable[] = {{"empty", KAM_TriangleBezierSurface()},
                                 {"degree 0", KAM_TriangleBezierSurface(0, false)},
                                 {"points never set", KAM_TriangleBezierSurface(2, true)},
                                 {"an infinite coordinate", infinite}};
    for (const Unusable& u : unusable) {
        SCOPED_TRACE(u.name);
        EXPECT_FALSE(u.patch.SplitIntoQuads(1.0 / 3, 1.0 / 3, 1.0 / 3, first, second, third));
    }
}

TEST(TriangleBezierSurface, ControlPointsBoxAndTransform) {
    // A net with one row too few changes nothing.
    KAM_TriangleBezierSurface patch = MakePatch(3, true, 5);
    const KAM_TriangleBezierSurface copy(patch);
    KAM_TriangularPointNet shortNet(3);
    EXPECT_FALSE(patch.SetControlPoints(shortNet));
    for (int p = 0; p < patch.PointCount() * patch.Stride(); ++p) EXPECT_EQ(patch.CV(0, 0, 3)[p], copy.CV(0, 0, 3)[p]);

    // Weights set before the points are kept: the Euclidean points are those of the net.
    KAM_TriangleBezierSurface weighted(1, true);
    weighted.CV(1, 0, 0)[3] = 2.0;
    KAM_TriangularPointNet net(2);
    net.Point(0, 0) = KAM_Point3d(0, 0, 1);
    net.Point(1, 0) = KAM_Point3d(4, -1, 0);
    net.Point(1, 1) = KAM_Point3d(-2, 3, 0);
    ASSERT_TRUE(weighted.SetControlPoints(net));
    EXPECT_EQ(weighted.CV(1, 0, 0)[0], 8.0);
    KAM_BoundingBox box;
    ASSERT_TRUE(weighted.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point3d(-2, -1, 0));
    EXPECT_EQ(box.m_max, KAM_Point3d(4, 3, 1));
    weighted.CV(0, 1, 0)[3] = 0.0;
    EXPECT_FALSE(weighted.GetBoundingBox(box));
    EXPECT_FALSE(KAM_TriangleBezierSurface().GetBoundingBox(box));

    // Transforming a duplicate moves its quads by the transform and leaves the original alone.
    KAM_Xform xform;
    xform.Rotation(KAM_Point3d(1, 2, 3), KAM_Point3d(0.3, -1, 0.5), 0.8, 1.5, 0.25);
    KAM_TriangleBezierSurface_ptr moved;
    moved = patch.Duplicate();
    ASSERT_TRUE(moved);
    ASSERT_TRUE(moved->Transform(xform));
    KAM_NurbsSurface_ptr before[3], after[3];
    ASSERT_TRUE(patch.SplitIntoQuads(0.25, 0.35, 0.4, before[0], before[1], before[2]));
    ASSERT_TRUE(moved->SplitIntoQuads(0.25, 0.35, 0.4, after[0], after[1], after[2]));
    for (int q = 0; q < 3; ++q)
        for (double u : {0.0, 0.3, 1.0})
            for (double v : {0.0, 0.6, 1.0})
                EXPECT_NEAR3D(after[q]->PointAt(u, v, 0, 0), xform.TransformPoint(before[q]->PointAt(u, v, 0, 0)),
                              1e-12);
    EXPECT_FALSE(KAM_TriangleBezierSurface(0, false).Transform(xform));
}

TEST(TriangleBezierSurface, SubdivideAnswersOnlyInsideTheTable) {
    const KAM_TriangleBezierSurface patch = MakePatch(2, false, 9);
    KAM_TriangleBezierSurface::SubdivisionTable table(2, false), other(3, false);
    const double a = 0.2, b = 0.3, c = 0.5;
    // Entry (0, 0, 0) holds the patch value at the split point.
    const double* centre = patch.Subdivide(table, a, b, c, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR3D(KAM_Point3d(centre[0], centre[1], centre[2]), EvaluatePatch(patch, {a, b, c}), 1e-14);
    EXPECT_EQ(patch.Subdivide(table, a, b, c, 0, 0, 0, 0, 0, 0), centre);  // memoised
    EXPECT_EQ(patch.Subdivide(table, a, b, c, 3, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(patch.Subdivide(table, a, b, c, 1, 1, 1, 0, 0, 0), nullptr);  // indices sum to 0, degree 1
    EXPECT_EQ(patch.Subdivide(table, a, b, c, 1, 1, 1, -1, 1, 1), nullptr);
    EXPECT_EQ(patch.Subdivide(other, a, b, c, 0, 0, 0, 0, 0, 0), nullptr);
}

}  // namespace
