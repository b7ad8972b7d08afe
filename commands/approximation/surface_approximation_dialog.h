// KAM_SurfaceApproximationDialogWnd: the "Surface Approximation" dialog, made once per process and
// reused by every run: the reference toggle, the maximum degrees in u and v, the deviation and the
// parameterisation, and "Keep Input".
#pragma once

#include "commands/approximation/approximation_analysis_dialogs.h"
#include "commands/approximation/approximation_dialog_parts.h"
#include "commands/approximation/surface_approximation_control.h"
#include "commands/approximation/surface_approximation_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_SurfaceApproximationDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_SurfaceApproximationDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SurfaceApproximationDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup;
    KAM_Button m_referenceButton;
    KAM_Static m_degreeULabel, m_degreeVLabel, m_deviationLabel, m_discLabel;
    KAM_SpinEdit m_degreeU, m_degreeV, m_deviation;
    KAM_ComboBox m_disc;
    KAM_CheckBox m_keepInput;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_deviationCheck;
    KAM_Button m_deviationOptions;
    KAM_SrfApproxDeviationAnalysisDialog m_deviationDialog;
};

int ShowSurfaceApproximationDialog(const KAM_ControlBase_ptr& control);

class KAM_SurfaceApproximationCommand
    : public KAM_CommandFamily<KAM_SurfaceApproximationOperator, KAM_SurfaceApproximationControl,
                               KAM_SurfaceApproximationDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfaceApproximationCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SurfaceApproximationCommand);
