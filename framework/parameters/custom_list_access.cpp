// The custom-list and colour-bar views: finding the columns, rows by id, and cells checked against the
// table's extent.
#include "framework/parameters/custom_list_access.h"

namespace {

KAM_ValueParameter_ptr FindValue(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    if (!list) return KAM_ValueParameter_ptr();
    KAM_ParameterBase_ptr found;
    list->FindParameter(key, found, true);
    return KAM_ValueParameter_ptr(found);
}

// Entries of a list value: the element count of int, double, bool and text lists, 0 otherwise.
int EntryCount(const KAM_ValueParameter_ptr& value) {
    if (!value) return 0;
    switch (value->GetStorageType()) {
        case ParTypeIntListValue:
        case ParTypeDoubleListValue:
        case ParTypeStringListValue:
        case ParTypeWstringListValue:
        case ParTypeBoolListValue: return value->GetListCount();
        default: return 0;
    }
}

}  // namespace

// KAM_ParameterCustomListAccess

KAM_ParameterCustomListAccess::KAM_ParameterCustomListAccess(const KAM_ParameterBase_ptr& parameter)
    : m_list(parameter) {
    if (!m_list) return;
    const KAM_String key = m_list->GetKey();
    m_rowIds = FindValue(m_list, key + "ColumnIds");
    m_columnTypes = FindValue(m_list, key + "ColumnTypes");
    m_columnCount = EntryCount(m_columnTypes);
    m_columnExtIds = FindValue(m_list, key + "ColumnExtIds");
    m_selectedRowIds = FindValue(m_list, key + "ColumnSelId");
    m_columns.reserve(static_cast<size_t>(m_columnCount));
    for (int i = 0; i < m_columnCount; ++i) m_columns.push_back(FindValue(m_list, key + "ColumnIds" + KAM_String(i)));
}

KAM_ValueParameter_ptr KAM_ParameterCustomListAccess::GetColumn(int column) const {
    if (column < 0 || column >= static_cast<int>(m_columns.size())) return KAM_ValueParameter_ptr();
    return m_columns[static_cast<size_t>(column)];
}

int KAM_ParameterCustomListAccess::GetRowCount() const { return EntryCount(m_rowIds); }

int KAM_ParameterCustomListAccess::FindRow(int id) const {
    if (!m_rowIds || m_rowIds->GetStorageType() != ParTypeIntListValue) return -1;
    const KAM_Array<int>& ids = m_rowIds->GetIntListValue();
    for (int i = 0; i < ids.GetCount(); ++i)
        if (ids[i] == id) return i;
    return -1;
}

int KAM_ParameterCustomListAccess::AddRow(int id) {
    const int found = FindRow(id);
    if (found >= 0) return found;
    const int n = GetRowCount();
    SetRowCount(n + 1);
    if (m_rowIds) m_rowIds->SetIntListElement(id, n, false);
    return n;
}

void KAM_ParameterCustomListAccess::SetRowCount(int count) {
    if (m_rowIds) m_rowIds->SetListSize(count);
    for (const KAM_ValueParameter_ptr& column : m_columns)
        if (column) column->SetListSize(count);
}

void KAM_ParameterCustomListAccess::Clear() {
    if (m_rowIds) m_rowIds->ResetValue(false);
    for (const KAM_ValueParameter_ptr& column : m_columns)
        if (column) column->ResetValue(false);
}

bool KAM_ParameterCustomListAccess::IsRowIdSelected(int id) const {
    if (!m_selectedRowIds || m_selectedRowIds->GetStorageType() != ParTypeIntListValue) return false;
    for (int selected : m_selectedRowIds->GetIntListValue())
        if (selected == id) return true;
    return false;
}

KAM_ValueParameter* KAM_ParameterCustomListAccess::Cell(int row, int column, int storageType) const {
    const KAM_ValueParameter_ptr list = GetColumn(column);
    if (!list || list->GetStorageType() != storageType) return nullptr;
    if (row < 0 || row >= GetRowCount() || row >= list->GetListCount()) return nullptr;
    return list.Get();
}

bool KAM_ParameterCustomListAccess::GetCellWString(int row, int column, KAM_WString& out) const {
    if (row < 0) return false;
    const KAM_ValueParameter* list = Cell(row, column, ParTypeWstringListValue);
    out = list ? list->GetWStringListValue()[row] : KAM_WString();
    return list != nullptr;
}

bool KAM_ParameterCustomListAccess::GetCellString(int row, int column, KAM_String& out) const {
    if (row < 0) return false;
    const KAM_ValueParameter* list = Cell(row, column, ParTypeStringListValue);
    out = list ? list->GetStringListValue()[row] : KAM_String();
    return list != nullptr;
}

bool KAM_ParameterCustomListAccess::SetCellInt(int row, int value) {
    KAM_ValueParameter* list = Cell(row, 0, ParTypeIntListValue);
    return list && list->SetIntListElement(value, row, false);
}

bool KAM_ParameterCustomListAccess::SetCellDouble(int row, int column, double value) {
    KAM_ValueParameter* list = Cell(row, column, ParTypeDoubleListValue);
    return list && list->SetDoubleListElement(value, row, false);
}

// KAM_ParameterColorBarAccess

KAM_ParameterColorBarAccess::KAM_ParameterColorBarAccess(const KAM_ParameterBase_ptr& parameter) : m_list(parameter) {
    if (!m_list) return;
    const KAM_String key = m_list->GetKey();
    m_labels = FindValue(m_list, key + "labelsIds");
    m_values = FindValue(m_list, key + "ValuesId");
}
