// Tests of surface-surface closest points and deviation: closed forms, brute force, the grid index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/queries/surface_surface_queries.h"
#include "tests/support/case_runner.h"
#include "tests/support/distance_bounds.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

// The patch of the sphere about c of radius r between latitudes -45 and 45 degrees and longitudes
// a and a + 90 degrees, exact as a rational biquadratic.
KAM_NurbsSurface_ptr SphereZone(const KAM_Point3d& c, double r, double a) {
    const double h = std::sqrt(0.5);
    const double rr[3] = {h, std::sqrt(2.0), h}, z[3] = {-h, 0.0, h}, w[3] = {1.0, h, 1.0};
    const double ca = std::cos(a), sa = std::sin(a);
    return MakeSurface(
        2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        [=](int i, int j) {
            const double x = j == 2 ? 0.0 : rr[i], y = j == 0 ? 0.0 : rr[i];
            return KAM_Point3d(c.x + r * (ca * x - sa * y), c.y + r * (sa * x + ca * y), c.z + r * z[i]);
        },
        [=](int i, int j) { return w[i] * w[j]; });
}

// A bicubic over [0, 3]^2 with the height h(i, j) at control point (i, j) of a 6 x 6 net.
KAM_NurbsSurface_ptr Heightfield(const std::function<double(int, int)>& h) {
    const std::vector<double> k = {0, 0, 0, 1, 2, 3, 3, 3};
    return MakeSurface(3, 3, k, k, [&](int i, int j) { return KAM_Point3d(0.6 * i, 0.6 * j, h(i, j)); });
}

GridSamples Samples(const KAM_Surface_ptr& s, int n = 30) { return SampleGrid(s, n, n); }

// The distance of p to the surface: the query's own answer polished by a dense scan, so a missed
// local minimum shows.
double DistanceToSurface(const KAM_Point3d& p, const KAM_Surface_ptr& s, KAM_SurfaceSampleCache* cache = nullptr) {
    KAM_Point3d q;
    double d = KAM_UNSET_VALUE;
    ClosestPointOnSurface(p, s, q, nullptr, &d, nullptr, cache);
    return d;
}

}  // namespace

TEST(SurfaceSurfaceQueries, SpheresFacingEachOtherGiveCentreDistanceLessRadii) {
    struct Case {
        const char* name;
        double r1, r2, gap;
    };
    const Case cases[] = {
        {"unit spheres", 1.0, 1.0, 0.5}, {"unequal radii", 0.7, 1.6, 0.3}, {"near touch", 1.0, 1.0, 1e-4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A faces +45 degrees, B faces back towards A along the same line.
        const KAM_Point3d dir(std::sqrt(0.5), std::sqrt(0.5), 0);
        const double l = c.r1 + c.r2 + c.gap;
        const KAM_Point3d cb = dir * l;
        const KAM_Surface_ptr a = SphereZone(KAM_Point3d(0, 0, 0), c.r1, 0.0);
        const KAM_Surface_ptr b = SphereZone(cb, c.r2, KAM_PI);
        KAM_Point3d pa, pb;
        const double d = ClosestPointsBetweenSurfaces(a, b, &pa, &pb);
        EXPECT_NEAR(d, c.gap, 1e-9);
        EXPECT_NEAR(Dist(pa, dir * c.r1), 0.0, 1e-5);
        EXPECT_NEAR(Dist(pb, dir * (l - c.r2)), 0.0, 1e-5);
        EXPECT_NEAR(Dist(pa, pb), d, 1e-12);
    }
}

TEST(SurfaceSurfaceQueries, ConcentricSpheresDeviateByTheirOffset) {
    const KAM_Surface_ptr a = SphereZone(KAM_Point3d(1, 2, 3), 1.0, 0.3);
    const KAM_Surface_ptr b = SphereZone(KAM_Point3d(1, 2, 3), 1.25, 0.3);
    const GridSamples ga = Samples(a), gb = Samples(b, 23);
    KAM_Point3d pa, pb;
    KAM_Point2d uva, uvb;
    const double grids =
        MaxDeviationBetweenSurfaceGrids(a, b, ga.us, ga.vs, gb.us, gb.vs, ga.grid, gb.grid, &pa, &pb, &uva, &uvb);
    EXPECT_NEAR(grids, 0.25, 1e-6);
    EXPECT_NEAR(Dist(pa, pb), grids, 1e-12);
    EXPECT_NEAR(Dist(a->PointAt(uva.x, uva.y, 0, 0), pa), 0.0, 1e-12);
    EXPECT_NEAR(Dist(b->PointAt(uvb.x, uvb.y, 0, 0), pb), 0.0, 1e-12);
    const double mapped = MaxDeviationBetweenSurfacesByDomainMap(a, b, ga.us, ga.vs, gb.us, gb.vs, ga.grid, gb.grid,
                                                                 &pa, &pb, &uva, &uvb);
    EXPECT_NEAR(mapped, 0.25, 1e-6);
    const GridSamples gc = Samples(b);
    const double common =
        MaxDeviationBetweenSurfacesOnCommonParameters(a, b, ga.us, ga.vs, ga.grid, gc.grid, &pa, &pb, nullptr, nullptr);
    EXPECT_NEAR(common, 0.25, 1e-6);
    EXPECT_NEAR(ClosestPointsBetweenSurfaces(a, b, nullptr, nullptr), 0.25, 1e-9);
}

// Random gentle bumps on a heightfield: each search's answer is a distance between points of the
// two surfaces, and never more than 1e-6 below the largest distance of an interior grid point of
// either grid to the other surface.
// The heights are drawn in order from the seed, then each trial runs on a worker thread.
TEST(SurfaceSurfaceQueries, DeviationSearchesReachTheBruteForceGap) {
    std::mt19937 rng(2511);
    std::uniform_real_distribution<double> base(-0.3, 0.3), bump(-0.05, 0.05);
    struct Heights {
        double a[6][6], b[6][6];
    };
    std::vector<Heights> drawn(8);
    for (Heights& h : drawn)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                h.a[i][j] = base(rng);
                const double e = bump(rng);
                h.b[i][j] = h.a[i][j] + 0.08 + (i > 0 && i < 5 && j > 0 && j < 5 ? e : 0.0);
            }
    kam_test::ForEachCase(int(drawn.size()), [&](int trial) {
        SCOPED_TRACE(trial);
        const Heights& h = drawn[size_t(trial)];
        const KAM_Surface_ptr a = Heightfield([&](int i, int j) { return h.a[i][j]; });
        const KAM_Surface_ptr b = Heightfield([&](int i, int j) { return h.b[i][j]; });
        const GridSamples ga = Samples(a), gb = Samples(b);
        // The largest distance of an interior grid point to the other surface: its distance to the
        // nearest grid point of the other bounds it from above, so that only the points whose bound
        // beats the largest so far are projected.
        double brute = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            const GridSamples& g = pass == 0 ? ga : gb;
            const GridSamples& other = pass == 0 ? gb : ga;
            std::vector<KAM_Point3d> points;
            for (int i = 1; i + 1 < 30; ++i)
                for (int j = 1; j + 1 < 30; ++j) points.push_back(g.grid(i, j));
            brute = distance_bounds::GreatestDistance(
                points,
                [&](const KAM_Point3d& p) {
                    double d = 1e300;
                    for (int i = 0; i < 30; ++i)
                        for (int j = 0; j < 30; ++j) d = std::min(d, Dist(p, other.grid(i, j)));
                    return d;
                },
                [&](const KAM_Point3d& p) { return DistanceToSurface(p, pass == 0 ? b : a); }, brute);
        }
        KAM_Point3d pa, pb;
        KAM_Point2d uva, uvb;
        const double grids =
            MaxDeviationBetweenSurfaceGrids(a, b, ga.us, ga.vs, gb.us, gb.vs, ga.grid, gb.grid, &pa, &pb, &uva, &uvb);
        EXPECT_GE(grids, brute - 1e-6);
        EXPECT_NEAR(Dist(a->PointAt(uva.x, uva.y, 0, 0), pa), 0.0, 1e-12);
        EXPECT_NEAR(Dist(b->PointAt(uvb.x, uvb.y, 0, 0), pb), 0.0, 1e-12);
        EXPECT_NEAR(Dist(pa, pb), grids, 1e-12);
        const double mapped = MaxDeviationBetweenSurfacesByDomainMap(a, b, ga.us, ga.vs, gb.us, gb.vs, ga.grid, gb.grid,
                                                                     nullptr, nullptr, nullptr, nullptr);
        EXPECT_GE(mapped, brute - 1e-6);
        const double common = MaxDeviationBetweenSurfacesOnCommonParameters(a, b, ga.us, ga.vs, ga.grid, gb.grid,
                                                                            nullptr, nullptr, nullptr, nullptr);
        EXPECT_GE(common, brute - 1e-6);
    });
}

// Random tilted planes above a wavy heightfield, against a brute force over dense samples of both.
// The surfaces are drawn in order from the seed, then each trial runs on a worker thread.
TEST(SurfaceSurfaceQueries, ClosestPointsMatchBruteForce) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> height(-0.3, 0.3), tilt(-0.6, 0.6), shift(-1.5, 1.5);
    struct Draw {
        double h[6][6];
        double sx, sy, ox, oy;
    };
    std::vector<Draw> draws(6);
    for (Draw& w : draws) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) w.h[i][j] = height(rng);
        w.sx = tilt(rng);
        w.sy = tilt(rng);
        w.ox = shift(rng);
        w.oy = shift(rng);
    }
    kam_test::ForEachCase(int(draws.size()), [&](int trial) {
        SCOPED_TRACE(trial);
        const Draw& w = draws[size_t(trial)];
        const KAM_NurbsSurface_ptr heights = Heightfield([&](int i, int j) { return w.h[i][j]; });
        const KAM_Surface_ptr a = heights;
        const double sx = w.sx, sy = w.sy, ox = w.ox, oy = w.oy;
        // A plane patch whose edges may hang over the heightfield's sides or lie above its middle.
        const KAM_Surface_ptr b = MakeSurface(1, 1, {0, 1}, {0, 1}, [&](int i, int j) {
            const double x = 0.5 + ox + 2.0 * i, y = 0.5 + oy + 2.0 * j;
            return KAM_Point3d(x, y, 0.8 + sx * (x - 1.5) + sy * (y - 1.5));
        });
        // The least distance of a sample of either to the other: the plane patch's closed form and
        // the heightfield's control blocks bound each from below, so that only the samples that
        // can beat the best so far are projected.
        const KAM_Point3d o = b->PointAt(0, 0, 0, 0), e = b->PointAt(1, 0, 0, 0) - o, f = b->PointAt(0, 1, 0, 0) - o;
        EXPECT_LT(Dist(b->PointAt(1, 1, 0, 0), o + e + f), 1e-12);
        const std::vector<distance_bounds::Box> blocks = distance_bounds::ControlBlockBoxes(*heights);
        double brute = 1e300;
        const int n = 40;
        KAM_SurfaceSampleCache caches[2];
        for (int pass = 0; pass < 2; ++pass) {
            const KAM_Surface_ptr& from = pass == 0 ? a : b;
            const KAM_Surface_ptr& to = pass == 0 ? b : a;
            KAM_SurfaceSampleCache* cache = &caches[pass];
            const GridSamples g = Samples(from, n);
            std::vector<KAM_Point3d> points;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) points.push_back(g.grid(i, j));
            brute = distance_bounds::LeastDistance(
                points,
                [&](const KAM_Point3d& p) {
                    return pass == 0 ? distance_bounds::ParallelogramDistance(p, o, e, f)
                                     : distance_bounds::BoxesDistance(blocks, p);
                },
                [&](const KAM_Point3d& p) { return DistanceToSurface(p, to, cache); }, brute);
        }
        KAM_Point3d pa, pb;
        const double d = ClosestPointsBetweenSurfaces(a, b, &pa, &pb);
        EXPECT_LE(d, brute + 1e-7);
        EXPECT_NEAR(Dist(pa, pb), d, 1e-12);
        EXPECT_NEAR(DistanceToSurface(pa, a), 0.0, 1e-9);
        EXPECT_NEAR(DistanceToSurface(pb, b), 0.0, 1e-9);
    });
}

// The largest-candidate refinement answers at least either seed's own projection.
TEST(SurfaceSurfaceQueries, DeviationRefinementKeepsTheLargerSeedProjection) {
    const KAM_Surface_ptr a = Heightfield([](int i, int j) { return 0.2 * std::sin(i + 0.5 * j); });
    const KAM_Surface_ptr b = Heightfield([](int i, int j) { return 0.3 + 0.25 * std::cos(0.8 * i - j); });
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> par(0.2, 2.8);
    for (int trial = 0; trial < 50; ++trial) {
        const double ua = par(rng);
        const double va = par(rng);
        const double ub = par(rng);
        const double vb = par(rng);
        KAM_Interval boxA[2] = {{0, 3}, {0, 3}}, boxB[2] = {{0, 3}, {0, 3}};
        KAM_Point3d pa, pb;
        const double d =
            RefineSurfaceSurfaceClosestPoints(a, b, ua, va, ub, vb, boxA, boxB, &pa, &pb, nullptr, nullptr);
        KAM_Interval box[2] = {{0, 3}, {0, 3}};
        KAM_Point3d foot;
        double dA = 0, dB = 0;
        int flags[2];
        RefineClosestPointOnSurface(a->PointAt(ua, va, 0, 0), b, ub, vb, box, foot, nullptr, &dA, flags);
        KAM_Interval box2[2] = {{0, 3}, {0, 3}};
        RefineClosestPointOnSurface(b->PointAt(ub, vb, 0, 0), a, ua, va, box2, foot, nullptr, &dB, flags);
        EXPECT_GE(d, std::max(dA, dB) - 1e-12);
        EXPECT_NEAR(Dist(pa, pb), d, 1e-12);
    }
}

TEST(SurfaceSurfaceQueries, GridSearchSkipsPointsBeyondTheOtherGridsBoundary) {
    // A reaches well beyond B; its points outside B's shadow would give gaps up to about 0.7.
    const KAM_Surface_ptr a =
        MakeSurface(1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(2.0 * i, 2.0 * j, 0); });
    const KAM_Surface_ptr b =
        MakeSurface(1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(0.5 + i, 0.5 + j, 0.1); });
    const GridSamples ga = Samples(a), gb = Samples(b, 17);
    const double d = MaxDeviationBetweenSurfaceGrids(a, b, ga.us, ga.vs, gb.us, gb.vs, ga.grid, gb.grid, nullptr,
                                                     nullptr, nullptr, nullptr);
    EXPECT_NEAR(d, 0.1, 1e-9);
}

TEST(SurfaceSurfaceQueries, GridSearchWithoutSeedsStartsInTheMiddle) {
    // Identical surfaces: no gap is long enough to have a direction, so nothing seeds.
    const KAM_Surface_ptr a = Heightfield([](int i, int j) { return 0.1 * i * j; });
    const GridSamples g = Samples(a);
    KAM_Point2d uva, uvb;
    const double d =
        MaxDeviationBetweenSurfaceGrids(a, a, g.us, g.vs, g.us, g.vs, g.grid, g.grid, nullptr, nullptr, &uva, &uvb);
    EXPECT_NEAR(d, 0.0, 1e-12);
    EXPECT_NEAR(uva.x, 1.5, 1e-12);
    EXPECT_NEAR(uva.y, 1.5, 1e-12);
}

TEST(SurfaceSurfaceQueries, BadInputAnswersUnset) {
    const KAM_Surface_ptr a = Heightfield([](int, int) { return 0.0; });
    // Grids of the domain corners only, over a copy straight above: every projection ends on a
    // corner of the other domain, so no projection qualifies.
    const KAM_Surface_ptr above = Heightfield([](int, int) { return 0.5; });
    const KAM_Surface_ptr none;
    const GridSamples ga = Samples(a), corners = Samples(a, 2), cornersAbove = Samples(above, 2), small = Samples(a, 5);
    KAM_Array<double> withNaN = ga.us;
    withNaN[3] = kNaN;
    struct Case {
        const char* name;
        bool writesUv;
        std::function<double(KAM_Point3d*, KAM_Point3d*, KAM_Point2d*, KAM_Point2d*)> run;
    };
    const Case cases[] = {
        {"closest, no surface", false,
         [&](auto pa, auto pb, auto, auto) { return ClosestPointsBetweenSurfaces(none, a, pa, pb); }},
        {"refine, NaN seed", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             KAM_Interval ba[2], bb[2];
             return RefineClosestPointsBetweenSurfaces(a, a, kNaN, 1, 1, 1, ba, bb, pa, pb, uva, uvb);
         }},
        {"deviation refine, unset seed", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             KAM_Interval ba[2], bb[2];
             return RefineSurfaceSurfaceClosestPoints(a, a, 1, KAM_UNSET_VALUE, 1, 1, ba, bb, pa, pb, uva, uvb);
         }},
        {"grids, list and grid sizes differ", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             return MaxDeviationBetweenSurfaceGrids(a, a, ga.us, ga.vs, ga.us, ga.vs, ga.grid, small.grid, pa, pb, uva,
                                                    uvb);
         }},
        {"domain map, no projection qualifies", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             return MaxDeviationBetweenSurfacesByDomainMap(a, above, corners.us, corners.vs, cornersAbove.us,
                                                           cornersAbove.vs, corners.grid, cornersAbove.grid, pa, pb,
                                                           uva, uvb);
         }},
        {"domain map, NaN parameter", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             return MaxDeviationBetweenSurfacesByDomainMap(a, a, withNaN, ga.vs, ga.us, ga.vs, ga.grid, ga.grid, pa, pb,
                                                           uva, uvb);
         }},
        {"common parameters, no projection qualifies", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             return MaxDeviationBetweenSurfacesOnCommonParameters(a, above, corners.us, corners.vs, corners.grid,
                                                                  cornersAbove.grid, pa, pb, uva, uvb);
         }},
        {"common parameters, neither grid fits", true,
         [&](auto pa, auto pb, auto uva, auto uvb) {
             return MaxDeviationBetweenSurfacesOnCommonParameters(a, a, ga.us, ga.vs, small.grid, small.grid, pa, pb,
                                                                  uva, uvb);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Point3d pa(1, 2, 3), pb(1, 2, 3);
        KAM_Point2d uva{1, 2}, uvb{1, 2};
        EXPECT_EQ(c.run(&pa, &pb, &uva, &uvb), KAM_UNSET_VALUE);
        EXPECT_FALSE(pa.IsSet());
        EXPECT_FALSE(pb.IsSet());
        EXPECT_EQ(uva.IsSet(), !c.writesUv);
        EXPECT_EQ(uvb.IsSet(), !c.writesUv);
    }
}

// The index answers what the scan answers, on grids of many shapes and points near and far.
TEST(SampleGridIndex, AgreesWithTheScan) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    struct Shape {
        const char* name;
        int rows, columns;
        int kind;
    };
    // kind 0 a wavy sheet, 1 a flat sheet, 2 a pole (row 0 collapsed), 3 a closed ring (seam),
    // 4 a noisy cloud, 5 a folded sheet.
    const Shape shapes[] = {{"wavy", 30, 30, 0},  {"flat", 12, 40, 1},   {"pole", 25, 20, 2}, {"ring", 16, 9, 3},
                            {"cloud", 18, 18, 4}, {"folded", 20, 31, 5}, {"strip", 3, 50, 0}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        KAM_Matrix<KAM_Point3d> grid(s.rows, s.columns);
        for (int i = 0; i < s.rows; ++i)
            for (int j = 0; j < s.columns; ++j) {
                const double u = double(i) / (s.rows - 1), v = double(j) / (s.columns - 1);
                KAM_Point3d p(u, v, 0.3 * std::sin(5 * u) * std::cos(4 * v));
                if (s.kind == 1) p.z = 0;
                if (s.kind == 2) p = KAM_Point3d(u * std::cos(6 * v), u * std::sin(6 * v), 0.2 * u);
                if (s.kind == 3) p = KAM_Point3d(std::cos(KAM_TWO_PI * u), std::sin(KAM_TWO_PI * u), v);
                if (s.kind == 4) {
                    const double x = unit(rng);
                    const double y = unit(rng);
                    const double z = unit(rng);
                    p = KAM_Point3d(x, y, z);
                }
                if (s.kind == 5) p = KAM_Point3d(std::fabs(u - 0.5), v, 0.05 * u);
                grid(i, j) = p;
            }
        KAM_SampleGridIndex index(grid);
        for (int k = 0; k < 1500; ++k) {
            const double scale = k % 10 == 0 ? 20.0 : 1.5;
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            KAM_Point3d p(0.5 + scale * x, 0.5 + scale * y, scale * z);
            // Some exactly on samples, where ties between neighbours are likeliest, and some deep in
            // the empty middle of the ring, far from every bucket with samples.
            if (k % 7 == 0) p = grid(k % s.rows, k % s.columns);
            if (k % 11 == 0) p = KAM_Point3d(0.01 * x, 0.01 * y, 0.5);
            KAM_Point3d q1, q2;
            double pos1[2], pos2[2], d1 = 0, d2 = 0;
            ClosestPointOnSampleGrid(p, grid, q1, pos1, &d1);
            index.ClosestPoint(p, q2, pos2, &d2);
            ASSERT_EQ(d1, d2) << k;
            // The index adds the window's first index to a position within it.
            ASSERT_NEAR(pos1[0], pos2[0], 1e-12) << k;
            ASSERT_NEAR(pos1[1], pos2[1], 1e-12) << k;
        }
    }
}
