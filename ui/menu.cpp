// The popup builder of context menus.
#include "ui/menu.h"

KAM_Menu::~KAM_Menu() {
    // The popup and its sub-menus go before the item data they point at.
    (void)DestroyMenu();
    m_levels.clear();
}

bool KAM_Menu::CreatePopup(CWnd* owner) {
    if (!CreatePopupMenu()) return false;
    m_ownerWindow = owner;
    m_levels.assign(1, m_hMenu);
    return true;
}

bool KAM_Menu::AttachPopup(CWnd* owner, HMENU menu) {
    if (!::IsMenu(menu) || !Attach(menu)) return false;
    m_ownerWindow = owner;
    m_levels.assign(1, m_hMenu);
    return true;
}

bool KAM_Menu::Append(const wchar_t* text, int id, UINT type, UINT state, const int* value, HMENU submenu) {
    const HMENU level = GetCurrentLevel();
    if (!level) return false;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = type;
    info.fState = state;
    info.wID = static_cast<UINT>(id);
    info.dwTypeData = const_cast<LPWSTR>(text ? text : L"");
    if (submenu) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = submenu;
    }
    std::unique_ptr<int> data;
    if (value) {
        data = std::make_unique<int>(*value);
        info.fMask |= MIIM_DATA;
        info.dwItemData = reinterpret_cast<uintptr_t>(data.get());
    }
    const int count = ::GetMenuItemCount(level);
    if (!::InsertMenuItemW(level, static_cast<UINT>(count < 0 ? 0 : count), TRUE, &info)) return false;
    if (data) m_data.push_back(std::move(data));
    return true;
}

bool KAM_Menu::AppendSeparator() {
    const HMENU level = GetCurrentLevel();
    return level && ::AppendMenuW(level, MF_SEPARATOR, 0, nullptr);
}

bool KAM_Menu::AppendItem(const wchar_t* text, int id, int value, bool enabled, bool isDefault) {
    const UINT state = (isDefault ? MFS_DEFAULT : 0) | (enabled ? 0 : MFS_GRAYED);
    return Append(text, id, MFT_STRING, state, &value, nullptr);
}

bool KAM_Menu::AppendCheckItem(const wchar_t* text, int id, int value, bool enabled, bool isDefault, bool checked) {
    const UINT state = (isDefault ? MFS_DEFAULT : 0) | (enabled ? 0 : MFS_GRAYED) | (checked ? MFS_CHECKED : 0);
    return Append(text, id, MFT_STRING, state, &value, nullptr);
}

bool KAM_Menu::AppendRadioItem(const wchar_t* text, int id, int value, bool enabled, bool checked) {
    const UINT state = (enabled ? 0 : MFS_GRAYED) | (checked ? MFS_CHECKED : 0);
    return Append(text, id, MFT_STRING | MFT_RADIOCHECK, state, &value, nullptr);
}

bool KAM_Menu::BeginSubMenu(const wchar_t* text, int id, bool enabled) {
    if (!GetCurrentLevel()) return false;
    const HMENU popup = ::CreatePopupMenu();
    if (!popup) return false;
    if (!Append(text, id, MFT_STRING, enabled ? 0 : MFS_GRAYED, nullptr, popup)) {
        (void)::DestroyMenu(popup);
        return false;
    }
    m_levels.push_back(popup);  // the item owns it from now on
    return true;
}

bool KAM_Menu::EndSubMenu() {
    if (m_levels.size() < 2) return false;
    m_levels.pop_back();
    return true;
}

bool KAM_Menu::GetItemValue(int id, int& value) const {
    if (!m_hMenu) return false;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!::GetMenuItemInfoW(m_hMenu, static_cast<UINT>(id), FALSE, &info) || !info.dwItemData) return false;
    // Only data this menu made is read: an attached menu may carry data of another meaning.
    for (const std::unique_ptr<int>& d : m_data)
        if (reinterpret_cast<uintptr_t>(d.get()) == info.dwItemData) {
            value = *d;
            return true;
        }
    return false;
}
