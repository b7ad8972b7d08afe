// Closed-loop patch per hole: an elliptic hole in a wavy bicubic, strip order 4 (c = 2).
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/queries/curve_on_surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/closed_loop_patch.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "bench/kernel/patches/loop_patch_bench_fixtures.h"

namespace {

using loop_patch_bench::Bicubic;
using loop_patch_bench::Knots;

KAM_Strip_ptr EllipseStrip(const KAM_Surface_ptr& surface) {
    const double h = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    KAM_Array<KAM_Point2d> cvs;
    KAM_Array<double> w;
    for (int i = 0; i < 9; ++i) {
        cvs.Append(KAM_Point2d(1.5 + 0.7 * px[i], 1.4 + 0.5 * py[i]));
        w.Append(i % 2 == 1 ? h : 1.0);
    }
    const double k[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const KAM_Curve2d_ptr curve = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(2, k, 10), &cvs, &w));
    const KAM_CurveOnSurface_ptr cos =
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false));
    KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
    (void)strip->Prepare();  // a valid curve on surface
    return strip;
}

void BM_ClosedLoopPatch(benchmark::State& state) {
    const KAM_Strip_ptr strip = EllipseStrip(Bicubic());
    const KAM_Point3d unset[4] = {KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT, KAM_UNSET_POINT};
    KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    KAM_ArrayHolder<KAM_Surface_ptr> result;
    const int degree = int(state.range(0));
    for (auto _ : state) {
        const bool ok = CreateClosedLoopPatch(strip, unset, unset, references, result, degree, 1.0, false);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ClosedLoopPatch)->Arg(0)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace
