// The mesher's quality render mesh of a 10 x 10-span bicubic and of a face trimmed by 30 trims; a
// mesh's closest point and line events through its tree on a mesh of about 100k triangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_tree.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using namespace on_mesh_fixtures;

void BM_QualityMeshBicubic10x10(benchmark::State& state) {
    const auto surface = Dome(10, 10, 10.0, 10.0, 3.0);
    int faces = 0;
    for (auto _ : state) {
        std::unique_ptr<ON_Mesh> mesh(surface->CreateMesh(ON_MeshParameters::QualityRenderMesh));
        faces = mesh ? mesh->FaceCount() : -1;
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_QualityMeshBicubic10x10)->Unit(benchmark::kMillisecond);

void BM_QualityMeshTrimmed30(benchmark::State& state) {
    const auto surface = Dome(4, 4, 4.0, 3.0, 1.0);
    const auto brep = FaceWithLoops(*surface, {Star2d(30, 2.0, 1.5, 1.1)});
    int faces = 0;
    for (auto _ : state) {
        std::unique_ptr<ON_Mesh> mesh(brep->m_F[0].CreateMesh(ON_MeshParameters::QualityRenderMesh));
        faces = mesh ? mesh->FaceCount() : -1;
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_QualityMeshTrimmed30)->Unit(benchmark::kMillisecond);

std::unique_ptr<ON_Mesh> BigSphere() {
    ON_MeshParameters mp;
    mp.m_grid_min_count = 50000;  // quads; about 100k triangles
    return std::unique_ptr<ON_Mesh>(Sphere(2.0)->CreateMesh(mp));
}

std::vector<ON_3dPoint> NearPoints(int n) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<ON_3dPoint> points;
    while (static_cast<int>(points.size()) < n) {
        ON_3dVector d(unit(rng), unit(rng), unit(rng));
        if (d.Unitize()) points.push_back(ON_3dPoint::Origin + d * (2.0 + 0.3 * unit(rng)));
    }
    return points;
}

void BM_MeshClosestPoint100k(benchmark::State& state) {
    const auto mesh = BigSphere();
    (void)mesh->MeshTree();  // made once, as a cached mesh keeps it
    const std::vector<ON_3dPoint> points = NearPoints(1024);
    size_t k = 0;
    for (auto _ : state) {
        ON_MESH_POINT mp;
        benchmark::DoNotOptimize(mesh->GetClosestPoint(points[k++ % points.size()], &mp));
    }
    state.counters["triangles"] = 2.0 * mesh->QuadCount() + mesh->TriangleCount();
}
BENCHMARK(BM_MeshClosestPoint100k)->Unit(benchmark::kMicrosecond);

void BM_MeshLineEvents100k(benchmark::State& state) {
    const auto mesh = BigSphere();
    const ON_MeshTree* tree = mesh->MeshTree();
    const std::vector<ON_3dPoint> points = NearPoints(1024);
    size_t k = 0;
    for (auto _ : state) {
        const ON_3dPoint& p = points[k++ % points.size()];
        ON_SimpleArray<ON_CMX_EVENT> events;
        benchmark::DoNotOptimize(
            tree->IntersectLine(ON_Line(ON_3dPoint::Origin - ON_3dVector(p) * 2.0, p + ON_3dVector(p)), events));
    }
}
BENCHMARK(BM_MeshLineEvents100k)->Unit(benchmark::kMicrosecond);

void BM_MeshTreeBuild100k(benchmark::State& state) {
    const auto mesh = BigSphere();
    for (auto _ : state) {
        ON_MeshTree tree(*mesh);
        benchmark::DoNotOptimize(&tree);
    }
}
BENCHMARK(BM_MeshTreeBuild100k)->Unit(benchmark::kMillisecond);

}  // namespace
