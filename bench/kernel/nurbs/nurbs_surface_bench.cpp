// Benchmarks of KAM_NurbsSurface point and derivative evaluation, plain and rational.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"

namespace {

// A 12 x 12 net of the given degree in both directions with uniform clamped knots over [0, 1],
// and 1024 parameter pairs drawn beforehand.
struct Fixture {
    KAM_NurbsSurface surface;
    std::vector<double> u, v;
};

void MakeFixture(Fixture& f, int degree, bool rational) {
    constexpr int kCount = 12;
    f.surface = KAM_NurbsSurface(degree, degree, kCount, kCount, rational);
    (void)f.surface.Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)f.surface.Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2), s(0, 1);
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j) {
            // Fixture data the benchmark builds itself.
            (void)f.surface.SetCV(i, j, KAM_Point3d(i + 0.3 * c(rng), j + 0.3 * c(rng), c(rng)));
            if (rational) (void)f.surface.SetWeight(i, j, w(rng));  // fixture data the program builds itself
        }
    for (int i = 0; i < 1024; ++i) {
        f.u.push_back(s(rng));
        f.v.push_back(s(rng));
    }
}

void Evaluate(benchmark::State& state, bool rational, int order) {
    Fixture f;
    MakeFixture(f, int(state.range(0)), rational);
    if (!f.surface.IsValid()) state.SkipWithError("invalid surface");
    double out[3 * 15];
    (void)f.surface.Evaluate(0.5, 0.5, out, order, 0, 0);  // grows the evaluation buffers
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i++ & 1023;
        const bool ok = f.surface.Evaluate(f.u[k], f.v[k], out, order, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_NurbsSurfacePoint(benchmark::State& s) { Evaluate(s, false, 0); }
void BM_NurbsSurfacePoint2Der(benchmark::State& s) { Evaluate(s, false, 2); }
void BM_NurbsSurfaceRationalPoint(benchmark::State& s) { Evaluate(s, true, 0); }
void BM_NurbsSurfaceRationalPoint2Der(benchmark::State& s) { Evaluate(s, true, 2); }

}  // namespace

BENCHMARK(BM_NurbsSurfacePoint)->Arg(3)->Arg(5);
BENCHMARK(BM_NurbsSurfacePoint2Der)->Arg(3)->Arg(5);
BENCHMARK(BM_NurbsSurfaceRationalPoint)->Arg(3)->Arg(5);
BENCHMARK(BM_NurbsSurfaceRationalPoint2Der)->Arg(3)->Arg(5);
