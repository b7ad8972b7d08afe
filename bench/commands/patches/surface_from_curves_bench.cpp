// Surface from Curves: one build of the boundary-curve patch from four multi-span curves (crossings,
// cuts, compatible pairs and the edge surface), and the curve-across-surface test of the crossing
// search for curves of more and more spans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "analysis/geometry/analysis_geometry_startup.h"
#include "commands/patches/patch_from_curves_builder.h"
#include "document/geometry/curve_intersections.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

ON_NurbsCurve Spline(const std::vector<ON_3dPoint>& points) {
    ON_NurbsCurve c(3, false, 4, static_cast<int>(points.size()));
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (size_t i = 0; i < points.size(); ++i) (void)c.SetCV(static_cast<int>(i), points[i]);
    return c;
}

// A curve of n + 2 control points from a to b with a wave in z.
ON_NurbsCurve Wavy(const ON_3dPoint& a, const ON_3dPoint& b, int n, double amplitude) {
    std::vector<ON_3dPoint> points;
    for (int i = 0; i <= n + 1; ++i) {
        const double f = double(i) / (n + 1);
        const double z = i == 0 || i == n + 1 ? 0.0 : amplitude * ((i % 2) ? 1.0 : -1.0);
        points.push_back(a + f * (b - a) + ON_3dVector(0, 0, z));
    }
    return Spline(points);
}

// A document of absolute tolerance 0.001, as a scene has: the edge surface closes its loop within it.
struct DocumentScope {
    DocumentScope() {
        CRhinoDoc* doc = RhinoApp().NewDocument();
        ON_3dmSettings settings;
        settings.m_ModelAbsoluteTolerance = 0.001;
        doc->Properties().SetCurrentSettings(settings);
    }
    ~DocumentScope() { RhinoApp().CloseDocument(); }
};

void BM_BoundaryCurvesBuild(benchmark::State& state) {
    InitializeAnalysisGeometry();
    const DocumentScope scope;
    const int curves = int(state.range(0));
    // A wavy base; wavy sides that start on it; a wavy top from the end of one side to the other.
    const ON_NurbsCurve base = Wavy(ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0), 8, 0.4);
    const ON_3dPoint s0 = base.PointAt(base.Domain().ParameterAt(0.2)),
                     s1 = base.PointAt(base.Domain().ParameterAt(0.7));
    const ON_NurbsCurve side0 = Wavy(s0, s0 + ON_3dVector(0, 6, 0), 6, 0.3);
    const ON_NurbsCurve side1 = Wavy(s1, s1 + ON_3dVector(0, 6, 0), 6, 0.3);
    const ON_NurbsCurve top = Wavy(side0.PointAtEnd(), side1.PointAtEnd(), 8, 0.4);
    const ON_Curve* in[4] = {&base, &side0, &side1, &top};
    for (auto _ : state) {
        KAM_PatchFromCurvesBuilder builder(in[0], in[1], curves > 2 ? in[2] : nullptr, curves > 3 ? in[3] : nullptr,
                                           0.01, 3, 3);
        builder.Build();
        if (!builder.SurfaceMade()) state.SkipWithError("no surface");
        benchmark::DoNotOptimize(builder.Result());
    }
}
BENCHMARK(BM_BoundaryCurvesBuild)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_FindCurveCrossingDirection(benchmark::State& state) {
    InitializeAnalysisGeometry();
    const int spans = int(state.range(0));
    // A bicubic of 4 x 4 spans over [0, 10]^2 and a wavy curve across it in x.
    ON_NurbsSurface surface(3, false, 4, 4, 7, 7);
    (void)surface.MakeClampedUniformKnotVector(0, 1.0);
    (void)surface.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            (void)surface.SetCV(i, j, ON_3dPoint(10.0 * i / 6, 10.0 * j / 6, 0.5 * std::sin(i + 0.7 * j)));
    std::vector<ON_3dPoint> points;
    for (int i = 0; i <= spans + 2; ++i)
        points.emplace_back(-1.0 + 12.0 * i / (spans + 2), 5.0 + 0.5 * std::sin(0.9 * i), 0.3);
    const ON_NurbsCurve curve = Spline(points);
    for (auto _ : state) {
        double distance = 0;
        ON_3dPoint a, b;
        benchmark::DoNotOptimize(FindCurveCrossingDirection(&curve, &surface, 1.0, distance, a, b));
    }
    state.SetComplexityN(spans);
}
BENCHMARK(BM_FindCurveCrossingDirection)
    ->RangeMultiplier(4)
    ->Range(4, 256)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
