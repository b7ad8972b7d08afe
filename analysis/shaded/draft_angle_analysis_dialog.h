// KAM_DraftAngleAnalysisDialogWnd: the one "Draft Angle Analysis" window of the process: selection,
// draft vector with its buttons and the draft-direction tool, angle and direction flags, the three
// area shares, the curve tolerances and the analysis name.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/context_menu.h"
#include "ui/context_menu_item.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/multi_edit.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/tools/direction_light_tool.h"
#include "ui/dialog_singleton.h"

class KAM_DraftAngleAnalysisDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_DraftAngleAnalysisDialogWnd> {
public:
    explicit KAM_DraftAngleAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
    void Create3DTools() override;
    void Release3DTools() override;
    // A click on "Select CPlane" opens the construction-plane list.
    void OnCommandHook(int code, int id, NMHDR* record) override;
    void SelectCPlane();

private:
    KAM_GroupBox m_selectionBox, m_vectorBox, m_angleBox, m_resultsBox, m_curvesBox, m_nameBox;
    KAM_Button m_objects;
    KAM_CheckBox m_all;
    KAM_MultiEdit m_vector;
    KAM_Button m_x, m_y, m_z, m_createCPlane, m_selectCPlane, m_suggest;
    KAM_Static m_angleLabel;
    KAM_SpinEdit m_angle;
    KAM_CheckBox m_both, m_invert;
    KAM_Static m_goodLabel, m_badLabel, m_criticalLabel, m_good, m_bad, m_critical;
    KAM_Static m_positionLabel, m_defectLabel, m_segmentLabel;
    KAM_SpinEdit m_position, m_defect, m_segment;
    KAM_Button m_writeCurves;
    KAM_Edit m_name;
    KAM_ContextMenu_ptr m_menu;
    KAM_3DUIDirectionLightTool_ptr m_tool;
    int m_lastPlane = 0;
};

int ShowDraftAngleAnalysisDialog(const KAM_ControlBase_ptr& control);
