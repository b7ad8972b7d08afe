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
#include "ui/dialog_singleton.h"

class KAM_CurveMatchingAnalysisDialogWnd : public KAM_Dialog,
                                           public KAM_DialogSingleton<KAM_CurveMatchingAnalysisDialogWnd> {
public:
    explicit KAM_CurveMatchingAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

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
