// Matching diagnoses on the paths a matching command repeats after every step: a surface-edge
// diagnosis at 50 samples along a 10-span bicubic edge, the multi-surface diagnosis against 1, 4 and
// 16 references, and a curve-end diagnosis to G4.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/geometry/curve_matching_diag.h"
#include "analysis/geometry/surf2mult_surf_matching_diag.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

constexpr int kSpans = 10;

double Lift(double x, double y) { return 0.2 * std::sin(1.7 * x) + 0.1 * y * y; }

// A bicubic of kSpans spans along x in [x0, x1], one span across y from 0 to side (rows 0..3); the
// row at y = 0 is shared by both sides of the edge.
ON_NurbsSurface* Side(double x0, double x1, double side, double offset) {
    const int n = kSpans + 3;
    auto* s = new ON_NurbsSurface(3, false, 4, 4, n, 4);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / kSpans);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = x0 + (x1 - x0) * i / (n - 1), y = side * j / 3.0;
            (void)s->SetCV(i, j, ON_3dPoint(x, y, Lift(x, y) + (j ? offset * j : 0.0)));
        }
    return s;
}

// The edge v = 0 with its exact space curve (the row of control points).
ON_CurveOnSurface* Edge(ON_NurbsSurface* s) {
    auto* c2 = new ON_NurbsCurve(2, false, 2, 2);
    const ON_Interval u = s->Domain(0);
    (void)c2->SetKnot(0, u.Min());
    (void)c2->SetKnot(1, u.Max());
    (void)c2->SetCV(0, ON_3dPoint(u.Min(), 0, 0));
    (void)c2->SetCV(1, ON_3dPoint(u.Max(), 0, 0));
    const int n = s->CVCount(0);
    auto* c3 = new ON_NurbsCurve(3, false, 4, n);
    (void)c3->MakeClampedUniformKnotVector(1.0 / kSpans);
    for (int i = 0; i < n; ++i) {
        ON_3dPoint p;
        (void)s->GetCV(i, 0, p);
        (void)c3->SetCV(i, p);
    }
    return new ON_CurveOnSurface(c2, c3, s);
}

void BM_SurfaceEdgeDiagnosis50(benchmark::State& state) {
    std::unique_ptr<ON_CurveOnSurface> edge(Edge(Side(0, 4, -1, 0.0)));
    std::unique_ptr<ON_CurveOnSurface> neighbour(Edge(Side(0, 4, 1, 0.01)));
    const int bits = kMatchingPosition | kMatchingTangency | kMatchingCurvature | kMatchingFlow | kMatchingG4;
    for (auto _ : state) {
        KAM_ON_Surf2SurfMatchingDiag d(edge.get(), neighbour.get(), false, false);
        benchmark::DoNotOptimize(d.Evaluate(50, bits));
    }
}
BENCHMARK(BM_SurfaceEdgeDiagnosis50)->Unit(benchmark::kMillisecond);

void BM_MultiSurfaceDiagnosis50(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<ON_CurveOnSurface> edge(Edge(Side(0, 4, -1, 0.0)));
    std::vector<std::unique_ptr<ON_CurveOnSurface>> refs;
    std::vector<const ON_CurveOnSurface*> raw;
    for (int i = 0; i < count; ++i) {
        refs.emplace_back(Edge(Side(4.0 * i / count, 4.0 * (i + 1) / count, 1, 0.01)));
        raw.push_back(refs.back().get());
    }
    for (auto _ : state) {
        KAM_ON_Surf2MultSurfMatchingDiag d(edge.get(), count, raw.data());
        benchmark::DoNotOptimize(d.Evaluate(50, kMatchingPosition | kMatchingTangency | kMatchingCurvature));
    }
}
BENCHMARK(BM_MultiSurfaceDiagnosis50)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_CurveEndDiagnosisG0ToG4(benchmark::State& state) {
    std::unique_ptr<ON_CurveOnSurface> edge(Edge(Side(0, 4, -1, 0.0)));
    std::unique_ptr<ON_CurveOnSurface> other(Edge(Side(4, 8, -1, 0.0)));
    const ON_Curve* a = edge->m_c3;
    const ON_Curve* b = other->m_c3;
    for (auto _ : state) {
        KAM_ON_Curve2CurveMatchingDiag d(a, b, a->Domain().Max(), b->Domain().Min());
        double v = 0;
        benchmark::DoNotOptimize(d.GetPositionDeviation(v));
        benchmark::DoNotOptimize(d.GetTangentDeviation(v));
        benchmark::DoNotOptimize(d.GetCurvatureDeviation(v));
        benchmark::DoNotOptimize(d.GetFlowDeviation(v));
        benchmark::DoNotOptimize(d.GetSpeedDeviation(v));
    }
}
BENCHMARK(BM_CurveEndDiagnosisG0ToG4)->Unit(benchmark::kMicrosecond);

}  // namespace
