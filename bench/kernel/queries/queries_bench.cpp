// Benchmarks of the closest-point, curve-pair intersection and deviation queries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/array.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_deviation.h"

namespace {

std::vector<KAM_Point3d> RandomPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < n; ++i) p.push_back({u(rng), u(rng), u(rng)});
    return p;
}

void BM_ClosestPointOnTriangle(benchmark::State& state) {
    const std::vector<KAM_Point3d> p = RandomPoints(1024, 3);
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double w[3], d;
        ClosestPointOnTriangle(p[i % 1024], p[(i + 1) % 1024], p[(i + 2) % 1024], p[(i + 3) % 1024], q, w, &d);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnTriangle);

// A polyline of n vertices along a wiggly line, queried from points around it.
void BM_ClosestPointOnPolyline3d(benchmark::State& state) {
    const int n = int(state.range(0));
    KAM_Array<KAM_Point3d> line;
    std::vector<KAM_Point3d> noise = RandomPoints(n, 5);
    for (int i = 0; i < n; ++i) line.Append(KAM_Point3d(double(i) / n, 0, 0) + 0.01 * noise[i]);
    const std::vector<KAM_Point3d> queries = RandomPoints(256, 9);
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double index, d;
        ClosestPointOnPolyline3d(queries[i % 256], line, q, &index, &d);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnPolyline3d)->Range(32, 1024);

}  // namespace

namespace {

// A cubic of ten spans wandering through space, and points around it.
KAM_NurbsCurve3d_ptr TenSpanCubic() {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-1, 1);
    KAM_KnotVector knots;
    knots.SetDegree(3);
    knots.SetCount(13);
    (void)knots.Allocate();                            // fixture data the program builds itself
    (void)knots.SetUniformKnots(KAM_Interval(0, 10));  // fixture data the program builds itself
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(knots, false);
    // Fixture data the program builds itself.
    for (int i = 0; i < 13; ++i) (void)c->SetCV(i, KAM_Point3d(i + 0.5 * u(rng), u(rng), u(rng)));
    return c;
}

void BM_ClosestPointOnCurve(benchmark::State& state) {
    const KAM_Curve3d_ptr curve(TenSpanCubic());
    std::vector<KAM_Point3d> queries = RandomPoints(256, 13);
    for (KAM_Point3d& q : queries) q.x = 6.0 + 7.0 * q.x;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double t, d;
        ClosestPointOnCurve(queries[i % 256], curve, q, &t, &d);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnCurve);

// The same queries with the samples kept between calls.
void BM_ClosestPointOnCurveCached(benchmark::State& state) {
    const KAM_Curve3d_ptr curve(TenSpanCubic());
    std::vector<KAM_Point3d> queries = RandomPoints(256, 13);
    for (KAM_Point3d& q : queries) q.x = 6.0 + 7.0 * q.x;
    KAM_CurveSampleCache cache;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double t, d;
        ClosestPointOnCurve(queries[i % 256], curve, q, &t, &d, &cache);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
BENCHMARK(BM_ClosestPointOnCurveCached);

// A cubic of n spans wandering along x over [0, n], queried (samples cached) from points spread
// around a stretch of it and from points near it: the cost should grow far slower than n.
KAM_NurbsCurve3d_ptr WanderingCubic(int spans) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-1, 1);
    KAM_KnotVector knots;
    knots.SetDegree(3);
    knots.SetCount(spans + 3);
    (void)knots.Allocate();                               // fixture data the program builds itself
    (void)knots.SetUniformKnots(KAM_Interval(0, spans));  // fixture data the program builds itself
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(knots, false);
    // Fixture data the program builds itself.
    for (int i = 0; i < spans + 3; ++i) (void)c->SetCV(i, KAM_Point3d(i + 0.5 * u(rng), u(rng), u(rng)));
    return c;
}

void ClosestPointGrowth(benchmark::State& state, double spread) {
    const int spans = int(state.range(0));
    const KAM_Curve3d_ptr curve(WanderingCubic(spans));
    std::vector<KAM_Point3d> queries = RandomPoints(256, 29);
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> along(0, spans);
    for (KAM_Point3d& q : queries) q = KAM_Point3d(along(rng), 0, 0) + spread * q;
    KAM_CurveSampleCache cache;
    size_t i = 0;
    for (auto _ : state) {
        KAM_Point3d q;
        double t, d;
        ClosestPointOnCurve(queries[i % 256], curve, q, &t, &d, &cache);
        benchmark::DoNotOptimize(d);
        ++i;
    }
}
void BM_ClosestPointOnCurveSpansFar(benchmark::State& s) { ClosestPointGrowth(s, 3.0); }
void BM_ClosestPointOnCurveSpansNear(benchmark::State& s) { ClosestPointGrowth(s, 0.3); }
BENCHMARK(BM_ClosestPointOnCurveSpansFar)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ClosestPointOnCurveSpansNear)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Two degree-1 curves of 400 samples each, crossing several times.
KAM_Curve3d_ptr Wave(double phase, double amplitude) {
    KAM_KnotVector knots;
    knots.SetDegree(1);
    knots.SetCount(400);
    (void)knots.Allocate();                           // fixture data the program builds itself
    (void)knots.SetUniformKnots(KAM_Interval(0, 1));  // fixture data the program builds itself
    KAM_NurbsCurve3d_ptr c;
    c = new KAM_NurbsCurve3d(knots, false);
    for (int i = 0; i < 400; ++i) {
        const double x = 10.0 * i / 399;
        // Fixture data the program builds itself.
        (void)c->SetCV(i, KAM_Point3d(x, amplitude * std::sin(x + phase), 0.1 * std::cos(3 * x)));
    }
    return KAM_Curve3d_ptr(c);
}

void BM_IntersectCurves3d(benchmark::State& state) {
    const KAM_Curve3d_ptr a = Wave(0.0, 1.0), b = Wave(1.0, 0.8);
    KAM_Array<double> distances, pa, pb;
    for (auto _ : state) {
        const int n = IntersectCurves3d(a, b, distances, nullptr, nullptr, &pa, &pb);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_IntersectCurves3d)->Unit(benchmark::kMillisecond);

void BM_ClosestPointsBetweenCurves(benchmark::State& state) {
    const KAM_Curve3d_ptr a(TenSpanCubic());
    KAM_NurbsCurve3d_ptr b(TenSpanCubic());
    KAM_Xform shift;
    shift.m[0][3] = 0.3, shift.m[1][3] = 2.0, shift.m[2][3] = 0.5;
    b->Transform(shift);
    const KAM_Curve3d_ptr bb(b);
    for (auto _ : state) {
        double ta, tb;
        benchmark::DoNotOptimize(ClosestPointsBetweenCurves(a, bb, nullptr, nullptr, &ta, &tb));
    }
}
BENCHMARK(BM_ClosestPointsBetweenCurves)->Unit(benchmark::kMicrosecond);

// Two 50-span cubics running along each other 0.4 apart (an edge against its strip curve), and the
// same pair crossing: the tessellated distance as the modelling commit asks it once per input edge.
void ClosestPointsTessellated(benchmark::State& state, double lift) {
    const KAM_Curve3d_ptr a(WanderingCubic(50));
    KAM_NurbsCurve3d_ptr b(WanderingCubic(50));
    KAM_Xform shift;
    shift.m[1][3] = lift, shift.m[2][3] = 0.3 * lift;
    (void)b->Transform(shift);  // fixture data the program builds itself
    (void)b->Reverse();         // fixture data the program builds itself
    const KAM_Curve3d_ptr bb(b);
    for (auto _ : state) benchmark::DoNotOptimize(ClosestPointsBetweenCurves3dTessellated(a, bb));
}
void BM_ClosestPointsBetweenCurves3dTessellatedApart(benchmark::State& s) { ClosestPointsTessellated(s, 0.4); }
void BM_ClosestPointsBetweenCurves3dTessellatedCrossing(benchmark::State& s) { ClosestPointsTessellated(s, 0.0); }
BENCHMARK(BM_ClosestPointsBetweenCurves3dTessellatedApart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosestPointsBetweenCurves3dTessellatedCrossing)->Unit(benchmark::kMicrosecond);

void BM_MaxDeviationBetweenCurves(benchmark::State& state) {
    const KAM_Curve3d_ptr a(TenSpanCubic());
    KAM_NurbsCurve3d_ptr b(TenSpanCubic());
    (void)b->SetCV(6, b->PointAt(5.0, 0) + KAM_Point3d(0, 0.05, 0));  // fixture data the program builds itself
    const KAM_Curve3d_ptr bb(b);
    for (auto _ : state) benchmark::DoNotOptimize(MaxDeviationBetweenCurves(a, bb));
}
BENCHMARK(BM_MaxDeviationBetweenCurves)->Unit(benchmark::kMicrosecond);

}  // namespace
