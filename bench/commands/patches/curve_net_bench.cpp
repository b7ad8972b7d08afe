// What a Surfaces From Curve Net step computes before its patches: the curves split at their
// crossings, the graph, pruning and the chosen holes, on grids of straight cubics.
#include <benchmark/benchmark.h>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/curve_network_graph.h"

namespace {

KAM_Curve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) {
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(4);
    (void)K.Allocate();
    (void)K.SetUniformKnots(KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    for (double f : {0.0, 0.2, 0.7, 1.0}) points.Append(a + f * (b - a));
    KAM_Curve3d_ptr line;
    line = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr));
    return line;
}

// n lines crossed by n others, ends on the outer crossings: (n - 1)^2 cells.
KAM_ObjectArray<KAM_Curve3d_ptr> Grid(int n) {
    KAM_ObjectArray<KAM_Curve3d_ptr> curves(2 * n);
    for (int i = 0; i < n; ++i) curves.Append(Line({0, double(i), 0}, {double(n - 1), double(i), 0}));
    for (int i = 0; i < n; ++i) curves.Append(Line({double(i), 0, 0}, {double(i), double(n - 1), 0}));
    return curves;
}

void RunNet(benchmark::State& state, int n, int size) {
    const KAM_ObjectArray<KAM_Curve3d_ptr> input = Grid(n);
    int holeCount = 0;
    for (auto _ : state) {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves = input;
        if (!SplitCurvesAtIntersections(curves, 0.1)) state.SkipWithError("split failed");
        KAM_CurveNetworkGraph graph;
        if (!BuildCurveNetworkGraph(curves, graph, 0.1)) state.SkipWithError("graph failed");
        graph.PruneDanglingEdges();
        KAM_ObjectArray<KAM_CurveNetworkHole> holes;
        (void)SelectCurveNetworkHoles(graph, holes, {}, size);
        AddClosedCurveHoles(graph, holes);
        holeCount = holes.GetCount();
        benchmark::DoNotOptimize(holeCount);
    }
    state.counters["holes"] = holeCount;
}

// state.range(0) curves in all, as a square grid, at the default size 6.
void BM_CurveNetHoles(benchmark::State& state) { RunNet(state, int(state.range(0)) / 2, 6); }
BENCHMARK(BM_CurveNetHoles)->Arg(30)->Unit(benchmark::kMillisecond);

// Large nets: n x n lines at a maximal hole size.
void BM_CurveNetGrid(benchmark::State& state) { RunNet(state, int(state.range(0)), int(state.range(1))); }
BENCHMARK(BM_CurveNetGrid)->Args({100, 8})->Args({10, 16})->Args({6, 32})->Unit(benchmark::kMillisecond);

}  // namespace
