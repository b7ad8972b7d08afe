// Opening scenes of 10^3 to 10^5 points through the headless host, the document's own adds and id
// lookups, and a walk replacing every object: each must grow linearly with the objects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/rhino/host_bench_support.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder.
const fs::path& BenchFolder() {
    static const fs::path folder = host_bench::MakeFolder("kam_scene_open");
    return folder;
}

// A folder holding a scene of n named points on a grid.
fs::path SceneFolder(int n) {
    const fs::path folder = BenchFolder() / std::to_string(n);
    fs::create_directories(folder);
    std::ofstream out(folder / "scene.json", std::ios::binary);
    out << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01,\n \"layers\": [{\"name\": \"Points\"}],\n "
           "\"objects\": [\n";
    for (int i = 0; i < n; ++i)
        out << (i ? ",\n" : "") << "  {\"id\": \"p" << i
            << "\", \"layer\": \"Points\", \"geometry\": {\"type\": \"point\", \"point\": [" << i % 317 << ", "
            << i / 317 << ", 0]}}";
    out << "\n]}\n";
    return folder;
}

void BM_OpenScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = SceneFolder(n);
    host_bench::TimeOpens(state, folder, "@open scene.json\n");
    state.SetComplexityN(n);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::remove(BenchFolder(), ec);  // once the last size is done
}
BENCHMARK(BM_OpenScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The table alone: n points with ids of their own, then each looked up by its id.
void BM_AddAndLookUpObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<ON_UUID> ids(static_cast<size_t>(n));
    for (ON_UUID& id : ids) (void)ON_CreateUuid(id);
    for (auto _ : state) {
        CRhinoDoc& doc = *RhinoApp().NewDocument();
        ON_3dmObjectAttributes a;
        for (int i = 0; i < n; ++i) {
            a.m_uuid = ids[static_cast<size_t>(i)];
            benchmark::DoNotOptimize(doc.AddPointObject(ON_3dPoint(i, 0, 0), &a));
        }
        for (const ON_UUID& id : ids) benchmark::DoNotOptimize(doc.LookupObject(id));
    }
    RhinoApp().CloseDocument();
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddAndLookUpObjects)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A walk that replaces every object it visits, as a command moving everything does.
void BM_ReplaceEveryObjectInAWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CRhinoDoc& doc = *RhinoApp().NewDocument();
        for (int i = 0; i < n; ++i) (void)doc.AddPointObject(ON_3dPoint(i, 0, 0));
        state.ResumeTiming();
        CRhinoObjectIterator it(doc);
        int visits = 0;
        for (CRhinoObject* o = it.First(); o; o = it.Next(), ++visits)
            benchmark::DoNotOptimize(doc.ReplaceObject(CRhinoObjRef(o), ON_3dPoint(visits, 1, 0)));
        if (visits != n) state.SkipWithError("the walk did not visit each object once");
    }
    RhinoApp().CloseDocument();
    state.SetComplexityN(n);
}
BENCHMARK(BM_ReplaceEveryObjectInAWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
