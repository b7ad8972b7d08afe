#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/array.h"
#include "kernel/queries/closest_point_primitives.h"

namespace {

std::vector<KAM_Point3d> RandomPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < n; ++i) p.push_back({u(rng), u(rng), u(rng)});
    return p;
}

void BM_ClosestPointOnTriangle(benchmark::State& state) {
    const std::vector<KAM_Point3d> p = RandomPoints(1024, 3);
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double w[3], d;
        ClosestPointOnTriangle(p[i % 1024], p[(i + 1) % 1024], p[(i + 2) % 1024], p[(i + 3) % 1024], q, w, &d);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnTriangle);

// A polyline of n vertices along a wiggly line, queried from points around it.
void BM_ClosestPointOnPolyline3d(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_Array<KAM_Point3d> line;
    std::vector<KAM_Point3d> noise = RandomPoints(n, 5);
    for (int i = 0; i < n; ++i) line.Append(KAM_Point3d(double(i) / n, 0, 0) + 0.01 * noise[i]);
    const std::vector<KAM_Point3d> queries = RandomPoints(256, 9);
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double index, d;
        ClosestPointOnPolyline3d(queries[i % 256], line, q, &index, &d);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnPolyline3d)->Range(32, 1024);

}  // namespace
