// Tests of the centroid, principal axes and the circle through three points.
#include "kernel/nurbs/point_set_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/support/test_util.h"

namespace {

KAM_ObjectArray<KAM_Point3d> List(std::initializer_list<KAM_Point3d> pts) {
    KAM_ObjectArray<KAM_Point3d> list;
    for (const KAM_Point3d& p : pts) list.Append(p);
    return list;
}

// A right-handed orthonormal frame: unit axes, pairwise perpendicular, axis1 x axis2 = axis3.
void ExpectRightHandedFrame(const KAM_Point3d& a1, const KAM_Point3d& a2, const KAM_Point3d& a3) {
    EXPECT_NEAR(a1.Length(), 1.0, 1e-12);
    EXPECT_NEAR(a2.Length(), 1.0, 1e-12);
    EXPECT_NEAR(a3.Length(), 1.0, 1e-12);
    EXPECT_NEAR(DotProduct3d(a1, a2), 0.0, 1e-12);
    EXPECT_NEAR(DotProduct3d(a2, a3), 0.0, 1e-12);
    EXPECT_NEAR(DotProduct3d(a3, a1), 0.0, 1e-12);
    EXPECT_NEAR3D(CrossProduct3d(a1, a2), a3, 1e-12);
}

// |dot| = 1: the two unit vectors are parallel or anti-parallel.
void ExpectAlong(const KAM_Point3d& axis, KAM_Point3d direction, double tol) {
    direction.Normalize();
    EXPECT_NEAR(std::fabs(DotProduct3d(axis, direction)), 1.0, tol);
}

TEST(PointSetGeometry, CentroidIsTheMeanAndRefusesUnusableLists) {
    KAM_Point3d c(7, 7, 7);
    EXPECT_TRUE(ComputeCentroid(List({{1, 2, 3}, {3, -2, 5}, {2, 3, 1}, {-2, 1, 3}}), c));
    EXPECT_NEAR3D(c, KAM_Point3d(1, 1, 3), 1e-15);

    struct Case {
        const char* name;
        KAM_ObjectArray<KAM_Point3d> points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case refused[] = {{"empty", List({})},
                            {"NaN coordinate", List({{0, 0, 0}, {nan, 1, 0}})},
                            {"unset point", List({{0, 0, 0}, KAM_UNSET_POINT})},
                            {"sum overflows", List({{1e308, 0, 0}, {1e308, 0, 0}})}};
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        c = {7, 7, 7};
        EXPECT_FALSE(ComputeCentroid(k.points, c));
        EXPECT_EQ(c, KAM_Point3d(0, 0, 0));
    }
}

TEST(PointSetGeometry, PrincipalAxesOfSymmetricSetsFollowTheirShape) {
    // A box of 2a x 2b x 2c corners about o: its axes are the box edges, longest first.
    const KAM_Point3d o(1, -2, 3);
    KAM_ObjectArray<KAM_Point3d> box;
    for (int i = 0; i < 8; ++i)
        box.Append(o + KAM_Point3d((i & 1) ? 3.0 : -3.0, (i & 2) ? 0.5 : -0.5, (i & 4) ? 1.5 : -1.5));
    KAM_Point3d c, a1, a2, a3;
    ASSERT_TRUE(ComputePrincipalAxes(box, c, a1, a2, a3));
    EXPECT_NEAR3D(c, o, 1e-14);
    ExpectAlong(a1, {1, 0, 0}, 1e-12);
    ExpectAlong(a2, {0, 0, 1}, 1e-12);
    ExpectAlong(a3, {0, 1, 0}, 1e-12);
    ExpectRightHandedFrame(a1, a2, a3);

    // The same box turned about an oblique axis: the axes turn with it.
    KAM_Point3d e1(2, 1, -1), e2(1, -1, 1);
    e1.Normalize();
    e2.Normalize();
    const KAM_Point3d e3 = CrossProduct3d(e1, e2);
    KAM_ObjectArray<KAM_Point3d> turned;
    for (const KAM_Point3d& p : box) {
        const KAM_Point3d d = p - o;
        turned.Append(o + d.x * e1 + d.y * e2 + d.z * e3);
    }
    ASSERT_TRUE(ComputePrincipalAxes(turned, c, a1, a2, a3));
    ExpectAlong(a1, e1, 1e-12);
    ExpectAlong(a2, e3, 1e-12);
    ExpectAlong(a3, e2, 1e-12);
    ExpectRightHandedFrame(a1, a2, a3);
}

TEST(PointSetGeometry, PrincipalAxesOfDegenerateSpreads) {
    KAM_Point3d c, a1, a2, a3;
    // Octahedron vertices spread alike in every direction: the coordinate frame.
    const auto octahedron = List({{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}});
    ASSERT_TRUE(ComputePrincipalAxes(octahedron, c, a1, a2, a3));
    EXPECT_EQ(a1, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(a2, KAM_Point3d(0, 1, 0));
    EXPECT_EQ(a3, KAM_Point3d(0, 0, 1));

    // Points along an oblique segment with a little scatter: axis1 along the segment, and the two
    // nearly equal eigenvalues across it still give a right-handed orthonormal frame.
    const KAM_Point3d dir(1, 1, 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-1e-4, 1e-4);
    for (double scale : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(scale);
        KAM_ObjectArray<KAM_Point3d> line;
        for (int i = 0; i <= 20; ++i)
            line.Append(scale * (i * dir + KAM_Point3d(jitter(rng), jitter(rng), jitter(rng))));
        ASSERT_TRUE(ComputePrincipalAxes(line, c, a1, a2, a3));
        ExpectAlong(a1, dir, 1e-6);
        ExpectRightHandedFrame(a1, a2, a3);
    }

    // A regular hexagon in an oblique plane: the in-plane eigenvalue is double and axis3 is the
    // plane's normal.
    const KAM_Point3d n(1, 2, 2);
    KAM_Point3d p = PerpendicularVector3d(n), q = CrossProduct3d(n, p);
    p.Normalize();
    q.Normalize();
    KAM_ObjectArray<KAM_Point3d> hexagon;
    for (int i = 0; i < 6; ++i) hexagon.Append(std::cos(i * KAM_PI / 3) * p + std::sin(i * KAM_PI / 3) * q);
    ASSERT_TRUE(ComputePrincipalAxes(hexagon, c, a1, a2, a3));
    ExpectAlong(a3, n, 1e-12);
    ExpectRightHandedFrame(a1, a2, a3);
}

TEST(PointSetGeometry, PrincipalAxesRefuseTooFewOrUnusablePoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        KAM_ObjectArray<KAM_Point3d> points;
    };
    const Case cases[] = {{"two points", List({{0, 0, 0}, {1, 0, 0}})},
                          {"NaN point", List({{0, 0, 0}, {1, 0, 0}, {0, nan, 0}})}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_Point3d c(5, 5, 5), a1(1, 1, 1), a2(1, 1, 1), a3(1, 1, 1);
        EXPECT_FALSE(ComputePrincipalAxes(k.points, c, a1, a2, a3));
        EXPECT_EQ(a1, KAM_Point3d(0, 0, 0));
        EXPECT_EQ(a2, KAM_Point3d(0, 0, 0));
        EXPECT_EQ(a3, KAM_Point3d(0, 0, 0));
    }
}

TEST(PointSetGeometry, CircleThroughThreePointsOfAKnownCircle) {
    // Points of the circle of radius 2 about (1, 1, 1) in several planes and at several angles.
    const KAM_Point3d centre(1, 1, 1);
    const KAM_Point3d normals[] = {{0, 0, 1}, {1, 0, 0}, {1, -2, 3}, {-1, 1, 1}};
    const double angles[][3] = {{0.0, 2.0, 4.0}, {0.1, 0.4, 3.0}, {1.0, 1.2, 5.9}};
    for (const KAM_Point3d& nrm : normals) {
        KAM_Point3d x = PerpendicularVector3d(nrm), y = CrossProduct3d(nrm, x);
        x.Normalize();
        y.Normalize();
        for (const auto& t : angles) {
            KAM_Point3d pts[3];
            for (int i = 0; i < 3; ++i) pts[i] = centre + 2.0 * (std::cos(t[i]) * x + std::sin(t[i]) * y);
            KAM_Point3d m;
            double r = 0.0;
            ASSERT_TRUE(CircleThroughPoints(pts[0], pts[1], pts[2], m, r));
            EXPECT_NEAR3D(m, centre, 1e-12);
            EXPECT_NEAR(r, 2.0, 1e-12);
        }
    }
    // A right triangle: the centre is the midpoint of the hypotenuse.
    KAM_Point3d m;
    double r = 0.0;
    ASSERT_TRUE(CircleThroughPoints({0, 0, 0}, {6, 0, 0}, {0, 8, 0}, m, r));
    EXPECT_NEAR3D(m, KAM_Point3d(3, 4, 0), 1e-12);
    EXPECT_NEAR(r, 5.0, 1e-12);
}

TEST(PointSetGeometry, CircleThroughCollinearOrUnusablePointsFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        KAM_Point3d a, b, c;
    };
    const Case cases[] = {
        {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
        {"two equal", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}},
        {"nearly collinear", {0, 0, 0}, {1, 0, 0}, {2, 1e-5, 0}},  // |a x b|^2 = 1e-10
        {"NaN coordinate", {0, 0, 0}, {1, 0, 0}, {0, nan, 0}},
        {"infinite coordinate", {0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<double>::infinity(), 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KAM_Point3d m(9, 9, 9);
        double r = 9.0;
        EXPECT_FALSE(CircleThroughPoints(k.a, k.b, k.c, m, r));
        EXPECT_EQ(m, KAM_Point3d(9, 9, 9));
        EXPECT_EQ(r, 9.0);
    }
}

}  // namespace
