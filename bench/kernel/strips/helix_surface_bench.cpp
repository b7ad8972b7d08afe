// Benchmarks of KAM_HelixSurface and KAM_CurveOnCurve3d evaluation to a given order.
#include <benchmark/benchmark.h>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/curve_on_curve.h"
#include "kernel/strips/helix_surface.h"

namespace {

KAM_NurbsCurve3d_ptr Profile() {
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(3, 6, false);
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    const KAM_Point3d cvs[6] = {{2, 0, 0}, {3, 1, 1}, {2.5, -1, 2}, {4, 0.5, 3}, {3, 0, 4}, {3.5, 0.2, 5}};
    for (int i = 0; i < 6; ++i) (void)c->SetCV(i, cvs[i]);  // fixture data the benchmark builds itself
    return c;
}

// A grid of partials up to the order in range(0), as sampling and Newton refinements take them.
void BM_HelixSurfaceEvaluate(benchmark::State& state) {
    const int n = int(state.range(0));
    const KAM_HelixSurface helix(Profile(), KAM_Line({0.5, -0.2, 0.1}, {0.3, 0.4, 1.0}), 0.3, 0.0, 5.0);
    double values[3 * 45];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                benchmark::DoNotOptimize(helix.Evaluate(5.0 * i / 15, j / 15.0, values, n, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_HelixSurfaceEvaluate)->Arg(0)->Arg(2)->Arg(4);

// A cubic on a quadratic map, to the order in range(0).
void BM_CurveOnCurveEvaluate(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_KnotVector knots(2, KAM_Interval(0, 1));
    KAM_Array<double> map;
    map.Append(0.1);
    map.Append(0.3);
    map.Append(0.9);
    KAM_Curve1d_ptr law;
    law = new KAM_NurbsCurve1d(knots, map);
    const KAM_CurveOnCurve3d curve(law, Profile());
    double values[3 * 9];
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) benchmark::DoNotOptimize(curve.Evaluate(i / 255.0, values, n, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_CurveOnCurveEvaluate)->Arg(1)->Arg(4)->Arg(8);

}  // namespace
