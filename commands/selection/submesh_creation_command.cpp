// The Submesh Creation command: its dialog and framework command; see submesh_creation_command.h.
#include "commands/selection/submesh_creation_command.h"

KAM_SubmeshCreationDialogWnd::KAM_SubmeshCreationDialogWnd(CWnd* parent)
    : KAM_SubmeshSelectionDialogWnd(parent, L"Submesh Creation", kOk | kCancel | kUndoRedo) {
    s_instance = this;
}

KAM_SubmeshCreationDialogWnd::~KAM_SubmeshCreationDialogWnd() {
    if (s_instance == this) {
        s_instance = nullptr;
        s_windowCreated = false;
    }
}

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
    AddComponent(&m_modeRadio, "SubmeshCmdMode");
    AddComponent(&m_boundaryCheck, "CreateBoundary");
    LayoutSubmeshControls(root);

    ETSLayoutPane& outer = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& mode = outer.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(mode, &m_modeGroup);
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k) (void)AddItem(mode, &m_modeRadio.Button(k));
    (void)AddItem(mode, &m_boundaryCheck);
}

int KAM_SubmeshCreationDialogWnd::Show(const KAM_ControlBase_ptr& control) {
    if (!s_windowCreated) {
        // The host gives no main window here: the dialog is a top-level window of its own.
        if (!s_instance) (void)new KAM_SubmeshCreationDialogWnd(nullptr);
        if (!s_instance->Create(false)) return 0;
        s_windowCreated = true;
    }
    KAM_SubmeshCreationDialogWnd& d = *s_instance;
    d.AttachControl(control);
    d.UpdateWindow();
    (void)d.SetFocus();
    const int shown = d.ShowWindow(SW_SHOW);
    d.SetClosed(false);
    return shown;
}

void KAM_SubmeshCreationDialogWnd::Close(bool ok) {
    if (!s_instance || !s_instance->GetAttachedControl()) return;
    if (ok)
        s_instance->OnOK();
    else
        s_instance->OnCancel();
}

void KAM_SubmeshCreationDialogWnd::ReleaseInstance() {
    KAM_SubmeshCreationDialogWnd* d = s_instance;
    if (!d) return;
    Close(false);
    if (d->GetSafeHwnd()) (void)d->DestroyWindow();
    (void)d->Release();
}

int ShowSubmeshCreationDialog(const KAM_ControlBase_ptr& control) {
    return KAM_SubmeshCreationDialogWnd::Show(control);
}
