// The options list and its rows.
#include "platform/rhino/rhino_ui_options_list.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/windows/win_format.h"

namespace {

std::vector<CRhinoUiOptionsListCtrl*>& LiveLists() {
    static std::vector<CRhinoUiOptionsListCtrl*> lists;
    return lists;
}

}  // namespace

const UINT CRhinoUiOptionsListCtrl::m_custom_win_msg_id =
    RegisterWindowMessageW(L"CRhinoUiOptionsListCtrl notification");

CRhinoUiOptionsListCtrlItem::~CRhinoUiOptionsListCtrlItem() {
    if (m_list) std::erase(m_list->m_items, this);
}

void CRhinoUiOptionsListCtrlItem::SetEnabled(bool enabled, bool redraw) {
    m_enabled = enabled;
    if (redraw) Redraw();
}

void CRhinoUiOptionsListCtrlItem::Redraw() {
    if (m_list && m_list->m_hWnd) (void)::InvalidateRect(m_list->m_hWnd, nullptr, TRUE);
}

int CRhinoUiOptionsListCtrlItem::Index() const {
    if (!m_list) return -1;
    const auto& items = m_list->m_items;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void CRhinoUiOptionsListCtrlEditBox::SetNumber(double value) {
    m_value = value;
    wchar_t text[64];
    if (m_edit_type == integer_edit)
        (void)WinFormatW(text, 64, L"%d", static_cast<int>(value));
    else
        (void)WinFormatW(text, 64, L"%.*f", m_decimals, value);
    SetText(text);
}

bool CRhinoUiOptionsListCtrlEditBox::Accepts(const std::wstring& text, double& value) const {
    if (m_edit_type == text_edit) return true;
    const size_t a = text.find_first_not_of(L" \t");
    if (a == std::wstring::npos) return m_allow_empty;
    const std::wstring t = text.substr(a, text.find_last_not_of(L" \t") - a + 1);
    wchar_t* end = nullptr;
    double v = 0.0;
    if (m_edit_type == integer_edit) {
        const long n = std::wcstol(t.c_str(), &end, 10);
        if (n < -2147483647L - 1 || n > 2147483647L) return false;
        v = static_cast<double>(n);
    } else {
        v = std::wcstod(t.c_str(), &end);
    }
    if (!end || *end != L'\0' || end == t.c_str() || !std::isfinite(v)) return false;
    if ((m_min_on && v < m_min) || (m_max_on && v > m_max) || (m_non_zero && v == 0.0)) return false;
    value = v;
    return true;
}

int CRhinoUiOptionsListCtrlComboBox::AddString(const wchar_t* text) {
    m_entries.emplace_back(text ? text : L"");
    return static_cast<int>(m_entries.size()) - 1;
}

const wchar_t* CRhinoUiOptionsListCtrlComboBox::GetString(int i) const {
    return i >= 0 && i < GetCount() ? m_entries[static_cast<size_t>(i)].c_str() : nullptr;
}

bool CRhinoUiOptionsListCtrlComboBox::SetCurSel(int i) {
    if (i < -1 || i >= GetCount()) return false;
    m_selection = i;
    return true;
}

CRhinoUiOptionsListCtrl::CRhinoUiOptionsListCtrl() { LiveLists().push_back(this); }

CRhinoUiOptionsListCtrl::~CRhinoUiOptionsListCtrl() {
    std::erase(LiveLists(), this);
    if (m_hWnd) (void)DestroyWindow();
    ReleaseItems();
}

void CRhinoUiOptionsListCtrl::ReleaseItems() {
    std::vector<CRhinoUiOptionsListCtrlItem*> items;
    items.swap(m_items);
    for (CRhinoUiOptionsListCtrlItem* i : items) {
        i->m_list = nullptr;
        if (i->m_auto_delete) delete i;
    }
}

void CRhinoUiOptionsListCtrl::PostNcDestroy() { ReleaseItems(); }

CRhinoUiOptionsListCtrl* CRhinoUiOptionsListCtrl::FromWindow(HWND window) {
    if (!window) return nullptr;
    for (CRhinoUiOptionsListCtrl* l : LiveLists())
        if (l->m_hWnd == window) return l;
    return nullptr;
}

BOOL CRhinoUiOptionsListCtrl::CreateOptionsList(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
    m_id = id;
    return Create(nullptr, L"", style | WS_CHILD, rect, parent, id);
}

void CRhinoUiOptionsListCtrl::SetBorders(int left, int top, int right, int bottom) {
    m_borders = RECT{left, top, right, bottom};
}

int CRhinoUiOptionsListCtrl::InsertItem(int index, CRhinoUiOptionsListCtrlItem* item) {
    if (!item || item->m_list) return -1;
    const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
    m_items.insert(m_items.begin() + at, item);
    item->m_list = this;
    item->Redraw();
    return at;
}

bool CRhinoUiOptionsListCtrl::RemoveItem(int index) {
    CRhinoUiOptionsListCtrlItem* item = GetItem(index);
    if (!item) return false;
    m_items.erase(m_items.begin() + index);
    item->m_list = nullptr;
    if (item->m_auto_delete) delete item;
    if (m_hWnd) (void)::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

CRhinoUiOptionsListCtrlItem* CRhinoUiOptionsListCtrl::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

bool CRhinoUiOptionsListCtrl::Actable(int index, CRhinoUiOptionsListCtrlItem::item_type type) const {
    const CRhinoUiOptionsListCtrlItem* item = GetItem(index);
    return item && item->Type() == type && item->Enabled() && m_hWnd && ::IsWindowVisible(m_hWnd) &&
           ::IsWindowEnabled(m_hWnd);
}

void CRhinoUiOptionsListCtrl::Notify(int code, CRhinoUiOptionsListCtrlItem* item) {
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    CRhinoUiOptionsListCtrlNotification record;
    record.m_code = code;
    record.m_item = item;
    (void)::SendMessageW(parent, m_custom_win_msg_id, m_id, reinterpret_cast<LPARAM>(&record));
}

bool CRhinoUiOptionsListCtrl::PressButton(int index) {
    if (!Actable(index, CRhinoUiOptionsListCtrlItem::push_button)) return false;
    Notify(CRhinoUiOptionsListCtrlNotification::button_pressed, GetItem(index));
    return true;
}

bool CRhinoUiOptionsListCtrl::ToggleCheck(int index) {
    if (!Actable(index, CRhinoUiOptionsListCtrlItem::check_box)) return false;
    auto* item = static_cast<CRhinoUiOptionsListCtrlCheckBox*>(GetItem(index));
    item->SetCheck(item->GetCheck() ? 0 : 1);
    item->Redraw();
    Notify(CRhinoUiOptionsListCtrlNotification::check_changed, item);
    return true;
}

bool CRhinoUiOptionsListCtrl::EnterText(int index, const wchar_t* text) {
    if (!Actable(index, CRhinoUiOptionsListCtrlItem::edit_box)) return false;
    auto* item = static_cast<CRhinoUiOptionsListCtrlEditBox*>(GetItem(index));
    const std::wstring typed = text ? text : L"";
    double value = item->Number();
    if (!item->Accepts(typed, value)) return false;
    if (item->EditType() == CRhinoUiOptionsListCtrlEditBox::text_edit)
        item->SetText(typed.c_str());
    else if (typed.find_first_not_of(L" \t") == std::wstring::npos)
        item->SetText(L"");  // an allowed empty input keeps the number
    else
        item->SetNumber(value);
    item->Redraw();
    OnEndEditItem(*item);
    // OnEndEditItem may have taken the row out; the parent hears only of a row still listed.
    if (item->OptionsList() == this) Notify(CRhinoUiOptionsListCtrlNotification::edit_changed, item);
    return true;
}

bool CRhinoUiOptionsListCtrl::ChooseEntry(int index, const wchar_t* entry) {
    if (!Actable(index, CRhinoUiOptionsListCtrlItem::combo_box)) return false;
    auto* item = static_cast<CRhinoUiOptionsListCtrlComboBox*>(GetItem(index));
    // A refused choice leaves the selection it had, by text, over the refilled entries.
    const std::wstring before = item->GetCurSel() >= 0 ? item->GetString(item->GetCurSel()) : L"";
    const bool had = item->GetCurSel() >= 0;
    const auto keep = [&] {
        int at = -1;
        for (int i = 0; had && i < item->GetCount(); ++i)
            if (before == item->GetString(i)) at = i;
        (void)item->SetCurSel(at);
        return false;
    };
    if (!PopulateItemComboBox(*item) || item->OptionsList() != this || !OnComboBoxPopulated(*item) ||
        item->OptionsList() != this)
        return item->OptionsList() == this ? keep() : false;
    const std::wstring wanted = entry ? entry : L"";
    int found = -1;
    for (int i = 0; i < item->GetCount(); ++i)
        if (wanted == item->GetString(i)) found = i;
    if (found < 0) return keep();
    (void)item->SetCurSel(found);
    item->SetText(item->GetString(found));
    item->Redraw();
    OnItemComboBoxSelChanged(*item);
    if (item->OptionsList() == this) Notify(CRhinoUiOptionsListCtrlNotification::combo_selection_changed, item);
    return true;
}
