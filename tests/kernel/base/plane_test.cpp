// Tests of KAM_Plane and KAM_Line: construction, distance, projection and transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/object_array.h"
#include "kernel/base/line.h"
#include "kernel/base/plane.h"
#include "kernel/base/xform.h"
#include "tests/support/test_util.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_Plane>);
static_assert(std::is_trivially_copyable_v<KAM_Line>);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Plane, CreateFromNormalFixesTheAxes) {
    struct Case {
        const char* name;
        KAM_Point3d origin, normal, x, y, z;
        double d;
    };
    const double r = 1 / std::sqrt(2.0);
    const Case cases[] = {
        {"z normal, scaled", {1, 2, 3}, {0, 0, 5}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, -3},
        {"x normal", {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0},
        {"diagonal",
         {0, 0, 0},
         {1, 1, 1},
         {0, r, -r},
         CrossProduct3d({1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, {0, r, -r}),
         {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Plane p;
        ASSERT_TRUE(p.CreateFromNormal(c.origin, c.normal));
        EXPECT_NEAR3D(p.xAxis, c.x, 1e-15);
        EXPECT_NEAR3D(p.yAxis, c.y, 1e-15);
        EXPECT_NEAR3D(p.zAxis, c.z, 1e-15);
        EXPECT_NEAR(p.d, c.d, 1e-15);
        EXPECT_TRUE(p.IsValid());
        EXPECT_NEAR(p.DistanceTo(c.origin), 0.0, 1e-15);
    }
}

TEST(Plane, FailedConstructionLeavesAnInvalidPlane) {
    struct Case {
        const char* name;
        bool fromNormal;
        KAM_Point3d origin, a, b;
    };
    const Case cases[] = {
        {"zero normal", true, {1, 2, 3}, {0, 0, 0}, {}},
        {"NaN normal", true, {1, 2, 3}, {kNaN, 0, 1}, {}},
        {"NaN origin", true, {kNaN, 2, 3}, {0, 0, 1}, {}},
        {"zero x direction", false, {1, 2, 3}, {0, 0, 0}, {0, 1, 0}},
        {"parallel second direction", false, {0, 0, 0}, {2, 0, 0}, {3, 0, 0}},
        {"anti-parallel second direction", false, {0, 0, 0}, {2, 0, 0}, {-3, 0, 0}},
        {"zero second direction", false, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Plane p;
        EXPECT_FALSE(c.fromNormal ? p.CreateFromNormal(c.origin, c.a) : p.CreateFromFrame(c.origin, c.a, c.b));
        EXPECT_EQ(p.d, KAM_UNSET_VALUE);
        EXPECT_FALSE(p.IsValid());
        EXPECT_EQ(p.DistanceTo({0, 0, 7}), KAM_UNSET_VALUE);
    }
}

TEST(Plane, CreateFromFrameKeepsTheXDirection) {
    KAM_Plane p;
    ASSERT_TRUE(p.CreateFromFrame({0, 0, 0}, {2, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(p, KAM_Plane());
    EXPECT_EQ(p.d, 0);
    ASSERT_TRUE(p.CreateFromFrame({0, 0, 0}, {1, 0, 0}, {0, -1, 0}));
    EXPECT_NEAR3D(p.yAxis, KAM_Point3d(0, -1, 0), 0);
    EXPECT_NEAR3D(p.zAxis, KAM_Point3d(0, 0, -1), 0);
    ASSERT_TRUE(p.CreateFromFrame({1, 1, 1}, {1, 2, 3}, {-1, 0.5, 4}));
    EXPECT_TRUE(p.IsValid());
    EXPECT_NEAR(AngleBetween3d(p.xAxis, {1, 2, 3}), 0.0, 1e-15);
    // Both given directions lie in the plane.
    EXPECT_NEAR(DotProduct3d(p.zAxis, {-1, 0.5, 4}), 0.0, 1e-14);
    EXPECT_GT(DotProduct3d(p.yAxis, {-1, 0.5, 4}), 0.0);
}

TEST(Plane, ValidityFlipDistanceAndProjection) {
    KAM_Plane def;
    EXPECT_TRUE(def.IsValid());
    EXPECT_EQ(def.DistanceTo({0, 0, 7}), 7);
    KAM_Plane flipped = def;
    ASSERT_TRUE(flipped.Flip());
    EXPECT_TRUE(flipped.IsValid());
    EXPECT_EQ(flipped.DistanceTo({0, 0, 7}), -7);

    KAM_Plane left = def;
    std::swap(left.yAxis, left.zAxis);
    EXPECT_FALSE(left.IsValid());
    KAM_Plane unsetD = def;
    unsetD.d = KAM_UNSET_VALUE;
    EXPECT_FALSE(unsetD.IsValid());
    KAM_Plane otherD = def;
    otherD.d = 4;
    EXPECT_TRUE(otherD == def);
    KAM_Plane longNormal = def;
    longNormal.zAxis = {0, 0, 2};
    EXPECT_FALSE(longNormal.Flip());
    EXPECT_EQ(longNormal.zAxis, KAM_Point3d(0, 0, 2));

    KAM_Plane p;
    ASSERT_TRUE(p.CreateFromNormal({1, 2, 3}, {1, -2, 0.5}));
    const KAM_Point3d q(4, -1, 7);
    KAM_Point3d foot;
    ASSERT_TRUE(p.ClosestPointTo(q, foot));
    EXPECT_NEAR(p.DistanceTo(foot), 0.0, 1e-14);
    // The offset from the foot runs along the normal by the signed distance.
    EXPECT_NEAR3D(q - foot, p.DistanceTo(q) * p.zAxis, 1e-14);
}

TEST(Plane, TransformRebuildsAnOrthonormalFrame) {
    KAM_Plane p;
    ASSERT_TRUE(p.CreateFromNormal({1, 0, 0}, {0, 1, 1}));
    struct Case {
        const char* name;
        KAM_Xform x;
    };
    KAM_Xform rot, mirror, shear, squash;
    rot.Rotation({1, 2, 3}, {1, 1, 0}, 0.7);
    mirror.m[0][0] = -1;
    shear.m[0][1] = 0.5;
    shear.m[2][3] = 4;
    squash.m[2][2] = 0;
    squash.m[1][1] = 0;
    const Case cases[] = {{"rotation", rot}, {"mirror", mirror}, {"shear", shear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Plane t = p;
        ASSERT_TRUE(t.Transform(c.x));
        EXPECT_TRUE(t.IsValid());
        // The transformed origin and axis directions lie in the new plane.
        EXPECT_NEAR(t.DistanceTo(c.x.TransformPoint(p.origin + p.xAxis)), 0.0, 1e-14);
        EXPECT_NEAR(t.DistanceTo(c.x.TransformPoint(p.origin + p.yAxis)), 0.0, 1e-14);
        EXPECT_NEAR(AngleBetween3d(t.xAxis, c.x.TransformVector(p.xAxis)), 0.0, 1e-15);
    }
    KAM_Plane t = p;
    EXPECT_FALSE(t.Transform(squash));
    EXPECT_FALSE(t.IsValid());
}

TEST(Line, DistanceProjectionAndTransform) {
    const KAM_Line z;
    EXPECT_EQ(z.DistanceTo({3, 4, 10}), 5);
    KAM_Point3d foot(9, 9, 9);
    ASSERT_TRUE(z.ClosestPointTo({3, 4, 10}, foot));
    EXPECT_EQ(foot, KAM_Point3d(0, 0, 10));
    EXPECT_EQ(z.DistanceTo({kNaN, 0, 0}), KAM_UNSET_VALUE);

    KAM_Line notUnit;
    notUnit.direction = {0, 0, 2};
    EXPECT_EQ(notUnit.DistanceTo({3, 4, 10}), KAM_UNSET_VALUE);
    EXPECT_FALSE(notUnit.ClosestPointTo({3, 4, 10}, foot));
    EXPECT_EQ(foot, KAM_Point3d(0, 0, 10));
    KAM_Line zeroDir({1, 1, 1}, {0, 0, 0});
    EXPECT_FALSE(zeroDir.IsValid());

    KAM_Line l({1, 2, 3}, {0, 3, 4});
    EXPECT_NEAR3D(l.direction, KAM_Point3d(0, 0.6, 0.8), 1e-16);
    KAM_Xform scale;
    scale.Scale({0, 0, 0}, 2);
    ASSERT_TRUE(l.Transform(scale));
    EXPECT_EQ(l.origin, KAM_Point3d(2, 4, 6));
    EXPECT_NEAR(l.direction.Length(), 1.0, 1e-16);

    KAM_Xform flat;
    flat.m[1][1] = flat.m[2][2] = 0;
    EXPECT_FALSE(l.Transform(flat));
    EXPECT_EQ(l.origin, KAM_Point3d(2, 0, 0));
    EXPECT_FALSE(notUnit.Transform(scale));
    EXPECT_EQ(notUnit.direction, KAM_Point3d(0, 0, 2));
}

// Crossings of a polygon with the plane z = 1, walked from the last point: sign changes and points
// exactly on the plane count; an invalid plane has no distances and no crossings.
TEST(Plane, CountCrossingsOfPolygons) {
    struct Case {
        const char* name;
        std::vector<double> heights;  // z of the points, x running 0, 1, 2 ...
        bool validPlane;
        int count;
    };
    const Case cases[] = {
        {"empty", {}, true, 0},
        {"one point off", {3}, true, 0},
        {"one point on", {1}, true, 1},
        {"once, no vertex on it", {0, 0.5, 2, 3}, true, 1},
        {"twice", {0, 2, 2, 0.5}, true, 2},
        {"touching from one side at an inner vertex", {0, 1, 0}, true, 1},
        {"an inner vertex on it, crossing", {0, 1, 2}, true, 1},
        {"first point on it", {1, 2, 3}, true, 1},
        {"last point on it", {0, 0.5, 1}, true, 1},
        {"every point on it", {1, 1, 1, 1}, true, 4},
        {"never", {2, 3, 4}, true, 0},
        {"invalid plane", {0, 2, 0, 2}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Plane plane;
        plane.origin = KAM_Point3d(0, 0, 1);
        plane.d = c.validPlane ? -1.0 : KAM_UNSET_VALUE;
        KAM_ObjectArray<KAM_Point3d> points;
        for (std::size_t i = 0; i < c.heights.size(); ++i) points.Append(KAM_Point3d(double(i), 0.5, c.heights[i]));
        int count = -7;
        plane.CountCrossings(points, count);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace
