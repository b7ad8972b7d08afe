// Benchmark of the multi-sided star patch: a hexagonal hole in a wavy bicubic with curvature strips
// and curvature seams at the least degree, and the same with tangent seams.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/multi_sided_patch.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

KAM_ArrayHolder<KAM_Strip_ptr> HexagonalHole(int sides) {
    KAM_NurbsSurface_ptr surface;
    surface = new KAM_NurbsSurface(3, 3, 6, 6, false);
    (void)surface->Knots(0).SetUniformKnots(KAM_Interval(-2, 2));  // fixture data the program builds itself
    (void)surface->Knots(1).SetUniformKnots(KAM_Interval(-2, 2));  // fixture data the program builds itself
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double x = -2 + 0.8 * i, y = -2 + 0.8 * j;
            surface->SetCV(i, j, KAM_Point3d(x, y, 0.3 * std::sin(1.3 * x + 0.4) * std::cos(0.9 * y - 0.2)));
        }
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
    for (int k = 0; k < sides; ++k) {
        const double a0 = 0.1 + KAM_TWO_PI * k / sides, a1 = 0.1 + KAM_TWO_PI * (k + 1) / sides;
        KAM_Array<KAM_Point2d> points;
        points.Append(KAM_Point2d(0.8 * std::cos(a0), 0.8 * std::sin(a0)));
        points.Append(KAM_Point2d(0.8 * std::cos(a1), 0.8 * std::sin(a1)));
        KAM_Curve2d_ptr line;
        line = new KAM_NurbsCurve2d(KAM_KnotVector(1, KAM_Interval(0, 1)), &points, nullptr);
        const KAM_CurveOnSurface_ptr curve =
            KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(line, KAM_Surface_ptr(surface), false, false));
        const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(curve));
        strip->SetActiveOrder(2);
        (void)strip->Prepare();  // fixture data the program builds itself
        strips.Append(strip);
    }
    return strips;
}

void StarPatch(benchmark::State& state) {
    const int sides = int(state.range(0)), seam = int(state.range(1));
    const KAM_ArrayHolder<KAM_Strip_ptr> strips = HexagonalHole(sides);
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    KAM_ObjectArray<KAM_Surface_ptr> result;
    for (auto _ : state) {
        const bool ok = CreateMultiSidedPatch(strips, KAM_UNSET_POINT, KAM_UNSET_POINT, references, result, 0, false,
                                              seam, false, 1.0);
        if (!ok) state.SkipWithError("patch failed");
        benchmark::DoNotOptimize(result.GetCount());
    }
}
BENCHMARK(StarPatch)->Args({6, 2})->Args({6, 1})->Args({5, 2})->Unit(benchmark::kMillisecond);

}  // namespace
