#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_surface.h"
#include "tests/kernel/queries/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// A bicubic patch over [0, n - 3]^2 with control points on z = bump(x, y) at x = i, y = j.
KAM_NurbsSurface_ptr Patch(int n, double bump) {
    const KAM_KnotVector k = Knots(3, ClampedKnots(3, n - 3));
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(k, k, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s->SetCV(i, j, KAM_Point3d(i, j, bump * std::sin(0.9 * i) * std::cos(0.7 * j)));
    return s;
}

// Dense samples, then nested golden-section searches around the best one.
double BruteSurfaceDistance(const KAM_Surface& s, const KAM_Point3d& p) {
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    const int n = 150;
    double best = 1e300;
    int bi = 0, bj = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double d = Dist(p, s.PointAt(du.ParameterAt(double(i) / n), dv.ParameterAt(double(j) / n), 0, 0));
            if (d < best) best = d, bi = i, bj = j;
        }
    double at = 0;
    return GoldenMinimum(
        [&](double u) {
            double t = 0;
            return GoldenMinimum([&](double v) { return Dist(p, s.PointAt(u, v, 0, 0)); },
                                 dv.ParameterAt(std::max(0, bj - 2) / double(n)),
                                 dv.ParameterAt(std::min(n, bj + 2) / double(n)), t);
        },
        du.ParameterAt(std::max(0, bi - 2) / double(n)), du.ParameterAt(std::min(n, bi + 2) / double(n)), at);
}

}  // namespace

TEST(ClosestPointOnSurface, FootPointsSidesAndCorners) {
    const KAM_Surface_ptr flat(Patch(6, 0.0));
    KAM_Point3d q;
    double uv[2], d = 0;
    int flags[2];
    ClosestPointOnSurface({1.3, 2.2, 0.7}, flat, q, uv, &d, flags);
    EXPECT_NEAR3D(q, KAM_Point3d(1.3, 2.2, 0), 1e-9);
    EXPECT_NEAR(d, 0.7, 1e-9);
    EXPECT_EQ(flags[0], -1);
    EXPECT_EQ(flags[1], -1);
    // Beyond the u-maximum side (x = 5): on that side, v found along it.
    ClosestPointOnSurface({7.0, 3.7, 0.5}, flat, q, uv, &d, flags);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], -1);
    EXPECT_NEAR3D(q, KAM_Point3d(5, 3.7, 0), 1e-9);
    // Beyond a corner: both flags.
    ClosestPointOnSurface({-1.0, 6.0, 0.5}, flat, q, uv, &d, flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_NEAR3D(q, KAM_Point3d(0, 5, 0), 1e-12);
}

TEST(ClosestPointOnSurface, NearTheBruteForceOnACurvedPatch) {
    const KAM_NurbsSurface_ptr patch = Patch(12, 0.8);
    const KAM_Surface_ptr s(patch);
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> x(0.5, 8.5), z(-1.5, 1.5);
    KAM_SurfaceSampleGrid grid;
    for (int trial = 0; trial < 20; ++trial) {
        const KAM_Point3d p(x(rng), x(rng), z(rng));
        KAM_Point3d q, qc;
        double uv[2], uvc[2], d = 0, dc = 0;
        int flags[2], fc[2];
        ClosestPointOnSurface(p, s, q, uv, &d, flags);
        EXPECT_LE(d, BruteSurfaceDistance(*s, p) + 1e-6 * 12.0 * std::sqrt(2.0));
        EXPECT_NEAR3D(q, s->PointAt(uv[0], uv[1], 0, 0), 1e-9);
        // The cached grid gives the very same answer.
        ClosestPointOnSurface(p, s, qc, uvc, &dc, fc, &grid);
        EXPECT_EQ(q, qc);
        EXPECT_EQ(d, dc);
        EXPECT_EQ(uv[0], uvc[0]);
        EXPECT_EQ(uv[1], uvc[1]);
    }
    // An edit of the surface is seen through the cached grid.
    KAM_Point3d before;
    double uv[2];
    ClosestPointOnSurface({4, 4, 3}, s, before, uv, nullptr, nullptr, &grid);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) patch->SetCV(i, j, KAM_Point3d(i, j, 2.0));
    KAM_Point3d after, fresh;
    ClosestPointOnSurface({4, 4, 3}, s, after, uv, nullptr, nullptr, &grid);
    ClosestPointOnSurface({4, 4, 3}, s, fresh, uv, nullptr, nullptr);
    EXPECT_EQ(after, fresh);
    EXPECT_NEAR(after.z, 2.0, 1e-12);
}

TEST(ClosestPointOnSurface, ExtensionsAndBadInput) {
    const KAM_Surface_ptr flat(Patch(6, 0.0));
    KAM_Point3d q;
    double uv[2];
    // Beyond a side the projection continues on the extended plane.
    ProjectPointOnSurface({6.5, 1.5, 2.0}, flat, q, uv);
    EXPECT_NEAR3D(q, KAM_Point3d(6.5, 1.5, 0), 1e-6);
    EXPECT_GT(uv[0], 3.0);

    const KAM_Surface_ptr invalid = KAM_Surface_ptr::Adopt(new KAM_NurbsSurface());
    double d = 0;
    int flags[2] = {5, 5};
    ClosestPointOnSurface({1, 1, 1}, invalid, q, uv, &d, flags);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(uv[0], U);
    EXPECT_EQ(d, U);
    EXPECT_EQ(flags[0], -1);
    EXPECT_EQ(flags[1], -1);
    KAM_Interval box[2];
    RefineClosestPointOnSurface({1, 1, 1}, *flat, kNaN, 1.0, box, q, uv, &d, flags);
    EXPECT_FALSE(q.IsSet());
    ClosestPointOnSurface({kNaN, 1, 1}, flat, q, uv, &d, flags);
    EXPECT_FALSE(d < 1e300);
}
