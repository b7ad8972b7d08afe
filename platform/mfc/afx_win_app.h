// CWinApp: a module's application object (one per plug-in, a static global), AfxGetApp,
// AfxGetMainWnd and AfxMessageBox.
//
// The host calls each plug-in's InitInstance in the plug-in's module state after loading it, and
// passes every queued input message to each plug-in's PreTranslateMessage in load order. The base
// PreTranslateMessage walks from the target window up its parents (to the top-level window
// included), offering the message to each CWnd of the application's module, first taker wins.
#pragma once

#include "platform/mfc/afx_wnd.h"

class KAM_PLATFORM_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Binds to the calling module's state, or, while the host loads a library, to that library's
    // state once the host has it.
    explicit CWinApp(const wchar_t* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The application's profile: INI sections in the file named by m_pszProfileName (in the
    // application-data folder when it has no folder), else "<app name>.ini" there.
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr) const;
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) const;
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) const;
    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) const;
    // Binary values are stored as hexadecimal text; false (and nothing) for a missing or malformed
    // value.
    BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, const BYTE* data, UINT size) const;
    CString ProfilePath() const;

    const wchar_t* m_pszAppName = L"";
    const wchar_t* m_pszProfileName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    AFX_MODULE_STATE* m_pModuleState = nullptr;  // null until bound

    // Host side: binds the application to a state (the host does it after loading the library).
    void BindModuleState(AFX_MODULE_STATE* state);

private:
    CString m_appName;
};

// The calling module's application object; null when it has none.
KAM_PLATFORM_API CWinApp* AfxGetApp();
// The application's main window, else the host's main window (as a CWnd of the calling module).
KAM_PLATFORM_API CWnd* AfxGetMainWnd();
// Host side: the host's main window, the owner of the plug-ins' dialogs.
KAM_PLATFORM_API void AfxSetHostMainWindow(HWND window);
KAM_PLATFORM_API HWND AfxGetHostMainWindow();
// MessageBoxW on the main window, with the application's name as its caption.
KAM_PLATFORM_API int AfxMessageBox(LPCWSTR text, UINT type = 0, UINT helpId = 0);

// Every loaded plug-in's PreTranslateMessage, in each one's module state, in the order given; true
// when one consumed the message.
KAM_PLATFORM_API bool AfxPreTranslateAll(const std::vector<CWinApp*>& apps, MSG& msg);
