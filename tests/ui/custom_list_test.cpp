// The table widget: rows kept by id through refreshes and sorts, typed cells as the kit reads them,
// clicks and edits on cells, and the selection written back to the compound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/parameters/custom_list_access.h"
#include "platform/windows/user/win_list_view.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/custom_list.h"

namespace {

using ui_fixture::ChangeCounter;
using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;

// Counts the kit's cell reads, and the dialog's look at combo cells.
class CountingTable : public KAM_CustomList {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_QUICKLIST_GETLISTITEMDATA) ++reads;
        return KAM_CustomList::WindowProc(message, wParam, lParam);
    }
    int reads = 0;
};

class ComboWatch : public FixtureDialog {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_QUICKLIST_CLICK && message <= WM_QUICKLIST_DESCRIBECOMBO) forwarded.push_back(message);
        return FixtureDialog::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> forwarded;
};

// A table of an int, a real and a wide-text parameter column, shown in three text columns.
struct Table {
    explicit Table(std::vector<int> types = {ParTypeIntValue, ParTypeDoubleValue, ParTypewStringValue}) {
        KAM_Array<int> t;
        for (int x : types) t.Append(x);
        compound = KAM_ParFactory::CreateCustomListParameter(h.list, "T", t);
        EXPECT_TRUE(table.Create(&dialog));
        table.MoveWindow(0, 0, 300, 18 + 18 * 10);  // ten rows a page under the header
        for (int c = 0; c < 3; ++c) {
            table.AppendColumn();
            (void)table.InsertColumn(c, L"column", 0, 80);
        }
        dialog.Register(table);
        table.Bind(KAM_ParameterBase_ptr(compound), KAM_ControlBase_ptr());
    }
    ~Table() { table.Unbind(); }
    KAM_ValueParameter_ptr Child(const char* suffix) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(h.list->FindParameter(KAM_String("T") + suffix, p, true)) << suffix;
        return KAM_ValueParameter_ptr(p);
    }
    void Ints(const char* suffix, const std::vector<int>& v) {
        KAM_Array<int> a;
        for (int x : v) a.Append(x);
        Child(suffix)->SetIntListValue(a, false);
    }
    void Reals(const char* suffix, const std::vector<double>& v) {
        KAM_Array<double> a;
        for (double x : v) a.Append(x);
        Child(suffix)->SetDoubleListValue(a, false);
    }
    void Texts(const char* suffix, const std::vector<const wchar_t*>& v) {
        KAM_ObjectArray<KAM_WString> a;
        for (const wchar_t* x : v) a.Append(KAM_WString(x));
        Child(suffix)->SetWStringListValue(a, false);
    }
    void Update() { table.UpdateFromParameter(); }
    std::wstring Text(int column, int id) {
        CString t;
        const CustomListCell* cell = table.GetCell(column, id);
        if (!cell || !cell->GetText(t)) return L"<none>";
        return t.GetString();
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (int k = 0; k < table.GetRowCount(); ++k) ids.push_back(table.GetRowId(k));
        return ids;
    }
    std::vector<int> Read(const char* suffix) {
        const KAM_Array<int>& a = Child(suffix)->GetIntListValue();
        return std::vector<int>(a.GetData(), a.GetData() + a.GetCount());
    }
    void Click(int column) { ASSERT_TRUE(WinUserClickListColumn(table.GetSafeHwnd(), column)); }

    ListHolder h;
    KAM_ParameterList_ptr compound;
    ComboWatch dialog;
    CountingTable table;
};

TEST(CustomList, RowsFollowTheIdsAndKeepTheirPlace) {
    Table t;
    t.Ints("ColumnIds", {5, 7});
    t.Ints("ColumnIds0", {50, 70});
    t.Reals("ColumnIds1", {0.5, 0.7});
    t.Texts("ColumnIds2", {L"five", L"seven"});
    t.Update();
    EXPECT_EQ(t.Ids(), (std::vector<int>{5, 7}));
    EXPECT_EQ(t.table.GetItemCount(), 2);
    EXPECT_EQ(t.Text(0, 7), L"70");
    EXPECT_EQ(t.Text(1, 7), L"0.700000");
    EXPECT_EQ(t.Text(2, 7), L"seven");
    t.Ints("ColumnIds", {7, 9});
    t.Ints("ColumnIds0", {71, 90});
    t.Reals("ColumnIds1", {0.75, 0.9});
    t.Texts("ColumnIds2", {L"seven'", L"nine"});
    t.Update();
    EXPECT_EQ(t.Ids(), (std::vector<int>{7, 9})) << "5 went, 7 kept its place, 9 came last";
    EXPECT_EQ(t.Text(0, 7), L"71");
    EXPECT_EQ(t.Text(2, 9), L"nine");
    EXPECT_EQ(t.table.GetCell(0, 5), nullptr);
    // After a sort an update keeps the sorted order; a new id goes to the end.
    t.Click(0);  // descending: 9 (90) before 7 (71)
    EXPECT_EQ(t.Ids(), (std::vector<int>{9, 7}));
    t.Ints("ColumnIds", {7, 9, 3});
    t.Ints("ColumnIds0", {71, 90, 100});
    t.Reals("ColumnIds1", {0, 0, 0});
    t.Texts("ColumnIds2", {L"", L"", L""});
    t.Update();
    EXPECT_EQ(t.Ids(), (std::vector<int>{9, 7, 3}));
    // No ids: no rows.
    t.Ints("ColumnIds", {});
    t.Update();
    EXPECT_EQ(t.table.GetRowCount(), 0);
    EXPECT_EQ(t.table.GetItemCount(), 0);
}

TEST(CustomList, ColumnsShorterThanTheIdsLeaveEmptyCellsAndExtIdsMoveColumns) {
    Table t;
    t.Ints("ColumnIds", {1, 2, 3});
    t.Ints("ColumnIds0", {10});         // two entries short
    t.Reals("ColumnIds1", {1.5, 2.5});  // one short
    t.Texts("ColumnIds2", {L"a"});
    t.Update();
    EXPECT_EQ(t.Text(0, 1), L"10");
    EXPECT_EQ(t.Text(0, 2), L"");
    EXPECT_EQ(t.Text(1, 3), L"");
    EXPECT_EQ(t.Text(2, 3), L"");
    // Parameter column 0 in table column 2, 1 in 0; column 2 maps to itself and overwrites 2.
    Table m({ParTypeIntValue, ParTypeDoubleValue});
    m.Ints("ColumnIds", {4});
    m.Ints("ColumnExtIds", {2, 0});
    m.Ints("ColumnIds0", {44});
    m.Reals("ColumnIds1", {4.25});
    m.Update();
    EXPECT_EQ(m.Text(2, 4), L"44");
    EXPECT_EQ(m.Text(0, 4), L"4.250000");
    EXPECT_EQ(m.Text(1, 4), L"") << "no parameter column shows here";
}

TEST(CustomList, CellTextsByKindAndMarker) {
    Table t;
    CustomListColumn& progress = *const_cast<CustomListColumn*>(t.table.GetColumns()[0].get());
    progress.m_kind = CustomListCell::kProgress;
    CustomListColumn& real = *const_cast<CustomListColumn*>(t.table.GetColumns()[1].get());
    real.m_format = L"%.04f";
    CustomListColumn& combo = *const_cast<CustomListColumn*>(t.table.GetColumns()[2].get());
    combo.m_kind = CustomListCell::kCombo;
    combo.m_choices = {L"G0", L"G1", L"G2"};
    (void)t.table.AddRow(1);
    t.table.RefreshItemCount();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, lo, hi;
        const wchar_t* text;
    } progressCases[] = {{37.5, 0, 100, L"37%"}, {50, 0, 200, L"25%"},   {50, 5, 5, L"0%"}, {50, 9, 1, L"0%"},
                         {kNaN, 0, 100, L"0%"},  {1e300, 0, 1, L"100%"}, {-4, 0, 10, L"0%"}};
    for (const Case& c : progressCases) {
        SCOPED_TRACE(c.value);
        CustomListCell* cell = t.table.GetCell(0, 1);
        ASSERT_TRUE(cell->SetRange(c.lo, c.hi));
        ASSERT_TRUE(t.table.SetCellDouble(0, 1, c.value));
        EXPECT_EQ(t.Text(0, 1), c.text);
        CQuickList::CListItemData data;
        ASSERT_TRUE(t.table.ReadCell(0, 0, data));
        EXPECT_TRUE(data.m_progress.m_isProgress);
        EXPECT_GE(data.m_progress.m_value, 0);
        EXPECT_LE(data.m_progress.m_value, data.m_progress.m_max);
        EXPECT_EQ(data.m_progress.m_edge, 9);
    }
    struct Marker {
        bool real;
        double value;
        const wchar_t* text;
    } markers[] = {{false, 2147483646, L"n. a."},           {false, -2147483646, L"n. a."},
                   {false, 2147483645, L"2147483645"},      {true, 1.23432101234321e308, L"n. a."},
                   {true, -1.23432101234321e308, L"n. a."}, {true, 2.5, L"2.5000"}};
    for (const Marker& m : markers) {
        SCOPED_TRACE(m.value);
        // Reals in the formatted column 1, ints in column 2 (no format: "%d").
        const int column = m.real ? 1 : 2;
        if (m.real)
            ASSERT_TRUE(t.table.SetCellDouble(column, 1, m.value));
        else
            ASSERT_TRUE(t.table.SetCellInt(column, 1, static_cast<int>(m.value)));
        EXPECT_EQ(t.Text(column, 1), m.text);
    }
    EXPECT_FALSE(t.table.SetCellInt(1, 99, 3)) << "no such row";
    EXPECT_FALSE(t.table.SetCellInt(7, 1, 3)) << "no such column";
    // A combo cell takes the choice's text; the dialog sees 3011 before the kit gets the choices.
    ASSERT_TRUE(t.table.SetCellComboSelection(2, 1, 1));
    EXPECT_EQ(t.Text(2, 1), L"G1");
    ASSERT_TRUE(t.table.SetCellComboSelection(2, 1, 5));
    EXPECT_EQ(t.Text(2, 1), L"G1") << "no choice there: the text stays";
    t.dialog.forwarded.clear();
    CQuickList::CListItemData data;
    ASSERT_TRUE(t.table.ReadCell(0, 2, data));
    EXPECT_EQ(t.dialog.forwarded, std::vector<UINT>{WM_QUICKLIST_DESCRIBECOMBO});
    EXPECT_TRUE(data.m_combo.m_isCombo);
    EXPECT_EQ(data.m_combo.m_choices.size(), 3u);
    EXPECT_EQ(data.m_combo.m_selected, 5);
}

TEST(CustomList, SortsNumbersAsNumbersAndFlipsOnTheSameColumn) {
    struct Case {
        std::vector<const wchar_t*> texts;
        std::vector<int> firstClickOrder;  // ids after one click (descending)
    } cases[] = {{{L"10", L"9", L"-1.5"}, {0, 1, 2}},
                 {{L"10", L"abc", L"ABD"}, {2, 1, 0}}};  // "10" < "abc" < "ABD" as texts
    for (const Case& c : cases) {
        Table t({ParTypewStringValue});
        t.Ints("ColumnIds", {0, 1, 2});
        t.Texts("ColumnIds0", c.texts);
        t.Update();
        t.Click(1);  // another column first: the direction stays descending
        t.Click(0);
        EXPECT_TRUE(t.table.IsSortDescending());
        EXPECT_EQ(t.Ids(), c.firstClickOrder);
        t.Click(0);
        EXPECT_FALSE(t.table.IsSortDescending());
        EXPECT_EQ(t.Ids(), std::vector<int>(c.firstClickOrder.rbegin(), c.firstClickOrder.rend()));
        CHeaderCtrl* header = t.table.GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetSortArrow(0), 1);
        EXPECT_EQ(header->GetSortArrow(1), 0);
        t.Click(0);
        EXPECT_EQ(t.Ids(), c.firstClickOrder);
        EXPECT_EQ(header->GetSortArrow(0), -1);
    }
}

TEST(CustomList, CheckClicksAndEditsChangeCellsOnly) {
    Table t;
    CustomListColumn& check = *const_cast<CustomListColumn*>(t.table.GetColumns()[0].get());
    check.m_kind = CustomListCell::kCheck;
    t.Ints("ColumnIds", {1, 2});
    t.Ints("ColumnIds0", {1, 0});
    t.Update();
    t.dialog.forwarded.clear();
    const std::vector<int> before = t.Read("ColumnIds0");
    struct Case {
        int item;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {0, 1}};
    for (const Case& c : cases) {
        (void)t.table.ClickCell(c.item, 0, true, false);
        int value = -2;
        ASSERT_TRUE(t.table.GetCell(0, t.table.GetRowId(c.item))->GetInt(value));
        EXPECT_EQ(value, c.expected);
    }
    (void)t.table.ClickCell(0, 0, false, false);  // beside the box: no change
    int value = -2;
    (void)t.table.GetCell(0, 1)->GetInt(value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(t.dialog.forwarded.size(), 4u) << "every click goes on to the dialog";
    (void)t.table.EndTextEdit(1, 2, L"renamed");
    (void)t.table.EndTextEdit(1, 1, nullptr);
    EXPECT_EQ(t.Text(2, 2), L"renamed");
    EXPECT_EQ(t.table.EndTextEdit(5, 2, L"x"), -1) << "outside the rows the kit sends nothing";
    EXPECT_EQ(t.Read("ColumnIds0"), before) << "cells are not written into the parameter";
}

TEST(CustomList, SelectionIsWrittenSilentlyThenDispatchedAndNotWhileUpdating) {
    Table t;
    t.Ints("ColumnIds", {5, 7, 9});
    t.Update();
    ChangeCounter selection, whole;
    selection.Watch(KAM_ParameterBase_ptr(t.Child("ColumnSelId")));
    whole.Watch(KAM_ParameterBase_ptr(t.compound));
    ASSERT_TRUE(WinUserClickListItem(t.table.GetSafeHwnd(), 1, false));
    EXPECT_EQ(t.Read("ColumnSelId"), std::vector<int>{7});
    EXPECT_GE(selection.m_count, 1) << "from the list's dispatch";
    EXPECT_GE(whole.m_count, 1);
    const int seen = selection.m_count;
    t.Ints("ColumnSelId", {5, 9});
    t.Update();
    EXPECT_EQ(t.table.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(t.table.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED, 0u);
    EXPECT_EQ(t.Read("ColumnSelId"), (std::vector<int>{5, 9})) << "the update's own changes write nothing";
    EXPECT_EQ(selection.m_count, seen);
    t.Child("ColumnSelId")->Unsubscribe(&selection);
    t.compound->Unsubscribe(&whole);
}

TEST(CustomList, APaintReadsOnlyTheVisibleCells) {
    Table t;
    KAM_Array<int> ids, ints;
    for (int i = 0; i < 10000; ++i) {
        ids.Append(i);
        ints.Append(10000 - i);
    }
    t.Child("ColumnIds")->SetIntListValue(ids, false);
    t.Child("ColumnIds0")->SetIntListValue(ints, false);
    t.Update();
    ASSERT_EQ(t.table.GetItemCount(), 10000);
    t.table.reads = 0;
    const std::vector<CQuickList::CListItemData> cells = t.table.ReadVisibleCells();
    EXPECT_EQ(t.table.reads, 10 * 3) << "ten visible rows of three columns";
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[3].m_text, L"9999");
}

TEST(CustomList, UnknownKindsAndMissingChildrenDoNothing) {
    Table t({ParTypeIntValue, 42});
    CustomListColumn& odd = *const_cast<CustomListColumn*>(t.table.GetColumns()[1].get());
    odd.m_kind = 9;
    t.Ints("ColumnIds", {1});
    t.Ints("ColumnIds0", {3});
    t.Update();
    EXPECT_EQ(t.table.GetCell(1, 1), nullptr) << "a descriptor of an unknown kind gets no cell";
    EXPECT_FALSE(t.table.SetCellText(1, 1, L"x"));
    CQuickList::CListItemData data;
    ASSERT_TRUE(t.table.ReadCell(0, 1, data));
    EXPECT_EQ(data.m_text, L"");
    // A compound without children clears the table.
    ListHolder h;
    KAM_CustomList bare;
    FixtureDialog d;
    ASSERT_TRUE(bare.Create(&d));
    (void)bare.AddRow(3);
    bare.Bind(KAM_ParameterBase_ptr(KAM_ParFactory::CreateParameterList(h.list, "Plain", 0)), KAM_ControlBase_ptr());
    bare.UpdateFromParameter();
    EXPECT_EQ(bare.GetRowCount(), 0);
    bare.WriteToParameter(static_cast<int>(LVN_ITEMCHANGED), nullptr);
    bare.Unbind();
}

}  // namespace
