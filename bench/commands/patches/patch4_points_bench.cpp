// One corner tool move of Surface from Points: the operator's step, unfitted (arg 0) and fitted onto
// a bicubic reference of 10 x 10 spans (arg 1).
#include <benchmark/benchmark.h>

#include <cmath>

#include "commands/patches/patch4_points_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"

namespace {

// A document and the feature converter, so that geometry becomes features as in a command's run.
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

// Gentle waves over [0, 10]^2, 10 x 10 bicubic spans.
ON_NurbsSurface* WavySurface() {
    const int n = 13;
    auto* s = new ON_NurbsSurface(3, false, 4, 4, n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            (void)s->SetCV(
                i, j, ON_3dPoint(10.0 * i / (n - 1), 10.0 * j / (n - 1), 0.3 * std::sin(0.8 * i) * std::cos(0.6 * j)));
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    return s;
}

void BM_Patch4PointsStep(benchmark::State& state) {
    const ConverterScope scope;
    const bool fitted = state.range(0) != 0;
    KAM_Patch4PointsOperator op;
    op.DefineParameters();
    auto find = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        (void)op.GetParameterList()->FindParameter(key, p, true);
        return p;
    };
    const KAM_ObjListParameter_ptr points(find("SelectedPoints")), reference(find("SelectedReference"));
    const KAM_ParameterArray_ptr tools(find("Patch4PtsToolArray"));
    const KAM_Point3d corners[4] = {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}};
    for (int i = 0; i < 4; ++i) {
        (void)points->AddObject(KAM_FeatureObj_ptr(MakePointWrapper(ON_3dPoint(corners[i].x, corners[i].y, 0))), false);
        (void)tools->GetOrAddElement(i + 1, -1, false);
        MakePointToolParameterAccess(tools, i)->GetToolPosition()->SetPointValue(corners[i], false);
    }
    KAM_ValueParameter_ptr(find("PointsInitialized"))->SetBoolValue(true, false);
    KAM_ValueParameter_ptr(find("ProjectOnReference"))->SetBoolValue(fitted, false);
    if (fitted) (void)reference->AddObject(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(WavySurface())), false);
    const KAM_ValueParameter_ptr moved = MakePointToolParameterAccess(tools, 2)->GetToolPosition();
    int step = 0, made = 0;
    for (auto _ : state) {
        // The tool moves a little each time, as in a drag.
        moved->SetPointValue(KAM_Point3d(9 + 0.01 * (step % 20), 9, 0), false);
        ++step;
        if (op.Execute(0) == kStepDone) ++made;
        benchmark::DoNotOptimize(op.GetOutputFeatures().GetCount());
    }
    if (made != step) state.SkipWithError("a step made no patch");
    // What the fit reached, for the figures.
    state.counters["deviation"] = fitted ? op.GetImpl().m_bestDeviation : 0.0;
    if (const auto* s =
            op.GetOutputFeatures().GetCount() == 1
                ? dynamic_cast<const ON_NurbsSurface*>(KAM_Rhino_Object_ptr(op.GetOutputFeatures()[0])->GetONSurface())
                : nullptr)
        state.counters["degree"] = s->Degree(0);
    op.Close();
}
BENCHMARK(BM_Patch4PointsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
