// The analysis management command: its operator, control and dialog.
#include "analysis/management/analysis_admin_command.h"

#include "analysis/management/analysis_admin_control.h"
#include "analysis/management/analysis_admin_dialog.h"
#include "analysis/management/analysis_admin_operator.h"
#include "analysis/management/analysis_admin_tool_control.h"
#include "analysis/management/analysis_admin_tool_dialog.h"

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
    KAM_ControlBase_ptr result;
    if (m_mode == kBackgroundMode)
        result = KAM_AnalysisAdminToolControl_ptr::Adopt(new KAM_AnalysisAdminToolControl(runId, op, list));
    else
        result = KAM_AnalysisAdminControl_ptr::Adopt(new KAM_AnalysisAdminControl(runId, op, list));
    return result;
}

void KAM_AnalysisAdminCommand::ShowDialog(const KAM_ControlBase_ptr& control) {
    if (m_mode != kBackgroundMode) {
        ShowAnalysisAdminDialog(control);
        return;
    }
    // The label dialog only carries the labels and their menu: hidden at once, and kept hidden when
    // the main window comes back.
    if (!ShowAnalysisAdminToolDialog(control)) return;
    if (KAM_AnalysisAdminToolDialog* dialog = KAM_AnalysisAdminToolDialog::Instance()) {
        (void)dialog->ShowWindow(SW_HIDE);
        dialog->SetClosed(true);
    }
}
