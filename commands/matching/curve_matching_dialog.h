// KAM_CurveMatchingDialogWnd: the "Curve Matching" dialog, made once per process and reused by every
// run, with its three instant-analysis sub-dialogs (matching, deviation, curvature) and, per run, the
// end vector tool with its context menu (continuity and invert).
#pragma once

#include "commands/matching/curve_matching_control.h"
#include "commands/matching/curve_matching_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/slider_edit.h"
#include "ui/tools/vector_tool.h"

// The three sub-dialogs: one option group each, always without a key suffix.
class KAM_CurveMatchingLocalAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_CurveMatchingLocalAnalysisDialog> {
public:
    explicit KAM_CurveMatchingLocalAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_CurveMatchingDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_CurveMatchingDeviationAnalysisDialog> {
public:
    explicit KAM_CurveMatchingDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_CurveMatchingCurvatureAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_CurveMatchingCurvatureAnalysisDialog> {
public:
    explicit KAM_CurveMatchingCurvatureAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& root) override;
};

class KAM_CurveMatchingDialogWnd : public KAM_Dialog,
                                   public KAM_DialogSingleton<KAM_CurveMatchingDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_CurveMatchingDialogWnd(CWnd* parent);
    ~KAM_CurveMatchingDialogWnd() override;

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    void CreateCurveMatchingLocalAnalysisDialog();
    void CreateCurveMatchingDeviationAnalysisDialog();
    void CreateCurveMatchingCurvatureAnalysisDialog();

    void DestroySubDialogWindows() override;

    KAM_CurveMatchingLocalAnalysisDialog& MatchingSubDialog() { return m_matchingDialog; }
    KAM_CurveMatchingDeviationAnalysisDialog& DeviationSubDialog() { return m_deviationDialog; }
    KAM_CurveMatchingCurvatureAnalysisDialog& CurvatureSubDialog() { return m_curvatureDialog; }
    const KAM_ContextMenu_ptr& GetToolMenu() const { return m_menu; }

private:
    KAM_GroupBox m_selectionGroup;
    KAM_Button m_matchingEndButton, m_referenceButton;
    KAM_GroupBox m_continuityGroup;
    KAM_RadioBox m_continuityRadio;
    KAM_CheckBox m_keepOppositeEnd;
    KAM_ComboBox m_continuityFix;
    KAM_GroupBox m_optionsGroup, m_blendGroup;
    KAM_CheckBox m_blendCheck;
    KAM_SliderEdit m_blendFactor;
    KAM_CheckBox m_averageCheck, m_joinCheck, m_trimCheck;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_matchingCheck, m_deviationCheck, m_curvatureCheck;
    KAM_Button m_matchingOptions, m_matchingAdjust, m_deviationOptions, m_curvatureOptions, m_curvatureAdjust;
    KAM_CurveMatchingLocalAnalysisDialog m_matchingDialog;
    KAM_CurveMatchingDeviationAnalysisDialog m_deviationDialog;
    KAM_CurveMatchingCurvatureAnalysisDialog m_curvatureDialog;
    KAM_ContextMenu_ptr m_menu;
    KAM_ContextMenuItem m_radioTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_invertTemplate{KAM_ContextMenuItem::kCheck, L"Invert"};
    KAM_3DUIVectorTool_ptr m_tool;
};

int ShowCurveMatchingDialog(const KAM_ControlBase_ptr& control);
void ShowCurveMatchingDeviationAnalysisDialog();
void ShowCurveMatchingCurvatureAnalysisDialog();

class KAM_CurveMatchingCommand
    : public KAM_CommandFamily<KAM_CurveMatchingOperator, KAM_CurveMatchingControl, KAM_CurveMatchingDialogWnd> {
    KAM_DECLARE_KIND(KAM_CurveMatchingCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_CurveMatchingCommand);
