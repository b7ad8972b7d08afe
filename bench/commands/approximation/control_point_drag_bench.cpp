// One drag step of the control-point modelling getter, as every mouse move with the button held runs
// it: the blended move of a control point of a 20 x 20 surface, the preview's redraw and the
// modification event to the document model.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/platform/rhino/host_bench_support.h"
#include "commands/approximation/control_point_modeling_getter.h"
#include "display/host/display.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace {

// A bicubic 20 x 20 surface over [0, 19] x [0, 19] in a scene of its own.
void WriteScene(const std::string& path) {
    std::ofstream out(path);
    const int n = 20;
    std::string knots = "[0,0";
    for (int k = 0; k <= n - 3; ++k) knots += "," + std::to_string(k);
    knots += "," + std::to_string(n - 3) + "," + std::to_string(n - 3) + "]";
    out << R"({"format":"kamscene","version":1,"tolerance":0.001,"objects":[{"id":"net","geometry":)"
        << R"({"type":"nurbs_surface","degree":[3,3],"knots":[)" << knots << "," << knots << R"(],"points":[)";
    for (int i = 0; i < n; ++i) {
        out << (i ? "," : "") << "[";
        for (int j = 0; j < n; ++j) out << (j ? "," : "") << "[" << i << "," << j << "," << ((i * j) % 3) * 0.1 << "]";
        out << "]";
    }
    out << "]}}]}\n";
}

void BM_DragStepOnA20By20SurfaceWithBlendPreviewAndEvent(benchmark::State& state) {
    // One folder for every run of the benchmark: a session points TMPDIR into its run folder.
    static const auto folder = [] {
        const auto made = host_bench::MakeFolder("kam_drag_bench");
        WriteScene((made / "net.json").string());
        return made;
    }();
    auto session = host_bench::StartSession(folder);
    if (!session || session->RunScriptText("@open net.json\n", "open.kam", folder.string()) != kamhost::kExitOk) {
        state.SkipWithError("the scene does not open");
        return;
    }
    {
        CRhinoObjectIterator it(*RhinoApp().ActiveDoc(), CRhinoObjectIterator::undeleted_objects);
        const CRhinoObject* net = it.First();
        KAM_Display preview;
        KAM_RhinoDynamicModeling get;
        get.m_display = &preview;
        get.m_blend = true;
        get.m_law = kBlendStrong;
        if (!net || !get.SetObject(net)) {
            state.SkipWithError("the surface does not load");
        } else {
            get.m_pick.surfaceCV = KAM_IndexPair(9, 9);
            get.ResetDrag();
            const ON_Line pick(ON_3dPoint(9, 9, 100), ON_3dPoint(9, 9, -100));
            int step = 0;
            for (auto _ : state) {
                // A small move each step, as a mouse move makes, back and forth.
                get.ApplyMove(pick, ON_3dVector(0, 0, (++step % 2) ? 0.01 : -0.01));
                benchmark::DoNotOptimize(get.Surface());
            }
            get.Finish(false);
        }
    }
    (void)session->Finish();
    session.reset();
}
BENCHMARK(BM_DragStepOnA20By20SurfaceWithBlendPreviewAndEvent)->Unit(benchmark::kMillisecond);

}  // namespace
