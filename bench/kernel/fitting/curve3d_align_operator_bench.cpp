// Benchmark of KAM_Curve3dAlignOperator::Align: both ends of a quintic aligned to records, by order and spread.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/fitting/curve3d_align_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

// A quintic on uniform clamped knots with `count` control points along a wavy space curve.
KAM_NurbsCurve3d_ptr MakeCurve(int count) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= count - 5; ++i) breaks.Append(i);
    const KAM_KnotVector knots(5, breaks, false);
    KAM_Array<KAM_Point3d> points;
    for (int i = 0; i < count; ++i) {
        const double s = double(i) / (count - 1);
        points.Append({std::cos(3.0 * s), std::sin(2.0 * s), 0.3 * std::sin(7.0 * s)});
    }
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &points, nullptr));
}

// Ends pulled towards a helix: point, derivatives and curvature all differ from the curve's own.
KAM_CurveDerivatives HelixRecord(const KAM_Point3d& at, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return KAM_CurveDerivatives(at + KAM_Point3d(0.05, -0.02, 0.03), {-s, c, 0.4}, {-c, -s, 0}, {s, -c, 0}, {c, s, 0});
}

void BM_AlignCurveEnds(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)), order = static_cast<int>(state.range(1));
    const double blend = state.range(2) ? 0.5 : 0.0;
    const KAM_NurbsCurve3d_ptr curve = MakeCurve(count);
    KAM_Curve3dAlignOperator op;
    op.m_curve = curve;
    op.m_blendFactor = blend;
    const KAM_Interval d = curve->Domain();
    const KAM_CurveDerivatives targets[2] = {HelixRecord(curve->PointAt(d.Min(), 0), 0.3),
                                             HelixRecord(curve->PointAt(d.Max(), 0), 2.0)};
    for (int e = 0; e < 2; ++e) {
        op.m_continuity[e] = order;
        op.m_targetDerivatives[e] = targets[e];
    }
    if (!op.Align()) {
        state.SkipWithError("the alignment failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(op.Align());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AlignCurveEnds)
    ->ArgNames({"points", "order", "spread"})
    ->Args({12, 2, 0})
    ->Args({12, 4, 0})
    ->Args({12, 4, 1})
    ->Args({64, 2, 0})
    ->Args({64, 4, 1})
    ->Args({256, 4, 1});

}  // namespace
