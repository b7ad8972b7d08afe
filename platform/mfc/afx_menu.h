// CMenu: the class library's menu over a Win32 menu handle. A CMenu destroys the menu it made or
// attached when it goes; Detach gives the handle back without destroying it.
#pragma once

#include <memory>

#include "platform/mfc/afx_wnd.h"
#include "platform/windows/user/win_menu.h"

class KAM_PLATFORM_API CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    virtual ~CMenu();

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }  // NOLINT
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // False when the CMenu holds a menu already.
    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL InsertMenuItem(UINT item, const MENUITEMINFOW* info, BOOL by_position = FALSE);
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFOW* info, BOOL by_position = FALSE) const;
    BOOL SetMenuItemInfo(UINT item, const MENUITEMINFOW* info, BOOL by_position = FALSE);
    BOOL RemoveMenu(UINT item, UINT flags);
    BOOL DeleteMenu(UINT item, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    // A temporary CMenu for the submenu (null for none), valid until this CMenu changes or goes.
    CMenu* GetSubMenu(int position);
    // The chosen item's id with TPM_RETURNCMD, else whether one was chosen; 0 when dismissed.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window, const RECT* rect = nullptr);

private:
    bool m_owned = true;
    std::unique_ptr<CMenu> m_sub;  // the last GetSubMenu temporary, which never owns its menu
};
