// Benchmarks of circle tessellation (exact and rational NURBS), ellipse evaluation and conversion.
#include <benchmark/benchmark.h>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

constexpr double kPi = 3.141592653589793;

KAM_Ellipse3d Circle(double radius) {
    return KAM_Ellipse3d({0, 0, 0}, {radius, 0, 0}, {0, radius, 0}, KAM_Interval(0, 2 * kPi), KAM_Interval(0, 1));
}

// A chord tolerance of 0.01 from four equal steps, two points inserted into each failing segment.
KAM_TessellationSettings ChordSettings() {
    KAM_TessellationSettings s;
    s.initialSegmentCount = 4;
    s.insertCount = 2;
    s.chordTolerance = 0.01;
    return s;
}

// Circle tessellation to a chord of 0.01, radius swept: the exact ellipse and its rational NURBS form.
void BM_CircleTessellateChord(benchmark::State& state) {
    const KAM_Ellipse3d circle = Circle(double(state.range(0)));
    const KAM_TessellationSettings settings = ChordSettings();
    KAM_PolylineCurve3d out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(circle.Tessellate(settings, out, nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = out.PointCount();
}
BENCHMARK(BM_CircleTessellateChord)->RangeMultiplier(10)->Range(1, 100);

void BM_NurbsCircleTessellateChord(benchmark::State& state) {
    KAM_NurbsCurve3d_ptr circle = Circle(double(state.range(0))).ToNurbsCurve();
    const KAM_TessellationSettings settings = ChordSettings();
    KAM_PolylineCurve3d out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(circle->Tessellate(settings, out, nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = out.PointCount();
}
BENCHMARK(BM_NurbsCircleTessellateChord)->RangeMultiplier(10)->Range(1, 100);

// Point and two derivatives along an arc, as curvature graphs take them.
void BM_EllipseEvaluate2(benchmark::State& state) {
    const KAM_Ellipse3d e({1, 2, 3}, {3, 0.5, 0}, {0.4, 1.5, 0.8}, KAM_Interval(0.3, 4.0), KAM_Interval(0, 10));
    const int n = 1024;
    double v[9];
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            (void)e.Evaluate(10.0 * i / n, v, 2, 0);  // timed for its outputs, which the loop consumes
            sum += v[6];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EllipseEvaluate2);

void BM_EllipseToNurbsCurve(benchmark::State& state) {
    const KAM_Ellipse3d e = Circle(2);
    for (auto _ : state) benchmark::DoNotOptimize(e.ToNurbsCurve());
}
BENCHMARK(BM_EllipseToNurbsCurve);

}  // namespace
