// The Projection step: a cubic curve of 100 spans projected along Z onto a mesh of about 10^5
// triangles (a wavy height field), through the projection the command runs on Apply.
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/approximation/projection_basic_operator.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

constexpr int kGrid = 224;  // 2 * 224^2 = 100352 triangles
constexpr double kSize = 10.0;

double Height(double x, double y) { return 0.3 * std::sin(0.9 * x) * std::cos(0.7 * y); }

ON_Mesh* WavyMesh() {
    auto* mesh = new ON_Mesh();
    const double h = kSize / kGrid;
    for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i)
            (void)mesh->SetVertex(j * (kGrid + 1) + i, ON_3dPoint(i * h, j * h, Height(i * h, j * h)));
    int f = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const int a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 2, d = a + kGrid + 1;
            (void)mesh->SetTriangle(f++, a, b, c);
            (void)mesh->SetTriangle(f++, a, c, d);
        }
    return mesh;
}

ON_NurbsCurve* HundredSpanCurve() {
    const int spans = 100, degree = 3, count = spans + degree;
    auto* c = new ON_NurbsCurve(3, false, degree + 1, count);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < count; ++i) {
        const double s = double(i) / (count - 1);
        (void)c->SetCV(i, ON_3dPoint(0.5 + 9.0 * s, 5.0 + 3.5 * std::sin(12.0 * s), 2.0));
    }
    return c;
}

void BM_ProjectCurveOntoMesh(benchmark::State& state) {
    KAM_FeatureObj_ptr mesh(CreateRhinoObjectFromONGeometry(WavyMesh()).Get());
    KAM_FeatureObj_ptr curve(CreateRhinoObjectFromONGeometry(HundredSpanCurve()).Get());
    for (auto _ : state) {
        KAM_BasicProjectionOperator op;
        op.m_mode = kProjectZ;
        op.m_maxDegree = 5;
        op.m_object = curve;
        op.m_targets.Append(mesh);
        const bool ran = op.Project();
        benchmark::DoNotOptimize(ran);
        if (!ran || op.m_results.IsEmpty()) state.SkipWithError("nothing projected");
    }
}
BENCHMARK(BM_ProjectCurveOntoMesh)->Unit(benchmark::kMillisecond);

}  // namespace
