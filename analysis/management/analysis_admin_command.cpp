// The analysis management command: its operator, control and dialog.
#include "analysis/management/analysis_admin_command.h"

#include "analysis/management/analysis_admin_control.h"
#include "analysis/management/analysis_admin_dialog.h"
#include "analysis/management/analysis_admin_operator.h"

KAM_AnalysisAdminCommand::~KAM_AnalysisAdminCommand() = default;

void KAM_AnalysisAdminCommand::CloseDialog(bool ok) { KAM_AnalysisAdminDialogWnd::Close(ok); }

KAM_CmdOperatorBase_ptr KAM_AnalysisAdminCommand::CreateOperator() {
    auto op = KAM_AnalysisAdminOperator_ptr::Adopt(new KAM_AnalysisAdminOperator);
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}

KAM_ControlBase_ptr KAM_AnalysisAdminCommand::CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                            const KAM_ParameterListUI_ptr& list) {
    if (m_mode != kManagementMode) return {};
    auto control = KAM_AnalysisAdminControl_ptr::Adopt(new KAM_AnalysisAdminControl(runId, op, list));
    KAM_ControlBase_ptr result;
    result = control;
    return result;
}

void KAM_AnalysisAdminCommand::ShowDialog(const KAM_ControlBase_ptr& control) {
    if (m_mode == kManagementMode) ShowAnalysisAdminDialog(control);
}
