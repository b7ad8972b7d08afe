// KAM_CurveApproximationDialogWnd: the "Curve Approximation" dialog, made once per process and reused
// by every run: the curve toggle, degree, deviation and parameterisation, the split options and the
// continuity given to new split points, and the split-point tools in the views with their menu
// (continuity, "Remove", "Remove All").
#pragma once

#include <vector>

#include "commands/approximation/approximation_analysis_dialogs.h"
#include "commands/approximation/approximation_dialog_parts.h"
#include "commands/approximation/curve_approximation_control.h"
#include "commands/approximation/curve_approximation_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/component_array.h"

class KAM_CurveApproximationDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_CurveApproximationDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_CurveApproximationDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_splitGroup, m_continuityGroup;
    KAM_Button m_curveButton, m_splitPointButton;
    KAM_Static m_degreeLabel, m_deviationLabel, m_discLabel;
    KAM_SpinEdit m_degree, m_deviation;
    KAM_ComboBox m_disc;
    KAM_CheckBox m_keepInput, m_split, m_join;
    KAM_RadioBox m_continuity;
    KAM_DeviationCurvatureGroup m_analysis;
    KAM_CrvApproxDeviationAnalysisDialog m_deviationDialog;
    KAM_CrvApproxCurvatureAnalysisDialog m_curvatureDialog;
    KAM_ContextMenu_ptr m_menu;
    KAM_ContextMenuItem_ptr m_radioGroup;
    std::vector<KAM_UIComponent_ptr> m_menuItems;
    KAM_3DUIComponentArray_ptr m_tools;
};

int ShowCurveApproximationDialog(const KAM_ControlBase_ptr& control);

class KAM_CurveApproximationCommand
    : public KAM_CommandFamily<KAM_CurveApproximationOperator, KAM_CurveApproximationControl,
                               KAM_CurveApproximationDialogWnd> {
    KAM_DECLARE_KIND(KAM_CurveApproximationCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_CurveApproximationCommand);
