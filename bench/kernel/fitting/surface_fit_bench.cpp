// Benchmarks of the bicubic surface fit, by direction and simultaneous.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/fitting/surface_fit.h"

namespace {

struct SurfaceInput {
    KAM_KnotVector u, v;
    KAM_Matrix<KAM_Point3d> points;
    KAM_Array<double> uParameters, vParameters;
};

KAM_KnotVector Cubic(int controlPoints) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= controlPoints - 3; ++i) breaks.Append(i);
    return KAM_KnotVector(3, breaks, false);
}

// A bicubic net of n x n control points on uniform clamped knots and `factor` times as many samples
// per direction of a wavy surface.
SurfaceInput MakeInput(int n, int factor) {
    SurfaceInput in;
    in.u = Cubic(n);
    in.v = Cubic(n);
    const int m = factor * n;
    const KAM_Interval du = in.u.Domain(), dv = in.v.Domain();
    in.points = KAM_Matrix<KAM_Point3d>(m, m);
    for (int i = 0; i < m; ++i) {
        const double s = double(i) / (m - 1);
        in.uParameters.Append(du.t0 + s * (du.t1 - du.t0));
        in.vParameters.Append(dv.t0 + s * (dv.t1 - dv.t0));
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double s = double(i) / (m - 1), t = double(j) / (m - 1);
            in.points(i, j) = {s, t, 0.3 * std::sin(7.0 * s) * std::cos(5.0 * t) + 0.05 * std::sin(31.0 * s * t)};
        }
    return in;
}

void RunFit(benchmark::State& state, bool simultaneous) {
    const int n = static_cast<int>(state.range(0)), factor = static_cast<int>(state.range(1));
    const SurfaceInput in = MakeInput(n, factor);
    const KAM_Matrix<KAM_Point3d> none;
    const KAM_Array<double> noParameters;
    KAM_Matrix<KAM_Point3d> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SolveSurfaceFit(in.points, in.uParameters, in.vParameters, none, none, noParameters,
                                                 noParameters, none, in.u, in.v, -1, -1, nullptr, out, {0.01, 0.01},
                                                 {0, 0}, {0, 0}, simultaneous, {10, 10}, {1, 1}, {1, 1}, {0.1, 0.1}));
        benchmark::ClobberMemory();
    }
}

void BM_SurfaceFitByDirection(benchmark::State& state) { RunFit(state, false); }
void BM_SurfaceFitSimultaneous(benchmark::State& state) { RunFit(state, true); }

BENCHMARK(BM_SurfaceFitByDirection)
    ->Args({30, 1})
    ->Args({30, 2})
    ->Args({30, 4})
    ->Args({100, 2})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceFitSimultaneous)->Args({30, 2})->Args({45, 2})->Unit(benchmark::kMillisecond);

}  // namespace
