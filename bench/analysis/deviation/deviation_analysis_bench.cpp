// The deviation analysis as a preview step pays for it, a surface's iso-lines against a polysurface
// of 50 faces; and the analyses chunk: writing and reading 100 analyses over 1,000 objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analyses_in_document.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "bench/support/brep_bench_fixtures.h"

namespace {

using brep_bench::AddFace;
using brep_bench::Patch;

// The bilinear patch [x0, x1] x [y0, y1] at height z.
std::unique_ptr<ON_NurbsSurface> Flat(double x0, double y0, double x1, double y1, double z) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s->SetCV(i, j, ON_3dPoint(i ? x1 : x0, j ? y1 : y0, z));
    return s;
}

KAM_FeatureObj_ptr Wrap(CRhinoObject* o) {
    return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
}

struct Document {
    Document() {
        doc = RhinoApp().NewDocument();
        StartHostDocumentAdapter();
    }
    ~Document() {
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_AnalysisManager::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    CRhinoDoc* doc;
};

// A listed deviation analysis of the tests against the references.
KAM_DeviationAnalysisDefinition_ptr Listed(const KAM_FeatureList& tests, const KAM_FeatureList& references,
                                           bool active) {
    auto d = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMDeviationAnalysisDef");
    source->Invalidate();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kDeviationSelectedObjects, true));
    auto* refs = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kDeviationSelectedReferences, true));
    for (const KAM_FeatureObj_ptr& f : tests) (void)objects->AddObject(f, false);
    for (const KAM_FeatureObj_ptr& f : references) (void)refs->AddObject(f, false);
    d->SetTemporary(false);
    d->SetActive(active);
    KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
    return d;
}

// A surface over all 50 faces of a polysurface, range(0) iso-lines of range(1) points each.
void BM_DeviationSurfaceToBrep(benchmark::State& state) {
    Document d;
    {
        std::mt19937 rng(78);
        ON_Brep brep;
        for (int f = 0; f < 50; ++f) AddFace(brep, *Patch(rng, 1.5 * f));
        KAM_FeatureList tests, references;
        references.Append(Wrap(d.doc->AddBrepObject(brep)));
        tests.Append(Wrap(d.doc->AddSurfaceObject(*Flat(0.0, 0.0, 74.5, 1.0, 0.5))));
        if (!references[0] || references[0]->GetFeatureKind() != KAM_FeatureObj::kFeaturePolysurface) {
            state.SkipWithError("no polysurface");
            return;
        }
        KAM_DeviationAnalysisDefinition_ptr definition = Listed(tests, references, true);
        definition->GetParameterList()->SetIntValue(kDeviationNbOfGraphs, static_cast<int>(state.range(0)));
        definition->GetParameterList()->SetIntValue(kDeviationNbOfPoints, static_cast<int>(state.range(1)));
        tests.Clear();
        references.Clear();
        for (auto _ : state) {
            if (!definition->Calculate(KAM_TransactionApply)) state.SkipWithError("the calculation failed");
            // The states the display's sync would leave, so that the result does not grow.
            KAM_AnalysisResultElementArray& elements = definition->Result().Elements();
            for (int i = elements.GetCount() - 1; i >= 0; --i)
                if (elements[i]->GetState() == KAM_AnalysisResultElement::kStateToRemove) elements.RemoveAt(i);
        }
        state.counters["teeth"] = static_cast<double>(state.range(0) * state.range(1));
        definition->Deactivate();
    }
}
BENCHMARK(BM_DeviationSurfaceToBrep)->Args({10, 20})->Unit(benchmark::kMillisecond);

// range(0) inactive analyses, each over 5 test objects and 5 references: 1,000 objects for 100.
void ListAnalyses(Document& d, int count) {
    std::vector<KAM_FeatureObj_ptr> objects;
    for (int i = 0; i < 10 * count; ++i) objects.push_back(Wrap(d.doc->AddPointObject(ON_3dPoint(i, 0, 0))));
    for (int a = 0; a < count; ++a) {
        KAM_FeatureList tests, references;
        for (int k = 0; k < 5; ++k) {
            tests.Append(objects[static_cast<std::size_t>(10 * a + k)]);
            references.Append(objects[static_cast<std::size_t>(10 * a + 5 + k)]);
        }
        (void)Listed(tests, references, false);
    }
}

std::vector<unsigned char> WriteChunk(CRhinoDoc& doc) {
    ON_MemoryArchive archive(ON::write3dm);
    if (!WriteAnalysesToDocument(doc, archive)) return {};
    return archive.Bytes();
}

void BM_WriteAnalysesToDocument(benchmark::State& state) {
    Document d;
    ListAnalyses(d, static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<unsigned char> chunk = WriteChunk(*d.doc);
        if (chunk.empty()) state.SkipWithError("the write failed");
        bytes = chunk.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteAnalysesToDocument)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadAnalysesFromDocument(benchmark::State& state) {
    Document d;
    ListAnalyses(d, static_cast<int>(state.range(0)));
    const std::vector<unsigned char> chunk = WriteChunk(*d.doc);
    for (auto _ : state) {
        state.PauseTiming();
        KAM_AnalysisManager::ReleaseInstance();
        state.ResumeTiming();
        ON_MemoryArchive archive(chunk.data(), chunk.size());
        if (!ReadAnalysesFromDocument(*d.doc, archive, 2, 0)) state.SkipWithError("the read failed");
    }
    if (KAM_AnalysisManager::Instance()->GetAnalysisCount() != state.range(0))
        state.SkipWithError("not every analysis was restored");
}
BENCHMARK(BM_ReadAnalysesFromDocument)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
