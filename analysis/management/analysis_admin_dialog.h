// KAM_AnalysisAdminDialogWnd: the one "Analysis Management" window of the process: the list of the
// persistent analyses, the buttons that act on the selected ones, and a row of icon buttons that
// start a new analysis of one of nine kinds.
#pragma once

#include "platform/mfc/afx_module_state.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_ctrl.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_AnalysisAdminDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_AnalysisAdminDialogWnd> {
public:
    explicit KAM_AnalysisAdminDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

private:
    KAM_Static m_newLabel;
    KAM_Button m_create[9];
    KAM_ListCtrl m_list;
    KAM_Button m_actions[6];
};

// The dialog's icons and the list images of the analysis kinds, in the module's resources.
void KAM_RegisterAnalysisAdminResources(AFX_MODULE_STATE& state);

// Makes the window on first use, attaches the control (finishing a run attached before with OK)
// and shows it.
void ShowAnalysisAdminDialog(const KAM_ControlBase_ptr& control);
