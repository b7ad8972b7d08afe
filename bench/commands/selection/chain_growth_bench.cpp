// The surface chain over grids of unit squares (20 x 20 and 25 x 20): the neighbour table made once per
// command run, and one growth from a corner over the whole grid with its highlight built alongside.
#include <benchmark/benchmark.h>

#include "commands/selection/topological_selection.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

ON_NurbsSurface Square(double x, double y) {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    (void)s.MakeClampedUniformKnotVector(0);
    (void)s.MakeClampedUniformKnotVector(1);
    (void)s.SetCV(0, 0, ON_3dPoint(x, y, 0));
    (void)s.SetCV(1, 0, ON_3dPoint(x + 1, y, 0));
    (void)s.SetCV(0, 1, ON_3dPoint(x, y + 1, 0));
    (void)s.SetCV(1, 1, ON_3dPoint(x + 1, y + 1, 0));
    return s;
}

// A document of n squares, 20 to a row; the first is the seed.
struct Grid {
    KAM_FeatureList seeds{10};
    explicit Grid(int n) {
        CRhinoDoc* doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        for (int k = 0; k < n; ++k) {
            CRhinoObject* o = doc->AddSurfaceObject(Square(k % 20, k / 20));
            if (k == 0) seeds.Append(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
        }
    }
    ~Grid() {
        seeds.Empty();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
};

void BM_NeighbourTable(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KAM_TopologicalSelectionOpImpl_ptr impl =
            KAM_TopologicalSelectionOpImpl_ptr::Adopt(new KAM_TopologicalSelectionOpImpl);
        benchmark::DoNotOptimize(impl->Prepare());
    }
}
BENCHMARK(BM_NeighbourTable)->Arg(400)->Arg(500)->Unit(benchmark::kMillisecond);

// Position and tangency with average normals, the highlight shaded.
void BM_ChainGrowth(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    KAM_TopologicalSelectionOpImpl_ptr impl =
        KAM_TopologicalSelectionOpImpl_ptr::Adopt(new KAM_TopologicalSelectionOpImpl);
    impl->m_checkTangency = true;
    impl->m_checkAverageNormals = true;
    impl->m_numberOfPoints = 10;
    (void)impl->Prepare();
    int members = 0;
    for (auto _ : state) members = impl->Execute(grid.seeds);
    state.counters["members"] = members;
    impl.Reset();
}
BENCHMARK(BM_ChainGrowth)->Arg(400)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
