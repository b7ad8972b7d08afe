// Benchmarks of the surface approximation operator: a fit of a 20 x 20 bicubic on coarser knots,
// with kept edge tangents, and the deviation measurement with fresh or cached input samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/fitting/surface_approx_operator.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

std::vector<double> ClampedUniform(int degree, int spans) {
    std::vector<double> k(degree - 1, 0.0);
    for (int i = 0; i <= spans; ++i) k.push_back(i);
    k.insert(k.end(), degree - 1, double(spans));
    return k;
}

// A bicubic with 20 x 20 control points over [0, 17]^2 and a rough height.
KAM_Surface_ptr Bicubic20() {
    const std::vector<double> k = ClampedUniform(3, 17);
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, 20, 20, false));
    (void)s->Knots(0).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            (void)s->SetCV(i, j, KAM_Point3d(i, j, 0.3 * std::sin(2.3 * i) * std::cos(1.7 * j)));  // in range
    return KAM_Surface_ptr(s.Get());
}

// Cubic target knots of `spans` spans in each direction over the input's domain.
void Configure(KAM_SurfaceApproxOperator& op, int spans) {
    op.Surface = Bicubic20();
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int i = 0; i <= spans; ++i) {
        values.Append(17.0 * i / spans);
        multiplicities.Append(i == 0 || i == spans ? 3 : 1);
    }
    for (KAM_KnotVector& k : op.KnotVectors) k = KAM_KnotVector(3, values, multiplicities);
}

void BM_SurfaceApproxFit(benchmark::State& state) {
    KAM_SurfaceApproxOperator op;
    Configure(op, int(state.range(0)));
    const bool tangents = state.range(1) != 0;
    for (bool& k : op.KeepEdgeTangents) k = tangents;
    if (!op.Approximate()) state.SkipWithError("the fit failed");
    for (auto _ : state) benchmark::DoNotOptimize(op.Approximate());
}
BENCHMARK(BM_SurfaceApproxFit)->Args({8, 0})->Args({8, 1})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);

// Arg 1: the input samples cached from the run before; 0: the caches emptied before each run, as a
// caller does for a new input.
void BM_SurfaceApproxMeasure(benchmark::State& state) {
    KAM_SurfaceApproxOperator op;
    Configure(op, 8);
    op.MeasureDeviation = true;
    const bool cached = state.range(0) != 0;
    if (!op.Approximate()) state.SkipWithError("the fit failed");
    for (auto _ : state) {
        if (!cached) {
            (void)op.InputSampleGrids.SetSize(0, 0);  // emptying cannot fail
            for (KAM_ObjectArray<KAM_Interval>& list : op.SampledIntervals) list.SetCount(0);
        }
        benchmark::DoNotOptimize(op.Approximate());
    }
}
BENCHMARK(BM_SurfaceApproxMeasure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
