// Region growth and the region mesh on meshes of 10^4 to 10^5 faces: the growth's cost follows the
// region, not the mesh (a flag per face replaces the searches of the region list).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "commands/selection/mesh_subset_creator.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/commands/selection/mesh_fixtures.h"

namespace {

// A grid of about `faces` triangles whose first `flat` columns are flat and the rest folded up by 30
// degrees, so that the region of a flat face at 5 degrees is the flat part.
std::unique_ptr<KAM_MeshSubsetCreatorOpImpl> Worker(int faces, double flatShare) {
    const int n = static_cast<int>(std::sqrt(faces / 2.0));
    const double fold = n * flatShare;
    const ON_Mesh m =
        region_fixtures::Grid(n, n, [fold](double x, double) { return x <= fold ? 0.0 : (x - fold) * 0.577; });
    auto w = std::make_unique<KAM_MeshSubsetCreatorOpImpl>();
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_Mesh(m));
    w->m_InputObjects.Append(f);
    w->m_GrowAngleTolerance = 5 * region_fixtures::kPi / 180;
    w->m_AngleTolerance = w->m_GrowAngleTolerance;
    return w;
}

// The whole mesh is the region: 10^4 to 10^5 faces.
void BM_RegionGrowth(benchmark::State& state) {
    auto w = Worker(static_cast<int>(state.range(0)), 1.0);
    KAM_Array<int> region(10);
    w->CollectRegionFaces(region, 0);  // the topology, made once per mesh
    for (auto _ : state) {
        w->CollectRegionFaces(region, 0);
        benchmark::DoNotOptimize(region.GetData());
    }
    state.SetComplexityN(region.GetCount());
    state.counters["region"] = region.GetCount();
}
BENCHMARK(BM_RegionGrowth)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One mesh of 10^5 faces, regions of a tenth to all of it.
void BM_RegionGrowthInLargeMesh(benchmark::State& state) {
    auto w = Worker(100000, static_cast<double>(state.range(0)) / 100.0);
    KAM_Array<int> region(10);
    w->CollectRegionFaces(region, 0);
    for (auto _ : state) {
        w->CollectRegionFaces(region, 0);
        benchmark::DoNotOptimize(region.GetData());
    }
    state.SetComplexityN(region.GetCount());
    state.counters["region"] = region.GetCount();
}
BENCHMARK(BM_RegionGrowthInLargeMesh)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_BuildRegionMesh(benchmark::State& state) {
    auto w = Worker(static_cast<int>(state.range(0)), 1.0);
    KAM_Array<int> region(10);
    w->CollectRegionFaces(region, 0);
    for (auto _ : state) {
        std::unique_ptr<ON_Mesh> mesh(w->BuildRegionMesh(region));
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetComplexityN(region.GetCount());
}
BENCHMARK(BM_BuildRegionMesh)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
