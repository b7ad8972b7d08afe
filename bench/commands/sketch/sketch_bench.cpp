// What the sketching steps cost in the Top view: a stroke of 500 samples fitted and laid onto a wavy
// mesh of about 10^5 triangles, a stroke of 200 samples merged into the curve it oversketches and
// refitted, and the snapping of a new curve's ends among the ends of 100 curves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "commands/sketch/curve_sketching_op_impl.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

namespace {

void UseTopView() {
    RhinoAddStandardViews(RhinoApp());
    for (int v = 0; v < RhinoApp().ViewCount(); ++v) {
        const ON_3dVector d = RhinoApp().View(v)->ActiveViewport().VP().CameraDirection();
        if (d.x == 0 && d.y == 0 && d.z < 0) RhinoApp().SetActiveView(RhinoApp().View(v));
    }
}

// n x n quads over [-12, 12]^2 split into two triangles each, a gentle wave in z.
ON_Mesh* WavyMesh(int n) {
    auto* mesh = new ON_Mesh(2 * n * n, (n + 1) * (n + 1), false, false);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double x = -12 + 24.0 * i / n, y = -12 + 24.0 * j / n;
            (void)mesh->SetVertex(i * (n + 1) + j, ON_3dPoint(x, y, 0.5 * std::sin(0.4 * x) * std::cos(0.3 * y)));
        }
    int f = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + n + 1;
            (void)mesh->SetTriangle(f++, a, b, b + 1);
            (void)mesh->SetTriangle(f++, a, b + 1, a + 1);
        }
    return mesh;
}

ON_3dPointArray Samples(int n, double x0, double x1, double y, double z) {
    ON_3dPointArray p;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * i / (n - 1);
        p.Append(ON_3dPoint(x, y + 0.01 * (x - 5) * (x - 5), z));
    }
    return p;
}

KAM_FeatureObj_ptr FittedCurve(const ON_3dPointArray& points) {
    KAM_CurveSketchingOpImpl fit;
    fit.SetSketchPoints(new ON_3dPointArray(points));
    (void)fit.ComputeCurves();
    return fit.GetCurves().IsEmpty() ? KAM_FeatureObj_ptr() : fit.GetCurves()[0];
}

void BM_StrokeFit(benchmark::State& state) {
    UseTopView();
    KAM_CurveSketchingOpImpl s;
    KAM_FeatureObj_ptr mesh;
    mesh = CreateRhinoObjectFromONGeometry(WavyMesh(224));
    s.GetReferenceObjects().Append(mesh);
    s.SetProjection(true);
    s.SetNewCurve(false);
    const ON_3dPointArray stroke = Samples(int(state.range(0)), -8, 8, -2, 0);
    for (auto _ : state) {
        s.SetSketchPoints(new ON_3dPointArray(stroke));
        if (!s.ComputeCurves()) state.SkipWithError("fit failed");
    }
    RhinoApp().RemoveAllViews();
}
BENCHMARK(BM_StrokeFit)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Oversketch(benchmark::State& state) {
    UseTopView();
    const KAM_FeatureObj_ptr existing = FittedCurve(Samples(200, 0, 20, 0, 0));
    const ON_3dPointArray stroke = Samples(int(state.range(0)), 6, 14, 0, 3);
    KAM_CurveSketchingOpImpl s;
    s.SetOversketch(true);
    s.SetMaxDegree(5);
    for (auto _ : state) {
        s.GetCurves().Clear();
        s.GetCurves().Append(existing);
        s.SetSketchPoints(new ON_3dPointArray(stroke));
        if (!s.ComputeCurves() || s.GetCurves().GetCount() != 1) state.SkipWithError("no merge");
    }
    RhinoApp().RemoveAllViews();
}
BENCHMARK(BM_Oversketch)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SnapCurveEnds(benchmark::State& state) {
    UseTopView();
    KAM_CurveSketchingOpImpl s;
    s.SetSnap(true);
    for (int k = 0; k < state.range(0); ++k) {
        ON_3dPointArray p;
        p.Append(ON_3dPoint(0.3 * k, 0, 0));
        p.Append(ON_3dPoint(0.3 * k, 5, 0));
        s.GetCurves().Append(FittedCurve(p));
    }
    ON_3dPointArray p;
    p.Append(ON_3dPoint(30.02, 0.01, 0));
    p.Append(ON_3dPoint(40, 9, 0));
    const std::unique_ptr<ON_NurbsCurve> stroke(GetFeatureONCurve(FittedCurve(p))->NurbsCurve());
    for (auto _ : state) {
        ON_NurbsCurve c = *stroke;
        benchmark::DoNotOptimize(s.SnapCurveEnds(c));
    }
    RhinoApp().RemoveAllViews();
}
BENCHMARK(BM_SnapCurveEnds)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
