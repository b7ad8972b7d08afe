// Benchmark of KAM_CurveOnSurfaceStrip cross derivatives along a NURBS surface boundary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "bench/support/strip_bench_fixtures.h"

namespace {

using strip_bench::Parameters;
using strip_bench::WavySurface;

// Cross derivatives of the given order along a boundary of a NURBS surface; the cross functions are
// built before the timed loop.
void BoundaryCrossDerivatives(benchmark::State& state) {
    const int order = int(state.range(0));
    KAM_CurveOnSurfaceStrip strip(1, KAM_Surface_ptr(WavySurface(0.0)));
    const std::vector<double> t = Parameters();
    strip.CrossDerivatives(0.5, order, 1);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip.CrossDerivatives(t[i], order, 1));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BoundaryCrossDerivatives)->DenseRange(1, 4);

// The general frame of a diagonal curve on the surface: the record re-expressed along T x N and T.
void GeneralFrameStripDerivatives(benchmark::State& state) {
    const int order = int(state.range(0));
    KAM_NurbsCurve2d_ptr line;
    line = new KAM_NurbsCurve2d(1, 2, false);
    (void)line->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)line->SetCV(0, KAM_Point2d(0.1, 0.2));                       // index in range
    (void)line->SetCV(1, KAM_Point2d(0.9, 0.7));                       // index in range
    KAM_CurveOnSurface_ptr curve;
    curve = new KAM_CurveOnSurface(KAM_Curve2d_ptr(line), KAM_Surface_ptr(WavySurface(0.3)), false, false);
    KAM_CurveOnSurfaceStrip strip(curve);
    const std::vector<double> t = Parameters();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strip.StripDerivativesAt(t[i++ & 1023], order, 1));
    }
}
BENCHMARK(GeneralFrameStripDerivatives)->DenseRange(1, 4);

}  // namespace
