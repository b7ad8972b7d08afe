// The item list: rows keep their ItemList index through sorting and refreshes, selection travels both
// ways, and deletion, renaming and double clicks are written into the compound for its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/windows/user/win_list_view.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/list_ctrl.h"

namespace {

using ui_fixture::ChangeCounter;
using ui_fixture::FixtureDialog;

constexpr UINT kWhiteBitmap = 301;
constexpr UINT kRedBitmap = 302;

// Counts the row insertions, deletions and scrolls the list's window receives.
class CountingList : public KAM_ListCtrl {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == LVM_INSERTITEMW) ++inserts;
        if (message == LVM_DELETEITEM || message == LVM_DELETEALLITEMS) ++deletes;
        if (message == LVM_ENSUREVISIBLE) shown.push_back(static_cast<int>(wParam));
        return KAM_ListCtrl::WindowProc(message, wParam, lParam);
    }
    int inserts = 0, deletes = 0;
    std::vector<int> shown;
};

// Keeps the code of every notification it gets (the records live only while they are sent).
class NoteDialog : public FixtureDialog {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return FixtureDialog::OnNotify(wParam, lParam, result);
    }
    std::vector<UINT> codes;
};

class ItemListTest : public ::testing::Test {
protected:
    ItemListTest() : m_guard(&m_module) {
        std::vector<COLORREF> white(16 * 16, RGB(255, 255, 255)), red(16 * 16, RGB(255, 0, 0));
        EXPECT_TRUE(m_module.RegisterBitmap(kWhiteBitmap, 16, 16, white.data()));
        EXPECT_TRUE(m_module.RegisterBitmap(kRedBitmap, 16, 16, red.data()));
        KAM_ParFactory::CreateItemListParameter(m_root, "Items");
        m_ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_root));
    }
    ~ItemListTest() override {
        m_list.Unbind();
        m_ui->Invalidate();
        m_root->Invalidate();
    }
    // The list made and bound to the UI compound, then shown.
    void Make(int imageMode, bool editable = false) {
        ASSERT_TRUE(m_list.Create(&m_dialog, imageMode, editable, false, 16));
        m_list.MoveWindow(0, 0, 200, 300);
        m_dialog.Register(m_list);
        KAM_ParameterBase_ptr compound;
        ASSERT_TRUE(m_ui->FindParameter("Items", compound, true));
        m_list.Bind(compound, KAM_ControlBase_ptr());
    }
    KAM_ValueParameterUI_ptr Child(const char* suffix) {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(m_ui->GetValueParameterUI(KAM_String("Items") + suffix, p)) << suffix;
        return p;
    }
    void SetTexts(const std::vector<const wchar_t*>& texts) {
        KAM_ObjectArray<KAM_WString> t;
        for (const wchar_t* x : texts) t.Append(KAM_WString(x));
        Child("ItemList")->SetWStringListValue(t, false);
    }
    void SetInts(const char* suffix, const std::vector<int>& values) {
        Child(suffix)->SetIntListValue(Ints(values), false);
    }
    static KAM_Array<int> Ints(const std::vector<int>& values) {
        KAM_Array<int> a;
        for (int v : values) a.Append(v);
        return a;
    }
    std::vector<int> Read(const char* suffix) {
        const KAM_Array<int>& a = Child(suffix)->GetIntListValue();
        return std::vector<int>(a.GetData(), a.GetData() + a.GetCount());
    }
    void Refresh() {
        m_list.m_updating = true;
        m_list.UpdateFromParameter();
        m_list.m_updating = false;
    }
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (int r = 0; r < m_list.GetItemCount(); ++r) rows.emplace_back(m_list.GetItemText(r, 0).GetString());
        return rows;
    }
    std::vector<int> Data() {
        std::vector<int> data;
        for (int r = 0; r < m_list.GetItemCount(); ++r) data.push_back(static_cast<int>(m_list.GetItemData(r)));
        return data;
    }
    void SelectRows(const std::vector<int>& rows) {
        (void)m_list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : rows) (void)m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    BOOL Key(UINT message, WPARAM key) {
        MSG msg{m_list.GetSafeHwnd(), message, key, 0, 0, {0, 0}};
        return m_list.PreTranslateMessage(&msg);
    }

    AFX_MODULE_STATE m_module{L"item list fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    KAM_ParameterList_ptr m_root = KAM_ParFactory::CreateRootParameterList("Fixture", 1);
    KAM_ParameterListUI_ptr m_ui;
    NoteDialog m_dialog;
    CountingList m_list;
};

TEST_F(ItemListTest, RowsKeepTheirIndexThroughSortingAndSelectionGoesBothWays) {
    Make(0);
    SetTexts({L"pear", L"Apple", L"banana"});
    SetInts("SelItems", {0});
    Refresh();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Apple", L"banana", L"pear"})) << "case-blind ascending";
    EXPECT_EQ(Data(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2) << "index 0 is the pear's row";
    ASSERT_TRUE(WinUserClickListItem(m_list.GetSafeHwnd(), 1, false));
    EXPECT_EQ(Read("SelItems"), std::vector<int>{2}) << "the banana's index, not its row";
    ASSERT_TRUE(WinUserClickListItem(m_list.GetSafeHwnd(), 0, true));
    EXPECT_EQ(Read("SelItems"), (std::vector<int>{1, 2})) << "in row order";
    // Indices beyond the list select nothing and read nothing past it.
    SetInts("SelItems", {7, 0});
    Refresh();
    EXPECT_EQ(m_list.GetSelectedCount(), 1u);
}

TEST_F(ItemListTest, DisablingDeselectsThroughTheRowsNotifications) {
    Make(0);
    SetTexts({L"a", L"b", L"c"});
    SetInts("SelItems", {0, 2});
    Refresh();
    ASSERT_EQ(m_list.GetSelectedCount(), 2u);
    (void)m_list.EnableWindow(FALSE);
    EXPECT_EQ(m_list.GetSelectedCount(), 0u);
    EXPECT_TRUE(Read("SelItems").empty()) << "written by the deselection's change notifications";
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(m_list.GetItemState(r, LVIS_CUT) & LVIS_CUT) << r;
    (void)m_list.EnableWindow(TRUE);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(m_list.GetItemState(r, LVIS_CUT) & LVIS_CUT) << r;
    EXPECT_EQ(CWnd::GetFocus(), &m_list);

    // The same disabling with no dialog routing the notifications leaves the parameter alone.
    CountingList lone;
    FixtureDialog quiet;
    ASSERT_TRUE(lone.Create(&quiet, 0, false, false, 16));
    KAM_ParameterBase_ptr compound;
    ASSERT_TRUE(m_ui->FindParameter("Items", compound, true));
    lone.Bind(compound, KAM_ControlBase_ptr());
    lone.UpdateFromParameter();
    SetInts("SelItems", {1});
    lone.UpdateFromParameter();
    (void)lone.EnableWindow(FALSE);
    EXPECT_EQ(Read("SelItems"), std::vector<int>{1}) << "the disabling itself writes nothing";
    lone.Unbind();
}

TEST_F(ItemListTest, DeleteKeyKeepsTheProtectedItemsSelectedAndListsTheRest) {
    struct Case {
        const char* name;
        std::vector<int> attributes;
        std::vector<int> kept, deleted;
    } cases[] = {{"one protected", {0, 4, 0}, {1}, {0, 2}},
                 {"attributes shorter than the rows", {0, 4}, {}, {0, 1, 2}},
                 {"attributes longer than the rows", {4, 4, 4, 4}, {}, {0, 1, 2}}};
    Make(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTexts({L"a", L"b", L"c"});
        SetInts("ItemAttr", c.attributes);
        SetInts("DelItems", {});
        Refresh();
        SelectRows({0, 1, 2});
        (void)m_list.SetFocus();
        EXPECT_FALSE(Key(WM_KEYUP, VK_DELETE));
        EXPECT_EQ(Read("SelItems"), c.kept);
        EXPECT_EQ(Read("DelItems"), c.deleted);
    }
    // Without the focus the key is not the list's.
    SelectRows({0});
    SetInts("DelItems", {});
    (void)m_dialog.SetFocus();
    (void)Key(WM_KEYUP, VK_DELETE);
    EXPECT_TRUE(Read("DelItems").empty());
}

TEST_F(ItemListTest, ARenameWritesTheItemsTextAtItsIndex) {
    Make(0, true);
    SetTexts({L"pear", L"apple"});
    Refresh();
    ChangeCounter writes;
    writes.Watch(KAM_ParameterBase_ptr(Child("ItemList")));
    ASSERT_TRUE(WinUserRenameListItem(m_list.GetSafeHwnd(), 0, L"Quince"));  // the apple's row
    const KAM_ObjectArray<KAM_WString>& texts = Child("ItemList")->GetWStringListValue();
    ASSERT_EQ(texts.GetCount(), 2);
    EXPECT_EQ(std::wstring(texts[0].c_str()), L"pear");
    EXPECT_EQ(std::wstring(texts[1].c_str()), L"Quince");
    EXPECT_EQ(writes.m_count, 1);
    ASSERT_TRUE(WinUserRenameListItem(m_list.GetSafeHwnd(), 1, nullptr));  // cancelled
    EXPECT_EQ(writes.m_count, 1);
    Child("ItemList")->Unsubscribe(&writes);
}

TEST_F(ItemListTest, ATextOnlyRefreshUpdatesInPlaceAndAnAddedItemRebuildsAndShowsTheLastRow) {
    Make(0);
    SetTexts({L"b", L"a", L"c"});
    Refresh();
    m_list.inserts = m_list.deletes = 0;
    m_list.shown.clear();
    SetTexts({L"z", L"a", L"c"});
    Refresh();
    EXPECT_EQ(m_list.inserts, 0);
    EXPECT_EQ(m_list.deletes, 0);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"a", L"c", L"z"})) << "sorted again";
    EXPECT_EQ(Data(), (std::vector<int>{1, 2, 0}));
    SetTexts({L"z", L"a", L"c", L"b"});
    Refresh();
    EXPECT_EQ(m_list.inserts, 4);
    EXPECT_GE(m_list.deletes, 1);
    ASSERT_FALSE(m_list.shown.empty());
    EXPECT_EQ(m_list.shown.back(), 3) << "the new last row scrolled into view";
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"a", L"b", L"c", L"z"}));
}

TEST_F(ItemListTest, BitmapsOnlyForAFullResourceListGreyedByTheirAttribute) {
    Make(1);
    SetTexts({L"white", L"grey white", L"grey red"});
    SetInts("ItemRsc", {kWhiteBitmap, kWhiteBitmap});
    Refresh();
    EXPECT_EQ(m_list.GetImages().GetImageCount(), 0) << "a shorter resource list gives no bitmaps";
    SetTexts({L"a", L"b"});
    Refresh();
    SetTexts({L"white", L"grey white", L"grey red"});
    SetInts("ItemRsc", {kWhiteBitmap, kWhiteBitmap, kRedBitmap});
    SetInts("ItemAttr", {0, 1, 1});
    Refresh();
    ASSERT_EQ(m_list.GetImages().GetImageCount(), 3);
    // Rows sort to "grey red", "grey white", "white"; each row's image is its item's.
    const COLORREF expected[] = {RGB(76, 76, 76), RGB(254, 254, 254), RGB(255, 255, 255)};
    for (int r = 0; r < 3; ++r) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = r;
        (void)m_list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::vector<COLORREF> pixels;
        ASSERT_TRUE(WinImageListPixels(m_list.GetImages(), item.iImage, pixels)) << r;
        const COLORREF p = pixels[0];
        EXPECT_EQ(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF), expected[r]) << r;
    }
}

TEST_F(ItemListTest, ADoubleClickTogglesOnlyAnEnabledFlagAndCtrlASelectsAllSilently) {
    Make(0);
    SetTexts({L"a", L"b", L"c"});
    Refresh();
    const bool before = Child("ItemDblClick")->GetBoolValue();
    ASSERT_TRUE(WinUserDoubleClickListItem(m_list.GetSafeHwnd(), 1));
    EXPECT_NE(Child("ItemDblClick")->GetBoolValue(), before);
    EXPECT_EQ(Read("SelItems"), std::vector<int>{1});
    Child("ItemDblClick")->GetAttributes().m_enabled = false;
    ASSERT_TRUE(WinUserDoubleClickListItem(m_list.GetSafeHwnd(), 2));
    EXPECT_NE(Child("ItemDblClick")->GetBoolValue(), before) << "disabled: not toggled back";
    EXPECT_EQ(Read("SelItems"), std::vector<int>{2}) << "the selection is written all the same";

    auto charNotes = [&] { return std::count(m_dialog.codes.begin(), m_dialog.codes.end(), WM_CHAR); };
    EXPECT_TRUE(Key(WM_CHAR, 1));
    EXPECT_EQ(m_list.GetSelectedCount(), 3u);
    EXPECT_EQ(charNotes(), 0) << "Ctrl+A sends no character";
    EXPECT_FALSE(Key(WM_CHAR, 'x'));
    EXPECT_EQ(charNotes(), 1);
}

}  // namespace
