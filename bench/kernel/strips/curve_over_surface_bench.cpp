// Benchmarks of KAM_CurveOverSurface: one evaluation with derivatives, and the foot-point computation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_over_surface.h"

namespace {

// A bicubic 10 x 10 net over [0, 1]^2 with wavy heights, spanning [0, 9]^2 in x and y.
KAM_Surface_ptr WavySurface() {
    constexpr int kCount = 10;
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, kCount, kCount, false);
    (void)s->Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    (void)s->Knots(1).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j)
            (void)s->SetCV(i, j, KAM_Point3d(i, j, std::sin(0.7 * i) * std::cos(0.5 * j)));  // indices in range
    return KAM_Surface_ptr(s);
}

// A curve above the surface: a cubic, or with points = 100 a polyline whose 100 vertices are its samples.
KAM_Curve3d_ptr CurveAbove(int points) {
    const int degree = points == 100 ? 1 : 3;
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(degree, points, false);
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    for (int i = 0; i < points; ++i) {
        const double s = double(i) / (points - 1);
        (void)c->SetCV(i, KAM_Point3d(0.5 + 8 * s, 1 + 6 * s + std::sin(6 * s), 1.5 + 0.3 * std::cos(5 * s)));
    }
    return KAM_Curve3d_ptr(c);
}

const KAM_Point3d kNormal(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);

// One evaluation with derivatives to order 2; range 0 projects along the normal, 1 along a direction.
void CurveOverSurfaceEvaluate(benchmark::State& state) {
    const KAM_Point3d direction = state.range(0) ? KAM_Point3d(0.1, 0.2, -1) : kNormal;
    KAM_CurveOverSurface over(CurveAbove(8), WavySurface(), direction, nullptr, KAM_UNSET_VALUE, 10.0);
    if (!over.IsValid()) state.SkipWithError("the curve does not lie over the surface");
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> t(256);
    for (double& x : t) x = unit(rng);
    double values[9];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(over.Evaluate(t[i++ & 255], values, 2, 0));
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(CurveOverSurfaceEvaluate)->Arg(0)->Arg(1);

// The foot points of a 100-sample curve, through the constructor that computes them.
void CurveOverSurfaceFootPoints(benchmark::State& state) {
    const KAM_Point3d direction = state.range(0) ? KAM_Point3d(0.1, 0.2, -1) : kNormal;
    const KAM_Curve3d_ptr curve = CurveAbove(100);
    const KAM_Surface_ptr surface = WavySurface();
    for (auto _ : state) {
        KAM_CurveOverSurface over(curve, surface, direction, nullptr, KAM_UNSET_VALUE, 10.0);
        benchmark::DoNotOptimize(over.IsValid());
    }
}
BENCHMARK(CurveOverSurfaceFootPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
