// Benchmarks of the NURBS curve engine's point and derivative evaluation, plain, rational and Bezier.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

// A clamped space curve of the given degree with `spans` uniform spans of simple knots (the basis
// table path), or a single span (the Bezier segment path), and 256 parameters spread over it.
struct Fixture {
    std::unique_ptr<KAM_NurbsCurveBase> curve;
    std::vector<double> params;
};

Fixture MakeFixture(int degree, bool rational, int spans) {
    Fixture f;
    const int count = degree + spans;
    f.curve = std::make_unique<KAM_NurbsCurveBase>(3, degree, count, rational);
    (void)f.curve->Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1), w(0.5, 2), s(0, 1);
    for (int i = 0; i < count; ++i) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        (void)f.curve->SetCV(i, p);                         // fixture data the benchmark builds itself
        if (rational) (void)f.curve->SetWeight(i, w(rng));  // fixture data the program builds itself
    }
    for (int i = 0; i < 256; ++i) f.params.push_back(s(rng));
    return f;
}

void Evaluate(benchmark::State& state, bool rational, int derivatives, int spans) {
    const int degree = int(state.range(0));
    Fixture f = MakeFixture(degree, rational, spans);
    double out[9];
    (void)f.curve->Evaluate(0.5, out, derivatives, 0);  // grows the scratch buffers and the cache
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = f.curve->Evaluate(f.params[i++ & 255], out, derivatives, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_NurbsCurvePoint(benchmark::State& s) { Evaluate(s, false, 0, 8); }
void BM_NurbsCurvePoint2Der(benchmark::State& s) { Evaluate(s, false, 2, 8); }
void BM_NurbsCurveRationalPoint(benchmark::State& s) { Evaluate(s, true, 0, 8); }
void BM_NurbsCurveRationalPoint2Der(benchmark::State& s) { Evaluate(s, true, 2, 8); }
void BM_BezierCurvePoint(benchmark::State& s) { Evaluate(s, false, 0, 1); }
void BM_BezierCurvePoint2Der(benchmark::State& s) { Evaluate(s, false, 2, 1); }

}  // namespace

BENCHMARK(BM_NurbsCurvePoint)->Arg(1)->Arg(3)->Arg(5)->Arg(7);
BENCHMARK(BM_NurbsCurvePoint2Der)->Arg(1)->Arg(3)->Arg(5)->Arg(7);
BENCHMARK(BM_NurbsCurveRationalPoint)->Arg(1)->Arg(3)->Arg(5)->Arg(7);
BENCHMARK(BM_NurbsCurveRationalPoint2Der)->Arg(1)->Arg(3)->Arg(5)->Arg(7);
BENCHMARK(BM_BezierCurvePoint)->Arg(3)->Arg(5);
BENCHMARK(BM_BezierCurvePoint2Der)->Arg(3)->Arg(5);
