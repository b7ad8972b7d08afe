// Deviation measurements on the interactive paths: a curve against a curve at 200 samples (a
// rational cubic of several spans against another), and iso-line graphs of 10 lines of 20 samples
// of a bicubic against a trimmed one-face polysurface with holes.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/surface_deviation.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/support/host_face_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

std::unique_ptr<ON_NurbsCurve> Wave(double lift, int spans) {
    auto c = std::make_unique<ON_NurbsCurve>(3, true, 4, spans + 3);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < spans + 3; ++i) {
        const double w = 1.0 + 0.3 * (i % 2);
        (void)c->SetCV(i, ON_4dPoint(i * w, std::sin(1.3 * i) * w, lift * w, w));
    }
    return c;
}

void BM_CurveToCurve200(benchmark::State& state) {
    const auto measured = Wave(0.2, 8), reference = Wave(0.0, 6);
    for (auto _ : state) {
        KAM_CurveDeviation dev;
        benchmark::DoNotOptimize(dev.ComputeCurveToCurve(measured.get(), reference.get(), 200));
        benchmark::DoNotOptimize(dev.MaxDeviation);
    }
}
BENCHMARK(BM_CurveToCurve200)->Unit(benchmark::kMicrosecond);

void BM_IsoLineGraphsAgainstTrimmedBrep(benchmark::State& state) {
    const auto brep = host_face_fixtures::RectangleWithHoles();
    auto measured = on_mesh_fixtures::Dome(4, 4, 4.0, 3.0, 1.3);
    for (auto _ : state) {
        KAM_SurfaceDeviation dev;
        ON_SimpleArray<ON_PolylineCurve*> lines = dev.BuildIsoLineGraphs(measured.get(), 10, 20);
        benchmark::DoNotOptimize(dev.MeasureLinesToBrep(lines, brep.get()));
        for (int i = 0; i < lines.Count(); ++i) delete lines[i];
        benchmark::DoNotOptimize(dev.MaxDeviation);
    }
}
BENCHMARK(BM_IsoLineGraphsAgainstTrimmedBrep)->Unit(benchmark::kMillisecond);

}  // namespace
