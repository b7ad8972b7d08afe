// The Submesh Creation command: its dialog and framework command; see submesh_creation_command.h.
#include "commands/selection/submesh_creation_command.h"

using namespace submesh_creation;

KAM_SubmeshCreationDialogWnd::KAM_SubmeshCreationDialogWnd(CWnd* parent)
    : KAM_SubmeshSelectionDialogWnd(parent, L"Submesh Creation", kOk | kCancel | kUndoRedo) {}

void KAM_SubmeshCreationDialogWnd::CreateControls(ETSLayoutPane& root) {
    CreateSubmeshControls();
    (void)m_modeGroup.Create(this, L"Mode");
    m_modeRadio.Place(this);
    (void)m_modeRadio.AddButton(L"Split Mesh", KAM_SubmeshCreationOperator::kSplitMesh);
    (void)m_modeRadio.AddButton(L"Add new Mesh", KAM_SubmeshCreationOperator::kAddNewMesh);
    (void)m_modeRadio.AddButton(L"Trim Mesh", KAM_SubmeshCreationOperator::kTrimMesh);
    (void)m_modeRadio.AddButton(L"Just Boundary", KAM_SubmeshCreationOperator::kJustBoundary);
    m_modeRadio.SetHeight(16);
    (void)m_boundaryCheck.Create(this, L"Boundary Curve");
    AddComponent(&m_modeRadio, kSubmeshCmdMode);
    AddComponent(&m_boundaryCheck, kCreateBoundary);
    LayoutSubmeshControls(root);

    ETSLayoutPane& outer = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& mode = outer.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(mode, &m_modeGroup);
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k) (void)AddItem(mode, &m_modeRadio.Button(k));
    (void)AddItem(mode, &m_boundaryCheck);
}

int ShowSubmeshCreationDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SubmeshCreationDialogWnd::Show(control);
}
