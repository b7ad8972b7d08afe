// Benchmarks of KAM_AverageStrip: construction and its cross patch record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/average_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

// A bicubic 10 x 10 net with uniform clamped knots over [0, 1] and wavy heights.
KAM_NurbsSurface_ptr WavySurface(double phase) {
    constexpr int kCount = 10;
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, kCount, kCount, false);
    (void)s->Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)s->Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j) s->SetCV(i, j, KAM_Point3d(i, j, std::sin(0.7 * i + phase) * std::cos(0.5 * j)));
    return s;
}

std::vector<double> Parameters() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> s(0, 1);
    std::vector<double> t(1024);
    for (double& x : t) x = s(rng);
    return t;
}

// The quartic cross patch record of an average strip.
void AverageStripRecord(benchmark::State& state) {
    const int order = int(state.range(0));
    KAM_Strip_ptr a, b;
    a = new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(WavySurface(0.0)));
    b = new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(WavySurface(0.4)));
    KAM_AverageStrip average(a, b, 1, true);
    if (!average.IsValid()) state.SkipWithError("invalid average strip");
    const std::vector<double> t = Parameters();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(average.SurfaceDerivativesAt(t[i], order, 1));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(AverageStripRecord)->DenseRange(1, 4);

// Construction samples both strips and fits five curves.
void AverageStripConstruction(benchmark::State& state) {
    KAM_Strip_ptr a, b;
    a = new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(WavySurface(0.0)));
    b = new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(WavySurface(0.4)));
    for (auto _ : state) {
        KAM_AverageStrip average(a, b, 1, true);
        benchmark::DoNotOptimize(average.IsValid());
    }
}
BENCHMARK(AverageStripConstruction);

}  // namespace
