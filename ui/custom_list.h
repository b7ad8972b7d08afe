// KAM_CustomList: a table of rows and typed columns over the list kit, bound to a custom-list
// compound (row ids, one value list per column, selected ids). Rows are known by their ids, so a
// refresh keeps them and their order; only the selection is written back. The kit asks for each
// visible cell's display data (3003), so the cost of a paint follows the visible rows.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/quicklist/quick_list.h"
#include "ui/custom_list_cell.h"
#include "ui/ui_component.h"

class KAM_CustomList : public CQuickList, public KAM_2DUIComponent {
    DECLARE_DYNAMIC(KAM_CustomList)
    KAM_DECLARE_KIND(KAM_CustomList, "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CListCtrl::Create;
    using CObject::IsKindOf;
    static constexpr int kProgressEdge = 9;
    static constexpr int kUnsetInt = 2147483646;
    static constexpr double kUnsetReal = 1.23432101234321e308;  // compared exactly

    KAM_CustomList() = default;
    ~KAM_CustomList() override;

    BOOL Create(CWnd* dialog);
    // A descriptor with the defaults; the dialog sets it and inserts the header column itself.
    CustomListColumn& AppendColumn();

    // Rows, by id
    int AddRow(int id);  // nothing when the id has a row; the id
    void RemoveRow(int id);
    void RemoveAllRows();
    void SelectRow(int id, bool selected);
    void RefreshItemCount();

    // Cells, by (table column, row id): false, nothing done, without a cell there
    bool SetCellText(int column, int rowId, const CString& text);
    bool SetCellInt(int column, int rowId, int value);        // the unset markers show "n. a."
    bool SetCellDouble(int column, int rowId, double value);  // the unset markers show "n. a."
    bool SetCellComboSelection(int column, int rowId, int index);

    void UpdateFromParameter() override;
    void WriteToParameter(int code, NMHDR* record) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnColumnClick(NMHDR* record, LRESULT* result);
    // Numbers as numbers when both texts are made of "-+0123456789." only, else case-blind texts.
    bool CompareRows(int column, int first, int second) const;  // true: first goes before second

    // Queries
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetRowId(int row) const {
        return row >= 0 && row < GetRowCount() ? m_rows[static_cast<size_t>(row)]->m_id : -1;
    }
    CustomListCell* GetCell(int column, int rowId) const;
    const CustomListHeader& GetColumns() const { return m_columns; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortDescending() const { return m_sortDescending; }

private:
    struct Row {
        int m_id = -1;
        std::vector<std::unique_ptr<CustomListCell>> m_cells;  // by column; null for an unknown kind
    };
    const CustomListColumn* Column(int column) const;
    CString Format(int column) const;
    void Describe(CQuickList::CListItemData& data);
    LRESULT Forward(UINT message, LPARAM record);
    LRESULT OnCellClick(CQuickList::CListHitInfo& hit);
    LRESULT OnEditEnd(UINT message, CQuickList::CListEditResult& edit);
    void SetItemSelected(int item, bool selected);

    CustomListHeader m_columns;
    std::vector<std::unique_ptr<Row>> m_rows;
    std::unordered_map<int, Row*> m_byId;
    bool m_busy = false;  // reading or writing the parameter: no re-entry
    CImageList m_images;
    int m_sortColumn = -1;
    bool m_sortDescending = true;

    DECLARE_MESSAGE_MAP()
};
