// List views: LVN_ITEMCHANGED on every state change (programmatic and by clicks), indices -1 and
// count, owner data, the sort callback, label edits, columns and image lists.
#include "platform/windows/user/win_list_view.h"

#include <gtest/gtest.h>

#include "tests/platform/windows/user/window_log.h"

using namespace kam_test;

namespace {

struct ListFixture {
    HWND dialog = MakeLoggingWindow(L"Dialog");
    HWND list = nullptr;
    explicit ListFixture(DWORD style) { list = MakeChild(dialog, WC_LISTVIEWW, style, 1001, L"", 0, 0, 200, 18 * 6); }
    ~ListFixture() { DestroyWindow(dialog); }

    int Add(const wchar_t* text, LPARAM data, int at = 1000) const {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = data;
        return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    LRESULT SetState(int index, UINT state, UINT mask) const {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        return SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    std::wstring Text(int index, int sub = 0) const {
        wchar_t buffer[64] = L"?";
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
};

// NMLISTVIEW records do not outlive the send, so the parent copies what it needs as they come.
std::vector<std::tuple<int, UINT, UINT, LPARAM>> g_changes;
std::vector<std::pair<UINT, int>> g_notes;
LRESULT g_end_edit_answer = TRUE;
WNDPROC g_base = nullptr;
LRESULT CALLBACK CopyingProcedure(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->code == LVN_ITEMCHANGED) {
            const NMLISTVIEW* n = reinterpret_cast<const NMLISTVIEW*>(l);
            g_changes.emplace_back(n->iItem, n->uOldState, n->uNewState, n->lParam);
        } else if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) {
            g_notes.emplace_back(hdr->code, reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem);
        } else if (hdr->code == LVN_COLUMNCLICK) {
            g_notes.emplace_back(hdr->code, reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem);
        } else if (hdr->code == LVN_ENDLABELEDITW) {
            const NMLVDISPINFOW* d = reinterpret_cast<const NMLVDISPINFOW*>(l);
            g_notes.emplace_back(hdr->code, d->item.pszText ? static_cast<int>(wcslen(d->item.pszText)) : -1);
            return g_end_edit_answer;
        } else {
            g_notes.emplace_back(hdr->code, 0);
        }
        return 0;
    }
    return CallWindowProcW(g_base, h, m, w, l);
}

void Watch(HWND dialog) {
    g_changes.clear();
    g_notes.clear();
    g_end_edit_answer = TRUE;
    g_base = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CopyingProcedure)));
}

}  // namespace

TEST(WinListView, EveryStateChangeNotifiesOnce) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    Watch(f.dialog);
    for (int k = 0; k < 4; ++k) f.Add(L"row", 100 + k);
    using C = std::tuple<int, UINT, UINT, LPARAM>;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<C> changes;
    };
    const Case cases[] = {
        {"select one", [&] { f.SetState(1, LVIS_SELECTED, LVIS_SELECTED); }, {C{1, 0, LVIS_SELECTED, 101}}},
        {"the same again says nothing", [&] { f.SetState(1, LVIS_SELECTED, LVIS_SELECTED); }, {}},
        {"a bit outside the mask is kept",
         [&] { f.SetState(1, LVIS_CUT | 0, LVIS_CUT); },
         {C{1, LVIS_SELECTED, LVIS_SELECTED | LVIS_CUT, 101}}},
        {"all with -1: only the ones that change",
         [&] { f.SetState(-1, LVIS_SELECTED, LVIS_SELECTED); },
         {C{0, 0, 2, 100}, C{2, 0, 2, 102}, C{3, 0, 2, 103}}},
        {"click deselects the others, then selects and focuses its row, then NM_CLICK",
         [&] { WinUserClickListItem(f.list, 2, false); },
         {C{0, 2, 0, 100}, C{1, 6, 4, 101}, C{3, 2, 0, 103}, C{2, 2, 3, 102}}},
        {"control-click adds", [&] { WinUserClickListItem(f.list, 0, true); }, {C{0, 0, 3, 100}}},
        {"click on the empty area deselects",
         [&] { WinUserClickListItem(f.list, -1, false); },
         {C{0, 3, 0, 100}, C{2, 3, 0, 102}}},
        {"index -1 of GETITEMSTATE, count and past it",
         [&] {
             EXPECT_EQ(SendMessageW(f.list, LVM_GETITEMSTATE, static_cast<WPARAM>(-1), LVIS_SELECTED), 0);
             EXPECT_FALSE(f.SetState(4, LVIS_SELECTED, LVIS_SELECTED));
             EXPECT_FALSE(f.SetState(-2, LVIS_SELECTED, LVIS_SELECTED));
             EXPECT_FALSE(SendMessageW(f.list, LVM_DELETEITEM, 4, 0));
             EXPECT_FALSE(SendMessageW(f.list, LVM_DELETEITEM, static_cast<WPARAM>(-1), 0));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_changes.clear();
        c.act();
        EXPECT_EQ(g_changes, c.changes);
    }
    EXPECT_EQ(g_notes, (std::vector<std::pair<UINT, int>>{{NM_CLICK, 2}, {NM_CLICK, 0}, {NM_CLICK, -1}}));
    EXPECT_EQ(SendMessageW(f.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    f.SetState(3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(f.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    EXPECT_EQ(SendMessageW(f.list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST(WinListView, SingleSelectionAndOwnerData) {
    ListFixture single(LVS_REPORT | LVS_SINGLESEL);
    Watch(single.dialog);
    single.Add(L"a", 1);
    single.Add(L"b", 2);
    single.SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    g_changes.clear();
    single.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    using C = std::tuple<int, UINT, UINT, LPARAM>;
    EXPECT_EQ(g_changes, (std::vector<C>{C{0, 2, 0, 1}, C{1, 0, 2, 2}}));

    ListFixture owner(LVS_REPORT | LVS_OWNERDATA);
    Watch(owner.dialog);
    EXPECT_EQ(owner.Add(L"refused", 0), -1) << "owner data holds no items of its own";
    EXPECT_TRUE(SendMessageW(owner.list, LVM_SETITEMCOUNT, 50000, 0));
    EXPECT_FALSE(SendMessageW(owner.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(kMaxOwnerDataItems) + 1, 0));
    EXPECT_EQ(SendMessageW(owner.list, LVM_GETITEMCOUNT, 0, 0), 50000);
    owner.SetState(49999, LVIS_SELECTED, LVIS_SELECTED);
    owner.SetState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(g_changes, (std::vector<C>{C{49999, 0, 2, 0}, C{-1, 0, 0, 0}})) << "deselecting all is one notification";
    EXPECT_EQ(SendMessageW(owner.list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(owner.list, LVM_GETITEMSTATE, 50000, LVIS_SELECTED), 0);
    EXPECT_EQ(SendMessageW(owner.list, LVM_GETCOUNTPERPAGE, 0, 0), 5) << "six rows high, one of them the header";
}

TEST(WinListView, SortColumnsLabelEditsAndImages) {
    ListFixture f(LVS_REPORT | LVS_EDITLABELS);
    Watch(f.dialog);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 40, const_cast<LPWSTR>(L"Name"), 0, 0};
    EXPECT_EQ(SendMessageW(f.list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    column.pszText = const_cast<LPWSTR>(L"Value");
    EXPECT_EQ(SendMessageW(f.list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(f.list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0),
              2);
    for (const auto& [text, data] : std::vector<std::pair<const wchar_t*, LPARAM>>{{L"c", 3}, {L"a", 1}, {L"b", 2}}) {
        const int at = f.Add(text, data);
        LVITEMW sub{};
        sub.iSubItem = 1;
        const std::wstring value = std::wstring(L"v") + text;
        sub.pszText = const_cast<LPWSTR>(value.c_str());
        SendMessageW(f.list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    }
    // Descending by item data through the callback; sub-items travel with their rows.
    static int calls = 0;
    calls = 0;
    ASSERT_TRUE(SendMessageW(f.list, LVM_SORTITEMS, 7, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM sort) {
                                 ++calls;
                                 EXPECT_EQ(sort, 7);
                                 return static_cast<int>(b - a);
                             })));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(f.Text(0), L"c");
    EXPECT_EQ(f.Text(0, 1), L"vc");
    EXPECT_EQ(f.Text(2), L"a");
    EXPECT_EQ(f.Text(2, 1), L"va");
    // Auto width: the widest text of the column, header included for the header mode.
    ASSERT_TRUE(SendMessageW(f.list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
    EXPECT_EQ(SendMessageW(f.list, LVM_GETCOLUMNWIDTH, 0, 0), 1 * WinTextCharacterWidth(-11) + 12);
    ASSERT_TRUE(SendMessageW(f.list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER));
    EXPECT_EQ(SendMessageW(f.list, LVM_GETCOLUMNWIDTH, 1, 0), 200 - SendMessageW(f.list, LVM_GETCOLUMNWIDTH, 0, 0))
        << "the last column fills the list";
    EXPECT_FALSE(SendMessageW(f.list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE));
    ASSERT_TRUE(WinUserClickListColumn(f.list, 1));
    // Renames: kept when the parent accepts, not when it refuses or the edit is cancelled.
    g_notes.clear();
    ASSERT_TRUE(WinUserRenameListItem(f.list, 1, L"beta"));
    EXPECT_EQ(f.Text(1), L"beta");
    g_end_edit_answer = FALSE;
    ASSERT_TRUE(WinUserRenameListItem(f.list, 1, L"gamma"));
    EXPECT_EQ(f.Text(1), L"beta");
    g_end_edit_answer = TRUE;
    ASSERT_TRUE(WinUserRenameListItem(f.list, 1, nullptr));
    EXPECT_EQ(f.Text(1), L"beta");
    EXPECT_FALSE(WinUserRenameListItem(f.list, 3, L"x")) << "index = count";
    EXPECT_EQ(g_notes, (std::vector<std::pair<UINT, int>>{{LVN_BEGINLABELEDITW, 0},
                                                          {LVN_ENDLABELEDITW, 4},
                                                          {LVN_BEGINLABELEDITW, 0},
                                                          {LVN_ENDLABELEDITW, 5},
                                                          {LVN_BEGINLABELEDITW, 0},
                                                          {LVN_ENDLABELEDITW, -1}}));
    // Image lists copy the bitmaps' pixels, one image per cx columns.
    const HIMAGELIST images = ImageList_Create(2, 2, ILC_COLOR24, 0, 1);
    const HBITMAP strip = CreateBitmap(4, 2, 1, 32, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, strip);
    SetPixel(dc, 0, 0, RGB(10, 20, 30));
    SetPixel(dc, 3, 1, RGB(40, 50, 60));
    EXPECT_EQ(ImageList_Add(images, strip, nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    std::vector<COLORREF> pixels;
    ASSERT_TRUE(WinImageListPixels(images, 0, pixels));
    EXPECT_EQ(pixels, (std::vector<COLORREF>{RGB(10, 20, 30), 0, 0, 0}));
    ASSERT_TRUE(WinImageListPixels(images, 1, pixels));
    EXPECT_EQ(pixels, (std::vector<COLORREF>{0, 0, 0, RGB(40, 50, 60)}));
    const HBITMAP tall = CreateBitmap(2, 3, 1, 32, nullptr);
    EXPECT_EQ(ImageList_Add(images, tall, nullptr), -1) << "another height";
    EXPECT_EQ(ImageList_Add(images, nullptr, nullptr), -1);
    EXPECT_EQ(SendMessageW(f.list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(f.list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), images);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(strip);
    DeleteObject(tall);
    ImageList_Destroy(images);
}
