// Benchmarks of surface curvatures on torus records and of curve curvature and torsion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/base/curve_derivatives.h"
#include "kernel/base/surface_derivatives.h"

namespace {

// Order-2 records of a torus (R = 3, r = 1) on a grid of parameters, as an analysis sampling a face.
std::vector<KAM_SurfaceDerivatives> TorusRecords(int n) {
    std::vector<KAM_SurfaceDerivatives> out;
    const double R = 3, r = 1;
    for (int i = 0; i < n; ++i) {
        const double u = 6.283185307179586 * i / n, v = 6.283185307179586 * ((i * 7) % n) / n;
        const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        const double rho = R + r * cv;
        out.emplace_back(KAM_Point3d(rho * cu, rho * su, r * sv), KAM_Point3d(-rho * su, rho * cu, 0),
                         KAM_Point3d(-r * sv * cu, -r * sv * su, r * cv), KAM_Point3d(-rho * cu, -rho * su, 0),
                         KAM_Point3d(r * sv * su, -r * sv * cu, 0), KAM_Point3d(-r * cv * cu, -r * cv * su, -r * sv));
    }
    return out;
}

// Gaussian, mean and principal curvatures with their directions: what a shaded curvature analysis
// asks of every sample.
void BM_SurfaceCurvature(benchmark::State& state) {
    std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (KAM_SurfaceDerivatives& d : recs) {
            double kMin, kMax;
            const double k = d.GaussianCurvature();
            (void)d.PrincipalCurvatures(kMin, kMax);  // timed for its outputs, which the loop consumes
            KAM_Point2d d1, d2;
            d.PrincipalDirections(kMin, d1, kMax, d2);
            sum += k + kMin + kMax + d1.x + d2.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SurfaceCurvature)->Range(64, 4096);

void BM_SurfaceGaussianAndMean(benchmark::State& state) {
    std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (KAM_SurfaceDerivatives& d : recs) sum += d.GaussianCurvature() + d.MeanCurvature();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SurfaceGaussianAndMean)->Range(64, 4096);

void BM_CurveCurvatureAndTorsion(benchmark::State& state) {
    std::vector<KAM_CurveDerivatives> recs;
    for (int i = 0; i < state.range(0); ++i) {
        const double t = 0.01 * i, c = std::cos(t), s = std::sin(t);
        recs.emplace_back(KAM_Point3d(2 * c, 2 * s, t), KAM_Point3d(-2 * s, 2 * c, 1), KAM_Point3d(-2 * c, -2 * s, 0),
                          KAM_Point3d(2 * s, -2 * c, 0), KAM_Point3d(2 * c, 2 * s, 0));
    }
    for (auto _ : state) {
        double sum = 0;
        for (const KAM_CurveDerivatives& d : recs) sum += d.Curvature() + d.Torsion() + d.CurvatureRate();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CurveCurvatureAndTorsion)->Range(64, 4096);

}  // namespace
