// CCommandKAMWriteWebGL: the host command "TQWriteWebGL", which asks the delivery mode and shows the
// export dialog, made at its first run and kept until the process ends.
#pragma once

#include "platform/rhino/rhino_command.h"

class KAM_WebGL_Dialog;

class CCommandKAMWriteWebGL : public CRhinoScriptCommand {
public:
    CCommandKAMWriteWebGL();
    ~CCommandKAMWriteWebGL() override;

    ON_UUID CommandUUID() const override;
    const wchar_t* EnglishCommandName() override { return L"TQWriteWebGL"; }
    result RunCommand(const CRhinoCommandContext& context) override;
    bool ContextHelpURL(ON_wString& url) const override;

    // True when the dialog is shown; false when its window cannot be made.
    bool ShowExportDialog(int mode);
    KAM_WebGL_Dialog* GetDialog() const { return m_dialog; }
    // The host's windows end before the library's statics: the plug-in's unload destroys the dialog.
    void ReleaseDialog();

private:
    KAM_WebGL_Dialog* m_dialog = nullptr;
};

CCommandKAMWriteWebGL& TheWriteWebGLCommand();
