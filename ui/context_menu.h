// KAM_AbstractContextMenu, the context menu as an in-view tool holds it, and KAM_ContextMenu, its
// implementation: a list of entries from which the popup is built only when it is shown; the chosen
// entry goes back to the owner window as WM_NOTIFY. The owner is any window: one that is also a
// KAM_UIComponentOwner (the command dialog) may adjust the popup before it is shown.
#pragma once

#include <vector>

#include "core/base_unknown.h"
#include "ui/context_menu_item.h"

class KAM_AbstractContextMenu : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AbstractContextMenu)

public:
    // WM_NOTIFY for the first default, enabled entry without showing the menu; false without one.
    virtual bool SendDefaultItem(int notifierId, int code) = 0;
    // Shows the menu at the screen point and notifies the owner of the choice: the chosen id, 0 for none.
    virtual int TrackAndNotify(int x, int y, int notifierId, int code) = 0;
};
KAM_DECLARE_PTR(KAM_AbstractContextMenu);

class KAM_ContextMenu : public KAM_AbstractContextMenu {
    KAM_DECLARE_KIND(KAM_ContextMenu, "KAM_AbstractContextMenu")

public:
    KAM_ContextMenu() = default;
    KAM_ContextMenu(const KAM_ContextMenu&) = delete;
    KAM_ContextMenu& operator=(const KAM_ContextMenu&) = delete;
    ~KAM_ContextMenu() override;

    // Sets the owner (the dialog) and empties the menu.
    void SetOwner(CWnd* owner);
    CWnd* GetOwner() const { return m_owner; }

    // A new entry like the source, owned by the menu's owner (a source id of -1 draws a new one).
    KAM_ContextMenuItem_ptr AddItemCopy(const KAM_ContextMenuItem& item);
    // A radio entry of the group with the id after the group's last; empty once the group's
    // fifteen ids are taken, since the next id belongs to someone else.
    KAM_UIComponent_ptr AddRadioItem(KAM_ContextMenuItem& group, const wchar_t* text, int value);
    void AddSeparator();
    void BeginSubMenu(const wchar_t* text);
    void EndSubMenu();

    // Builds and shows the popup at the screen point: the chosen id (0 for none) in the result and in
    // id, and the chosen entry's value in value (left alone for an entry without one). Nothing is
    // shown, and 0 answered, for an end entry without an open sub-menu.
    int Track(int x, int y, int& id, int& value);

    bool SendDefaultItem(int notifierId, int code) override;
    int TrackAndNotify(int x, int y, int notifierId, int code) override;

    const std::vector<KAM_ContextMenuItem_ptr>& GetItems() const { return m_items; }

private:
    void Clear();
    void Notify(int chosenId, int notifierId, int code);

    CWnd* m_owner = nullptr;  // not counted
    // Counted: an entry that a dialog or a caller still holds outlives the menu's list.
    std::vector<KAM_ContextMenuItem_ptr> m_items;
};
KAM_DECLARE_PTR(KAM_ContextMenu);
