// Benchmark of the two-sided patch: a lens hole on a bicubic surface, by continuity order.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/two_sided_patch.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

KAM_Surface_ptr Bicubic() {
    auto* s = new KAM_NurbsSurface(3, 3, 6, 6, false);
    (void)s->Knots(0).SetUniformKnots(KAM_Interval(0, 3));  // fixture data the program builds itself
    (void)s->Knots(1).SetUniformKnots(KAM_Interval(0, 3));  // fixture data the program builds itself
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            // Fixture data the benchmark builds itself.
            (void)s->SetCV(i, j, KAM_Point3d(i * 0.6, j * 0.6, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)));
    return KAM_Surface_ptr::Adopt(s);
}

// One side of the lens: a cubic arc of the parameter plane on the surface.
KAM_Strip_ptr Side(const KAM_Surface_ptr& surface, const KAM_Point2d (&p)[4], int order) {
    KAM_Array<KAM_Point2d> cvs;
    for (const KAM_Point2d& q : p) cvs.Append(q);
    const KAM_Curve2d_ptr curve =
        KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(KAM_KnotVector(3, KAM_Interval(0, 1)), &cvs, nullptr));
    const KAM_CurveOnSurface_ptr cos =
        KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false));
    KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(cos));
    (void)strip->Prepare();  // checked once below through the patch itself
    strip->SetActiveOrder(order);
    return strip;
}

// The whole patch construction for one hole, continuity order c = the argument.
void BM_CreateTwoSidedPatch(benchmark::State& state) {
    const int c = int(state.range(0));
    const KAM_Surface_ptr surface = Bicubic();
    const KAM_Point2d lower[4] = {{0.6, 1.4}, {1.0, 0.85}, {2.0, 0.85}, {2.4, 1.4}};
    const KAM_Point2d upper[4] = {{2.4, 1.4}, {2.0, 2.1}, {1.0, 2.1}, {0.6, 1.4}};
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
    strips.Append(Side(surface, lower, c));
    strips.Append(Side(surface, upper, c));
    const KAM_Point3d none[2] = {KAM_UNSET_POINT, KAM_UNSET_POINT};
    const KAM_ArrayHolder<KAM_Geometry3d_ptr> references;
    KAM_ArrayHolder<KAM_Surface_ptr> results;
    if (!CreateTwoSidedPatch(strips, none, none, references, results, 0, false, 1.0))
        state.SkipWithError("the patch is not made");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CreateTwoSidedPatch(strips, none, none, references, results, 0, false, 1.0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreateTwoSidedPatch)->DenseRange(0, 2, 1)->Unit(benchmark::kMillisecond);

}  // namespace
