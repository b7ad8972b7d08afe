// Tests of KAM_HelixSurfaceCreator and the helix axis proposals: arc knots and weights, exactness
// without lift, the reported deviation against brute force, bad input, and the axis constructions.
#include "kernel/creators/helix_surface_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/helix_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;
using query_test::MakeCurve3d;

// A wavy cubic profile off the z axis, two spans.
KAM_Curve3d_ptr Profile() {
    return MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, {{3, 0, 0}, {4, 0, 1}, {3.5, 0, 2}, {5, 0, 3}, {4, 0, 4}});
}

const KAM_NurbsSurface& Nurbs(const KAM_Surface_ptr& s) { return *KAM_KindCast<KAM_NurbsSurface>(s); }

// The nearest point of a fixed cloud, the lowest index among equally near ones as a scan finds it:
// a uniform grid of cells searched in growing shells around the query's cell, until every point not
// yet seen lies farther than the nearest so far.
class NearestInCloud {
public:
    explicit NearestInCloud(const std::vector<KAM_Point3d>& points) : m_points(points) {
        m_lo = m_hi = points.front();
        for (const KAM_Point3d& p : points)
            for (int a = 0; a < 3; ++a) {
                m_lo[a] = std::min(m_lo[a], p[a]);
                m_hi[a] = std::max(m_hi[a], p[a]);
            }
        const double extent = std::max({m_hi.x - m_lo.x, m_hi.y - m_lo.y, m_hi.z - m_lo.z});
        m_size = extent > 0.0 ? extent / std::cbrt(double(points.size())) : 1.0;
        for (int a = 0; a < 3; ++a) m_cells[a] = std::max(1, int(std::ceil((m_hi[a] - m_lo[a]) / m_size)));
        m_start.assign(size_t(m_cells[0]) * m_cells[1] * m_cells[2] + 1, 0);
        std::vector<int> cellOf(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            int c[3];
            Cell(points[k], c);
            cellOf[k] = Index(c);
            ++m_start[size_t(cellOf[k]) + 1];
        }
        for (size_t i = 1; i < m_start.size(); ++i) m_start[i] += m_start[i - 1];
        m_order.resize(points.size());
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (size_t k = 0; k < points.size(); ++k) m_order[size_t(fill[size_t(cellOf[k])]++)] = int(k);
    }

    int Nearest(const KAM_Point3d& p) const {
        int centre[3];
        Cell(p, centre);
        int best = -1;
        double bestSquared = std::numeric_limits<double>::infinity();
        for (int ring = 0;; ++ring) {
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::max(0, centre[a] - ring);
                hi[a] = std::min(m_cells[a] - 1, centre[a] + ring);
            }
            for (int i = lo[0]; i <= hi[0]; ++i)
                for (int j = lo[1]; j <= hi[1]; ++j)
                    for (int k = lo[2]; k <= hi[2]; ++k) {
                        // The shell only: the cells inside were searched at a smaller ring.
                        if (std::abs(i - centre[0]) < ring && std::abs(j - centre[1]) < ring &&
                            std::abs(k - centre[2]) < ring)
                            continue;
                        const int c[3] = {i, j, k};
                        const int cell = Index(c);
                        for (int n = m_start[size_t(cell)]; n < m_start[size_t(cell) + 1]; ++n) {
                            const int at = m_order[size_t(n)];
                            const double squared = (m_points[size_t(at)] - p).SquaredLength();
                            if (squared < bestSquared || (squared == bestSquared && at < best)) {
                                best = at;
                                bestSquared = squared;
                            }
                        }
                    }
            // Every point outside the searched block lies beyond one of its faces that is not the
            // grid's own side; with a cell's hundredth of slack for rounding in the cell of a point.
            double beyond = std::numeric_limits<double>::infinity();
            for (int a = 0; a < 3; ++a) {
                if (lo[a] > 0) beyond = std::min(beyond, std::max(0.0, p[a] - (m_lo[a] + lo[a] * m_size)));
                if (hi[a] < m_cells[a] - 1)
                    beyond = std::min(beyond, std::max(0.0, m_lo[a] + (hi[a] + 1) * m_size - p[a]));
            }
            if (beyond == std::numeric_limits<double>::infinity()) return best;
            beyond = std::max(0.0, beyond - 0.01 * m_size);
            if (best >= 0 && beyond * beyond > bestSquared) return best;
        }
    }

private:
    void Cell(const KAM_Point3d& p, int c[3]) const {
        for (int a = 0; a < 3; ++a) c[a] = std::clamp(int(std::floor((p[a] - m_lo[a]) / m_size)), 0, m_cells[a] - 1);
    }
    int Index(const int c[3]) const { return (c[0] * m_cells[1] + c[1]) * m_cells[2] + c[2]; }

    const std::vector<KAM_Point3d>& m_points;
    KAM_Point3d m_lo, m_hi;
    double m_size = 1.0;
    int m_cells[3] = {1, 1, 1};
    std::vector<int> m_start, m_order;
};

// The largest distance from a grid of result points to the exact sweep: each point's nearest point
// of a dense grid of the sweep, refined there.
double BruteForceDeviation(const KAM_Surface_ptr& result, const KAM_Surface_ptr& exact, int n) {
    const int m = 80;
    const KAM_Interval eu = exact->Domain(0), ev = exact->Domain(1);
    std::vector<KAM_Point3d> grid;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= m; ++j)
            grid.push_back(exact->PointAt(eu.ParameterAt(double(i) / m), ev.ParameterAt(double(j) / m), 0, 0));
    const NearestInCloud cloud(grid);
    const KAM_Interval du = result->Domain(0), dv = result->Domain(1);
    double worst = 0.0;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const KAM_Point3d p = result->PointAt(du.ParameterAt(double(i) / n), dv.ParameterAt(double(j) / n), 0, 0);
            const int nearest = cloud.Nearest(p);
            KAM_Interval box[2];
            KAM_Point3d q;
            double distance = 0.0;
            int flags[2];
            RefineClosestPointOnSurface(p, exact, eu.ParameterAt(double(nearest / (m + 1)) / m),
                                        ev.ParameterAt(double(nearest % (m + 1)) / m), box, q, nullptr, &distance,
                                        flags);
            worst = std::max(worst, distance);
        }
    }
    return worst;
}

TEST(HelixSurfaceCreator, AngleDirectionArcsAndWeights) {
    struct Case {
        const char* name;
        double from, to, lift;
        int degree, count;
        std::vector<double> weights;
    };
    const double w25 = 2.5 * KAM_PI;
    const Case cases[] = {
        {"one radian, no lift: one quadratic arc", 0, 1, 0, 2, 3, {1, std::cos(0.5), 1}},
        {"one radian with lift: quartic",
         0,
         1,
         0.2,
         4,
         5,
         {1, std::cos(0.25), (std::cos(0.5) + 2) / 3, std::cos(0.25), 1}},
        {"full turn: three arcs", 0, KAM_TWO_PI, 0, 2, 7, {1, 0.5, 1, 0.5, 1, 0.5, 1}},
        {"two and a half half-turns: four arcs",
         -1,
         w25 - 1,
         0.1,
         2,
         9,
         {1, std::cos(w25 / 8), 1, std::cos(w25 / 8), 1, std::cos(w25 / 8), 1, std::cos(w25 / 8), 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = Profile();
        creator.m_angleFrom = c.from;
        creator.m_angleTo = c.to;
        creator.m_lift = c.lift;
        ASSERT_TRUE(creator.Create());
        ASSERT_EQ(creator.ResultSurfaces().GetCount(), 1);
        const KAM_NurbsSurface& s = Nurbs(creator.m_resultSurfaces[0]);
        EXPECT_EQ(s.Degree(0), c.degree);
        ASSERT_EQ(s.Count(0), c.count);
        EXPECT_EQ(s.Degree(1), 3);
        EXPECT_EQ(s.Count(1), 5);
        EXPECT_DOUBLE_EQ(s.Domain(0).Min(), c.from);
        EXPECT_DOUBLE_EQ(s.Domain(0).Max(), c.to);
        for (int i = 0; i < c.count; ++i)
            for (int j = 0; j < s.Count(1); ++j) EXPECT_NEAR(s.Weight(i, j), c.weights[i], 1e-15) << i << " " << j;
    }
}

// Without lift the rational arcs reproduce the rotation: every result point lies on the exact
// sweep, and the reported deviation says so. With lift the reported deviation is the true one.
TEST(HelixSurfaceCreator, DeviationAgainstBruteForce) {
    struct Case {
        const char* name;
        double from, to, lift;
        KAM_Line axis;
        bool exact;
    };
    const Case cases[] = {
        {"one radian, no lift", 0, 1, 0, KAM_Line(), true},
        {"just under a third of a turn, tilted axis", -0.3, 1.7, 0, KAM_Line({1, 0.5, 0}, {0.2, 0.1, 1}), true},
        {"full turn, no lift", 0, KAM_TWO_PI, 0, KAM_Line(), true},
        {"one radian with lift", 0, 1, 0.5, KAM_Line(), false},
        {"full turn with lift", 0, KAM_TWO_PI, 0.5, KAM_Line(), false},
        {"half a turn, steep lift", 0, KAM_PI, 3.0, KAM_Line({0, 1, 0}, {0, 0, 1}), false},
    };
    // Each case sweeps, measures and checks on its own, on worker threads.
    kam_test::ForEachCase(int(std::size(cases)), [&](int k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = Profile();
        creator.m_axis = c.axis;
        creator.m_angleFrom = c.from;
        creator.m_angleTo = c.to;
        creator.m_lift = c.lift;
        ASSERT_TRUE(creator.Create());
        const KAM_Surface_ptr result = creator.m_resultSurfaces[0];
        const KAM_Surface_ptr exact =
            KAM_Surface_ptr::Adopt(new KAM_HelixSurface(Profile(), c.axis, c.lift, c.from, c.to));
        const double brute = BruteForceDeviation(result, exact, 40);
        if (c.exact) {
            EXPECT_LE(brute, 1e-9);
            EXPECT_LE(creator.m_deviation, 1e-9);
        } else {
            EXPECT_GT(creator.m_deviation, 0.0);
            // Never below the brute force, and the grid maximum is the true one within a hair.
            EXPECT_GE(creator.m_deviation, brute - 1e-9);
            EXPECT_LE(creator.m_deviation, brute * 1.02 + 1e-9);
        }
        // The reported points are a pair at that distance, on the result and on the exact sweep.
        EXPECT_NEAR(Dist(creator.m_deviationResultPosition, creator.m_deviationExactPosition), creator.m_deviation,
                    1e-9);
        KAM_Point3d q;
        double onExact = 0.0;
        int flags[2];
        ClosestPointOnSurface(creator.m_deviationExactPosition, exact, q, nullptr, &onExact, flags);
        EXPECT_LE(onExact, 1e-7);
    });
}

// Seeded random sweeps without lift, over short ranges, every arc layout, periodic wraps and
// tilted axes: every result point lies on the circle of its profile point (same height along the
// axis, same distance from it), and the range ends are the profile rotated by the end angles.
// All 80 trials are drawn from the seed; each test builds and measures the half [first, end): under
// `make test` its even-numbered trials (0, 2, ..., 78 of seed 20261216: every arc layout, the exact
// thirds of a turn among them), every trial under KAM_TEST_LONG=1.
void CheckSweepsWithoutLift(int first, int end) {
    // The trials are drawn in order from the seed, then each builds and measures its own sweep on
    // worker threads.
    struct Trial {
        KAM_Curve3d_ptr profile;
        KAM_Line axis;
        double from, w;
    };
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), width(1e-3, 3.5 * KAM_PI);
    std::vector<Trial> trials;
    for (int trial = 0; trial < 80; ++trial) {
        std::vector<KAM_Point3d> points;
        for (int i = 0; i < 5; ++i) {
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            points.push_back({3.0 + x, y, 2.0 * i + z});
        }
        const KAM_Curve3d_ptr profile = MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, points);
        const double ox = unit(rng), oy = unit(rng), dx = unit(rng), dy = unit(rng);
        const KAM_Line axis({0.3 * ox, 0.3 * oy, 0}, {0.2 * dx, 0.2 * dy, 1});
        const double from = 2.0 * KAM_PI * unit(rng);
        const double w = trial % 10 == 0 ? 2.0943951023931957 * (1 + trial % 3) : width(rng);
        trials.push_back({profile, axis, from, w});
    }
    std::vector<int> measured;
    for (int trial = first; trial < end; ++trial)
        if (kam_test::LongRun() || trial % 2 == 0) measured.push_back(trial);
    kam_test::ForEachCase(int(measured.size()), [&](int k) {
        const int trial = measured[size_t(k)];
        SCOPED_TRACE(trial);
        const KAM_Curve3d_ptr& profile = trials[size_t(trial)].profile;
        const KAM_Line& axis = trials[size_t(trial)].axis;
        const double from = trials[size_t(trial)].from, w = trials[size_t(trial)].w;
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = profile;
        creator.m_axis = axis;
        creator.m_angleFrom = from;
        creator.m_angleTo = from + w;
        ASSERT_TRUE(creator.Create());
        const KAM_Surface_ptr result = creator.m_resultSurfaces[0];
        const KAM_HelixSurface exact(profile, axis, 0.0, from, from + w);
        double worst = 0.0;
        for (int j = 0; j <= 8; ++j) {
            const double t = 2.0 * j / 8;
            const KAM_Point3d c = profile->PointAt(t, 0);
            KAM_Point3d foot;
            ASSERT_TRUE(axis.ClosestPointTo(c, foot));
            const double radius = Dist(c, foot);
            for (int i = 0; i <= 8; ++i) {
                const KAM_Point3d p = result->PointAt(from + w * i / 8, t, 0, 0);
                worst = std::max(worst, std::fabs(DotProduct3d(p - c, axis.direction)));
                KAM_Point3d f;
                ASSERT_TRUE(axis.ClosestPointTo(p, f));
                worst = std::max(worst, std::fabs(Dist(p, f) - radius));
            }
            worst = std::max(worst, Dist(result->PointAt(from, t, 0, 0), exact.PointAt(from, t, 0, 0)));
            worst = std::max(worst, Dist(result->PointAt(from + w, t, 0, 0), exact.PointAt(from + w, t, 0, 0)));
        }
        // One arc is reproduced to rounding; several arcs or the quartic to the least-squares
        // kernel's accuracy.
        const double allowed = w < 2.0943951023931957 ? 1e-9 : 1e-7;
        EXPECT_LE(worst, allowed);
        EXPECT_LE(creator.m_deviation, allowed) << from << " " << w;
    });
}

// The seeded trials in four entries of twenty, each short on two cores.
class HelixSweepsWithoutLift : public ::testing::TestWithParam<int> {};

TEST_P(HelixSweepsWithoutLift, StayOnTheProfileCircles) { CheckSweepsWithoutLift(GetParam(), GetParam() + 20); }

INSTANTIATE_TEST_SUITE_P(RandomTrials, HelixSweepsWithoutLift, ::testing::Values(0, 20, 40, 60),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "from_" + std::to_string(info.param);
                         });

TEST(HelixSurfaceCreator, BadInputMakesNothing) {
    struct Case {
        const char* name;
        bool profile;
        KAM_Point3d axisDirection;
        double from, to, lift;
        KAM_Point3d axisOrigin = {0, 0, 0};
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no profile", false, {0, 0, 1}, 0, 1, 0},
        {"zero axis direction", true, {0, 0, 0}, 0, 1, 0},
        {"unset start angle", true, {0, 0, 1}, KAM_UNSET_VALUE, 1, 0},
        {"unset end angle", true, {0, 0, 1}, 0, KAM_UNSET_VALUE, 0},
        {"reversed range", true, {0, 0, 1}, 1, 0, 0},
        {"empty range", true, {0, 0, 1}, 1, 1, 0},
        {"NaN angle", true, {0, 0, 1}, nan, 1, 0},
        {"NaN lift", true, {0, 0, 1}, 0, 1, nan},
        {"NaN axis origin", true, {0, 0, 1}, 0, 1, 0, {nan, 0, 0}},
        {"NaN axis direction", true, {nan, 0, 1}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_HelixSurfaceCreator creator;
        // A good run first: its result must not survive the bad one.
        creator.m_profile = Profile();
        creator.m_angleFrom = 0;
        creator.m_angleTo = 1;
        ASSERT_TRUE(creator.Create());
        creator.m_profile = c.profile ? Profile() : KAM_Curve3d_ptr();
        creator.m_axis.direction = c.axisDirection;
        creator.m_axis.origin = c.axisOrigin;
        creator.m_angleFrom = c.from;
        creator.m_angleTo = c.to;
        creator.m_lift = c.lift;
        EXPECT_FALSE(creator.Create());
        EXPECT_EQ(creator.ResultSurfaces().GetCount(), 0);
        EXPECT_EQ(creator.m_deviation, 0.0);
    }
}

TEST(HelixSurfaceCreator, ProfileLimitsSweepAPartOfACopy) {
    struct Case {
        const char* name;
        KAM_Point3d start, end;
        double t0, t1;  // the profile part swept
    };
    const KAM_Curve3d_ptr reference = Profile();
    const KAM_Point3d a = reference->PointAt(0.5, 0), b = reference->PointAt(1.5, 0);
    const Case cases[] = {
        {"limits in order", a, b, 0.5, 1.5},
        {"limits reversed", b, a, 0.5, 1.5},
        {"equal limits sweep the whole profile", a, a, 0, 2},
        {"one limit unset", a, KAM_UNSET_POINT, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr profile = Profile();
        KAM_Array<KAM_Point3d> before, after;
        ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(profile)->GetCVs(before));
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = profile;
        creator.m_profileStartLimit = c.start;
        creator.m_profileEndLimit = c.end;
        creator.m_angleFrom = 0;
        creator.m_angleTo = 1;
        ASSERT_TRUE(creator.Create());
        const KAM_Surface_ptr result = creator.m_resultSurfaces[0];
        EXPECT_NEAR(result->Domain(1).Min(), c.t0, 1e-9);
        EXPECT_NEAR(result->Domain(1).Max(), c.t1, 1e-9);
        // At angle 0 the result's profile line is the (part of the) profile itself.
        for (int k = 0; k <= 10; ++k) {
            const double t = c.t0 + (c.t1 - c.t0) * k / 10;
            EXPECT_LE(Dist(result->PointAt(0.0, t, 0, 0), reference->PointAt(t, 0)), 1e-9);
        }
        // The caller's profile is untouched.
        EXPECT_EQ(profile->Domain().Min(), 0.0);
        EXPECT_EQ(profile->Domain().Max(), 2.0);
        ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(profile)->GetCVs(after));
        ASSERT_EQ(before.GetCount(), after.GetCount());
        for (int i = 0; i < before.GetCount(); ++i) EXPECT_EQ(before[i], after[i]);
    }
}

TEST(SuggestHelixAxis, ArcStraightAndTinyProfiles) {
    // A quarter circle of radius 2 about (1, 1, 0) in the plane z = 0, as a rational arc.
    const double c = std::sqrt(0.5);
    const std::vector<double> w = {1, c, 1};
    const KAM_Curve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{3, 1, 0}, {3, 3, 0}, {1, 3, 0}}, &w);
    KAM_Point3d p, d;
    SuggestHelixAxis(arc, p, d);
    EXPECT_LE(Dist(p, {1, 1, 0}), 1e-9);
    EXPECT_LE(Dist(d, KAM_Point3d(-c, c, 0)), 1e-12);

    const KAM_Curve3d_ptr straight = MakeCurve3d(1, {0, 1}, {{1, 2, 3}, {1, 2, 7}});
    SuggestHelixAxis(straight, p, d);
    EXPECT_LE(Dist(d, {0, 0, 1}), 1e-12);
    // Parallel to the profile, half its length away from its start, in the plane through the start.
    EXPECT_NEAR(Dist(p, {1, 2, 3}), 2.0, 1e-12);
    EXPECT_NEAR(p.z, 3.0, 1e-12);

    const KAM_Curve3d_ptr tiny = MakeCurve3d(1, {0, 1}, {{5, 5, 5}, {5, 5, 5 + 1e-6}});
    SuggestHelixAxis(tiny, p, d);
    EXPECT_EQ(p, KAM_Point3d(0, 0, 0));
    EXPECT_LE(Dist(d, {0, 0, 1}), 1e-9);
}

// The proposed helix, swept from the profile end nearer to the stop point, reaches the stop point.
TEST(ComputeHelixAxisFromPoints, SweepCarriesTheNearEndOntoTheStopPoint) {
    struct Case {
        const char* name;
        KAM_Point3d A, B, S, O, D;
    };
    const Case cases[] = {
        {"level stop point", {4, 0, 0}, {4, 0, 5}, {0, 4, 0}, {0, 0, 0}, {0, 0, 1}},
        {"stop point above", {4, 0, 0}, {4, 0, 5}, {0, 4, 2}, {0, 0, 0}, {0, 0, 1}},
        {"stop point below, off-centre axis", {4, 1, 3}, {5, 1, 8}, {1, 5, 1}, {0.5, 0.5, 0}, {0, 0, 1}},
        {"the other way round", {4, 0, 0}, {4, 0, 5}, {0, -4, 1}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Point3d P, C;
        double lift = 0.0, from = 0.0, to = 0.0;
        ComputeHelixAxisFromPoints(c.A, c.B, c.S, c.O, c.D, P, C, lift, from, to);
        ASSERT_LT(from, to);
        const KAM_Point3d N = Dist(c.A, c.S) < Dist(c.B, c.S) ? c.A : c.B;
        const KAM_Line axis(P, C - P);
        const KAM_Curve3d_ptr point = MakeCurve3d(1, {0, 1}, {N, N + KAM_Point3d(0, 0, 1)});
        const KAM_HelixSurface helix(point, axis, lift, from, to);
        const double reached = from == 0.0 ? to : from;
        const double other = from == 0.0 ? from : to;
        EXPECT_LE(Dist(helix.PointAt(other, 0.0, 0, 0), N), 1e-9);
        EXPECT_LE(Dist(helix.PointAt(reached, 0.0, 0, 0), c.S), 1e-9);
    }
}

}  // namespace
