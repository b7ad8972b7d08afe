// KAM_Menu, the Win32 popup of one showing of a context menu, built level by level: a stack of open
// sub-menus whose top takes the appended items. It owns the int item data of its items.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/afx_menu.h"

class KAM_Menu : public CMenu {
public:
    KAM_Menu() = default;
    ~KAM_Menu() override;

    // A new empty popup becomes the menu and the current level.
    bool CreatePopup(CWnd* owner);
    // An existing menu becomes the menu (destroyed with it) and the current level.
    bool AttachPopup(CWnd* owner, HMENU menu);

    bool AppendSeparator();
    bool AppendItem(const wchar_t* text, int id, int value, bool enabled, bool isDefault);
    bool AppendCheckItem(const wchar_t* text, int id, int value, bool enabled, bool isDefault, bool checked);
    bool AppendRadioItem(const wchar_t* text, int id, int value, bool enabled, bool checked);
    // A sub-menu item at the current level whose new popup becomes the current level.
    bool BeginSubMenu(const wchar_t* text, int id, bool enabled);
    // Back to the enclosing level; false when no sub-menu is open.
    bool EndSubMenu();

    CWnd* GetOwner() const { return m_ownerWindow; }
    HMENU GetCurrentLevel() const { return m_levels.empty() ? nullptr : m_levels.back(); }
    int GetDepth() const { return static_cast<int>(m_levels.size()); }
    // The value an item of the id carries (searched through the sub-menus); false for an item without one.
    bool GetItemValue(int id, int& value) const;

private:
    bool Append(const wchar_t* text, int id, UINT type, UINT state, const int* value, HMENU submenu);

    CWnd* m_ownerWindow = nullptr;  // not counted
    std::vector<HMENU> m_levels;    // the open levels, the current one last
    std::vector<std::unique_ptr<int>> m_data;
};
