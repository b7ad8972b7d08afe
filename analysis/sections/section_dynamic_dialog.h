// KAM_SectionDynamicDialogWnd: the one "Dynamic Section Analysis" window of the process, made at the
// command's first run and attached to each run's control; it holds the widgets, the plane manipulator
// with its context menu and the construction-plane choice.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/plane_tool.h"
#include "ui/dialog_singleton.h"

class KAM_SectionDynamicDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_SectionDynamicDialogWnd> {
public:
    explicit KAM_SectionDynamicDialogWnd(CWnd* parent);

    void CreateControls(ETSLayoutPane& pane) override;
    // The manipulator's context menu (the plane modes) and the manipulator itself.
    void Create3DTools() override;
    void Release3DTools() override;
    // A click on "Select CPlane" opens the construction-plane list.
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The modal list with the remembered entry pre-selected; OK applies the chosen plane and remembers
    // it, Cancel applies the remembered one again.
    void SelectConstructionPlane();
    int GetRememberedPlaneIndex() const { return m_planeIndex; }
    const KAM_3DUIPlaneTool_ptr& GetPlaneTool() const { return m_tool; }

protected:
    // The construction-plane list's modal run: false after Cancel; chosen is -1 with none chosen.
    virtual bool RunPlaneList(int preselect, int& chosen);

private:
    KAM_GroupBox m_selectionBox, m_optionsBox, m_curvatureBox;
    KAM_Button m_objects, m_selectCPlane, m_radialCurve, m_adjustScale, m_createCurves;
    KAM_CheckBox m_all, m_clipping, m_cap, m_show, m_invert;
    KAM_Static m_planeLabel, m_stepLabel, m_colorLabel, m_scalingLabel;
    KAM_ComboBox m_planeMode;
    KAM_RadioBox m_displayMode;
    KAM_SpinEdit m_offset, m_scaling;
    KAM_Rhino_Button m_color;
    KAM_ContextMenu_ptr m_menu;
    KAM_ContextMenuItem_ptr m_title, m_radioGroup;
    std::vector<KAM_UIComponent_ptr> m_radioItems;
    KAM_3DUIPlaneTool_ptr m_tool;
    int m_planeIndex = 0;
};
