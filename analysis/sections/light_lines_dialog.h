// KAM_LightLinesDialogWnd: the one "Light Lines Analysis" window of the process, with the stripe
// settings, the direction's fields and axis buttons, and the light-direction tool in the views with
// its context menu.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/multi_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/direction_light_tool.h"
#include "ui/dialog_singleton.h"

class KAM_LightLinesDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_LightLinesDialogWnd> {
public:
    explicit KAM_LightLinesDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
    void Create3DTools() override;
    void Release3DTools() override;

    KAM_3DUIDirectionLightTool* GetDirectionTool() const { return m_tool.Get(); }

private:
    KAM_GroupBox m_visibilityBox, m_optionsBox, m_directionBox;
    KAM_CheckBox m_enable, m_transparent;
    KAM_Static m_colorLabel, m_modeLabel, m_cyclesLabel;
    KAM_ComboBox m_color, m_mode;
    KAM_SpinEdit m_cycles;
    KAM_MultiEdit m_direction;
    KAM_Button m_x, m_y, m_z;
    KAM_ContextMenu_ptr m_menu;
    KAM_3DUIDirectionLightTool_ptr m_tool;
};

// Makes the dialog once and binds it to the control.
int ShowLightLinesDialog(const KAM_ControlBase_ptr& control);
