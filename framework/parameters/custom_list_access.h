// Views over the two table compounds of the factory: KAM_ParameterCustomListAccess (rows of typed
// columns, each column a list value with one entry per row) and KAM_ParameterColorBarAccess (the
// values and labels of a colour scale). Made on the stack or held by a widget; not reference-counted.
#pragma once

#include <vector>

#include "core/wstring.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"

// The children are found once, at construction, under the list's key followed by a suffix
// (recursive search); a missing or mistyped child leaves an empty pointer. Cell operations on a
// negative row, a row at or beyond the row count, a missing column or a column of another list kind
// change nothing and answer false.
class KAM_ParameterCustomListAccess {
public:
    explicit KAM_ParameterCustomListAccess(const KAM_ParameterBase_ptr& parameter);
    KAM_ParameterCustomListAccess(const KAM_ParameterCustomListAccess&) = delete;
    KAM_ParameterCustomListAccess& operator=(const KAM_ParameterCustomListAccess&) = delete;

    // Rows
    int FindRow(int id) const;  // -1 when no row has the id
    // The row of the id; without one, a new last row (default cells) with the id, without notification.
    int AddRow(int id);
    // Cuts or pads the row ids and every column to count entries, without notification.
    void SetRowCount(int count);
    // Empties the row ids and every column without notification.
    void Clear();
    int GetRowCount() const;  // entries of the row-id list
    bool IsRowIdSelected(int id) const;

    // Cells. A getter that fails leaves out unchanged for a negative row and empties it otherwise.
    bool GetCellWString(int row, int column, KAM_WString& out) const;
    bool GetCellString(int row, int column, KAM_String& out) const;
    // Column 0, an int list.
    bool SetCellInt(int row, int value);
    bool SetCellDouble(int row, int column, double value);

    // Children
    int GetColumnCount() const { return m_columnCount; }
    const KAM_ParameterList_ptr& GetList() const { return m_list; }
    const KAM_ValueParameter_ptr& GetColumnTypes() const { return m_columnTypes; }
    const KAM_ValueParameter_ptr& GetColumnExtIds() const { return m_columnExtIds; }
    const KAM_ValueParameter_ptr& GetRowIds() const { return m_rowIds; }
    const KAM_ValueParameter_ptr& GetSelectedRowIds() const { return m_selectedRowIds; }
    KAM_ValueParameter_ptr GetColumn(int column) const;  // empty outside the columns or when missing

private:
    // The column's list when row is one of its entries and the list is of the storage type; else null.
    KAM_ValueParameter* Cell(int row, int column, int storageType) const;

    int m_columnCount = 0;
    KAM_ParameterList_ptr m_list;
    KAM_ValueParameter_ptr m_columnTypes;
    KAM_ValueParameter_ptr m_columnExtIds;
    KAM_ValueParameter_ptr m_rowIds;
    KAM_ValueParameter_ptr m_selectedRowIds;
    std::vector<KAM_ValueParameter_ptr> m_columns;
};

class KAM_ParameterColorBarAccess {
public:
    explicit KAM_ParameterColorBarAccess(const KAM_ParameterBase_ptr& parameter);
    KAM_ParameterColorBarAccess(const KAM_ParameterColorBarAccess&) = delete;
    KAM_ParameterColorBarAccess& operator=(const KAM_ParameterColorBarAccess&) = delete;

    const KAM_ParameterList_ptr& GetList() const { return m_list; }
    const KAM_ValueParameter_ptr& GetLabels() const { return m_labels; }  // wide-string list
    const KAM_ValueParameter_ptr& GetValues() const { return m_values; }  // double list

private:
    KAM_ParameterList_ptr m_list;
    KAM_ValueParameter_ptr m_labels;
    KAM_ValueParameter_ptr m_values;
};
