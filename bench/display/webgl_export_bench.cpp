// The page writer's analysis mesh: 200,000 triangles (4.2 million numbers in the script's notation)
// into a page file in text mode, and the same with writing suppressed (count-only mode), which
// leaves the number formatting alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/webgl/webgl_export.h"

namespace {

constexpr int kTriangles = 200000;

struct Mesh {
    std::vector<float> positions, normals, coordinates;
    Mesh() : positions(kTriangles * 9), normals(kTriangles * 9), coordinates(kTriangles * 3) {
        for (int t = 0; t < kTriangles; ++t)
            for (int k = 0; k < 9; ++k) {
                const double a = 0.001 * (9 * t + k);
                positions[static_cast<size_t>(9 * t + k)] = static_cast<float>(100.0 * std::sin(a) + 0.1234567 * k);
                normals[static_cast<size_t>(9 * t + k)] = static_cast<float>(std::cos(a * 1.7));
            }
        for (int i = 0; i < kTriangles * 3; ++i)
            coordinates[static_cast<size_t>(i)] = static_cast<float>((i % 997) / 997.0);
    }
};

const Mesh& TheMesh() {
    static const Mesh mesh;
    return mesh;
}

std::wstring PagePath() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kam_webgl_bench_" + std::to_string(::getpid());
    return std::wstring(path.begin(), path.end());
}

void Run(benchmark::State& state, bool countOnly) {
    const Mesh& mesh = TheMesh();
    const std::wstring path = PagePath();
    for (auto _ : state) {
        KAM_WebGLExport writer;
        if (!writer.OpenPage(path.c_str())) {
            state.SkipWithError("the page file does not open");
            return;
        }
        writer.m_countOnly = countOnly;
        writer.WriteAnalysisMesh(1, kTriangles, mesh.positions.data(), mesh.normals.data(), mesh.coordinates.data());
        benchmark::DoNotOptimize(writer.m_characters);
        state.counters["MB"] = static_cast<double>(writer.m_characters) / 1e6;
    }
    const std::string native(path.begin(), path.end());
    (void)::unlink(native.c_str());
    state.SetItemsProcessed(state.iterations() * kTriangles * 21);
}

// A whole page of one render mesh of 200,000 triangles (a 400 x 250 grid of quads split in two, its
// vertices shared): the frame, styles and scripts, the mesh function, the settings, view and
// background functions and the tail, as the export writes them after the document's meshes are made.
void BM_ExportPage(benchmark::State& state) {
    constexpr int columns = 400, rows = 250;
    std::vector<float> positions, normals;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const float x = 0.01f * i, y = 0.01f * j;
            positions.insert(positions.end(), {x, y, 0.1f * std::sin(3.0f * x + 2.0f * y)});
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        }
    std::vector<int> faces;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int a = j * (columns + 1) + i, b = a + 1, c = b + columns + 1, d = c - 1;
            faces.insert(faces.end(), {a, b, c, c, a, c, d, d});
        }
    const int vertices = static_cast<int>(positions.size() / 3), count = static_cast<int>(faces.size() / 4);
    const std::wstring path = PagePath();
    for (auto _ : state) {
        KAM_WebGLExport writer;
        writer.m_title = L"Bench";
        if (!writer.BeginPage(path.c_str())) {
            state.SkipWithError("the page does not begin");
            return;
        }
        (void)writer.BeginMeshFunction(false);
        (void)writer.WriteRenderMesh(0, vertices, positions.data(), normals.data(), 0, nullptr, count, faces.data());
        (void)writer.BeginMeshFunction(true);
        (void)writer.WriteSettingsFunction(1.0f, 1.0f);
        const float eye[3] = {2, -5, 5}, target[3] = {2, 1.25f, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        (void)writer.WriteViewFunction(eye, target, x, y, 0.4f, true);
        (void)writer.WriteBackgroundFunction(2, 0xBEBEBE, 0xBEBEBE, 0xBEBEBE, 0xBEBEBE);
        benchmark::DoNotOptimize(writer.m_characters);
        state.counters["MB"] = static_cast<double>(writer.m_characters) / 1e6;
    }  // the tail is written as the writer goes
    const std::string native(path.begin(), path.end());
    (void)::unlink(native.c_str());
}

void BM_WriteAnalysisMesh(benchmark::State& state) { Run(state, false); }
void BM_WriteAnalysisMeshCountOnly(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_ExportPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAnalysisMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAnalysisMeshCountOnly)->Unit(benchmark::kMillisecond);
