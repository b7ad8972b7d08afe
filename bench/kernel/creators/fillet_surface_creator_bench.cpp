// Benchmark of the fillet surface creator: a ball of radius 5 rolled along a 100-unit wavy edge
// between a floor and a wall, the march alone and the whole creation; and the matched fillet a
// command previews on every radius change, between two bicubic faces of 10 spans along the edge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "kernel/strips/face.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/fillet_bicubic_fixture.h"

namespace {

constexpr double kLength = 100.0;
constexpr double kRadius = 5.0;

// The floor z = 0 and a wall that waves in x along the 100 units of y, meeting it at right angles.
KAM_FilletSurfaceCreator_ptr WavyEdge() {
    KAM_NurbsSurface_ptr floor = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(1, 1, 2, 2, false));
    const double unit[] = {0.0, 1.0};
    bool ok = floor->Knots(0).SetKnots(unit, 2) && floor->Knots(1).SetKnots(unit, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) ok = ok && floor->SetCV(i, j, KAM_Point3d(-20.0 + 60.0 * i, kLength * j, 0.0));
    KAM_Array<double> breaks;
    for (int i = 0; i <= 12; ++i) breaks.Append(kLength * i / 12.0);
    const KAM_KnotVector along(3, breaks, false), up(1, KAM_Interval(0.0, 1.0));
    KAM_NurbsSurface_ptr wall = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(along, up, false));
    for (int i = 0; i < along.Count(); ++i) {
        const double y = along.GrevilleAbscissa(i);
        for (int j = 0; j < 2; ++j) ok = ok && wall->SetCV(i, j, KAM_Point3d(3.0 * std::sin(y / 8.0), y, 30.0 * j));
    }
    KAM_FilletSurfaceCreator_ptr creator = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator());
    KAM_ArrayHolder<KAM_Geometry3d_ptr> side0, side1;
    side0.Append(KAM_Geometry3d_ptr(KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(floor), 1e-6))));
    side1.Append(KAM_Geometry3d_ptr(wall));
    creator->SetFaces(0, side0);
    creator->SetFaces(1, side1);
    KAM_Point3d points[2] = {{10.0, 50.0, 0.0}, {0.0, 50.0, 10.0}}, vectors[2];
    creator->ComputeStartPoints(points, vectors);
    creator->m_radius = kRadius;
    if (!ok) creator->m_radius = KAM_UNSET_VALUE;
    return creator;
}

void BM_FilletMarch(benchmark::State& state) {
    KAM_FilletSurfaceCreator_ptr creator = WavyEdge();
    for (auto _ : state) {
        creator->ComputeFillet();
        benchmark::DoNotOptimize(creator->m_stationParams.GetCount());
    }
    state.counters["stations"] = creator->m_stationParams.GetCount();
}
BENCHMARK(BM_FilletMarch)->Unit(benchmark::kMillisecond);

// The whole creation from an empty station list, for a fillet type (range 0), with both sides
// trimmed when range 1 is set.
void BM_FilletCreate(benchmark::State& state) {
    KAM_FilletSurfaceCreator_ptr creator = WavyEdge();
    creator->m_filletType = int(state.range(0));
    creator->m_trim[0] = creator->m_trim[1] = state.range(1) != 0;
    bool ok = false;
    for (auto _ : state) {
        creator->m_spinePoints->Empty();
        ok = creator->Create();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["ok"] = ok ? 1 : 0;
    state.counters["stations"] = creator->m_stationParams.GetCount();
}
BENCHMARK(BM_FilletCreate)->Args({3, 0})->Args({2, 0})->Args({6, 0})->Args({3, 1})->Unit(benchmark::kMillisecond);

// Both edges matched, with a join tolerance (range 0, in micro-units) that the refinement passes
// chase up to the span budget of 100.
void BM_FilletCreateMatched(benchmark::State& state) {
    KAM_FilletSurfaceCreator_ptr creator = WavyEdge();
    creator->m_filletType = 3;
    creator->m_match[0] = creator->m_match[1] = true;
    creator->m_joinTolerance = double(state.range(0)) * 1e-6;
    for (auto _ : state) {
        creator->m_spinePoints->Empty();
        benchmark::DoNotOptimize(creator->Create());
    }
    state.counters["deviation"] = std::max(creator->m_maxDeviation[0], creator->m_maxDeviation[1]);
    const KAM_ArrayHolder<KAM_Surface_ptr> results = creator->ResultSurfaces();
    const KAM_NurbsSurface* surface = results.GetCount() ? KAM_KindCast<KAM_NurbsSurface>(results[0]) : nullptr;
    state.counters["spans"] = surface ? surface->Knots(0).SpanCount() : 0;
    // A fingerprint of the control net, to compare builds that must give the same surface.
    double net = 0.0;
    for (int i = 0; surface && i < surface->Count(0); ++i)
        for (int j = 0; j < surface->Count(1); ++j) {
            KAM_Point3d p;
            if (surface->GetCV(i, j, p)) net += (i + 1) * p.x + (j + 1) * p.y + (i + j + 1) * p.z;
        }
    state.counters["net"] = net;
}
BENCHMARK(BM_FilletCreateMatched)->Arg(0)->Arg(1000)->Arg(1)->Unit(benchmark::kMillisecond);

// The matched fillet between the bicubic faces from an empty station list, as a preview makes it.
void BM_FilletCreateMatchedBicubic(benchmark::State& state) {
    KAM_FilletSurfaceCreator_ptr creator = fillet_bicubic::MatchedFillet();
    bool ok = false;
    for (auto _ : state) {
        creator->m_spinePoints->Empty();
        ok = creator->Create();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["ok"] = ok ? 1 : 0;
    state.counters["stations"] = creator->m_stationParams.GetCount();
    state.counters["deviation"] = std::max(creator->m_maxDeviation[0], creator->m_maxDeviation[1]);
    const KAM_ArrayHolder<KAM_Surface_ptr> results = creator->ResultSurfaces();
    const KAM_NurbsSurface* surface = results.GetCount() ? KAM_KindCast<KAM_NurbsSurface>(results[0]) : nullptr;
    state.counters["spans"] = surface ? surface->Knots(0).SpanCount() : 0;
}
BENCHMARK(BM_FilletCreateMatchedBicubic)->Unit(benchmark::kMillisecond);

}  // namespace
