// The list kit's reads, actions and redraw counts over the owner-data list view.
#include "platform/quicklist/quick_list.h"

#include "platform/windows/user/win_list_view.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"

int CQuickList::ColumnCount() const {
    const HWND header = m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0)) : nullptr;
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

bool CQuickList::IsCell(int item, int column) const {
    if (!m_hWnd || item < 0 || column < 0) return false;
    return item < static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)) && column < ColumnCount();
}

bool CQuickList::ReadCell(int item, int column, CListItemData& data) {
    if (!IsCell(item, column)) return false;
    data = CListItemData();
    data.m_item = item;
    data.m_subItem = column;
    (void)::SendMessageW(m_hWnd, WM_QUICKLIST_GETLISTITEMDATA, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                         reinterpret_cast<LPARAM>(&data));
    return true;
}

std::vector<CQuickList::CListItemData> CQuickList::ReadVisibleCells() {
    std::vector<CListItemData> cells;
    if (!m_hWnd) return cells;
    const int count = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    const int top = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
    const int page = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
    const int columns = ColumnCount();
    for (int item = top; item < count && item < top + page; ++item)
        for (int column = 0; column < columns; ++column) {
            CListItemData data;
            if (ReadCell(item, column, data)) cells.push_back(std::move(data));
        }
    return cells;
}

LRESULT CQuickList::ClickCell(int item, int column, bool on_check, bool on_image) {
    if (!IsCell(item, column)) return -1;
    CListHitInfo hit;
    hit.m_item = item;
    hit.m_subItem = column;
    hit.m_onCheck = on_check;
    hit.m_onImage = on_image;
    return ::SendMessageW(m_hWnd, WM_QUICKLIST_CLICK, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                          reinterpret_cast<LPARAM>(&hit));
}

LRESULT CQuickList::EndTextEdit(int item, int column, const wchar_t* text) {
    if (!IsCell(item, column)) return -1;
    CListEditResult edit;
    edit.m_item = item;
    edit.m_subItem = column;
    edit.m_hasText = text != nullptr;
    if (text) edit.m_text = text;
    return ::SendMessageW(m_hWnd, WM_QUICKLIST_EDITEND, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                          reinterpret_cast<LPARAM>(&edit));
}

LRESULT CQuickList::EndComboEdit(int item, int column, int choice) {
    if (!IsCell(item, column)) return -1;
    CListEditResult edit;
    edit.m_item = item;
    edit.m_subItem = column;
    edit.m_choice = choice;
    return ::SendMessageW(m_hWnd, WM_QUICKLIST_COMBOEDITEND, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                          reinterpret_cast<LPARAM>(&edit));
}

void CQuickList::RedrawColumn(int column) {
    if (!m_hWnd || column < 0) return;
    ++m_redraws[column];
    (void)::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CQuickList::RedrawSubitems(int first_item, int last_item, int column) {
    if (first_item > last_item) return;
    RedrawColumn(column);
}

int CQuickList::ColumnRedrawCount(int column) const {
    const auto it = m_redraws.find(column);
    return it == m_redraws.end() ? 0 : it->second;
}
