// The menu singleton: groups of the command table's rows and markers, built into the host's menu bar.
#include "ui/shell/definition.h"

#include <new>
#include <string>

#include "platform/mfc/afx_win_app.h"
#include "platform/mfc/afx_wnd.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/user/win_message_box.h"
#include "platform/windows/win_format.h"
#include "ui/menu.h"

namespace {

KAM_Definition* g_definition = nullptr;  // made once, kept until the module goes

// The singleton lives as long as the library that holds it: its reference goes at the unload.
struct DefinitionRelease {
    ~DefinitionRelease() {
        if (g_definition) (void)g_definition->Release();
        g_definition = nullptr;
    }
} g_definition_release;

}  // namespace

KAM_Definition::KAM_Definition() { m_groups.reserve(10); }

KAM_Definition_ptr::KAM_Definition_ptr() {
    if (!g_definition) g_definition = new (std::nothrow) KAM_Definition;
    m_object = g_definition;
    if (m_object) (void)m_object->AddRef();
}

KAM_Definition_ptr::~KAM_Definition_ptr() {
    if (m_object) (void)m_object->Release();
}

bool KAM_Definition::BeginMenuGroup(int groupId) {
    if (!m_plugIn) return false;
    for (const KAM_MenuGroup& group : KAM_StaticMenuGroups())
        if (group.id == groupId) {
            m_currentGroupId = groupId;
            m_groups.push_back(group);
            return true;
        }
    return false;
}

KAM_MenuGroup* KAM_Definition::CurrentGroup() {
    for (KAM_MenuGroup& group : m_groups)
        if (group.id == m_currentGroupId) return &group;
    return nullptr;
}

void KAM_Definition::Append(const KAM_MenuItem& item) {
    KAM_MenuGroup* group = CurrentGroup();
    if (!group) return;
    if (group->items.size() == group->items.capacity()) group->items.reserve(group->items.capacity() + 10);
    group->items.push_back(item);
}

void KAM_Definition::AddMenuCommand(int id) {
    const KAM_CmdRow* row = FindKAMCmd(id);
    if (!row) {
        wchar_t text[128];
        (void)WinFormatW(text, std::size(text),
                         L"Programmierfehler: Das Command mit ID %d existiert nicht in KAMCmds[]!!!", id);
        (void)AfxMessageBox(text, MB_OK);
        return;
    }
    Append({KAM_IdNumber(row->id), row->menuText, row->script});
}

void KAM_Definition::AddMenuSeparator() { Append({KAM_kMenuSeparator, L"", L""}); }

void KAM_Definition::BeginSubmenu(const wchar_t* title) { Append({KAM_kMenuBeginSubmenu, title ? title : L"", L""}); }

void KAM_Definition::EndSubmenu() { Append({KAM_kMenuEndSubmenu, L"", L""}); }

HMENU KAM_Definition::BuildMenu() {
    if (!m_plugIn) return nullptr;
    const KAM_MenuGroup* group = CurrentGroup();
    if (!group) return nullptr;
    const wchar_t* title = group->title;
    CWnd* mainWindow = CWnd::FromHandle(AfxGetHostMainWindow());

    KAM_Menu menu;
    HMENU bar = nullptr;
    int index = -1;
    if (RhinoApp().FindRhinoMenuItem(title, bar, index)) {
        (void)menu.AttachPopup(mainWindow, ::GetSubMenu(bar, index));
    } else if (menu.CreatePopup(mainWindow)) {
        if (!RhinoApp().AddMenu(menu.GetSafeHmenu(), title, m_plugIn)) return nullptr;  // menu destroys it
    }
    // The bar owns the popup from here on: the builder must not destroy it when it goes.
    (void)menu.Detach();
    if (!RhinoApp().FindRhinoMenuItem(title, bar, index)) return nullptr;
    const HMENU top = ::GetSubMenu(bar, index);
    if (!menu.AttachPopup(mainWindow, top)) return nullptr;

    for (const KAM_MenuItem& item : group->items) {
        switch (item.id) {
            case KAM_kMenuSeparator: (void)menu.AppendSeparator(); break;
            case KAM_kMenuBeginSubmenu: (void)menu.BeginSubMenu(item.text, 0, true); break;
            case KAM_kMenuEndSubmenu: (void)menu.EndSubMenu(); break;
            default: {
                if (!item.text || !*item.text) break;
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask =
                    MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
                info.fType = MFT_STRING;
                info.fState = MFS_ENABLED;  // enabled and unchecked
                info.wID = static_cast<UINT>(item.id);
                info.dwTypeData = const_cast<LPWSTR>(item.text);
                info.dwItemData = 0;
                (void)::InsertMenuItemW(menu.GetCurrentLevel(), 999, TRUE, &info);
                break;
            }
        }
    }
    (void)menu.Detach();

    if (m_plugIn->InsertPlugInMenuToRhinoMenu(top, title) && index != -1) {
        HMENU again = nullptr;
        int at = -1;
        if (RhinoApp().FindRhinoMenuItem(title, again, at)) (void)m_plugIn->RemovePlugInMenuFromRhino(top);
    }
    return top;
}

KAM_WString GetPlugInDisplayName() {
    KAM_Definition_ptr definition;
    if (!definition || !definition->GetPlugIn()) return KAM_WString(L"");
    return KAM_WString(definition->GetPlugIn()->PlugInName());
}

KAM_String GetPlugInProductCode() {
    KAM_Definition_ptr definition;
    KAM_String code("");
    if (definition) (void)FindMenuGroupCode(KAM_kMainMenuGroup, code);
    return code;
}
