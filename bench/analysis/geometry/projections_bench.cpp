// Projection of points onto a mesh through its tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/geometry/projections.h"
#include "analysis_fixtures.h"
#include "platform/opennurbs/on_mesh.h"

namespace {

// 10^4 points above a wavy grid of 224 x 224 quads (100352 triangles), projected straight down; the
// tree is built once, outside the timing.
void BM_ProjectPointsToMesh(benchmark::State& state) {
    const auto mesh = analysis_fixtures::GridMesh(
        224, 10.0, [](double x, double y) { return 0.5 * std::sin(x) * std::cos(0.7 * y); });
    (void)mesh->MeshTree();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> xy(0.0, 10.0), z(1.0, 3.0);
    std::vector<ON_3dPoint> points(10000);
    for (ON_3dPoint& p : points) p = ON_3dPoint(xy(rng), xy(rng), z(rng));
    const ON_3dVector down(0.05, -0.03, -1.0);
    for (auto _ : state) {
        int hits = 0;
        for (const ON_3dPoint& p : points) hits += ProjectPointsToMeshAlongVector(p, false, down, mesh.get()).Count();
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ProjectPointsToMesh)->Unit(benchmark::kMillisecond);

}  // namespace
