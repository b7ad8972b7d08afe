// KAM_CurvatureAnalysisDialogWnd: the one "Curvature Analysis" window of the process, made at the
// first run and attached to each run's control.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_CurvatureAnalysisDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_CurvatureAnalysisDialogWnd> {
public:
    explicit KAM_CurvatureAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

private:
    KAM_GroupBox m_selectionBox, m_optionsBox, m_displayBox, m_nameBox;
    KAM_Button m_objects;
    KAM_RadioBox m_mode;
    KAM_CheckBox m_uIsoline, m_vIsoline, m_invert;
    KAM_Static m_graphsLabel, m_pointsLabel, m_scalingLabel;
    KAM_SpinEdit m_graphs, m_points, m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_showMin, m_showMax;
    KAM_Edit m_name;
};
