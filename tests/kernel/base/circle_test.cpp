// Tests of KAM_Circle and KAM_Cone: points, distances and closest points against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "kernel/base/circle.h"
#include "kernel/base/cone.h"
#include "tests/support/test_util.h"

namespace {

static_assert(std::is_trivially_copyable_v<KAM_Circle>);
static_assert(std::is_trivially_copyable_v<KAM_Cone>);
const double kPi = 3.141592653589793;

TEST(Circle, UnitCircleQueries) {
    const KAM_Circle c;
    double a = 9;
    EXPECT_TRUE(c.AngleOf({0, 2, 5}, a));
    EXPECT_NEAR(a, kPi / 2, 1e-16);
    KAM_Point3d q;
    EXPECT_TRUE(c.ClosestPoint({0, 2, 5}, q));
    EXPECT_NEAR3D(q, KAM_Point3d(0, 1, 0), 1e-16);
    EXPECT_NEAR(c.DistanceTo({0, 2, 5}), std::sqrt(26.0), 1e-15);
    c.AngleOf({0, 0, 3}, a);
    EXPECT_EQ(a, 0);
    c.ClosestPoint({0, 0, 3}, q);
    EXPECT_EQ(q, KAM_Point3d(1, 0, 0));
    c.AngleOf({-1, 0, 0}, a);
    EXPECT_EQ(a, kPi);
    c.AngleOf({-1, -0.0, 0}, a);
    EXPECT_EQ(a, kPi);
    EXPECT_EQ(c.DistanceTo({std::nan(""), 0, 0}), KAM_UNSET_VALUE);
}

TEST(Circle, TiltedCircleDistanceMatchesClosedForm) {
    KAM_Circle c;
    ASSERT_TRUE(c.plane.CreateFromNormal({1, 2, -1}, {1, 1, 2}));
    c.radius = 2.5;
    const KAM_Point3d pts[] = {{3, 0, 1}, {-2, 4, 0}, {1, 2, 5}, {0.5, 2.5, -1}};
    for (const KAM_Point3d& p : pts) {
        // Height h above the plane and radial distance rho from the axis: sqrt(h^2 + (rho - r)^2).
        const KAM_Point3d w = p - c.plane.origin;
        const double h = DotProduct3d(w, c.plane.zAxis);
        const double rho = (w - h * c.plane.zAxis).Length();
        EXPECT_NEAR(c.DistanceTo(p), std::hypot(h, rho - c.radius), 1e-14);
        KAM_Point3d q;
        c.ClosestPoint(p, q);
        EXPECT_NEAR(Distance3d(q, c.plane.origin), c.radius, 1e-14);
        EXPECT_NEAR(c.plane.DistanceTo(q), 0.0, 1e-14);
    }
}

TEST(Cone, PointsAndClosestPoints) {
    KAM_Cone cone;
    cone.halfAngle = kPi / 4;
    KAM_Point3d r;
    EXPECT_NEAR3D(cone.PointAt(3, 4, r), KAM_Point3d(3, 4, 5), 1e-15);
    struct Case {
        const char* name;
        KAM_Point3d p, want;
    };
    const Case cases[] = {
        {"beside the apex", {1, 0, 0}, {0.5, 0, 0.5}},
        {"behind the apex", {-1, 0, -5}, {0, 0, 0}},
        {"on the axis", {0, 0, 2}, {1, 0, 1}},
        {"on the surface", {0, 3, 3}, {0, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(cone.ClosestPoint(c.p, r));
        EXPECT_NEAR3D(r, c.want, 1e-15);
    }
    cone.halfAngle = 0;
    EXPECT_NEAR3D(cone.PointAt(3, 4, r), KAM_Point3d(3, 4, 0), 0);

    // Any cone: the result lies on the cone and its offset to the point is perpendicular to the generator.
    KAM_Cone tilted;
    ASSERT_TRUE(tilted.plane.CreateFromNormal({1, 1, 0}, {0, 1, 2}));
    tilted.halfAngle = 0.4;
    const KAM_Point3d p(3, 2, 2);
    tilted.ClosestPoint(p, r);
    const KAM_Point3d g = r - tilted.plane.origin;
    EXPECT_NEAR(AngleBetween3d(g, tilted.plane.zAxis), 0.4, 1e-14);
    EXPECT_NEAR(DotProduct3d(p - r, g), 0.0, 1e-13);
}

}  // namespace
