// The in-view tools: one mouse move through the tool registry of 50 tools with their hit tests, one
// drag step of a handle kept on a reference curve of 100 spans and on a mesh of 100k vertices, and a
// pass of the Top view with and without the vector tool's display, with and without GL.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/ui_event_handler.h"
#include "document/conversions/on_mesh_adapter.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_view.h"
#include "tests/ui/tools/tool_fakes.h"
#include "ui/tools/handle_constraint.h"
#include "ui/tools/rhino_graphical_environment.h"
#include "ui/tools/rhino_tool_display_factory.h"
#include "ui/tools/tool_registry.h"
#include "ui/tools/vector_tool.h"

namespace {

using namespace tool_fakes;

// Moves alternate between empty space and the last tool's handle, so every tool is asked each time
// and the last one turns hot and idle again.
void BM_MouseMoveOver50Tools(benchmark::State& state) {
    PlainEnvironment environment;
    KAM_SetGraphicalEnvironment(&environment);
    std::vector<SquareTool_ptr> tools;
    for (int i = 0; i < 50; ++i) {
        SquareTool_ptr t = SquareTool_ptr::Adopt(new SquareTool);
        t->m_positions = {KAM_Point3d(i, -1, 0)};
        t->Activate();
        t->SetVisible(true, false);
        tools.push_back(t);
    }
    KAM_UIEventHandler_ptr hub;
    int k = 0;
    for (auto _ : state) {
        const bool over = (k++ & 1) != 0;
        KAM_UIToolEvent e(KAM_UIEvent::MouseMove, over ? 490 : 5, over ? 10 : 300);
        hub->Publish(e);
        benchmark::DoNotOptimize(e.m_consumed);
    }
    for (auto& t : tools) t->Deactivate();
    KAM_SetGraphicalEnvironment(nullptr);
}
BENCHMARK(BM_MouseMoveOver50Tools);

KAM_Curve3d_ptr Wave(int spans) {
    const int degree = 3, count = spans + degree;
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(count);
    (void)kv.Allocate();
    std::vector<double> knots;
    for (int i = 0; i < degree; ++i) knots.push_back(0);
    for (int i = 1; i < spans; ++i) knots.push_back(i);
    for (int i = 0; i < degree; ++i) knots.push_back(spans);
    (void)kv.SetKnots(knots.data(), static_cast<int>(knots.size()));
    KAM_Array<KAM_Point3d> cvs;
    for (int i = 0; i < count; ++i) cvs.Append(KAM_Point3d(0.1 * i, std::sin(0.9 * i), 0.3 * std::cos(1.7 * i)));
    return KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d(kv, &cvs, nullptr));
}

void Drag(benchmark::State& state, KAM_HandleConstraint& constraint, double extent) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, extent), v(-1.0, 1.0);
    for (auto _ : state) {
        const KAM_Point3d target(u(rng), v(rng), v(rng));
        KAM_Point3d result = target;
        benchmark::DoNotOptimize(constraint.Apply(result, KAM_Point3d(0, 0, 0), target));
    }
}

void BM_DragStepOnCurveOf100Spans(benchmark::State& state) {
    KAM_HandleConstraint constraint;
    constraint.m_keepOnReferenceGeometry = true;
    constraint.m_referenceGeometries.Append(KAM_Geometry3d_ptr(Wave(100)));
    Drag(state, constraint, 10.0);
}
BENCHMARK(BM_DragStepOnCurveOf100Spans);

void BM_DragStepOnMeshOf100kVertices(benchmark::State& state) {
    ON_Mesh mesh;
    const int n = 316;  // 316^2 = 99856 vertices
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            mesh.m_V.Append(
                ON_3fPoint(float(10.0 * i / n), float(2.0 * j / n - 1.0), float(0.2 * std::sin(0.05 * i + 0.03 * j))));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            ON_MeshFace f;
            f.vi[0] = j * n + i, f.vi[1] = j * n + i + 1, f.vi[2] = (j + 1) * n + i + 1, f.vi[3] = (j + 1) * n + i;
            mesh.m_F.Append(f);
        }
    KAM_HandleConstraint constraint;
    constraint.m_keepOnReferenceGeometry = true;
    constraint.m_referenceGeometries.Append(KAM_Geometry3d_ptr::Adopt(new KAM_ON_MeshAdapter(&mesh)));
    Drag(state, constraint, 10.0);
}
BENCHMARK(BM_DragStepOnMeshOf100kVertices);

std::string RunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_tools_bench.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// One pass of the Top view holding a vector tool from the origin along (4, 3, 0) with its length
// label, while its tip is held (head, line and label drawn); shown or hidden, so the difference is
// the display's frame. Arguments: GL, shown.
void BM_TopViewPassWithVectorDisplay(benchmark::State& state) {
    kamhost::Options options;
    options.gl = state.range(0) != 0;
    options.run_dir = RunFolder() + "/run";
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        KAM_RhinoGraphicalToolDisplayFactory factory;
        KAM_RhinoGraphicalEnvironment environment;
        KAM_SetToolDisplayFactory(&factory);
        KAM_SetGraphicalEnvironment(&environment);
        KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("root", 1);
        KAM_ParameterList_ptr model = KAM_ParFactory::CreateVectorToolParameter(root, "V", 1);
        KAM_ParameterList_ptr ui(model->CreateUIParameter(KAM_EventSubscriber_ptr()));
        auto value = [&](const char* key) {
            KAM_ParameterBase_ptr p;
            (void)ui->FindParameter(key, p, true);
            return KAM_ValueParameter_ptr(p);
        };
        value("VVectorTool_Direction")->SetVectorValue(KAM_Point3d(4, 3, 0), false);
        value("VVectorTool_Attributes")->SetIntValue(0x1000 | 0x2000 | 0x4, false);
        value("VUiTool_Attributes")->SetIntValue(state.range(1) != 0 ? 3 : 2, false);
        KAM_3DUIVectorTool_ptr tool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
        tool->Activate();
        tool->Bind(KAM_ParameterBase_ptr(ui), {});
        tool->UpdateFromParameters();
        tool->GetHandle(KAM_3DUIVectorTool::kTip)->SetState(KAM_3DUIAbstractHandle::kHot);
        CRhinoView& top = *RhinoApp().View(0);
        for (auto _ : state) {
            RhinoResetDisplayLog();
            RhinoDrawView(top);
        }
        tool->Deactivate();
        ui->Invalidate();
        root->Invalidate();
        KAM_SetToolDisplayFactory(nullptr);
        KAM_SetGraphicalEnvironment(nullptr);
    }
    (void)session->Finish();
}
BENCHMARK(BM_TopViewPassWithVectorDisplay)
    ->ArgNames({"gl", "shown"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
