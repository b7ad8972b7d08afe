// CRhinoDialogDouble: a stand-in for a modeless dialog that a command leaves open after RunCommand
// returns, driven by later script lines (`@dlg "TITLE" ACTION TARGET [VALUE]`). Tests and the test
// plug-in use it until the MFC stand-in's windows take these lines.
#pragma once

#include <string>

#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API CRhinoDialogDouble {
public:
    explicit CRhinoDialogDouble(const wchar_t* title) : m_title(title) {}
    CRhinoDialogDouble(const CRhinoDialogDouble&) = delete;
    CRhinoDialogDouble& operator=(const CRhinoDialogDouble&) = delete;
    virtual ~CRhinoDialogDouble();  // closes

    const ON_wString& Title() const { return m_title; }
    void Show();  // opens it to script lines
    void Close();
    bool IsOpen() const;

    // A script action on the dialog; false, with the reason, refuses it and leaves the dialog as it was.
    virtual bool OnScriptAction(const std::wstring& action, const std::wstring& target, const std::wstring& value,
                                std::wstring& refusal) = 0;
    // The host closes dialogs still open at shutdown, before the plug-ins unload.
    virtual void OnHostClose() {}

    // The open dialog with the title (case kept), the newest first; null when none.
    static CRhinoDialogDouble* FindOpen(const wchar_t* title);
    static int OpenCount();
    static CRhinoDialogDouble* OpenAt(int i);

private:
    ON_wString m_title;
};
