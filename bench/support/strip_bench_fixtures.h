// Fixtures of the strip benchmarks: a wavy bicubic surface and a fixed list of random parameters.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"

namespace strip_bench {

// A bicubic 10 x 10 net with uniform clamped knots over [0, 1] and wavy heights.
inline KAM_NurbsSurface_ptr WavySurface(double phase) {
    constexpr int kCount = 10;
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, kCount, kCount, false);
    (void)s->Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)s->Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j)
            s->SetCV(i, j, KAM_Point3d(i, j, std::sin(0.7 * i + phase) * std::cos(0.5 * j)));
    return s;
}

// 1024 parameters in [0, 1], the same on every run.
inline std::vector<double> Parameters() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> s(0, 1);
    std::vector<double> t(1024);
    for (double& x : t) x = s(rng);
    return t;
}

}  // namespace strip_bench
