// Benchmarks of surface smoothing on a 20 x 20 net with kept edges, and of the blend by factor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/fitting/smoothing_operators.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// A bicubic with 20 x 20 control points over [0, 17]^2 and a rough height.
KAM_Surface_ptr Bicubic20() {
    std::vector<double> k = {0, 0, 0};
    for (int i = 1; i < 17; ++i) k.push_back(i);
    k.insert(k.end(), {17, 17, 17});
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, 20, 20, false);
    (void)s->Knots(0).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            (void)s->SetCV(i, j, KAM_Point3d(i, j, 0.3 * std::sin(2.3 * i) * std::cos(1.7 * j)));  // in range
    return KAM_Surface_ptr(s.Get());
}

KAM_SurfaceSmoothOperator_ptr Operator() {
    KAM_SurfaceSmoothOperator_ptr op = KAM_SurfaceSmoothOperator_ptr::Adopt(new KAM_SurfaceSmoothOperator());
    op->SetSurface(Bicubic20());
    op->FairingWeights[0][0] = op->FairingWeights[0][1] = 0.2;
    for (int e = 0; e < 4; ++e) op->KeepEdgePoints[e] = op->KeepEdgeTangents[e] = true;
    return op;
}

void BM_SurfaceSmooth20(benchmark::State& state) {
    KAM_SurfaceSmoothOperator_ptr op = Operator();
    op->MeasureDeviation = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(op->Smooth());
}
BENCHMARK(BM_SurfaceSmooth20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SurfaceApplyFactor20(benchmark::State& state) {
    KAM_SurfaceSmoothOperator_ptr op = Operator();
    if (!op->Smooth()) state.SkipWithError("smoothing failed");
    double f = 0;
    for (auto _ : state) {
        f = f < 0.9 ? f + 0.1 : 0.0;
        benchmark::DoNotOptimize(op->ApplyFactor(f));
    }
}
BENCHMARK(BM_SurfaceApplyFactor20)->Unit(benchmark::kMicrosecond);

}  // namespace
