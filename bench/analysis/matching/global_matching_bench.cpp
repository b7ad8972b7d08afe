// The global matching: a whole pairing of 200 bicubic patches in a 10 x 20 grid at 50 points a pair
// on the worker, the quadratic first phase alone at 10^3 and 10^4 surfaces, and one progress change
// handled on the user-interface thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "analysis/matching/global_matching_analysis_definition_impl.h"
#include "analysis/matching/global_matching_progress_relay.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

// A smooth height field: neighbouring patches share their boundary control points exactly.
double Height(double x, double y) { return 0.3 * std::sin(0.7 * x) * std::cos(0.5 * y); }

// Bicubic Bezier patches over unit cells of an nx x ny grid.
KAM_FeatureList BicubicGrid(int nx, int ny) {
    KAM_FeatureList set;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            auto* s = new ON_NurbsSurface(3, false, 4, 4, 4, 4);
            (void)s->MakeClampedUniformKnotVector(0, 1.0);
            (void)s->MakeClampedUniformKnotVector(1, 1.0);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    const double x = i + a / 3.0, y = j + b / 3.0;
                    (void)s->SetCV(a, b, ON_3dPoint(x, y, Height(x, y)));
                }
            set.Append(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(s).Get()));
        }
    return set;
}

void BM_EdgePairingGrid(benchmark::State& state) {
    const KAM_FeatureList set = BicubicGrid(10, 20);
    auto impl = KAM_GlobalMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinitionImpl);
    auto record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation"));
    impl->SetProgress(record);
    impl->m_matchingTolerance = 0.01;
    impl->m_numberOfPoints = 50;
    for (auto _ : state) {
        (void)impl->StartEdgePairing(set);
        while (record->GetState() < KAM_ThreadProgressInfo::Stopped)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        (void)impl->StopAndJoin();
    }
    state.counters["pairs"] = impl->Pairs().GetCount();
}
BENCHMARK(BM_EdgePairingGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurfaceNeighborhoodPhase(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KAM_FeatureList set;
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int k = 0; k < n; ++k) {
        const double x = k % side, y = k / side;
        auto* s = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
        (void)s->MakeClampedUniformKnotVector(0, 1.0);
        (void)s->MakeClampedUniformKnotVector(1, 1.0);
        (void)s->SetCV(0, 0, ON_3dPoint(x, y, 0));
        (void)s->SetCV(1, 0, ON_3dPoint(x + 1, y, 0));
        (void)s->SetCV(0, 1, ON_3dPoint(x, y + 1, 0));
        (void)s->SetCV(1, 1, ON_3dPoint(x + 1, y + 1, 0));
        set.Append(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(s).Get()));
    }
    auto impl = KAM_GlobalMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinitionImpl);
    impl->m_matchingTolerance = 0.01;
    for (auto _ : state) {
        KAM_GlobalEdgePairingThread thread(set, impl.Get());
        benchmark::DoNotOptimize(thread.AnalyzeSurfaceNeighborhood());
    }
}
BENCHMARK(BM_SurfaceNeighborhoodPhase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ProgressEventOnTheInterfaceThread(benchmark::State& state) {
    auto record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation"));
    int handled = 0;
    KAM_GlobalMatchingProgressRelay relay(
        [&handled](const KAM_GlobalMatchingProgressRelay::Change& c) { handled += c.state; });
    relay.Attach(record);
    int state2 = KAM_ThreadProgressInfo::Running;
    for (auto _ : state) {
        state2 = state2 == KAM_ThreadProgressInfo::Running ? KAM_ThreadProgressInfo::Finished
                                                           : KAM_ThreadProgressInfo::Running;
        record->SetState(state2);
    }
    relay.Detach();
    benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_ProgressEventOnTheInterfaceThread)->Unit(benchmark::kMicrosecond);

}  // namespace
