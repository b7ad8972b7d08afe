// Benchmarks of KAM_AverageStrip: construction and its cross patch record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/average_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "bench/support/strip_bench_fixtures.h"

namespace {

using strip_bench::Parameters;
using strip_bench::WavySurface;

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
