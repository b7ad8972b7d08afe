// Benchmark of the blend surface creator: a blend between two curved faces' edges, chained and built
// as the surface blend command does it for every parameter change.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/creators/blend_surface_creator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

// A bicubic face over x in [0, 10] with the given spans along x; side 0 lies at y >= 0, side 1 at
// y <= -2, both edges at v = 0 running along +x.
KAM_Surface_ptr Face(int side, int spans) {
    const int cu = spans + 3, cv = 4;
    KAM_NurbsSurface* s = new KAM_NurbsSurface(3, 3, cu, cv, false);
    KAM_Array<double> ku;
    for (int i = 0; i < 3; ++i) ku.Append(0.0);
    for (int i = 1; i < spans; ++i) ku.Append(double(i));
    for (int i = 0; i < 3; ++i) ku.Append(double(spans));
    const double kv[] = {0, 0, 0, 1, 1, 1};
    if (!s->Knots(0).SetKnots(ku) || !s->Knots(1).SetKnots(kv, 6)) return KAM_Surface_ptr();
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            const double x = 10.0 * i / (cu - 1), a = double(j) / (cv - 1);
            const double y = side == 0 ? 3.0 * a : -2.0 - 3.0 * a;
            const double z = 0.4 * std::sin(0.6 * x + side) + (side == 0 ? 0.5 : -0.3) * a * a + 0.3 * a;
            (void)s->SetCV(i, j, {x, y, z});  // finite points
        }
    return KAM_Surface_ptr::Adopt(s);
}

// SetBoundaries and Create with continuity (range 1) on both sides between sides of range(0) spans,
// aligned to the sides (range 2 = 1) or not, with range(3) coupling points on each side.
void BM_BlendSurface(benchmark::State& state) {
    const int spans = int(state.range(0)), continuity = int(state.range(1));
    KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>> sides;
    for (int i = 0; i < 2; ++i) {
        KAM_ArrayHolder<KAM_Strip_ptr> side;
        side->Append(KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, Face(i, spans))));
        sides.Append(side);
    }
    const int couplings = int(state.range(3));
    for (auto _ : state) {
        KAM_BlendSurfaceCreator creator;
        creator.m_continuity[0] = creator.m_continuity[1] = continuity;
        creator.m_matching = state.range(2) != 0;
        for (int i = 0; i < 2; ++i) {
            const KAM_Strip_ptr& strip = sides[i][0];
            const KAM_Interval d = strip->Domain();
            // Side 1's points run a little ahead of side 0's, so that the couplings reparametrise.
            for (int k = 1; k <= couplings; ++k)
                creator.m_couplingPoints[i]->Append(
                    strip->PointAt(d.ParameterAt((k + 0.1 * i) / (couplings + 1.0)), 0));
        }
        creator.SetBoundaries(sides);
        benchmark::DoNotOptimize(creator.Create());
        benchmark::DoNotOptimize(creator.m_maxDeviation[0]);
    }
}
BENCHMARK(BM_BlendSurface)
    ->Args({10, 2, 1, 0})
    ->Args({10, 2, 0, 0})
    ->Args({10, 1, 1, 0})
    ->Args({40, 2, 1, 0})
    ->Args({10, 2, 1, 3})
    ->Args({10, 2, 0, 3})
    ->Unit(benchmark::kMillisecond);

}  // namespace
