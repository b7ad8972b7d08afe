// What a Helix Surface step computes, without the host: a cubic profile of `spans` spans swept one
// full turn with a lift, and the axis suggestion a picked curve starts with.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/creators/helix_surface_creator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// A wavy cubic profile beside the z axis, from radius 3 to 5, rising from z = 0 to 4.
KAM_Curve3d_ptr Profile(int spans) {
    const int count = spans + 3;
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(count);
    (void)K.Allocate();
    (void)K.SetUniformKnots(KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < count; ++i) {
        const double f = double(i) / (count - 1);
        points.Append(KAM_Point3d(3 + 2 * f + 0.3 * std::sin(7 * f), 0.2 * std::cos(5 * f), 4 * f));
    }
    KAM_Curve3d_ptr profile;
    profile = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr));
    return profile;
}

void BM_HelixStep(benchmark::State& state) {
    const KAM_Curve3d_ptr profile = Profile(static_cast<int>(state.range(0)));
    int made = 0;
    for (auto _ : state) {
        KAM_HelixSurfaceCreator creator;
        creator.m_profile = profile;
        creator.m_axis = KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1));
        creator.m_angleFrom = 0.0;
        creator.m_angleTo = 2 * 3.141592653589793;
        creator.m_lift = std::tan(0.2) * 3.0;
        made += creator.Create() ? 1 : 0;
        benchmark::DoNotOptimize(creator.m_deviation);
    }
    // A step that made nothing measured nothing.
    if (made != static_cast<int>(state.iterations())) state.SkipWithError("the sweep failed");
}
BENCHMARK(BM_HelixStep)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SuggestAxis(benchmark::State& state) {
    const KAM_Curve3d_ptr profile = Profile(10);
    for (auto _ : state) {
        KAM_Point3d point, direction;
        SuggestHelixAxis(profile, point, direction);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(direction);
    }
}
BENCHMARK(BM_SuggestAxis)->Unit(benchmark::kMicrosecond);

}  // namespace
