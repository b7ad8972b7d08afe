// Benchmark of the multi-blend creator: ten polygonal holes of three to six sides cut from one
// wavy bicubic, all passed at once, with tangent or curvature boundaries.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/queries/curve_on_surface.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/creators/multi_blend_creator.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

KAM_NurbsSurface_ptr WavySurface() {
    const KAM_NurbsSurface_ptr surface = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 3, 14, 6, false));
    (void)surface->Knots(0).SetUniformKnots(KAM_Interval(0, 10));  // fixture data the program builds itself
    (void)surface->Knots(1).SetUniformKnots(KAM_Interval(0, 4));   // fixture data the program builds itself
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 6; ++j) {
            const double x = 10.0 * i / 13, y = 4.0 * j / 5;
            surface->SetCV(i, j, KAM_Point3d(x, y, 0.3 * std::sin(1.3 * x + 0.4) * std::cos(0.9 * y - 0.2)));
        }
    return surface;
}

// Ten holes, strips given hole after hole.
void AddHoles(const KAM_NurbsSurface_ptr& surface, int order, KAM_ObjectArray<KAM_Strip_ptr>& strips) {
    const int sides[10] = {3, 4, 5, 6, 4, 3, 5, 6, 4, 5};
    for (int h = 0; h < 10; ++h) {
        const double cx = 1.0 + 2.0 * (h % 5), cy = h < 5 ? 1.0 : 3.0;
        const int n = sides[h];
        for (int k = 0; k < n; ++k) {
            const double a0 = 0.3 + KAM_TWO_PI * k / n, a1 = 0.3 + KAM_TWO_PI * (k + 1) / n;
            KAM_Array<KAM_Point2d> points;
            points.Append(KAM_Point2d(cx + 0.6 * std::cos(a0), cy + 0.6 * std::sin(a0)));
            points.Append(KAM_Point2d(cx + 0.6 * std::cos(a1), cy + 0.6 * std::sin(a1)));
            const KAM_Curve2d_ptr line =
                KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(KAM_KnotVector(1, KAM_Interval(0, 1)), &points, nullptr));
            const KAM_CurveOnSurface_ptr curve =
                KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(line, KAM_Surface_ptr(surface), false, false));
            const KAM_Strip_ptr strip = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(curve));
            (void)strip->Prepare();  // fixture data the program builds itself
            strip->SetActiveOrder(order);
            strips.Append(strip);
        }
    }
}

void MultiBlendTenHoles(benchmark::State& state) {
    const int order = int(state.range(0));
    const KAM_NurbsSurface_ptr surface = WavySurface();
    for (auto _ : state) {
        // Create reorients and reparametrises its input: fresh strips every round.
        state.PauseTiming();
        KAM_MultiBlendCreator creator;
        AddHoles(surface, order, creator.m_inputStrips);
        state.ResumeTiming();
        // Every hole filled: one surface per side, one for a single four-sided patch.
        if (!creator.Create() || creator.m_resultSurfaces.GetCount() != 36) state.SkipWithError("holes not filled");
        benchmark::DoNotOptimize(creator.m_resultSurfaces.GetCount());
    }
}
BENCHMARK(MultiBlendTenHoles)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
