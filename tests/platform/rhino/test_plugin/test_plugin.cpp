// A plug-in built as the real ones are (hidden, -z defs, only the entry points exported), with test
// commands for the host's tests. Built in variants: A and B are the same plug-in under two ids and
// command suffixes (loaded together they must keep separate singletons), Old exports an old SDK
// version, Dup has two commands of one id. Setting KAM_TEST_PLUGIN_REFUSE makes OnLoadPlugIn refuse.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/afx_dialog.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/module_stub/module_resources.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_color_dialog.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_dialog_double.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_get_point.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_toolbar.h"
#include "platform/rhino/rhino_options_dialog_page.h"
#include "platform/rhino/rhino_ui_dock_bar.h"
#include "platform/rhino/rhino_ui_options_list.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_view_input.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_stdio.h"

#if defined(KAM_TEST_PLUGIN_WEBGL)
#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/light_line_state.h"
#include "display/host/rhino_display_container.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/support/shaded_analysis_fixture.h"
#endif

#if defined(KAM_TEST_PLUGIN_VARIANT_B)
#define KAM_SUFFIX L"B"
#define KAM_OTHER_SUFFIX L""
#define KAM_PLUGIN_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000b"
#define KAM_ID_SUFFIX "0b"
#elif defined(KAM_TEST_PLUGIN_VARIANT_DUP)
#define KAM_SUFFIX L"D"
#define KAM_OTHER_SUFFIX L""
#define KAM_PLUGIN_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000d"
#define KAM_ID_SUFFIX "0d"
#else
#define KAM_SUFFIX L""
#define KAM_OTHER_SUFFIX L"B"
#define KAM_PLUGIN_ID "6a3c1f0e-2b4d-4c8e-9f10-00000000000a"
#define KAM_ID_SUFFIX "0a"
#endif
// Dup gives TestDialog the id of TestPoint, which the host refuses.
#if defined(KAM_TEST_PLUGIN_VARIANT_DUP)
constexpr char kDialogCommandId[] = "6a3c1f0e-2b4d-4c8e-9f10-0000000010" KAM_ID_SUFFIX;
#else
constexpr char kDialogCommandId[] = "6a3c1f0e-2b4d-4c8e-9f10-0000000013" KAM_ID_SUFFIX;
#endif

#if defined(KAM_TEST_PLUGIN_VARIANT_OLD)
extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkVersion(void) { return 200905110; }
extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkServiceRelease(void) { return 200905110; }
#else
KAM_RHINO_PLUG_IN_ENTRY_POINTS()
#endif

namespace {

void ReleaseWebGLScene();

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

// This library's own singleton: a second copy of the library has a second one.
int g_singleton = 0;
// What the chunk holds: a number a command stores, and the variant's name.
int g_stored = 0;

std::string Address(const void* p) { return std::to_string(reinterpret_cast<unsigned long long>(p)); }

// The application object's pre-translation, until the plug-in has one: a left press in the active
// view that nothing consumed becomes a selection event (kind 12) at the press's screen position;
// TestConsumeClicks makes the hook consume presses, so that the open get never sees them.
bool g_consume_clicks = false;
bool PreTranslate(void*, const CRhinoViewInput& input) {
    if (input.m_message != CRhinoViewInput::left_button_down || input.m_view != RhinoApp().ActiveView()) return false;
    RhinoApp().Print(L"KAM_UISelEvent%s 12 %d %d%s\n", KAM_SUFFIX, input.m_screen_x, input.m_screen_y,
                     g_consume_clicks ? L" consumed" : L"");
    return g_consume_clicks;
}

void CreateTestBar(const ON_UUID& plugin);

class TestPlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return Id(KAM_PLUGIN_ID); }
    const wchar_t* PlugInName() const override { return L"TestPlugIn" KAM_SUFFIX; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        if (std::getenv("KAM_TEST_PLUGIN_REFUSE")) return -1;
        RhinoApp().Print(L"loaded %s\n", PlugInName());
        (void)RhinoAddPreTranslateHook(&PreTranslate, nullptr);
        CreateTestBar(PlugInID());
        return 1;
    }
    void OnUnloadPlugIn() override {
        (void)RhinoRemovePreTranslateHook(&PreTranslate, nullptr);
        ReleaseWebGLScene();
        RhinoApp().Print(L"unloaded %s\n", PlugInName());
    }
    bool WriteDocument(CRhinoDoc&, ON_BinaryArchive& archive, const CRhinoFileWriteOptions&) override {
        return archive.Write3dmChunkVersion(1, 0) && archive.WriteInt(g_stored) &&
               archive.WriteString(ON_wString(PlugInName()));
    }
    bool ReadDocument(CRhinoDoc&, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options) override {
        int major = 0, minor = 0, stored = 0;
        ON_wString name;
        if (!archive.Read3dmChunkVersion(&major, &minor) || major != 1 || !archive.ReadInt(&stored) ||
            !archive.ReadString(name) || !archive.AtEnd())
            return false;
        g_stored = stored;
        RhinoApp().Print(L"read chunk %d %s %s\n", stored, name.Array(), options.ImportMode() ? L"merge" : L"open");
        // A script run from inside the read waits until the open has ended.
        if (stored == 99) RhinoApp().RunScript(L"TestNumbers" KAM_SUFFIX L" 1 2", 0);
        return true;
    }
    BOOL OnPlugInMenuCommand(WPARAM id) override;
    void AddPagesToOptionsDialog(HWND parent, ON_SimpleArray<CRhinoOptionsDialogPage*>& pages) override;
} the_plugin;

// Reads one whole number; false when the get gave none.
bool GetNumber(const wchar_t* prompt, int& n) {
    CRhinoGetInteger get;
    get.SetCommandPrompt(prompt);
    if (get.GetNumber() != CRhinoGet::number) return false;
    n = get.Number();
    return true;
}

class NumbersCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000001" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestNumbers" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int a = 0, b = 0;
        if (!GetNumber(L"First", a)) return cancel;
        if (!GetNumber(L"Second", b)) return cancel;
        RhinoApp().Print(L"numbers %d %d\n", a, b);
        return success;
    }
} the_numbers;

// Reads a number, then runs TestNumbers through RunScript with that number as its first answer.
class OuterCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000002" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestOuter" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int n = 0;
        if (!GetNumber(L"Outer", n)) return cancel;
        const bool ok = RhinoApp().RunScript((L"TestNumbers" KAM_SUFFIX L" " + std::to_wstring(n)).c_str(), 1);
        RhinoApp().Print(L"outer %d %s\n", n, ok ? L"ok" : L"failed");
        return ok ? success : failure;
    }
} the_outer;

// Runs itself through RunScript n deep.
class RecurseCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000003" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestRecurse" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int n = 0;
        if (!GetNumber(L"Depth", n)) return cancel;
        if (n <= 0) return success;
        return RhinoApp().RunScript((L"TestRecurse" KAM_SUFFIX L" " + std::to_wstring(n - 1)).c_str(), 0) ? success
                                                                                                          : failure;
    }
} the_recurse;

class StoreCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000004" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestStore" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override { return GetNumber(L"Value", g_stored) ? success : cancel; }
} the_store;

// Ends with the result it is given (0 success, 1 cancel, 2 nothing, 3 failure); cancel when its get is.
class ResultCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000014" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestResult" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int n = 0;
        if (!GetNumber(L"Result", n)) return cancel;
        return static_cast<result>(n);
    }
} the_result;

class ConsumeClicksCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000009" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestConsumeClicks" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_consume_clicks = !g_consume_clicks;
        return success;
    }
} the_consume_clicks;

// Gets one point and prints it.
class PointCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000010" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestPoint" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetPoint get;
        get.SetCommandPrompt(L"Point");
        if (get.GetPoint() != CRhinoGet::point) return cancel;
        RhinoApp().Print(L"point %g %g %g\n", get.Point().x, get.Point().y, get.Point().z);
        return success;
    }
} the_point;

class SingletonCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000005" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestSingleton" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        RhinoApp().Print(L"singleton %S app %S\n", Address(&g_singleton).c_str(), Address(&RhinoApp()).c_str());
        return success;
    }
} the_singleton;

// A modeless panel: set value V, click Apply (adds a point at V,0,0 in an undo record), click Ask
// (opens a get inside the click, as a handler would), click Cancel (RunScript "! TestNumbers 3 4"
// from inside the open get's loop), click Close.
class Panel : public CRhinoDialogDouble {
public:
    Panel() : CRhinoDialogDouble(L"Test Panel" KAM_SUFFIX) {}
    bool OnScriptAction(const std::wstring& action, const std::wstring& target, const std::wstring& value,
                        std::wstring& refusal) override {
        if (action == L"set" && target == L"value") {
            m_value = std::wcstol(value.c_str(), nullptr, 10);
            return true;
        }
        if (action != L"click") {
            refusal = L"the panel knows set value V and click";
            return false;
        }
        if (target == L"Apply") {
            CRhinoDoc* doc = RhinoApp().ActiveDoc();
            if (!doc) return refusal = L"no document", false;
            const unsigned int record = doc->BeginUndoRecord(L"Panel");
            const bool added = doc->AddPointObject(ON_3dPoint(m_value, 0, 0)) != nullptr;
            (void)doc->EndUndoRecord(record);
            return added || (refusal = L"the point was refused", false);
        }
        if (target == L"Ask") {
            int n = 0;
            RhinoApp().Print(L"inner %s\n", GetNumber(L"Inner", n) ? std::to_wstring(n).c_str() : L"cancelled");
            return true;
        }
        if (target == L"Cancel") {
            const bool ok = RhinoApp().RunScript(L"! TestNumbers" KAM_SUFFIX L" 3 4", 1);
            RhinoApp().Print(L"cancel ran %s\n", ok ? L"ok" : L"failed");
            return true;
        }
        if (target == L"Close") {
            Close();
            return true;
        }
        refusal = L"no button " + target;
        return false;
    }

private:
    long m_value = 0;
} the_panel;

class PanelCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000006" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestPanel" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        the_panel.Show();  // stays open after the command returns
        return success;
    }
} the_panel_command;

// Reads a number with a get that the panel's buttons may interrupt.
class AskCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestAsk" KAM_SUFFIX; }
    const wchar_t* LocalCommandName() override { return L"TestFrage" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        int n = 0;
        const bool got = GetNumber(L"Outer", n);
        RhinoApp().Print(L"outer %s\n", got ? std::to_wstring(n).c_str() : L"cancelled");
        return got ? success : cancel;
    }
} the_ask;

// Prints the temporary folder GetTempPathW answers this module, and whether a file made there is seen
// from the other module.
class TempFolderCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000051" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestTempFolder" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        wchar_t folder[260];
        const DWORD n = GetTempPathW(260, folder);
        if (n == 0 || n >= 260) return failure;
        const std::wstring mine = std::wstring(folder) + L"made" KAM_SUFFIX,
                           other = std::wstring(folder) + L"made" + (std::wstring(KAM_SUFFIX).empty() ? L"B" : L"");
        std::FILE* f = WinFopen(mine.c_str(), L"w");
        if (f) std::fclose(f);
        RhinoApp().Print(L"temp %s sees %s %s\n", folder, other.c_str(),
                         GetFileAttributesW(other.c_str()) == INVALID_FILE_ATTRIBUTES ? L"no" : L"yes");
        return f ? success : failure;
    }
} the_temp_folder;

// Both variants register templates 2016 and 2017 and bitmap 108, each with its own texts and sizes.
constexpr UINT kDialogTemplate = 2016, kModalTemplate = 2017, kBitmap = 108, kBarTemplate = 2018;
constexpr int kBarPress = 1201;
constexpr UINT kPageTemplate = 2019;
constexpr int kPageValue = 1301;
constexpr int kVariantLabel = 1000, kRadius = 1001, kShow = 1002, kKind = 1003;
#if defined(KAM_TEST_PLUGIN_VARIANT_B)
constexpr int kBitmapWidth = 3;
#else
constexpr int kBitmapWidth = 4;
#endif

// The menu chooses run in the host's push of this module's state: the bitmap comes from its table.
BOOL TestPlugIn::OnPlugInMenuCommand(WPARAM id) {
    const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmap));
    BITMAP b{};
    (void)GetObjectW(bitmap, sizeof b, &b);
    (void)DeleteObject(bitmap);
    RhinoApp().Print(L"menu command%s %d, bitmap %d wide\n", KAM_SUFFIX, static_cast<int>(id),
                     static_cast<int>(b.bmWidth));
    return id != 11;  // 11 stands for an id the plug-in does not know
}

// The menu "Test Menu" (variant's suffix), built as the shell builds its own: a new popup added to
// the bar, found again, filled, then inserted as the plug-in's menu and that registration taken back.
// It stays until the plug-in unloads (the host takes it then) or TestMenuRemove.
HMENU g_menu = nullptr;
class MenuCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000061" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestMenu" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const wchar_t* title = L"Test Menu" KAM_SUFFIX;
        HMENU bar = nullptr;
        int index = -1;
        if (!RhinoApp().FindRhinoMenuItem(title, bar, index)) {
            const HMENU popup = CreatePopupMenu();
            if (!RhinoApp().AddMenu(popup, title, &the_plugin)) return failure;
        }
        if (!RhinoApp().FindRhinoMenuItem(title, bar, index)) return failure;
        g_menu = GetSubMenu(bar, index);
        const HMENU more = CreatePopupMenu();
        (void)AppendMenuW(more, MF_STRING, 8, L"&Deep");
        (void)AppendMenuW(more, MF_STRING | MF_GRAYED, 9, L"Greyed");
        (void)AppendMenuW(g_menu, MF_STRING, 7, L"Hello");
        (void)AppendMenuW(g_menu, MF_STRING, 11, L"Unknown");
        (void)AppendMenuW(g_menu, MF_SEPARATOR, 0, nullptr);
        (void)AppendMenuW(g_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"More");
        const bool inserted = the_plugin.InsertPlugInMenuToRhinoMenu(g_menu, title);
        const bool taken_back =
            inserted && RhinoApp().FindRhinoMenuItem(title, bar, index) && the_plugin.RemovePlugInMenuFromRhino(g_menu);
        RhinoApp().Print(L"menu%s inserted %s, taken back %s\n", KAM_SUFFIX, inserted ? L"yes" : L"no",
                         taken_back ? L"yes" : L"no");
        return inserted && taken_back ? success : failure;
    }
} the_menu_command;

class MenuRemoveCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000062" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestMenuRemove" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const bool removed = the_plugin.RemovePlugInMenuFromRhino(g_menu);
        RhinoApp().Print(L"menu%s removed %s\n", KAM_SUFFIX, removed ? L"yes" : L"no");
        return removed ? success : failure;
    }
} the_menu_remove_command;

// A command with a help page of its own; the others keep the base's answer.
class HelpCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000063" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestHelp" KAM_SUFFIX; }
    bool ContextHelpURL(ON_wString& url) const override {
        url = L"mk:@MSITStore:test.chm::TestHelp.htm";
        return true;
    }
    result RunCommand(const CRhinoCommandContext&) override { return success; }
} the_help_command;

// The shell's toolbar loading: "KAM_TEST.tb" beside the plug-in file, then in ..\\..\\Toolbars\\,
// then in ..\\..\\..\\Toolbars\\, the first that reads; then the toolbar "Test Tools" shown. The
// plug-in file is KAM_TEST_TOOLBAR_BASE when set (a test's folder), else the loaded library.
class ToolbarCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000064" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestToolbar" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const char* base = std::getenv("KAM_TEST_TOOLBAR_BASE");
        const ON_wString file = base ? ON_wString(base) : ON_wString(the_plugin.PlugInFileName());
        wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR];
        _wsplitpath(file, drive, dir, nullptr, nullptr);
        CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
        const wchar_t* const places[] = {L"", L"..\\..\\Toolbars\\", L"..\\..\\..\\Toolbars\\"};
        std::wstring read;
        for (const wchar_t* place : places) {
            const std::wstring path = std::wstring(drive) + dir + place + L"KAM_TEST.tb";
            if (manager.ReadFile(path.c_str(), true, true, true)) {
                read = path;
                break;
            }
        }
        if (read.empty()) {
            RhinoApp().Print(L"toolbar file not found\n");
            return failure;
        }
        CRhinoUiToolBarCollection* collection = manager.Collection(manager.CollectionIndex(read.c_str(), false));
        CRhinoUiToolBar* toolbar =
            collection ? collection->ToolBar(collection->FindToolBar(L"Test Tools", false)) : nullptr;
        const bool shown = toolbar && manager.ShowToolBar(collection, toolbar, true, false);
        RhinoApp().Print(L"toolbar file %s, \"Test Tools\" %s\n", read.c_str() + std::wcslen(drive) + std::wcslen(dir),
                         shown ? L"shown" : L"missing");
        return shown ? success : failure;
    }
} the_toolbar_command;

// The module calls of the shell's help lookup, on this plug-in's own file.
class ModulePathCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000065" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestModulePath" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const HMODULE module = GetModuleHandleW(the_plugin.PlugInFileName());
        wchar_t path[MAX_PATH] = L"";
        const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        const bool same = module && n > 0 && n < MAX_PATH && ON_wString(path) == the_plugin.PlugInFileName();
        wchar_t small[8];
        const DWORD cut = GetModuleFileNameW(module, small, 8);
        const DWORD error = GetLastError();
        (void)PathRemoveFileSpecW(path);
        const std::wstring folder = the_plugin.PlugInFileName();
        const bool parent =
            folder.rfind(L'/') != std::wstring::npos && std::wstring(path) == folder.substr(0, folder.rfind(L'/'));
        RhinoApp().Print(L"module path %s, folder %s, small buffer %d \"%s\" error %d\n",
                         same ? L"its file" : L"another", parent ? L"its folder" : L"another", static_cast<int>(cut),
                         small, static_cast<int>(error));
        return same && parent ? success : failure;
    }
} the_module_path_command;

// The help module as the shell takes it: loaded by name, its HtmlHelpW called for a page and for the
// contents, freed; a module the table lacks fails.
class HelpEntryCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000066" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestHelpEntry" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const HMODULE other = LoadLibraryW(L"WININET.DLL");
        const DWORD other_error = GetLastError();
        const HMODULE help = LoadLibraryW(L"HHCTRL.OCX");
        const FARPROC missing = GetProcAddress(help, "HtmlHelpA");
        HtmlHelpFunction html_help = nullptr;
        if (const FARPROC entry = GetProcAddress(help, "HtmlHelpW")) std::memcpy(&html_help, &entry, sizeof html_help);
        if (html_help) {
            (void)html_help(nullptr, L"mk:@MSITStore:help.chm", HH_DISPLAY_TOPIC, 0);
            (void)html_help(nullptr, L"mk:@MSITStore:help.chm::intro.htm", HH_DISPLAY_TOC, 0);
        }
        const BOOL freed = FreeLibrary(help), again = FreeLibrary(help);
        RhinoApp().Print(L"other module %s (error %d), help entry %s, missing entry %s, freed %d then %d\n",
                         other ? L"loaded" : L"refused", static_cast<int>(other_error),
                         html_help ? L"found" : L"missing", missing ? L"found" : L"missing", static_cast<int>(freed),
                         static_cast<int>(again));
        return html_help ? success : failure;
    }
} the_help_entry_command;

// The shell's display mode at start-up: found by its id or appended as a copy of the standard shaded
// mode with colours of its own; named "Test Display" either way.
class DisplayModeCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000068" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestDisplayMode" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ON_UUID id = Id("6a3c1f0e-2b4d-4c8e-9f10-0000000069" KAM_ID_SUFFIX);
        CDisplayAttrsMgrListDesc* mode = CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(id);
        const bool found = mode != nullptr;
        if (!mode) {
            mode = CRhinoDisplayAttrsMgr::AppendNewEntry(true, true, true);
            if (!mode) return failure;
            *mode->m_pAttrs = *CRhinoDisplayAttrsMgr::StdShadedAttrs();
            mode->m_pAttrs->SetUuid(id);
            mode->m_bShadedPipelineRequired = false;
            mode->m_bWireframePipelineRequired = false;
            mode->m_pAttrs->m_BackgroundColor = ON_Color(0, 37, 61);
            mode->m_pAttrs->m_eBackgroundStyle = 2;
            mode->m_pAttrs->m_SelectedColor = ON_Color(0, 255, 85);
            mode->m_pAttrs->m_dShine = 38.25;
        }
        mode->m_pAttrs->SetName(L"Test Display" KAM_SUFFIX);
        RhinoApp().Print(L"display mode %s\n", found ? L"found" : L"appended");
        return success;
    }
} the_display_mode_command;

// The scale-view command's window: a rectangle dragged in any view.
class RectangleCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000070" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestRectangle" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetPoint get;
        (void)get.ConstrainToTargetPlane();
        const CRhinoGet::result r = get.Get2dRectangle(nullptr, nullptr, 0, 0, true, L"Drag a Window");
        if (r != CRhinoGet::rectangle) {
            RhinoApp().Print(L"rectangle result %d\n", static_cast<int>(r));
            return cancel;
        }
        const ON_4iRect box = get.Rectangle2d();
        RhinoApp().Print(L"rectangle %d %d %d %d in %s\n", box.left, box.top, box.right, box.bottom,
                         get.View() ? get.View()->ActiveViewport().Name().Array() : L"no view");
        return success;
    }
} the_rectangle_command;

// What the application tells a plug-in about itself.
class ApplicationCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000067" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestApplication" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        RhinoApp().Print(L"command line \"%s\", version V%dSR%d\n", RhinoApp().CommandLine(), RhinoApp().ExeVersion(),
                         RhinoApp().ExeServiceRelease());
        return success;
    }
} the_application_command;

// The ui binding code's tag: the property holds the key text, alive while the window lives.
const wchar_t kRadiusKey[] = L"radius";

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(L"TestApp" KAM_SUFFIX) {}
    BOOL InitInstance() override {
        RhinoApp().Print(L"InitInstance %s %s\n", m_pszAppName, AfxGetApp() == this ? L"in its state" : L"elsewhere");
        return CWinApp::InitInstance();
    }
} the_app;

class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(kDialogTemplate) {}
    CWnd radius;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        (void)SetPropW(radius.m_hWnd, L"KAM_Key", const_cast<wchar_t*>(kRadiusKey));
        for (const wchar_t* k : {L"Point", L"Curve", L"Surface"})
            (void)SendDlgItemMessage(kKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
        return TRUE;
    }
    void OnOK() override {
        CString text, kind;
        radius.GetWindowText(text);
        const int pick = static_cast<int>(SendDlgItemMessage(kKind, CB_GETCURSEL));
        wchar_t item[64] = L"";
        if (pick >= 0)
            (void)SendDlgItemMessage(kKind, CB_GETLBTEXT, static_cast<WPARAM>(pick), reinterpret_cast<LPARAM>(item));
        RhinoApp().Print(L"dialog%s OK: radius %s, show %u, kind %s\n", KAM_SUFFIX, text.GetString(),
                         IsDlgButtonChecked(kShow), item);
        CDialog::OnOK();
    }
    void OnShow() { RhinoApp().Print(L"dialog%s show %u\n", KAM_SUFFIX, IsDlgButtonChecked(kShow)); }
    void OnRadiusChange() {
        CString text;
        radius.GetWindowText(text);
        RhinoApp().Print(L"dialog%s radius now %s\n", KAM_SUFFIX, text.GetString());
    }
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kRadius, radius); }
};
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_BN_CLICKED(kShow, OnShow)
ON_EN_CHANGE(kRadius, OnRadiusChange)
END_MESSAGE_MAP()

TestDialog the_dialog;

// A dynamically creatable class of this library: each build registers its own record.
class TestPane : public CWnd {
    DECLARE_DYNCREATE(TestPane)
};
IMPLEMENT_DYNCREATE(TestPane, CWnd)

// What this library's state finds of its runtime class, by name and by dynamic creation.
const wchar_t* RuntimeClassSeen() {
    CRuntimeClass* found = CRuntimeClass::FromName("TestPane");
    if (found != RUNTIME_CLASS(TestPane)) return found ? L"another library's" : L"missing";
    CObject* made = found->CreateObject();
    const bool kind = made && made->IsKindOf(RUNTIME_CLASS(TestPane)) && made->IsKindOf(RUNTIME_CLASS(CWnd));
    delete made;
    return kind ? L"its own" : L"wrong kind";
}

// Opens the modeless dialog (made once, then shown again) and says what this library finds.
class DialogCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id(kDialogCommandId); }
    const wchar_t* EnglishCommandName() override { return L"TestDialog" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!the_dialog.m_hWnd && !the_dialog.Create(kDialogTemplate)) return failure;
        the_dialog.ShowWindow(SW_SHOW);
        CString label;
        the_dialog.GetDlgItemText(kVariantLabel, label);
        const HWND other = WinFindTopLevelWindow(L"Test Dialog" KAM_OTHER_SUFFIX);
        const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBitmap));
        BITMAP b{};
        (void)GetObjectW(bitmap, sizeof b, &b);
        (void)DeleteObject(bitmap);
        RhinoApp().Print(L"dialog%s runtime class: %s\n", KAM_SUFFIX, RuntimeClassSeen());
        RhinoApp().Print(
            L"dialog%s: label \"%s\", bitmap %d wide, other dialog %s, owner %s\n", KAM_SUFFIX, label.GetString(),
            static_cast<int>(b.bmWidth),
            !other                             ? L"not open"
            : CWnd::FromHandlePermanent(other) ? L"permanent here"
                                               : L"a temporary here",
            ::GetWindow(the_dialog.m_hWnd, GW_OWNER) == AfxGetHostMainWindow() ? L"the main window" : L"another");
        return success;
    }
} the_dialog_command;

// A modal dialog, answered by the lines after the command.
class ModalCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000011" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestModal" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CDialog modal(kModalTemplate);
        const INT_PTR answer = modal.DoModal();
        RhinoApp().Print(L"modal%s answered %d, main window %s\n", KAM_SUFFIX, static_cast<int>(answer),
                         ::IsWindowEnabled(AfxGetHostMainWindow()) ? L"enabled" : L"disabled");
        return answer == IDOK ? success : cancel;
    }
} the_modal_command;

// The host's colour picker, opened on a dark grey.
class ColourCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000012" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestColour" KAM_SUFFIX; }
    result RunCommand(const CRhinoCommandContext&) override {
        ON_Color c(10, 20, 30);
        const bool chosen = RhinoColorDialog(AfxGetHostMainWindow(), c);
        RhinoApp().Print(L"colour %d %d %d %s\n", c.Red(), c.Green(), c.Blue(), chosen ? L"chosen" : L"cancelled");
        return chosen ? success : cancel;
    }
} the_colour_command;

// A dock bar, registered hidden at load; its client's button prints, and each show says whether the
// client was made in this library's state.
bool g_bar_client_in_state = false;

// The client's options list: a header, a check box, a button, an integer edit 1 to 100 and a combo
// box; each notification prints its code and row.
class TestOptionsList : public CRhinoUiOptionsListCtrl {
public:
    bool PopulateItemComboBox(CRhinoUiOptionsListCtrlComboBox& c) override {
        c.ResetContent();
        (void)c.AddString(L"English");
        (void)c.AddString(L"Deutsch");
        return true;
    }
};

class TestBarClient : public CRhinoUiDockBarDialog {
    DECLARE_DYNCREATE(TestBarClient)
public:
    BOOL OnInitDialog() override {
        g_bar_client_in_state = AfxGetModuleState() == AfxGetStaticModuleState();
        const BOOL r = CRhinoUiDockBarDialog::OnInitDialog();
        RECT rect{};
        GetClientRect(&rect);
        rect.top += 30;
        m_list.SetIndentItems(true);
        if (!m_list.CreateOptionsList(WS_CHILD | WS_VISIBLE, rect, this, 1202)) return FALSE;
        m_list.ModifyListStyle(0, 2);
        m_header.SetText(L"Curves");
        m_header.SetFullRowItem(true);
        m_spans.SetText(L"Spans");
        m_spans.SetCheckText(L"Spans");
        m_spans.SetIndentLevel(1);
        m_select.SetText(L"Select");
        m_greyed.SetText(L"Greyed");
        m_greyed.SetEnabled(false);
        m_scale.SetLabel(L"Scale: ");
        m_scale.SetEditType(CRhinoUiOptionsListCtrlEditBox::integer_edit);
        m_scale.SetIncludeSpinner(true);
        m_scale.SetMin(true, 1);
        m_scale.SetMax(true, 100);
        m_scale.SetAllowEmpty(false);
        m_scale.SetNumber(1);
        m_language.SetLabel(L"Language");
        for (CRhinoUiOptionsListCtrlItem* i :
             {static_cast<CRhinoUiOptionsListCtrlItem*>(&m_header), static_cast<CRhinoUiOptionsListCtrlItem*>(&m_spans),
              static_cast<CRhinoUiOptionsListCtrlItem*>(&m_select),
              static_cast<CRhinoUiOptionsListCtrlItem*>(&m_greyed), static_cast<CRhinoUiOptionsListCtrlItem*>(&m_scale),
              static_cast<CRhinoUiOptionsListCtrlItem*>(&m_language)})
            (void)m_list.AddItem(i);
        (void)m_Resize.Add(&m_list, CRhinoUiDialogItemResizer::anchor_all);
        return r;
    }
    void OnPress() { RhinoApp().Print(L"bar%s pressed\n", KAM_SUFFIX); }
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CRhinoUiOptionsListCtrl::m_custom_win_msg_id) {
            const auto* n = reinterpret_cast<const CRhinoUiOptionsListCtrlNotification*>(lParam);
            RhinoApp().Print(L"bar%s row %d %s in its state %s\n", KAM_SUFFIX, n->m_code,
                             n->m_item ? n->m_item->Text() : L"",
                             AfxGetModuleState() == AfxGetStaticModuleState() ? L"yes" : L"no");
            return 0;
        }
        return CRhinoUiDockBarDialog::WindowProc(message, wParam, lParam);
    }

private:
    TestOptionsList m_list;
    CRhinoUiOptionsListCtrlStaticText m_header;
    CRhinoUiOptionsListCtrlCheckBox m_spans;
    CRhinoUiOptionsListCtrlPushButton m_select, m_greyed;
    CRhinoUiOptionsListCtrlEditBox m_scale;
    CRhinoUiOptionsListCtrlComboBox m_language;
};
IMPLEMENT_DYNCREATE(TestBarClient, CRhinoUiDockBarDialog)
BEGIN_MESSAGE_MAP(TestBarClient, CRhinoUiDockBarDialog)
ON_BN_CLICKED(kBarPress, OnPress)
END_MESSAGE_MAP()

class TestBar : public CRhinoUiDockBar {
    DECLARE_DYNCREATE(TestBar)
public:
    ON_UUID BarId() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000060" KAM_ID_SUFFIX); }
    const wchar_t* BarName() const override { return L"Test Bar" KAM_SUFFIX; }
    bool CreateClient() override {
        return RhinoUiDockBarManager().CreateDockBarClientDialog(kBarTemplate, RUNTIME_CLASS(TestBarClient),
                                                                 AfxGetStaticModuleState()) != nullptr;
    }
    void Refresh(bool show) override {
        RhinoApp().Print(L"bar%s refresh %s, client made %s\n", KAM_SUFFIX, show ? L"true" : L"false",
                         g_bar_client_in_state ? L"in its state" : L"elsewhere");
    }
};
IMPLEMENT_DYNCREATE(TestBar, CRhinoUiDockBar)

#if defined(KAM_TEST_PLUGIN_WEBGL)
// The main plug-in's hidden page-parts command, registered here until the plug-in shell does it.
CCommandKAMWriteWebGLPlyra the_write_webgl;

// What the page-parts command collects, in this module's own lists: a container with a curve and a
// point labelled "P1" (a red dot), a shaded analysis with a ramp of 96 colours and 3,044 triangles,
// and the light lines on. Kept until the plug-in unloads.
struct WebGLScene {
    KAM_RhinoDisplayContainer_ptr container;
    std::unique_ptr<FixtureShadedAnalysisDisplay> shaded;
};
std::unique_ptr<WebGLScene> g_webgl_scene;

void ReleaseWebGLScene() {
    g_webgl_scene.reset();
    KAM_LightLineState::Get().m_active = false;
}

class WebGLSceneCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000052" KAM_ID_SUFFIX); }
    const wchar_t* EnglishCommandName() override { return L"TestWebGLScene"; }
    result RunCommand(const CRhinoCommandContext&) override {
        ReleaseWebGLScene();
        auto scene = std::make_unique<WebGLScene>();
        scene->container = KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
        ON_NurbsCurve curve(3, false, 4, 5);
        for (int i = 0; i < 5; ++i) (void)curve.SetCV(i, ON_3dPoint(i, (i % 2) * 2.0, 0));
        (void)curve.MakeClampedUniformKnotVector(1.0);
        (void)scene->container->Add(KAM_Displayable_ptr::Adopt(
            new KAM_DisplayableCurve(curve, KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve))));
        auto* point = new KAM_DisplayablePoint(ON_3dPoint(1, 2, 3),
                                               KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint));
        auto label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"P1"));
        label->m_dotColor = 0x0000FF;
        (void)point->AddLabel(label);
        (void)scene->container->Add(KAM_Displayable_ptr::Adopt(point));
        scene->shaded = std::make_unique<FixtureShadedAnalysisDisplay>(96, 3044);
        KAM_LightLineState& lines = KAM_LightLineState::Get();
        lines.m_active = true;
        lines.m_scale = 1.0;
        lines.m_lightDirection[2] = 1.0;
        lines.m_firstAxis[0] = 1.0;
        lines.m_secondAxis[1] = 1.0;
        lines.BuildStripeTexture();
        g_webgl_scene = std::move(scene);
        return success;
    }
} the_webgl_scene;
#else
void ReleaseWebGLScene() {}
#endif

// The plug-in's Options page: an edit whose text OnApply prints; the text "refuse" makes it answer false.
class TestOptionsPage : public CRhinoOptionsDialogPage {
public:
    explicit TestOptionsPage(CWnd* parent)
        : CRhinoOptionsDialogPage(kPageTemplate, parent),
          m_in_state(AfxGetModuleState() == AfxGetStaticModuleState()) {}
    ~TestOptionsPage() override { RhinoApp().Print(L"page%s deleted\n", KAM_SUFFIX); }
    const wchar_t* EnglishPageTitle() override { return L"Test Page" KAM_SUFFIX; }
    const wchar_t* LocalPageTitle() override { return L"Test Page" KAM_SUFFIX; }
    BOOL OnApply() override {
        CString text;
        m_value.GetWindowText(text);
        RhinoApp().Print(L"page%s applied \"%s\", made %s\n", KAM_SUFFIX, text.GetString(),
                         m_in_state ? L"in its state" : L"elsewhere");
        return text != L"refuse";
    }

protected:
    void DoDataExchange(CDataExchange* dx) override {
        CRhinoOptionsDialogPage::DoDataExchange(dx);
        DDX_Control(dx, kPageValue, m_value);
    }

private:
    CWnd m_value;
    bool m_in_state;
};

void CreateTestBar(const ON_UUID& plugin) {
    (void)RhinoUiDockBarManager().CreateRhinoDockBar(RUNTIME_CLASS(TestBar), plugin, false, AFX_IDW_DOCKBAR_RIGHT,
                                                     CBRS_ALIGN_ANY, nullptr, 0x1434);
}

}  // namespace

void TestPlugIn::AddPagesToOptionsDialog(HWND parent, ON_SimpleArray<CRhinoOptionsDialogPage*>& pages) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    pages.Append(new TestOptionsPage(CWnd::FromHandle(parent)));
}

void KamRegisterModuleResources(AFX_MODULE_STATE& s) {
    (void)s.RegisterDialogTemplate(kPageTemplate, L"", WS_CHILD, 0, 0, 200, 100);
    (void)s.AddDialogItem(kPageTemplate, L"Edit", L"initial", kPageValue, WS_VISIBLE | WS_TABSTOP, 4, 4, 80, 12);
    (void)s.RegisterDialogTemplate(kBarTemplate, L"", WS_CHILD, 0, 0, 120, 80);
    (void)s.AddDialogItem(kBarTemplate, L"Button", L"Press", kBarPress, WS_VISIBLE | WS_TABSTOP, 4, 4, 50, 14);
    (void)s.RegisterDialogTemplate(kDialogTemplate, L"Test Dialog" KAM_SUFFIX, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                   0, 0, 100, 75);
    (void)s.AddDialogItem(kDialogTemplate, L"Static", L"variant" KAM_SUFFIX, kVariantLabel, WS_VISIBLE, 4, 4, 60, 8);
    (void)s.AddDialogItem(kDialogTemplate, L"Edit", L"1.5", kRadius, WS_VISIBLE | WS_TABSTOP, 4, 14, 40, 12);
    (void)s.AddDialogItem(kDialogTemplate, L"Button", L"Show", kShow, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 28,
                          40, 10);
    (void)s.AddDialogItem(kDialogTemplate, L"ComboBox", L"", kKind, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 4, 40,
                          60, 50);
    (void)s.AddDialogItem(kDialogTemplate, L"Button", L"Hidden", 1004, WS_TABSTOP, 50, 28, 40, 10);
    (void)s.AddDialogItem(kDialogTemplate, L"Button", L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 58,
                          30, 14);
    (void)s.AddDialogItem(kDialogTemplate, L"Button", L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 55, 58, 30, 14);
    (void)s.RegisterDialogTemplate(kModalTemplate, L"Test Modal" KAM_SUFFIX, WS_CAPTION, 0, 0, 80, 40);
    (void)s.AddDialogItem(kModalTemplate, L"Button", L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 20, 30,
                          14);
    (void)s.AddDialogItem(kModalTemplate, L"Button", L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 40, 20, 30, 14);
    (void)s.RegisterBitmap(kBitmap, kBitmapWidth, 2);
    // The file dialog's preview pane (export_commands.cpp).
    (void)s.RegisterDialogTemplate(101, L"", WS_CHILD | WS_VISIBLE, 0, 0, 134, 184);
    (void)s.AddDialogItem(101, L"Static", L"", 1002, WS_VISIBLE | SS_OWNERDRAW, 18, 18, 110, 76);
    (void)s.AddDialogItem(101, L"Static", L"Info", 1004, WS_VISIBLE | SS_LEFT, 18, 97, 110, 77);
    (void)s.AddDialogItem(101, L"Static", L"", 1119, WS_VISIBLE, 3, 3, 11, 178);
}
