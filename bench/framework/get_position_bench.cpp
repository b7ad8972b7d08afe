// The point picker per cursor move and per pick, over a target mesh of about 100k triangles in the
// Top view: the host's cursor point on the mesh with the getter's sampling and preview, and the
// projection of a picked point onto the target mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "framework/host/rhino_get_position.h"
#include "framework/host/rhino_selector_impl.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_time.h"

namespace {

// A wavy grid of n x n quads split into triangles over [-10, 10]^2.
ON_Mesh WavyMesh(int n) {
    ON_Mesh m;
    int v = 0;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = -10.0 + 20.0 * i / n, y = -10.0 + 20.0 * j / n;
            (void)m.SetVertex(v++, ON_3dPoint(x, y, 0.5 * std::sin(x) * std::cos(y)));
        }
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            (void)m.SetTriangle(f++, a, b, c);
            (void)m.SetTriangle(f++, a, c, d);
        }
    return m;
}

constexpr int kGrid = 224;   // 100,352 triangles
constexpr int kStroke = 50;  // samples before the stroke starts again

struct Scene {
    Scene() {
        RhinoApp().NewDocument();
        RhinoAddStandardViews(RhinoApp());
        view = RhinoApp().View(0);
        RhinoApp().SetActiveView(view);
        WinUseVirtualClock(0);
        model = KAM_ParFactory::CreateRootParameterList("Run", 1);
        (void)KAM_ParFactory::CreateObjListParameter(model, "Points", 1);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        selection = KAM_SelectionParameter_ptr(ui->FindChild(KAM_String("Points"), true));
        selection->GetSelectionInfo()->m_showPreview = true;
    }
    ~Scene() {
        selection.Reset();
        ui->Invalidate();
        model->Invalidate();
        WinUseWallClock();
        RhinoApp().RemoveAllViews();
        RhinoApp().CloseDocument();
    }
    ON_Mesh mesh = WavyMesh(kGrid);
    CRhinoView* view = nullptr;
    KAM_ParameterList_ptr model;
    KAM_ParameterListUI_ptr ui;
    KAM_SelectionParameter_ptr selection;
};

// Arg 0: a single-point get whose preview follows the cursor; 1: a stroke, every move a sample;
// 2: a smoothed stroke.
void BM_GetPositionMouseMoveOnTargetMesh(benchmark::State& state) {
    Scene scene;
    KAM_RhinoGetPosition get;
    get.BindSelectionParameter(scene.selection);
    get.m_mesh = &scene.mesh;
    (void)get.Constrain(scene.mesh, false);
    (void)get.SetConstrainToTargetPlane(true);
    get.m_sampling = state.range(0) > 0;
    get.m_smoothing = state.range(0) == 2;
    if (!get.m_sampling) get.RecordPoint(ON_3dPoint(0, 0, 0));
    CRhinoViewport& viewport = scene.view->ActiveViewport();
    ON_3dPoint warm;
    (void)get.WindowToWorld(*scene.view, 400, 300, warm);  // the mesh's search tree, built once
    int k = 0;
    for (auto _ : state) {
        if (get.m_sampling && get.SampledPointCount() >= kStroke) get.ClearPoints();
        WinAdvanceVirtualClock(30);
        // A circle of 100 pixels around the view's centre, 6 pixels a move.
        const double a = 0.06 * k++;
        const double x = 400 + 100 * std::cos(a), y = 300 + 100 * std::sin(a);
        ON_3dPoint world;
        if (!get.WindowToWorld(*scene.view, x, y, world)) {
            state.SkipWithError("the cursor missed the mesh");
            break;
        }
        const ON_2dPoint window(x, y);
        get.OnMouseMove(viewport, 0, world, &window);
    }
}
BENCHMARK(BM_GetPositionMouseMoveOnTargetMesh)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The pick's projection onto the target mesh along the line of sight, with its free point feature.
void BM_CreatePointFeatureOnTargetMesh(benchmark::State& state) {
    Scene scene;
    KAM_RhinoSelectorImpl impl;
    KAM_RhinoGetPosition get;
    impl.m_targetMesh = &scene.mesh;
    ON_3dPoint warm(0, 0, 0);
    (void)impl.CreatePointFeature(get, warm);  // the mesh's search tree, built once
    int k = 0;
    for (auto _ : state) {
        const double a = 0.06 * k++;
        ON_3dPoint p(5 * std::cos(a), 5 * std::sin(a), 0);
        benchmark::DoNotOptimize(impl.CreatePointFeature(get, p));
    }
    impl.m_targetMesh = nullptr;
}
BENCHMARK(BM_CreatePointFeatureOnTargetMesh)->Unit(benchmark::kMicrosecond);

// The first pick on a mesh, which builds its search tree.
void BM_CreatePointFeatureOnNewTargetMesh(benchmark::State& state) {
    Scene scene;
    KAM_RhinoSelectorImpl impl;
    KAM_RhinoGetPosition get;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<ON_Mesh>(scene.mesh);
        impl.m_targetMesh = mesh.get();
        state.ResumeTiming();
        ON_3dPoint p(1, 2, 0);
        benchmark::DoNotOptimize(impl.CreatePointFeature(get, p));
        state.PauseTiming();
        impl.m_targetMesh = nullptr;
        mesh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreatePointFeatureOnNewTargetMesh)->Unit(benchmark::kMillisecond);

}  // namespace
