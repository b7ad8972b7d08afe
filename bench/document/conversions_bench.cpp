// Conversions between kernel and host geometry on analysis paths: a 32 x 32 bicubic surface and a
// 100-span cubic curve, each way. Sources are built outside the timed loop; targets are reused, as a
// caller converting many objects would.
#include <benchmark/benchmark.h>

#include <random>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

ON_NurbsSurface HostSurface(bool rational) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> z(-1, 1);
    ON_NurbsSurface s(3, rational, 4, 4, 32, 32);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);  // fixture data the benchmark builds itself
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            const double h = z(rng);
            const double w = rational ? 1.0 + 0.01 * ((i + j) % 7) : 1.0;
            (void)s.SetCV(i, j, ON_4dPoint(i * w, j * w, h * w, w));
        }
    return s;
}

ON_NurbsCurve HostCurve(bool rational) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-1, 1);
    ON_NurbsCurve c(3, rational, 4, 103);  // 100 spans
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 103; ++i) {
        const double y = u(rng);
        const double z = u(rng);
        const double w = rational ? 1.0 + 0.01 * (i % 5) : 1.0;
        (void)c.SetCV(i, ON_4dPoint(i * w, y * w, z * w, w));
    }
    return c;
}

void SurfaceToKernel(benchmark::State& state) {
    const ON_NurbsSurface host = HostSurface(state.range(0) != 0);
    KAM_NurbsSurface out;
    for (auto _ : state) {
        const bool ok = ConvertONNurbsSurfaceToNurbsSurface(host, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(SurfaceToKernel)->Arg(0)->Arg(1);

void SurfaceToHost(benchmark::State& state) {
    KAM_NurbsSurface kernel;
    (void)ConvertONNurbsSurfaceToNurbsSurface(HostSurface(state.range(0) != 0), kernel);  // fixture
    ON_NurbsSurface out;
    for (auto _ : state) {
        const bool ok = ConvertNurbsSurfaceToONNurbsSurface(kernel, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(SurfaceToHost)->Arg(0)->Arg(1);

void CurveToKernel(benchmark::State& state) {
    const ON_NurbsCurve host = HostCurve(state.range(0) != 0);
    KAM_NurbsCurve3d out;
    for (auto _ : state) {
        const bool ok = ConvertONNurbsCurveToNurbsCurve3d(host, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(CurveToKernel)->Arg(0)->Arg(1);

void CurveToHost(benchmark::State& state) {
    KAM_NurbsCurve3d kernel;
    (void)ConvertONNurbsCurveToNurbsCurve3d(HostCurve(state.range(0) != 0), kernel);  // fixture
    ON_NurbsCurve out;
    for (auto _ : state) {
        const bool ok = ConvertNurbsCurve3dToONNurbsCurve(kernel, out);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(CurveToHost)->Arg(0)->Arg(1);

}  // namespace
