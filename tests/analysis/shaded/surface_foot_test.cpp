// The foot of a point from a nearby start: points lifted off a seeded bicubic along the normal come
// back to their parameters at the lifted distance; starts outside the domain, or where the distance
// has no minimum, refuse the local steps and the whole-surface search answers.
#include <gtest/gtest.h>

#include <random>

#include "analysis/shaded/surface_foot.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

TEST(SurfaceFoot, LiftedPointsComeBackToTheirParameters) {
    const auto dome = on_mesh_fixtures::Dome(5, 4, 4.0, 3.0, 1.2);
    const ON_Interval U = dome->Domain(0), V = dome->Domain(1);
    std::mt19937 random(8507);
    std::uniform_real_distribution<double> unit(0.0, 1.0), lift(-0.05, 0.05), jitter(-0.02, 0.02);
    for (int i = 0; i < 200; ++i) {
        const double u0 = U.ParameterAt(0.05 + 0.9 * unit(random)), v0 = V.ParameterAt(0.05 + 0.9 * unit(random));
        const double h = lift(random);
        const ON_3dPoint point = dome->PointAt(u0, v0) + h * dome->NormalAt(u0, v0);
        double u = u0 + jitter(random) * U.Length(), v = v0 + jitter(random) * V.Length();
        ASSERT_TRUE(LocalSurfaceFoot(*dome, point, u, v)) << i;
        EXPECT_NEAR(u, u0, 1e-9 * U.Length()) << i;
        EXPECT_NEAR(v, v0, 1e-9 * V.Length()) << i;
        EXPECT_NEAR(point.DistanceTo(dome->PointAt(u, v)), std::fabs(h), 1e-12) << i;
        // No point of the surface nearer than the whole-surface search's.
        double s = 0.0, t = 0.0;
        ASSERT_TRUE(dome->GetClosestPoint(point, &s, &t));
        EXPECT_LE(point.DistanceTo(dome->PointAt(u, v)), point.DistanceTo(dome->PointAt(s, t)) + 1e-12) << i;
    }
}

TEST(SurfaceFoot, RefusalsAndTheSearchBehindThem) {
    // The paraboloid z = (x^2 + y^2) / 2 - 1 as one bicubic patch: curvature radius 1 at the bottom,
    // the centre of curvature at the origin.
    auto bowl = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 4, 4);
    (void)bowl->MakeClampedUniformKnotVector(0, 1.0);
    (void)bowl->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = -0.5 + i / 3.0, y = -0.5 + j / 3.0;
            // The Bernstein ordinates of x^2 / 2 on [-0.5, 0.5]: 1/8, -1/24, -1/24, 1/8.
            const double zx = (i == 1 || i == 2) ? -1.0 / 24.0 : 0.125;
            const double zy = (j == 1 || j == 2) ? -1.0 / 24.0 : 0.125;
            (void)bowl->SetCV(i, j, ON_3dPoint(x, y, zx + zy - 1.0));
        }
    const ON_Interval U = bowl->Domain(0), V = bowl->Domain(1);
    const double uMid = U.Mid(), vMid = V.Mid();
    struct Case {
        const char* name;
        ON_3dPoint point;
        double u, v;
        bool local;
    } cases[] = {
        {"above the bottom, started at the middle", ON_3dPoint(0.1, -0.05, -0.6), uMid, vMid, true},
        {"start outside the domain", ON_3dPoint(0, 0, -0.5), U.Max() + 0.1, vMid, false},
        // Beyond the centre of curvature (radius 1 at the bottom) the bottom is a farthest point.
        {"beyond the centre of curvature", ON_3dPoint(0, 0, 1.5), uMid, vMid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double u = c.u, v = c.v;
        EXPECT_EQ(LocalSurfaceFoot(*bowl, c.point, u, v), c.local);
        double su = c.u, sv = c.v;
        ASSERT_TRUE(SurfaceFootFrom(*bowl, c.point, su, sv));
        double s = 0.0, t = 0.0;
        ASSERT_TRUE(bowl->GetClosestPoint(c.point, &s, &t));
        EXPECT_NEAR(c.point.DistanceTo(bowl->PointAt(su, sv)), c.point.DistanceTo(bowl->PointAt(s, t)), 1e-9);
        if (!c.local) {
            // The search answered: the same parameters as asking it directly.
            EXPECT_EQ(su, s);
            EXPECT_EQ(sv, t);
        }
    }
}

}  // namespace
