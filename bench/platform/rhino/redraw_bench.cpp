// The host's redraw: a pass of the four views of a document of 40k curves, and a document of 10k
// points edited many times, each edit ending with a redraw as commands do. Counters: the draw
// records the host keeps and the heap in use, so that a log that grows with the edits shows.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder, made before any session sets the environment of its run.
const fs::path& BenchFolder() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_redraw.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::unique_ptr<kamhost::Session> StartSession(const fs::path& folder) {
    kamhost::Options options;
    options.run_dir = (folder / "run").string();
    options.echo = false;
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk) return nullptr;
    return session;
}

double HeapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The records the host keeps: the draw log and the last pass of each view.
double KeptRecords() {
    size_t records = RhinoDrawLog().size();
    for (const CRhinoViewPass* pass : RhinoLastPasses()) records += pass->calls.size();
    return static_cast<double>(records);
}

void Count(benchmark::State& state) {
    state.counters["records"] = KeptRecords();
    state.counters["record_MB"] = static_cast<double>(RhinoDrawRecordBytes()) / (1024.0 * 1024.0);
    state.counters["heap_MB"] = HeapMegabytes();
}

// A cubic of three spans, small enough that many lie in the views.
ON_NurbsCurve SmallCubic(int i) {
    ON_NurbsCurve c;
    (void)c.Create(3, false, 4, 6);
    const double x = (i % 200) * 0.2 - 20.0, y = (i / 200) * 0.15 - 15.0;
    for (int k = 0; k < 6; ++k) (void)c.SetCV(k, ON_3dPoint(x + 0.03 * k, y + (k % 2 ? 0.05 : 0.0), 0.01 * k));
    (void)c.MakeClampedUniformKnotVector();
    return c;
}

void BM_RedrawFourViewsOfCurves(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = BenchFolder() / ("curves" + std::to_string(n));
    fs::create_directories(folder);
    auto session = StartSession(folder);
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    CRhinoDoc& doc = *RhinoApp().ActiveDoc();
    for (int i = 0; i < n; ++i) (void)doc.AddCurveObject(SmallCubic(i));
    for (auto _ : state) RhinoDrawViews();
    Count(state);
    (void)session->Finish();
    session.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_RedrawFourViewsOfCurves)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each iteration one host edit of a 10k-point document: the replacement, its undo record and the
// redraw of the four views at the idle step.
void BM_ManyEditsOfPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = BenchFolder() / ("points" + std::to_string(n));
    fs::create_directories(folder);
    {
        std::ofstream out(folder / "scene.json", std::ios::binary);
        out << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [\n";
        for (int i = 0; i < n; ++i)
            out << (i ? ",\n" : "") << "  {\"id\": \"p" << i << "\", \"geometry\": {\"type\": \"point\", \"point\": ["
                << (i % 100) * 0.4 - 20.0 << ", " << (i / 100) * 0.3 - 15.0 << ", 0]}}";
        out << "\n]}\n";
    }
    auto session = StartSession(folder);
    if (!session || session->RunScriptText("@open scene.json\n", "open.kam", folder.string()) != kamhost::kExitOk) {
        state.SkipWithError("the scene does not open");
        return;
    }
    int worst = kamhost::kExitOk;
    for (auto _ : state) worst = std::max(worst, session->RunScriptText("@move p0 0.001,0,0\n", "edit.kam", folder.string()));
    Count(state);
    state.counters["exit"] = worst;
    (void)session->Finish();
    session.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_ManyEditsOfPoints)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
