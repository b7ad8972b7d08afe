// The dynamic section's drag step: the implementation's calculation with one plane against a
// polysurface of 50 bicubic faces (host plane sections of every face, the display rebuilt), with
// and without caps.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analysis/sections/section_analysis_classic_definition_impl.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "bench/support/brep_bench_fixtures.h"

namespace {

using brep_bench::AddFace;
using brep_bench::Patch;

// range(0): caps and clipping on. Each step moves the plane across the faces, as a drag does.
void BM_DynamicSectionDragStep(benchmark::State& state) {
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    {
        std::mt19937 rng(77);
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) AddFace(brep, *Patch(rng, 1.5 * f));
        KAM_FeatureList features(10);
        features.Append(KAM_FeatureObj_ptr(
            CreateRhinoObjectWrapper(doc->AddBrepObject(brep), nullptr, nullptr, 0, nullptr, false)));
        if (!features[0] || features[0]->GetFeatureKind() != KAM_FeatureObj::kFeaturePolysurface) {
            state.SkipWithError("no polysurface");
        } else {
            auto impl =
                KAM_SectionAnalysisClassicDefinitionImpl_ptr::Adopt(new KAM_SectionAnalysisClassicDefinitionImpl);
            impl->m_clipping = impl->m_caps = state.range(0) != 0;
            int step = 0;
            int curves = 0;
            for (auto _ : state) {
                KAM_ObjectArray<KAM_Plane> planes(10);
                KAM_Plane plane;
                // An oblique plane across every face of the strip, moved a little each step.
                (void)plane.CreateFromNormal({0, 0.5 + 0.001 * (step++ % 100), 0}, {0.002, 1, 0.2});
                planes.Append(plane);
                impl->ClearAll();
                impl->SetPlanes(planes);
                impl->Calculate(features);
                curves = impl->GetSectionObjects()[0]->GetCurves().Count();
            }
            state.counters["curves"] = curves;
        }
    }
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
    KAM_ModelEventHandler::ReleaseInstance();
}
BENCHMARK(BM_DynamicSectionDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
