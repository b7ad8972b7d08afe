// Surfaces fitted to meshes, a refit pass against a large mesh, and a curve projected onto a
// many-span bicubic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>

#include "analysis/geometry/curve_projection.h"
#include "analysis/geometry/surface_from_mesh.h"
#include "analysis/geometry/surface_projection.h"
#include "analysis_fixtures.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

double Field(double x, double y) {
    const double a = x / 4.0, b = y / 4.0;
    return 1.2 * a * a * (1.5 - a) + 0.9 * b * (1 - b) * (1 + a) + 0.6 * a * b * b * b;
}

// 100 x 100 quads as 2 x 10^4 triangles, open, at maximum degree 5.
void BM_CreateSurfaceFromMesh(benchmark::State& state) {
    const auto mesh = analysis_fixtures::GridMesh(100, 4.0, Field);
    for (auto _ : state) {
        std::unique_ptr<ON_Surface> s(CreateSurfaceFromMesh(mesh.get(), 5, false, 0.0));
        benchmark::DoNotOptimize(s.get());
    }
}
BENCHMARK(BM_CreateSurfaceFromMesh)->Unit(benchmark::kMillisecond);

// One pass (a tolerance the first pass meets) of a 10 x 10 control-point bicubic against 100352
// triangles; the mesh tree is built before the timing.
void BM_FitSurfaceToGeometryOnePass(benchmark::State& state) {
    const auto mesh = analysis_fixtures::GridMesh(224, 4.0, Field);
    (void)mesh->MeshTree();
    ON_NurbsSurface start(3, false, 4, 4, 10, 10);
    (void)start.MakeClampedUniformKnotVector(0, 1.0);
    (void)start.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) (void)start.SetCV(i, j, ON_3dPoint(0.2 + 3.6 * i / 9, 0.2 + 3.6 * j / 9, 2.0));
    for (auto _ : state) {
        ON_NurbsSurface s(start);
        double maximum = std::numeric_limits<double>::max();
        FitSurfaceToGeometry(maximum, 1e9, mesh.get(), s);
        benchmark::DoNotOptimize(maximum);
    }
}
BENCHMARK(BM_FitSurfaceToGeometryOnePass)->Unit(benchmark::kMillisecond);

// A cubic sampled at 100 points onto a bicubic of 16 x 16 spans along -z.
void BM_ProjectCurveToSurface(benchmark::State& state) {
    const auto dome = on_mesh_fixtures::Dome(16, 16);
    ON_NurbsCurve curve(3, false, 4, 6);
    (void)curve.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 6; ++i)
        (void)curve.SetCV(i, ON_3dPoint(0.3 + 3.4 * i / 5, 0.5 + 2.0 * std::sin(i) * 0.5 + 0.5, 3.0));
    for (auto _ : state) {
        ON_SimpleArray<ON_NurbsCurve*> out =
            ProjectCurveToSurfaceAlongVector(&curve, false, false, ON_3dVector(0, 0, -1), dome.get(), 5, 0.01);
        for (int i = 0; i < out.Count(); ++i) delete out[i];
    }
}
BENCHMARK(BM_ProjectCurveToSurface)->Unit(benchmark::kMillisecond);

}  // namespace
