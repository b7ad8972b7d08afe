// One step of the surface matching command as its operator runs it after a change in the dialog:
// the definition recalculated from the command's list at 50 samples of a plane's edge against a
// cubic flap, its results stored. Arg 0: the order changed (tangency and curvature in turn, the
// edge kept); arg 1: the edge picked again (the diagnosis rebuilt).
#include <benchmark/benchmark.h>

#include "analysis/matching/surface_matching_analysis_definition.h"
#include "analysis/matching/surface_matching_analysis_operator.h"
#include "document/wrappers/rhino_object.h"
#include "framework/parameters/obj_list_parameter.h"
#include "matching_fixtures.h"

using namespace matching_fixtures;

namespace {

KAM_FeatureList Feature(ON_Geometry* geometry) {
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    (void)object->GiveONGeometry(geometry);
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

KAM_ObjListParameter* ObjList(const KAM_ParameterList_ptr& list, const char* key) {
    return KAM_KindCast<KAM_ObjListParameter>(list->FindChild(KAM_String(key), false));
}

void BM_SurfaceMatchingStep(benchmark::State& state) {
    const bool repick = state.range(0) != 0;
    auto op = KAM_Ptr<KAM_SurfaceMatchingAnalysisOperator>::Adopt(new KAM_SurfaceMatchingAnalysisOperator);
    op->Configure();
    op->DefineParameters();
    const KAM_ParameterList_ptr list = op->GetParameterList();
    const ON_2dPoint flap[4] = {{0, 0}, {0.4, 0.1}, {0.8, 0.35}, {1.2, 0.8}};
    const KAM_FeatureList edges[2] = {Feature(IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1.0).release()),
                                      Feature(IsoEdge(Extrude(Line2(-1, 0, 0, 0)), 1.0).release())};
    const KAM_FeatureList reference = Feature(IsoEdge(Extrude(Bezier(flap)), 0.0).release());
    KAM_ObjListParameter* edge = ObjList(list, KAM_SurfaceMatchingAnalysisDefinition::kEdgeSelection);
    KAM_ObjListParameter* refs = ObjList(list, KAM_SurfaceMatchingAnalysisDefinition::kReferenceEdgeSelection);
    if (!edge || !refs) {
        state.SkipWithError("no selections");
        return;
    }
    (void)edge->AddObjects(edges[0]);
    (void)refs->AddObjects(reference);
    list->SetIntValue(KAM_String("SMD_DiagMode"), kMatchingTangency);
    (void)op->Execute(KAM_TransactionApply);
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (repick) {
            edge->Clear(false);
            (void)edge->AddObjects(edges[step & 1]);
            op->GetDefinition()->InvalidateInputCache(0);
        } else {
            list->SetIntValue(KAM_String("SMD_DiagMode"), (step & 1) ? kMatchingCurvature : kMatchingTangency);
        }
        benchmark::DoNotOptimize(op->Execute(KAM_TransactionApply));
    }
    // The flap leaves the plane at atan(0.1 / 0.4), about 14 degrees: a step that computed nothing shows 0.
    state.counters["tangency_deg"] = list->GetDoubleValue(KAM_String("SMD_MaxDevTang"));
    op->Close();
}
BENCHMARK(BM_SurfaceMatchingStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
