// The label run over many analyses: every label hidden and shown again through the manager's
// events, each pass touching every label and announcing the change to the views' side once.
#include <benchmark/benchmark.h>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analysis_admin_tool_control.h"
#include "analysis/management/analysis_admin_command.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/support/command_run_doubles.h"

namespace {

struct LabelRun {
    explicit LabelRun(int count) {
        (void)RhinoApp().NewDocument();
        StartHostDocumentAdapter();
        for (int i = 0; i < count; ++i) {
            auto d = NewDeviationDefinition();
            d->SetTemporary(false);
            d->SetToolPosition(KAM_Point3d(i, 0, 0));
            d->SetToolVisible(true);
            KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        }
        auto command = KAM_AnalysisAdminCommand_ptr::Adopt(new KAM_AnalysisAdminCommand);
        command->SetMode(KAM_AnalysisAdminCommand::kBackgroundMode);
        op = command->CreateOperator();
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_AnalysisAdminToolControl_ptr(command->CreateControl(1, op, list));
        control->SetImpl(KAM_ControlBaseImpl_ptr::Adopt(new command_fixture::RecordingControlImpl));
        control->CreateParameterUI();
        control->Refresh();
    }
    ~LabelRun() {
        control->Close();
        op->Close();
        list->Invalidate();
        control.Reset();
        op.Reset();
        list.Reset();
        AnalysisBackgroundRunning = false;
        KAM_AnalysisManager::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
        KAM_ModelEventHandler::ReleaseInstance();
    }
    KAM_CmdOperatorBase_ptr op;
    KAM_ParameterListUI_ptr list;
    KAM_AnalysisAdminToolControl_ptr control;
};

void BM_AdminToolModify(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LabelRun run(count);
    if (run.control->GetToolArray()->GetElementCount() != count) state.SkipWithError("labels missing");
    for (auto _ : state) {
        KAM_AnalysisModifyEvent::Publish(-1, KAM_AnalysisManager::kHideAllLabels);
        KAM_AnalysisModifyEvent::Publish(-1, KAM_AnalysisManager::kShowAllLabels);
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_AdminToolModify)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
