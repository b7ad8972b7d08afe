// Growth of curve chaining: n shuffled edges of one tangent-continuous path chained (and joined) by the
// connection operator, which should cost in proportion to n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/support/path_edges.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

std::vector<KAM_Curve3d_ptr> PathEdges(int n) { return chain_bench::PathEdges(n, 11); }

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
