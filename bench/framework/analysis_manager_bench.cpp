// The analysis manager following host edits: definitions whose object-list inputs are matched
// against a batch of modification records, of which a few hit; no definition recalculates.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

// An inactive definition with one object list: a hit changes its inputs but calculates nothing.
class ListDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(ListDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition", "KAM_Serializable")

public:
    KAM_String GetActivityFlagKey() const override { return MakeInstanceKey("BenchActivityFlag"); }
    void InitInputGroups() override { SetInputGroup(0, kInputObjectList, "SelectedObjects"); }
    bool Calculate(int) override { return false; }
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr&, const KAM_String& name, bool) override {
        KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList(name, 1);
        KAM_ParFactory::CreateObjListParameter(list, "SelectedObjects", 1);
        return list;
    }
};

// range(0): definitions, each with 10 curves of its own; range(1): records, 1 % of them replacing
// a listed curve by another and back on the next pass, the rest replacing curves no one lists.
void BM_UpdateForChangedFeatures(benchmark::State& state) {
    const int definitions = static_cast<int>(state.range(0));
    const int records = static_cast<int>(state.range(1));
    CRhinoDoc* doc = RhinoApp().NewDocument();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    {
        auto curve = [&](double y) {
            return KAM_FeatureObj_ptr(
                CreateRhinoObjectWrapper(doc->AddCurveObject(ON_LineCurve(ON_3dPoint(0, y, 0), ON_3dPoint(1, y, 0))),
                                         nullptr, nullptr, 0, nullptr, false));
        };
        KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        std::vector<KAM_FeatureObj_ptr> listed;
        for (int d = 0; d < definitions; ++d) {
            KAM_AnalysisDefinition_ptr definition = KAM_AnalysisDefinition_ptr::Adopt(new ListDefinition);
            definition->InitInputGroups();
            KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
            definition->BuildParameterList(source, "BenchList");
            source->Invalidate();
            definition->SetTemporary(false);
            auto* objects =
                KAM_KindCast<KAM_ObjListParameter>(definition->GetParameterList()->FindChild("SelectedObjects", true));
            for (int i = 0; i < 10; ++i) {
                listed.push_back(curve(d * 10 + i));
                objects->AddObject(listed.back(), false);
            }
            manager->AddDefinition(definition);
        }
        KAM_ObjectArray<KAM_FeatureModificationInfo> forth(records), back(records);
        for (int r = 0; r < records; ++r) {
            KAM_FeatureModificationInfo info;
            info.m_type = 1;
            const bool hit = r % 100 == 0;
            info.oldObject = hit ? listed[(r / 100 * 37) % listed.size()] : curve(-1.0 - r);
            info.newObject = curve(-1e6 - r);
            forth.Append(info);
            std::swap(info.oldObject, info.newObject);
            back.Append(info);
        }
        bool odd = false;
        for (auto _ : state) {
            manager->UpdateForChangedFeatures(odd ? back : forth);
            odd = !odd;
        }
        state.counters["per record and definition"] =
            benchmark::Counter(static_cast<double>(records) * definitions,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    KAM_AnalysisManager::ReleaseInstance();
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    RhinoApp().CloseDocument();
}
BENCHMARK(BM_UpdateForChangedFeatures)
    ->Args({10, 1000})
    ->Args({100, 1000})
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
