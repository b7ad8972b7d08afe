// The Surface on Mesh command: its dialog (the submesh selection widgets with the fit's options),
// made once per process and reused by every run, and the framework command that starts a run of the
// operator and control.
#pragma once

#include "commands/selection/quick_surfacing_control.h"
#include "commands/selection/quick_surfacing_operator.h"
#include "commands/selection/submesh_selection_dialog.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/dialog_singleton.h"

// The options of the run's deviation analysis: the surface form of the deviation group, no key
// suffix. One per process, a child dialog of the command's dialog.
class KAM_QuickSrfDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_QuickSrfDeviationAnalysisDialog> {
public:
    explicit KAM_QuickSrfDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_QuickSurfacingDialogWnd : public KAM_SubmeshSelectionDialogWnd,
                                    public KAM_DialogSingleton<KAM_QuickSurfacingDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_QuickSurfacingDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The first time, the option dialog's window (hidden, a child dialog of this one); every time it
    // is hidden and attached to this dialog's control.
    void CreateQuickSrfDeviationDialog();
    KAM_QuickSrfDeviationAnalysisDialog& DeviationSubDialog() { return m_deviationDialog; }

    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_optionsGroup;
    KAM_Static m_degreeLabel, m_smoothLabel;
    KAM_SpinEdit m_degree, m_smooth;
    KAM_CheckBox m_extrapolate;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_deviation;
    KAM_Button m_deviationOptions;
    KAM_QuickSrfDeviationAnalysisDialog m_deviationDialog;
};

// Shows the command's dialog for the run's control: the result of showing the window.
int ShowQuickSurfacingDialog(const KAM_ControlBase_ptr& control);

class KAM_QuickSurfacingCommand
    : public KAM_CommandFamily<KAM_QuickSurfacingOperator, KAM_QuickSurfacingControl, KAM_QuickSurfacingDialogWnd> {
    KAM_DECLARE_KIND(KAM_QuickSurfacingCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_QuickSurfacingCommand);
