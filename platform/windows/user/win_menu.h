// Menus of the Win32 stand-in: popup menus, items with the MENUITEMINFOW fields the program uses,
// system menus, and TrackPopupMenu answered by the host (a path of item texts, or dismissed).
#pragma once

#include <string>
#include <vector>

#include "platform/windows/user/win_user_types.h"

// Item flags (AppendMenu, EnableMenuItem, GetMenuState)
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_DEFAULT = 0x1000;

// MENUITEMINFOW
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_DEFAULT = 0x1000;

// TrackPopupMenu
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    void* hbmpChecked;
    void* hbmpUnchecked;
    uintptr_t dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    void* hbmpItem;
};

// Null when no menu can be made.
KAM_PLATFORM_API HMENU CreatePopupMenu();
KAM_PLATFORM_API HMENU CreateMenu();
// Destroys the menu and its submenus; FALSE for a handle that is not a live menu.
KAM_PLATFORM_API BOOL DestroyMenu(HMENU menu);
KAM_PLATFORM_API BOOL IsMenu(HMENU menu);

// With MF_POPUP, item is the submenu (which the menu then owns); otherwise the command id.
KAM_PLATFORM_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
// Before the item of that id or position; a position past the end appends. FALSE for a missing
// menu, a null info or a submenu that is not a live menu.
KAM_PLATFORM_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// dwTypeData receives at most cch - 1 characters and a terminator; cch is set to the text's length.
KAM_PLATFORM_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
KAM_PLATFORM_API BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
KAM_PLATFORM_API int GetMenuItemCount(HMENU menu);              // -1 for a menu that is not live
KAM_PLATFORM_API UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a submenu or no item
KAM_PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
// Removing keeps a submenu alive (the caller takes it); deleting destroys it.
KAM_PLATFORM_API BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
KAM_PLATFORM_API BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// The previous MF_GRAYED | MF_DISABLED state, or 0xFFFFFFFF when there is no such item.
KAM_PLATFORM_API UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
KAM_PLATFORM_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
KAM_PLATFORM_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// The window's system menu (Restore, Minimize, a separator, Close), made at the first call and
// destroyed with the window; revert makes it anew.
KAM_PLATFORM_API HMENU GetSystemMenu(HWND window, BOOL revert);

// Asks the host which item a person picks. With TPM_RETURNCMD it answers the item's id, else it posts
// WM_COMMAND with the id to the window and answers TRUE; 0 when dismissed, when the path names a
// greyed or disabled item or a submenu, and for a menu that is not live or holds no item.
KAM_PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);

// Host side.
// A menu as the host reads it: texts (with & marks removed), flags and ids, submenus in place.
struct WinMenuItem {
    std::wstring text;
    UINT id = 0;
    UINT type = 0;   // MFT_*
    UINT state = 0;  // MFS_*
    uintptr_t data = 0;
    std::vector<WinMenuItem> submenu;
    bool has_submenu = false;
};
// The answer a person gives to a popup: the item texts from the top menu down (matched with & marks
// and accelerator texts removed, ASCII case ignored); none dismisses. Without an answerer every popup
// is dismissed. The thread that sets the answerer answers every popup: a popup of another thread waits
// for it as a message box does (win_message_box.h), and is dismissed once that thread has ended.
using WinPopupAnswerer = std::vector<std::wstring> (*)(const std::vector<WinMenuItem>& menu, void* context);
KAM_PLATFORM_API void WinSetPopupAnswerer(WinPopupAnswerer answerer, void* context);
// The last menu TrackPopupMenu showed, as it was then; empty before the first.
KAM_PLATFORM_API std::vector<WinMenuItem> WinLastPopupMenu();
// How the last TrackPopupMenu ended: the path's items were all found, or not (then it answered 0).
KAM_PLATFORM_API bool WinLastPopupPathFound();
KAM_PLATFORM_API int WinLiveMenuCount();
// A live menu as the host reads it; empty for a handle that is not a live menu.
KAM_PLATFORM_API std::vector<WinMenuItem> WinDescribeMenu(HMENU menu);
