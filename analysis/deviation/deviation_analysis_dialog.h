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

class KAM_DeviationAnalysisDialogWnd : public KAM_Dialog {
public:
    static constexpr int kCPlaneDirection = 5;

    explicit KAM_DeviationAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;
    void OnCommandHook(int code, int id, NMHDR* record) override;

    // Makes the window on first use, attaches the control and shows it; ShowWindow's answer.
    static int Show(const KAM_ControlBase_ptr& control);
    // OK or Cancel of the attached run; nothing before the first Show.
    static void Close(bool ok);
    // Cancels a run still attached and lets the window go (the plug-in's unload).
    static void ReleaseWindow();
    static KAM_DeviationAnalysisDialogWnd* Instance();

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
