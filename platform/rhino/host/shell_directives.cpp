// The shell's directives: @menu, @help and the menu-bar dump.
#include "platform/rhino/host/shell_directives.h"

#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/mfc/afx_wnd.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/host/line_failure.h"
#include "platform/rhino/host/plugin_loader.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/rhino/rhino_menu_bar.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_options_dialog_page.h"
#include "platform/rhino/rhino_toolbar.h"
#include "platform/rhino/rhino_ui_dock_bar.h"
#include "platform/windows/user/win_menu.h"

namespace kamhost {
namespace {

using nlohmann::json;

[[noreturn]] void Error(const std::string& what) { throw LineFailure{kExitScriptError, what}; }

std::string Narrow(const std::wstring& w) { return Utf8FromWide(w); }

std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool Greyed(const WinMenuItem& i) { return (i.state & (MF_GRAYED | MF_DISABLED)) != 0; }
bool Separator(const WinMenuItem& i) { return (i.type & MFT_SEPARATOR) != 0; }

json ItemsJson(const std::vector<WinMenuItem>& items) {
    json out = json::array();
    for (const WinMenuItem& i : items) {
        if (Separator(i)) {
            out.push_back({{"separator", true}});
            continue;
        }
        json item{{"text", Narrow(i.text)}};
        if (i.has_submenu)
            item["submenu"] = ItemsJson(i.submenu);
        else
            item["id"] = i.id;
        if (Greyed(i)) item["greyed"] = true;
        out.push_back(item);
    }
    return out;
}

// The open Options dialog: its window and the pages in the order the plug-ins gave them, each with
// its module's state.
struct OpenOptions {
    HWND window = nullptr;
    struct Page {
        CRhinoOptionsDialogPage* page;
        AFX_MODULE_STATE* state;
        std::string title;
    };
    std::vector<Page> pages;
};
OpenOptions* g_options = nullptr;

std::string PageTitle(CRhinoOptionsDialogPage& page) {
    const wchar_t* title = page.LocalPageTitle();
    return Narrow(title ? title : L"");
}

}  // namespace

HWND ShellDirectives::FindOptionsPage(const std::string& title) {
    if (!g_options) return nullptr;
    for (const OpenOptions::Page& p : g_options->pages)
        if (p.title == title && p.page->m_hWnd) return p.page->m_hWnd;
    return nullptr;
}

void ShellDirectives::CloseOptions() {
    if (!g_options) return;
    std::unique_ptr<OpenOptions> open(g_options);
    g_options = nullptr;
    for (OpenOptions::Page& p : open->pages) {
        AFX_MANAGE_STATE(p.state);
        p.page->DestroyPage();
    }
    if (open->window) (void)DestroyWindow(open->window);
}

void ShellDirectives::OptionsDialog(const std::vector<ScriptToken>& t) {
    if (t.size() > 1 || (t.size() == 1 && t[0].text != "ok" && t[0].text != "cancel")) Error("@options [ok|cancel]");
    if (t.empty()) {
        if (g_options) Error("@options: the Options dialog is open already");
        auto open = std::make_unique<OpenOptions>();
        open->window = CreateWindowExW(0, L"Static", L"Options", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 600, 450,
                                       AfxGetHostMainWindow(), nullptr, nullptr, nullptr);
        if (!open->window) Error("@options: the Options dialog cannot be made");
        json titles = json::array();
        for (int i = 0; i < CRhinoPlugInTable::Count(); ++i) {
            CRhinoPlugIn* plugin = CRhinoPlugInTable::At(i);
            AFX_MODULE_STATE* state = m_plugins.StateOfPlugIn(plugin);
            AFX_MANAGE_STATE(state);
            ON_SimpleArray<CRhinoOptionsDialogPage*> pages;
            plugin->AddPagesToOptionsDialog(open->window, pages);
            for (int k = 0; k < pages.Count(); ++k) {
                CRhinoOptionsDialogPage* page = pages[k];
                if (!page) continue;
                const std::string title = PageTitle(*page);
                if (!page->CreatePage(CWnd::FromHandle(open->window))) {
                    m_window("Options: the page \"" + title + "\" of " + Narrow(plugin->PlugInName()) +
                             " cannot be made from its template\n");
                    page->DestroyPage();
                    continue;
                }
                open->pages.push_back({page, state, title});
                titles.push_back(title);
            }
        }
        g_options = open.release();
        m_transcript({{"kind", "options"}, {"pages", titles}});
        return;
    }
    if (!g_options) Error("@options " + t[0].text + ": the Options dialog is not open");
    if (t[0].text == "ok") {
        for (OpenOptions::Page& p : g_options->pages) {
            AFX_MANAGE_STATE(p.state);
            if (!p.page->OnApply()) {
                // As a person would see it: the page keeps the dialog open to be corrected or cancelled.
                m_window("Options: the page \"" + p.title + "\" did not apply; the dialog stays open\n");
                return;
            }
        }
    }
    CloseOptions();
}

bool ShellDirectives::Run(const std::string& directive, const std::vector<ScriptToken>& t, std::string& error) {
    try {
        if (directive == "menu")
            Menu(t);
        else if (directive == "help")
            Help(t);
        else if (directive == "toolbar")
            ToolBar(t);
        else if (directive == "displaymode")
            DisplayMode(t);
        else if (directive == "dock")
            Dock(t);
        else if (directive == "options")
            OptionsDialog(t);
        else
            return false;
    } catch (const LineFailure& f) {
        error = f.what;
    }
    return true;
}

void ShellDirectives::Menu(const std::vector<ScriptToken>& t) {
    if (t.size() != 1 || t[0].kind != ScriptToken::Kind::text) Error("@menu \"Title > Item\"");
    std::vector<std::string> path;
    for (size_t from = 0;;) {
        const size_t to = t[0].text.find('>', from);
        path.push_back(Trimmed(t[0].text.substr(from, to == std::string::npos ? std::string::npos : to - from)));
        if (path.back().empty()) Error("@menu \"" + t[0].text + "\": an empty step in the path");
        if (to == std::string::npos) break;
        from = to + 1;
    }
    if (path.size() < 2) Error("@menu \"" + t[0].text + "\": a path is a menu title and an item");
    const std::vector<RhinoMenuBarEntry> bar = RhinoMenuBarEntries();
    const RhinoMenuBarEntry* menu = nullptr;
    for (const RhinoMenuBarEntry& e : bar)
        if (Folded(Narrow(e.title)) == Folded(path[0])) menu = &e;
    if (!menu) Error("@menu: the menu bar has no menu \"" + path[0] + "\"");
    std::vector<WinMenuItem> level = WinDescribeMenu(menu->popup);
    WinMenuItem chosen;
    for (size_t k = 1; k < path.size(); ++k) {
        const WinMenuItem* found = nullptr;
        for (const WinMenuItem& i : level) {
            if (Separator(i) || Folded(Narrow(i.text)) != Folded(path[k])) continue;
            if (found) Error("@menu: \"" + path[k] + "\" names two items");
            found = &i;
        }
        if (!found) Error("@menu: there is no item \"" + path[k] + "\" in \"" + path[k - 1] + "\"");
        if (Greyed(*found)) Error("@menu: \"" + path[k] + "\" is greyed");
        if (k + 1 < path.size() && !found->has_submenu) Error("@menu: \"" + path[k] + "\" is no sub-menu");
        if (k + 1 == path.size() && found->has_submenu) Error("@menu: \"" + path[k] + "\" is a sub-menu, not an item");
        chosen = *found;
        const std::vector<WinMenuItem> inner = found->submenu;
        level = inner;
    }
    CRhinoPlugIn* owner = menu->registrations.back();
    m_transcript({{"kind", "menu"}, {"path", t[0].text}, {"id", chosen.id}, {"plugin", Narrow(owner->PlugInName())}});
    BOOL handled = FALSE;
    {
        AFX_MANAGE_STATE(m_plugins.StateOfPlugIn(owner));
        handled = owner->OnPlugInMenuCommand(chosen.id);
    }
    if (!handled) m_window("The menu command " + std::to_string(chosen.id) + " was not handled.\n");
}

void ShellDirectives::Help(const std::vector<ScriptToken>& t) {
    if (t.size() != 1 || (t[0].kind != ScriptToken::Kind::word && t[0].kind != ScriptToken::Kind::text))
        Error("@help Name");
    CRhinoCommand* command = CRhinoCommandTable::Find(WideFromUtf8(t[0].text).c_str());
    if (!command) Error("@help: no command is called \"" + t[0].text + "\"");
    ON_wString url;
    bool answered = false;
    {
        AFX_MANAGE_STATE(m_plugins.StateOf(command));
        answered = command->ContextHelpURL(url);
    }
    const std::string name = Narrow(command->EnglishCommandName());
    m_transcript({{"kind", "help"}, {"command", name}, {"answered", answered}, {"url", Narrow(url.Std())}});
    m_window(answered ? "Help on " + name + ": " + Narrow(url.Std()) + "\n" : name + " has no help.\n");
}

void ShellDirectives::ToolBar(const std::vector<ScriptToken>& t) {
    if (t.size() != 2 || t[0].kind != ScriptToken::Kind::text || t[1].kind != ScriptToken::Kind::text)
        Error("@toolbar \"TOOLBAR\" \"TOOLTIP\"");
    CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
    const std::wstring name = WideFromUtf8(t[0].text), tip = WideFromUtf8(t[1].text);
    CRhinoUiToolBar* found = nullptr;
    for (int c = 0; c < manager.CollectionCount(); ++c) {
        CRhinoUiToolBarCollection& collection = *manager.Collection(c);
        const int i = collection.FindToolBar(name.c_str(), false);
        if (i < 0) continue;
        if (found) Error("@toolbar: two toolbars are called \"" + t[0].text + "\"");
        found = collection.ToolBar(i);
    }
    if (!found) Error("@toolbar: no toolbar is called \"" + t[0].text + "\"");
    if (!found->IsVisible()) Error("@toolbar: \"" + t[0].text + "\" is hidden");
    const CRhinoUiToolBarButton* button = nullptr;
    for (int b = 0; b < found->ButtonCount(); ++b) {
        if (found->Button(b)->m_tooltip.CompareNoCase(tip.c_str()) != 0) continue;
        if (button) Error("@toolbar: two buttons of \"" + t[0].text + "\" are called \"" + t[1].text + "\"");
        button = found->Button(b);
    }
    if (!button) Error("@toolbar: \"" + t[0].text + "\" has no button \"" + t[1].text + "\"");
    const ON_wString macro = button->m_macro;  // the macro may read the file again
    m_transcript({{"kind", "toolbar"},
                  {"toolbar", Narrow(found->m_name.Std())},
                  {"button", t[1].text},
                  {"macro", Narrow(macro.Std())}});
    (void)RhinoApp().RunScript(macro, 1);  // its commands' results are reported as they end
}

void ShellDirectives::DisplayMode(const std::vector<ScriptToken>& t) {
    if (t.size() != 3 || t[0].kind != ScriptToken::Kind::word || t[0].text != "rename" ||
        t[1].kind != ScriptToken::Kind::text || t[2].kind != ScriptToken::Kind::text)
        Error("@displaymode rename \"OLD\" \"NEW\"");
    CDisplayAttrsMgrListDesc* mode = CRhinoDisplayAttrsMgr::FindByName(WideFromUtf8(t[1].text).c_str());
    if (!mode) Error("@displaymode: no display mode is called \"" + t[1].text + "\"");
    if (t[2].text.empty()) Error("@displaymode: a display mode's name cannot be empty");
    const CDisplayAttrsMgrListDesc* taken = CRhinoDisplayAttrsMgr::FindByName(WideFromUtf8(t[2].text).c_str());
    if (taken && taken != mode) Error("@displaymode: a display mode is called \"" + t[2].text + "\" already");
    mode->m_pAttrs->SetName(WideFromUtf8(t[2].text).c_str());
    m_transcript({{"kind", "displaymode"}, {"old", t[1].text}, {"new", t[2].text}});
}

void ShellDirectives::Dock(const std::vector<ScriptToken>& t) {
    if (t.size() != 2 || t[0].kind != ScriptToken::Kind::text || (t[1].text != "show" && t[1].text != "hide"))
        Error("@dock \"Bar name\" show|hide");
    CRhinoUiDockBar* found = nullptr;
    for (CRhinoUiDockBar* bar : CRhinoUiDockBarManager::Bars()) {
        if (Folded(Narrow(bar->BarName() ? bar->BarName() : L"")) != Folded(t[0].text)) continue;
        if (found) Error("@dock: two dock bars are named \"" + t[0].text + "\"");
        found = bar;
    }
    if (!found) Error("@dock: no dock bar is named \"" + t[0].text + "\"");
    (void)RhinoUiDockBarManager().ShowDockBar(found->BarId(), t[1].text == "show", false);
}

bool ShellDirectives::Dump(const std::string& what, json& out) const {
    if (what == "dockbars") {
        out = json{{"dockbars", json::array()}};
        for (const CRhinoUiDockBar* bar : CRhinoUiDockBarManager::Bars()) {
            const CRhinoPlugIn* plugin = CRhinoPlugInTable::Find(bar->PlugInId());
            json client = nullptr;
            if (const CWnd* c = bar->ClientWnd()) {
                RECT r{};
                c->GetClientRect(&r);
                client = {{"class", c->GetRuntimeClass()->m_lpszClassName},
                          {"size", {r.right - r.left, r.bottom - r.top}},
                          {"visible", c->IsWindowVisible() != FALSE}};
            }
            out["dockbars"].push_back({{"name", Narrow(bar->BarName() ? bar->BarName() : L"")},
                                       {"id", ON_UuidToString(bar->BarId()).Std()},
                                       {"plugin", plugin ? Narrow(plugin->PlugInName()) : "(host)"},
                                       {"visible", bar->IsWindowVisible() != FALSE},
                                       {"dock_side", bar->InitialDockSide()},
                                       {"allowed_sides", bar->AllowedSides()},
                                       {"style", bar->BarStyle()},
                                       {"client", client}});
        }
        return true;
    }
    if (what == "displaymodes") {
        const auto rgb = [](const ON_Color& c) { return json::array({c.Red(), c.Green(), c.Blue()}); };
        out = json{{"modes", json::array()}};
        for (int i = 0; i < CRhinoDisplayAttrsMgr::Count(); ++i) {
            const CDisplayAttrsMgrListDesc& d = *CRhinoDisplayAttrsMgr::At(i);
            const CDisplayPipelineAttributes& a = *d.m_pAttrs;
            out["modes"].push_back(
                {{"uuid", ON_UuidToString(a.Uuid()).Std()},
                 {"name", Narrow(a.Name())},
                 {"flags",
                  {d.m_bAddToMenu, d.m_bSupportsShadeCmd, d.m_bAllowObjectAssignment, d.m_bShadedPipelineRequired,
                   d.m_bWireframePipelineRequired}},
                 {"background", rgb(a.m_BackgroundColor)},
                 {"background_style", a.m_eBackgroundStyle},
                 {"selected", rgb(a.m_SelectedColor)},
                 {"shine", a.m_dShine},
                 {"ambient", rgb(a.m_AmbientColor)},
                 {"light_diffuse", rgb(a.m_LightDiffuseColor)},
                 {"light_specular", rgb(a.m_LightSpecularColor)},
                 {"light_direction", {a.m_LightDirection.x, a.m_LightDirection.y, a.m_LightDirection.z}},
                 {"wire", rgb(a.m_WireColor)},
                 {"isocurve", rgb(a.m_IsocurveColor)},
                 {"locked", rgb(a.m_LockedColor)},
                 {"grid", rgb(a.m_GridColor)}});
        }
        return true;
    }
    if (what == "toolbars") {
        out = json{{"collections", json::array()}};
        CRhinoUiToolBarManager& manager = RhinoApp().RhinoUiToolBarManager();
        for (int c = 0; c < manager.CollectionCount(); ++c) {
            CRhinoUiToolBarCollection& collection = *manager.Collection(c);
            json toolbars = json::array();
            for (int i = 0; i < collection.ToolBarCount(); ++i) {
                const CRhinoUiToolBar& bar = *collection.ToolBar(i);
                json buttons = json::array();
                for (int b = 0; b < bar.ButtonCount(); ++b)
                    buttons.push_back({{"tooltip", Narrow(bar.Button(b)->m_tooltip.Std())},
                                       {"macro", Narrow(bar.Button(b)->m_macro.Std())}});
                toolbars.push_back(
                    {{"name", Narrow(bar.m_name.Std())}, {"visible", bar.IsVisible()}, {"buttons", buttons}});
            }
            out["collections"].push_back({{"path", Narrow(collection.m_path.Std())}, {"toolbars", toolbars}});
        }
        return true;
    }
    if (what != "menus") return false;
    out = json{{"menus", json::array()}};
    for (const RhinoMenuBarEntry& e : RhinoMenuBarEntries())
        out["menus"].push_back({{"title", Narrow(e.title)},
                                {"plugin", Narrow(e.registrations.back()->PlugInName())},
                                {"registrations", e.registrations.size()},
                                {"items", ItemsJson(WinDescribeMenu(e.popup))}});
    return true;
}

void ShellDirectives::Reset() {
    CloseOptions();
    RhinoDestroyAllDockBars();
    RhinoClearMenuBar();
    RhinoApp().RhinoUiToolBarManager().Clear();
}

}  // namespace kamhost
