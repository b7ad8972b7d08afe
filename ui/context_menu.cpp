// Context menus: the list of entries, the popup built from it when shown, and the notification of
// the owner window.
#include "ui/context_menu.h"

#include <climits>

#include "ui/menu.h"

KAM_ContextMenu::~KAM_ContextMenu() { Clear(); }

void KAM_ContextMenu::Clear() {
    // The references go, not the entries: one that a dialog or a caller still holds stays valid.
    std::vector<KAM_ContextMenuItem_ptr> items;
    items.swap(m_items);
}

void KAM_ContextMenu::SetOwner(CWnd* owner) {
    m_owner = owner;
    Clear();
}

KAM_ContextMenuItem_ptr KAM_ContextMenu::AddItemCopy(const KAM_ContextMenuItem& item) {
    auto copy = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(item.GetKind(), item.GetText().c_str()));
    copy->Set(m_owner, item.GetKind(), item.GetText().c_str(), item.IsDefault(), item.GetValue(), item.GetControlId(),
              item.IsEnabled(), item.IsChecked());
    m_items.push_back(copy);
    return copy;
}

KAM_UIComponent_ptr KAM_ContextMenu::AddRadioItem(KAM_ContextMenuItem& group, const wchar_t* text, int value) {
    const int count = group.GetRadioCount();
    if (group.GetKind() != KAM_ContextMenuItem::kRadioGroup || count < 0 ||
        count >= KAM_ContextMenuItem::kRadioGroupIds - 1)
        return {};
    const long long next = static_cast<long long>(group.GetControlId()) + count + 1;
    const int id = next >= INT_MAX ? -1 : static_cast<int>(next);  // -1 and 2147483647 draw a fresh id
    auto item = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kRadio, text));
    item->Set(m_owner, KAM_ContextMenuItem::kRadio, text, false, value, id, true, false);
    group.SetRadioCount(count + 1);
    m_items.push_back(item);
    return KAM_UIComponent_ptr(item);
}

void KAM_ContextMenu::AddSeparator() {
    m_items.push_back(KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kSeparator, L"")));
}

void KAM_ContextMenu::BeginSubMenu(const wchar_t* text) {
    auto item = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kSubMenu, text));
    item->Set(m_owner, KAM_ContextMenuItem::kSubMenu, text, false, 0, -1, true, false);
    m_items.push_back(item);
}

void KAM_ContextMenu::EndSubMenu() {
    m_items.push_back(KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kEndSubMenu, L"")));
}

int KAM_ContextMenu::Track(int x, int y, int& id, int& value) {
    id = 0;
    KAM_Menu menu;
    if (!menu.CreatePopup(m_owner)) return 0;
    for (const KAM_ContextMenuItem_ptr& item : m_items) {
        const wchar_t* text = item->GetText().c_str();
        const int itemId = item->GetControlId();
        bool built = true;
        switch (item->GetKind()) {
            case KAM_ContextMenuItem::kSubMenu: built = menu.BeginSubMenu(text, itemId, item->IsEnabled()); break;
            case KAM_ContextMenuItem::kEndSubMenu:
                if (!menu.EndSubMenu()) return 0;  // an end without a start: nothing is shown
                break;
            case KAM_ContextMenuItem::kTitle:
                built = ::AppendMenuW(menu.GetCurrentLevel(), MF_STRING | MF_GRAYED, 0, text) != FALSE;
                break;
            case KAM_ContextMenuItem::kSeparator: built = menu.AppendSeparator(); break;
            case KAM_ContextMenuItem::kCommand:
                built = menu.AppendItem(text, itemId, item->GetValue(), item->IsEnabled(), item->IsDefault());
                break;
            case KAM_ContextMenuItem::kCheck:
                built = menu.AppendCheckItem(text, itemId, item->GetValue(), item->IsEnabled(), item->IsDefault(),
                                             item->IsChecked());
                break;
            case KAM_ContextMenuItem::kRadio:
                built = menu.AppendRadioItem(text, itemId, item->GetValue(), item->IsEnabled(), item->IsChecked());
                break;
            default: break;  // a radio group shows only through its entries
        }
        if (!built) return 0;
    }
    if (auto* owner = dynamic_cast<KAM_UIComponentOwner*>(m_owner))
        owner->AdjustContextMenu(KAM_ContextMenu_ptr(this), &menu);
    const int chosen = static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, m_owner));
    id = chosen;
    if (chosen > 0) (void)menu.GetItemValue(chosen, value);
    return chosen;
}

void KAM_ContextMenu::Notify(int chosenId, int notifierId, int code) {
    if (!m_owner || !m_owner->GetSafeHwnd()) return;
    NMHDR record{m_owner->GetSafeHwnd(), static_cast<UINT_PTR>(notifierId), static_cast<UINT>(code)};
    (void)m_owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(chosenId), reinterpret_cast<LPARAM>(&record));
}

int KAM_ContextMenu::TrackAndNotify(int x, int y, int notifierId, int code) {
    // The pick may end the command and so release the tool that holds this menu.
    KAM_ContextMenu_ptr keep(this);
    int id = 0, value = 0;
    const int chosen = Track(x, y, id, value);
    if (chosen > 0) Notify(chosen, notifierId, code);
    return chosen;
}

bool KAM_ContextMenu::SendDefaultItem(int notifierId, int code) {
    KAM_ContextMenu_ptr keep(this);
    for (const KAM_ContextMenuItem_ptr& item : m_items) {
        if (!item->IsDefault() || !item->IsEnabled()) continue;
        const int id = item->GetControlId();
        if (id > 0) Notify(id, notifierId, code);
        return true;
    }
    return false;
}
