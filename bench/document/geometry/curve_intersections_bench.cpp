// Curve-curve intersections at their bound of 800 x 800 segment pairs: two waves over ten units that
// cross six times at a tolerance of 0.001 (their near intervals span both curves), and a wave against
// itself moved by half the tolerance, where every pair along the diagonal is a candidate.
#include <benchmark/benchmark.h>

#include <cmath>

#include "document/geometry/curve_intersections.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

// A cubic through 41 points of y = sin(x + phase) over [0, 10], lifted by dz.
ON_NurbsCurve Wave(double phase, double dz) {
    ON_NurbsCurve c(3, false, 4, 41);
    (void)c.MakeClampedUniformKnotVector(1.0);  // counts set above
    for (int i = 0; i < 41; ++i) {
        const double x = 10.0 * i / 40;
        (void)c.SetCV(i, ON_3dPoint(x, std::sin(x + phase), dz));
    }
    return c;
}

void Run(benchmark::State& state, const ON_NurbsCurve& a, const ON_NurbsCurve& b) {
    for (auto _ : state) {
        ON_SimpleArray<double> ta, tb, d;
        benchmark::DoNotOptimize(FindCurveCurveIntersections(&a, &b, 0.001, ta, tb, d));
    }
}

void BM_CurveCurveCrossingWaves(benchmark::State& state) { Run(state, Wave(0.0, 0.0), Wave(2.0, 0.0)); }
void BM_CurveCurveCoincidentWaves(benchmark::State& state) { Run(state, Wave(0.0, 0.0), Wave(0.0, 0.0005)); }
BENCHMARK(BM_CurveCurveCrossingWaves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurveCurveCoincidentWaves)->Unit(benchmark::kMillisecond);

}  // namespace
