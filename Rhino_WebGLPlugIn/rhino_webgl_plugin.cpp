// The export plug-in's start-up, help and helper window.
#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"

#include "Rhino_WebGLPlugIn/export_command.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "core/wstring.h"
#include "document/events/model_event_handler.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_plugin_manager.h"
#include "platform/rhino/rhino_ui_dialog.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_module.h"
#include "ui/dialog.h"
#include "ui/shell/definition.h"
#include "ui/shell/help.h"
#include "ui/shell/kam_cmds.h"

namespace {

CRhinoUiDialog* helperDialog = nullptr;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

ON_UUID MainPlugInId() {
    ON_UUID id{};
    (void)ON_UuidFromString(KAM_kModelingPlugInIdText, id);
    return id;
}

}  // namespace

void OpenWebGLHelp(const wchar_t* topic) {
    ON_wString url;
    (void)WebGLHelpUrl(url, topic);
    const HMODULE help = ::LoadLibraryW(L"hhctrl.ocx");
    if (!help) return;
    HtmlHelpFunction open = nullptr;
    // The entry's real type is the help function's; the pointer is copied, not cast between types.
    if (const FARPROC entry = ::GetProcAddress(help, "HtmlHelpW")) std::memcpy(&open, &entry, sizeof open);
    if (open) (void)open(nullptr, url.Array(), HH_DISPLAY_TOPIC, 0);
    (void)::FreeLibrary(help);
}

BOOL CRhino_WebGLApp::InitInstance() {
    (void)CWinApp::InitInstance();
    return TRUE;
}

CRhino_WebGLPlugIn::CRhino_WebGLPlugIn() : m_versionText(L"5.0.90") {}

CRhino_WebGLPlugIn::~CRhino_WebGLPlugIn() = default;

ON_UUID CRhino_WebGLPlugIn::PlugInID() const {
    ON_UUID id{};
    (void)ON_UuidFromString(KAM_kWebGLPlugInIdText, id);
    return id;
}

const wchar_t* CRhino_WebGLPlugIn::PlugInName() const { return L"TQ WebGL Export"; }

const wchar_t* CRhino_WebGLPlugIn::PlugInVersion() const { return m_versionText; }

int CRhino_WebGLPlugIn::OnLoadPlugIn() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    std::wstring commandLine = RhinoApp().CommandLine() ? RhinoApp().CommandLine() : L"";
    for (wchar_t& c : commandLine)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (commandLine.find(L"/SCHEME=KAMHERON") != std::wstring::npos) return -1;

    if (!std::getenv("KAM_DEV")) (void)LoadPlugInToolbar(PlugInFileName(), L"KAM_WEBGL.tb", L"KAM WebGL");
    KAM_Definition_ptr definition;
    if (definition) definition->SetPlugIn(this);
    CreateSettingsStore(KAM_kWebGLSettingsFolder);
    (void)CreateHelperDialogWindow();
    return CRhinoUtilityPlugIn::OnLoadPlugIn();
}

void CRhino_WebGLPlugIn::OnUnloadPlugIn() {
    // The host unloads at its end; its windows and watchers must be gone before it checks them.
    TheWriteWebGLCommand().ReleaseDialog();
    ReleaseHelperDialogWindow();
    // The widget dialog base made this module's model event handler for its document events.
    KAM_ModelEventHandler::ReleaseInstance();
    KAM_Settings::DeleteInstance();
    CRhinoUtilityPlugIn::OnUnloadPlugIn();
}

BOOL CRhino_WebGLPlugIn::OnDisplayPlugInHelp(HWND window) const {
    OpenWebGLHelp(L"");
    return CRhinoUtilityPlugIn::OnDisplayPlugInHelp(window);
}

BOOL CRhino_WebGLPlugIn::OnPlugInMenuCommand(WPARAM) { return TRUE; }

bool IsMainPlugInLoaded() { return RhinoPlugInManager().GetLoadedPlugIn(MainPlugInId()) != nullptr; }

bool CreateHelperDialogWindow() {
    if (helperDialog) return true;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    helperDialog = new CRhinoUiDialog();
    if (helperDialog->Create(KAM_Dialog::kFixedTemplate, nullptr)) return true;
    delete helperDialog;
    helperDialog = nullptr;
    return false;
}

CRhinoUiDialog* HelperDialog() { return helperDialog; }

void ReleaseHelperDialogWindow() {
    if (!helperDialog) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (helperDialog->GetSafeHwnd()) (void)helperDialog->DestroyWindow();
    delete helperDialog;
    helperDialog = nullptr;
}

bool ResolveHelpLocationWithPartners(ON_wString* docFolder, ON_wString* languageFolder, ON_wString* language) {
    std::wstring doc;
    if (docFolder) {
        std::wstring file;
        if (CRhinoPlugInRecord* main = RhinoPlugInManager().GetLoadedPlugIn(MainPlugInId())) {
            file = main->FileName() ? main->FileName() : L"";
        } else {
            KAM_Definition_ptr definition;
            if (definition && definition->GetPlugIn() && definition->GetPlugIn()->PlugInFileName())
                file = definition->GetPlugIn()->PlugInFileName();
        }
        if (!file.empty()) {
            const std::wstring module = GetPlugInModuleDirectory(file.c_str()).Array();
            if (Exists(module + L"\\..\\Doc\\"))
                doc = module + L"\\..\\Doc\\";
            else if (Exists(module + L"\\..\\..\\Doc\\"))
                doc = module + L"\\..\\..\\Doc\\";
        }
        *docFolder = doc.c_str();
    }
    if (!languageFolder && !language) return true;

    std::wstring chosen;
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore()) {
        KAM_WString stored;
        (void)store->Read(L"OnlineHelpLanguage", L"", L"Language", stored, L"Global");
        chosen = stored.c_str();
    }
    if (chosen.empty() && !doc.empty()) {
        // German wins over Japanese.
        for (const wchar_t* marked : {L"Japanese", L"German"})
            if (Exists(doc + marked + L"\\default_language.txt")) chosen = marked;
    }
    if (chosen.empty()) chosen = L"English";
    if (languageFolder) *languageFolder = chosen == L"English" ? L"" : (chosen + L"\\").c_str();
    if (language) *language = chosen.c_str();
    return true;
}

// This plug-in's help folder goes through the resolver that prefers the main plug-in.
bool GetHelpFolder(ON_wString& docFolder, ON_wString& languageFolder) {
    docFolder = L"";
    languageFolder = L"";
    return ResolveHelpLocationWithPartners(&docFolder, &languageFolder, nullptr);
}

bool WebGLHelpUrl(ON_wString& url, const wchar_t* topic) {
    ON_wString doc, languageFolder;
    (void)GetHelpFolder(doc, languageFolder);
    url = KAM_kHelpUrlPrefix;
    url += doc;
    url += languageFolder;
    url += IsMainPlugInLoaded() ? KAM_kHelpFileName : KAM_kWebGLHelpFileName;
    url += topic ? topic : L"";
    return true;
}
