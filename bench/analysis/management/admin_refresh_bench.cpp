// The management dialog's list as a rename leaves it to be rebuilt: range(0) analyses listed, one
// renamed a step, the control's refresh writing names, images, selection and attributes and the
// bound list widget updating its rows.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analysis_admin_control.h"
#include "analysis/management/analysis_admin_operator.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/par_factory.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/list_ctrl.h"

namespace {

void BM_AdminRefresh(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    for (int i = 0; i < count; ++i) {
        auto d = NewDeviationDefinition();
        d->SetCommandId(52);
        d->SetExternalName(KAM_WString((L"Deviation_" + std::to_wstring(i + 1)).c_str()));
        d->SetActive(i % 3 != 0);
        d->SetTemporary(false);
        d->SetSelected(i % 10 == 0);
        manager->AddDefinition(KAM_AnalysisDefinition_ptr(d));
    }
    {
        auto op = KAM_AnalysisAdminOperator_ptr::Adopt(new KAM_AnalysisAdminOperator);
        op->DefineParameters();
        KAM_ParameterListUI_ptr ui =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        KAM_CmdOperatorBase_ptr base(op);
        auto control = KAM_AnalysisAdminControl_ptr::Adopt(new KAM_AnalysisAdminControl(1, base, ui));
        control->SetUp();
        ui_fixture::FixtureDialog dialog;
        KAM_ListCtrl list;
        if (!list.Create(&dialog, 1, true, true, 24)) {
            state.SkipWithError("no list");
            return;
        }
        dialog.Register(list);
        KAM_ParameterBase_ptr compound;
        (void)ui->FindParameter(kAnalysisAdminRegistered, compound, true);
        list.Bind(compound, KAM_ControlBase_ptr(control));
        // The dialog hands the list's change to the widget; the fixture window does not, so it is
        // called here as the dialog would.
        control->Refresh();
        list.UpdateFromParameter();
        int step = 0;
        for (auto _ : state) {
            const KAM_AnalysisDefinition_ptr d = manager->GetAnalysisAt(step % count);
            d->SetExternalName(KAM_WString((L"Renamed_" + std::to_wstring(step)).c_str()));
            ++step;
            control->Refresh();
            list.UpdateFromParameter();
        }
        if (list.GetItemCount() != count) state.SkipWithError("the list lost rows");
        list.Unbind();
        control->Close();
    }
    KAM_AnalysisManager::ReleaseInstance();
}
BENCHMARK(BM_AdminRefresh)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
