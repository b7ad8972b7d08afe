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

namespace {

// A bicubic patch of 3 x 3 spans over [x0, x0 + 1] x [0, 1] with random heights.
std::unique_ptr<ON_NurbsSurface> Patch(std::mt19937& rng, double x0) {
    std::uniform_real_distribution<double> height(-0.3, 0.3);
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 6, 6);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / 3);
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / 3);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) (void)s->SetCV(i, j, ON_3dPoint(x0 + i / 5.0, j / 5.0, height(rng)));
    return s;
}

ON_Curve* Line2d(double x0, double y0, double x1, double y1) {
    auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
    (void)c->ChangeDimension(2);
    return c;
}

// One more face of the brep over the whole domain of the surface, with edges of its own.
void AddFace(ON_Brep& brep, const ON_Surface& surface) {
    const int si = brep.AddSurface(surface.DuplicateSurface());
    ON_BrepFace& face = brep.NewFace(si);
    const int li = brep.NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    ON_Curve* sides[4] = {Line2d(u[0], v[0], u[1], v[0]), Line2d(u[1], v[0], u[1], v[1]),
                          Line2d(u[1], v[1], u[0], v[1]), Line2d(u[0], v[1], u[0], v[0])};
    const int first = brep.m_V.Count();
    for (ON_Curve* c : sides) {
        const ON_3dPoint a = c->PointAtStart();
        brep.NewVertex(surface.PointAt(a.x, a.y), 1e-6);
    }
    for (int k = 0; k < 4; ++k) {
        ON_Curve* side = k % 2 == 0 ? surface.IsoCurve(0, v[k == 0 ? 0 : 1]) : surface.IsoCurve(1, u[k == 1 ? 1 : 0]);
        if (side && k >= 2) (void)side->Reverse();
        const int c3 = brep.AddEdgeCurve(side);
        const int c2 = brep.AddTrimCurve(sides[k]);
        ON_BrepEdge& edge = brep.NewEdge(brep.m_V[first + k], brep.m_V[first + (k + 1) % 4], c3, nullptr, 1e-6);
        ON_BrepTrim& trim = brep.NewTrim(brep.m_E[edge.m_edge_index], false, brep.m_L[li], c2);
        trim.m_tolerance[0] = trim.m_tolerance[1] = 0.0;
    }
}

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
