// Benchmarks of the curve connection operator: chaining and joining picked edges.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/support/path_edges.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/cylinder_strip.h"

namespace {

std::vector<KAM_Curve3d_ptr> Edges(int n) { return chain_bench::PathEdges(n, 7); }

// Fresh copies for every run: the operator reverses and re-domains its inputs.
void ChainCurves(benchmark::State& state) {
    const std::vector<KAM_Curve3d_ptr> edges = Edges(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        KAM_CurveConnectOperator op;
        for (const KAM_Curve3d_ptr& edge : edges) op.m_inputCurves.Append(KAM_Curve3d_ptr(edge->Duplicate()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(op.Connect());
    }
}
BENCHMARK(ChainCurves)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void ChainStrips(benchmark::State& state) {
    const std::vector<KAM_Curve3d_ptr> edges = Edges(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        KAM_CurveConnectOperator op;
        for (const KAM_Curve3d_ptr& edge : edges)
            op.m_inputStrips.Append(
                KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(KAM_Curve3d_ptr(edge->Duplicate()), KAM_Point3d(0, 0, 1))));
        state.ResumeTiming();
        benchmark::DoNotOptimize(op.Connect());
    }
}
BENCHMARK(ChainStrips)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
