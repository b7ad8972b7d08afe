// Reading scene texts whose polyline is past the point limit (2,000,000 points, refused) and at it
// (2^20 points, read whole): a refused file should cost what reading to the limit costs, not the
// whole file. Bytes per second count the whole text; peak_rss_MB is the process's peak so far, so
// run one benchmark per process to read it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "platform/rhino/host/scene_reader.h"

namespace {

std::string PolylineScene(size_t points) {
    std::string text = "{\"format\": \"kamscene\", \"version\": 1,\n \"objects\": [\n";
    text += "  {\"id\": \"c\", \"geometry\": {\"type\": \"polyline\", \"points\": [";
    text.reserve(text.size() + points * 24 + 16);
    for (size_t i = 0; i < points; ++i) {
        text += i ? ", [" : "[";
        text += std::to_string(i % 1000);
        text += ", ";
        text += std::to_string(i / 1000);
        text += ", 0.5]";
    }
    text += "]}}\n]}\n";
    return text;
}

void ReadPolyline(benchmark::State& state, bool refused) {
    const std::string text = PolylineScene(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        kamhost::Scene scene;
        std::string error;
        if (kamhost::ReadScene(text, "bench.json", scene, error) == refused) state.SkipWithError("unexpected answer");
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    rusage usage{};
    (void)getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void BM_ReadPolylinePastTheLimit(benchmark::State& state) { ReadPolyline(state, true); }
BENCHMARK(BM_ReadPolylinePastTheLimit)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPolylineAtTheLimit(benchmark::State& state) { ReadPolyline(state, false); }
BENCHMARK(BM_ReadPolylineAtTheLimit)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
