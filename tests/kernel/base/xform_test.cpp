// Tests of KAM_Xform, KAM_Matrix3x3 and KAM_Frame: frames, scaling, rotation, inverse, coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "kernel/base/frame.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/base/plane.h"
#include "kernel/base/xform.h"
#include "tests/support/test_util.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_Xform>);
static_assert(std::is_trivially_copyable_v<KAM_Matrix3x3>);
static_assert(std::is_trivially_copyable_v<KAM_Frame>);

const double kPi = 3.141592653589793;

KAM_Frame MakeFrame(KAM_Point3d o, KAM_Point3d x, KAM_Point3d y, KAM_Point3d z) {
    KAM_Frame f;
    f.origin = o, f.xAxis = x, f.yAxis = y, f.zAxis = z;
    return f;
}

const KAM_Point3d kSamples[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 2}, {10, -7, 0.25}};

TEST(Xform, ChangeOfFrame) {
    const KAM_Frame world;
    const KAM_Frame turned = MakeFrame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    KAM_Xform x;
    x.ChangeOfFrame(world, turned);
    EXPECT_NEAR3D(x.TransformPoint({1, 3, 3}), KAM_Point3d(1, 0, 0), 1e-15);

    // A skew frame and back: both directions are inverse to each other, and coordinates in the
    // frame rebuild the world point.
    const KAM_Frame skew = MakeFrame({0.5, -1, 2}, {2, 0, 0.1}, {0.3, 1, 0}, {0.2, -0.4, 3});
    KAM_Xform toSkew, fromSkew;
    toSkew.ChangeOfFrame(world, skew);
    fromSkew.ChangeOfFrame(skew, world);
    for (const KAM_Point3d& p : kSamples) {
        const KAM_Point3d c = toSkew.TransformPoint(p);
        EXPECT_NEAR3D(skew.origin + c.x * skew.xAxis + c.y * skew.yAxis + c.z * skew.zAxis, p, 1e-14);
        EXPECT_NEAR3D(fromSkew.TransformPoint(c), p, 1e-14);
        EXPECT_NEAR3D((fromSkew * toSkew).TransformPoint(p), p, 1e-14);
    }
    // Composition through a middle frame equals the direct change.
    KAM_Xform a, b, direct;
    a.ChangeOfFrame(skew, turned);
    b.ChangeOfFrame(turned, world);
    direct.ChangeOfFrame(skew, world);
    for (const KAM_Point3d& p : kSamples) EXPECT_NEAR3D((b * a).TransformPoint(p), direct.TransformPoint(p), 1e-13);

    const KAM_Frame flat = MakeFrame({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    x.ChangeOfFrame(world, turned);
    x.ChangeOfFrame(world, flat);
    EXPECT_EQ(x.TransformPoint({4, 5, 6}), KAM_Point3d(4, 5, 6));
}

TEST(Xform, ScaleAlongNormal) {
    KAM_Plane p;
    p.origin = {0, 0, 2};
    p.d = -2;
    struct Case {
        double s;
        KAM_Point3d want;
    };
    const Case cases[] = {{-1, {5, 5, 1}}, {0, {5, 5, 2}}, {1, {5, 5, 3}}, {3, {5, 5, 5}}};
    KAM_Xform x;
    for (const Case& c : cases) EXPECT_NEAR3D(x.ScaleAlongNormal(p, c.s).TransformPoint({5, 5, 3}), c.want, 1e-15);

    // A normal that is not unit gives the same map.
    KAM_Plane tilted, longNormal;
    ASSERT_TRUE(tilted.CreateFromNormal({1, -1, 2}, {1, 2, 2}));
    longNormal = tilted;
    longNormal.zAxis = 3 * tilted.zAxis;
    KAM_Xform a, b;
    a.ScaleAlongNormal(tilted, 0.25);
    b.ScaleAlongNormal(longNormal, 0.25);
    for (const KAM_Point3d& q : kSamples) {
        EXPECT_NEAR3D(a.TransformPoint(q), b.TransformPoint(q), 1e-14);
        EXPECT_NEAR(tilted.DistanceTo(a.TransformPoint(q)), 0.25 * tilted.DistanceTo(q), 1e-14);
    }
    KAM_Plane zero;
    zero.zAxis = {0, 0, 0};
    x.Scale({1, 1, 1}, 3);
    x.ScaleAlongNormal(zero, 5);
    EXPECT_EQ(x.TransformPoint({5, 5, 3}), KAM_Point3d(5, 5, 3));
}

TEST(Xform, Rotation) {
    struct Case {
        const char* name;
        double radial, shift;
        KAM_Point3d p, want;
    };
    const Case cases[] = {
        {"plain", 1, 0, {1, 0, 0}, {0, 1, 0}},
        {"radial scale", 2, 0, {1, 0, 0}, {0, 2, 0}},
        {"axial shift", 1, 5, {1, 0, 0}, {0, 1, 5}},
        {"point on the axis", 1, 5, {0, 0, 7}, {0, 0, 12}},
    };
    KAM_Xform x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x.Rotation({0, 0, 0}, {0, 0, 2}, kPi / 2, c.radial, c.shift);
        EXPECT_NEAR3D(x.TransformPoint(c.p), c.want, 1e-15);
    }
    // About an off-origin axis: distances to the axis and heights along it are kept, and a full turn in
    // n steps is the identity.
    const KAM_Point3d c(1, -2, 0.5), axis(1, 1, 2);
    x.Rotation(c, axis, 2 * kPi / 7);
    KAM_Xform full;
    for (int i = 0; i < 7; ++i) full *= x;
    KAM_Point3d n = axis;
    n.Normalize();
    for (const KAM_Point3d& p : kSamples) {
        const KAM_Point3d q = x.TransformPoint(p);
        EXPECT_NEAR(DotProduct3d(q - c, n), DotProduct3d(p - c, n), 1e-14);
        EXPECT_NEAR(CrossProduct3d(q - c, n).Length(), CrossProduct3d(p - c, n).Length(), 1e-14);
        EXPECT_NEAR3D(full.TransformPoint(p), p, 1e-13);
    }
    // Counter-clockwise seen from the tip.
    EXPECT_GT(TripleProduct3d(n, PerpendicularVector3d(n), x.TransformVector(PerpendicularVector3d(n))), 0);
    x.Scale(c, 2);
    x.Rotation(c, {0, 0, 1e-5}, 1.0);
    EXPECT_EQ(x.TransformPoint({3, 4, 5}), KAM_Point3d(3, 4, 5));
}

TEST(Xform, SegmentToSegment) {
    struct Case {
        const char* name;
        KAM_Point3d p1, p2, p3, p4;
    };
    const Case cases[] = {
        {"rotate and scale", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {1, 1, 3}},
        {"general", {1, 2, 3}, {-1, 0, 4}, {2, 2, 5}, {0, 3, 3}},
        {"same direction, longer", {0, 0, 0}, {5, 0, 0}, {1, 1, 0}, {8, 3, 0}},
        {"opposite direction", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Xform x;
        x.SegmentToSegment(c.p1, c.p2, c.p3, c.p4);
        EXPECT_NEAR3D(x.TransformPoint(c.p1), c.p2, 1e-14);
        EXPECT_NEAR3D(x.TransformPoint(c.p3), c.p4, 1e-14);
        // A similarity: every length scales by the same factor.
        const double scale = Distance3d(c.p2, c.p4) / Distance3d(c.p1, c.p3);
        for (const KAM_Point3d& a : kSamples)
            for (const KAM_Point3d& b : kSamples)
                EXPECT_NEAR(Distance3d(x.TransformPoint(a), x.TransformPoint(b)), scale * Distance3d(a, b), 1e-13);
    }
    // Opposite directions give the point reflection through p2, not a rotation.
    KAM_Xform x;
    x.SegmentToSegment({0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 1});
    EXPECT_NEAR3D(x.TransformPoint({0, 1, 0}), KAM_Point3d(1, 0, 1), 1e-15);
    // Without a first segment only the translation has a meaning.
    x.SegmentToSegment({1, 1, 1}, {2, 2, 2}, {1, 1, 1}, {5, 2, 2});
    EXPECT_NEAR3D(x.TransformPoint({0, 0, 0}), KAM_Point3d(1, 1, 1), 0);
    EXPECT_NEAR3D(x.TransformVector({1, 2, 3}), KAM_Point3d(1, 2, 3), 0);
}

TEST(Xform, InPlaceAndHomogeneous) {
    KAM_Xform x;
    x.Rotation({1, 0, 0}, {0, 1, 1}, 0.3, 1.5, 2);
    KAM_Point3d p(1, 2, 3), q;
    x.TransformPoint(p, q);
    x.TransformPoint(p, p);
    EXPECT_EQ(p, q);
    KAM_Point3d v(1, 2, 3), w;
    x.TransformVector(v, w);
    x.TransformVector(v, v);
    EXPECT_EQ(v, w);

    // A weighted point maps like its Euclidean point, scaled by the weight.
    double h[4] = {2, 4, 6, 2}, out[4];
    x.TransformHomogeneous(4, h, out);
    const KAM_Point3d e = x.TransformPoint({1, 2, 3});
    EXPECT_NEAR3D(KAM_Point3d(out[0] / out[3], out[1] / out[3], out[2] / out[3]), e, 1e-15);
    x.TransformHomogeneous(4, h, h);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h[i], out[i]);
    double pt[3] = {1, 2, 3};
    x.TransformHomogeneous(3, pt, pt);
    EXPECT_EQ(KAM_Point3d(pt[0], pt[1], pt[2]), e);
    double untouched[4] = {7, 7, 7, 7};
    x.TransformHomogeneous(5, h, untouched);
    EXPECT_EQ(untouched[0], 7);
}

TEST(Matrix3x3, InverseAndAffineMap) {
    KAM_Matrix3x3 m;
    const double a[3][3] = {{2, 1, 0.5}, {-1, 3, 0}, {0.25, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.a[i][j] = a[i][j];
    KAM_Matrix3x3 inv;
    ASSERT_TRUE(m.Invert(inv));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m.a[i][k] * inv.a[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-15);
        }
    KAM_Matrix3x3 tiny;
    tiny.a[2][2] = 1e-9;
    KAM_Matrix3x3 out;
    out.a[0][0] = 42;
    EXPECT_FALSE(tiny.Invert(out));
    EXPECT_EQ(out.a[0][0], 42);
    KAM_Matrix3x3 nan = m;
    nan.a[1][1] = std::nan("");
    EXPECT_FALSE(nan.Invert(out));

    // The 2D affine map is the homogeneous product with w = 1.
    double p[2] = {0.5, -2}, affine[2], hom[3];
    const double ph[3] = {0.5, -2, 1};
    ApplyAffineMap(m, 2, p, affine);
    ApplyAffineMap(m, 3, ph, hom);
    EXPECT_EQ(affine[0], hom[0]);
    EXPECT_EQ(affine[1], hom[1]);
    ApplyAffineMap(m, 2, p, p);
    EXPECT_EQ(p[0], affine[0]);
    KAM_Point3d v(1, 2, 3);
    inv.Transform(v, v);
    m.Transform(v, v);
    EXPECT_NEAR3D(v, KAM_Point3d(1, 2, 3), 1e-15);
    SetIdentity3x3(m);
    m.Transform(v, v);
    EXPECT_NEAR3D(v, KAM_Point3d(1, 2, 3), 1e-15);
}

TEST(Frame, Coordinates) {
    for (const KAM_Point3d& o : kSamples) {
        const KAM_Frame f = MakeFrame(o, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
        KAM_Point3d c;
        f.Coordinates({2, 3, 4}, c);
        EXPECT_EQ(c, KAM_Point3d(1, 3, 4));
    }
    const KAM_Frame skew = MakeFrame({}, {1, 1, 0}, {0, 1, 1}, {1, 0, 3});
    KAM_Point3d c;
    skew.Coordinates({2, -1, 5}, c);
    EXPECT_NEAR3D(c.x * skew.xAxis + c.y * skew.yAxis + c.z * skew.zAxis, KAM_Point3d(2, -1, 5), 1e-14);
    const KAM_Frame flat = MakeFrame({}, {1, 0, 0}, {0, 1, 0}, {2, 3, 0});
    EXPECT_FALSE(flat.IsValid());
    flat.Coordinates({1, 1, 1}, c);
    EXPECT_EQ(c, KAM_UNSET_POINT);
    EXPECT_TRUE(KAM_Frame().IsValid());
}

}  // namespace
