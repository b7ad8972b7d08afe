// One Edge Approximation step in a host document: a naked edge of a dome whose trim is a wiggle of
// thirteen cubic spans, fitted at degrees 3 up to 7 within 0.02 (the brep rebuilt with the new trim).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "commands/approximation/edge_approximation_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

ON_NurbsCurve* Curve(int dimension, int degree, const double* knots, int knotCount, const double (*points)[3],
                     int count) {
    auto* c = new ON_NurbsCurve(dimension, false, degree + 1, count);
    for (int i = 0; i < knotCount; ++i) (void)c->SetKnot(i, knots[i]);
    for (int i = 0; i < count; ++i) (void)c->SetCV(i, ON_3dPoint(points[i][0], points[i][1], points[i][2]));
    return c;
}

// A biquadratic dome over [0, 10]^2 with the wiggle as its bottom trim, edges fitted to the trims.
std::unique_ptr<ON_Brep> DomeWithWiggle() {
    ON_NurbsSurface s(3, false, 3, 3, 3, 3);
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 4; ++i) (void)s.SetKnot(d, i, i < 2 ? 0.0 : 10.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            (void)s.SetCV(i, j, ON_3dPoint(5.0 * i, 5.0 * j, (i == 1 ? 3.0 : 0) + (j == 1 ? 2.0 : 0)));
    auto b = std::make_unique<ON_Brep>();
    const int si = b->AddSurface(new ON_NurbsSurface(s));
    const double corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& c : corners) {
        ON_3dPoint p;
        (void)s.EvPoint(c[0], c[1], p);
        (void)b->NewVertex(p, 0.0);
    }
    double knots[18] = {0, 0};
    for (int i = 0; i <= 13; ++i) knots[2 + i] = i;
    knots[16] = knots[17] = 13;
    double wiggle[16][3];
    for (int i = 0; i < 16; ++i) {
        wiggle[i][0] = 10.0 * i / 15;
        wiggle[i][1] = i == 0 || i == 15 ? 0.0 : 2.0 + 0.5 * std::sin(0.9 * i);
        wiggle[i][2] = 0;
    }
    const double unit[2] = {0, 1};
    for (int i = 0; i < 4; ++i) {
        const double line2[2][3] = {{corners[i][0], corners[i][1], 0},
                                    {corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], 0}};
        const int c2 = i == 0 ? b->AddTrimCurve(Curve(2, 3, knots, 18, wiggle, 16))
                              : b->AddTrimCurve(Curve(2, 1, unit, 2, line2, 2));
        const ON_3dPoint a = b->m_V[i].point, e = b->m_V[(i + 1) % 4].point;
        const double line3[2][3] = {{a.x, a.y, a.z}, {e.x, e.y, e.z}};
        const int c3 = b->AddEdgeCurve(Curve(3, 1, unit, 2, line3, 2));
        (void)b->NewEdge(b->m_V[i], b->m_V[(i + 1) % 4], c3);
        (void)c2;
    }
    ON_BrepFace& face = b->NewFace(si);
    ON_BrepLoop& loop = b->NewLoop(ON_BrepLoop::outer, face);
    for (int i = 0; i < 4; ++i) (void)b->NewTrim(b->m_E[i], false, loop, i);
    (void)b->RebuildEdges(b->m_F[0], 1e-6, true, true);
    return b;
}

void BM_EdgeApproximationUpToDegree7(benchmark::State& state) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    const std::unique_ptr<ON_Brep> brep = DomeWithWiggle();
    CRhinoObject* object = doc->AddBrepObject(*brep);
    auto op = KAM_EdgeApproximationOperator_ptr::Adopt(new KAM_EdgeApproximationOperator);
    op->DefineParameters();
    KAM_ParameterBase_ptr p;
    (void)op->GetParameterList()->FindParameter("ERA_SelectedEdge", p, true);
    KAM_ObjListParameter_ptr edges(p);
    const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, 0);
    if (!object || !edges->AddObject(KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(object, nullptr, nullptr,
                                                                                 ON::edge_filter, &ci, false)),
                                     false)) {
        state.SkipWithError("no edge");
        return;
    }
    op->Value("ERA_Degree")->SetIntValue(7, false);
    op->Value("ERA_DeviationTolerance")->SetDoubleValue(0.02, false);
    if (!op->PrepareInput(false)) state.SkipWithError("no input");
    for (auto _ : state) {
        const int result = op->Execute(0);
        benchmark::DoNotOptimize(result);
        if (result != kStepDone || op->GetOutputFeatures().GetCount() != 1) state.SkipWithError("no result");
    }
    state.counters["degree"] = op->Value("ERA_ResultDegree")->GetIntValue();
    state.counters["spans"] = op->Value("ERA_ResultSegmentCount")->GetIntValue();
    state.counters["deviation"] = op->Value("ERA_DeviationValue")->GetDoubleValue();
    op->Close();
    op.Reset();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
}
BENCHMARK(BM_EdgeApproximationUpToDegree7)->Unit(benchmark::kMillisecond);

}  // namespace
