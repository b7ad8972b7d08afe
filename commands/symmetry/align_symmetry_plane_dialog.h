// KAM_AlignSymmetryPlaneDialogWnd: the "Align to Symmetry Plane" dialog, made once per process and
// reused by every run: the selection toggle with All, the plane kind, the maximum distance, the
// continuity (no choice for 2), the blend factor with its switch, Display Mirrored Image, and the
// plane tool in the views. Choosing "CPlane" opens the construction-plane chooser every time.
#pragma once

#include "commands/symmetry/align_symmetry_plane_control.h"
#include "commands/symmetry/align_symmetry_plane_operator.h"
#include "framework/commands/command_family.h"
#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/plane_tool.h"

class KAM_AlignSymmetryPlaneDialogWnd
    : public KAM_Dialog,
      public KAM_DialogSingleton<KAM_AlignSymmetryPlaneDialogWnd, KAM_DialogOwner::kNone> {
public:
    explicit KAM_AlignSymmetryPlaneDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

private:
    KAM_GroupBox m_selectionGroup, m_continuityGroup, m_blendGroup, m_optionsGroup;
    KAM_Button m_selectButton;
    KAM_CheckBox m_allCheck, m_blendCheck, m_phantomsCheck;
    KAM_Static m_planeLabel, m_distanceLabel;
    KAM_ComboBox m_planeCombo;
    KAM_SpinEdit m_distance;
    KAM_RadioBox m_continuityRadio;
    KAM_SliderEdit m_blend;
    KAM_3DUIPlaneTool_ptr m_planeTool;
    KAM_UiPlaneToolParameterAccess_ptr m_toolAccess;
};

int ShowAlignSymmetryPlaneDialog(const KAM_ControlBase_ptr& control);

class KAM_AlignSymmetryPlaneCommand
    : public KAM_CommandFamily<KAM_AlignSymmetryPlaneOperator, KAM_AlignSymmetryPlaneControl,
                               KAM_AlignSymmetryPlaneDialogWnd> {
    KAM_DECLARE_KIND(KAM_AlignSymmetryPlaneCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_AlignSymmetryPlaneCommand);
