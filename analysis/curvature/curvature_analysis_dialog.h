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

class KAM_CurvatureAnalysisDialogWnd : public KAM_Dialog {
public:
    explicit KAM_CurvatureAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

    // Makes the window on first use, attaches the control and shows it; ShowWindow's answer.
    static int Show(const KAM_ControlBase_ptr& control);
    // OK or Cancel of the attached run; nothing before the first Show.
    static void Close(bool ok);
    // Cancels a run still attached and lets the window go (the plug-in's unload).
    static void ReleaseWindow();
    static KAM_CurvatureAnalysisDialogWnd* Instance();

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

// The window made by the first Show, shared with the shaded curvature dialog: null before it.
CWnd* KAM_AnalysisDialogParent();
