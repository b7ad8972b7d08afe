// Fixture of the surface point benchmarks: a 12 x 12 bicubic and parameters drawn at random, walked
// row by row, or sorted by span pair.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"

namespace surface_bench {

constexpr int kParameters = 32768;

// kParameters values in [0, 1], sorted when asked.
inline std::vector<double> Parameters(unsigned seed, bool sorted) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> s(0, 1);
    std::vector<double> t(kParameters);
    for (double& x : t) x = s(rng);
    if (sorted) std::sort(t.begin(), t.end());
    return t;
}

// Uniform knots over [0, 1] both ways (9 spans each), heights at random over the unit grid.
inline void TwelveByTwelveBicubic(KAM_NurbsSurface& s) {
    s = KAM_NurbsSurface(3, 3, 12, 12, false);
    (void)s.Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    (void)s.Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(-1, 1);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const double z = c(rng);
            (void)s.SetCV(i, j, KAM_Point3d(i, j, z));  // fixture data the benchmark builds itself
        }
}

// Random points sorted by their span pair, u span outer and v span inner, random inside each pair: what a
// mesher, a section sweep or a bucketed analysis hands over. Both spans repeat, u itself does not.
inline void SpanSortedParameters(std::vector<double>& u, std::vector<double>& v) {
    u = Parameters(11, false);
    v = Parameters(12, false);
    constexpr int kSpans = 9;
    auto bucket = [&](int i) {
        return std::min(int(u[i] * kSpans), kSpans - 1) * kSpans + std::min(int(v[i] * kSpans), kSpans - 1);
    };
    std::vector<int> order(kParameters);
    for (int i = 0; i < kParameters; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return bucket(a) < bucket(b); });
    std::vector<double> su(kParameters), sv(kParameters);
    for (int i = 0; i < kParameters; ++i) {
        su[i] = u[order[i]];
        sv[i] = v[order[i]];
    }
    u = su;
    v = sv;
}

}  // namespace surface_bench
