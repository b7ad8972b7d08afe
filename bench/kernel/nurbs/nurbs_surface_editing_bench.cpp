// Benchmarks of KAM_NurbsSurface knot insertion and degree elevation, plain and rational.
#include <benchmark/benchmark.h>

#include <random>

#include "kernel/nurbs/nurbs_surface.h"

namespace {

// A clamped bicubic surface of 12 x 12 control points with uniform interior knots over [0, 1]^2.
KAM_NurbsSurface Bicubic12(bool rational) {
    KAM_NurbsSurface s(3, 3, 12, 12, rational);
    (void)s.Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)s.Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> z(-0.2, 0.2), w(0.5, 2);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            (void)s.SetCV(i, j, KAM_Point3d(i, j, z(rng)));  // fixture data the benchmark builds itself
            if (rational) (void)s.SetWeight(i, j, w(rng));   // fixture data the program builds itself
        }
    return s;
}

// One new knot inside a span, in direction state.range(0); the surface is copied outside the
// timing.
void InsertKnot(benchmark::State& state, bool rational) {
    const int dir = int(state.range(0));
    const KAM_NurbsSurface original = Bicubic12(rational);
    for (auto _ : state) {
        state.PauseTiming();
        KAM_NurbsSurface s = original;
        state.ResumeTiming();
        double t = 0.43;
        benchmark::DoNotOptimize(s.InsertKnotAt(dir, t, 0));
    }
}

// Bicubic to bi-quartic in direction state.range(0).
void ElevateDegree(benchmark::State& state, bool rational) {
    const int dir = int(state.range(0));
    const KAM_NurbsSurface original = Bicubic12(rational);
    for (auto _ : state) {
        state.PauseTiming();
        KAM_NurbsSurface s = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.IncreaseDegreeByOne(dir));
    }
}

void BM_SurfaceInsertKnot(benchmark::State& s) { InsertKnot(s, false); }
void BM_SurfaceInsertKnotRational(benchmark::State& s) { InsertKnot(s, true); }
void BM_SurfaceElevateDegree(benchmark::State& s) { ElevateDegree(s, false); }
void BM_SurfaceElevateDegreeRational(benchmark::State& s) { ElevateDegree(s, true); }

}  // namespace

BENCHMARK(BM_SurfaceInsertKnot)->Arg(0)->Arg(1);
BENCHMARK(BM_SurfaceInsertKnotRational)->Arg(0)->Arg(1);
BENCHMARK(BM_SurfaceElevateDegree)->Arg(0)->Arg(1);
BENCHMARK(BM_SurfaceElevateDegreeRational)->Arg(0)->Arg(1);
