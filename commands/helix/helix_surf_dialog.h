// KAM_HelixSurfDialogWnd: the "Helix Surface" dialog, made once per process and reused by every run:
// the curve toggle, the rotation axis (origin, kind, direction, Create CPlane, Select CPlane, Suggest
// Axis), the elevation (body stop point, lift angle), the surface range, the two limit handles and the
// axis arrow in the views. It has no Apply button: every change recomputes.
#pragma once

#include "commands/helix/helix_surf_control.h"
#include "commands/helix/helix_surf_operator.h"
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
#include "ui/tools/point_tool.h"
#include "ui/tools/vector_tool.h"

class KAM_HelixSurfDialogWnd : public KAM_Dialog,
                               public KAM_DialogSingleton<KAM_HelixSurfDialogWnd, KAM_DialogOwner::kNone> {
    DECLARE_DYNAMIC(KAM_HelixSurfDialogWnd)

public:
    explicit KAM_HelixSurfDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& root) override;
    void Create3DTools() override;
    void Release3DTools() override;
    // "Select CPlane": the chooser, after the base wrote the button's parameter.
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The construction-plane chooser, preselecting the plane chosen before; OK hands the choice (-1
    // for none) to the control.
    void SelectConstructionPlane();

private:
    KAM_GroupBox m_selectionGroup, m_axisGroup, m_elevationGroup, m_rangeGroup;
    KAM_Button m_curveButton, m_createCPlaneButton, m_selectCPlaneButton, m_suggestButton, m_stopButton;
    KAM_Static m_originLabel, m_directionLabel, m_liftLabel, m_fromLabel, m_toLabel, m_rangeLabel;
    KAM_MultiEdit m_origin, m_direction, m_stopPoint;
    KAM_ComboBox m_axisType;
    KAM_CheckBox m_stopCheck;
    KAM_SpinEdit m_lift, m_from, m_to;
    KAM_3DUIPointTool_ptr m_pointToolMin, m_pointToolMax;
    KAM_3DUIVectorTool_ptr m_arrow;
    int m_chosenPlane = 0;
};

int ShowHelixSurfDialog(const KAM_ControlBase_ptr& control);

class KAM_HelixSurfCommand
    : public KAM_CommandFamily<KAM_HelixSurfOperator, KAM_HelixSurfControl, KAM_HelixSurfDialogWnd> {
    KAM_DECLARE_KIND(KAM_HelixSurfCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
KAM_DECLARE_PTR(KAM_HelixSurfCommand);
