// KAM_DistanceAnalysisDialogWnd: the one "Distance Analysis" window of the process, made at the first
// run and attached to each run's control.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/static.h"

class KAM_DistanceAnalysisDialogWnd : public KAM_Dialog {
public:
    explicit KAM_DistanceAnalysisDialogWnd(CWnd* parent);
    void CreateControls(ETSLayoutPane& pane) override;

    // Makes the window on first use, attaches the control and shows it; ShowWindow's answer.
    static int Show(const KAM_ControlBase_ptr& control);
    // OK or Cancel of the attached run; nothing before the first Show.
    static void Close(bool ok);
    // Cancels a run still attached and lets the window go (the plug-in's unload).
    static void ReleaseWindow();
    static KAM_DistanceAnalysisDialogWnd* Instance();

private:
    KAM_GroupBox m_selectionBox, m_resultsBox, m_nameBox;
    KAM_Button m_object, m_reference;
    KAM_CheckBox m_project;
    KAM_Static m_labels[4], m_values[4];
    KAM_Edit m_name;
};
