// Benchmarks of ClosestPointOnSurface on a waved bicubic, with and without the sample cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

// A bicubic surface with 12 x 12 control points over [0, 9]^2, gently waved.
KAM_NurbsSurface_ptr Bicubic12() {
    std::vector<double> k = {0, 0, 0};
    for (int i = 1; i < 9; ++i) k.push_back(i);
    k.insert(k.end(), {9, 9, 9});
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(3, 3, 12, 12, false);
    (void)s->Knots(0).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    (void)s->Knots(1).SetKnots(k.data(), int(k.size()));  // fixture data the program builds itself
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            s->SetCV(i, j, KAM_Point3d(i * 9.0 / 11, j * 9.0 / 11, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)));
    return s;
}

std::vector<KAM_Point3d> QueryPoints() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> xy(-0.5, 9.5), z(-1.5, 1.5);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 256; ++i) p.push_back({xy(rng), xy(rng), z(rng)});
    return p;
}

void BM_ClosestPointOnSurfaceCached(benchmark::State& state) {
    const KAM_NurbsSurface_ptr s = Bicubic12();
    const KAM_Surface_ptr surface(s.Get());
    const std::vector<KAM_Point3d> points = QueryPoints();
    KAM_SurfaceSampleCache cache;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnSurface(points[i++ % points.size()], surface, q, nullptr, &d, nullptr, &cache);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnSurfaceCached);

void BM_ClosestPointOnSurfaceUncached(benchmark::State& state) {
    const KAM_NurbsSurface_ptr s = Bicubic12();
    const KAM_Surface_ptr surface(s.Get());
    const std::vector<KAM_Point3d> points = QueryPoints();
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double d;
        ClosestPointOnSurface(points[i++ % points.size()], surface, q, nullptr, &d, nullptr);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ClosestPointOnSurfaceUncached);

}  // namespace
