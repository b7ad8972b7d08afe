// One step of a Flange drag: the operator's computation of a flange along a chain of edges, here
// plain curves of a zigzag in XY flanged in z and turned, so every joint is mitred.
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/patches/flange_operator.h"
#include "document/wrappers/feature_converter.h"
#include "platform/rhino/rhino_app.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

KAM_Geometry_ptr Cubic(const KAM_Point3d& a, const KAM_Point3d& b) {
    KAM_KnotVector K;
    K.SetDegree(3);
    K.SetCount(4);
    (void)K.Allocate();
    (void)K.SetUniformKnots(KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> points;
    const KAM_Point3d bow(0, 0, 0.3);
    for (double f : {0.0, 1.0 / 3, 2.0 / 3, 1.0}) points.Append(a + f * (b - a) + (f * (1 - f)) * bow);
    KAM_Geometry_ptr g;
    g = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, nullptr));
    return g;
}

// A document and the feature converter, so that curves become features as in a command's run.
struct ConverterScope {
    ConverterScope() {
        (void)RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    ~ConverterScope() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
};

void BM_FlangeDragStep(benchmark::State& state) {
    const ConverterScope scope;
    const int n = int(state.range(0));
    KAM_FlangeOperator op;
    op.DefineParameters();
    KAM_ParameterBase_ptr p;
    (void)op.GetParameterList()->FindParameter("SelectEdges", p, true);
    auto* edges = KAM_KindCast<KAM_ObjListParameter>(p.Get());
    for (int i = 0; i < n; ++i)
        (void)edges->AddObject(
            CreateFeatureFromGeometry(Cubic({10.0 * i, i % 2 ? 4.0 : 0.0, 0}, {10.0 * (i + 1), i % 2 ? 0.0 : 4.0, 0})),
            false);
    auto value = [&](const char* key) {
        KAM_ParameterBase_ptr q;
        (void)op.GetParameterList()->FindParameter(key, q, true);
        return KAM_KindCast<KAM_ValueParameter>(q.Get());
    };
    value("FL_DirectionMode")->SetIntValue(3, false);
    value("FL_FlangeAngle")->SetDoubleValue(0.4, false);
    int surfaces = 0;
    for (auto _ : state) {
        if (op.Execute(0) != kStepDone) state.SkipWithError("no flange");
        surfaces = op.GetOutputFeatures().GetCount();
        benchmark::DoNotOptimize(surfaces);
    }
    state.counters["surfaces"] = surfaces;
    op.Close();
}
BENCHMARK(BM_FlangeDragStep)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
