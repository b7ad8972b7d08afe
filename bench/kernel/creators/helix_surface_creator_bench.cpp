// Benchmark of the helix surface creator: one turn of a helical sweep over a cubic profile.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/creators/helix_surface_creator.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// A wavy cubic profile beside the z axis with the given number of spans.
KAM_Curve3d_ptr Profile(int spans) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(double(i));
    const KAM_KnotVector knots(3, breaks, false);
    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < knots.Count(); ++i) points.Append({4.0 + std::sin(1.3 * i), 0.0, double(i)});
    return KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &points, nullptr));
}

// Create as the helix command calls it: approximation and deviation, with and without lift.
void BM_HelixOneTurn(benchmark::State& state) {
    const KAM_Curve3d_ptr profile = Profile(int(state.range(0)));
    for (auto _ : state) {
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = profile;
        creator.m_angleFrom = 0.0;
        creator.m_angleTo = KAM_TWO_PI;
        creator.m_lift = double(state.range(1)) / 10.0;
        benchmark::DoNotOptimize(creator.Create());
        benchmark::DoNotOptimize(creator.m_deviation);
    }
}
BENCHMARK(BM_HelixOneTurn)->Args({10, 0})->Args({10, 5})->Args({40, 5})->Unit(benchmark::kMillisecond);

}  // namespace
