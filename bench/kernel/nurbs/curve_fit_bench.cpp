// Benchmark of SolveCurveFit: a cubic fitted to four times as many samples.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nurbs/curve_fit.h"

namespace {

struct FitInput {
    KAM_KnotVector knots;
    KAM_ArrayHolder<KAM_Point3d> points, derivatives;
    KAM_Array<double> parameters, derivativeParameters;
};

// A cubic on uniform clamped knots with `controlPoints` control points and 4x as many samples of a
// wavy space curve.
FitInput MakeInput(int controlPoints, int samples, bool closed) {
    FitInput in;
    KAM_Array<double> breaks;
    for (int i = 0; i <= controlPoints - 3; ++i) breaks.Append(i);
    in.knots = KAM_KnotVector(3, breaks, closed);
    const KAM_Interval d = in.knots.Domain();
    for (int i = 0; i < samples; ++i) {
        const double s = double(i) / (closed ? samples : samples - 1);
        const double t = d.t0 + s * (d.t1 - d.t0);
        in.parameters.Append(t);
        in.points.Append({std::cos(6.0 * s), std::sin(5.0 * s), 0.3 * std::sin(17.0 * s)});
    }
    return in;
}

void BM_SolveCurveFitCubic(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), m = static_cast<int>(state.range(1));
    const bool closed = state.range(2) != 0;
    const FitInput in = MakeInput(n, m, closed);
    const int seam = closed ? 2 : -1;
    KAM_ArrayHolder<KAM_Point3d> out;
    for (int i = 0; i < in.knots.Count(); ++i) out.Append({0, 0, 0});
    for (auto _ : state) {
        benchmark::DoNotOptimize(SolveCurveFit(3, in.points, in.parameters, in.derivatives, in.derivativeParameters,
                                               in.knots, seam, nullptr, out, 0.01, 0.0, 0.0, 10.0, 1.0, 1.0, 0.1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolveCurveFitCubic)
    ->Args({25, 100, 0})
    ->Args({100, 400, 0})
    ->Args({400, 1600, 0})
    ->Args({100, 400, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
