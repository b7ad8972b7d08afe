// Benchmark of KAM_ProfileSurface evaluation: one profile on a 10-span rail, point and partials.
#include <benchmark/benchmark.h>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/profile_surface.h"

namespace {

KAM_NurbsCurve3d_ptr Cubic(int count, double scale) {
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(3, count, false);
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        const KAM_Point3d p(scale * t, scale * 0.3 * (i % 3), scale * 0.2 * (i % 2) + t);
        (void)c->SetCV(i, p);  // fixture data the benchmark builds itself
    }
    return c;
}

// A grid of evaluations to the order in range(0) in the frame mode of range(1).
void BM_ProfileSurfaceEvaluate(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_ProfileSurface surface;
    surface.SetRail(KAM_Curve3d_ptr(Cubic(13, 10.0)));  // 10 spans
    surface.AddProfile(KAM_Curve3d_ptr(Cubic(5, 1.0)), 0.5);
    surface.SetFrameMode(int(state.range(1)));
    double values[3 * 15];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) benchmark::DoNotOptimize(surface.Evaluate(i / 15.0, j / 15.0, values, n, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ProfileSurfaceEvaluate)->Args({0, 0})->Args({2, 0})->Args({2, 1})->Args({2, 2});

}  // namespace
