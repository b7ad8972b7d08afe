// CQuickList: the list kit's owner-data list. It keeps no cells: it asks its own window for each
// visible cell's display data (3003) when the list is read, and reports clicks and the ends of
// in-place edits (3005, 3008, 3009) with the kit's records.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/mfc/afx_list_ctrl.h"

// The kit's messages, sent to the list's own window with its control id as wParam and a record as
// lParam. 3011 is the widget's own: it sends it to its dialog before it describes a combo cell.
constexpr UINT WM_QUICKLIST_GETLISTITEMDATA = 3003;  // lParam: CQuickList::CListItemData*
constexpr UINT WM_QUICKLIST_CLICK = 3005;            // lParam: CQuickList::CListHitInfo*
constexpr UINT WM_QUICKLIST_EDITEND = 3008;          // lParam: CQuickList::CListEditResult*
constexpr UINT WM_QUICKLIST_COMBOEDITEND = 3009;     // lParam: CQuickList::CListEditResult*
constexpr UINT WM_QUICKLIST_DESCRIBECOMBO = 3011;

// The edge style a progress cell's bar is drawn with when the widget names none.
constexpr int kQuickListDefaultProgressEdge = 0;

class KAM_PLATFORM_API CQuickList : public CListCtrl {
public:
    // The display data of one cell, filled by the answer to 3003. The kit sets the item and column
    // and leaves the rest at these defaults: a plain, empty, read-only text cell.
    struct CListItemData {
        int m_item = -1;
        int m_subItem = -1;
        std::wstring m_text;
        bool m_bold = false;
        bool m_italic = false;
        bool m_allowEdit = false;
        std::wstring m_tooltip;
        struct Combo {
            bool m_isCombo = false;
            std::vector<std::wstring> m_choices;
            int m_selected = -1;
        } m_combo;
        struct Check {
            bool m_isCheckBox = false;
            bool m_checked = false;
            bool m_centred = false;
        } m_check;
        struct Progress {
            bool m_isProgress = false;
            double m_value = 0;  // drawn as m_value out of m_max
            double m_max = 0;
            int m_edge = kQuickListDefaultProgressEdge;
        } m_progress;
        int m_image = -1;  // in the list's small image list; -1: none
    };
    // A click on a cell: whether it hit the cell's check box or its image.
    struct CListHitInfo {
        int m_item = -1;
        int m_subItem = -1;
        bool m_onCheck = false;
        bool m_onImage = false;
    };
    // The end of an in-place edit: the new text (none when the edit was cancelled) or the chosen
    // combo index.
    struct CListEditResult {
        int m_item = -1;
        int m_subItem = -1;
        bool m_hasText = false;
        std::wstring m_text;
        int m_choice = -1;
    };

    // Reading, as painting would: one 3003 for each visible cell, rows from the top index over the
    // count per page (rows of kListRowHeight pixels below the header), within the item count, each
    // row's columns from the first. Empty without a window.
    std::vector<CListItemData> ReadVisibleCells();
    // One cell's data (one 3003); false, and no message, outside the items or the columns.
    bool ReadCell(int item, int column, CListItemData& data);

    // What a person does: each sends its message with the record and answers the window's answer;
    // -1, and no message, outside the items or the columns.
    LRESULT ClickCell(int item, int column, bool on_check, bool on_image);
    LRESULT EndTextEdit(int item, int column, const wchar_t* text);  // null: the edit was cancelled
    LRESULT EndComboEdit(int item, int column, int choice);

    // Redraws: the window is invalidated and each column's redraws are counted.
    void RedrawColumn(int column);
    void RedrawSubitems(int first_item, int last_item, int column);
    int ColumnRedrawCount(int column) const;

    int ColumnCount() const;

private:
    bool IsCell(int item, int column) const;
    std::map<int, int> m_redraws;  // column -> redraws
};
