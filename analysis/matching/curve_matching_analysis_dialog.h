// KAM_CurveMatchingAnalysisDialogWnd: the one "Curve Matching Analysis" window of the process, made at
// the first run and attached to each run's control.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_CurveMatchingAnalysisDialogWnd : public KAM_Dialog {
public:
    explicit KAM_CurveMatchingAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

    // Makes the window on first use, attaches the control and shows it; ShowWindow's answer.
    static int Show(const KAM_ControlBase_ptr& control);
    // OK or Cancel of the attached run; nothing before the first Show.
    static void Close(bool ok);
    // Cancels a run still attached and lets the window go (the plug-in's unload).
    static void ReleaseWindow();
    static KAM_CurveMatchingAnalysisDialogWnd* Instance();

private:
    KAM_GroupBox m_selectionBox, m_modeBox, m_displayBox, m_resultsBox, m_nameBox;
    KAM_Button m_object, m_references;
    KAM_RadioBox m_mode;
    KAM_Static m_scalingLabel;
    KAM_SpinEdit m_scaling;
    KAM_Button m_adjustScale;
    KAM_CheckBox m_showLabel;
    KAM_Static m_captions[4];
    KAM_Static m_values[4];
    KAM_Edit m_name;
};
