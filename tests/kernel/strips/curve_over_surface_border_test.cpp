// Normal foot points of a curve over a surface near the surface's border, against a brute-force
// nearest point of the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/strips/curve_over_surface.h"
#include "tests/support/brute_force_minimum.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

// The nearest point of the surface to p.
KAM_Point3d ReferenceFoot(const KAM_Surface_ptr& surface, const KAM_Point3d& p) {
    const KAM_Interval su = surface->Domain(0), sv = surface->Domain(1);
    const auto f = [&](const std::array<double, 2>& x) { return Dist(p, surface->PointAt(x[0], x[1], 0, 0)); };
    const auto best = brute_force::CompassMinimum<2>(f, {su.Min(), sv.Min()}, {su.Max(), sv.Max()}, 41);
    return surface->PointAt(best.at[0], best.at[1], 0, 0);
}

}  // namespace

TEST(CurveOverSurfaceBorder, NormalFeetBesideTheBorderAreTheNearestPoints) {
    std::mt19937 rng(4119);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Shape {
        const char* name;
        KAM_NurbsSurface_ptr surface;
    } shapes[] = {{"rational sphere patch", SpherePatch()},
                  {"wavy bicubic, 3 spans", WavyBicubic()},
                  {"wavy bicubic, 5 spans", WavyBicubic(5)}};
    const KAM_Point3d normalProjection{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    for (const Shape& shape : shapes) {
        const KAM_Surface_ptr s = shape.surface;
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i < 8; ++i) {
            // A cubic lifted off the surface that runs along a border, a little inside it.
            const bool alongU = i % 2 == 0, high = i % 4 >= 2;
            std::vector<KAM_Point3d> points;
            for (int k = 0; k < 4; ++k) {
                const double a = 0.05 + 0.3 * k, b = 0.002 + 0.02 * unit(rng);
                const double across = high ? 1.0 - b : b;
                KAM_Point3d p, su, sv;
                const double u = du.ParameterAt(alongU ? a : across), v = dv.ParameterAt(alongU ? across : a);
                EXPECT_TRUE(s->Ev1Der(u, v, p, su, sv, 0, 0));
                KAM_Point3d n = CrossProduct3d(su, sv);
                points.push_back(p + ((0.1 + 0.2 * unit(rng)) / std::sqrt(n.SquaredLength())) * n);
            }
            const KAM_NurbsCurve3d_ptr curve = MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, points);
            KAM_CurveOverSurface_ptr over;
            over = new KAM_CurveOverSurface(curve, s, normalProjection, nullptr, KAM_UNSET_VALUE, 10.0);
            ASSERT_TRUE(over->IsValid()) << shape.name << " case " << i;
            const KAM_Interval domain = over->Domain();
            for (int k = 0; k <= 10; ++k) {
                const double t = domain.ParameterAt(k / 10.0);
                const KAM_Point3d c = curve->PointAt(t, 0);
                const KAM_Point2d foot = over->FootPointAt(t);
                ASSERT_TRUE(foot.IsSet()) << shape.name << " case " << i << " t " << t;
                const KAM_Point3d want = ReferenceFoot(s, c), got = s->PointAt(foot.x, foot.y, 0, 0);
                EXPECT_LT(Dist(got, want), 1e-6) << shape.name << " case " << i << " t " << t;
                EXPECT_LE(Dist(c, got), Dist(c, want) + 1e-12) << shape.name << " case " << i << " t " << t;
            }
        }
    }
}
