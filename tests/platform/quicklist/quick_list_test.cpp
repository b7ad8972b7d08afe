// The list kit: reading sends one 3003 per visible cell (18-px rows under the header, within the
// virtual item count) and shows what the window answered; clicks and edit ends carry their records;
// nothing is sent for a cell outside the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/quicklist/quick_list.h"

namespace {

struct Sent {
    UINT message;
    WPARAM id;
    int item, column;
    bool on_check = false, has_text = false;
    std::wstring text;
    int choice = -1;
};

// A table widget: answers 3003 from (row, column) and logs the kit's messages.
class Table : public CQuickList {
public:
    std::vector<Sent> sent;

    LRESULT OnGetItemData(WPARAM id, LPARAM l) {
        auto* d = reinterpret_cast<CListItemData*>(l);
        sent.push_back({WM_QUICKLIST_GETLISTITEMDATA, id, d->m_item, d->m_subItem, false, false, L"", -1});
        d->m_text = L"r" + std::to_wstring(d->m_item) + L"c" + std::to_wstring(d->m_subItem);
        if (d->m_subItem == 1) {
            d->m_check.m_isCheckBox = true;
            d->m_check.m_checked = d->m_item % 2 == 1;
            d->m_check.m_centred = true;
        }
        if (d->m_subItem == 2) {
            d->m_progress.m_isProgress = true;
            d->m_progress.m_value = 10.0 * d->m_item;
            d->m_progress.m_max = 100;
            d->m_progress.m_edge = 9;
        }
        return 0;
    }
    LRESULT OnClick(WPARAM id, LPARAM l) {
        auto* h = reinterpret_cast<CListHitInfo*>(l);
        sent.push_back({WM_QUICKLIST_CLICK, id, h->m_item, h->m_subItem, h->m_onCheck, false, L"", -1});
        return 5;
    }
    LRESULT OnEditEnd(WPARAM id, LPARAM l) {
        auto* e = reinterpret_cast<CListEditResult*>(l);
        sent.push_back({WM_QUICKLIST_EDITEND, id, e->m_item, e->m_subItem, false, e->m_hasText, e->m_text, -1});
        return 0;
    }
    LRESULT OnComboEnd(WPARAM id, LPARAM l) {
        auto* e = reinterpret_cast<CListEditResult*>(l);
        sent.push_back({WM_QUICKLIST_COMBOEDITEND, id, e->m_item, e->m_subItem, false, false, L"", e->m_choice});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Table, CQuickList)
ON_MESSAGE(WM_QUICKLIST_GETLISTITEMDATA, OnGetItemData)
ON_MESSAGE(WM_QUICKLIST_CLICK, OnClick)
ON_MESSAGE(WM_QUICKLIST_EDITEND, OnEditEnd)
ON_MESSAGE(WM_QUICKLIST_COMBOEDITEND, OnComboEnd)
END_MESSAGE_MAP()

constexpr UINT kTableId = 1050;

struct QuickListTest : testing::Test {
    CWnd dialog;
    Table table;
    void SetUp() override {
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"Results", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
        // A header row and 5 rows.
        ASSERT_TRUE(table.Create(LVS_OWNERDATA | LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_REPORT | WS_VISIBLE,
                                 CRect(0, 0, 300, kListRowHeight * 6), &dialog, kTableId));
        for (int c = 0; c < 3; ++c) ASSERT_EQ(table.InsertColumn(c, L"column", 0, 80), c);
    }
};

TEST_F(QuickListTest, ReadingAsksForEachVisibleCellOnceInRowOrder) {
    struct Case {
        const char* name;
        int count;   // virtual item count
        int height;  // of the list window
        int rows_read;
    };
    const Case cases[] = {
        {"more items than fit: one page", 40, kListRowHeight * 6, 5},
        {"fewer items than fit", 3, kListRowHeight * 6, 3},
        {"no items", 0, kListRowHeight * 6, 0},
        {"a taller window shows more rows", 40, kListRowHeight * 11 + 17, 10},
        {"only the header", 40, kListRowHeight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.SetItemCountEx(c.count);
        table.MoveWindow(0, 0, 300, c.height);
        EXPECT_EQ(table.GetItemCount(), c.count);
        table.sent.clear();
        const std::vector<CQuickList::CListItemData> cells = table.ReadVisibleCells();
        ASSERT_EQ(static_cast<int>(table.sent.size()), c.rows_read * 3);
        ASSERT_EQ(cells.size(), table.sent.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            const int item = static_cast<int>(k) / 3, column = static_cast<int>(k) % 3;
            EXPECT_EQ(table.sent[k].message, WM_QUICKLIST_GETLISTITEMDATA);
            EXPECT_EQ(table.sent[k].id, kTableId);
            EXPECT_EQ(table.sent[k].item, item);
            EXPECT_EQ(table.sent[k].column, column);
            EXPECT_EQ(cells[k].m_text, L"r" + std::to_wstring(item) + L"c" + std::to_wstring(column));
            EXPECT_EQ(cells[k].m_check.m_isCheckBox, column == 1);
            EXPECT_EQ(cells[k].m_check.m_checked, column == 1 && item % 2 == 1);
            EXPECT_EQ(cells[k].m_progress.m_isProgress, column == 2);
            if (column == 2) EXPECT_EQ(cells[k].m_progress.m_value, 10.0 * item);
            EXPECT_FALSE(cells[k].m_combo.m_isCombo);
            EXPECT_EQ(cells[k].m_image, -1) << "defaults stand where the window fills nothing";
        }
    }
}

TEST_F(QuickListTest, ActionsCarryTheirRecordsAndCellsOutsideSendNothing) {
    table.SetItemCountEx(4);
    table.sent.clear();
    EXPECT_EQ(table.ClickCell(2, 1, true, false), 5) << "the window's answer";
    EXPECT_EQ(table.EndTextEdit(3, 0, L"renamed"), 0);
    EXPECT_EQ(table.EndTextEdit(3, 0, nullptr), 0);
    EXPECT_EQ(table.EndComboEdit(0, 2, 4), 0);
    ASSERT_EQ(table.sent.size(), 4u);
    EXPECT_EQ(table.sent[0].message, WM_QUICKLIST_CLICK);
    EXPECT_EQ(table.sent[0].item, 2);
    EXPECT_TRUE(table.sent[0].on_check);
    EXPECT_EQ(table.sent[1].message, WM_QUICKLIST_EDITEND);
    EXPECT_TRUE(table.sent[1].has_text);
    EXPECT_EQ(table.sent[1].text, L"renamed");
    EXPECT_FALSE(table.sent[2].has_text) << "a cancelled edit has no text";
    EXPECT_EQ(table.sent[3].message, WM_QUICKLIST_COMBOEDITEND);
    EXPECT_EQ(table.sent[3].choice, 4);
    EXPECT_EQ(table.sent[3].column, 2);

    table.sent.clear();
    struct Outside {
        int item, column;
    };
    for (const Outside o : {Outside{4, 0}, Outside{-1, 0}, Outside{0, 3}, Outside{0, -1}}) {
        SCOPED_TRACE(testing::Message() << o.item << ", " << o.column);
        EXPECT_EQ(table.ClickCell(o.item, o.column, false, false), -1);
        EXPECT_EQ(table.EndTextEdit(o.item, o.column, L"x"), -1);
        EXPECT_EQ(table.EndComboEdit(o.item, o.column, 0), -1);
        CQuickList::CListItemData data;
        EXPECT_FALSE(table.ReadCell(o.item, o.column, data));
    }
    EXPECT_TRUE(table.sent.empty());

    table.RedrawColumn(1);
    table.RedrawSubitems(0, 3, 1);
    table.RedrawSubitems(3, 0, 2);
    EXPECT_EQ(table.ColumnRedrawCount(1), 2);
    EXPECT_EQ(table.ColumnRedrawCount(2), 0) << "an empty range redraws nothing";
    EXPECT_TRUE(table.sent.empty()) << "a redraw reads nothing until the list is read";

    CQuickList unmade;
    EXPECT_TRUE(unmade.ReadVisibleCells().empty());
    EXPECT_EQ(unmade.ClickCell(0, 0, false, false), -1);
}

}  // namespace
