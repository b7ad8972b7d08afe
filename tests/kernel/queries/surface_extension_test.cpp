// Moving a side of a NURBS surface to a point's projection: the table of sides and halves, and the
// moved side checked against the surface it continues.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/queries/surface_extension.h"
#include "tests/support/nurbs_builders.h"

namespace {

TEST(ExtendSurfaceToPoint, MovesTheChosenSideToTheProjection) {
    // A smooth bicubic over [0, 2] x [0, 3]; the points are surface points (continued outward by the
    // surface's own end spans for the outward cases) lifted along nothing, so they project to c.
    const KAM_NurbsSurface base = SmoothSurface(3, 3, ClampedKnots(3, 2), ClampedKnots(3, 3), true);
    struct Case {
        const char* name;
        int direction, side;
        double c;  // the parameter the point projects to
        bool result;
        double lo, hi;  // the domain afterwards in that direction
    };
    const Case cases[] = {
        {"end outward", 0, 1, 2.4, true, 0.0, 2.4},
        {"end inward", 0, 1, 1.5, true, 0.0, 1.5},
        {"start outward", 1, 0, -0.5, true, -0.5, 3.0},
        {"start inward", 1, 0, 0.7, true, 0.7, 3.0},
        {"start asked, point in the end half", 0, 0, 1.5, true, 0.0, 2.0},
        {"end asked, point in the start half", 1, 2, 1.0, true, 0.0, 3.0},
        {"negative side", 0, -1, 2.4, false, 0.0, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The point: the surface continued to c, at the middle of the other direction.
        KAM_NurbsSurface continued(base);
        const KAM_Interval d = base.Domain(k.direction);
        ASSERT_TRUE(continued.Extend(k.direction, KAM_Interval(std::fmin(d.Min(), k.c), std::fmax(d.Max(), k.c))));
        const double other = base.Domain(1 - k.direction).ParameterAt(0.5);
        const double u = k.direction == 0 ? k.c : other, v = k.direction == 0 ? other : k.c;
        const KAM_Point3d p = continued.PointAt(u, v, 0, 0);

        KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(base));
        EXPECT_EQ(ExtendSurfaceToPoint(s, k.direction, k.side, p), k.result);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->Domain(k.direction).Min(), k.lo, 1e-6);
        EXPECT_NEAR(s->Domain(k.direction).Max(), k.hi, 1e-6);
        EXPECT_EQ(s->Domain(1 - k.direction).Min(), base.Domain(1 - k.direction).Min());
        // Where the surface is left, it is the old surface continued.
        const KAM_Interval now = s->Domain(k.direction);
        for (double f : {0.0, 0.3, 1.0}) {
            const double t = now.ParameterAt(f);
            const double a = k.direction == 0 ? t : other, b = k.direction == 0 ? other : t;
            const KAM_Point3d x = s->PointAt(a, b, 0, 0), y = continued.PointAt(a, b, 0, 0);
            EXPECT_LE(Distance3d(x, y), 1e-9) << f;
        }
    }
    EXPECT_TRUE(ExtendSurfaceToPoint(KAM_NurbsSurface_ptr(), 0, 1, KAM_Point3d(0, 0, 0)));
}

}  // namespace
