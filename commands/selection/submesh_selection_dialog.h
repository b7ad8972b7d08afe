// KAM_SubmeshSelectionDialogWnd: the dialog base of the commands that pick a mesh region, with the
// widgets of submesh picking bound by name to the "SubmeshCreation_" parameters; derived dialogs add
// their own widgets below its two groups.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

struct KAM_SubmeshSelectionWidgets {
    KAM_GroupBox m_selectionGroup;
    KAM_Button m_meshButton;
    KAM_GroupBox m_definitionGroup;
    KAM_Button m_pointButton;
    KAM_Static m_angleLabel;
    KAM_SpinEdit m_addTolerance;
    KAM_SpinEdit m_reduceTolerance;
    KAM_RadioBox m_mode;
};

class KAM_SubmeshSelectionDialogWnd : public KAM_Dialog {
public:
    using KAM_Dialog::KAM_Dialog;

    // The widgets as windows, registered by parameter name.
    void CreateSubmeshControls();
    // The "Selection" group above the "Submesh Definition" group, appended to the root pane.
    void LayoutSubmeshControls(ETSLayoutPane& root);
    void CreateControls(ETSLayoutPane& root) override;

    KAM_SubmeshSelectionWidgets& Widgets() { return m_submesh; }

protected:
    KAM_SubmeshSelectionWidgets m_submesh;
};
