// Opening .k3dm documents of 10k, 40k and 80k points through the headless host, and the reader alone
// over the same bytes in memory: both must grow linearly with the objects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/platform/rhino/host_bench_support.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/host/k3dm_archive.h"
#include "platform/rhino/host/session.h"

namespace {

namespace fs = std::filesystem;

// The benchmark's own folder.
const fs::path& BenchFolder() {
    static const fs::path folder = host_bench::MakeFolder("kam_k3dm_open");
    return folder;
}

// A document of n named points on a grid, each with an id of its own.
std::vector<unsigned char> DocumentBytes(int n) {
    kamhost::K3dmFile f;
    f.has_tolerance = true;
    f.tolerance = 0.01;
    f.layers = {{ON_wString(L"Default"), true}, {ON_wString(L"Points"), true}};
    for (int i = 0; i < n; ++i) {
        kamhost::K3dmObject o;
        (void)ON_CreateUuid(o.attributes.m_uuid);
        o.attributes.m_name = ON_wString((L"p" + std::to_wstring(i)).c_str());
        o.attributes.m_layer_index = 1;
        o.geometry = std::make_unique<ON_Point>(ON_3dPoint(i % 317, i / 317, 0));
        f.objects.push_back(std::move(o));
    }
    ON_MemoryArchive out(ON::write3dm);
    if (!kamhost::WriteK3dm(f, out)) std::abort();
    return out.Bytes();
}

void BM_OpenK3dm(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = BenchFolder() / std::to_string(n);
    fs::create_directories(folder);
    const std::vector<unsigned char> bytes = DocumentBytes(n);
    std::ofstream(folder / "doc.k3dm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string script = "@open " + (folder / "doc.k3dm").string() + "\n";
    host_bench::TimeOpens(state, folder, script);
    state.SetComplexityN(n);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::remove(BenchFolder(), ec);  // once the last size is done
}
BENCHMARK(BM_OpenK3dm)->Arg(10000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ReadK3dm(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<unsigned char> bytes = DocumentBytes(n);
    for (auto _ : state) {
        ON_MemoryArchive in(bytes.data(), bytes.size());
        kamhost::K3dmFile f;
        std::string error;
        if (!kamhost::ReadK3dm(in, f, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(f.objects.data());
    }
    state.SetComplexityN(n);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadK3dm)->Arg(10000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
