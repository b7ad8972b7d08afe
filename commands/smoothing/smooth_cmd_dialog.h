// KAM_SmoothCmdDialogWnd: the "Smoothing" dialog, made once per process and reused by every run: the
// curve / surface toggle, the smoothing factors in u and v with their coupling lock, the blend slider,
// the continuity kept at every end or edge, the deviation read-out, and the six marker tools in the
// views whose menus give one end or edge its own continuity.
#pragma once

#include <vector>

#include "commands/smoothing/smooth_cmd_control.h"
#include "commands/smoothing/smooth_cmd_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/lock_button.h"
#include "ui/slider_edit.h"
#include "ui/static.h"
#include "ui/tools/point_tool.h"

class KAM_SmoothCmdDialogWnd : public KAM_Dialog,
                               public KAM_DialogSingleton<KAM_SmoothCmdDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_SmoothCmdDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

private:
    // A menu titled by header, then the three continuity choices, each bound to key.
    KAM_ContextMenu_ptr MakeContinuityMenu(const char* header, const char* key, KAM_ContextMenuItem& group);

    KAM_GroupBox m_selectionGroup, m_optionsGroup, m_keepGroup, m_analysisGroup;
    KAM_Button m_objectButton;
    KAM_Static m_factorULabel, m_factorVLabel, m_blendLabel, m_deviationValue;
    KAM_LockButton m_lock;
    KAM_SliderEdit m_factorU, m_factorV, m_blend;
    KAM_RadioBox m_continuity;
    KAM_CheckBox m_deviationCheck;
    KAM_ContextMenu_ptr m_endMenu, m_edgeMenu;
    KAM_ContextMenuItem m_endGroup{KAM_ContextMenuItem::kRadioGroup, L""};
    KAM_ContextMenuItem m_edgeGroup{KAM_ContextMenuItem::kRadioGroup, L""};
    std::vector<KAM_UIComponent_ptr> m_menuItems;
    KAM_3DUIPointTool_ptr m_endTools[2], m_edgeTools[4];
};

int ShowSmoothCmdDialog(const KAM_ControlBase_ptr& control);

// The framework command makes the host-side operator, which draws the deviation line.
class KAM_SmoothCmdCommand
    : public KAM_CommandFamily<KAM_RhSmoothCmdOperator, KAM_SmoothCmdControl, KAM_SmoothCmdDialogWnd> {
    KAM_DECLARE_KIND(KAM_SmoothCmdCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_SmoothCmdCommand);
