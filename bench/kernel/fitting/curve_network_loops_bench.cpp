// Benchmark of ExtractNetworkLoops: a grid of wavy rails and rungs, each pair crossing once.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/fitting/curve_network_loops.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// A planar cubic with `points` control points along x (or y when across) at offset c, waving.
KAM_Curve3d_ptr WavyCurve(double c, double length, bool across, int points) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= points - 3; ++i) breaks.Append(i);
    const KAM_KnotVector knots(3, breaks, false);
    KAM_Array<KAM_Point3d> cvs;
    for (int i = 0; i < points; ++i) {
        const double s = -1.0 + (length + 2.0) * i / (points - 1);
        const double w = c + 0.1 * std::sin(1.7 * s + c);
        cvs.Append(across ? KAM_Point3d(w, s, 0.0) : KAM_Point3d(s, w, 0.0));
    }
    return KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &cvs, nullptr));
}

void BM_ExtractNetworkLoops(benchmark::State& state) {
    const int half = static_cast<int>(state.range(0)) / 2;
    KAM_ObjectArray<KAM_Curve3d_ptr> curves;
    for (int i = 0; i < half; ++i) curves.Append(WavyCurve(i, half - 1, false, 8));
    for (int i = 0; i < half; ++i) curves.Append(WavyCurve(i, half - 1, true, 8));
    KAM_CurveConnectOperator op;
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Curve3d_ptr>> loops;
    for (auto _ : state) {
        ExtractNetworkLoops(op, curves, loops);
        benchmark::DoNotOptimize(loops.GetCount());
    }
    state.counters["loops"] = loops.GetCount();
}
BENCHMARK(BM_ExtractNetworkLoops)->Arg(4)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
