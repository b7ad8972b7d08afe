// A line against a 20-span plane cubic, as the point-in-face ray meets a trim.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

// A wavy closed loop of 20 spans around the origin: r = 1 + 0.3 sin(5 angle) at its CVs.
ON_NurbsCurve Trim() {
    const int n = 20, order = 4;
    ON_NurbsCurve c(2, false, order, n + order - 1);
    (void)c.MakePeriodicUniformKnotVector(1.0);   // fixture data the benchmark builds itself
    for (int i = 0; i < n + order - 1; ++i) {
        const double a = 2 * ON_PI * (i % n) / n, r = 1 + 0.3 * std::sin(5 * a);
        (void)c.SetCV(i, ON_3dPoint(r * std::cos(a), r * std::sin(a), 0));
    }
    return c;
}

void BM_LineAgainst20SpanCubic(benchmark::State& state) {
    const ON_NurbsCurve trim = Trim();
    const ON_LineCurve ray(ON_3dPoint(0.1, 0.05, 0), ON_3dPoint(1.5, 0.05, 0));
    ON_SimpleArray<ON_X_EVENT> x;
    for (auto _ : state) {
        x.Empty();
        benchmark::DoNotOptimize(ray.IntersectCurve(&trim, x, 1e-4, 0.0));
    }
}
BENCHMARK(BM_LineAgainst20SpanCubic);

}  // namespace
