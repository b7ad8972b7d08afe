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
    (void)c.MakePeriodicUniformKnotVector(1.0);  // fixture data the benchmark builds itself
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

namespace {

// A plane cubic of 8 spans, wavy and open.
ON_NurbsCurve Wave() {
    const int n = 11, order = 4;
    ON_NurbsCurve c(2, false, order, n);
    (void)c.MakeClampedUniformKnotVector(1.0);  // fixture data the benchmark builds itself
    for (int i = 0; i < n; ++i) (void)c.SetCV(i, ON_3dPoint(0.4 * i, 0.5 * std::sin(1.3 * i), 0));
    return c;
}

// The wave against itself turned by a small angle about one of its points: they stay within the
// tolerance of each other along a stretch around the crossing.
void BM_SmallAngleCrossing(benchmark::State& state) {
    const ON_NurbsCurve a = Wave();
    ON_NurbsCurve b = a;
    const double angle = 1e-3, c = std::cos(angle), s = std::sin(angle);
    const ON_3dPoint p = a.PointAt(3.3);
    for (int i = 0; i < b.CVCount(); ++i) {
        ON_3dPoint q;
        (void)b.GetCV(i, q);
        (void)b.SetCV(i,
                      ON_3dPoint(p.x + c * (q.x - p.x) - s * (q.y - p.y), p.y + s * (q.x - p.x) + c * (q.y - p.y), 0));
    }
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    ON_SimpleArray<ON_X_EVENT> x;
    for (auto _ : state) {
        x.Empty();
        benchmark::DoNotOptimize(a.IntersectCurve(&b, x, tol, 0.0));
    }
}
BENCHMARK(BM_SmallAngleCrossing)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

// The wave against a part of itself: one overlap.
void BM_OverlapWithASubCurve(benchmark::State& state) {
    const ON_NurbsCurve a = Wave();
    ON_NurbsCurve b = a;
    (void)b.Trim(ON_Interval(1.3, 6.1));  // fixture data the benchmark builds itself
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    ON_SimpleArray<ON_X_EVENT> x;
    for (auto _ : state) {
        x.Empty();
        benchmark::DoNotOptimize(a.IntersectCurve(&b, x, tol, 0.0));
    }
}
BENCHMARK(BM_OverlapWithASubCurve)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
