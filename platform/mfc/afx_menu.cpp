// CMenu over the Win32 menu functions.
#include "platform/mfc/afx_menu.h"

CMenu::~CMenu() { (void)DestroyMenu(); }

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu) return FALSE;
    m_hMenu = ::CreatePopupMenu();
    m_owned = true;
    return m_hMenu != nullptr;
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu) return FALSE;
    m_hMenu = ::CreateMenu();
    m_owned = true;
    return m_hMenu != nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
    if (m_hMenu || !::IsMenu(menu)) return FALSE;
    m_hMenu = menu;
    m_owned = true;
    return TRUE;
}

HMENU CMenu::Detach() {
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_sub.reset();
    return menu;
}

BOOL CMenu::DestroyMenu() {
    m_sub.reset();
    if (!m_hMenu) return FALSE;
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return m_owned ? ::DestroyMenu(menu) : TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }
BOOL CMenu::InsertMenuItem(UINT item, const MENUITEMINFOW* info, BOOL by_position) {
    return ::InsertMenuItemW(m_hMenu, item, by_position, info);
}
BOOL CMenu::GetMenuItemInfo(UINT item, MENUITEMINFOW* info, BOOL by_position) const {
    return ::GetMenuItemInfoW(m_hMenu, item, by_position, info);
}
BOOL CMenu::SetMenuItemInfo(UINT item, const MENUITEMINFOW* info, BOOL by_position) {
    return ::SetMenuItemInfoW(m_hMenu, item, by_position, info);
}
BOOL CMenu::RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(m_hMenu, item, flags); }
BOOL CMenu::DeleteMenu(UINT item, UINT flags) { return ::DeleteMenu(m_hMenu, item, flags); }
UINT CMenu::EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }
UINT CMenu::CheckMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, flags)); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

CMenu* CMenu::GetSubMenu(int position) {
    const HMENU sub = ::GetSubMenu(m_hMenu, position);
    if (!sub) return nullptr;
    m_sub = std::make_unique<CMenu>();
    m_sub->m_hMenu = sub;
    m_sub->m_owned = false;
    return m_sub.get();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window, const RECT* rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, window ? window->m_hWnd : nullptr, rect);
}
