// Toolbar files and help beside the plug-in's library.
#include "ui/shell/help.h"

#include <vector>

#include "core/rhino_settings_impl.h"
#include "core/settings.h"
#include "core/wstring.h"
#include "platform/mfc/afx_object.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_toolbar.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_module.h"
#include "ui/shell/definition.h"

ON_wString GetPlugInModuleDirectory(const wchar_t* moduleName) {
    const HMODULE module = ::GetModuleHandleW(moduleName);
    if (!module) return ON_wString();
    // A name that fills the buffer may have been cut: grow until it fits.
    std::vector<wchar_t> buffer(260);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), size);
        if (length == 0) return ON_wString();
        if (length < size) break;
        if (buffer.size() > (1u << 20)) return ON_wString();
        buffer.resize(buffer.size() * 2);
    }
    (void)::PathRemoveFileSpecW(buffer.data());
    return ON_wString(buffer.data());
}

bool LoadPlugInToolbar(const wchar_t* plugInFile, const wchar_t* toolbarFile, const wchar_t* toolbarName) {
    if (!plugInFile || !toolbarFile || !toolbarName) return false;
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t dir[_MAX_DIR] = {};
    ::_wsplitpath(plugInFile, drive, dir, nullptr, nullptr);
    const std::wstring base = std::wstring(drive) + dir;
    CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
    std::wstring read;
    for (const wchar_t* folder : {L"", L"..\\..\\Toolbars\\", L"..\\..\\..\\Toolbars\\"}) {
        const std::wstring path = base + folder + toolbarFile;
        if (manager.ReadFile(path.c_str(), true, true, true)) {
            read = path;
            break;
        }
    }
    if (read.empty()) return false;
    CRhinoUiToolBarCollection* collection = manager.Collection(manager.CollectionIndex(read.c_str(), false));
    if (!collection) return false;
    CRhinoUiToolBar* toolbar = collection->ToolBar(collection->FindToolBar(toolbarName, false));
    if (!toolbar) return false;
    return manager.ShowToolBar(collection, toolbar, true, false);
}

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool ResolveHelpLocation(ON_wString* docFolder, ON_wString* languageFolder, ON_wString* language) {
    std::wstring doc;
    if (docFolder) {
        KAM_Definition_ptr definition;
        if (definition && definition->GetPlugIn()) {
            const std::wstring module = GetPlugInModuleDirectory(definition->GetPlugIn()->PlugInFileName()).Array();
            if (Exists(module + L"\\..\\Doc\\"))
                doc = module + L"\\..\\Doc\\";
            else if (Exists(module + L"\\..\\..\\Doc\\"))
                doc = module + L"\\..\\..\\Doc\\";
            *docFolder = doc.c_str();
        }
    }
    if (!languageFolder && !language) return true;

    std::wstring chosen;
    if (KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore()) {
        KAM_WString stored;
        (void)store->Read(L"OnlineHelpLanguage", L"", L"Language", stored, L"Global");
        chosen = stored.c_str();
    }
    if (chosen.empty()) {
        chosen = L"English";
        if (docFolder) {
            // German wins over Japanese, both over English.
            for (const wchar_t* marked : {L"Japanese", L"German"})
                if (Exists(doc + marked + L"\\default_language.txt")) chosen = marked;
        }
    }
    if (languageFolder) *languageFolder = chosen == L"English" ? L"" : (chosen + L"\\").c_str();
    if (language) *language = chosen.c_str();
    return true;
}

ON_wString BuildHelpFileUrl() {
    ON_wString doc, languageFolder;
    (void)GetHelpFolder(doc, languageFolder);
    ON_wString url(KAM_kHelpUrlPrefix);
    url += doc;
    url += languageFolder;
    url += KAM_kHelpFileName;
    return url;
}

namespace {

void OpenHtmlHelp(const ON_wString& url, UINT command) {
    const HMODULE help = ::LoadLibraryW(L"hhctrl.ocx");
    if (!help) return;
    if (auto open = reinterpret_cast<HtmlHelpFunction>(::GetProcAddress(help, "HtmlHelpW")))
        (void)open(nullptr, url.Array(), command, 0);
    (void)::FreeLibrary(help);
}

}  // namespace

void OpenPlugInHelp() { OpenHtmlHelp(BuildHelpFileUrl(), HH_DISPLAY_TOPIC); }

void OpenHelpStartPage(const wchar_t* page) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ON_wString url = BuildHelpFileUrl();
    url += page ? page : L"";
    OpenHtmlHelp(url, HH_DISPLAY_TOC);
}
