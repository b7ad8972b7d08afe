// Benchmarks of the curve connection operator: chaining and joining picked edges.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/cylinder_strip.h"

namespace {

// n tangent-continuous cubic Bezier edges along a wavy path, shuffled and every third reversed.
std::vector<KAM_Curve3d_ptr> Edges(int n) {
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
    std::mt19937 rng(7);
    std::shuffle(edges.begin(), edges.end(), rng);
    return edges;
}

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
