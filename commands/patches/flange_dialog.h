// KAM_FlangeDialogWnd: the "Flange" dialog, made once per process and reused by every run: the edge
// toggle, the direction (Normal, X, Y, Z or Vector, with the vector's x/y/z), the side options, the
// length and the angle, and the vector tool in the views.
#pragma once

#include "commands/patches/flange_control.h"
#include "commands/patches/flange_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/multi_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/vector_tool.h"

class KAM_FlangeDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_FlangeDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_FlangeDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup;
    KAM_Button m_edgesButton;
    KAM_Static m_directionLabel, m_lengthLabel, m_angleLabel;
    KAM_ComboBox m_directionMode;
    KAM_MultiEdit m_direction;
    KAM_CheckBox m_invert, m_bothSides, m_singleSurface;
    KAM_SpinEdit m_length, m_angle;
    KAM_3DUIVectorTool_ptr m_vectorTool;
};

int ShowFlangeDialog(const KAM_ControlBase_ptr& control);

class KAM_FlangeCommand : public KAM_CommandFamily<KAM_FlangeOperator, KAM_FlangeControl, KAM_FlangeDialogWnd> {
    KAM_DECLARE_KIND(KAM_FlangeCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_FlangeCommand);
