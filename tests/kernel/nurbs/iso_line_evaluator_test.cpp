// Tests of KAM_IsoLineEvaluator against the surface's own evaluation on random nets.
#include "kernel/nurbs/iso_line_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/random_nurbs.h"

namespace {

KAM_NurbsSurface RandomSurface(std::mt19937& rng, int du, int dv, bool rational, bool clamped) {
    std::uniform_int_distribution<int> extra(0, 5);
    const KAM_KnotVector u = kam_test::RandomKnotVector(rng, du, du + 1 + extra(rng), clamped, du);
    const KAM_KnotVector v = kam_test::RandomKnotVector(rng, dv, dv + 1 + extra(rng), clamped, dv);
    KAM_NurbsSurface s(u, v, rational);
    std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.4, 2.5);
    for (int i = 0; i < s.Count(0); ++i)
        for (int j = 0; j < s.Count(1); ++j) {
            const double x = coordinate(rng), y = coordinate(rng), z = coordinate(rng);
            EXPECT_TRUE(s.SetCV(i, j, KAM_Point3d(x, y, z)));
            if (rational) EXPECT_TRUE(s.SetWeight(i, j, weight(rng)));
        }
    return s;
}

// Parameters of a direction: random ones, the knots exactly and moved by less and more than the
// tolerance, and just outside the domain.
std::vector<double> Probes(std::mt19937& rng, const KAM_NurbsSurface& s, int d) {
    const double* k = s.Knots(d).Knots();
    const double tol = s.Tolerance(d);
    const double lo = k[s.Degree(d) - 1], hi = k[s.Count(d) - 1];
    std::vector<double> p;
    std::uniform_real_distribution<double> inside(lo, hi);
    for (int i = 0; i < 12; ++i) p.push_back(inside(rng));
    for (int i = s.Degree(d) - 1; i <= s.Count(d) - 1; ++i)
        for (double shift : {0.0, 0.5 * tol, -0.5 * tol, 4.0 * tol, -4.0 * tol}) p.push_back(k[i] + shift);
    p.push_back(lo - 2.0 * tol);
    p.push_back(hi + 2.0 * tol);
    return p;
}

// Along every line (the ends, knots and random values across, from both sides) the evaluator gives
// the surface's partials to rounding, and fails where the surface fails, for degrees 1 to 7 (the
// highest past the stack path), rational or not, clamped or not, orders 0 to 4.
// The nets and probes are drawn in order from the seed, then each net is checked on a worker thread.
// All 40 nets with KAM_TEST_LONG=1; otherwise trials 0, 3, 4, 7, 8, ... (trial % 4 of 0 or 3): every
// u and v degree, rational or not, clamped or not.
TEST(IsoLineEvaluator, AgreesWithTheSurfaceOnRandomNets) {
    const bool all = kam_test::LongRun();
    std::mt19937 rng(6803);
    struct Drawn {
        KAM_NurbsSurface s;
        std::vector<double> across[2], at[2];  // by the direction the line runs along
    };
    std::vector<Drawn> drawn;
    for (int trial = 0; trial < 40; ++trial) {
        const int du = 1 + trial % 7, dv = 1 + (trial / 7) % 5;
        Drawn d{RandomSurface(rng, du, dv, trial % 2 == 1, trial % 3 != 2), {}, {}};
        for (int along = 0; along < 2; ++along) {
            d.across[along] = Probes(rng, d.s, 1 - along);
            d.at[along] = Probes(rng, d.s, along);
        }
        drawn.push_back(std::move(d));
    }
    std::vector<int> compared(drawn.size(), 0);
    kam_test::ForEachCase(int(drawn.size()), [&](int trial) {
        if (!all && trial % 4 != 0 && trial % 4 != 3) return;
        const KAM_NurbsSurface& s = drawn[std::size_t(trial)].s;
        ASSERT_TRUE(s.IsValid()) << trial;
        for (int along = 0; along < 2; ++along) {
            const std::vector<double>&across = drawn[std::size_t(trial)].across[along],
                  &at = drawn[std::size_t(trial)].at[along];
            for (std::size_t c = 0; c < across.size(); c += 3)
                for (int side = 0; side < 2; ++side) {
                    const int order = int((c + side + trial) % 5);
                    KAM_IsoLineEvaluator line;
                    double reference[3 * 15], values[3 * 15];
                    const bool bound = line.Bind(s, along, across[c], side, order);
                    // The surface refuses the line exactly where binding does.
                    EXPECT_EQ(bound, s.Evaluate(along == 0 ? s.Domain(0).Mid() : across[c],
                                                along == 0 ? across[c] : s.Domain(1).Mid(), reference, 0, 0, 0))
                        << trial;
                    if (!bound) continue;
                    EXPECT_TRUE(line.Serves(across[c], side));
                    for (double t : at)
                        for (int alongSide = 0; alongSide < 2; ++alongSide) {
                            const double u = along == 0 ? t : across[c], v = along == 0 ? across[c] : t;
                            const int su = along == 0 ? alongSide : side, sv = along == 0 ? side : alongSide;
                            // The partials come by total order, so the surface's evaluation to the
                            // bound order holds those of every lower order first.
                            const bool expected = s.Evaluate(u, v, reference, order, su, sv);
                            for (int n = 0; n <= order; ++n) {
                                ASSERT_EQ(line.Evaluate(t, values, n, alongSide), expected) << trial << " " << t;
                                if (!expected) continue;
                                for (int i = 0; i < 3 * kam_bspline::PartialCount(n); ++i) {
                                    const double scale = std::max(1.0, std::fabs(reference[i]));
                                    ASSERT_NEAR(values[i], reference[i], 1e-9 * scale)
                                        << "trial " << trial << " along " << along << " n " << n << " i " << i;
                                }
                                ++compared[std::size_t(trial)];
                            }
                        }
                }
        }
    });
    EXPECT_GT(std::accumulate(compared.begin(), compared.end(), 0), 10000);
}

// A line off the domain, a bad direction or an order above 4 do not bind; an order above the bound
// one goes to the surface.
TEST(IsoLineEvaluator, RefusesWhatItCannotServe) {
    std::mt19937 rng(17);
    const KAM_NurbsSurface s = RandomSurface(rng, 3, 3, false, true);
    const KAM_Interval dv = s.Domain(1);
    KAM_IsoLineEvaluator line;
    EXPECT_FALSE(line.Bind(s, 0, dv.Max() + 1.0, 0, 2));
    EXPECT_FALSE(line.IsBound());
    EXPECT_FALSE(line.Bind(s, 2, dv.Min(), 0, 2));
    EXPECT_FALSE(line.Bind(s, 0, dv.Min(), 0, 5));
    ASSERT_TRUE(line.Bind(s, 0, dv.Min(), 1, 1));
    EXPECT_FALSE(line.Serves(dv.Max(), 1));
    double values[3 * 15], reference[3 * 15];
    const double u = s.Domain(0).ParameterAt(0.37);
    ASSERT_TRUE(line.Evaluate(u, values, 3, 0));
    ASSERT_TRUE(s.Evaluate(u, dv.Min(), reference, 3, 0, 1));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(values[i], reference[i]);
    EXPECT_EQ(line.DerivativesAt(u, 5, 0).order, -1);
}

}  // namespace
