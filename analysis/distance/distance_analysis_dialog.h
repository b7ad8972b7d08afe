// KAM_DistanceAnalysisDialogWnd: the one "Distance Analysis" window of the process, made at the first
// run and attached to each run's control.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/static.h"
#include "ui/dialog_singleton.h"

class KAM_DistanceAnalysisDialogWnd : public KAM_Dialog, public KAM_DialogSingleton<KAM_DistanceAnalysisDialogWnd> {
public:
    explicit KAM_DistanceAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

private:
    KAM_GroupBox m_selectionBox, m_resultsBox, m_nameBox;
    KAM_Button m_object, m_reference;
    KAM_CheckBox m_project;
    KAM_Static m_labels[4], m_values[4];
    KAM_Edit m_name;
};
