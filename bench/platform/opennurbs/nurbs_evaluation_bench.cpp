// The openNURBS stand-in's NURBS evaluation beside the kernel's: a cubic curve point alone and with its
// first derivative (through Evaluate and through EvPoint and Ev1Der), and a bicubic surface point alone
// and with its first partials (likewise), on the same control points at the same random parameters.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

constexpr int kDegree = 3;
constexpr int kCount = 12;  // CVs per direction: 9 spans of uniform clamped knots over [0, 1]

std::vector<double> Parameters(std::mt19937& rng) {
    std::uniform_real_distribution<double> s(0, 1);
    std::vector<double> out;
    for (int i = 0; i < 1024; ++i) out.push_back(s(rng));
    return out;
}

struct CurvePair {
    ON_NurbsCurve on;
    KAM_NurbsCurveBase kam{3, kDegree, kCount, false};
    std::vector<double> t;
};

CurvePair MakeCurves() {
    CurvePair c;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    (void)c.kam.Knots().SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    (void)c.on.Create(3, false, kDegree + 1, kCount);         // likewise
    (void)c.on.MakeClampedUniformKnotVector(1.0 / (kCount - kDegree));
    for (int i = 0; i < kCount; ++i) {
        const double x = u(rng);
        const double y = u(rng);
        const double z = u(rng);
        const double p[3] = {x, y, z};
        (void)c.kam.SetCV(i, p);  // fixture data the benchmark builds itself
        (void)c.on.SetCV(i, ON_3dPoint(x, y, z));
    }
    c.t = Parameters(rng);
    return c;
}

// Evaluate with derivatives up to N, through the stand-in and through the kernel.
template <int N>
void OnCurveEvaluate(benchmark::State& state) {
    const CurvePair c = MakeCurves();
    double out[3 * (N + 1)];
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = c.on.Evaluate(c.t[i++ & 1023], N, 3, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
template <int N>
void KernelCurveEvaluate(benchmark::State& state) {
    CurvePair c = MakeCurves();
    double out[3 * (N + 1)];
    (void)c.kam.Evaluate(0.5, out, N, 0);  // grows the scratch buffers and the cache
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = c.kam.Evaluate(c.t[i++ & 1023], out, N, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_OnCubicCurvePoint(benchmark::State& state) { OnCurveEvaluate<0>(state); }
void BM_KernelCubicCurvePoint(benchmark::State& state) { KernelCurveEvaluate<0>(state); }
// The same through the curve interface's point helpers.
void BM_OnCubicCurveEvPoint(benchmark::State& state) {
    const CurvePair c = MakeCurves();
    const ON_Curve& curve = c.on;
    ON_3dPoint p;
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = curve.EvPoint(c.t[i++ & 1023], p);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(p);
    }
}
void BM_OnCubicCurveEv1Der(benchmark::State& state) {
    const CurvePair c = MakeCurves();
    const ON_Curve& curve = c.on;
    ON_3dPoint p;
    ON_3dVector d;
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = curve.Ev1Der(c.t[i++ & 1023], p, d);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(d);
    }
}

void BM_OnCubicCurvePointAnd1Der(benchmark::State& state) { OnCurveEvaluate<1>(state); }
void BM_KernelCubicCurvePointAnd1Der(benchmark::State& state) { KernelCurveEvaluate<1>(state); }

struct SurfacePair {
    ON_NurbsSurface on;
    KAM_NurbsSurface kam{kDegree, kDegree, kCount, kCount, false};
    std::vector<double> u, v;
};

SurfacePair MakeSurfaces() {
    SurfacePair f;
    (void)f.kam.Knots(0).SetUniformKnots(KAM_Interval(0, 1));  // fixture data the benchmark builds itself
    (void)f.kam.Knots(1).SetUniformKnots(KAM_Interval(0, 1));
    (void)f.on.Create(3, false, kDegree + 1, kDegree + 1, kCount, kCount);
    (void)f.on.MakeClampedUniformKnotVector(0, 1.0 / (kCount - kDegree));
    (void)f.on.MakeClampedUniformKnotVector(1, 1.0 / (kCount - kDegree));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> c(-1, 1);
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j) {
            const double x = i + 0.3 * c(rng);
            const double y = j + 0.3 * c(rng);
            const double z = c(rng);
            (void)f.kam.SetCV(i, j, KAM_Point3d(x, y, z));  // fixture data the benchmark builds itself
            (void)f.on.SetCV(i, j, ON_3dPoint(x, y, z));
        }
    f.u = Parameters(rng);
    f.v = Parameters(rng);
    return f;
}

// Evaluate with partials up to N, through the stand-in and through the kernel.
template <int N>
void OnSurfaceEvaluate(benchmark::State& state) {
    const SurfacePair f = MakeSurfaces();
    double out[3 * (N + 1) * (N + 2) / 2];
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 1023;
        const bool ok = f.on.Evaluate(f.u[k], f.v[k], N, 3, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
template <int N>
void KernelSurfaceEvaluate(benchmark::State& state) {
    SurfacePair f = MakeSurfaces();
    double out[3 * (N + 1) * (N + 2) / 2];
    (void)f.kam.Evaluate(0.5, 0.5, out, N, 0, 0);  // grows the evaluation buffers
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 1023;
        const bool ok = f.kam.Evaluate(f.u[k], f.v[k], out, N, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}

void BM_OnBicubicPoint(benchmark::State& state) { OnSurfaceEvaluate<0>(state); }
void BM_KernelBicubicPoint(benchmark::State& state) { KernelSurfaceEvaluate<0>(state); }
// The same through the surface interface's point helpers.
void BM_OnBicubicEvPoint(benchmark::State& state) {
    const SurfacePair f = MakeSurfaces();
    const ON_Surface& surface = f.on;
    ON_3dPoint p;
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 1023;
        const bool ok = surface.EvPoint(f.u[k], f.v[k], p);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(p);
    }
}
void BM_OnBicubicEv1Der(benchmark::State& state) {
    const SurfacePair f = MakeSurfaces();
    const ON_Surface& surface = f.on;
    ON_3dPoint p;
    ON_3dVector ds, dt;
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 1023;
        const bool ok = surface.Ev1Der(f.u[k], f.v[k], p, ds, dt);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(ds);
        benchmark::DoNotOptimize(dt);
    }
}

void BM_OnBicubicPointAnd1stPartials(benchmark::State& state) { OnSurfaceEvaluate<1>(state); }
void BM_KernelBicubicPointAnd1stPartials(benchmark::State& state) { KernelSurfaceEvaluate<1>(state); }

}  // namespace

BENCHMARK(BM_OnCubicCurvePoint);
BENCHMARK(BM_KernelCubicCurvePoint);
BENCHMARK(BM_OnCubicCurveEvPoint);
BENCHMARK(BM_OnCubicCurveEv1Der);
BENCHMARK(BM_OnCubicCurvePointAnd1Der);
BENCHMARK(BM_KernelCubicCurvePointAnd1Der);
BENCHMARK(BM_OnBicubicPoint);
BENCHMARK(BM_KernelBicubicPoint);
BENCHMARK(BM_OnBicubicEvPoint);
BENCHMARK(BM_OnBicubicEv1Der);
BENCHMARK(BM_OnBicubicPointAnd1stPartials);
BENCHMARK(BM_KernelBicubicPointAnd1stPartials);
