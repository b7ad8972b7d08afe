// CRhino_WebGLPlugIn: the export plug-in object the host loads, its application object, the hidden
// helper window and the help lookup that prefers the main plug-in's documentation when it is loaded.
#pragma once

#include "platform/mfc/afx_win_app.h"
#include "platform/opennurbs/on_string.h"
#include "platform/rhino/rhino_plugin.h"

class CRhino_WebGLApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

class CRhino_WebGLPlugIn : public CRhinoUtilityPlugIn {
public:
    CRhino_WebGLPlugIn();
    ~CRhino_WebGLPlugIn() override;

    ON_UUID PlugInID() const override;
    const wchar_t* PlugInName() const override;
    const wchar_t* PlugInVersion() const override;
    int OnLoadPlugIn() override;
    void OnUnloadPlugIn() override;
    BOOL OnDisplayPlugInHelp(HWND window) const override;
    BOOL OnPlugInMenuCommand(WPARAM id) override;
    bool CallWriteDocument(const CRhinoFileWriteOptions&) override { return false; }

private:
    ON_wString m_versionText;
    HMENU m_menu = nullptr;  // stays empty
};

CRhino_WebGLPlugIn& TheWebGLPlugIn();

inline constexpr const char* KAM_kWebGLPlugInIdText = "5b7e1c3d-9a42-4f08-8e6d-2c1f7a9b4e53";
inline constexpr const wchar_t* KAM_kWebGLHelpFileName = L"KAM_WEBGL_help.chm";

// Whether the main plug-in is loaded, asked of the host's plug-in manager by its id.
bool IsMainPlugInLoaded();
// The hidden helper window from template 2016 with no parent, made once; false when it cannot be
// made (the pointer then stays empty).
bool CreateHelperDialogWindow();
// The helper window, null when none was made.
class CRhinoUiDialog* HelperDialog();
void ReleaseHelperDialogWindow();

// As ResolveHelpLocation, but the documentation folder is found beside the main plug-in's file
// when that plug-in is loaded. Always true.
bool ResolveHelpLocationWithPartners(ON_wString* docFolder, ON_wString* languageFolder, ON_wString* language);
// "mk:@MSITStore:" + documentation folder + language folder + the help file (the main plug-in's
// when it is loaded) + topic.
bool WebGLHelpUrl(ON_wString& url, const wchar_t* topic);
// That URL opened with HTML Help's display-topic command, no owner window.
void OpenWebGLHelp(const wchar_t* topic);
