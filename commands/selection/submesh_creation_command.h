// The Submesh Creation command: its dialog (the submesh selection widgets with the mode radio box and
// the boundary check box), made once per process and reused by every run, and the framework command
// that starts a run of the operator and control.
#pragma once

#include "commands/selection/submesh_creation_control.h"
#include "commands/selection/submesh_creation_operator.h"
#include "commands/selection/submesh_selection_dialog.h"
#include "framework/commands/command_family.h"
#include "ui/dialog_singleton.h"

class KAM_SubmeshCreationDialogWnd : public KAM_SubmeshSelectionDialogWnd,
                                     public KAM_DialogSingleton<KAM_SubmeshCreationDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SubmeshCreationDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;

private:
    KAM_GroupBox m_modeGroup;
    KAM_RadioBox m_modeRadio;
    KAM_CheckBox m_boundaryCheck;
};

// Shows the command's dialog for the run's control: the result of showing the window.
int ShowSubmeshCreationDialog(const KAM_ControlBase_ptr& control);

class KAM_SubmeshCreationCommand
    : public KAM_CommandFamily<KAM_SubmeshCreationOperator, KAM_SubmeshCreationControl, KAM_SubmeshCreationDialogWnd> {
    KAM_DECLARE_KIND(KAM_SubmeshCreationCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SubmeshCreationCommand);
