// Point evaluation of a 10-span clamped cubic and a 12 x 12 bicubic at 32,768 parameters, drawn at
// random and the same sorted, through the general evaluators and the curve's span-cached one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/support/bicubic_points.h"
#include "kernel/nurbs/cubic_span_table.h"
#include "kernel/nurbs/curve_span_evaluator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/surface_span_evaluator.h"

namespace {

using surface_bench::kParameters;
using surface_bench::Parameters;
using surface_bench::SpanSortedParameters;
using surface_bench::TwelveByTwelveBicubic;

KAM_NurbsCurve3d_ptr TenSpanCubic() {
    KAM_NurbsCurve3d_ptr c = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, 13, false));
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 13; ++i) {
        const double y = u(rng);
        const double z = u(rng);
        (void)c->SetCV(i, KAM_Point3d(i, y, z));  // fixture data the benchmark builds itself
    }
    return c;
}

void CurvePoints(benchmark::State& state, int derivatives, bool sorted) {
    KAM_NurbsCurve3d_ptr curve = TenSpanCubic();
    const KAM_Curve3d& asCurve = *curve;
    const std::vector<double> t = Parameters(3, sorted);
    double out[9];
    (void)asCurve.Evaluate(0.5, out, derivatives, 0);  // builds the derivative nets outside the loop
    std::size_t i = 0;
    for (auto _ : state) {
        const bool ok = asCurve.Evaluate(t[i++ & (kParameters - 1)], out, derivatives, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

// The same through a caller-side evaluator that keeps the current span's polynomial.
void CurvePointsKept(benchmark::State& state, int derivatives, bool sorted) {
    KAM_NurbsCurve3d_ptr curve = TenSpanCubic();
    KAM_CurveSpanEvaluator evaluator(&curve->Engine());
    const std::vector<double> t = Parameters(3, sorted);
    double out[9];
    std::size_t i = 0;
    for (auto _ : state) {
        const bool ok = evaluator.Evaluate(t[i++ & (kParameters - 1)], out, derivatives, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_CubicPointRandom(benchmark::State& s) { CurvePoints(s, 0, false); }
void BM_CubicPoint2DerRandom(benchmark::State& s) { CurvePoints(s, 2, false); }
void BM_CubicPointSorted(benchmark::State& s) { CurvePoints(s, 0, true); }
BENCHMARK(BM_CubicPointRandom);

// As BM_BicubicPointRandomChained, for the cubic point.
void BM_CubicPointRandomChained(benchmark::State& state) {
    KAM_NurbsCurve3d_ptr curve = TenSpanCubic();
    const KAM_Curve3d& asCurve = *curve;
    const std::vector<double> t = Parameters(3, false);
    double out[3] = {0, 0, 0};
    (void)asCurve.Evaluate(0.5, out, 0, 0);
    std::size_t i = 0;
    for (auto _ : state) {
        const bool ok = asCurve.Evaluate(t[i++ & (kParameters - 1)] + out[2] * 0.0, out, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CubicPointRandomChained);

// The floor under every random cubic point: the span's table row given with the parameter, through
// an indirect call as Evaluate is reached, the nearer knot's select, the Horner steps and the stores,
// and nothing else (no span search, snap or check). The row's values are the curve's own.
__attribute__((noinline)) void TableRowPoint(const KAM_CubicSpanTable* table, int span, double t, double* out) {
    table->Evaluate<3>(span, t, 0, out);
}

void BM_CubicPointFloor(benchmark::State& state) {
    KAM_NurbsCurve3d_ptr curve = TenSpanCubic();
    const std::vector<double> t = Parameters(3, false);
    KAM_CubicSpanTable table;
    if (!table.Reserve(10, 3)) {
        state.SkipWithError("no table");
        return;
    }
    for (int s = 0; s < 10; ++s) {
        double atA[12], atB[12];
        const double a = s / 10.0, b = (s + 1) / 10.0;
        if (!curve->Evaluate(a, atA, 3, 1) || !curve->Evaluate(b, atB, 3, -1)) {
            state.SkipWithError("evaluation failed");
            return;
        }
        table.SetRow<3>(s, a, b, atA, atB);
        table.MarkRowFilled(s);
    }
    std::vector<int> span(kParameters);
    for (int i = 0; i < kParameters; ++i) span[i] = std::min(9, int(t[i] * 10.0));
    void (*point)(const KAM_CubicSpanTable*, int, double, double*) = TableRowPoint;
    benchmark::DoNotOptimize(point);
    double out[3];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        point(&table, span[k], t[k], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CubicPointFloor);
BENCHMARK(BM_CubicPoint2DerRandom);
BENCHMARK(BM_CubicPointSorted);
void BM_CubicPointRandomKeptSpan(benchmark::State& s) { CurvePointsKept(s, 0, false); }
void BM_CubicPoint2DerRandomKeptSpan(benchmark::State& s) { CurvePointsKept(s, 2, false); }
void BM_CubicPointSortedKeptSpan(benchmark::State& s) { CurvePointsKept(s, 0, true); }
void BM_CubicPoint2DerSortedKeptSpan(benchmark::State& s) { CurvePointsKept(s, 2, true); }
BENCHMARK(BM_CubicPointRandomKeptSpan);
BENCHMARK(BM_CubicPoint2DerRandomKeptSpan);
BENCHMARK(BM_CubicPointSortedKeptSpan);
BENCHMARK(BM_CubicPoint2DerSortedKeptSpan);

// Sorted: a grid walked row by row, u outer and v inner, as tessellation visits it.
void SurfacePoints(benchmark::State& state, bool sorted) {
    KAM_NurbsSurface surface;
    TwelveByTwelveBicubic(surface);
    std::vector<double> u = Parameters(11, false), v = Parameters(12, false);
    if (sorted) {
        for (int i = 0; i < kParameters; ++i) {
            u[i] = (i / 181) / 181.0;
            v[i] = (i % 181) / 181.0;
        }
    }
    double out[3];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        const bool ok = surface.Evaluate(u[k], v[k], out, 0, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

// The same through a caller-side evaluator that keeps each direction's basis and the net
// contracted with the u basis.
void SurfacePointsKept(benchmark::State& state, bool sorted, int derivatives) {
    KAM_NurbsSurface surface;
    TwelveByTwelveBicubic(surface);
    KAM_SurfaceSpanEvaluator evaluator(&surface);
    std::vector<double> u = Parameters(11, false), v = Parameters(12, false);
    if (sorted) {
        for (int i = 0; i < kParameters; ++i) {
            u[i] = (i / 181) / 181.0;
            v[i] = (i % 181) / 181.0;
        }
    }
    double out[18];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        const bool ok = evaluator.Evaluate(u[k], v[k], out, derivatives, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_BicubicPointRandomKeptSpan(benchmark::State& s) { SurfacePointsKept(s, false, 0); }
void BM_BicubicPointSortedKeptSpan(benchmark::State& s) { SurfacePointsKept(s, true, 0); }
void BM_Bicubic2DerSortedKeptSpan(benchmark::State& s) { SurfacePointsKept(s, true, 2); }
BENCHMARK(BM_BicubicPointRandomKeptSpan);
BENCHMARK(BM_BicubicPointSortedKeptSpan);
BENCHMARK(BM_Bicubic2DerSortedKeptSpan);

void SurfacePointsSpanSorted(benchmark::State& state, bool kept, int derivatives) {
    KAM_NurbsSurface surface;
    TwelveByTwelveBicubic(surface);
    KAM_SurfaceSpanEvaluator evaluator(&surface);
    std::vector<double> u, v;
    SpanSortedParameters(u, v);
    double out[18];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        const bool ok = kept ? evaluator.Evaluate(u[k], v[k], out, derivatives, 0, 0)
                             : surface.Evaluate(u[k], v[k], out, derivatives, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_BicubicPointSpanSorted(benchmark::State& s) { SurfacePointsSpanSorted(s, false, 0); }
void BM_BicubicPointSpanSortedKeptSpan(benchmark::State& s) { SurfacePointsSpanSorted(s, true, 0); }
void BM_Bicubic1DerSpanSorted(benchmark::State& s) { SurfacePointsSpanSorted(s, false, 1); }
void BM_Bicubic1DerSpanSortedKeptSpan(benchmark::State& s) { SurfacePointsSpanSorted(s, true, 1); }
BENCHMARK(BM_BicubicPointSpanSorted);
BENCHMARK(BM_BicubicPointSpanSortedKeptSpan);
BENCHMARK(BM_Bicubic1DerSpanSorted);
BENCHMARK(BM_Bicubic1DerSpanSortedKeptSpan);

// The same random points, each parameter waiting for the point before (its z times zero added, which
// leaves the parameter as it is): the time of one point's chain of dependent steps, where the
// random benchmark lets the core overlap consecutive points.
void BM_BicubicPointRandomChained(benchmark::State& state) {
    KAM_NurbsSurface surface;
    TwelveByTwelveBicubic(surface);
    const std::vector<double> u = Parameters(11, false), v = Parameters(12, false);
    double out[3] = {0, 0, 0};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & (kParameters - 1);
        const double wait = out[2] * 0.0;
        const bool ok = surface.Evaluate(u[k] + wait, v[k] + wait, out, 0, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BicubicPointRandomChained);

void BM_BicubicPointRandom(benchmark::State& s) { SurfacePoints(s, false); }
void BM_BicubicPointSorted(benchmark::State& s) { SurfacePoints(s, true); }
BENCHMARK(BM_BicubicPointRandom);
BENCHMARK(BM_BicubicPointSorted);

// The first evaluation after an edit: one control point moved, then one point, which rebuilds
// what evaluation keeps per edit (derivative nets, reciprocals, span table).
void EditThenEvaluate(benchmark::State& state, int spans) {
    KAM_NurbsCurve3d_ptr curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, spans + 3, false));
    (void)curve->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < spans + 3; ++i) {
        const double y = u(rng);
        (void)curve->SetCV(i, KAM_Point3d(i, y, 0.0));  // fixture data the benchmark builds itself
    }
    const KAM_Curve3d& asCurve = *curve;
    double out[3];
    int i = 0;
    for (auto _ : state) {
        const bool moved = curve->SetCV(spans / 2, KAM_Point3d(spans / 2, 0.001 * (i++ & 7), 0.0));
        const bool ok = asCurve.Evaluate(0.37, out, 0, 0);
        benchmark::DoNotOptimize(moved);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_CubicPointAfterEdit10Spans(benchmark::State& s) { EditThenEvaluate(s, 10); }
void BM_CubicPointAfterEdit1000Spans(benchmark::State& s) { EditThenEvaluate(s, 1000); }
BENCHMARK(BM_CubicPointAfterEdit10Spans);
BENCHMARK(BM_CubicPointAfterEdit1000Spans);

}  // namespace
