// A whole Surfaces From Curve Net step: the graph and holes of a grid of straight cubics and the
// patches that fill them, as the operator builds them.
#include <benchmark/benchmark.h>

#include "commands/patches/surfaces_from_curve_net_operator.h"
#include "document/wrappers/feature_converter.h"
#include "platform/rhino/rhino_app.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

KAM_FeatureObj_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) {
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(4);
    (void)K.Allocate();
    (void)K.SetUniformKnots(KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    for (double f : {0.0, 0.2, 0.7, 1.0}) points.Append(a + f * (b - a));
    KAM_Geometry_ptr g;
    g = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr));
    return CreateFeatureFromGeometry(g);
}

KAM_FeatureList Grid(int n) {
    KAM_FeatureList features;
    for (int i = 0; i < n; ++i) features.Append(Line({0, double(i), 0}, {double(n - 1), double(i), 0}));
    for (int i = 0; i < n; ++i) features.Append(Line({double(i), 0, 0}, {double(i), double(n - 1), 0}));
    return features;
}

// A document and the feature converter, so that curves become features as in a command's run.
struct ConverterScope {
    ConverterScope() {
        (void)RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    ~ConverterScope() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
};

void RunSurfaces(benchmark::State& state, int n, int size) {
    const ConverterScope scope;
    const KAM_FeatureList input = Grid(n);
    KAM_SurfacesFromCurveNetOperator op;
    const KAM_ObjectArray<KAM_Geometry3d_ptr> none;
    int count = 0;
    for (auto _ : state) {
        KAM_FeatureList results;
        if (!op.BuildSurfaces(input, results, size, 0.1, none)) state.SkipWithError("no net");
        count = results.GetCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["surfaces"] = count;
}

// state.range(0) curves as a square grid at the default size 6, patches included.
void BM_CurveNetSurfaces(benchmark::State& state) { RunSurfaces(state, int(state.range(0)) / 2, 6); }
BENCHMARK(BM_CurveNetSurfaces)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
