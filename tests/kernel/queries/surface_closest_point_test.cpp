// Tests of surface and face closest points against brute force: sides, corners, cache, extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_classification.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "tests/support/case_runner.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

// Periodic uniform cubic B-spline in u around the z axis (eight ring points of radius 1), a line
// from z = 0 to z = 2 in v.
KAM_NurbsSurface_ptr PeriodicCylinder() {
    std::vector<double> ku;
    for (int i = -2; i <= 10; ++i) ku.push_back(i);
    return MakeSurface(3, 1, ku, {0, 2}, [](int i, int j) {
        const double a = 0.7853981633974483 * (i % 8);
        return KAM_Point3d(std::cos(a), std::sin(a), 2.0 * j);
    });
}

// A bicubic patch of the plane z = 0 over [0, 1]^2 with x = u and y = v.
KAM_NurbsSurface_ptr FlatBicubic() {
    return MakeSurface(3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                       [](int i, int j) { return KAM_Point3d(i / 3.0, j / 3.0, 0); });
}

double DistanceAt(const KAM_Surface_ptr& s, const KAM_Point3d& p, double u, double v) {
    return Dist(s->PointAt(u, v, 0, 0), p);
}

// A shrinking pattern search from (u, v) at distance value, kept inside the domain: at most
// maxSteps rounds, stopping once the step in u is at most minStep. Returns the best distance.
double PatternSearch(const KAM_Surface_ptr& s, const KAM_Point3d& p, double u, double v, double value, double hu,
                     double hv, int maxSteps, double minStep) {
    const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
    for (int k = 0; k < maxSteps && hu > minStep; ++k) {
        bool improved = false;
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b) {
                // The centre is the point that gave value.
                if (a == 0 && b == 0) continue;
                double tu = u + a * hu, tv = v + b * hv;
                du.Clamp(tu);
                dv.Clamp(tv);
                const double e = DistanceAt(s, p, tu, tv);
                if (e < value) value = e, u = tu, v = tv, improved = true;
            }
        if (!improved) hu *= 0.5, hv *= 0.5;
    }
    return value;
}

// Brute force: the best of a dense grid, polished by a shrinking pattern search inside the domain.
// The grid's points are evaluated once for all the points measured against one surface.
class BruteForceGrid {
public:
    static constexpr int kSteps = 160;
    explicit BruteForceGrid(const KAM_Surface_ptr& s) : m_s(s) {
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                const double u = du.Min() + du.Length() * i / kSteps, v = dv.Min() + dv.Length() * j / kSteps;
                m_samples.push_back({u, v, s->PointAt(u, v, 0, 0)});
            }
    }
    double Distance(const KAM_Point3d& p) const {
        const KAM_Interval du = m_s->Domain(0), dv = m_s->Domain(1);
        double best = 1e300, bu = du.Min(), bv = dv.Min();
        for (const Sample& g : m_samples) {
            const double d = Dist(g.at, p);
            if (d < best) best = d, bu = g.u, bv = g.v;
        }
        return PatternSearch(m_s, p, bu, bv, best, du.Length() / kSteps, dv.Length() / kSteps, 200, 0.0);
    }

private:
    struct Sample {
        double u, v;
        KAM_Point3d at;
    };
    KAM_Surface_ptr m_s;
    std::vector<Sample> m_samples;
};

double Size(const KAM_Surface_ptr& s) {
    const KAM_Point3d a = s->PointAt(s->Domain(0).Min(), s->Domain(1).Min(), 1, 1);
    const KAM_Point3d b = s->PointAt(s->Domain(0).Max(), s->Domain(1).Max(), 0, 0);
    const KAM_Point3d c = s->PointAt(s->Domain(0).Mid(), s->Domain(1).Mid(), 0, 0);
    return std::max({Dist(a, b), Dist(a, c), Dist(b, c), 1.0});
}

}  // namespace

TEST(SurfaceClosestPoint, NeverWorseThanBruteForceAndStationary) {
    struct Case {
        const char* name;
        KAM_NurbsSurface_ptr surface;
        KAM_Point3d centre;
        double spread;
    } cases[] = {
        {"bicubic 12 x 12", WavyBicubic(9), {4.5, 4.5, 0}, 6.0},
        {"rational sphere", SpherePatch(), {0.5, 0.5, 0}, 1.5},
        {"periodic cylinder", PeriodicCylinder(), {0, 0, 1}, 2.0},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Case& c : cases) {
        const double size = Size(c.surface);
        const BruteForceGrid brute(c.surface);
        KAM_SurfaceSampleCache cache;
        for (int k = 0; k < 25; ++k) {
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            const KAM_Point3d p = c.centre + c.spread * KAM_Point3d(x, y, z);
            KAM_Point3d q;
            KAM_Point2d uv;
            double d;
            int flags[2];
            ClosestPointOnSurface(p, c.surface, q, &uv, &d, flags, k % 2 ? &cache : nullptr);
            ASSERT_TRUE(q.IsSet()) << c.name;
            EXPECT_NEAR(d, Dist(p, q), 1e-12) << c.name;
            EXPECT_LT(Dist(q, c.surface->PointAt(uv.x, uv.y, 0, 0)), 1e-12) << c.name;
            EXPECT_LE(d, brute.Distance(p) + 1e-6 * size) << c.name << " at " << k;
            // Stationary conditions: the gap is normal to each free direction (to the angle that
            // the refinement's 0.001 stopping rule leaves); on a side the gap points out of the domain.
            KAM_Point3d s, su, sv;
            ASSERT_TRUE(c.surface->Ev1Der(uv.x, uv.y, s, su, sv, 0, 0));
            const KAM_Point3d gap = p - s;
            const KAM_Point3d partial[2] = {su, sv};
            for (int dir = 0; dir < 2; ++dir) {
                const double g = DotProduct3d(gap, partial[dir]) / std::sqrt(partial[dir].SquaredLength());
                if (flags[dir] == -1)
                    EXPECT_LT(std::fabs(g), 1e-3 * std::sqrt(gap.SquaredLength()) + 1e-9) << c.name << " dir " << dir;
                else if (flags[dir] == 0)
                    EXPECT_LT(g, 1e-9) << c.name << " dir " << dir;
                else
                    EXPECT_GT(g, -1e-9) << c.name << " dir " << dir;
            }
        }
    }
}

TEST(SurfaceClosestPoint, SidesCornersAndTheBoundaryPass) {
    const KAM_NurbsSurface_ptr flat = FlatBicubic();
    struct Case {
        const char* name;
        KAM_Point3d p;
        int fu, fv;
        KAM_Point3d q;
    } cases[] = {
        {"above", {0.3, 0.6, 2}, -1, -1, {0.3, 0.6, 0}},
        {"beyond u max", {1.7, 0.35, 0.4}, 1, -1, {1, 0.35, 0}},
        {"beyond v min", {0.8, -2, -0.1}, -1, 0, {0.8, 0, 0}},
        {"beyond a corner", {-0.5, 1.5, 0.2}, 0, 1, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        KAM_Point3d q;
        KAM_Point2d uv;
        double d;
        int flags[2];
        ClosestPointOnSurface(c.p, flat, q, &uv, &d, flags);
        EXPECT_EQ(flags[0], c.fu) << c.name;
        EXPECT_EQ(flags[1], c.fv) << c.name;
        EXPECT_LT(Dist(q, c.q), 1e-9) << c.name;
        EXPECT_NEAR(d, Dist(c.p, c.q), 1e-9) << c.name;
    }
    // On the wavy surface the nearest point along a side lies away from the grid seed's column; the
    // boundary pass finds the side's minimum, which a brute force along the side confirms.
    const KAM_NurbsSurface_ptr wavy = WavyBicubic(9);
    const KAM_Point3d p(12, 4.2, 0.3);
    KAM_Point3d q;
    KAM_Point2d uv;
    double d;
    int flags[2];
    ClosestPointOnSurface(p, wavy, q, &uv, &d, flags);
    ASSERT_EQ(flags[0], 1);
    ASSERT_EQ(flags[1], -1);
    double best = 1e300;
    for (int j = 0; j <= 20000; ++j) best = std::min(best, DistanceAt(wavy, p, 9.0, 9.0 * j / 20000));
    EXPECT_LE(d, best + 1e-9);
}

TEST(SurfaceClosestPoint, CacheFollowsEditsOfTheSurface) {
    const KAM_NurbsSurface_ptr s = FlatBicubic();
    KAM_SurfaceSampleCache cache;
    const KAM_Point3d p(0.4, 0.4, 1);
    KAM_Point3d q;
    ClosestPointOnSurface(p, s, q, nullptr, nullptr, nullptr, &cache);
    EXPECT_LT(Dist(q, {0.4, 0.4, 0}), 1e-9);
    // Lift the whole net: a stale grid would seed on the old plane, but the answer must be on the new.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ASSERT_TRUE(s->SetCV(i, j, KAM_Point3d(i / 3.0 + 2, j / 3.0, 0.5)));
    ClosestPointOnSurface(p, s, q, nullptr, nullptr, nullptr, &cache);
    EXPECT_LT(Dist(q, {2, 0.4, 0.5}), 1e-9);
    // Another surface through the same cache.
    const KAM_NurbsSurface_ptr sphere = SpherePatch();
    ClosestPointOnSurface(KAM_Point3d(2, 2, 0), sphere, q, nullptr, nullptr, nullptr, &cache);
    EXPECT_LT(Dist(q, KAM_Point3d(1, 1, 0) * std::sqrt(0.5)), 1e-6);
}

TEST(SurfaceClosestPoint, ProjectionContinuesOntoTheExtension) {
    const KAM_NurbsSurface_ptr flat = FlatBicubic();
    struct Case {
        KAM_Point3d p;
    } cases[] = {{{1.3, 0.4, 0.5}}, {{-0.6, 0.2, -1}}, {{0.5, 1.25, 0.1}}, {{1.4, -0.3, 0.2}}};
    KAM_SurfaceSampleCache cache;
    for (KAM_SurfaceSampleCache* samples : {static_cast<KAM_SurfaceSampleCache*>(nullptr), &cache, &cache})
        for (const Case& c : cases) {
            KAM_Point3d q;
            KAM_Point2d uv;
            ProjectPointOnSurface(c.p, flat, q, &uv, samples);
            EXPECT_LT(Dist(q, {c.p.x, c.p.y, 0}), 1e-7);
            EXPECT_NEAR(uv.x, c.p.x, 1e-7);
            EXPECT_NEAR(uv.y, c.p.y, 1e-7);
        }
    // Inside the domain the projection is the foot point itself.
    KAM_Point3d q;
    KAM_Point2d uv;
    ProjectPointOnSurface({0.2, 0.7, 3}, flat, q, &uv);
    EXPECT_LT(Dist(q, {0.2, 0.7, 0}), 1e-9);
}

namespace {

// A bicubic Bezier patch whose nearest point to (3, 2.9, 0.4) lies on the side v = 1 next to the
// corner (1, 1), which is farther.
KAM_NurbsSurface_ptr SideMinimumPatch() {
    static const double net[4][4][3] = {{{0, -0.2, -0.6}, {-0.1, 1.1, -0.1}, {-0.1, 2, -0.4}, {-0.2, 2.9, 0.4}},
                                        {{1.2, 0, 0.7}, {1.1, 0.8, -0.1}, {0.9, 2, 0.2}, {1.1, 3.1, -0.6}},
                                        {{2.2, 0.1, -0.9}, {2.1, 0.7, -1}, {1.7, 1.8, -0.9}, {1.7, 2.7, 0.9}},
                                        {{3.1, -0.3, -0.2}, {2.9, 0.9, 0.2}, {3.3, 2.2, -0.8}, {3, 2.8, 0.2}}};
    return MakeSurface(3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                       [](int i, int j) { return KAM_Point3d(net[i][j][0], net[i][j][1], net[i][j][2]); });
}

// A random 12 x 12 bicubic net over [0, 9]^2: waved, optionally rational, optionally folded so that
// the sheet turns back over itself in u and several local minima exist.
KAM_NurbsSurface_ptr RandomBicubic(std::mt19937& rng, bool rational, bool folded) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0), weight(0.3, 3.0);
    const std::vector<double> k = ClampedKnots(3, 9);
    std::vector<KAM_Point3d> net(144);
    std::vector<double> w(144);
    const double amplitude = folded ? 0.6 : 0.3;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const double s = i * 9.0 / 11;
            KAM_Point3d at(s, j * 9.0 / 11, 0);
            if (folded) at = KAM_Point3d(4.5 + 4.0 * std::sin(1.4 * s / 9.0 * 3.14159), at.y, 1.2 * s / 9.0 * 3.0);
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            net[size_t(i) * 12 + j] = at + amplitude * KAM_Point3d(x, y, z);
            w[size_t(i) * 12 + j] = weight(rng);
        }
    auto cv = [net](int i, int j) { return net[size_t(i) * 12 + j]; };
    if (!rational) return MakeSurface(3, 3, k, k, cv);
    return MakeSurface(3, 3, k, k, cv, [w](int i, int j) { return w[size_t(i) * 12 + j]; });
}

// Independent reference: the best of a dense grid and of a shrinking pattern search, kept inside
// the domain, from every sample of the grid no farther than its neighbours. The grid's points are
// evaluated once per surface.
class ReferenceGrid {
public:
    static constexpr int kSteps = 48;
    explicit ReferenceGrid(const KAM_Surface_ptr& s) : m_s(s), m_du(s->Domain(0)), m_dv(s->Domain(1)) {
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) m_points.push_back(s->PointAt(U(i), V(j), 0, 0));
    }

    double Distance(const KAM_Point3d& p) const {
        const int n = kSteps;
        std::vector<double> d((n + 1) * (n + 1));
        for (size_t k = 0; k < d.size(); ++k) d[k] = Dist(m_points[k], p);
        double best = 1e300;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const double here = d[i * (n + 1) + j];
                bool lowest = true;
                for (int a = -1; a <= 1; ++a)
                    for (int b = -1; b <= 1; ++b) {
                        const int ii = i + a, jj = j + b;
                        if (ii >= 0 && jj >= 0 && ii <= n && jj <= n && d[ii * (n + 1) + jj] < here) lowest = false;
                    }
                if (!lowest) continue;
                const double value = PatternSearch(m_s, p, U(i), V(j), here, m_du.Length() / n, m_dv.Length() / n,
                                                   std::numeric_limits<int>::max(), 1e-11 * m_du.Length());
                best = std::min(best, value);
            }
        return best;
    }

private:
    double U(int i) const { return m_du.Min() + m_du.Length() * i / kSteps; }
    double V(int j) const { return m_dv.Min() + m_dv.Length() * j / kSteps; }

    KAM_Surface_ptr m_s;
    KAM_Interval m_du, m_dv;
    std::vector<KAM_Point3d> m_points;
};

}  // namespace

TEST(SurfaceClosestPoint, NamedFixtures) {
    const KAM_NurbsSurface_ptr patch = SideMinimumPatch();
    struct Case {
        const char* name;
        KAM_NurbsSurface_ptr surface;
        KAM_Point3d p;
        KAM_Point2d uv;
        double distance;
        int fu, fv;
    } cases[] = {
        {"side minimum next to a farther corner", patch, {3, 2.9, 0.4}, {0.981244, 1}, 0.206952393775, -1, 1},
        {"beyond a corner of the flat patch", FlatBicubic(), {1.5, -0.25, 1}, {1, 0}, std::sqrt(1.3125), 1, 0},
    };
    for (const Case& c : cases) {
        KAM_Point3d q;
        KAM_Point2d uv;
        double d;
        int flags[2];
        ClosestPointOnSurface(c.p, c.surface, q, &uv, &d, flags);
        ASSERT_TRUE(q.IsSet()) << c.name;
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6) << c.name;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6) << c.name;
        EXPECT_NEAR(d, c.distance, 1e-11) << c.name;
        EXPECT_EQ(flags[0], c.fu) << c.name;
        EXPECT_EQ(flags[1], c.fv) << c.name;
        // A refinement started at the answer over the whole domain stays there.
        KAM_Interval box[2] = {c.surface->Domain(0), c.surface->Domain(1)};
        KAM_Point3d r;
        KAM_Point2d ruv;
        double rd;
        RefineClosestPointOnSurface(c.p, c.surface, uv.x, uv.y, box, r, &ruv, &rd, flags);
        EXPECT_LE(rd, d + 1e-14) << c.name;
        EXPECT_LT(Dist(r, q), 1e-9) << c.name;
    }
}

namespace {

// The draws of the random comparison: 55 points for each random surface, the surfaces cycling
// through plain, rational, folded and folded rational. Each point comes from a parameter pair that
// may lie beyond a side or a corner: it sits off the clamped foot, pushed outward along the surface
// past the domain and off the surface.
class RandomCases {
public:
    static constexpr int kPointsPerSurface = 55;
    explicit RandomCases(unsigned seed) : m_rng(seed) {}

    KAM_Surface_ptr NextSurface(int index) {
        return KAM_Surface_ptr(RandomBicubic(m_rng, index % 2 == 1, index % 4 >= 2).Get());
    }
    KAM_Point3d NextPoint(const KAM_Surface_ptr& s, int k) {
        const double u = m_param(m_rng);
        const double v = m_param(m_rng);
        double cu = u, cv = v;
        s->Domain(0).Clamp(cu);
        s->Domain(1).Clamp(cv);
        KAM_Point3d f, fu, fv;
        EXPECT_TRUE(s->Ev1Der(cu, cv, f, fu, fv, 0, 0));
        const double scale = k % 3 == 0 ? 0.02 : k % 3 == 1 ? 0.4 : 2.5;
        const double length = m_offset(m_rng);
        const double x = m_unit(m_rng);
        const double y = m_unit(m_rng);
        const double z = m_unit(m_rng);
        return f + (u - cu) * fu + (v - cv) * fv + scale * length * KAM_Point3d(x, y, z);
    }

private:
    std::mt19937 m_rng;
    std::uniform_real_distribution<double> m_unit{-1.0, 1.0}, m_param{-3.0, 12.0}, m_offset{0.0, 1.0};
};

// The query, checked for consistency and against the reference; false when it is farther.
bool AgreesWithReference(const KAM_Surface_ptr& s, const ReferenceGrid& grid, const KAM_Point3d& p,
                         KAM_SurfaceSampleCache* cache, double& d, double& reference) {
    KAM_Point3d q;
    KAM_Point2d uv;
    int flags[2];
    ClosestPointOnSurface(p, s, q, &uv, &d, flags, cache);
    EXPECT_TRUE(q.IsSet());
    if (!q.IsSet()) return false;
    EXPECT_NEAR(d, Dist(p, q), 1e-12);
    EXPECT_LT(Dist(q, s->PointAt(uv.x, uv.y, 0, 0)), 1e-12);
    reference = grid.Distance(p);
    return !(d > reference + 1e-9 * Size(s));
}

// KAM_SURFACE_DIFF_SEED and KAM_SURFACE_DIFF_SURFACES override the seed and the number of surfaces,
// for longer runs on other draws.
unsigned EnvironmentOr(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? unsigned(std::strtoul(value, nullptr, 10)) : fallback;
}

}  // namespace

// The surfaces and points are drawn in order from the seed, then each surface's points are checked
// on a worker thread. With KAM_TEST_LONG=1 every surface is checked; otherwise surfaces 0 to 3 (one
// of each kind), 7 and the two where a query that ignores the bending of the cells misses the
// nearest point: 6 (folded) and 29 (rational).
TEST(SurfaceClosestPoint, RandomNetsAgreeWithTheReference) {
    const unsigned seed = EnvironmentOr("KAM_SURFACE_DIFF_SEED", 2024);
    const int surfaces = int(EnvironmentOr("KAM_SURFACE_DIFF_SURFACES", 40));
    RandomCases draws(seed);
    struct Drawn {
        KAM_Surface_ptr s;
        std::vector<KAM_Point3d> points;
        int wrong = 0;
        double worst = 0.0;
    };
    std::vector<Drawn> drawn(static_cast<size_t>(surfaces));
    for (int surfaceIndex = 0; surfaceIndex < surfaces; ++surfaceIndex) {
        Drawn& one = drawn[size_t(surfaceIndex)];
        one.s = draws.NextSurface(surfaceIndex);
        for (int k = 0; k < RandomCases::kPointsPerSurface; ++k) one.points.push_back(draws.NextPoint(one.s, k));
    }
    std::vector<int> checked;
    const bool sample = !kam_test::LongRun() && seed == 2024 && surfaces == 40;
    for (int i = 0; i < surfaces; ++i)
        if (!sample || i <= 3 || i == 6 || i == 7 || i == 29) checked.push_back(i);
    kam_test::ForEachCase(int(checked.size()), [&](int c) {
        const int surfaceIndex = checked[size_t(c)];
        Drawn& one = drawn[size_t(surfaceIndex)];
        const ReferenceGrid grid(one.s);
        KAM_SurfaceSampleCache cache;
        for (int k = 0; k < RandomCases::kPointsPerSurface; ++k) {
            double d = 0.0, reference = 0.0;
            if (!AgreesWithReference(one.s, grid, one.points[size_t(k)], k % 2 ? &cache : nullptr, d, reference)) {
                ++one.wrong;
                one.worst = std::max(one.worst, (d - reference) / reference);
                ADD_FAILURE() << "seed " << seed << " surface " << surfaceIndex << " point " << k << ": " << d
                              << " against " << reference;
            }
        }
    });
    int wrong = 0;
    double worst = 0.0;
    for (const Drawn& one : drawn) wrong += one.wrong, worst = std::max(worst, one.worst);
    EXPECT_EQ(wrong, 0) << "of " << int(checked.size()) * RandomCases::kPointsPerSurface << ", worst by " << worst;
}

// The cache's bounds against their definitions, recomputed by brute force: the reach is the longest
// distance between neighbouring samples (diagonals included), each sample row's box is the least
// one holding the row, each cell's box holds its corners and the surface over the cell (densely
// sampled) and lies within the corners' box widened by the slack, and each block and cell row
// holds its cells. Plain, rational and folded nets.
TEST(SurfaceClosestPoint, CacheBoundsHoldWhatTheyBound) {
    std::mt19937 rng(53);
    const struct {
        const char* name;
        bool rational, folded;
    } cases[] = {
        {"waved", false, false}, {"rational", true, false}, {"folded", false, true}, {"folded rational", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Surface_ptr s(RandomBicubic(rng, c.rational, c.folded).Get());
        KAM_SurfaceSampleCache cache;
        ASSERT_TRUE(cache.Update(s));
        const KAM_Matrix<KAM_Point3d>& g = cache.Grid();
        const int rows = g.Rows(), columns = g.Columns();
        ASSERT_GE(rows, 30);
        ASSERT_GE(columns, 30);
        double reach = 0.0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                for (int di = -1; di <= 1; ++di)
                    for (int dj = -1; dj <= 1; ++dj) {
                        const int ii = i + di, jj = j + dj;
                        if (ii < 0 || jj < 0 || ii >= rows || jj >= columns) continue;
                        reach = std::max(reach, (g(ii, jj) - g(i, j)).Length());
                    }
        EXPECT_NEAR(cache.Reach(), reach, 1e-14 * reach);
        for (int i = 0; i < rows; ++i) {
            KAM_Point3d low = g(i, 0), high = low;
            for (int j = 0; j < columns; ++j)
                for (int x = 0; x < 3; ++x) {
                    low[x] = std::min(low[x], g(i, j)[x]);
                    high[x] = std::max(high[x], g(i, j)[x]);
                }
            ASSERT_EQ(cache.RowLow(i), low) << "row " << i;
            ASSERT_EQ(cache.RowHigh(i), high) << "row " << i;
        }
        const KAM_Array<double>& us = cache.Us();
        const KAM_Array<double>& vs = cache.Vs();
        auto holds = [](const KAM_SurfaceSampleCache::CellBounds& b, const KAM_Point3d& p) {
            for (int x = 0; x < 3; ++x)
                if (!(double(b.low[x]) <= p[x] && p[x] <= double(b.high[x]))) return false;
            return true;
        };
        auto inside = [](const KAM_SurfaceSampleCache::CellBounds& inner,
                         const KAM_SurfaceSampleCache::CellBounds& outer) {
            for (int x = 0; x < 3; ++x)
                if (!(outer.low[x] <= inner.low[x] && inner.high[x] <= outer.high[x])) return false;
            return true;
        };
        int surfaceOutside = 0;
        for (int i = 0; i + 1 < rows; ++i)
            for (int j = 0; j + 1 < columns; ++j) {
                const KAM_SurfaceSampleCache::CellBounds& cell = cache.Cell(i, j);
                ASSERT_TRUE(inside(cell, cache.CellRow(i))) << i << ", " << j;
                ASSERT_TRUE(inside(cell, cache.CellBlock(i, j))) << i << ", " << j;
                KAM_Point3d low = g(i, j), high = low;
                for (const KAM_Point3d& corner : {g(i, j), g(i, j + 1), g(i + 1, j), g(i + 1, j + 1)}) {
                    ASSERT_TRUE(holds(cell, corner)) << i << ", " << j;
                    for (int x = 0; x < 3; ++x) {
                        low[x] = std::min(low[x], corner[x]);
                        high[x] = std::max(high[x], corner[x]);
                    }
                }
                const double slack = double(cell.slack);
                EXPECT_GE(slack, 0.0);
                for (int x = 0; x < 3; ++x) {
                    EXPECT_NEAR(double(cell.low[x]), low[x] - slack, 1e-5 * (1.0 + std::fabs(low[x]) + slack));
                    EXPECT_NEAR(double(cell.high[x]), high[x] + slack, 1e-5 * (1.0 + std::fabs(high[x]) + slack));
                }
                for (int a = 0; a <= 4; ++a)
                    for (int b = 0; b <= 4; ++b) {
                        const double u = us[i] + 0.25 * a * (us[i + 1] - us[i]);
                        const double v = vs[j] + 0.25 * b * (vs[j + 1] - vs[j]);
                        if (!holds(cell, s->PointAt(u, v, 0, 0))) ++surfaceOutside;
                    }
            }
        EXPECT_EQ(surfaceOutside, 0);
    }
}

// Cases that longer random runs (50,000 points a seed) found wrong once, replayed from their draws:
// each time the seeds missed the basin of the true minimum.
TEST(SurfaceClosestPoint, FormerMissesOfTheRandomRuns) {
    struct Case {
        const char* name;
        unsigned seed;
        int surface, point;
    } cases[] = {
        {"two basins across a fold, one cell apart", 1, 31, 12},
        {"two basins across a fold, two cells apart", 2, 459, 3},
        {"two basins within one cell", 1, 114, 41},
        {"far point: inside next to a corner, not on the side", 1, 247, 23},
        {"far point: two minima on one side", 2, 143, 4},
        {"far point: inside, not on the side next to it", 2, 335, 4},
        {"far point: a side minimum away from the first one", 2, 9, 6},
    };
    for (const Case& c : cases) {
        RandomCases draws(c.seed);
        for (int i = 0; i <= c.surface; ++i) {
            const KAM_Surface_ptr s = draws.NextSurface(i);
            for (int k = 0; k < RandomCases::kPointsPerSurface; ++k) {
                const KAM_Point3d p = draws.NextPoint(s, k);
                if (i < c.surface || k != c.point) continue;
                double d = 0.0, reference = 0.0;
                EXPECT_TRUE(AgreesWithReference(s, ReferenceGrid(s), p, nullptr, d, reference))
                    << c.name << ": " << d << " against " << reference;
            }
        }
    }
}

TEST(SurfaceClosestPoint, BadInputWritesUnset) {
    const KAM_NurbsSurface_ptr good = FlatBicubic();
    const KAM_NurbsSurface_ptr invalid = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface());
    struct Case {
        const char* name;
        KAM_Point3d p;
        KAM_Surface_ptr surface;
    } cases[] = {{"invalid surface", {0, 0, 1}, invalid},
                 {"no surface", {0, 0, 1}, KAM_Surface_ptr()},
                 {"NaN point", {kNaN, 0, 1}, good}};
    for (const Case& c : cases) {
        KAM_Point3d q(1, 1, 1);
        KAM_Point2d uv(1, 1);
        double d = 1;
        int flags[2] = {5, 5};
        ClosestPointOnSurface(c.p, c.surface, q, &uv, &d, flags);
        EXPECT_FALSE(q.IsSet()) << c.name;
        EXPECT_EQ(uv.x, KAM_UNSET_VALUE) << c.name;
        EXPECT_EQ(d, KAM_UNSET_VALUE) << c.name;
        EXPECT_EQ(flags[0], -1) << c.name;
        EXPECT_EQ(flags[1], -1) << c.name;
        KAM_Interval box[2];
        q = KAM_Point3d(1, 1, 1);
        RefineClosestPointOnSurface(c.p, c.surface, 0.5, 0.5, box, q, &uv, &d, flags);
        EXPECT_FALSE(q.IsSet()) << c.name;
        q = KAM_Point3d(1, 1, 1);
        ProjectPointOnSurface(c.p, c.surface, q, &uv);
        EXPECT_FALSE(q.IsSet()) << c.name;
    }
    // A NaN or unset seed is refused by the refinement.
    for (double seed : {kNaN, KAM_UNSET_VALUE}) {
        KAM_Interval box[2];
        KAM_Point3d q(1, 1, 1);
        RefineClosestPointOnSurface({0, 0, 1}, good, seed, 0.5, box, q, nullptr, nullptr, nullptr);
        EXPECT_FALSE(q.IsSet());
    }
}

namespace {

// The circle of radius r about c of the parameter plane, from four exact quarters.
KAM_ObjectArray<KAM_FaceTrim_ptr> CircleLoop(const KAM_Point2d& c, double r) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int k = 0; k < 4; ++k) {
        KAM_NurbsCurve2d_ptr quarter = face_fixtures::QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
        KAM_Matrix3x3 map;
        map.a[0][0] = r, map.a[0][2] = c.x;
        map.a[1][1] = r, map.a[1][2] = c.y;
        EXPECT_TRUE(quarter->Transform(map));
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
    }
    return trims;
}

// The wavy bicubic over [0, 3]^2 trimmed to the square [0.5, 2.5]^2 with a round hole of radius
// 0.4 about (1.5, 1.5).
KAM_Face HoledWavyFace() {
    KAM_Face face(KAM_Surface_ptr(WavyBicubic()), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(face_fixtures::PolygonTrims({{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}})));
    EXPECT_TRUE(face.AddInnerLoop(CircleLoop({1.5, 1.5}, 0.4)));
    EXPECT_TRUE(face.IsValid());
    return face;
}

// The nearest of many points of a loop carried onto the surface.
double BruteForceLoopDistance(const KAM_Surface_ptr& s, const KAM_FaceLoop& loop, const KAM_Point3d& p) {
    double best = 1e300;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) {
        const KAM_Curve2d_ptr c = trim->Curve();
        const KAM_Interval d = c->Domain();
        for (int k = 0; k <= 2000; ++k) {
            const KAM_Point2d uv = c->PointAt(d.ParameterAt(k / 2000.0), 0);
            best = std::min(best, Dist(s->PointAt(uv.x, uv.y, 0, 0), p));
        }
    }
    return best;
}

KAM_Point3d UnitNormal(const KAM_Surface_ptr& s, double u, double v) {
    KAM_Point3d pt, su, sv;
    EXPECT_TRUE(s->Ev1Der(u, v, pt, su, sv, 0, 0));
    return CrossProduct3d(su, sv).Normalize();
}

}  // namespace

TEST(FaceClosestPoint, FootPointsOutsideTheFaceMoveOntoTheViolatedLoop) {
    const KAM_Face face = HoledWavyFace();
    const KAM_Surface_ptr s = face.Surface();
    struct Case {
        const char* name;
        KAM_Point2d over;  // the surface point the query point stands above
        double height;
        int loop;  // the loop the answer lies on
    };
    const Case cases[] = {{"over the hole's centre", {1.5, 1.5}, 0.3, 1},
                          {"over the hole off centre", {1.3, 1.6}, -0.2, 1},
                          {"outside the outer loop", {0.2, 1.4}, 0.25, 0},
                          {"beyond an outer corner", {2.8, 2.9}, 0.1, 0}};
    KAM_FaceSampleCache cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Point3d p = s->PointAt(c.over.x, c.over.y, 0, 0) + c.height * UnitNormal(s, c.over.x, c.over.y);
        KAM_Point3d q;
        KAM_Point2d uv;
        double d = 0.0;
        ClosestPointOnFace(p, face, q, &uv, &d);
        ASSERT_TRUE(q.IsSet());
        // The cached query answers the same.
        KAM_Point3d cq;
        KAM_Point2d cuv;
        double cd = 0.0;
        ClosestPointOnFace(p, face, cq, &cuv, &cd, &cache);
        EXPECT_EQ(cq, q);
        EXPECT_EQ(cd, d);
        // The answer is the surface point at its (u, v), on the loop, at the stated distance, and
        // no farther than the nearest of a dense sampling of the loop (the refinement stops once its
        // point moves by at most 0.001).
        EXPECT_LE(Dist(q, s->PointAt(uv.x, uv.y, 0, 0)), 1e-9);
        if (c.loop == 1) {
            EXPECT_NEAR(std::hypot(uv.x - 1.5, uv.y - 1.5), 0.4, 1e-9);
        } else {
            const double fromSide =
                std::min({std::fabs(uv.x - 0.5), std::fabs(uv.x - 2.5), std::fabs(uv.y - 0.5), std::fabs(uv.y - 2.5)});
            EXPECT_LE(fromSide, 1e-9);
        }
        EXPECT_NEAR(d, Dist(p, q), 1e-12);
        const double brute = BruteForceLoopDistance(s, *face.Loop(c.loop), p);
        EXPECT_LE(d, brute + 1e-5);
        EXPECT_GE(d, brute - 1e-4);
    }
}

TEST(FaceClosestPoint, InsideTheFaceItIsTheSurfaceFootPoint) {
    const KAM_Face holed = HoledWavyFace();
    const KAM_Face untrimmed(KAM_Surface_ptr(WavyBicubic()), 1e-6);
    ASSERT_TRUE(untrimmed.IsUntrimmedSingleLoop());
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> along(0.6, 2.4), height(-0.4, 0.4);
    int tested = 0;
    while (tested < 40) {
        const double ou = along(rng);
        const double ov = along(rng);
        const KAM_Point2d over{ou, ov};
        if (std::hypot(over.x - 1.5, over.y - 1.5) < 0.5) continue;
        ++tested;
        const KAM_Surface_ptr s = holed.Surface();
        const KAM_Point3d p = s->PointAt(over.x, over.y, 0, 0) + height(rng) * UnitNormal(s, over.x, over.y);
        KAM_Point3d expected;
        KAM_Point2d expectedUv;
        double expectedDistance = 0.0;
        ClosestPointOnSurface(p, s, expected, &expectedUv, &expectedDistance, nullptr);
        for (const KAM_Face* face : {&holed, &untrimmed}) {
            KAM_Point3d q;
            KAM_Point2d uv;
            double d = 0.0;
            ClosestPointOnFace(p, *face, q, &uv, &d);
            EXPECT_EQ(q, expected);
            EXPECT_EQ(uv.x, expectedUv.x);
            EXPECT_EQ(uv.y, expectedUv.y);
            EXPECT_EQ(d, expectedDistance);
        }
    }
    // A cache kept across an edit of the face's surface answers on the edited surface.
    const KAM_Face face(KAM_Surface_ptr(FlatBicubic().Get()), 1e-6);
    KAM_NurbsSurface* flat = dynamic_cast<KAM_NurbsSurface*>(face.Surface().Get());
    ASSERT_TRUE(flat);
    KAM_FaceSampleCache cache;
    KAM_Point3d q;
    KAM_Point2d uv{0, 0};
    double d = 0.0;
    ClosestPointOnFace({0.3, 0.6, 1}, face, q, &uv, &d, &cache);
    EXPECT_LT(Dist(q, {0.3, 0.6, 0}), 1e-9);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ASSERT_TRUE(flat->SetCV(i, j, KAM_Point3d(i / 3.0, j / 3.0, 0.75)));
    ClosestPointOnFace({0.3, 0.6, 1}, face, q, &uv, &d, &cache);
    EXPECT_LT(Dist(q, {0.3, 0.6, 0.75}), 1e-9);
    EXPECT_NEAR(d, 0.25, 1e-9);
    // An invalid face answers unset.
    ClosestPointOnFace({1, 1, 1}, KAM_Face(), q, &uv, &d);
    EXPECT_FALSE(q.IsSet());
    EXPECT_FALSE(uv.IsSet());
    EXPECT_EQ(d, KAM_UNSET_VALUE);
}

TEST(FaceClosestPoint, CacheFollowsOtherFacesAndEditedTrims) {
    KAM_Face face = HoledWavyFace();
    KAM_Face other(KAM_Surface_ptr(WavyBicubic()), 1e-6);
    ASSERT_TRUE(other.SetOuterLoop(face_fixtures::PolygonTrims({{0.2, 0.2}, {2.8, 0.2}, {2.8, 2.8}, {0.2, 2.8}})));
    ASSERT_TRUE(other.AddInnerLoop(CircleLoop({1.2, 1.7}, 0.6)));
    const KAM_Surface_ptr s = face.Surface();
    const KAM_Point3d overHole = s->PointAt(1.5, 1.5, 0, 0) + 0.3 * UnitNormal(s, 1.5, 1.5);
    const KAM_Point3d outside = s->PointAt(0.3, 1.4, 0, 0) + 0.2 * UnitNormal(s, 0.3, 1.4);
    KAM_FaceSampleCache cache;
    auto agree = [&](const KAM_Face& f, const char* what) {
        for (const KAM_Point3d& p : {overHole, outside}) {
            KAM_Point3d q, cq;
            double d = 0.0, cd = 0.0;
            ClosestPointOnFace(p, f, q, nullptr, &d);
            ClosestPointOnFace(p, f, cq, nullptr, &cd, &cache);
            EXPECT_EQ(cq, q) << what;
            EXPECT_EQ(cd, d) << what;
        }
    };
    agree(face, "first face");
    agree(other, "another face through the same cache");
    agree(face, "the first face again");
    // Move the hole in place: every control point of its quarter circles shifts by 0.3 in u.
    const KAM_FaceLoop_ptr hole = face.Loop(1);
    ASSERT_TRUE(hole);
    for (const KAM_FaceTrim_ptr& trim : hole->Trims()) {
        KAM_NurbsCurve2d* arc = dynamic_cast<KAM_NurbsCurve2d*>(trim->BaseCurve().Get());
        ASSERT_TRUE(arc);
        for (int i = 0; i < arc->Count(); ++i) {
            KAM_Point2d cv;
            ASSERT_TRUE(arc->GetCV(i, cv));
            ASSERT_TRUE(arc->SetCV(i, {cv.x + 0.3, cv.y}));
        }
    }
    agree(face, "the hole moved");
    KAM_Point2d uv;
    KAM_Point3d q;
    ClosestPointOnFace(overHole, face, q, &uv, nullptr, &cache);
    EXPECT_NEAR(std::hypot(uv.x - 1.8, uv.y - 1.5), 0.4, 1e-6);
}

// Random points over, inside and around the holed face: the face's own classification of the surface
// foot point decides whether the answer is that foot point or a point of the violated loop, which a
// dense sampling of the loop bounds.
TEST(FaceClosestPoint, RandomPointsFollowTheFacesClassification) {
    const KAM_Face face = HoledWavyFace();
    const KAM_Surface_ptr s = face.Surface();
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> along(-0.2, 3.2), height(-0.6, 0.6);
    KAM_FaceSampleCache cache;
    for (int k = 0; k < 120; ++k) {
        const double x = along(rng);
        const double y = along(rng);
        const double h = height(rng);
        const double cx = std::clamp(x, 0.0, 3.0), cy = std::clamp(y, 0.0, 3.0);
        const KAM_Point3d p = s->PointAt(cx, cy, 0, 0) + KAM_Point3d(x - cx, y - cy, h);
        KAM_Point3d foot;
        KAM_Point2d footUv;
        double footDistance = 0.0;
        ClosestPointOnSurface(p, s, foot, &footUv, &footDistance, nullptr);
        unsigned char onBoundary = 0;
        const int loop = ClassifyPointsInFace(face, footUv, onBoundary, KAM_FACE_POINT_DEFAULT_TOLERANCE);
        KAM_Point3d q;
        KAM_Point2d uv;
        double d = 0.0;
        ClosestPointOnFace(p, face, q, &uv, &d, k % 2 ? &cache : nullptr);
        ASSERT_TRUE(q.IsSet()) << k;
        if (loop < 0) {
            EXPECT_EQ(q, foot) << k;
            EXPECT_EQ(d, footDistance) << k;
            continue;
        }
        ASSERT_TRUE(loop == 0 || loop == 1) << k;
        if (loop == 1)
            EXPECT_NEAR(std::hypot(uv.x - 1.5, uv.y - 1.5), 0.4, 1e-9) << k;
        else
            EXPECT_LE(
                std::min({std::fabs(uv.x - 0.5), std::fabs(uv.x - 2.5), std::fabs(uv.y - 0.5), std::fabs(uv.y - 2.5)}),
                1e-9)
                << k;
        EXPECT_LE(Dist(q, s->PointAt(uv.x, uv.y, 0, 0)), 1e-9) << k;
        EXPECT_LE(d, BruteForceLoopDistance(s, *face.Loop(loop), p) + 1e-5) << k;
    }
}

TEST(FaceClosestPoint, ThreadsWithTheirOwnCachesAgreeWithOneThread) {
    const KAM_Face face = HoledWavyFace();
    const KAM_Surface_ptr s = face.Surface();
    std::vector<KAM_Point3d> points;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> along(-0.3, 3.3), height(-0.5, 0.5);
    for (int k = 0; k < 64; ++k) {
        const double x = along(rng);
        const double y = along(rng);
        const double z = height(rng);
        points.push_back({x, y, z});
    }
    // Surface and face answers of one thread without caches.
    std::vector<double> expected;
    for (const KAM_Point3d& p : points) {
        KAM_Point3d q;
        double onSurface = 0.0, onFace = 0.0;
        ClosestPointOnSurface(p, s, q, nullptr, &onSurface, nullptr);
        ClosestPointOnFace(p, face, q, nullptr, &onFace);
        expected.push_back(onSurface);
        expected.push_back(onFace);
    }
    std::vector<std::vector<double>> found(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            KAM_SurfaceSampleCache surfaceCache;
            KAM_FaceSampleCache faceCache;
            for (const KAM_Point3d& p : points) {
                KAM_Point3d q;
                double onSurface = 0.0, onFace = 0.0;
                ClosestPointOnSurface(p, s, q, nullptr, &onSurface, nullptr, &surfaceCache);
                ClosestPointOnFace(p, face, q, nullptr, &onFace, &faceCache);
                found[size_t(t)].push_back(onSurface);
                found[size_t(t)].push_back(onFace);
            }
        });
    for (std::thread& t : threads) t.join();
    for (const std::vector<double>& f : found) EXPECT_EQ(f, expected);
}
