// Benchmarks of surface grid evaluation, point by point against the batch evaluation.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/sampling.h"

namespace {

constexpr int kGrid = 100;

// A bicubic surface with `spans` uniform spans per direction over [0, 1]^2 and a wavy net, and the
// 100 x 100 grid of parameters spread over it.
struct Fixture {
    KAM_NurbsSurface_ptr surface;
    KAM_Array<double> us, vs;
};

Fixture MakeFixture(int spans, bool rational) {
    Fixture f;
    const int count = 3 + spans;
    f.surface = new KAM_NurbsSurface(3, 3, count, count, rational);
    (void)f.surface->Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)f.surface->Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            f.surface->SetCV(i, j, KAM_Point3d(i, j, std::sin(0.7 * i) * std::cos(0.4 * j)));
            // Fixture data the program builds itself.
            if (rational) (void)f.surface->SetWeight(i, j, 1.0 + 0.3 * std::cos(1.3 * i - 0.8 * j));
        }
    for (int i = 0; i < kGrid; ++i) {
        f.us.Append((i + 0.5) / kGrid);
        f.vs.Append((i + 0.37) / kGrid);
    }
    return f;
}

void PointByPoint(benchmark::State& state, bool rational) {
    Fixture f = MakeFixture(int(state.range(0)), rational);
    KAM_Matrix<KAM_Point3d> grid(kGrid, kGrid);
    const KAM_Surface& s = *f.surface;
    for (auto _ : state) {
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) grid(i, j) = s.PointAt(f.us[i], f.vs[j], 0, 0);
        benchmark::DoNotOptimize(grid.Data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void Batch(benchmark::State& state, bool rational) {
    Fixture f = MakeFixture(int(state.range(0)), rational);
    const KAM_Surface_ptr surface = f.surface;
    KAM_Matrix<KAM_Point3d> grid;
    for (auto _ : state) {
        EvaluateSurfacePoints(surface, f.us, f.vs, grid);
        benchmark::DoNotOptimize(grid.Data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

// Partials up to order 2 (S, Su, Sv, Suu, Suv, Svv) at every grid point.
void PointByPointPartials(benchmark::State& state, bool rational) {
    Fixture f = MakeFixture(int(state.range(0)), rational);
    KAM_Array<double> values;
    values.SetCount(kGrid * kGrid * 18);
    const KAM_Surface& s = *f.surface;
    for (auto _ : state) {
        // The timed call; the grid lies inside the domain, so every evaluation succeeds.
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                (void)s.Evaluate(f.us[i], f.vs[j], values.GetData() + (i * kGrid + j) * 18, 2, 0, 0);
        benchmark::DoNotOptimize(values.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BatchPartials(benchmark::State& state, bool rational) {
    Fixture f = MakeFixture(int(state.range(0)), rational);
    const KAM_Surface_ptr surface = f.surface;
    KAM_Array<double> values;
    for (auto _ : state) {
        EvaluateSurfaceDerivatives(surface, f.us, f.vs, 2, values);
        benchmark::DoNotOptimize(values.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BM_SurfaceGridPointByPoint(benchmark::State& s) { PointByPoint(s, false); }
void BM_SurfaceGridBatch(benchmark::State& s) { Batch(s, false); }
void BM_RationalSurfaceGridPointByPoint(benchmark::State& s) { PointByPoint(s, true); }
void BM_RationalSurfaceGridBatch(benchmark::State& s) { Batch(s, true); }
void BM_SurfaceGridPartialsPointByPoint(benchmark::State& s) { PointByPointPartials(s, false); }
void BM_SurfaceGridPartialsBatch(benchmark::State& s) { BatchPartials(s, false); }
void BM_RationalSurfaceGridPartialsPointByPoint(benchmark::State& s) { PointByPointPartials(s, true); }
void BM_RationalSurfaceGridPartialsBatch(benchmark::State& s) { BatchPartials(s, true); }

// SampleSurface into a fresh grid of n x n samples (the argument n) of the 8-span bicubic: the cost per
// sample should not grow with the grid.
void BM_SampleSurfaceFreshGrid(benchmark::State& state) {
    Fixture f = MakeFixture(8, false);
    const KAM_Surface_ptr surface = f.surface;
    const int n = int(state.range(0));
    int samples = 0;
    for (auto _ : state) {
        KAM_Array<double> us, vs;
        KAM_Matrix<KAM_Point3d> grid;
        SampleSurface(surface, us, vs, grid, nullptr, nullptr, n, n, 0, 0, 0, 0);
        benchmark::DoNotOptimize(grid.Data());
        samples = grid.Count();
    }
    state.counters["samples"] = samples;
    state.SetItemsProcessed(state.iterations() * int64_t(samples));
}
BENCHMARK(BM_SampleSurfaceFreshGrid)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(1000);

}  // namespace

// The argument is the number of spans per direction.
BENCHMARK(BM_SurfaceGridPointByPoint)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_SurfaceGridBatch)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_RationalSurfaceGridPointByPoint)->Arg(8);
BENCHMARK(BM_RationalSurfaceGridBatch)->Arg(8);
BENCHMARK(BM_SurfaceGridPartialsPointByPoint)->Arg(8);
BENCHMARK(BM_SurfaceGridPartialsBatch)->Arg(8);
BENCHMARK(BM_RationalSurfaceGridPartialsPointByPoint)->Arg(8);
BENCHMARK(BM_RationalSurfaceGridPartialsBatch)->Arg(8);
