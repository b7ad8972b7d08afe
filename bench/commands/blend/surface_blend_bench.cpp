// One Surface Blend step between two bicubic edges of 10 and 40 spans (a drag step's mode 3, which runs
// no analysis), the tool frames of the same sides, the automatic couplings over two chains of 20
// edges, and the control's side of a drag: a tip event turned into factors and its step, one
// reaction with the enable states, and the six tools re-derived; all over host objects in an active
// document.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A bicubic patch of `spans` uniform spans along u over x in [x0, x0 + width], rows at y0 .. y0 + 6
// (side 0) or turned by 30 degrees about the line x = 5 (side 1).
std::unique_ptr<ON_NurbsSurface> Patch(int spans, bool second, double x0 = 0, double width = 10) {
    const int nu = spans + 3, nv = 4;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, nu, nv);
    std::vector<double> ku = {0, 0};
    for (int i = 0; i <= spans; ++i) ku.push_back(double(i) / spans);
    ku.push_back(1), ku.push_back(1);
    const double kv[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < int(ku.size()); ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int i = 0; i < 6; ++i) (void)s->SetKnot(1, i, kv[i]);
    const double a = 30 * kPi / 180;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double g = (ku[i] + ku[i + 1] + ku[i + 2]) / 3.0, t = j / 3.0;
            const double x = x0 + width * g;
            ON_3dPoint p;
            if (!second) {
                p = ON_3dPoint(x, -6 + 6 * t, 0.8 * std::sin(kPi * x / 10) + 0.5 * t * t);
            } else {
                const double lx = x - 5, z = 0.6 * std::cos(kPi * x / 10) - 0.4 * (1 - t) * (1 - t);
                p = ON_3dPoint(5 + lx * std::cos(a) - z * std::sin(a), 10 + 6 * t, lx * std::sin(a) + z * std::cos(a));
            }
            (void)s->SetCV(i, j, ON_4dPoint(p.x, p.y, p.z, 1));
        }
    return s;
}

struct Scene {
    explicit Scene(int spans, int pieces = 1) {
        RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_BlendSurfaceOperator_ptr::Adopt(new KAM_BlendSurfaceOperator);
        op->DefineParameters();
        for (int s = 0; s < 2; ++s) {
            KAM_FeatureList side;
            for (int k = 0; k < pieces; ++k) {
                // Each piece a little turned against the last, so that the chain has joints to sample.
                CRhinoObject* o =
                    RhinoApp().ActiveDoc()->AddSurfaceObject(*Patch(spans, s == 1, 10.0 * k / pieces, 10.0 / pieces));
                const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, s == 0 ? 2 : 0);
                side.Append(
                    KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, ON::edge_filter, &ci, false)));
            }
            (void)op->m_side[s].selectedCurves->AddObjects(side);
            (void)op->m_side[s].blendEdgeCurve->AddObjects(side);
        }
        KAM_Point3d positions[2][2];
        KAM_BlendToolFrames frames;
        for (auto& side : positions)
            for (auto& p : side) p = KAM_Point3d(0, 0, 0);
        (void)ComputeBlendToolFrames(*op, positions, frames);
    }
    ~Scene() {
        op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_BlendSurfaceOperator_ptr op;
};

void BM_SurfaceBlendExecute(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (int s = 0; s < 2; ++s) scene.op->m_side[s].continuity->SetIntValue(static_cast<int>(state.range(1)), false);
    for (auto _ : state) benchmark::DoNotOptimize(scene.op->Execute(3));
    state.counters["result"] = scene.op->Execute(3);
}
BENCHMARK(BM_SurfaceBlendExecute)
    ->Args({10, 1})
    ->Args({10, 2})
    ->Args({40, 1})
    ->Args({40, 2})
    ->Unit(benchmark::kMillisecond);

void BM_ComputeBlendToolFrames(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    KAM_Point3d positions[2][2];
    for (auto& side : positions)
        for (auto& p : side) p = KAM_Point3d(0, 0, 0);
    KAM_BlendToolFrames frames;
    for (auto _ : state) benchmark::DoNotOptimize(ComputeBlendToolFrames(*scene.op, positions, frames));
}
BENCHMARK(BM_ComputeBlendToolFrames)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_AutoCoupling(benchmark::State& state) {
    Scene scene(1, static_cast<int>(state.range(0)));
    auto ui = KAM_ParameterListUI_ptr::Adopt(
        new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), scene.op->GetParameterList()));
    {
        auto control =
            KAM_BlendSurfaceControl_ptr::Adopt(new KAM_BlendSurfaceControl(1, KAM_CmdOperatorBase_ptr(scene.op), ui));
        control->CreateParameterUI();
        for (int s = 0; s < 2; ++s) {
            const KAM_ObjListParameter_ptr l(control->FindParameter(s == 0 ? "BlendEdgeCurve0" : "BlendEdgeCurve1"));
            (void)l->AddObjects(scene.op->m_side[s].blendEdgeCurve->GetFeatures());
        }
        for (auto _ : state) control->AutoCoupling();
        state.counters["samples"] = control->GetCouplingArray(0)->GetElementCount();
        control->Close();
    }
    ui->Invalidate();
    KAM_AnalysisManager::ReleaseInstance();
}
BENCHMARK(BM_AutoCoupling)->Arg(20)->Unit(benchmark::kMillisecond);

// The control over a scene's sides, with the tools placed from both sides' frames.
struct ControlledScene {
    explicit ControlledScene(int spans) : scene(spans) {
        ui = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), scene.op->GetParameterList()));
        control =
            KAM_BlendSurfaceControl_ptr::Adopt(new KAM_BlendSurfaceControl(1, KAM_CmdOperatorBase_ptr(scene.op), ui));
        control->CreateParameterUI();
        control->CreateAnalyses();
        for (int s = 0; s < 2; ++s)
            for (const char* stem : {"BlendEdgeCurve", "SelectedCurvesEdge"}) {
                const KAM_ObjListParameter_ptr l(control->FindParameter(KAM_String(stem) + (s == 0 ? "0" : "1")));
                const KAM_FeatureList features = scene.op->m_side[s].blendEdgeCurve->GetFeatures();
                l->Clear(false);
                (void)l->AddObjects(features);
                l->SetModified(false);  // into the operator's list too
            }
        for (const char* key : {"SB_ContinuityEdge0", "SB_ContinuityEdge1"}) control->UI(key)->SetIntValue(2, true);
        control->UpdateEdgeTools(-1, -1, false);
    }
    ~ControlledScene() {
        control->Close();
        control.Reset();
        ui->Invalidate();
        KAM_AnalysisManager::ReleaseInstance();
    }
    Scene scene;
    KAM_ParameterListUI_ptr ui;
    KAM_BlendSurfaceControl_ptr control;
};

// A tip-handle event of side 1's start tool, dragged with Shift: the factors, the edge tool and the
// dynamic step that the reaction asks for, run at G2.
void BM_SurfaceBlendDragStep(benchmark::State& state) {
    ControlledScene c(static_cast<int>(state.range(0)));
    const KAM_UiVectorToolParameterAccess_ptr& tool = c.control->GetEndTool(0, 0);
    KAM_Point3d tangent(0, 1, 0);
    c.control->UI("SB_TangentMinEdge0")->GetPointValue(tangent);
    WinSetKeyDown(VK_SHIFT, true);
    c.control->setTransactionMode(3);
    double stretch = 1.0;
    for (auto _ : state) {
        stretch = stretch > 1.5 ? 1.0 : stretch + 0.05;
        tool->GetDirection()->SetVectorValue(tangent * stretch, false);
        tool->GetUiTool()->GetEvent()->SetIntValue(0x30000000, false);
        c.control->HandleParameterDependencies("SB_VectorToolMinEdge0", true);
        benchmark::DoNotOptimize(c.scene.op->Execute(3));
    }
    WinSetKeyDown(VK_SHIFT, false);
    state.counters["factor"] = c.control->UI("SB_ScaleFactorMinEdge0")->GetDoubleValue();
    state.counters["result"] = c.scene.op->Execute(3);
    state.counters["continuity"] = c.scene.op->m_side[0].continuity->GetIntValue();
}
BENCHMARK(BM_SurfaceBlendDragStep)->Arg(10)->Unit(benchmark::kMillisecond);

// One scale-factor change: its reaction (the average, the coupling, the step asked for) and the
// enable states, without the step.
void BM_SurfaceBlendReaction(benchmark::State& state) {
    ControlledScene c(10);
    c.control->UI("SB_ScaleFactorCoupling")->SetBoolValue(true, true);
    double f = 1.0;
    for (auto _ : state) {
        f = f > 2.0 ? 1.0 : f + 0.01;
        c.control->UI("SB_ScaleFactorMinEdge0")->SetDoubleValue(f, false);
        c.control->HandleParameterDependencies("SB_ScaleFactorMinEdge0", true);
        c.control->UpdateEnableStates();
    }
}
BENCHMARK(BM_SurfaceBlendReaction)->Unit(benchmark::kMicrosecond);

// Both sides' tools re-derived after a step.
void BM_UpdateEdgeTools(benchmark::State& state) {
    ControlledScene c(static_cast<int>(state.range(0)));
    for (auto _ : state) c.control->UpdateEdgeTools(-1, -1, false);
    state.counters["snaps"] = c.control->GetEndTool(0, 0)->GetUiTool()->GetSnappingGeometry()->GetCount();
}
BENCHMARK(BM_UpdateEdgeTools)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
