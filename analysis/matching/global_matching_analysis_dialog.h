// KAM_GlobalMatchingAnalysisDialogWnd: the one "Global Matching Analysis" window of the process: the
// selection, the pairing parameters, the defect filter of four orders, the result table and the
// progress of the background pairing, each widget bound by key.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/custom_list.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/progress.h"
#include "ui/spin_edit.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_GlobalMatchingAnalysisDialogWnd : public KAM_Dialog,
                                            public KAM_DialogSingleton<KAM_GlobalMatchingAnalysisDialogWnd> {
public:
    static constexpr int kFlags = 11;  // resizable, OK and Apply
    static constexpr int kTableHeight = 240;
    static constexpr int kProgressHeight = 18;

    explicit KAM_GlobalMatchingAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

    KAM_CustomList& Table() { return m_table; }
    KAM_Progress& Progress() { return m_progress; }

private:
    KAM_GroupBox m_selectionBox, m_parametersBox, m_filterBox, m_resultsBox;
    KAM_Button m_objects;
    KAM_CheckBox m_all;
    KAM_Static m_toleranceLabel, m_pointsLabel;
    KAM_SpinEdit m_tolerance, m_points;
    KAM_Static m_colorHeader, m_minHeader, m_maxHeader;
    KAM_CheckBox m_checks[4];
    KAM_Rhino_Button m_colors[4];
    KAM_SpinEdit m_minimums[4], m_maximums[4];
    KAM_Static m_showLabel;
    KAM_CheckBox m_defectivesOnly, m_pairs, m_labels;
    KAM_CustomList m_table;
    KAM_Static m_separator;
    KAM_Progress m_progress;
};
