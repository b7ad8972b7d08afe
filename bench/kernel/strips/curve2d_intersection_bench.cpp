// Benchmark of the crossings of two parameter-plane trims by subdivision.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/strips/curve2d_intersection.h"

namespace {

// A clamped cubic of `spans` spans over [0, 1] with its control points on a wavy circle about (cx, 0).
KAM_NurbsCurve2d Loop(int spans, double cx, double phase) {
    constexpr int kDegree = 3;
    const int n = spans + kDegree;
    KAM_NurbsCurve2d c(kDegree, n, false);
    for (int i = 0; i < kDegree + n - 1; ++i)
        (void)c.Engine().Knots().SetKnot(
            i, double(std::clamp(i - kDegree + 1, 0, spans)) / spans);  // ascending by construction
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / (n - 1);
        const double r = 1 + 0.1 * std::sin(5 * a + phase);
        (void)c.SetCV(i, {cx + r * std::cos(a), r * std::sin(a)});  // finite by construction
    }
    return c;
}

void IntersectTwoTrims(benchmark::State& state) {
    const int spans = int(state.range(0));
    const KAM_NurbsCurve2d a = Loop(spans, 0, 0), b = Loop(spans, 0.7, 1.3);
    KAM_Array<KAM_Point2d> points;
    KAM_Array<double> ta, tb;
    int status = 0;
    for (auto _ : state) {
        status = IntersectNurbsCurves2d(a, b, points, ta, tb);
        benchmark::DoNotOptimize(status);
    }
    state.counters["crossings"] = points.GetCount();
    state.counters["status"] = status;
}
BENCHMARK(IntersectTwoTrims)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
