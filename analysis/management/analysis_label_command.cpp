// The background label run's operator, its selection actions and its framework command.
#include "analysis/management/analysis_label_command.h"

#include "analysis/management/analysis_admin_tool_control.h"
#include "analysis/management/analysis_admin_tool_dialog.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/par_factory.h"

KAM_AnalysisLabelOperator::~KAM_AnalysisLabelOperator() = default;

void KAM_AnalysisLabelOperator::Close() {
    m_toolArray.Reset();
    KAM_CmdOperatorBase::Close();
}

void KAM_AnalysisLabelOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList("KAM_AnalysisAdmin", 1);
    m_toolArray = KAM_ParFactory::CreatePointToolArrayParameter(m_parameterList, "AnalysisAdminToolArray");
}

namespace {

void Selected(KAM_AnalysisDefinitionArray& out) { KAM_AnalysisManager::Instance()->GetSelectedAnalyses(out); }

}  // namespace

int KAM_AnalysisLabelOperator::MakeFirstSelectedCurrent() {
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    KAM_AnalysisDefinition_ptr first;
    if (manager->GetFirstSelected(first) < 0 || !first) return 0;
    manager->SetCurrentDefinition(first);
    return first->GetCommandId();
}

bool KAM_AnalysisLabelOperator::SetAnalysisActive(const KAM_AnalysisDefinition_ptr& definition, bool active) {
    if (!definition || definition->IsEdited() || definition->IsActive() == active) return false;
    definition->SetActive(active);
    (void)definition->Calculate(KAM_AnalysisManager::kExternalUpdateMode);
    KAM_AnalysisModifyEvent::Publish(definition->GetSerialNumber(),
                                     active ? KAM_AnalysisManager::kSwitchedOn : KAM_AnalysisManager::kSwitchedOff);
    return true;
}

bool KAM_AnalysisLabelOperator::SetSelectedAnalysesActive(bool active) {
    KAM_AnalysisDefinitionArray selected;
    Selected(selected);
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : selected) any = SetAnalysisActive(d, active) || any;
    return any;
}

bool KAM_AnalysisLabelOperator::DeleteSelectedAnalyses() {
    KAM_AnalysisDefinitionArray selected;
    Selected(selected);
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : selected) {
        if (!d || d->IsEdited()) continue;
        d->SetActive(false);
        (void)d->Calculate(KAM_AnalysisManager::kExternalUpdateMode);
        manager->RemoveDefinition(d);
        any = true;
    }
    return any;
}

void KAM_AnalysisLabelOperator::ResetSelectedToolPositions() {
    KAM_AnalysisDefinitionArray selected;
    Selected(selected);
    for (const KAM_AnalysisDefinition_ptr& d : selected) {
        if (!d) continue;
        (void)d->ResetToolPosition();
        KAM_AnalysisModifyEvent::Publish(d->GetSerialNumber(), KAM_AnalysisManager::kToolPositionReset);
    }
}

KAM_CmdOperatorBase_ptr KAM_AnalysisLabelCommand::CreateOperator() {
    KAM_Ptr<KAM_AnalysisLabelOperator> op = KAM_Ptr<KAM_AnalysisLabelOperator>::Adopt(new KAM_AnalysisLabelOperator);
    if (!op) return {};
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}

KAM_ControlBase_ptr KAM_AnalysisLabelCommand::CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                            const KAM_ParameterListUI_ptr& list) {
    KAM_Ptr<KAM_AnalysisAdminToolControl> control =
        KAM_Ptr<KAM_AnalysisAdminToolControl>::Adopt(new KAM_AnalysisAdminToolControl(runId, op, list));
    KAM_ControlBase_ptr result;
    result = control;
    return result;
}

void KAM_AnalysisLabelCommand::ShowDialog(const KAM_ControlBase_ptr& control) {
    if (!ShowAnalysisAdminToolDialog(control)) return;
    if (KAM_AnalysisAdminToolDialog* dialog = KAM_AnalysisAdminToolDialog::Instance())
        (void)dialog->ShowWindow(SW_HIDE);
}
