// Benchmarks of KAM_CompositeCurve3d: evaluation over a chain of arcs and lines, NURBS conversion.
#include <benchmark/benchmark.h>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A chain of n arcs and n lines, alternating: evaluation looks up the segment and maps into it.
KAM_CompositeCurve3d Chain(int n) {
    KAM_CompositeCurve3d chain;
    for (int i = 0; i < n; ++i) {
        const double x = 2.0 * i;
        // fixture data the benchmark builds itself
        (void)chain.Append(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d({x + 1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                                                    KAM_Interval(0, kPi / 2), KAM_Interval(0, 1))),
                           chain.SegmentCount());
        KAM_ObjectArray<KAM_Point3d> points;
        points.Append({x + 1, 1, 0});
        points.Append({x + 2, 1, 0});
        // Fixture data the benchmark builds itself.
        (void)chain.Append(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(points)), chain.SegmentCount());
    }
    return chain;
}

void BM_CompositeEvaluate1(benchmark::State& state) {
    const KAM_CompositeCurve3d chain = Chain(int(state.range(0)));
    const KAM_Interval d = chain.Domain();
    const int n = 1024;
    double v[6];
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            // Timed for its outputs, which the loop consumes.
            (void)chain.Evaluate(d.ParameterAt((i + 0.5) / n), v, 1, 0);
            sum += v[3];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CompositeEvaluate1)->RangeMultiplier(4)->Range(1, 64);

void BM_CompositeToNurbsCurve(benchmark::State& state) {
    const KAM_CompositeCurve3d chain = Chain(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(chain.ToNurbsCurve());
}
BENCHMARK(BM_CompositeToNurbsCurve)->RangeMultiplier(4)->Range(1, 16);

}  // namespace
