// Benchmark of KAM_ProfileSurface guide tracking along a reference surface: a bump slid across the
// ground to meet (16) or come nearest (17) a guide beside the rail; point and Su.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/fitting/profile_surface.h"

namespace {

KAM_NurbsCurve3d_ptr Polygon(int degree, const KAM_Point3d* points, int count, double length) {
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(degree, count, false);
    (void)c->Engine().Knots().SetUniformKnots(KAM_Interval(0, length));  // fixture data the benchmark builds itself
    for (int i = 0; i < count; ++i) (void)c->SetCV(i, points[i]);
    return c;
}

void BM_ProfileSurfaceDerivedEvaluate(benchmark::State& state) {
    KAM_NurbsSurface_ptr ground;
    ground = new KAM_NurbsSurface(1, 1, 2, 2, false);
    (void)ground->Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    (void)ground->Knots(1).SetUniformKnots(KAM_Interval(0, 1));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)ground->SetCV(i, j, KAM_Point3d(-6.0 + 12.0 * i, -6.0 + 12.0 * j, 0));
    const KAM_Point3d railPoints[2] = {{0, -2, 0}, {0, 2, 0}};
    const KAM_Point3d bumpPoints[3] = {{-0.5, -2, 0.1}, {0, -2, 1.4}, {0.5, -2, 0.1}};
    const double height = state.range(0) == KAM_ProfileSurface::kSlideAlongRail ? 0.5 : 1.6;
    KAM_Point3d guidePoints[7];
    for (int i = 0; i < 7; ++i)
        guidePoints[i] = KAM_Point3d(1.2 + 0.25 * std::sin(1.7 * i), -2.6 + 5.2 * i / 6.0, height);
    KAM_ProfileSurface surface;
    surface.SetRail(KAM_Curve3d_ptr(Polygon(1, railPoints, 2, 1)));
    surface.AddProfile(KAM_Curve3d_ptr(Polygon(2, bumpPoints, 3, 1)), 0.0);
    KAM_ObjectArray<KAM_Surface_ptr> references;
    references.Append(KAM_Surface_ptr(ground));
    surface.SetReferenceSurfaces(references);
    surface.SetGuide(KAM_Curve3d_ptr(Polygon(3, guidePoints, 7, 4)));
    surface.SetFrameMode(int(state.range(0)));
    double values[3 * 3];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(surface.Evaluate(0.03 + 0.94 * i / 15.0, 0.5, values, 1, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ProfileSurfaceDerivedEvaluate)
    ->Arg(KAM_ProfileSurface::kSlideAlongRail)
    ->Arg(KAM_ProfileSurface::kSlideContactAlongRail);

}  // namespace
