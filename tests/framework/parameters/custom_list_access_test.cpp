// The custom-list view (columns found by index, rows by id, cells, bad rows and columns) and the
// colour-bar view, over the factory's compounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/parameters/custom_list_access.h"
#include "framework/parameters/par_factory.h"
#include "tests/framework/parameters/parameter_probe.h"
#include "tests/support/parameter_fixtures.h"

using namespace parameter_test;
using F = KAM_ParFactory;

namespace {

// A table "Tab" whose columns are int, double, narrow text, wide text and a bool column, for which
// the factory makes no list.
struct Table {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr list;
    TreeGuard guard{root};
    Table() {
        KAM_Array<int> types;
        for (int t : {ParTypeIntValue, ParTypeDoubleValue, ParTypeStringValue, ParTypewStringValue, ParTypeBoolValue})
            types.Append(t);
        list = F::CreateCustomListParameter(root, "Tab", types);
        root->ResetModifiedFlags();
    }
};

// Every entry of the table's lists, as the record bytes.
std::string Snapshot(const KAM_ParameterList& list) {
    std::string all;
    for (int i = 0; i < list.GetCount(); ++i) all += parameter_fixture::Record(*list.GetChild(i));
    return all;
}

}  // namespace

TEST(CustomListAccess, ColumnsAreFoundByTheirIndex) {
    Table t;
    KAM_ParameterCustomListAccess view{KAM_ParameterBase_ptr(t.list)};
    EXPECT_EQ(view.GetColumnCount(), 5);
    EXPECT_STREQ(view.GetRowIds()->GetKey().c_str(), "TabColumnIds");
    EXPECT_STREQ(view.GetColumnTypes()->GetKey().c_str(), "TabColumnTypes");
    EXPECT_STREQ(view.GetColumnExtIds()->GetKey().c_str(), "TabColumnExtIds");
    EXPECT_STREQ(view.GetSelectedRowIds()->GetKey().c_str(), "TabColumnSelId");
    const char* keys[] = {"TabColumnIds0", "TabColumnIds1", "TabColumnIds2", "TabColumnIds3"};
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(view.GetColumn(c)) << c;
        EXPECT_STREQ(view.GetColumn(c)->GetKey().c_str(), keys[c]);
    }
    EXPECT_FALSE(view.GetColumn(4)) << "a column the factory made no list for keeps its place empty";
    EXPECT_FALSE(view.GetColumn(5));
    EXPECT_FALSE(view.GetColumn(-1));

    // Views over something that is no table.
    KAM_ParameterCustomListAccess onValue(F::CreateIntParameter(t.root, "n", 0, 0));
    EXPECT_EQ(onValue.GetColumnCount(), 0);
    EXPECT_FALSE(onValue.GetList());
    EXPECT_EQ(onValue.AddRow(3), 0);
    EXPECT_EQ(onValue.FindRow(3), -1);
    EXPECT_FALSE(onValue.SetCellInt(0, 1));
    KAM_ParameterCustomListAccess noTypes{KAM_ParameterBase_ptr(F::CreateParameterList(t.root, "Empty", 0))};
    EXPECT_EQ(noTypes.GetColumnCount(), 0);
    EXPECT_FALSE(noTypes.IsRowIdSelected(0));
}

TEST(CustomListAccess, RowsAndCells) {
    Table t;
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*t.list);
    KAM_ParameterCustomListAccess view{KAM_ParameterBase_ptr(t.list)};
    EXPECT_EQ(view.GetRowCount(), 0);

    EXPECT_EQ(view.AddRow(10), 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(view.GetColumn(c)->GetListCount(), 1) << c;
    EXPECT_EQ(view.AddRow(20), 1);
    EXPECT_EQ(view.AddRow(10), 0) << "a known id keeps its row";
    EXPECT_EQ(view.GetRowCount(), 2);
    EXPECT_EQ(view.FindRow(20), 1);
    EXPECT_EQ(view.FindRow(30), -1);

    // The global matching analysis's pattern: the index in column 0 and measures in the others.
    EXPECT_TRUE(view.SetCellInt(1, 7));
    EXPECT_TRUE(view.SetCellDouble(1, 1, 0.5));
    EXPECT_EQ(view.GetColumn(0)->GetIntListValue()[1], 7);
    EXPECT_EQ(view.GetColumn(1)->GetDoubleListValue()[1], 0.5);
    EXPECT_TRUE(view.GetColumn(2)->SetStringListElement("n", 1, false));
    EXPECT_TRUE(view.GetColumn(3)->SetWStringListElement(L"w", 1, false));
    KAM_String narrow;
    KAM_WString wide;
    EXPECT_TRUE(view.GetCellString(1, 2, narrow));
    EXPECT_STREQ(narrow.c_str(), "n");
    EXPECT_TRUE(view.GetCellWString(1, 3, wide));
    EXPECT_TRUE(wide == L"w");
    EXPECT_TRUE(view.GetCellWString(0, 3, wide));
    EXPECT_TRUE(wide == L"");
    EXPECT_TRUE(probe->Take().empty()) << "the view writes without notification";

    KAM_Array<int> selected;
    selected.Append(20);
    view.GetSelectedRowIds()->SetIntListValue(selected, false);
    EXPECT_TRUE(view.IsRowIdSelected(20));
    EXPECT_FALSE(view.IsRowIdSelected(10));

    view.SetRowCount(5);
    EXPECT_EQ(view.GetRowCount(), 5);
    EXPECT_EQ(view.GetColumn(3)->GetListCount(), 5);
    view.Clear();
    EXPECT_EQ(view.GetRowCount(), 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(view.GetColumn(c)->GetListCount(), 0) << c;
    EXPECT_TRUE(probe->Take().empty());
}

// Cells outside the table, in a missing column or in a column of another kind: false, and the table
// is unchanged. A getter leaves out alone for a negative row and empties it otherwise.
TEST(CustomListAccess, CellsOutsideTheTableAreRefused) {
    Table t;
    KAM_ParameterCustomListAccess view{KAM_ParameterBase_ptr(t.list)};
    view.AddRow(1);
    view.AddRow(2);
    const std::string before = Snapshot(*t.list);
    // Columns: 1 doubles, 2 narrow text, 3 wide text, 4 missing.
    struct Case {
        const char* name;
        int row;
        int doubleColumn, wideColumn, narrowColumn;
    };
    const Case cases[] = {{"negative row", -1, 1, 3, 2},         {"row at the count", 2, 1, 3, 2},
                          {"row far beyond", 1 << 30, 1, 3, 2},  {"missing column", 0, 4, 4, 4},
                          {"column beyond", 0, 9, 9, 9},         {"negative column", 0, -1, -1, -1},
                          {"column of another kind", 0, 3, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(view.SetCellDouble(c.row, c.doubleColumn, 9.0));
        KAM_WString wide(L"kept");
        EXPECT_FALSE(view.GetCellWString(c.row, c.wideColumn, wide));
        EXPECT_TRUE(wide == (c.row < 0 ? L"kept" : L""));
        KAM_String narrow("kept");
        EXPECT_FALSE(view.GetCellString(c.row, c.narrowColumn, narrow));
        EXPECT_STREQ(narrow.c_str(), c.row < 0 ? "kept" : "");
        EXPECT_EQ(Snapshot(*t.list), before);
    }
    for (int row : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(view.SetCellInt(row, 5));
    }
    EXPECT_EQ(Snapshot(*t.list), before);

    // A table whose first column holds doubles takes no ints.
    KAM_Array<int> types;
    types.Append(ParTypeDoubleValue);
    KAM_ParameterList_ptr doubles = F::CreateCustomListParameter(t.root, "D", types);
    KAM_ParameterCustomListAccess other{KAM_ParameterBase_ptr(doubles)};
    other.AddRow(1);
    EXPECT_FALSE(other.SetCellInt(0, 3));
    EXPECT_TRUE(other.SetCellDouble(0, 0, 3.0));
}

TEST(ColorBarAccess, ValuesAndLabelsOfModelAndUiBars) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ParameterColorBarAccess model{KAM_ParameterBase_ptr(F::CreateColorBarParameter(root, "Bar"))};
    ASSERT_TRUE(model.GetValues() && model.GetLabels());
    EXPECT_STREQ(model.GetValues()->GetKey().c_str(), "BarValuesId");
    EXPECT_EQ(model.GetValues()->GetStorageType(), ParTypeDoubleListValue);
    EXPECT_STREQ(model.GetLabels()->GetKey().c_str(), "BarlabelsIds");
    EXPECT_EQ(model.GetLabels()->GetStorageType(), ParTypeWstringListValue);

    KAM_ParameterListUI_ptr uiRoot = F::CreateParameterListUI(KAM_ParameterListUI_ptr(), "UiRoot");
    TreeGuard uiGuard(uiRoot);
    KAM_ParameterColorBarAccess ui{KAM_ParameterBase_ptr(F::CreateColorBarParameterUI(uiRoot, "UiBar"))};
    ASSERT_TRUE(ui.GetValues() && ui.GetLabels());
    EXPECT_TRUE(ui.GetValues()->IsKindOf("KAM_ValueParameterUI"));
    EXPECT_STREQ(ui.GetLabels()->GetKey().c_str(), "UiBarlabelsIds");

    KAM_ParameterColorBarAccess none{KAM_ParameterBase_ptr()};
    EXPECT_FALSE(none.GetList());
    EXPECT_FALSE(none.GetValues());
    KAM_ParameterColorBarAccess wrong{KAM_ParameterBase_ptr(F::CreateParameterList(root, "Plain", 0))};
    EXPECT_FALSE(wrong.GetValues());
    EXPECT_FALSE(wrong.GetLabels());
}
