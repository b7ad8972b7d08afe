// The host's redraw: a pass of the four views of a document of 40k curves and of one of 100k points,
// and a document of 10k points edited many times, each edit ending with a redraw as commands do.
// Counters: the draw records the host keeps and the heap in use, so that a log that grows with the
// edits shows, and for the points the bytes kept a point and the peak resident memory.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/platform/rhino/host_bench_support.h"
#include "platform/gl/gl_context.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_doc.h"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder.
const fs::path& BenchFolder() {
    static const fs::path folder = host_bench::MakeFolder("kam_redraw");
    return folder;
}

double HeapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Including the blocks malloc maps on their own (large vectors).
double AllHeapMegabytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The records the host keeps: the draw log and the last pass of each view.
double KeptRecords() {
    size_t records = RhinoDrawLog().size();
    for (const CRhinoViewPass* pass : RhinoLastPasses()) records += pass->size();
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

// The second argument 0 ends the GL context for the loop: what is left is the host's own side of the
// passes (the records), and the difference is Mesa's drawing.
void BM_RedrawFourViewsOfCurves(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool gl = state.range(1) != 0;
    const fs::path folder = BenchFolder() / ("curves" + std::to_string(n));
    fs::create_directories(folder);
    auto session = host_bench::StartSession(folder);
    if (!session) {
        state.SkipWithError("the host does not start");
        return;
    }
    CRhinoDoc& doc = *RhinoApp().ActiveDoc();
    for (int i = 0; i < n; ++i) (void)doc.AddCurveObject(SmallCubic(i));
    if (!gl) GlEndContext();
    RhinoDrawViews();  // the records grown once, as after a document's first redraw
    for (auto _ : state) RhinoDrawViews();
    std::string why;
    if (!gl && !GlStartContext(why)) state.SkipWithError(why.c_str());
    Count(state);
    (void)session->Finish();
    session.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_RedrawFourViewsOfCurves)
    ->Args({40000, 1})
    ->Args({40000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A scene of n points p0, p1, ... on a grid of the given rows' length across the views.
void WritePointScene(const fs::path& file, int n, int row) {
    std::ofstream out(file, std::ios::binary);
    out << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [\n";
    const double dx = 40.0 / row, dy = 30.0 / ((n + row - 1) / row);
    for (int i = 0; i < n; ++i)
        out << (i ? ",\n" : "") << "  {\"id\": \"p" << i << "\", \"geometry\": {\"type\": \"point\", \"point\": ["
            << (i % row) * dx - 20.0 << ", " << (i / row) * dy - 15.0 << ", 0]}}";
    out << "\n]}\n";
}

// The process's peak resident memory (VmHWM), in megabytes; 0 where /proc has none.
double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// A pass of the four views of a document of n point objects (a grid across the views), after the
// first redraw; with the GL context (gl 1) or without it (0), the last passes keeping their calls
// (kept 1, as in a run that may still dump them) or not (0, a run that dumps no draw log). Counters:
// the bytes the last passes keep per point, the heap the first redraw added, the peak resident memory.
void BM_RedrawFourViewsOfPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool gl = state.range(1) != 0;
    const fs::path folder = BenchFolder() / ("redraw_points" + std::to_string(n));
    fs::create_directories(folder);
    WritePointScene(folder / "scene.json", n, 320);
    auto session = host_bench::StartSession(folder);
    if (!session || session->RunScriptText("@open scene.json\n", "open.kam", folder.string()) != kamhost::kExitOk) {
        state.SkipWithError("the scene does not open");
        return;
    }
    RhinoSetLastPassCallsKept(state.range(2) != 0);  // after the script, whose end keeps them in process
    if (!gl) GlEndContext();
    const double heap_before = AllHeapMegabytes();
    RhinoDrawViews();
    const double first_redraw = AllHeapMegabytes() - heap_before;
    for (auto _ : state) RhinoDrawViews();
    std::string why;
    if (!gl && !GlStartContext(why)) state.SkipWithError(why.c_str());
    Count(state);
    state.counters["first_redraw_heap_MB"] = first_redraw;
    state.counters["record_bytes_per_point"] = static_cast<double>(RhinoDrawRecordBytes()) / n;
    state.counters["peak_RSS_MB"] = PeakResidentMegabytes();
    RhinoSetLastPassCallsKept(true);
    (void)session->Finish();
    session.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_RedrawFourViewsOfPoints)
    ->ArgNames({"points", "gl", "kept"})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Each iteration one host edit of a 10k-point document: the replacement, its undo record and the
// redraw of the four views at the idle step.
void BM_ManyEditsOfPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = BenchFolder() / ("points" + std::to_string(n));
    fs::create_directories(folder);
    WritePointScene(folder / "scene.json", n, 100);
    auto session = host_bench::StartSession(folder);
    if (!session || session->RunScriptText("@open scene.json\n", "open.kam", folder.string()) != kamhost::kExitOk) {
        state.SkipWithError("the scene does not open");
        return;
    }
    int worst = kamhost::kExitOk;
    for (auto _ : state)
        worst = std::max(worst, session->RunScriptText("@move p0 0.001,0,0\n", "edit.kam", folder.string()));
    Count(state);
    state.counters["exit"] = worst;
    (void)session->Finish();
    session.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_ManyEditsOfPoints)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
