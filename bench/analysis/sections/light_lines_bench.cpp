// One pass of the Top view by the light-line conduit over a mesh object of 2 x 10^5 triangles (a
// 317 x 317 quad grid on a dome, split into triangles, with vertex normals), with GL and without.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "analysis/sections/light_lines_operator.h"
#include "display/displayables/light_line_state.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kCells = 317;  // 2 * 317^2 = 200,978 triangles

ON_Mesh Dome() {
    ON_Mesh mesh;
    const int n = kCells + 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = -10.0 + 20.0 * i / kCells, y = -10.0 + 20.0 * j / kCells;
            const double z = 0.02 * (100.0 - x * x - y * y);
            (void)mesh.SetVertex(i * n + j, ON_3dPoint(x, y, z));
        }
    int f = 0;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int a = i * n + j, b = a + n;
            (void)mesh.SetTriangle(f++, a, b, b + 1);
            (void)mesh.SetTriangle(f++, a, b + 1, a + 1);
        }
    (void)mesh.ComputeVertexNormals();
    return mesh;
}

std::string RunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_light_lines.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void BM_LightLinesPass(benchmark::State& state) {
    kamhost::Options options;
    options.gl = state.range(0) != 0;
    options.run_dir = RunFolder() + "/run";
    options.echo = false;
    kamhost::Session session(options);
    if (session.Start() != kamhost::kExitOk || !RhinoApp().ActiveDoc()) {
        state.SkipWithError("the host does not start");
        return;
    }
    {
        const ON_Mesh dome = Dome();
        (void)RhinoApp().ActiveDoc()->AddMeshObject(dome);
        auto op = KAM_LightLinesOperator_ptr::Adopt(new KAM_LightLinesOperator);
        op->DefineParameters();
        KAM_ParameterBase_ptr enable, cycles;
        if (op->GetParameterList()->FindParameter(KAM_LightLinesOperator::kEnable, enable, true))
            KAM_ValueParameter_ptr(enable)->SetBoolValue(true, false);
        if (op->GetParameterList()->FindParameter(KAM_LightLinesOperator::kCycles, cycles, true))
            KAM_ValueParameter_ptr(cycles)->SetIntValue(11, false);
        (void)op->Execute(0);
        CRhinoView& top = *RhinoApp().View(0);
        for (auto _ : state) {
            RhinoResetDisplayLog();
            RhinoDrawView(top);
        }
        state.counters["triangles"] = dome.FaceCount();
        (void)op->Execute(1);
    }
    (void)session.Finish();
}
BENCHMARK(BM_LightLinesPass)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
