// The multi-plane sections on the pool: a first calculation of 100 parallel planes through a polysurface
// of 50 bicubic faces (conversion, preparation and sectioning), and a recalculation after one plane's
// offset changed, which sections every face again; range(0) workers.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analysis/sections/section_analysis_n_definition_impl.h"
#include "core/thread_pool.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "bench/support/brep_bench_fixtures.h"

namespace {

using brep_bench::AddFace;
using brep_bench::Patch;

KAM_ObjectArray<KAM_Plane> Planes(double shift) {
    KAM_ObjectArray<KAM_Plane> planes(100);
    for (int j = 0; j < 100; ++j) {
        KAM_Plane plane;
        // Oblique planes across the strip of faces, each meeting several of them.
        (void)plane.CreateFromNormal({0.75 * j + (j == 50 ? shift : 0.0), 0.5, 0}, {1, 0.3, 0.2});
        planes.Append(plane);
    }
    return planes;
}

struct Scene {
    Scene() {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        std::mt19937 rng(77);
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) AddFace(brep, *Patch(rng, 1.5 * f));
        feature =
            KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(doc->AddBrepObject(brep), nullptr, nullptr, 0, nullptr, false));
    }
    ~Scene() {
        feature.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    CRhinoDoc* doc;
    KAM_FeatureObj_ptr feature;
};

int Contours(const KAM_SectionAnalysisNDefinitionImpl& impl) {
    int n = 0;
    for (const auto* record : impl.GetActiveRecords())
        for (const auto& results : record->results)
            for (const auto& r : results) n += r.contours->GetCount();
    return n;
}

void BM_MultiSectionFirstCalculation(benchmark::State& state) {
    Scene scene;
    const int saved = KAM::Concurrency::CachedWorkerCount.load();
    KAM::Concurrency::CachedWorkerCount.store(static_cast<int>(state.range(0)));
    const KAM_ObjectArray<KAM_Plane> planes = Planes(0);
    int contours = 0, faces = 0;
    for (auto _ : state) {
        auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new KAM_SectionAnalysisNDefinitionImpl);
        impl->AddObject(scene.feature);
        impl->RunPrepareWorkers(planes);
        impl->RunSectionWorkers(planes);
        faces = impl->GetLastFaceItemCount();
        contours = Contours(*impl);
    }
    state.counters["faces"] = faces;
    state.counters["contours"] = contours;
    KAM::Concurrency::CachedWorkerCount.store(saved);
}
BENCHMARK(BM_MultiSectionFirstCalculation)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MultiSectionRecalculation(benchmark::State& state) {
    Scene scene;
    const int saved = KAM::Concurrency::CachedWorkerCount.load();
    KAM::Concurrency::CachedWorkerCount.store(static_cast<int>(state.range(0)));
    auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new KAM_SectionAnalysisNDefinitionImpl);
    impl->AddObject(scene.feature);
    KAM_ObjectArray<KAM_Plane> planes = Planes(0);
    impl->RunPrepareWorkers(planes);
    impl->RunSectionWorkers(planes);
    int step = 0, faces = 0;
    for (auto _ : state) {
        planes = Planes(0.01 * (++step % 7 + 1));
        impl->RunPrepareWorkers(planes);
        impl->RunSectionWorkers(planes);
        faces = impl->GetLastFaceItemCount();
    }
    state.counters["faces"] = faces;
    KAM::Concurrency::CachedWorkerCount.store(saved);
}
BENCHMARK(BM_MultiSectionRecalculation)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
