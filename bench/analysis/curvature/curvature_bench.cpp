// The curvature analysis as a preview step pays for it: the calculation of the combs, the hand-over
// to the result and the analysis display's Update of the result, over curves and over the faces of
// a polysurface; and the display's Update alone, linear in the teeth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/curvature/curvature_analysis_definition.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "bench/support/brep_bench_fixtures.h"

namespace {

using brep_bench::AddFace;
using brep_bench::Patch;

// A planar wavy cubic of 8 spans.
ON_NurbsCurve WavyCubic(std::mt19937& rng, double y0) {
    std::uniform_real_distribution<double> bump(-0.5, 0.5);
    ON_NurbsCurve c(3, false, 4, 11);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 11; ++i) (void)c.SetCV(i, ON_3dPoint(i, y0 + bump(rng), 0.2 * bump(rng)));
    return c;
}

// A listed, active stand-alone curvature analysis over the features, with the display following
// the manager; every step recalculates and announces the recalculation (kind 6), as a preview does.
struct Preview {
    Preview(const KAM_FeatureList& features, int points, int graphs) {
        manager = KAM_AnalysisManager::Instance();
        display = KAM_RhinoAnalysisDisplay::Instance();
        definition = KAM_CurvatureAnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
        definition->InitInputGroups();
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        definition->BuildParameterList(source, "KAMCurvatureAnalysisDef");
        source->Invalidate();
        const KAM_ParameterList_ptr list = definition->GetParameterList();
        auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kCurvatureSelectedObjects, true));
        for (const KAM_FeatureObj_ptr& f : features) (void)objects->AddObject(f, false);
        list->SetIntValue(kCurvatureNbOfPoints, points);
        list->SetIntValue(kCurvatureNbOfGraphs, graphs);
        definition->SetTemporary(false);
        definition->SetActive(true);
        manager->AddDefinition(KAM_AnalysisDefinition_ptr(definition));
    }
    ~Preview() {
        manager->RemoveDefinition(KAM_AnalysisDefinition_ptr(definition));
        definition->Deactivate();
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_AnalysisManager::ReleaseInstance();
    }
    // Without the display: the calculation and the hand-over, then the element states the display's
    // sync would leave (the marked ones dropped), so that the result does not grow.
    bool Step(bool show) {
        const bool ok = definition->Calculate(KAM_TransactionApply);
        if (show) {
            KAM_AnalysisModifyEvent::Publish(definition->GetSerialNumber(), KAM_AnalysisManager::kRecalculated);
        } else {
            KAM_AnalysisResultElementArray& elements = definition->Result().Elements();
            for (int i = elements.GetCount() - 1; i >= 0; --i)
                if (elements[i]->GetState() == KAM_AnalysisResultElement::kStateToRemove) elements.RemoveAt(i);
        }
        return ok;
    }
    KAM_AnalysisManager_ptr manager;
    KAM_AnalysisDisplay_ptr display;
    KAM_CurvatureAnalysisDefinition_ptr definition;
};

KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
    return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
}

struct Document {
    Document() {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    ~Document() {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    CRhinoDoc* doc;
};

// range(0) curves of range(1) points each; the display updated too unless only the calculation is
// asked for.
void CurvatureCurves(benchmark::State& state, bool show) {
    Document d;
    {
        std::mt19937 rng(76);
        KAM_FeatureList features;
        for (int i = 0; i < state.range(0); ++i) features.Append(Wrap(d.doc->AddCurveObject(WavyCubic(rng, 2.0 * i))));
        Preview preview(features, static_cast<int>(state.range(1)), 10);
        features.Clear();
        for (auto _ : state)
            if (!preview.Step(show)) state.SkipWithError("the calculation failed");
        state.counters["teeth"] = static_cast<double>(state.range(0) * state.range(1));
    }
}
void BM_CurvatureCurves(benchmark::State& state) { CurvatureCurves(state, true); }
void BM_CurvatureCurvesCalculation(benchmark::State& state) { CurvatureCurves(state, false); }
BENCHMARK(BM_CurvatureCurves)->Args({100, 200})->Args({25, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvatureCurvesCalculation)->Args({100, 200})->Unit(benchmark::kMillisecond);

// A brep of 50 faces: range(0) iso-lines per face of range(1) points each.
void CurvatureSurfaces(benchmark::State& state, bool show) {
    Document d;
    {
        std::mt19937 rng(77);
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) AddFace(brep, *Patch(rng, 1.5 * f));
        KAM_FeatureList features;
        features.Append(Wrap(d.doc->AddBrepObject(brep)));
        if (!features[0] || features[0]->GetFeatureKind() != KAM_FeatureObj::kFeaturePolysurface) {
            state.SkipWithError(brep.IsValid() ? "no polysurface" : "the brep is not valid");
            return;
        }
        Preview preview(features, static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
        features.Clear();
        for (auto _ : state)
            if (!preview.Step(show)) state.SkipWithError("the calculation failed");
        state.counters["teeth"] = static_cast<double>(50 * state.range(0) * state.range(1));
    }
}
void BM_CurvatureSurfaces(benchmark::State& state) { CurvatureSurfaces(state, true); }
void BM_CurvatureSurfacesCalculation(benchmark::State& state) { CurvatureSurfaces(state, false); }
BENCHMARK(BM_CurvatureSurfaces)->Args({10, 20})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvatureSurfacesCalculation)->Args({10, 20})->Unit(benchmark::kMillisecond);

// The display alone: a result of range(0) graphs of range(1) teeth, updated again and again.
void BM_AnalysisDisplayUpdate(benchmark::State& state) {
    Document d;
    {
        KAM_AnalysisDisplay_ptr display = KAM_RhinoAnalysisDisplay::Instance();
        auto result = KAM_AnalysisResult_ptr::Adopt(new KAM_AnalysisResult);
        result->SetName("bench");
        result->SetScale(20.0);
        for (int g = 0; g < state.range(0); ++g) {
            auto graph = KAM_AnalysisResultGraphOnCurve_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve);
            for (int i = 0; i < state.range(1); ++i) {
                const double a = 0.01 * i;
                graph->BasePoints().Append(ON_3dPoint(a, g, 0));
                graph->GraphPoints().Append(ON_3dPoint(a, g + 0.01 * std::sin(a), 0));
            }
            result->Elements().Append(KAM_AnalysisResultElement_ptr(graph));
        }
        for (auto _ : state) display->Update(result);
        state.counters["teeth"] = static_cast<double>(state.range(0) * state.range(1));
        display->Clear();
        display.Reset();
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_AnalysisManager::ReleaseInstance();
    }
}
BENCHMARK(BM_AnalysisDisplayUpdate)->Args({100, 200})->Args({50, 200})->Args({100, 100})->Unit(benchmark::kMillisecond);

}  // namespace
