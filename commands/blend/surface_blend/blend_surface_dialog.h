// The windows of the Surface Blend command: the modeless "Surface Blend" dialog (one per process,
// kept between runs), its sub-dialogs "Surface Blend Advanced" and the three instant-analysis option
// dialogs, the six vector tools and the coupling and scaling tool arrays in the views with their
// context menus, and the command's framework class. Nothing here computes: every widget, menu entry
// and tool binds by key to the run's parameters, whose attributes the control sets.
#pragma once

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_operator.h"
#include "commands/blend/shared/blend_dialog_parts.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/lock_button.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/component_array.h"
#include "ui/tools/point_tool.h"
#include "ui/tools/vector_tool.h"

class KAM_BlendSurface_AdvancedContinuityDialog : public KAM_Dialog {
public:
    explicit KAM_BlendSurface_AdvancedContinuityDialog(CWnd* parent);
    ~KAM_BlendSurface_AdvancedContinuityDialog() override;
    void CreateControls(ETSLayoutPane& pane) override;
    virtual void ShowHide(bool show);
    static KAM_BlendSurface_AdvancedContinuityDialog* Instance() { return s_instance; }
    static inline bool s_windowCreated = false;

    // Index [side][end]; the check boxes in the same order.
    KAM_CheckBox& AngleBox(int side, int end) { return end == 0 ? m_startAngle[side & 1] : m_endAngle[side & 1]; }

private:
    KAM_GroupBox m_startGroups[2], m_endGroups[2];
    KAM_RadioBox m_startContinuity[2], m_endContinuity[2];
    KAM_CheckBox m_startAngle[2];
    KAM_SpinEdit m_startAngleEdit[2];
    KAM_CheckBox m_endAngle[2];
    KAM_SpinEdit m_endAngleEdit[2];
    KAM_CheckBox m_startPartial[2], m_endPartial[2], m_startLimit[2], m_endLimit[2];
    KAM_GroupBox m_shapeGroup;
    KAM_Static m_factorLabels[4];
    KAM_SliderEdit m_factorSliders[4];
    KAM_GroupBox m_optionsGroup;
    KAM_CheckBox m_merge;
    KAM_SpinEdit m_mergeTolerance;
    static inline KAM_BlendSurface_AdvancedContinuityDialog* s_instance = nullptr;
};

class KAM_BlendSurfaceSide0MatchingAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_BlendSurfaceSide0MatchingAnalysisDialog> {
public:
    explicit KAM_BlendSurfaceSide0MatchingAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
};

class KAM_BlendSurfaceSide1MatchingAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_BlendSurfaceSide1MatchingAnalysisDialog> {
public:
    explicit KAM_BlendSurfaceSide1MatchingAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
};

class KAM_BlendSurfaceCurvatureAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_BlendSurfaceCurvatureAnalysisDialog> {
public:
    explicit KAM_BlendSurfaceCurvatureAnalysisDialog(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
};

// Each creates the sub-dialog's window hidden on first use (constructing the instance when none
// exists), then hides it and attaches the owner's current control.
void PrepareBlendSurfaceAdvancedDialog(KAM_Dialog* owner);
void PrepareBlendSurfaceSide0MatchingDialog(KAM_Dialog* owner);
void PrepareBlendSurfaceSide1MatchingDialog(KAM_Dialog* owner);
void PrepareBlendSurfaceCurvatureDialog(KAM_Dialog* owner);
int ShowBlendSurfaceSide0MatchingDialog();
int ShowBlendSurfaceSide1MatchingDialog();
int ShowBlendSurfaceCurvatureDialog();

class KAM_BlendSurfaceDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_BlendSurfaceDialogWnd> {
public:
    explicit KAM_BlendSurfaceDialogWnd(CWnd* parent);
    ~KAM_BlendSurfaceDialogWnd() override;

    void OnCommandHook(int code, int id, NMHDR* record) override;
    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

    void DestroySubDialogWindows() override;

    KAM_BlendSurface_AdvancedContinuityDialog& AdvancedDialog() { return m_advanced; }
    KAM_BlendSurfaceSide0MatchingAnalysisDialog& Side0Dialog() { return m_side0; }
    KAM_BlendSurfaceSide1MatchingAnalysisDialog& Side1Dialog() { return m_side1; }
    KAM_BlendSurfaceCurvatureAnalysisDialog& CurvatureDialog() { return m_curvatureOptions; }
    const KAM_3DUIVectorTool_ptr& GetEdgeTool(int side) const { return m_edgeTools[side & 1]; }
    // Index 2 × side + end.
    const KAM_3DUIVectorTool_ptr& GetEndTool(int side, int end) const { return m_endTools[2 * (side & 1) + (end & 1)]; }
    const KAM_ContextMenu_ptr& GetEdgeMenu() const { return m_edgeMenu; }
    const KAM_ContextMenu_ptr& GetEndMenu() const { return m_endMenu; }
    const KAM_ContextMenuItem& EdgeRadioGroup() const { return m_edgeRadioTemplate; }
    int GetOptionsEntryId() const { return m_optionsTemplate.GetControlId(); }
    KAM_Button& SideButton(int side) { return m_sideButtons[side & 1]; }
    KAM_CheckBox& CurvatureBox() { return m_curvatureCheck; }
    KAM_Button& MatchingOptionsButton() { return m_matchingOptions; }
    KAM_Button& CurvatureOptionsButton() { return m_curvatureOptionsButton; }

private:
    void ShowSubDialog(KAM_Dialog& dialog);
    KAM_ContextMenuItem_ptr Copy(KAM_ContextMenu& menu, KAM_ContextMenuItem& item, const char* key);

    KAM_GroupBox m_selectionGroup;
    KAM_Button m_sideButtons[2];
    KAM_GroupBox m_continuityGroups[2];
    KAM_RadioBox m_continuity[2];
    blend_dialog::KAM_BlendShapeGroup m_shape;
    KAM_GroupBox m_optionsGroup;
    KAM_SpinEdit m_degree, m_spans;
    KAM_CheckBox m_fixParameterization, m_join;
    KAM_Button m_advancedButton;
    KAM_BlendSurface_AdvancedContinuityDialog m_advanced;
    KAM_GroupBox m_analysisGroup;
    KAM_Static m_deviationLabel;
    KAM_Static m_deviationValues[2];
    KAM_CheckBox m_curvatureCheck;
    KAM_Button m_curvatureOptionsButton, m_curvatureScale;
    KAM_CheckBox m_matchingCheck;
    KAM_Button m_matchingOptions, m_matchingScale;
    KAM_GroupBox m_statisticsGroup;
    KAM_Static m_statisticsLabel;
    KAM_Static m_resultDegree, m_resultSpans;
    KAM_BlendSurfaceSide0MatchingAnalysisDialog m_side0;
    KAM_BlendSurfaceSide1MatchingAnalysisDialog m_side1;
    KAM_BlendSurfaceCurvatureAnalysisDialog m_curvatureOptions;
    KAM_ContextMenu_ptr m_edgeMenu;
    KAM_ContextMenuItem m_edgeRadioTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_invertTemplate{KAM_ContextMenuItem::kCheck, L"Invert"};
    KAM_ContextMenuItem m_resetShapeTemplate{KAM_ContextMenuItem::kCommand, L"Reset Shape"};
    KAM_ContextMenuItem m_matchingTemplate{KAM_ContextMenuItem::kCheck, L"Matching"};
    KAM_ContextMenuItem m_optionsTemplate{KAM_ContextMenuItem::kCommand, L"Options"};
    KAM_ContextMenuItem m_adjustScaleTemplate{KAM_ContextMenuItem::kCommand, L"Adjust Scale"};
    KAM_ContextMenuItem m_referenceTemplate{KAM_ContextMenuItem::kCommand, L"Reference Selection"};
    KAM_ContextMenuItem m_addCouplingTemplate{KAM_ContextMenuItem::kCommand, L"Add Coupling"};
    KAM_ContextMenuItem m_removeAllCouplingsTemplate{KAM_ContextMenuItem::kCommand, L"Remove All Couplings"};
    KAM_ContextMenuItem m_addShapeTemplate{KAM_ContextMenuItem::kCommand, L"Add Shape"};
    KAM_ContextMenuItem m_removeAllShapesTemplate{KAM_ContextMenuItem::kCommand, L"Remove All Shapes"};
    KAM_ContextMenu_ptr m_endMenu;
    KAM_ContextMenuItem m_endRadioTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_endAngleTemplate{KAM_ContextMenuItem::kCheck, L"Angle"};
    KAM_ContextMenuItem m_endInvertTemplate{KAM_ContextMenuItem::kCheck, L"Invert"};
    KAM_ContextMenuItem m_endPartialTemplate{KAM_ContextMenuItem::kCheck, L"Partial"};
    KAM_ContextMenuItem m_endLimitTemplate{KAM_ContextMenuItem::kCheck, L"Limit"};
    KAM_ContextMenuItem m_endResetTemplate{KAM_ContextMenuItem::kCommand, L"Reset Shape"};
    KAM_ContextMenu_ptr m_couplingMenu;
    KAM_ContextMenuItem m_couplingAddTemplate{KAM_ContextMenuItem::kCommand, L"Add Coupling"};
    KAM_ContextMenuItem m_couplingRemoveTemplate{KAM_ContextMenuItem::kCommand, L"Remove Coupling"};
    KAM_ContextMenuItem m_couplingRemoveAllTemplate{KAM_ContextMenuItem::kCommand, L"Remove All Couplings"};
    KAM_ContextMenu_ptr m_scalingMenu;
    KAM_ContextMenuItem m_scalingAddTemplate{KAM_ContextMenuItem::kCommand, L"Add Shape"};
    KAM_ContextMenuItem m_scalingRemoveTemplate{KAM_ContextMenuItem::kCommand, L"Remove Shape"};
    KAM_ContextMenuItem m_scalingRemoveAllTemplate{KAM_ContextMenuItem::kCommand, L"Remove All Shapes"};
    KAM_ContextMenuItem m_scalingLimitTemplate{KAM_ContextMenuItem::kCheck, L"Limit"};
    KAM_ContextMenuItem m_scalingAngleTemplate{KAM_ContextMenuItem::kCheck, L"Angle"};
    KAM_ContextMenuItem m_scalingPartialTemplate{KAM_ContextMenuItem::kCheck, L"Partial"};
    KAM_ContextMenuItem m_autoCouplingTemplate{KAM_ContextMenuItem::kCommand, L"Auto Coupling"};
    KAM_3DUIComponentArray_ptr m_couplingArrays[2];
    KAM_3DUIComponentArray_ptr m_scalingArrays[2];
    KAM_3DUIVectorTool_ptr m_endTools[4];
    KAM_3DUIVectorTool_ptr m_edgeTools[2];
};

int ShowBlendSurfaceDialog(const KAM_ControlBase_ptr& control);

class KAM_BlendSurfaceCommand
    : public KAM_CommandFamily<KAM_BlendSurfaceOperator, KAM_BlendSurfaceControl, KAM_BlendSurfaceDialogWnd> {
    KAM_DECLARE_KIND(KAM_BlendSurfaceCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_BlendSurfaceCommand);
