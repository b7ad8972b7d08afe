// Benchmarks of the space curve approximation: one fit with its deviation, and the tolerance loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/fitting/approximate_curve_on_knots.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/nurbs/ellipse3d.h"

namespace {

KAM_Curve3d_ptr Ellipse() {
    return KAM_Curve3d_ptr::Adopt(
        new KAM_Ellipse3d({0, 0, 0}, {3, 0, 0}, {0, 1, 0.3}, KAM_Interval(0, 3.0), KAM_Interval(0, 1)));
}

KAM_KnotVector Cubic(int spans) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(double(i) / spans);
    return KAM_KnotVector(3, breaks, false);
}

// One least-squares fit with the deviation measured, on a fresh operator each time (nothing cached).
void BM_ApproximateOnce(benchmark::State& state) {
    const KAM_Curve3d_ptr input = Ellipse();
    const KAM_KnotVector knots = Cubic(int(state.range(0)));
    for (auto _ : state) {
        KAM_Curve3dApproxOperator op;
        op.SetCurve(input);
        op.KnotVector = knots;
        op.MeasureDeviation = true;
        benchmark::DoNotOptimize(op.Approximate());
        benchmark::DoNotOptimize(op.MaxDeviation);
    }
}
BENCHMARK(BM_ApproximateOnce)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The tolerance loop driven to its span limit by a tolerance it cannot reach.
void BM_ApproximateCurveOnKnotsToSpanLimit(benchmark::State& state) {
    const KAM_Curve3d_ptr input = Ellipse();
    const int maxSpans = int(state.range(0));
    for (auto _ : state) {
        KAM_KnotVector knots = Cubic(1);
        KAM_Curve3d_ptr result;
        double deviation = 0, w1 = 0, w2 = 0;
        ApproximateCurveOnKnots(input, knots, result, deviation, 5, maxSpans, 1000000, false, false, 1e-14, 0.25, w1,
                                w2);
        benchmark::DoNotOptimize(deviation);
        state.counters["spans"] = knots.SpanCount();
    }
}
BENCHMARK(BM_ApproximateCurveOnKnotsToSpanLimit)->Arg(100)->Unit(benchmark::kMillisecond);

// The same loop to 100 spans with stall histories of growing length: the same fits, so the same time.
void BM_ApproximateCurveOnKnotsHistory(benchmark::State& state) {
    const KAM_Curve3d_ptr input = Ellipse();
    const int history = int(state.range(0));
    for (auto _ : state) {
        KAM_KnotVector knots = Cubic(1);
        KAM_Curve3d_ptr result;
        double deviation = 0, w1 = 0, w2 = 0;
        ApproximateCurveOnKnots(input, knots, result, deviation, 5, 100, history, false, false, 1e-14, 0.25, w1, w2);
        benchmark::DoNotOptimize(deviation);
        state.counters["spans"] = knots.SpanCount();
    }
}
BENCHMARK(BM_ApproximateCurveOnKnotsHistory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
