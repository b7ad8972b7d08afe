// Benchmarks of the surface deviation search on nets of 20 x 20 to 400 x 400 samples, with the scan
// it replaces (every grid point against the whole other grid) for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/base/matrix.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/surface_surface_queries.h"

namespace {

// A bicubic with 12 x 12 control points over [0, 9]^2, waved by phase.
KAM_NurbsSurface_ptr Bicubic12(double lift, double phase) {
    std::vector<double> k = {0, 0, 0};
    for (int i = 1; i < 9; ++i) k.push_back(i);
    k.insert(k.end(), {9, 9, 9});
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, 12, 12, false);
    (void)s->Knots(0).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            s->SetCV(
                i, j,
                KAM_Point3d(i * 9.0 / 11, j * 9.0 / 11, lift + 0.4 * std::sin(1.1 * i + phase) * std::cos(0.7 * j)));
    return s;
}

struct Net {
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
};

Net Sample(const KAM_NurbsSurface_ptr& s, int n) {
    Net net;
    for (int i = 0; i < n; ++i) net.us.Append(9.0 * i / (n - 1));
    net.vs = net.us;
    (void)net.grid.SetSize(n, n);  // a small fixed size
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) net.grid(i, j) = s->PointAt(net.us[i], net.vs[j], 0, 0);
    return net;
}

void BM_MaxDeviationBetweenSurfaceGrids(benchmark::State& state) {
    const int n = int(state.range(0));
    const KAM_NurbsSurface_ptr a = Bicubic12(0.0, 0.0), b = Bicubic12(0.05, 0.08);
    const KAM_Surface_ptr sa(a.Get()), sb(b.Get());
    const Net na = Sample(a, n), nb = Sample(b, n);
    for (auto _ : state) {
        const double d = MaxDeviationBetweenSurfaceGrids(sa, sb, na.us, na.vs, nb.us, nb.vs, na.grid, nb.grid, nullptr,
                                                         nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_MaxDeviationBetweenSurfaceGrids)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The nearest-position screening alone: the scan of the whole grid per point, and the index.
void BM_GridScreeningScan(benchmark::State& state) {
    const int n = int(state.range(0));
    const Net na = Sample(Bicubic12(0.0, 0.0), n), nb = Sample(Bicubic12(0.05, 0.08), n);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                KAM_Point3d q;
                double position[2], d = 0;
                ClosestPointOnSampleGrid(na.grid(i, j), nb.grid, q, position, &d);
                sum += d;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GridScreeningScan)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_GridScreeningIndex(benchmark::State& state) {
    const int n = int(state.range(0));
    const Net na = Sample(Bicubic12(0.0, 0.0), n), nb = Sample(Bicubic12(0.05, 0.08), n);
    for (auto _ : state) {
        KAM_SampleGridIndex index(nb.grid);
        double sum = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                KAM_Point3d q;
                double position[2], d = 0;
                index.ClosestPoint(na.grid(i, j), q, position, &d);
                sum += d;
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GridScreeningIndex)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
