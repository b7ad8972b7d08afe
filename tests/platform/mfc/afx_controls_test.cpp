// The control, menu and GDI wrappers: each drives its control's contract (notifications in order,
// clamps, sorted indices, tooltips), controls made through them reach their class's reflected
// entries, and each wrapper frees exactly the handles it owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afx_common_controls.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_gdi.h"
#include "platform/mfc/afx_list_ctrl.h"
#include "platform/mfc/afx_menu.h"
#include "platform/windows/user/win_user_input.h"

namespace {

std::vector<std::string> g_log;

// A parent that logs the notifications its children send it.
class Parent : public CWnd {
public:
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        g_log.push_back("command " + std::to_string(HIWORD(w)) + " from " + std::to_string(LOWORD(w)));
        return CWnd::OnCommand(w, l);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        g_log.push_back("notify " + std::to_string(static_cast<int>(reinterpret_cast<NMHDR*>(l)->code)) + " from " +
                        std::to_string(w));
        return CWnd::OnNotify(w, l, r);
    }
};

// A check box class that sees its own click through reflection, after the toggle.
class ReflectingCheck : public CButton {
public:
    void OnClicked() { g_log.push_back("reflected, check " + std::to_string(GetCheck())); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingCheck, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

struct ControlsTest : testing::Test {
    Parent parent;
    void SetUp() override {
        g_log.clear();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
};

TEST_F(ControlsTest, ButtonsEditsAndCombosKeepTheirContractsThroughTheWrappers) {
    ReflectingCheck check;
    ASSERT_TRUE(check.Create(L"Check", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(0, 0, 80, 16), &parent, 11));
    EXPECT_TRUE(check.GetStyle() & WS_CHILD) << "Create makes a child";
    EXPECT_EQ(check.GetDlgCtrlID(), 11);
    ASSERT_TRUE(WinUserClick(check.m_hWnd));
    // The parent's override comes first; the reflected handler then sees the toggled state.
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 0 from 11", "reflected, check 1"}));
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(g_log.size(), 2u) << "SetCheck is silent";

    g_log.clear();
    CEdit edit;
    ASSERT_TRUE(edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, CRect(0, 20, 80, 40), &parent, 12));
    edit.SetWindowText(L"12.5");
    edit.SetWindowText(L"12.5");
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 768 from 12", "command 768 from 12"}))
        << "one EN_CHANGE per text set";
    edit.SetSel(0, -1);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    edit.ReplaceSel(L"7");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"7");

    g_log.clear();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(0, 50, 100, 150), &parent, 13));
    EXPECT_EQ(combo.AddString(L"mm"), 0);
    EXPECT_EQ(combo.AddString(L"Inch"), 0) << "sorted without regard to case";
    EXPECT_EQ(combo.AddString(L"cm"), 0);
    EXPECT_EQ(combo.AddString(L"Metre"), 2);
    EXPECT_EQ(combo.GetCount(), 4);
    EXPECT_NE(combo.SetItemData(2, 42), CB_ERR);
    EXPECT_EQ(combo.GetItemData(2), 42u);
    EXPECT_EQ(combo.SelectString(-1, L"ME"), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    CString item;
    combo.GetLBText(3, item);
    EXPECT_EQ(item, L"mm");
    combo.GetLBText(9, item);
    EXPECT_EQ(item, L"");
    EXPECT_EQ(combo.FindStringExact(-1, L"inch"), 1);
    EXPECT_EQ(combo.SelectString(-1, L"yard"), CB_ERR);
    EXPECT_TRUE(g_log.empty()) << "programmatic selection is silent";
    ASSERT_TRUE(WinUserPickComboItem(combo.m_hWnd, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 1 from 13", "command 9 from 13"}))
        << "CBN_SELCHANGE, then CBN_SELENDOK";
}

TEST_F(ControlsTest, RangeControlsClampAndTooltipsKeepOneTextPerTool) {
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_BOTH | TBS_NOTICKS | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 21));
    slider.SetRange(0, 1000);
    struct Case {
        int set, got;
    };
    for (const Case c : {Case{500, 500}, Case{1200, 1000}, Case{-3, 0}}) {
        slider.SetPos(c.set);
        EXPECT_EQ(slider.GetPos(), c.got) << c.set;
    }
    int lo = -1, hi = -1;
    slider.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 22));
    EXPECT_EQ(slider.SetBuddy(&buddy, FALSE), nullptr);
    EXPECT_EQ(slider.GetBuddy(FALSE), &buddy) << "a permanent CWnd comes back as itself";

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE, CRect(0, 0, 12, 20), &parent, 23));
    spin.SetRange32(0, 1000);
    EXPECT_EQ(spin.SetPos32(2000), 0);
    EXPECT_EQ(spin.GetPos32(), 1000);
    spin.GetRange32(lo, hi);
    EXPECT_EQ(hi, 1000);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(PBS_SMOOTH | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 24));
    progress.SetRange32(0, 1000);
    EXPECT_EQ(progress.SetPos(250), 0);
    EXPECT_EQ(progress.SetPos(5000), 250) << "answers the previous position";
    EXPECT_EQ(progress.GetPos(), 1000);
    progress.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&parent, TTS_ALWAYSTIP));
    ASSERT_TRUE(tips.AddTool(&slider, L"Min: 0   Max: 1000   Step: 1"));
    ASSERT_TRUE(tips.AddTool(&spin, L"first"));
    ASSERT_TRUE(tips.AddTool(&spin, L"second"));
    ASSERT_TRUE(tips.AddTool(&buddy, L"a part", CRect(0, 0, 5, 5), 1));
    EXPECT_EQ(tips.GetToolCount(), 3) << "a second tool of one window replaces the first";
    CString text;
    tips.GetText(text, &slider);
    EXPECT_EQ(text, L"Min: 0   Max: 1000   Step: 1");
    tips.GetText(text, &spin);
    EXPECT_EQ(text, L"second");
    tips.GetText(text, &buddy, 1);
    EXPECT_EQ(text, L"a part");
    tips.UpdateTipText(L"changed", &slider);
    tips.GetText(text, &slider);
    EXPECT_EQ(text, L"changed");
    tips.DelTool(&slider);
    EXPECT_EQ(tips.GetToolCount(), 2);
    EXPECT_FALSE(tips.AddTool(nullptr, L"x"));
}

TEST_F(ControlsTest, ListsTheirHeaderAndImageLists) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_SHOWSELALWAYS | WS_VISIBLE, CRect(0, 0, 200, 18 * 5), &parent, 31));
    EXPECT_EQ(list.InsertColumn(0, L"Name", 0, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Value", 0, 60), 1);
    EXPECT_EQ(list.InsertItem(0, L"a"), 0);
    EXPECT_EQ(list.InsertItem(1, L"b"), 1);
    const std::wstring long_text(700, L'x');
    EXPECT_TRUE(list.SetItemText(1, 1, long_text.c_str()));
    EXPECT_EQ(std::wstring(list.GetItemText(1, 1).GetString()), long_text) << "a text longer than the first buffer";
    EXPECT_EQ(list.GetItemText(0, 1), L"");
    EXPECT_TRUE(list.SetItemData(1, 77));
    EXPECT_EQ(list.GetItemData(1), 77u);
    g_log.clear();
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify -101 from 31"})) << "a programmatic change notifies";
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetCountPerPage(), 4) << "18-px rows below an 18-px header";

    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header, list.GetHeaderCtrl());
    EXPECT_EQ(header->GetItemCount(), 2);
    EXPECT_EQ(header->GetHeight(), kListRowHeight);
    for (int direction : {1, -1, 0}) {
        ASSERT_TRUE(header->SetSortArrow(1, direction));
        EXPECT_EQ(header->GetSortArrow(1), direction);
        EXPECT_EQ(header->GetSortArrow(0), 0);
    }
    EXPECT_FALSE(header->SetSortArrow(5, 1));

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 0, 1));
    EXPECT_FALSE(images.Create(16, 16, ILC_COLOR24, 0, 1)) << "one list per object";
    CBitmap two, wrong;
    ASSERT_TRUE(two.CreateBitmap(32, 16, 1, 32, nullptr));
    ASSERT_TRUE(wrong.CreateBitmap(16, 10, 1, 32, nullptr));
    EXPECT_EQ(images.Add(two, nullptr), 0);
    EXPECT_EQ(images.Add(wrong, nullptr), -1) << "another height is refused";
    EXPECT_EQ(images.GetImageCount(), 2);
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.GetSafeHandle());
}

TEST_F(ControlsTest, MenusAndGdiObjectsFreeExactlyWhatTheyOwn) {
    const int menus = WinLiveMenuCount();
    HMENU kept = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu());
        CMenu sub;
        ASSERT_TRUE(sub.CreatePopupMenu());
        ASSERT_TRUE(sub.AppendMenu(MF_STRING, 7, L"&Angle"));
        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), L"Shape"));
        ASSERT_TRUE(menu.AppendMenu(MF_STRING | MF_GRAYED, 8, L"Off"));
        CMenu* temporary = menu.GetSubMenu(0);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->GetMenuItemID(0), 7u);
        EXPECT_EQ(menu.GetSubMenu(1), nullptr);
        EXPECT_EQ(menu.GetMenuState(8, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        EXPECT_EQ(WinLiveMenuCount(), menus + 2);
        CMenu other;
        ASSERT_TRUE(other.CreatePopupMenu());
        kept = other.Detach();
    }
    EXPECT_EQ(WinLiveMenuCount(), menus + 1) << "the menu and its submenu went, the detached one stayed";
    {
        CMenu attached;
        ASSERT_TRUE(attached.Attach(kept));
    }
    EXPECT_EQ(WinLiveMenuCount(), menus);

    const int objects = WinLiveGdiObjectCount(), fonts = WinLiveFontCount(), dcs = WinLiveDeviceContextCount();
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBitmap(4, 3, 1, 32, nullptr));
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
        CBrush stock;
        ASSERT_TRUE(stock.CreateStockObject(NULL_BRUSH));
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(90, L"Tahoma"));
        LOGFONTW log{};
        ASSERT_GT(font.GetLogFont(&log), 0);
        EXPECT_EQ(log.lfHeight, -12) << "9 points at 96 dpi";
        EXPECT_EQ(std::wstring(log.lfFaceName), L"Tahoma");
        BITMAP info{};
        ASSERT_GT(bitmap.GetBitmap(&info), 0);
        EXPECT_EQ(info.bmWidth, 4);

        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        const HGDIOBJ old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(1, 1, 2, 1, RGB(200, 10, 20));
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(200, 10, 20));
        EXPECT_EQ(dc.GetPixel(2, 1), RGB(200, 10, 20));
        EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetTextExtent(L"Test", 4).cx, 4 * WinTextCharacterWidth(16))
            << "the system font without a selection";
        dc.SelectObject(old);

        CClientDC client(&parent);
        EXPECT_NE(client.m_hDC, nullptr);
        EXPECT_EQ(WinLiveDeviceContextCount(), dcs + 2);
    }
    EXPECT_EQ(WinLiveGdiObjectCount(), objects);
    EXPECT_EQ(WinLiveFontCount(), fonts);
    EXPECT_EQ(WinLiveDeviceContextCount(), dcs);
}

}  // namespace
