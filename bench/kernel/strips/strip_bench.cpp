// Benchmarks of KAM_Strip: building the cross functions and evaluating cross and surface derivatives.
#include <benchmark/benchmark.h>

#include "tests/kernel/strips/frame_strip_fixture.h"

namespace {

// A curved strip with a sample every eighth of its domain, the cross functions built once.
FrameStrip SampledStrip() {
    FrameStrip strip(CurvedFrame());
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        const KAM_SurfaceDerivatives f = strip.StripDerivativesAt(t, 2, 1);
        strip.SetSample(KAM_CurveDerivatives(f.point, f.su + (0.1 * i) * f.sv, f.suu), t);
    }
    return strip;
}

void BM_StripCrossDerivatives(benchmark::State& state) {
    const FrameStrip strip = SampledStrip();
    const int n = int(state.range(0));
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip.CrossDerivatives(t, n, 1));
        t = t < 0.99 ? t + 0.013 : 0.0;
    }
}
BENCHMARK(BM_StripCrossDerivatives)->Arg(1)->Arg(2)->Arg(4);

void BM_StripSurfaceDerivatives(benchmark::State& state) {
    const FrameStrip strip = SampledStrip();
    const int n = int(state.range(0));
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip.SurfaceDerivatives(t, n, 1));
        t = t < 0.99 ? t + 0.013 : 0.0;
    }
}
BENCHMARK(BM_StripSurfaceDerivatives)->Arg(1)->Arg(2)->Arg(4);

void BM_StripBuildCrossFunctions(benchmark::State& state) {
    FrameStrip strip = SampledStrip();
    for (auto _ : state) strip.BuildCrossFunctions();
}
BENCHMARK(BM_StripBuildCrossFunctions);

}  // namespace
