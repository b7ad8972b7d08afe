// Host geometry operations on analysis paths: a curve on surface evaluated to the fourth derivative
// on a NURBS surface (knots read in place) and on a surface of revolution (its NURBS knots kept for
// the snap, or dropped before every call so that each converts the surface), against the plain parameter curve and
// surface evaluations it is made of; and a plane section of a 100 x 100-span bicubic.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "document/conversions/on_curve_on_surface.h"
#include "document/geometry/plane_sections.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_rev_surface.h"

namespace {

std::unique_ptr<ON_NurbsSurface> Bicubic(int spans, double scale) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> z(-0.3, 0.3);
    const int n = spans + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, n, n);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);  // fixture data the benchmark builds itself
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) (void)s->SetCV(i, j, ON_3dPoint(i * scale / (n - 1), j * scale / (n - 1), z(rng)));
    return s;
}

ON_NurbsCurve Diagonal(double u0, double v0, double u1, double v1) {
    ON_NurbsCurve c(2, false, 4, 6);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 6; ++i) {
        const double f = i / 5.0;
        (void)c.SetCV(i, ON_3dPoint(u0 + f * (u1 - u0), v0 + f * (v1 - v0) + 0.1 * (i % 2), 0.0));
    }
    return c;
}

// A full turn of a cone's side.
void Cone(ON_RevSurface& s) {
    (void)s.Create(ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(3, 0, 4)),
                   ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)),
                   ON_Interval(0.0, 2.0 * ON_PI));  // fixture data the benchmark builds itself
}

void Evaluate(benchmark::State& state, const ON_Curve& c) {
    double v[15];
    int i = 0;
    for (auto _ : state) {
        const double t = c.Domain().ParameterAt((i++ % 997) / 997.0);
        benchmark::DoNotOptimize(c.Evaluate(t, 4, 3, v));
    }
}

void BM_CurveOnSurfaceEvaluateNurbs(benchmark::State& state) {
    const auto s = Bicubic(10, 10.0);
    const ON_NurbsCurve c2 = Diagonal(0.5, 0.5, 9.5, 9.0);
    const KAM_ON_CurveOnSurface c(&c2, nullptr, s.get());
    Evaluate(state, c);
}
BENCHMARK(BM_CurveOnSurfaceEvaluateNurbs);

void BM_CurveOnSurfaceEvaluateRevolution(benchmark::State& state) {
    ON_RevSurface s;
    Cone(s);
    const ON_NurbsCurve c2 = Diagonal(0.3, 0.1, 5.9, 0.8);
    const KAM_ON_CurveOnSurface c(&c2, nullptr, &s);
    Evaluate(state, c);
}
BENCHMARK(BM_CurveOnSurfaceEvaluateRevolution);

void BM_CurveOnSurfaceEvaluateRevolutionKnotsDropped(benchmark::State& state) {
    ON_RevSurface s;
    Cone(s);
    const ON_NurbsCurve c2 = Diagonal(0.3, 0.1, 5.9, 0.8);
    const KAM_ON_CurveOnSurface c(&c2, nullptr, &s);
    double v[15];
    int i = 0;
    for (auto _ : state) {
        const double t = c2.Domain().ParameterAt((i++ % 997) / 997.0);
        c.InvalidateSurfaceKnots();
        benchmark::DoNotOptimize(c.Evaluate(t, 4, 3, v));
    }
}
BENCHMARK(BM_CurveOnSurfaceEvaluateRevolutionKnotsDropped);

// What the chain rule is made of: the parameter curve and the surface, each to the fourth order.
void BM_CurveOnSurfaceEvaluateParts(benchmark::State& state) {
    ON_RevSurface s;
    Cone(s);
    const ON_NurbsCurve c2 = Diagonal(0.3, 0.1, 5.9, 0.8);
    double v[15], w[45];
    int i = 0;
    for (auto _ : state) {
        const double t = c2.Domain().ParameterAt((i++ % 997) / 997.0);
        benchmark::DoNotOptimize(c2.Evaluate(t, 4, 3, v));
        benchmark::DoNotOptimize(s.Evaluate(v[0], v[1], 4, 3, w, 1));
    }
}
BENCHMARK(BM_CurveOnSurfaceEvaluateParts);

void BM_PlaneSectionOf100x100Spans(benchmark::State& state) {
    const auto s = Bicubic(100, 100.0);
    const ON_Plane plane(ON_3dPoint(50.3, 0, 0), ON_3dVector(1, 0.4, 0.05));
    for (auto _ : state) {
        ON_SimpleArray<ON_Curve*> out;
        benchmark::DoNotOptimize(IntersectPlaneWithFace(s.get(), &plane, out));
        for (int i = 0; i < out.Count(); ++i) delete out[i];
    }
}
BENCHMARK(BM_PlaneSectionOf100x100Spans)->Unit(benchmark::kMillisecond);

}  // namespace
