// Split-loop patches per hole: a drop-shaped hole with one corner in a wavy bicubic, strip order 4.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/queries/curve_on_surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/split_loop_patch.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "bench/kernel/patches/loop_patch_bench_fixtures.h"

namespace {

using loop_patch_bench::Bicubic;
using loop_patch_bench::Knots;

// A clamped cubic loop round (1.5, 1.5) that leaves and re-enters its start at 60 degrees, turning
// towards the hole there (a convex corner).
KAM_Strip_ptr DropStrip(const KAM_Surface_ptr& surface) {
    const double pi = 3.14159265358979323846, half = -pi / 6, a = 0.6;
    KAM_Array<KAM_Point2d> cvs;
    const KAM_Point2d corner(1.5 + a, 1.5);
    cvs.Append(corner);
    cvs.Append(
        KAM_Point2d(corner.x + 0.35 * a * std::cos(pi / 2 - half), corner.y + 0.35 * a * std::sin(pi / 2 - half)));
    for (int k = 1; k <= 5; ++k)
        cvs.Append(KAM_Point2d(1.5 + a * std::cos(pi * k / 3), 1.5 + a * std::sin(pi * k / 3)));
    cvs.Append(
        KAM_Point2d(corner.x - 0.35 * a * std::cos(pi / 2 + half), corner.y - 0.35 * a * std::sin(pi / 2 + half)));
    cvs.Append(corner);
    const double k[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6};
    const KAM_Curve2d_ptr curve = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, k, 11), &cvs, nullptr));
    const KAM_CurveOnSurface_ptr cos =
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false));
    KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
    (void)strip->Prepare();  // a valid curve on surface
    return strip;
}

void BM_SplitLoopPatches(benchmark::State& state) {
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    strips.Append(DropStrip(Bicubic()));
    KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    KAM_Surface_ptr corner;
    KAM_TriangleSurface_ptr first, second;
    const int degree = int(state.range(0));
    for (auto _ : state) {
        const bool ok = CreateSplitLoopPatches(strips, KAM_UNSET_POINT, KAM_UNSET_POINT, references, corner, first,
                                               second, degree, false, 1.0);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SplitLoopPatches)->Arg(0)->Arg(9)->Arg(17)->Unit(benchmark::kMillisecond);

}  // namespace
