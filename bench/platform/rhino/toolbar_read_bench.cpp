// Reading a toolbar file of N buttons (10 toolbars) into the host's toolbar manager, read again in
// place each time as a second read of one file is: the time should grow linearly with N.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_toolbar.h"

namespace {

std::string WriteToolbarFile(int buttons) {
    char path[] = "/tmp/kam_toolbar_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    std::string text;
    for (int i = 0; i < buttons; ++i) {
        if (i % (buttons / 10 > 0 ? buttons / 10 : 1) == 0) text += "toolbar \"Tools " + std::to_string(i) + "\"\n";
        text +=
            "button \"Button " + std::to_string(i) + "\" = ! TQCurvatureAnalysis _Scale " + std::to_string(i) + "\n";
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? path : "";
}

void ReadToolbarFile(benchmark::State& state) {
    const std::string path = WriteToolbarFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the toolbar file");
        return;
    }
    const std::wstring wide(path.begin(), path.end());
    CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
    for (auto _ : state) {
        if (!manager.ReadFile(wide.c_str(), true, true, true)) state.SkipWithError("the file was refused");
    }
    state.SetComplexityN(state.range(0));
    manager.Clear();
    std::remove(path.c_str());
}
BENCHMARK(ReadToolbarFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
