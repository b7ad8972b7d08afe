// KAM_DeviationAnalysisDialogWnd: the one "Deviation Analysis" window of the process, made at the
// first run and attached to each run's control. Choosing "CPlane" as the direction asks for the plane.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_DeviationAnalysisDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_DeviationAnalysisDialogWnd> {
public:
    static constexpr int kCPlaneDirection = 5;

    explicit KAM_DeviationAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

private:
    // The plane chosen in the modal list written to the control's direction plane; nothing on Cancel.
    void AskDirectionPlane();

    KAM_GroupBox m_selectionBox, m_optionsBox, m_displayBox, m_resultsBox, m_nameBox;
    KAM_Button m_objects, m_references;
    KAM_Static m_directionLabel;
    KAM_ComboBox m_direction;
    KAM_Static m_graphsLabel, m_pointsLabel, m_scalingLabel;
    KAM_SpinEdit m_graphs, m_points, m_scaling;
    KAM_CheckBox m_invert, m_minFilter;
    KAM_SpinEdit m_minFilterValue;
    KAM_CheckBox m_maxFilter;
    KAM_SpinEdit m_maxFilterValue;
    KAM_CheckBox m_showMin, m_showMax;
    KAM_Static m_minimumLabel, m_maximumLabel, m_minimum, m_maximum;
    KAM_Edit m_name;
};
