// Benchmarks of the NURBS curve engine's edits: knot insertion, degree raise, Bezier spans.
#include <benchmark/benchmark.h>

#include <random>

#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

// A clamped space cubic with 100 uniform spans.
KAM_NurbsCurveBase MakeCubic(bool rational) {
    constexpr int kSpans = 100;
    KAM_NurbsCurveBase curve(3, 3, 3 + kSpans, rational);
    (void)curve.Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1), w(0.5, 2);
    for (int i = 0; i < curve.Count(); ++i) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        (void)curve.SetCV(i, p);                         // fixture data the benchmark builds itself
        if (rational) (void)curve.SetWeight(i, w(rng));  // fixture data the program builds itself
    }
    return curve;
}

// One knot in the middle of every span, inserted into a fresh copy each time.
void BM_InsertKnotPerSpan(benchmark::State& state) {
    const KAM_NurbsCurveBase cubic = MakeCubic(state.range(0) != 0);
    for (auto _ : state) {
        KAM_NurbsCurveBase curve(cubic);
        for (int i = 0; i < 100; ++i) {
            double t = (i + 0.5) / 100.0;
            benchmark::DoNotOptimize(curve.InsertKnotAt(t, 1, 0, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// One knot in the middle of the curve, as an interactive tool inserts it.
void BM_InsertOneKnot(benchmark::State& state) {
    const KAM_NurbsCurveBase cubic = MakeCubic(false);
    KAM_NurbsCurveBase curve(cubic);
    for (auto _ : state) {
        state.PauseTiming();
        curve = cubic;
        state.ResumeTiming();
        double t = 0.505;
        benchmark::DoNotOptimize(curve.InsertKnotAt(t, 1, 0, true));
    }
}

// Degree 3 to 3 + range.
void BM_IncreaseDegree(benchmark::State& state) {
    const KAM_NurbsCurveBase cubic = MakeCubic(false);
    const int target = 3 + int(state.range(0));
    for (auto _ : state) {
        KAM_NurbsCurveBase curve(cubic);
        benchmark::DoNotOptimize(curve.IncreaseDegree(target));
    }
}

void BM_MakeEverySpanBezier(benchmark::State& state) {
    const KAM_NurbsCurveBase cubic = MakeCubic(false);
    for (auto _ : state) {
        KAM_NurbsCurveBase curve(cubic);
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(curve.MakeSpanBezier(i));
    }
}

}  // namespace

BENCHMARK(BM_InsertKnotPerSpan)->Arg(0)->Arg(1);
BENCHMARK(BM_InsertOneKnot);
BENCHMARK(BM_IncreaseDegree)->Arg(1)->Arg(2);
BENCHMARK(BM_MakeEverySpanBezier);
