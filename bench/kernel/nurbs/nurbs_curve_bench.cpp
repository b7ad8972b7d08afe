// Benchmarks of plane NURBS curve derivatives and curvature through the KAM_Curve2d interface.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"

namespace {

// A clamped plane curve of the given degree over 8 uniform spans, and 256 parameters spread over
// it: what trim loops and parameter curves evaluate through the plane-curve interface.
struct Fixture {
    KAM_NurbsCurve2d_ptr curve;
    std::vector<double> params;
};

Fixture MakeFixture(int degree) {
    Fixture f;
    const int count = degree + 8;
    f.curve = new KAM_NurbsCurve2d(degree, count, false);
    (void)f.curve->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1), s(0, 1);
    // Fixture data the program builds itself.
    for (int i = 0; i < count; ++i) (void)f.curve->SetCV(i, KAM_Point2d(u(rng), u(rng)));
    for (int i = 0; i < 256; ++i) f.params.push_back(s(rng));
    return f;
}

void BM_Curve2dDerivativesAt(benchmark::State& state) {
    Fixture f = MakeFixture(int(state.range(0)));
    const KAM_Curve2d& curve = *f.curve;
    curve.DerivativesAt(0.5, 2, 0);  // grows the engine's scratch buffers
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(curve.DerivativesAt(f.params[i++ & 255], 2, 0));
}

void BM_Curve2dCurvatureAt(benchmark::State& state) {
    Fixture f = MakeFixture(int(state.range(0)));
    const KAM_Curve2d& curve = *f.curve;
    curve.CurvatureAt(0.5, 0);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(curve.CurvatureAt(f.params[i++ & 255], 0));
}

}  // namespace

BENCHMARK(BM_Curve2dDerivativesAt)->Arg(1)->Arg(3)->Arg(5);
BENCHMARK(BM_Curve2dCurvatureAt)->Arg(3);
