// The windows of the Curve Blend command: the modeless "Curve Blend" panel (one per process, kept
// between runs), its curvature options sub-dialog, the two end tools in the views with their shared
// context menu, and the command's framework class. Every widget, menu entry and tool binds by key to
// the run's parameters; the control sets their ranges and enabled states.
#pragma once

#include "commands/blend/curve_blend/blend_curve_control.h"
#include "commands/blend/curve_blend/blend_curve_operator.h"
#include "commands/blend/shared/blend_dialog_parts.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/lock_button.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/vector_tool.h"

class KAM_BlendCurveCurvatureAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_BlendCurveCurvatureAnalysisDialog> {
public:
    explicit KAM_BlendCurveCurvatureAnalysisDialog(CWnd* parent)
        : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Curvature Instant Analysis") {}
    void CreateControls(ETSLayoutPane& pane) override;
};

class KAM_BlendCurveDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_BlendCurveDialogWnd> {
public:
    explicit KAM_BlendCurveDialogWnd(CWnd* parent);
    ~KAM_BlendCurveDialogWnd() override;

    void OnCommandHook(int code, int id, NMHDR* record) override;
    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

    void DestroySubDialogWindows() override;

    KAM_BlendCurveCurvatureAnalysisDialog& CurvatureDialog() { return m_curvatureOptions; }
    const KAM_3DUIVectorTool_ptr& GetEndTool(int end) const { return m_tools[end & 1]; }
    const KAM_ContextMenu_ptr& GetMenu() const { return m_menu; }
    const KAM_ContextMenuItem& RadioGroup() const { return m_radioTemplate; }

private:
    KAM_GroupBox m_selectionGroup;
    KAM_Button m_referenceButtons[2];
    KAM_GroupBox m_continuityGroups[2];
    KAM_RadioBox m_continuity[2];
    KAM_CheckBox m_angle[2];
    KAM_SpinEdit m_angleEdit[2];
    KAM_GroupBox m_optionGroups[2];
    KAM_CheckBox m_join[2];
    KAM_CheckBox m_trim[2];
    blend_dialog::KAM_BlendShapeGroup m_shape;
    KAM_GroupBox m_analysisGroup;
    KAM_CheckBox m_curvatureCheck;
    KAM_Button m_optionsButton;
    KAM_Button m_adjustScaleButton;
    KAM_BlendCurveCurvatureAnalysisDialog m_curvatureOptions;
    KAM_ContextMenu_ptr m_menu;
    KAM_ContextMenuItem m_radioTemplate{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_angleTemplate{KAM_ContextMenuItem::kCheck, L"Angle"};
    KAM_ContextMenuItem m_invertTemplate{KAM_ContextMenuItem::kCheck, L"Invert"};
    KAM_ContextMenuItem m_resetTemplate{KAM_ContextMenuItem::kCommand, L"Reset Shape"};
    KAM_3DUIVectorTool_ptr m_tools[2];
};

int ShowBlendCurveDialog(const KAM_ControlBase_ptr& control);
void PrepareBlendCurveCurvatureDialog(KAM_Dialog* owner);

class KAM_BlendCurveCommand
    : public KAM_CommandFamily<KAM_BlendCurveOperator, KAM_BlendCurveControl, KAM_BlendCurveDialogWnd> {
    KAM_DECLARE_KIND(KAM_BlendCurveCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_BlendCurveCommand);
