// Tests of the hole-filling fixture itself: the surfaces are what they claim, the strips close and
// point away from the hole, and the seam measure reads 0 on a surface against itself and the
// known angle of a tilted plane.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/hole_fixtures.h"
#include "tests/support/test_util.h"

namespace {

using namespace hole_fixtures;

constexpr double kPi = 3.14159265358979323846;

TEST(HoleFixtures, SurfacesHaveTheirClosedForms) {
    // Sphere and torus: every point at the right distance from the centre / the tube's circle, and
    // the normal curvature of the sphere is 1/r in every direction.
    const KAM_NurbsSurface_ptr sphere = Sphere(1.5), torus = Torus(2.0, 0.75), para = Paraboloid(1.0);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double u = i / 8.0, v = j / 8.0;
            Partials p;
            ASSERT_TRUE(EvaluatePartials(*sphere, u, v, p));
            EXPECT_NEAR(Length(p.s), 1.5, 1e-12);
            EXPECT_NEAR(std::fabs(NormalCurvature(p, 1.0, 0.3)), 1 / 1.5, 1e-9);
            EXPECT_NEAR(std::fabs(NormalCurvature(p, -0.2, 1.0)), 1 / 1.5, 1e-9);
            ASSERT_TRUE(EvaluatePartials(*torus, u, v, p));
            const double rho = std::hypot(p.s.x, p.s.y);
            EXPECT_NEAR(std::hypot(rho - 2.0, p.s.z), 0.75, 1e-12);
            const double x = 2 * u - 1, y = 2 * v - 1;
            ASSERT_TRUE(EvaluatePartials(*para, x, y, p));
            EXPECT_NEAR(p.s.x, x, 1e-14);
            EXPECT_NEAR(p.s.y, y, 1e-14);
            EXPECT_NEAR(p.s.z, x * x + y * y, 1e-13);
            // At the apex direction-independent curvature 2; elsewhere II/I of the closed form.
            const double E = 1 + 4 * x * x, F = 4 * x * y, G = 1 + 4 * y * y, w = std::sqrt(1 + 4 * x * x + 4 * y * y);
            const double k = (2 / w) * (1 + 0.25) / (E + 2 * F * 0.5 + G * 0.25);
            EXPECT_NEAR(NormalCurvature(p, 1.0, 0.5), k, 1e-12);
        }
}

// Each strip ends where the next starts, and its cross derivative points away from the hole (the
// parameter-plane centre maps to the inside); the reversed flag turns both.
TEST(HoleFixtures, HoleStripsCloseAndPointAwayFromTheHole) {
    const KAM_Surface_ptr s(Bicubic());
    const KAM_Point2d c(1.5, 1.5);
    const KAM_Point3d centre = s->PointAt(c.x, c.y, 0, 0);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as given");
        // Given clockwise on purpose: the fixture orients it.
        const KAM_StripChain chain = PolygonHole(s, {{0.8, 0.9}, {1.5, 2.3}, {2.2, 0.8}}, reversed);
        ASSERT_EQ(chain.GetCount(), 3);
        for (int k = 0; k < 3; ++k) {
            const KAM_Strip_ptr& a = chain[k];
            const KAM_Strip_ptr& b = chain[(k + 1) % 3];
            EXPECT_NEAR3D(a->PointAt(a->Domain().Max(), 0), b->PointAt(b->Domain().Min(), 0), 1e-12);
            const double t = a->Domain().Mid();
            const KAM_CurveDerivatives cross = a->CrossDerivatives(t, 1, 0);
            const double outward = DotProduct3d(cross.d1, cross.point - centre);
            EXPECT_TRUE(reversed ? outward < 0 : outward > 0) << "strip " << k;
        }
        const KAM_Strip_ptr loop = EllipseHole(s, c, 0.6, 0.4, reversed);
        EXPECT_NEAR3D(loop->PointAt(loop->Domain().Min(), 0), loop->PointAt(loop->Domain().Max(), 0), 1e-12);
        for (double f : {0.1, 0.4, 0.7}) {
            const KAM_CurveDerivatives cross = loop->CrossDerivatives(loop->Domain().ParameterAt(f), 1, 0);
            const double outward = DotProduct3d(cross.d1, cross.point - centre);
            EXPECT_TRUE(reversed ? outward < 0 : outward > 0) << f;
        }
        const KAM_Strip_ptr drop = DropHole(s, c, 0.6, 60.0, reversed);
        const KAM_Point3d t0 = drop->DerivativeAt(drop->Domain().Min(), 0);
        const KAM_Point3d t1 = drop->DerivativeAt(drop->Domain().Max(), 0);
        EXPECT_NEAR3D(drop->PointAt(drop->Domain().Min(), 0), drop->PointAt(drop->Domain().Max(), 0), 1e-12);
        EXPECT_GT(AngleBetween3d(t0, t1) * 180 / kPi, 20.0);
        const KAM_CurveDerivatives cross = drop->CrossDerivatives(drop->Domain().Mid(), 1, 0);
        const double outward = DotProduct3d(cross.d1, cross.point - centre);
        EXPECT_TRUE(reversed ? outward < 0 : outward > 0);
    }
}

// A surface measured against itself reads 0 on every edge; a plane through the edge of a flat
// surface tilted by a known angle reads that angle, no gap, and the curvatures of two planes agree.
TEST(HoleFixtures, SeamMeasureReadsZeroOnItselfAndTheTiltOfAPlane) {
    for (const KAM_NurbsSurface_ptr& s : {Bicubic(), Sphere(1.0), Torus(), Paraboloid()}) {
        for (int edge = 0; edge < 4; ++edge) {
            const SeamMeasure m = MeasureSeam(*s, edge, *s, 30);
            EXPECT_LT(m.maxGap, 1e-10) << edge;
            EXPECT_LT(m.maxAngleDegrees, 1e-6) << edge;
            EXPECT_LT(m.maxCurvatureRelative, 1e-6) << edge;
        }
    }
    const KAM_NurbsSurface_ptr flat = query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(2.0 * i, 2.0 * j - 1.0, 0); });
    for (const double degrees : {0.3, 5.0, 40.0}) {
        const double a = degrees * kPi / 180;
        // Rises from the line y = 0 of the flat surface, away from it towards +y.
        const KAM_NurbsSurface_ptr tilted = query_geometry::MakeSurface(
            1, 1, {0, 1}, {0, 1}, [=](int i, int j) { return KAM_Point3d(0.5 + i, j * std::cos(a), j * std::sin(a)); });
        const SeamMeasure m = MeasureSeam(*tilted, 0, *flat, 30);
        EXPECT_LT(m.maxGap, 1e-12);
        EXPECT_NEAR(m.maxAngleDegrees, degrees, 1e-9);
        EXPECT_LT(m.maxCurvatureAbsolute, 1e-12);
    }
}

}  // namespace
