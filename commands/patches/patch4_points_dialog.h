// KAM_Patch4PointsDialogWnd: the "Surface from Points" dialog, made once per process and reused by
// every run: the point toggle, the projection-base switch, the two degrees and the deviation
// analysis switch with its options; the four corner tools in the views carry a menu of the degrees.
// Its options sub-dialog shows the deviation analysis' settings.
#pragma once

#include <vector>

#include "commands/patches/patch4_points_control.h"
#include "commands/patches/patch4_points_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/single_analysis_options_dialog.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/component_array.h"

class KAM_Patch4PointsDeviationAnalysisDialog
    : public KAM_SingleAnalysisOptionsDialog<KAM_Patch4PointsDeviationAnalysisDialog> {
public:
    explicit KAM_Patch4PointsDeviationAnalysisDialog(CWnd* parent)
        : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Deviation Instant Analysis") {}
    void CreateControls(ETSLayoutPane& root) override { CreateDeviationGroup(GroupPane(root), false, ""); }
};

class KAM_Patch4PointsDialogWnd : public KAM_Dialog,
                                  public KAM_DialogSingleton<KAM_Patch4PointsDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_Patch4PointsDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The first time, the options sub-dialog's window (hidden, a child dialog of this one); every time
    // it is hidden and attached to this dialog's control.
    void CreateDeviationDialog();

    void AfterAttach(const KAM_ControlBase_ptr& control) override;
    void DestroySubDialogWindows() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_analysisGroup;
    KAM_Button m_pointsButton, m_deviationOptions;
    KAM_CheckBox m_useProjectionBase, m_deviation;
    KAM_Static m_degreeULabel, m_degreeVLabel;
    KAM_SpinEdit m_degreeU, m_degreeV;
    KAM_Patch4PointsDeviationAnalysisDialog m_deviationDialog;
    KAM_ContextMenu_ptr m_menu;
    KAM_ContextMenuItem_ptr m_radioGroups[2];
    std::vector<KAM_UIComponent_ptr> m_menuItems;
    KAM_3DUIComponentArray_ptr m_tools;
};

int ShowPatch4PointsDialog(const KAM_ControlBase_ptr& control);

class KAM_Patch4PointsCommand
    : public KAM_CommandFamily<KAM_Patch4PointsOperator, KAM_Patch4PointsControl, KAM_Patch4PointsDialogWnd> {
    KAM_DECLARE_KIND(KAM_Patch4PointsCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_Patch4PointsCommand);
