// The export command: the mode prompt and the dialog hand-over.
#include "Rhino_WebGLPlugIn/export_command.h"

#include "Rhino_WebGLPlugIn/export_mode_option.h"
#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"
#include "Rhino_WebGLPlugIn/webgl_dialog.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_app.h"

CCommandKAMWriteWebGL::CCommandKAMWriteWebGL() : CRhinoScriptCommand(false, false, nullptr) {}

CCommandKAMWriteWebGL::~CCommandKAMWriteWebGL() = default;

void CCommandKAMWriteWebGL::ReleaseDialog() {
    if (!m_dialog) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_dialog->UnsubscribeAll();
    if (m_dialog->GetSafeHwnd()) (void)m_dialog->DestroyWindow();
    delete m_dialog;
    m_dialog = nullptr;
}

ON_UUID CCommandKAMWriteWebGL::CommandUUID() const {
    ON_UUID id{};
    (void)ON_UuidFromString("a41d6e2f-3c8b-4d57-9f16-0e7b5a2c8d94", id);
    return id;
}

CRhinoCommand::result CCommandKAMWriteWebGL::RunCommand(const CRhinoCommandContext&) {
    if (!RhinoApp().ActiveDoc()) return failure;
    const int mode = GetExportModeOption(2);
    // A dialog that cannot be made fails the command: nothing was shown.
    return ShowExportDialog(mode) ? success : failure;
}

bool CCommandKAMWriteWebGL::ContextHelpURL(ON_wString& url) const { return WebGLHelpUrl(url, L"::writewebgl.htm"); }

bool CCommandKAMWriteWebGL::ShowExportDialog(int mode) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_dialog) {
        auto* dialog = new KAM_WebGL_Dialog(AfxGetMainWnd());
        if (!dialog->Create(false)) {
            delete dialog;
            return false;
        }
        m_dialog = dialog;
        ON_wString url;
        (void)ContextHelpURL(url);
        m_dialog->SetHelpTopic(url.Array());
    }
    (void)m_dialog->ShowWindow(SW_SHOWNORMAL);
    m_dialog->SetClosed(false);
    m_dialog->UpdateWindow();
    (void)m_dialog->SetFocus();
    m_dialog->SetExportMode(mode);
    return true;
}
