// Benchmark of KAM_CurveOnSurface evaluation: a cubic on a bicubic surface.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"

namespace {

KAM_Surface_ptr Bicubic() {
    auto* s = new KAM_NurbsSurface(3, 3, 6, 6, false);
    (void)s->Knots(0).SetUniformKnots(KAM_Interval(0, 3));  // fixture data the program builds itself
    (void)s->Knots(1).SetUniformKnots(KAM_Interval(0, 3));  // fixture data the program builds itself
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            // Fixture data the benchmark builds itself.
            (void)s->SetCV(i, j, KAM_Point3d(i, j, std::sin(0.9 * i) * std::cos(0.7 * j)));
    return KAM_Surface_ptr::Adopt(s);
}

KAM_Curve2d_ptr Cubic(const KAM_Interval& box) {
    KAM_Array<KAM_Point2d> p;
    const double x[4] = {0.1, 0.4, 0.6, 0.9}, y[4] = {0.2, 0.9, 0.1, 0.7};
    for (int i = 0; i < 4; ++i) p.Append(KAM_Point2d(box.ParameterAt(x[i]), box.ParameterAt(y[i])));
    return KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(KAM_KnotVector(3, KAM_Interval(0, 1)), &p, nullptr));
}

// Point and derivatives up to the order of the argument along a cubic on a bicubic surface.
void BM_CurveOnSurfaceEvaluate(benchmark::State& state) {
    const int n = int(state.range(0));
    const KAM_Surface_ptr surface = Bicubic();
    KAM_CurveOnSurface cos(Cubic(surface->Domain(0)), surface, false, false);
    double out[3 * 9];
    if (!cos.Evaluate(0.5, out, n, 0)) state.SkipWithError("the curve does not evaluate");
    double t = 0.0;
    for (auto _ : state) {
        t += 0.0137;
        if (t > 1.0) t -= 1.0;
        benchmark::DoNotOptimize(cos.Evaluate(t, out, n, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurveOnSurfaceEvaluate)->DenseRange(0, 4, 1)->Arg(8);

}  // namespace
