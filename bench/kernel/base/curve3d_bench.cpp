// Benchmarks of KAM_Curve3d's shared evaluators (curvature, derivatives) and polyline clean-up.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/base/curve3d.h"
#include "kernel/base/polyline3d.h"

namespace {

// An analytic helix: the cost measured is the shared evaluators' own, around a cheap Evaluate.
class BenchHelix : public KAM_Curve3d {
    KAM_DECLARE_KIND(BenchHelix, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new BenchHelix(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    KAM_Interval Domain() const override { return {0.0, 20.0}; }
    bool SetDomain(const KAM_Interval&) override { return false; }
    bool Reverse() override { return false; }
    bool Trim(const KAM_Interval&, double) override { return false; }
    bool Evaluate(double t, double* v, int n, int) const override {
        const double c = std::cos(t), s = std::sin(t);
        const double cd[4] = {c, -s, -c, s}, sd[4] = {s, c, -s, -c};
        for (int k = 0; k <= n; ++k) {
            v[3 * k] = 2 * cd[k % 4];
            v[3 * k + 1] = 2 * sd[k % 4];
            v[3 * k + 2] = k == 0 ? 0.3 * t : (k == 1 ? 0.3 : 0.0);
        }
        return true;
    }
};

// Curvature along a curve, as a curvature comb samples it.
void BM_CurveCurvatureAt(benchmark::State& state) {
    const BenchHelix helix;
    const int n = int(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += helix.CurvatureAt(20.0 * i / n, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CurveCurvatureAt)->Range(64, 4096);

// Fourth-order records, as the matching analyses take them.
void BM_CurveDerivativesAt4(benchmark::State& state) {
    const BenchHelix helix;
    const int n = int(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += helix.DerivativesAt(20.0 * i / n, 4, 0).d4.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CurveDerivativesAt4)->Range(64, 4096);

// Clean-up of a dense point chain where every other point is a near repeat.
void BM_PolylineRemoveShortSegments(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_Polyline3d source;
    for (int i = 0; i < n; ++i) source.AppendPoint({double(i / 2) + (i % 2) * 1e-5, 0, 0});
    for (auto _ : state) {
        state.PauseTiming();
        KAM_Polyline3d p(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.RemoveShortSegments(1e-4));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PolylineRemoveShortSegments)->Range(1024, 65536);

}  // namespace
