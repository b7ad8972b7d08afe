// The control-point modelling host command.
#include "Rhino_ModelingPlugIn/control_point_modeling_command.h"

#include "commands/approximation/control_point_modeling_dialog.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog_singleton.h"

namespace {

KAM_DialogDynamicModeling* g_dialog = nullptr;  // made at the first run, kept until unload

// Cancels an edit still loaded and lets the window go.
void ReleaseDialog() {
    KAM_DialogDynamicModeling* d = g_dialog;
    g_dialog = nullptr;
    if (!d) return;
    d->Modeling().Finish(false);
    if (d->GetSafeHwnd()) (void)d->DestroyWindow();
    (void)d->Release();
}

}  // namespace

CCommandKAMDynamicModeling::CCommandKAMDynamicModeling() : KAM_CRhinoCommand(false, false) {
    (void)ON_UuidFromString("a4f0b7d2-3c61-4e8a-9f25-6d1e0c7b8a43", m_uuid);
}

CRhinoCommand::result CCommandKAMDynamicModeling::RunCommand(const CRhinoCommandContext&) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ShowOrCreateDialog() ? success : failure;
}

void CCommandKAMDynamicModeling::PrepareHelpUrl() { (void)BuildHelpUrl(L"KAM_DynamicModeling.htm"); }

bool CCommandKAMDynamicModeling::ShowOrCreateDialog() {
    if (!g_dialog || !g_dialog->GetSafeHwnd()) {
        if (!g_dialog) {
            g_dialog = new KAM_DialogDynamicModeling(CWnd::FromHandle(AfxGetHostMainWindow()));
            KAM_RegisterDialogRelease(&ReleaseDialog);
        }
        PrepareHelpUrl();
        if (!g_dialog->Create(false)) return false;  // nothing shown: the run failed
    }
    (void)g_dialog->ShowWindow(SW_SHOW);
    g_dialog->UpdateWindow();
    (void)g_dialog->SetFocus();
    g_dialog->SetClosed(false);
    g_dialog->SetHostCommand(this);
    g_dialog->SelectObject();
    return true;
}
