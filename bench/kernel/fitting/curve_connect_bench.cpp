// Growth of curve chaining: n shuffled edges of one tangent-continuous path chained (and joined) by the
// connection operator, which should cost in proportion to n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// n cubic Bezier edges along a wavy path, shuffled and every third reversed.
std::vector<KAM_Curve3d_ptr> PathEdges(int n) {
    auto point = [](double s) { return KAM_Point3d(s, std::sin(0.7 * s), 0.3 * std::cos(0.4 * s)); };
    auto tangent = [](double s) { return KAM_Point3d(1.0, 0.7 * std::cos(0.7 * s), -0.12 * std::sin(0.4 * s)); };
    std::vector<KAM_Curve3d_ptr> edges;
    for (int i = 0; i < n; ++i) {
        KAM_Array<KAM_Point3d> cvs;
        cvs.Append(point(i));
        cvs.Append(point(i) + tangent(i) * (1.0 / 3));
        cvs.Append(point(i + 1) - tangent(i + 1) * (1.0 / 3));
        cvs.Append(point(i + 1));
        KAM_Curve3d_ptr edge;
        edge = new KAM_NurbsCurve3d(KAM_KnotVector(3, KAM_Interval(0, 1)), &cvs, nullptr);
        if (i % 3 == 0) (void)edge->Reverse();  // a cubic Bezier always reverses
        edges.push_back(edge);
    }
    std::mt19937 rng(11);
    std::shuffle(edges.begin(), edges.end(), rng);
    return edges;
}

// Fresh copies for every run: the operator reverses and re-domains its inputs.
void Chain(benchmark::State& state, bool join) {
    const int n = int(state.range(0));
    const std::vector<KAM_Curve3d_ptr> edges = PathEdges(n);
    for (auto _ : state) {
        state.PauseTiming();
        KAM_CurveConnectOperator op;
        op.m_joinChains = join;
        for (const KAM_Curve3d_ptr& edge : edges) op.m_inputCurves.Append(KAM_Curve3d_ptr(edge->Duplicate()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(op.Connect());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ChainAndJoinEdges(benchmark::State& s) { Chain(s, true); }
void BM_ChainEdgesOnly(benchmark::State& s) { Chain(s, false); }
BENCHMARK(BM_ChainAndJoinEdges)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainEdgesOnly)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
