// KAM_CreateSymmetryDialogWnd: the "Symmetry" dialog of the Create Symmetry command, made once per
// process and reused by every run: the selection toggle, the plane kind with Invert Plane, Center
// Plane and Create CPlane, the mode, and the plane tool in the views. Choosing "CPlane" in the plane
// list opens the construction-plane chooser every time.
#pragma once

#include "commands/symmetry/create_symmetry_control.h"
#include "commands/symmetry/create_symmetry_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/static.h"
#include "ui/tools/plane_tool.h"

class KAM_CreateSymmetryDialogWnd : public KAM_Dialog,
                                    public KAM_DialogSingleton<KAM_CreateSymmetryDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_CreateSymmetryDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    // The chooser of the "CPlane" plane kind: its choice becomes the tool's plane; Cancel keeps it.
    void OnCommandHook(int code, int id, NMHDR* record) override;

    const KAM_3DUIPlaneTool_ptr& GetPlaneTool() const { return m_planeTool; }

private:
    KAM_GroupBox m_selectionGroup, m_optionsGroup;
    KAM_Button m_selectButton, m_createCPlaneButton;
    KAM_Static m_planeLabel;
    KAM_ComboBox m_planeCombo;
    KAM_CheckBox m_invertCheck, m_centerCheck;
    KAM_RadioBox m_modeRadio;
    KAM_3DUIPlaneTool_ptr m_planeTool;
    KAM_UiPlaneToolParameterAccess_ptr m_toolAccess;
};

int ShowCreateSymmetryDialog(const KAM_ControlBase_ptr& control);

class KAM_CreateSymmetryCommand
    : public KAM_CommandFamily<KAM_RhCreateSymmetryOperator, KAM_RhCreateSymmetryControl, KAM_CreateSymmetryDialogWnd> {
    KAM_DECLARE_KIND(KAM_CreateSymmetryCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_CreateSymmetryCommand);
