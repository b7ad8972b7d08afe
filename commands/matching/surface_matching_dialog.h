// The windows of the Surface Matching command: the modeless "Surface Matching" dialog (one per
// process, kept between runs), its sub-dialogs "Surface Matching Advanced", "Surface Matching Instant
// Analysis" and "Surface Deviation Instant Analysis", and the in-view point tools at the middle and
// the ends of the matching edge with their context menus. Nothing here computes: every widget, menu
// entry and tool binds by key to the run's parameters, whose attributes the control sets.
#pragma once

#include "commands/matching/surface_matching_control.h"
#include "commands/matching/surface_matching_operator.h"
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
#include "ui/tools/point_tool.h"

class KAM_SurfaceMatchingLocalAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SurfaceMatchingLocalAnalysisDialog> {
public:
    explicit KAM_SurfaceMatchingLocalAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
};

class KAM_SurfaceMatchingDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_SurfaceMatchingDeviationAnalysisDialog> {
public:
    explicit KAM_SurfaceMatchingDeviationAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
};

class KAM_SurfaceMatching_AdvancedContinuityDialog : public KAM_Dialog {
public:
    explicit KAM_SurfaceMatching_AdvancedContinuityDialog(CWnd* parent);
    ~KAM_SurfaceMatching_AdvancedContinuityDialog() override;
    void CreateControls(ETSLayoutPane& pane) override;
    void ShowHide(bool show);
    static KAM_SurfaceMatching_AdvancedContinuityDialog* Instance() { return s_instance; }
    static inline bool s_windowCreated = false;

private:
    KAM_GroupBox m_groups[2];
    KAM_RadioBox m_continuity[2];
    KAM_CheckBox m_fixLength[2];
    KAM_CheckBox m_partial[2];
    static inline KAM_SurfaceMatching_AdvancedContinuityDialog* s_instance = nullptr;
};

class KAM_SurfaceMatchingDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_SurfaceMatchingDialogWnd> {
public:
    explicit KAM_SurfaceMatchingDialogWnd(CWnd* parent);
    ~KAM_SurfaceMatchingDialogWnd() override;

    void OnCommandHook(int code, int id, NMHDR* record) override;
    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

    void DestroySubDialogWindows() override;

    KAM_SurfaceMatchingLocalAnalysisDialog& LocalAnalysisDialog() { return m_localAnalysis; }
    KAM_SurfaceMatchingDeviationAnalysisDialog& DeviationDialog() { return m_deviation; }
    KAM_SurfaceMatching_AdvancedContinuityDialog& AdvancedDialog() { return m_advanced; }
    const KAM_3DUIPointTool_ptr& GetMidTool() const { return m_midTool; }
    const KAM_3DUIPointTool_ptr& GetEndTool(int i) const { return m_endTools[i & 1]; }
    const KAM_ContextMenu_ptr& GetMidMenu() const { return m_midMenu; }
    const KAM_ContextMenu_ptr& GetEndMenu() const { return m_endMenu; }

private:
    void CreateSubDialog(KAM_Dialog& dialog, bool& created);
    void ShowSubDialog(KAM_Dialog& dialog);
    KAM_ContextMenuItem_ptr Copy(KAM_ContextMenu& menu, KAM_ContextMenuItem& item, const char* key);

    KAM_GroupBox m_selectionGroup;
    KAM_Button m_matchingEdgeButton, m_referenceEdgesButton, m_referenceSurfacesButton;
    KAM_GroupBox m_continuityGroup;
    KAM_RadioBox m_continuityRadio;
    KAM_Button m_advancedButton;
    KAM_CheckBox m_keepPosition;
    KAM_GroupBox m_optionsGroup;
    KAM_CheckBox m_average, m_partial, m_adopt, m_adapt, m_minimizeChanges, m_keepOpposite;
    KAM_ComboBox m_oppositeContinuity;
    KAM_GroupBox m_blendGroup;
    KAM_CheckBox m_blendFlag;
    KAM_SliderEdit m_blendFactor;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_matchingCheck, m_deviationCheck;
    KAM_Button m_matchingOptions, m_adjustScale, m_deviationOptions;
    KAM_SurfaceMatchingLocalAnalysisDialog m_localAnalysis;
    KAM_SurfaceMatchingDeviationAnalysisDialog m_deviation;
    KAM_SurfaceMatching_AdvancedContinuityDialog m_advanced;
    KAM_ContextMenu_ptr m_midMenu;
    KAM_ContextMenuItem m_continuityGroupTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_partialTemplate{KAM_ContextMenuItem::kCheck, L"Partial"};
    KAM_ContextMenuItem m_invertTemplate{KAM_ContextMenuItem::kCheck, L"Invert"};
    KAM_ContextMenuItem m_matchingTemplate{KAM_ContextMenuItem::kCheck, L"Matching"};
    KAM_ContextMenuItem m_optionsTemplate{KAM_ContextMenuItem::kCommand, L"Options"};
    KAM_ContextMenuItem m_adjustScaleTemplate{KAM_ContextMenuItem::kCommand, L"Adjust Scale"};
    KAM_ContextMenuItem m_referenceTemplate{KAM_ContextMenuItem::kCommand, L"Reference Selection"};
    KAM_ContextMenu_ptr m_endMenu;
    KAM_ContextMenuItem m_endContinuityTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_fixLengthTemplate{KAM_ContextMenuItem::kCheck, L"Fixed Length"};
    KAM_ContextMenuItem m_endPartialTemplate{KAM_ContextMenuItem::kCheck, L"Partial"};
    KAM_3DUIPointTool_ptr m_endTools[2];
    KAM_3DUIPointTool_ptr m_midTool;
};

int ShowSurfaceMatchingDialog(const KAM_ControlBase_ptr& control);

class KAM_SurfaceMatchingCommand
    : public KAM_CommandFamily<KAM_SurfaceMatchingOperator, KAM_SurfaceMatchingControl, KAM_SurfaceMatchingDialogWnd> {
    KAM_DECLARE_KIND(KAM_SurfaceMatchingCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SurfaceMatchingCommand);
