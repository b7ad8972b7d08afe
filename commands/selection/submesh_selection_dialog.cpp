// KAM_SubmeshSelectionDialogWnd: the dialog base of the commands that pick a mesh region; see
// submesh_selection_dialog.h.
#include "commands/selection/submesh_selection_dialog.h"

#include "commands/selection/submesh_selection_keys.h"

using namespace submesh_selection;

void KAM_SubmeshSelectionDialogWnd::CreateSubmeshControls() {
    KAM_SubmeshSelectionWidgets& w = m_submesh;
    (void)w.m_selectionGroup.Create(this, L"Selection");
    // Toggles: each stays pressed while its selection runs (its bool is the selection's start flag).
    (void)w.m_meshButton.Create(this, L"Mesh");
    w.m_meshButton.SetCheckMode(false);
    (void)w.m_pointButton.Create(this, L"Mesh Point");
    w.m_pointButton.SetCheckMode(false);
    (void)w.m_definitionGroup.Create(this, L"Submesh Definition");
    (void)w.m_angleLabel.Create(this, L"Angle");
    (void)w.m_addTolerance.Create(this);
    (void)w.m_reduceTolerance.Create(this);
    w.m_mode.Place(this);
    (void)w.m_mode.AddButton(L"New", 0);
    (void)w.m_mode.AddButton(L"Add", 1);
    (void)w.m_mode.AddButton(L"Reduce", 2);
    AddComponent(&w.m_meshButton, kStartRefMeshSelection);
    AddComponent(&w.m_pointButton, kStartPointSelection);
    AddComponent(&w.m_addTolerance, kAddAngleTol);
    AddComponent(&w.m_reduceTolerance, kReduceAngleTol);
    AddComponent(&w.m_mode, kSubmeshMode);
}

void KAM_SubmeshSelectionDialogWnd::LayoutSubmeshControls(ETSLayoutPane& root) {
    KAM_SubmeshSelectionWidgets& w = m_submesh;
    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);

    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &w.m_selectionGroup);
    ETSLayoutPane& buttons = selection.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(buttons, &w.m_meshButton);
    (void)AddItem(buttons, &w.m_pointButton);

    ETSLayoutPane& definition = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)SetGroupFrame(definition, &w.m_definitionGroup);
    ETSLayoutPane& modes = definition.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    for (int k = 0; k < w.m_mode.GetButtonCount(); ++k) (void)AddItem(modes, &w.m_mode.Button(k));
    ETSLayoutPane& angles = definition.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(angles, &w.m_angleLabel, ETS_NORESIZE, CSize(0, 20));
    (void)AddItem(angles, &w.m_addTolerance);
    (void)AddItem(angles, &w.m_reduceTolerance);
}

void KAM_SubmeshSelectionDialogWnd::CreateControls(ETSLayoutPane& root) {
    CreateSubmeshControls();
    LayoutSubmeshControls(root);
}
