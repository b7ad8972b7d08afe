// Tests of KAM_Sphere: kind, box, projection and transformation.
#include "kernel/strips/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/base/plane.h"
#include "kernel/base/xform.h"

namespace {

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

TEST(Sphere, KindAndNoBinaryForm) {
    KAM_Geometry_ptr g = KAM_Geometry_ptr::Adopt(new KAM_Sphere());
    EXPECT_STREQ(g->GetClassName(), "KAM_Sphere");
    for (const char* name : {"KAM_Sphere", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable", "KAM_BaseUnknown"})
        EXPECT_TRUE(g->IsKindOf(name)) << name;
    EXPECT_FALSE(g->IsKindOf("KAM_Surface"));
    EXPECT_EQ(g->Dimension(), 3);
    EXPECT_EQ(g->GetClassId(), KAM_UnsetSerialValue);
    EXPECT_EQ(g->GetVersion(), KAM_UnsetSerialValue);
    EXPECT_EQ(g->CreateBuilder(), nullptr);
    EXPECT_FALSE(KAM_Sphere_ptr(g).IsEmpty());
    EXPECT_TRUE(KAM_Sphere_ptr(KAM_Geometry_ptr()).IsEmpty());
}

TEST(Sphere, DefaultBoxAndValidity) {
    KAM_Sphere s;
    EXPECT_TRUE(s.IsValid());
    KAM_BoundingBox box;
    ASSERT_TRUE(s.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point3d(-1, -1, -1));
    EXPECT_EQ(box.m_max, KAM_Point3d(1, 1, 1));

    KAM_Sphere moved({1, 2, 3}, 2);
    ASSERT_TRUE(moved.GetBoundingBox(box));
    EXPECT_EQ(box.m_min, KAM_Point3d(-1, 0, 1));
    EXPECT_EQ(box.m_max, KAM_Point3d(3, 4, 5));

    struct Case {
        const char* name;
        KAM_Point3d centre;
        double radius;
        bool valid;
    };
    const Case cases[] = {{"zero radius", {0, 0, 0}, 0, false},
                          {"unset centre", {KAM_UNSET_VALUE, 0, 0}, 1, false},
                          {"negative radius keeps axis lengths", {0, 0, 0}, -2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Sphere t(c.centre, c.radius);
        EXPECT_EQ(t.IsValid(), c.valid);
        KAM_BoundingBox b;
        EXPECT_EQ(t.GetBoundingBox(b), c.valid);
    }
}

TEST(Sphere, ProjectionLiesAtTheRadiusOnTheRay) {
    KAM_Sphere unit;
    KAM_Point3d out{9, 9, 9};
    ASSERT_TRUE(unit.ProjectPoint({2, 0, 0}, out));
    EXPECT_EQ(out, KAM_Point3d(1, 0, 0));

    // At the centre there is no ray: false, out untouched.
    out = {9, 9, 9};
    EXPECT_FALSE(unit.ProjectPoint({0, 0, 0}, out));
    EXPECT_EQ(out, KAM_Point3d(9, 9, 9));

    std::mt19937 rng(121);
    std::uniform_real_distribution<double> coord(-5.0, 5.0), radius(0.01, 4.0);
    for (int k = 0; k < 2000; ++k) {
        const double cx = coord(rng);
        const double cy = coord(rng);
        const double cz = coord(rng);
        const double r = radius(rng);
        const double px = coord(rng);
        const double py = coord(rng);
        const double pz = coord(rng);
        const KAM_Sphere s({cx, cy, cz}, r);
        const KAM_Point3d p{px, py, pz};
        KAM_Point3d q;
        ASSERT_TRUE(s.ProjectPoint(p, q));
        EXPECT_NEAR(Distance(q, s.Centre()), r, 1e-12 * (1 + r));
        // On the ray from the centre through p, on the side of p.
        const KAM_Point3d a = p - s.Centre(), b = q - s.Centre();
        const KAM_Point3d cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        EXPECT_LE(cross.Length(), 1e-11 * a.Length() * (1 + r));
        EXPECT_GT(a.x * b.x + a.y * b.y + a.z * b.z, 0);
    }

    // A sphere of radius 0 projects every other point onto its centre.
    KAM_Sphere point({1, 2, 3}, 0);
    ASSERT_TRUE(point.ProjectPoint({4, -1, 7}, out));
    EXPECT_EQ(out, KAM_Point3d(1, 2, 3));
}

TEST(Sphere, TransformMovesTheCentreAndScalesTheAxes) {
    KAM_Sphere s({1, 1, 1}, 1.5);
    KAM_Xform scale;
    scale.Scale({1, 1, 1}, 2);
    ASSERT_TRUE(s.Transform(scale));
    EXPECT_NEAR(s.Radius(), 3, 1e-15);
    EXPECT_NEAR(s.AxisY().Length(), 3, 1e-15);
    EXPECT_EQ(s.Centre(), KAM_Point3d(1, 1, 1));

    // Translation moves the centre only; rotation turns the axes and keeps their common length.
    KAM_Xform rotate;
    rotate.Rotation({5, 0, 0}, {0, 0, 1}, 0.7);
    ASSERT_TRUE(s.Transform(rotate));
    EXPECT_NEAR(s.Radius(), 3, 1e-14);
    EXPECT_NEAR(s.AxisZ().Length(), 3, 1e-14);
    EXPECT_NEAR(s.AxisX().x * s.AxisY().x + s.AxisX().y * s.AxisY().y + s.AxisX().z * s.AxisY().z, 0, 1e-14);
    EXPECT_NEAR(Distance(s.Centre(), {5, 0, 1}), Distance({1, 1, 1}, {5, 0, 1}), 1e-14);

    // A non-uniform scale leaves the axes of different lengths; only the first is the radius.
    KAM_Sphere flat;
    KAM_Plane xy;
    KAM_Xform squash;
    squash.ScaleAlongNormal(xy, 0.5);
    ASSERT_TRUE(flat.Transform(squash));
    EXPECT_NEAR(flat.Radius(), 1, 1e-15);
    EXPECT_NEAR(flat.AxisZ().Length(), 0.5, 1e-15);

    // SetRadius restores world-aligned axes about the same centre.
    s.SetRadius(2);
    EXPECT_EQ(s.AxisX(), KAM_Point3d(2, 0, 0));
    EXPECT_EQ(s.AxisY(), KAM_Point3d(0, 2, 0));
    EXPECT_EQ(s.AxisZ(), KAM_Point3d(0, 0, 2));
    KAM_Point3d q;
    ASSERT_TRUE(s.ProjectPoint(s.Centre() + KAM_Point3d(0, 0, 10), q));
    EXPECT_NEAR(Distance(q, s.Centre() + KAM_Point3d(0, 0, 2)), 0, 1e-14);

    // The copy is independent of the original.
    KAM_Geometry_ptr copy = s.Duplicate();
    s.SetRadius(7);
    EXPECT_NEAR(KAM_Sphere_ptr(copy)->Radius(), 2, 0);
}

}  // namespace
