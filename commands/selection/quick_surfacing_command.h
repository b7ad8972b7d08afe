// The Surface on Mesh command: its dialog (the submesh selection widgets with the fit's options),
// made once per process and reused by every run, and the framework command that starts a run of the
// operator and control.
#pragma once

#include "commands/selection/quick_surfacing_control.h"
#include "commands/selection/quick_surfacing_operator.h"
#include "commands/selection/submesh_selection_dialog.h"
#include "framework/commands/command_family.h"
#include "ui/choice_box.h"

class KAM_QuickSurfacingDialogWnd : public KAM_SubmeshSelectionDialogWnd {
public:
    explicit KAM_QuickSurfacingDialogWnd(CWnd* parent);
    ~KAM_QuickSurfacingDialogWnd() override;

    void CreateControls(ETSLayoutPane& root) override;

    // The process-wide dialog: made with its window at the first Show, kept between runs.
    static KAM_QuickSurfacingDialogWnd* Instance() { return s_instance; }
    static int Show(const KAM_ControlBase_ptr& control);
    // OK or Cancel of the attached run; nothing before the first Show.
    static void Close(bool ok);
    // At unload: the window and the object go.
    static void ReleaseInstance();

private:
    KAM_GroupBox m_optionsGroup;
    KAM_Static m_degreeLabel, m_smoothLabel;
    KAM_SpinEdit m_degree, m_smooth;
    KAM_CheckBox m_extrapolate;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_deviation;
    static inline KAM_QuickSurfacingDialogWnd* s_instance = nullptr;
    static inline bool s_windowCreated = false;
};

// Shows the command's dialog for the run's control: the result of showing the window.
int ShowQuickSurfacingDialog(const KAM_ControlBase_ptr& control);

class KAM_QuickSurfacingCommand
    : public KAM_CommandFamily<KAM_QuickSurfacingOperator, KAM_QuickSurfacingControl, KAM_QuickSurfacingDialogWnd> {
    KAM_DECLARE_KIND(KAM_QuickSurfacingCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_QuickSurfacingCommand);
