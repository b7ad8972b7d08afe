// KAM_ShadedDistanceAnalysisDialogWnd: the one "Shaded Deviation Analysis" window of the process, its
// widgets bound by key: the two picking buttons, the found minimum and maximum, the label switches,
// the colour bar with the range fields and the scale buttons, and the analysis name.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/color_bar.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_ShadedDistanceAnalysisDialogWnd : public KAM_Dialog,
                                            public KAM_DialogSingleton<KAM_ShadedDistanceAnalysisDialogWnd> {
public:
    static constexpr int kBarWidth = 32;

    explicit KAM_ShadedDistanceAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

private:
    KAM_GroupBox m_selectionBox, m_resultsBox, m_displayBox, m_nameBox;
    KAM_Button m_objects, m_reference;
    KAM_Static m_minLabel, m_minValue, m_maxLabel, m_maxValue;
    KAM_CheckBox m_showMin, m_showMax;
    KAM_ColorBar m_bar;
    KAM_SpinEdit m_lower, m_upper;
    KAM_Button m_reset, m_symmetric;
    KAM_Edit m_name;
};
