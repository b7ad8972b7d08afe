// The host's menu bar: CRhinoApp::FindRhinoMenuItem and AddMenu, the plug-in's insertion and removal,
// and the engine's view of the bar (rhino_menu_bar.h).
#include "platform/rhino/rhino_menu_bar.h"

#include <algorithm>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/user/win_menu.h"

namespace {

// Touched on the UI thread only, as menus are.
struct MenuBar {
    HMENU bar = nullptr;                     // made at first use and kept for the process
    std::vector<RhinoMenuBarEntry> entries;  // in bar order, as the bar's items
};

MenuBar& Bar() {
    static MenuBar bar;
    return bar;
}

bool SameTitle(const std::wstring& a, const wchar_t* b) {
    if (!b) return false;
    const std::wstring other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
        if (fold(a[i]) != fold(other[i])) return false;
    }
    return true;
}

// Entries whose popup was destroyed behind the bar's back leave it first, so that no lookup answers
// a dead menu.
void Prune() {
    MenuBar& b = Bar();
    for (size_t i = b.entries.size(); i-- > 0;) {
        if (::IsMenu(b.entries[i].popup)) continue;
        (void)::RemoveMenu(b.bar, static_cast<UINT>(i), MF_BYPOSITION);  // the item may be gone with it
        b.entries.erase(b.entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int IndexOfTitle(const wchar_t* title) {
    Prune();
    const auto& e = Bar().entries;
    for (size_t i = 0; i < e.size(); ++i)
        if (SameTitle(e[i].title, title)) return static_cast<int>(i);
    return -1;
}

bool Register(HMENU popup, const wchar_t* title, CRhinoPlugIn* plugin) {
    if (!plugin || !title || !*title || !::IsMenu(popup)) return false;
    MenuBar& b = Bar();
    if (!b.bar) b.bar = ::CreateMenu();
    if (!b.bar) return false;
    const int at = IndexOfTitle(title);
    if (at >= 0) {
        RhinoMenuBarEntry& entry = b.entries[static_cast<size_t>(at)];
        if (entry.popup != popup) return false;
        entry.registrations.push_back(plugin);
        return true;
    }
    for (const RhinoMenuBarEntry& e : b.entries)
        if (e.popup == popup) return false;  // one popup under one title
    if (!::AppendMenuW(b.bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title)) return false;
    b.entries.push_back({title, popup, {plugin}});
    return true;
}

void Leave(size_t at) {
    MenuBar& b = Bar();
    const HMENU popup = b.entries[at].popup;
    (void)::RemoveMenu(b.bar, static_cast<UINT>(at), MF_BYPOSITION);  // the entry's own item, live (pruned)
    (void)::DestroyMenu(popup);                                       // the bar owned it
    b.entries.erase(b.entries.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool CRhinoApp::FindRhinoMenuItem(const wchar_t* title, HMENU& bar, int& index) const {
    index = IndexOfTitle(title);
    bar = index >= 0 ? Bar().bar : nullptr;
    return index >= 0;
}

bool CRhinoApp::AddMenu(HMENU popup, const wchar_t* title, CRhinoPlugIn* plugin) {
    return Register(popup, title, plugin);
}

bool CRhinoPlugIn::InsertPlugInMenuToRhinoMenu(HMENU popup, const wchar_t* title) {
    return Register(popup, title, this);
}

bool CRhinoPlugIn::RemovePlugInMenuFromRhino(HMENU popup) {
    Prune();
    auto& e = Bar().entries;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i].popup != popup) continue;
        e[i].registrations.pop_back();
        if (e[i].registrations.empty()) Leave(i);
        return true;
    }
    return false;
}

std::vector<RhinoMenuBarEntry> RhinoMenuBarEntries() {
    Prune();
    return Bar().entries;
}

void RhinoRemovePlugInMenus(const CRhinoPlugIn* plugin) {
    Prune();
    auto& e = Bar().entries;
    for (size_t i = e.size(); i-- > 0;) {
        auto& r = e[i].registrations;
        r.erase(std::remove(r.begin(), r.end(), plugin), r.end());
        if (r.empty()) Leave(i);
    }
}

void RhinoClearMenuBar() {
    Prune();
    while (!Bar().entries.empty()) Leave(Bar().entries.size() - 1);
}
