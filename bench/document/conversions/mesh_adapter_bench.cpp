// The mesh adapter's closest point on a tessellated sphere of some 40 000 triangles, as a mesh
// projection asks it once per point; the mesh and its probes are built outside the timed loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "document/conversions/on_mesh_adapter.h"

namespace {

ON_Mesh SphereMesh(int rings, int segments) {
    ON_Mesh mesh;
    const double pi = std::acos(-1.0);
    int v = 0;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const double phi = -pi / 2 + pi * r / rings, theta = 2 * pi * s / segments;
            // Fixture data the benchmark builds itself.
            (void)mesh.SetVertex(
                v++, ON_3dPoint(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)));
        }
    int f = 0;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            (void)mesh.SetQuad(f++, r * segments + s, r * segments + (s + 1) % segments,
                               (r + 1) * segments + (s + 1) % segments, (r + 1) * segments + s);
    return mesh;
}

void BM_MeshAdapterClosestPoint(benchmark::State& state) {
    const ON_Mesh mesh = SphereMesh(100, 200);
    const KAM_ON_MeshAdapter adapter(&mesh);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    std::vector<KAM_Point3d> probes;
    for (int i = 0; i < 256; ++i) probes.emplace_back(u(rng), u(rng), u(rng));
    (void)adapter.ClosestPoint(probes[0]);  // the host's tree is made once, before the timing
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(adapter.ClosestPoint(probes[i++ % probes.size()]));
}
BENCHMARK(BM_MeshAdapterClosestPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
