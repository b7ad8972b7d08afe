// One Fillet Surface step along a 100-unit edge between the floor and a wall with r = 5, unmatched
// and matched, and a step after a smoothing-only change (which reuses the rolled stations) against
// one after a radius change (which rolls the ball again); over host objects in an active document.
#include <benchmark/benchmark.h>

#include <memory>

#include "commands/blend/fillet_surface/fillet_surface_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

std::unique_ptr<ON_NurbsSurface> Patch(ON_3dPoint o, ON_3dVector a, ON_3dVector b) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) (void)s->SetKnot(d, 0, 0.0), (void)s->SetKnot(d, 1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const ON_3dPoint p = o + a * double(i) + b * double(j);
            (void)s->SetCV(i, j, ON_4dPoint(p.x, p.y, p.z, 1.0));
        }
    return s;
}

struct Scene {
    Scene() {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_FilletSurfaceOperator_ptr::Adopt(new KAM_FilletSurfaceOperator);
        op->DefineParameters();
        CRhinoObject* floor = doc->AddSurfaceObject(*Patch({0, 0, 0}, {20, 0, 0}, {0, 100, 0}));
        CRhinoObject* wall = doc->AddSurfaceObject(*Patch({0, 0, 0}, {0, 100, 0}, {0, 0, 20}));
        op->m_set[0]->SetObject(
            KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(floor, nullptr, nullptr, 0, nullptr, false)), false);
        op->m_set[1]->SetObject(KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(wall, nullptr, nullptr, 0, nullptr, false)),
                                false);
        KAM_FilletSurfaceCreator& c = op->EnsureCreator();
        for (int i = 0; i < 2; ++i) {
            KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
            KAM_FilletSurfaceOperator::CollectSetFaces(op->m_set[i]->GetFeatures(), faces, nullptr);
            c.SetFaces(i, faces);
        }
        KAM_Point3d points[2] = {{6, 50, 0}, {0, 50, 6}}, vectors[2];
        c.ComputeStartPoints(points, vectors);
    }
    ~Scene() {
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    CRhinoDoc* doc = nullptr;
    KAM_FilletSurfaceOperator_ptr op;
};

void BM_FilletSurfaceCompute(benchmark::State& state) {
    Scene scene;
    const bool matched = state.range(0) != 0;
    scene.op->m_match[0]->SetBoolValue(matched, false);
    scene.op->m_match[1]->SetBoolValue(matched, false);
    int n = 0, result = -1;
    for (auto _ : state) {
        // A new radius each time empties the stations: the full step.
        scene.op->m_radius->SetDoubleValue(5.0 + 1e-9 * (++n % 2), false);
        result = scene.op->Execute(0);
        benchmark::DoNotOptimize(result);
    }
    state.counters["done"] = result == kStepDone ? 1 : 0;
}
BENCHMARK(BM_FilletSurfaceCompute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FilletSurfaceSmoothingOnly(benchmark::State& state) {
    Scene scene;
    (void)scene.op->Execute(0);
    int n = 0, result = -1;
    for (auto _ : state) {
        scene.op->m_smoothingFactor->SetDoubleValue(0.1 + 0.01 * (++n % 2), false);
        result = scene.op->Execute(0);
        benchmark::DoNotOptimize(result);
    }
    state.counters["done"] = result == kStepDone ? 1 : 0;
}
BENCHMARK(BM_FilletSurfaceSmoothingOnly)->Unit(benchmark::kMillisecond);

}  // namespace
