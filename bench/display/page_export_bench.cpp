// The whole export of a page through the plug-in's dialog, of 10, 100 and 1,000 bicubic surfaces in a
// shaded view: the render meshes taken, the wires, the page writer and the rename into place. The
// time a surface should stay the same at every size (the complexity fit asks for O(N)).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"

namespace {

// A row of bicubic patches, each a 4 x 4 net over a unit square with a bump of its own.
std::string SurfaceScene(int count) {
    std::ostringstream s;
    s << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [";
    for (int n = 0; n < count; ++n) {
        const double x0 = 1.1 * (n % 40), y0 = 1.1 * (n / 40);
        s << (n ? "," : "") << "{\"id\": \"s" << n
          << "\", \"geometry\": {\"type\": \"nurbs_surface\", \"degree\": [3, 3], "
             "\"knots\": [[0, 0, 0, 1, 1, 1], [0, 0, 0, 1, 1, 1]], \"points\": [";
        for (int i = 0; i < 4; ++i) {
            s << (i ? "," : "") << "[";
            for (int j = 0; j < 4; ++j)
                s << (j ? "," : "") << "[" << x0 + i / 3.0 << "," << y0 + j / 3.0 << ","
                  << 0.2 * std::sin(0.7 * n + i + 2.0 * j) << "]";
            s << "]";
        }
        s << "]}}";
    }
    s << "]}";
    return s.str();
}

void BM_ExportSurfacesPage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    char folder[] = "/tmp/kam_page_export_XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string scene = std::string(folder) + "/scene.json";
    std::ofstream(scene) << SurfaceScene(count);
    kamhost::Options options;
    options.gl = false;
    options.run_dir = std::string(folder) + "/run";
    options.echo = false;
    options.plugins = {KAM_WEBGL_PLUGIN};
    auto session = std::make_unique<kamhost::Session>(options);
    if (session->Start() != kamhost::kExitOk ||
        session->RunScriptText("@open " + scene + "\n@view Perspective display Shaded\n@view Perspective\n", "b.kam",
                               folder) != 0) {
        state.SkipWithError("the host does not start or open the scene");
        return;
    }
    const std::string page = session->RunFolder() + "/page.html";
    const std::string dialog = "\"Export TQ WebGL HTML file...\"";
    const std::string run = "TQWriteWebGL\nFile\n@dlg " + dialog + " click \"Ok\"\n@file \"" + page + "\"\n";
    // Once untimed: the render meshes are made at the first export and kept, so that every size
    // measures the same work.
    if (session->RunScriptText(run, "b.kam", folder) != 0) {
        state.SkipWithError("the export failed");
        return;
    }
    (void)::unlink(page.c_str());
    for (auto _ : state) {
        if (session->RunScriptText(run, "b.kam", folder) != 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.PauseTiming();
        (void)::unlink(page.c_str());
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    (void)session->Finish();
    session.reset();
    (void)std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}
BENCHMARK(BM_ExportSurfacesPage)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
