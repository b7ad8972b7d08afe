// Benchmark of splitting a triangular Bezier patch into three quads, degree swept.
#include <benchmark/benchmark.h>

#include "kernel/base/triangular_point_net.h"
#include "kernel/strips/triangle_bezier_surface.h"

namespace {

// The split of a patch at its centre into three quads, degree swept.
void BM_TriangleSplitIntoQuads(benchmark::State& state) {
    const int degree = int(state.range(0));
    KAM_TriangleBezierSurface patch(degree, state.range(1) != 0);
    KAM_TriangularPointNet net(degree + 1);
    for (int p = 0; p < net.PointCount(); ++p) net.Points()[p] = KAM_Point3d(p % 7, p % 5 - 2.0, 0.1 * p);
    (void)patch.SetControlPoints(net);  // fixture data the benchmark builds itself
    KAM_NurbsSurface_ptr first, second, third;
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.SplitIntoQuads(1.0 / 3, 1.0 / 3, 1.0 / 3, first, second, third));
}
BENCHMARK(BM_TriangleSplitIntoQuads)->ArgsProduct({{2, 3, 5, 8, 12}, {0, 1}});

}  // namespace
