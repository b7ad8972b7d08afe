// Benchmarks of KAM_SurfaceDerivatives' chain rule: curves on surfaces, projections, reparametrization.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/surface_derivatives.h"

namespace {

// Order-4 records of a torus (R = 3, r = 1) spread over its parameters.
std::vector<KAM_SurfaceDerivatives> TorusRecords(int n) {
    const double R = 3, r = 1, halfPi = 1.5707963267948966;
    std::vector<KAM_SurfaceDerivatives> out;
    for (int k = 0; k < n; ++k) {
        const double u = 6.283185307179586 * k / n, v = 6.283185307179586 * ((k * 7) % n) / n;
        KAM_SurfaceDerivatives d(4);
        d.point =
            KAM_Point3d((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
        for (int t = 1; t <= 4; ++t)
            for (int j = 0; j <= t; ++j) {
                const int i = t - j;
                const double a = j == 0 ? R + r * std::cos(v) : r * std::cos(v + j * halfPi);
                *d.Partial(i, j) = KAM_Point3d(a * std::cos(u + i * halfPi), a * std::sin(u + i * halfPi),
                                               i == 0 ? r * std::sin(v + j * halfPi) : 0.0);
            }
        out.push_back(d);
    }
    return out;
}

KAM_CurveDerivatives2d ParameterRecord() {
    KAM_CurveDerivatives2d pc;
    pc.order = 4;
    pc.d1 = {0.8, -0.45};
    pc.d2 = {-0.3, 0.6};
    pc.d3 = {1.1, 0.25};
    pc.d4 = {-0.7, -0.9};
    return pc;
}

// The chain rule to fourth order, as a curve on a surface evaluates.
void BM_CurveOnSurfaceDerivatives(benchmark::State& state) {
    const std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    const KAM_CurveDerivatives2d pc = ParameterRecord();
    for (auto _ : state) {
        double sum = 0;
        for (const KAM_SurfaceDerivatives& d : recs) sum += d.CurveOnSurfaceDerivatives(pc).d4.z;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CurveOnSurfaceDerivatives)->Range(64, 4096);

// Parameters of a normal projection to third order, as curve projection does per sample.
void BM_ProjectCurveDerivativesNormal(benchmark::State& state) {
    std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    const KAM_CurveDerivatives2d pc = ParameterRecord();
    std::vector<KAM_CurveDerivatives> curves;
    for (KAM_SurfaceDerivatives& d : recs) {
        KAM_CurveDerivatives c = d.CurveOnSurfaceDerivatives(pc);
        d.ComputeNormal();
        c.point += 0.2 * d.normal;
        curves.push_back(c);
    }
    for (auto _ : state) {
        double sum = 0;
        for (size_t k = 0; k < recs.size(); ++k) sum += recs[k].ProjectCurveDerivativesNormal(curves[k]).d3.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectCurveDerivativesNormal)->Range(64, 4096);

void BM_CurveDerivativesInDirection(benchmark::State& state) {
    std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    const KAM_Point3d v(0.3, -1.0, 0.4);
    for (auto _ : state) {
        double sum = 0;
        for (KAM_SurfaceDerivatives& d : recs) sum += d.CurveDerivativesInDirection(v).d4.y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CurveDerivativesInDirection)->Range(64, 4096);

// A full fourth-order change of parameters in place, as composed surfaces apply per point. Each
// pass starts from fresh records so that the partials stay finite.
void BM_QuarticReparametrize(benchmark::State& state) {
    const std::vector<KAM_SurfaceDerivatives> recs = TorusRecords(int(state.range(0)));
    std::vector<KAM_SurfaceDerivatives> work = recs;
    const KAM_Point2d px(0.9, -0.4), py(0.3, 1.2), a(0.5, -0.4), b(-0.7, 0.6), c(0.3, 0.9);
    for (auto _ : state) {
        std::copy(recs.begin(), recs.end(), work.begin());
        for (KAM_SurfaceDerivatives& d : work) d.QuarticReparametrize(px, py, a, b, c, a, b, c, a, b, c, a, b, c);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QuarticReparametrize)->Range(64, 4096);

}  // namespace
