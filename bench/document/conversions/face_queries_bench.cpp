// Point in face: 10^4 seeded points over the box of a face whose outer loop is 50 cubic trims, inside
// and outside alike, so that the ray and its intersections run for most of them.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "document/conversions/face_queries.h"
#include "tests/support/host_face_fixtures.h"

namespace {

void BM_IsPointInFace50Trims(benchmark::State& state) {
    auto dome = on_mesh_fixtures::Dome(3, 3);
    const auto brep = host_face_fixtures::Tolerant(
        on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Star2d(50, 2.0, 1.5, 1.15)}));
    const ON_BrepFace& face = brep->m_F[0];
    std::mt19937 rng(50);
    std::uniform_real_distribution<double> u(0.5, 3.5), v(0.1, 2.9);
    std::vector<ON_2dPoint> points;
    for (int k = 0; k < 10000; ++k) points.emplace_back(u(rng), v(rng));
    for (auto _ : state) {
        int inside = 0;
        for (const ON_2dPoint& p : points) inside += IsPointInFace(face, p, 1e-4);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_IsPointInFace50Trims)->Unit(benchmark::kMillisecond);

}  // namespace
