// The table widget.
#include "ui/custom_list.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <unordered_set>

#include "framework/parameters/custom_list_access.h"

IMPLEMENT_DYNAMIC(KAM_CustomList, CQuickList)

BEGIN_MESSAGE_MAP(KAM_CustomList, CQuickList)
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

namespace {

const wchar_t kNotAvailable[] = L"n. a.";

bool IsNumberText(const CString& text) {
    if (text.IsEmpty()) return false;
    for (const wchar_t* c = text.GetString(); *c; ++c)
        if (!std::wcschr(L"-+0123456789.", *c)) return false;
    return true;
}

int CompareCaseBlind(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const wint_t x = std::towlower(static_cast<wint_t>(*a)), y = std::towlower(static_cast<wint_t>(*b));
        if (x != y) return x < y ? -1 : 1;
        if (!*a) return 0;
    }
}

// The sort's order of two cell texts: -1, 0 or 1.
int OrderTexts(const CString& a, const CString& b) {
    if (IsNumberText(a) && IsNumberText(b)) {
        const double x = std::wcstod(a.GetString(), nullptr), y = std::wcstod(b.GetString(), nullptr);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return CompareCaseBlind(a.GetString(), b.GetString());
}

}  // namespace

KAM_CustomList::~KAM_CustomList() {
    if (GetSafeHwnd()) (void)DestroyWindow();
}

BOOL KAM_CustomList::Create(CWnd* dialog) {
    BeginCreate(dialog, -1, this);
    if (!dialog) return FALSE;
    const DWORD style =
        WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_OWNERDATA | LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_REPORT;
    if (!CListCtrl::Create(style, CRect(0, 0, 10, 10), dialog, static_cast<UINT>(m_controlId))) return FALSE;
    (void)SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (!m_images.GetSafeHandle()) (void)m_images.Create(16, 16, ILC_COLOR24, 0, 1);
    (void)SetImageList(&m_images, LVSIL_SMALL);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

CustomListColumn& KAM_CustomList::AppendColumn() {
    m_columns.push_back(std::make_unique<CustomListColumn>());
    return *m_columns.back();
}

const CustomListColumn* KAM_CustomList::Column(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(column)].get()
                                                                      : nullptr;
}

CString KAM_CustomList::Format(int column) const {
    const CustomListColumn* c = Column(column);
    return c ? c->m_format : CString();
}

int KAM_CustomList::AddRow(int id) {
    if (m_byId.count(id)) return id;
    auto row = std::make_unique<Row>();
    row->m_id = id;
    for (size_t c = 0; c < m_columns.size(); ++c)
        row->m_cells.push_back(CustomListCell::Make(m_columns[c]->m_kind, static_cast<int>(c)));
    m_byId[id] = row.get();
    m_rows.push_back(std::move(row));
    return id;
}

void KAM_CustomList::RemoveRow(int id) {
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const std::unique_ptr<Row>& r) { return r->m_id == id; });
    if (it == m_rows.end()) return;
    m_byId.erase(id);
    m_rows.erase(it);
}

void KAM_CustomList::RemoveAllRows() {
    if (GetSafeHwnd()) (void)DeleteAllItems();
    m_rows.clear();
    m_byId.clear();
}

void KAM_CustomList::SetItemSelected(int item, bool selected) {
    if (GetSafeHwnd()) (void)SetItemState(item, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void KAM_CustomList::SelectRow(int id, bool selected) {
    for (int k = 0; k < GetRowCount(); ++k)
        if (m_rows[static_cast<size_t>(k)]->m_id == id) {
            SetItemSelected(k, selected);
            return;
        }
}

void KAM_CustomList::RefreshItemCount() {
    if (!GetSafeHwnd()) return;
    (void)SendMessage(WM_SETREDRAW, FALSE);
    SetItemCountEx(GetRowCount());
    (void)SendMessage(WM_SETREDRAW, TRUE);
    const int top = GetTopIndex();
    (void)RedrawItems(top, top + GetCountPerPage());
}

CustomListCell* KAM_CustomList::GetCell(int column, int rowId) const {
    auto it = m_byId.find(rowId);
    if (it == m_byId.end() || column < 0 || column >= static_cast<int>(it->second->m_cells.size())) return nullptr;
    return it->second->m_cells[static_cast<size_t>(column)].get();
}

bool KAM_CustomList::SetCellText(int column, int rowId, const CString& text) {
    CustomListCell* cell = GetCell(column, rowId);
    if (!cell) return false;
    (void)cell->SetString(text, Format(column));
    RedrawColumn(column);
    return true;
}

bool KAM_CustomList::SetCellInt(int column, int rowId, int value) {
    CustomListCell* cell = GetCell(column, rowId);
    if (!cell) return false;
    if (value == kUnsetInt || value == -kUnsetInt)
        (void)cell->SetString(kNotAvailable, CString());
    else
        (void)cell->SetInt(value, Format(column));
    RedrawColumn(column);
    return true;
}

bool KAM_CustomList::SetCellDouble(int column, int rowId, double value) {
    CustomListCell* cell = GetCell(column, rowId);
    if (!cell) return false;
    if (value == kUnsetReal || value == -kUnsetReal)
        (void)cell->SetString(kNotAvailable, CString());
    else
        (void)cell->SetDouble(value, Format(column));
    RedrawColumn(column);
    return true;
}

bool KAM_CustomList::SetCellComboSelection(int column, int rowId, int index) {
    CustomListCell* cell = GetCell(column, rowId);
    if (!cell) return false;
    (void)cell->SetSelection(index);
    const CustomListColumn* c = Column(column);
    if (c && index >= 0 && index < static_cast<int>(c->m_choices.size()))
        (void)cell->SetString(c->m_choices[static_cast<size_t>(index)], c->m_format);
    RedrawColumn(column);
    return true;
}

void KAM_CustomList::UpdateFromParameter() {
    if (m_busy || !m_parameter) return;
    m_busy = true;
    KAM_ParameterCustomListAccess access(m_parameter);
    const KAM_ValueParameter_ptr& idList = access.GetRowIds();
    if (!idList || idList->GetIntListValue().GetCount() == 0) {
        RemoveAllRows();
        RefreshItemCount();
        m_busy = false;
        return;
    }
    const KAM_Array<int> ids = idList->GetIntListValue();
    std::unordered_set<int> wanted;
    for (int i = 0; i < ids.GetCount(); ++i) wanted.insert(ids[i]);
    for (int k = GetRowCount() - 1; k >= 0; --k) {
        const int id = m_rows[static_cast<size_t>(k)]->m_id;
        if (wanted.count(id)) continue;
        m_byId.erase(id);
        m_rows.erase(m_rows.begin() + k);
    }
    KAM_Array<int> types, extIds;
    if (access.GetColumnTypes()) types = access.GetColumnTypes()->GetIntListValue();
    if (access.GetColumnExtIds()) extIds = access.GetColumnExtIds()->GetIntListValue();
    std::vector<KAM_ValueParameter_ptr> columns;
    for (int c = 0; c < types.GetCount(); ++c) columns.push_back(access.GetColumn(c));
    for (int i = 0; i < ids.GetCount(); ++i) {
        const int r = AddRow(ids[i]);
        for (int c = 0; c < types.GetCount(); ++c) {
            const int t = c < extIds.GetCount() ? extIds[c] : c;
            const KAM_ValueParameter_ptr& list = columns[static_cast<size_t>(c)];
            if (!list) continue;
            // A column shorter than the row ids leaves its missing cells without a value.
            switch (types[c]) {
                case ParTypeIntValue: {
                    const KAM_Array<int>& v = list->GetIntListValue();
                    if (i < v.GetCount())
                        (void)SetCellInt(t, r, v[i]);
                    else
                        (void)SetCellText(t, r, CString());
                    break;
                }
                case ParTypeDoubleValue:
                case ParTypeAngleValue: {
                    const KAM_Array<double>& v = list->GetDoubleListValue();
                    if (i < v.GetCount())
                        (void)SetCellDouble(t, r, v[i]);
                    else
                        (void)SetCellText(t, r, CString());
                    break;
                }
                case ParTypeStringValue: {
                    KAM_String text;
                    (void)access.GetCellString(i, c, text);
                    CString wide;
                    for (const char* ch = text.c_str(); *ch; ++ch)
                        wide += static_cast<wchar_t>(static_cast<unsigned char>(*ch));
                    (void)SetCellText(t, r, wide);
                    break;
                }
                case ParTypewStringValue: {
                    KAM_WString text;
                    (void)access.GetCellWString(i, c, text);
                    (void)SetCellText(t, r, CString(text.c_str()));
                    break;
                }
                default: break;
            }
        }
    }
    RefreshItemCount();
    for (int k = 0; k < GetRowCount(); ++k) {
        const bool want = access.IsRowIdSelected(m_rows[static_cast<size_t>(k)]->m_id);
        const bool is = GetSafeHwnd() && (GetItemState(k, LVIS_SELECTED) & LVIS_SELECTED);
        if (want != is) SetItemSelected(k, want);
    }
    m_busy = false;
}

void KAM_CustomList::WriteToParameter(int code, NMHDR*) {
    if (code != static_cast<int>(LVN_ITEMCHANGED) && code != static_cast<int>(NM_DBLCLK)) return;
    if (m_busy || !m_parameter || !GetSafeHwnd()) return;
    m_busy = true;
    KAM_ParameterCustomListAccess access(m_parameter);
    if (const KAM_ValueParameter_ptr& selected = access.GetSelectedRowIds()) {
        KAM_Array<int> ids;
        for (int item = GetNextItem(-1, LVNI_SELECTED); item != -1; item = GetNextItem(item, LVNI_SELECTED)) {
            const int id = GetRowId(item);
            if (id != -1) ids.Append(id);
        }
        selected->SetIntListValue(ids, false);
        if (access.GetList()) access.GetList()->DispatchModified();
    }
    m_busy = false;
}

void KAM_CustomList::Describe(CQuickList::CListItemData& data) {
    const int item = data.m_item, column = data.m_subItem;
    if (item < 0 || item >= GetRowCount()) return;
    Row& row = *m_rows[static_cast<size_t>(item)];
    if (column < 0 || column >= static_cast<int>(row.m_cells.size()) || !row.m_cells[static_cast<size_t>(column)])
        return;
    CustomListCell& cell = *row.m_cells[static_cast<size_t>(column)];
    const CustomListColumn* c = Column(column);
    CString text;
    (void)cell.GetText(text);
    data.m_text = text.GetString();
    (void)cell.GetTextStyle(data.m_bold, data.m_italic);
    data.m_allowEdit = c && c->m_editable;
    if (c) data.m_tooltip = c->m_tooltip.GetString();
    if (cell.GetKind() == CustomListCell::kCombo) {
        (void)Forward(WM_QUICKLIST_DESCRIBECOMBO, reinterpret_cast<LPARAM>(&data));
        data.m_combo.m_isCombo = true;
        data.m_combo.m_choices.clear();
        if (c)
            for (const CString& choice : c->m_choices) data.m_combo.m_choices.emplace_back(choice.GetString());
        (void)cell.GetSelection(data.m_combo.m_selected);
    } else if (cell.GetKind() == CustomListCell::kCheck) {
        int value = 0;
        data.m_check.m_isCheckBox = true;
        data.m_check.m_centred = true;
        data.m_check.m_checked = cell.GetInt(value) && value != 0;
    } else if (cell.GetKind() == CustomListCell::kProgress) {
        // The kit draws value out of max: the share of a sound range, nothing of any other.
        data.m_progress.m_isProgress = true;
        data.m_progress.m_value = static_cast<CustomListCell_Progress&>(cell).Fraction();
        data.m_progress.m_max = 1;
        data.m_progress.m_edge = kProgressEdge;
    }
    (void)cell.GetImage(data.m_image);
}

LRESULT KAM_CustomList::Forward(UINT message, LPARAM record) {
    if (!m_owner || !m_owner->GetSafeHwnd()) return 0;
    return m_owner->SendMessage(message, static_cast<WPARAM>(m_controlId), record);
}

LRESULT KAM_CustomList::OnCellClick(CQuickList::CListHitInfo& hit) {
    const int id = GetRowId(hit.m_item);
    if (CustomListCell* cell = GetCell(hit.m_subItem, id)) {
        if (hit.m_onCheck) {
            int value = -1;
            if (!cell->GetInt(value)) value = -1;
            (void)cell->SetInt(value == 1 ? 0 : 1, Format(hit.m_subItem));
            RedrawSubitems(hit.m_item, hit.m_item, hit.m_subItem);
        } else if (hit.m_onImage) {
            RedrawSubitems(hit.m_item, hit.m_item, hit.m_subItem);
        }
    }
    return Forward(WM_QUICKLIST_CLICK, reinterpret_cast<LPARAM>(&hit));
}

LRESULT KAM_CustomList::OnEditEnd(UINT message, CQuickList::CListEditResult& edit) {
    const int id = GetRowId(edit.m_item);
    if (message == WM_QUICKLIST_EDITEND) {
        if (edit.m_hasText) (void)SetCellText(edit.m_subItem, id, CString(edit.m_text.c_str()));
    } else {
        (void)SetCellComboSelection(edit.m_subItem, id, edit.m_choice);
    }
    return Forward(message, reinterpret_cast<LPARAM>(&edit));
}

LRESULT KAM_CustomList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUICKLIST_GETLISTITEMDATA:
            if (lParam) Describe(*reinterpret_cast<CQuickList::CListItemData*>(lParam));
            return 0;
        case WM_QUICKLIST_CLICK: return lParam ? OnCellClick(*reinterpret_cast<CQuickList::CListHitInfo*>(lParam)) : 0;
        case WM_QUICKLIST_EDITEND:
        case WM_QUICKLIST_COMBOEDITEND:
            return lParam ? OnEditEnd(message, *reinterpret_cast<CQuickList::CListEditResult*>(lParam)) : 0;
        default: return CQuickList::WindowProc(message, wParam, lParam);
    }
}

bool KAM_CustomList::CompareRows(int column, int first, int second) const {
    CString a, b;
    if (const CustomListCell* cell = GetCell(column, GetRowId(first))) (void)cell->GetText(a);
    if (const CustomListCell* cell = GetCell(column, GetRowId(second))) (void)cell->GetText(b);
    const int order = OrderTexts(a, b);
    return m_sortDescending ? order > 0 : order < 0;
}

BOOL KAM_CustomList::OnColumnClick(NMHDR* record, LRESULT*) {
    const auto* click = reinterpret_cast<const NMLISTVIEW*>(record);
    if (!click) return FALSE;
    const int c = click->iSubItem;
    if (c == m_sortColumn) m_sortDescending = !m_sortDescending;
    m_sortColumn = c;
    // Each row's texts are read once: the comparison sees the rows through their ids.
    std::vector<std::pair<CString, std::unique_ptr<Row>>> keyed;
    keyed.reserve(m_rows.size());
    for (std::unique_ptr<Row>& row : m_rows) {
        CString text;
        if (c >= 0 && c < static_cast<int>(row->m_cells.size()) && row->m_cells[static_cast<size_t>(c)])
            (void)row->m_cells[static_cast<size_t>(c)]->GetText(text);
        keyed.emplace_back(text, std::move(row));
    }
    const bool descending = m_sortDescending;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& x, const auto& y) {
        const int order = OrderTexts(x.first, y.first);
        return descending ? order > 0 : order < 0;
    });
    for (size_t k = 0; k < keyed.size(); ++k) m_rows[k] = std::move(keyed[k].second);
    if (CHeaderCtrl* header = GetHeaderCtrl())
        for (int k = 0; k < header->GetItemCount(); ++k)
            (void)header->SetSortArrow(k, k == c ? (m_sortDescending ? -1 : 1) : 0);
    RefreshItemCount();
    return FALSE;
}
