// Benchmark of the surface alignment operator: a 10 x 10 bicubic aligned at G2 to four neighbours.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"

namespace {

KAM_KnotVector Cubic(int controlPoints, double offset) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= controlPoints - 3; ++i) breaks.Append(offset + i);
    return KAM_KnotVector(3, breaks, false);
}

// A bicubic of n x n control points over the unit square shifted by (x0, y0) on a wavy graph; the
// neighbours are undisturbed, the middle patch (x0 = y0 = 0) gets a disturbance to remove.
KAM_NurbsSurface_ptr Patch(int n, int x0, int y0) {
    const KAM_KnotVector u = Cubic(n, 0), v = Cubic(n, 0);
    KAM_Matrix<KAM_Point3d> net(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = x0 + double(i) / (n - 1), y = y0 + double(j) / (n - 1);
            double z = 0.3 * std::sin(1.7 * x + 0.3) * std::cos(1.2 * y - 0.4);
            if (x0 == 0 && y0 == 0) z += 0.02 * std::sin(3.0 * x + 2.0 * y);
            net(i, j) = KAM_Point3d(x, y, z);
        }
    return KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(u, v, &net, nullptr));
}

// A patch aligned at G2 to its four neighbours; with `transferred` the neighbours' derivatives are
// taken with their magnitudes and no slide along the edges, so rows 1 and 2 are built on the
// neighbours' own rows instead of being fitted.
void AlignFourEdgesG2(benchmark::State& state, bool transferred) {
    const int n = int(state.range(0));
    const KAM_NurbsSurface_ptr surface = Patch(n, 0, 0);
    const int offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    KAM_Strip_ptr strips[4];
    for (int e = 0; e < 4; ++e)
        strips[e] = KAM_Strip_ptr::Adopt(
            new KAM_CurveOnSurfaceStrip((e + 2) % 4, KAM_Surface_ptr(Patch(n, offsets[e][0], offsets[e][1]))));
    for (auto _ : state) {
        KAM_SurfaceAlignOperator op;
        op.Surface = KAM_Surface_ptr(surface);
        // The neighbours sample one graph but meet one another only in position: at the corners
        // their tangent planes differ by up to 0.08 rad (0.012 on the finer net), which the operator is
        // told to accept.
        op.Tolerance = 0.1;
        for (int e = 0; e < 4; ++e) {
            op.TargetStrips[e] = strips[e];
            op.Continuity[e] = 2;
            if (transferred) {
                op.TransferOrder[e] = 2;
                op.EndContinuity[e][0] = op.EndContinuity[e][1] = 2;
            }
        }
        const bool ok = op.Align();
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("alignment failed");
    }
}

void BM_AlignFourEdgesG2(benchmark::State& state) { AlignFourEdgesG2(state, false); }
BENCHMARK(BM_AlignFourEdgesG2)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AlignFourEdgesG2Transferred(benchmark::State& state) { AlignFourEdgesG2(state, true); }
BENCHMARK(BM_AlignFourEdgesG2Transferred)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
