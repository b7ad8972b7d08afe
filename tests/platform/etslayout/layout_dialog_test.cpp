// ETSLayoutDialog: a fixture dialog laid out after initialisation and resized (order, containment,
// minimums, growth, WM_SIZE exactly to the windows whose size changed, windows not given left alone),
// and its placement kept under its title in the application profile (a wrong-length value ignored).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "platform/etslayout/layout_dialog.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/user/win_window.h"

namespace {

constexpr UINT kSizing = 119, kFixed = 120;
constexpr int kGroup = 200, kEdit = 201, kCheck = 202, kList = 203, kLabel = 204;

std::map<int, int> g_sizes;  // control id -> WM_SIZE received

// Counts the WM_SIZE a control gets.
class SizeCounter : public CWnd {
public:
    void OnSize(UINT type, int cx, int cy) {
        ++g_sizes[GetDlgCtrlID()];
        CWnd::OnSize(type, cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SizeCounter, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

// The fixture: on the left a group (an edit that stretches, a check box) over a list that grows;
// on the right a column with a growing gap and OK and Cancel at the bottom. The label is not given.
class FixtureDialog : public ETSLayoutDialog {
public:
    explicit FixtureDialog(UINT id) : ETSLayoutDialog(id) {}
    SizeCounter counters[7];

    BOOL OnInitDialog() override {
        const int ids[] = {kGroup, kEdit, kCheck, kList, kLabel, IDOK, IDCANCEL};
        for (int k = 0; k < 7; ++k) EXPECT_TRUE(counters[k].SubclassDlgItem(static_cast<UINT>(ids[k]), this));
        ETSLayoutPane& root = CreateRoot(ETSLayoutOrientation::Horizontal);
        ETSLayoutPane& left = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW);
        ETSLayoutPane& group = left.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 0);
        EXPECT_TRUE(SetGroupFrame(group, GetDlgItem(kGroup)));
        EXPECT_TRUE(AddItem(group, kEdit, ETS_GROW_HORZ, CSize(60, 0)));
        group.AddGap(4);
        EXPECT_TRUE(AddItem(group, kCheck, ETS_NORESIZE, CSize(80, 16)));
        left.AddGap(8);
        EXPECT_TRUE(AddItem(left, kList, ETS_GROW, CSize(0, 0), CSize(120, 60)));
        ETSLayoutPane& right = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_VERT);
        right.AddGrowingGap();
        EXPECT_TRUE(AddItem(right, IDOK));
        right.AddGap(4);
        EXPECT_TRUE(AddItem(right, IDCANCEL));
        EXPECT_FALSE(AddItem(right, 999)) << "no such control";
        return ETSLayoutDialog::OnInitDialog();
    }
};

CRect ChildRect(CWnd& dialog, int id) {
    CRect r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}

bool Inside(const CRect& r, const CRect& in) {
    return r.left >= in.left && r.top >= in.top && r.right <= in.right && r.bottom <= in.bottom;
}

class LayoutDialogTest : public ::testing::Test {
protected:
    LayoutDialogTest() : m_guard(&m_module), m_app(L"LayoutTest") {
        for (UINT id : {kSizing, kFixed}) {
            const DWORD style = WS_POPUP | WS_CAPTION | (id == kSizing ? WS_THICKFRAME : 0);
            EXPECT_TRUE(m_module.RegisterDialogTemplate(id, id == kSizing ? L"Sizing Fixture" : L"Fixed Fixture", style,
                                                        10, 10, 200, 120));
            EXPECT_TRUE(
                m_module.AddDialogItem(id, L"Button", L"Options", kGroup, WS_VISIBLE | BS_GROUPBOX, 0, 0, 10, 10));
            EXPECT_TRUE(m_module.AddDialogItem(id, L"Edit", L"", kEdit, WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 14));
            EXPECT_TRUE(
                m_module.AddDialogItem(id, L"Button", L"Check", kCheck, WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 40, 10));
            EXPECT_TRUE(m_module.AddDialogItem(id, L"Static", L"list", kList, WS_VISIBLE, 0, 0, 10, 10));
            EXPECT_TRUE(m_module.AddDialogItem(id, L"Static", L"not laid out", kLabel, WS_VISIBLE, 150, 100, 40, 8));
            EXPECT_TRUE(
                m_module.AddDialogItem(id, L"Button", L"OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 50, 14));
            EXPECT_TRUE(m_module.AddDialogItem(id, L"Button", L"Cancel", IDCANCEL, WS_VISIBLE, 0, 0, 50, 14));
        }
        // A folder of this test's own: ctest runs the tests of this program side by side, and one
        // test's fresh start would delete another's stored placement.
        m_folder = ::testing::TempDir() + "layout_dialog_test_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid());
        std::filesystem::create_directories(m_folder);
        m_profile = std::wstring(m_folder.begin(), m_folder.end()) + L"/layout.ini";
        std::filesystem::remove(m_folder + "/layout.ini");
        m_app.m_pszProfileName = m_profile.c_str();
        g_sizes.clear();
    }
    ~LayoutDialogTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string m_folder;
    AFX_MODULE_STATE m_module{L"layout fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    std::wstring m_profile;
};

TEST_F(LayoutDialogTest, ResizingGrowsTheGrowersSendsWmSizeToResizedWindowsAndLeavesOthersAlone) {
    FixtureDialog dialog(kSizing);
    ASSERT_TRUE(dialog.Create(kSizing));
    const CRect label_before = ChildRect(dialog, kLabel);
    const CSize minimum = dialog.GetMinimumClientSize();
    CRect window;
    dialog.GetWindowRect(&window);

    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {{"grown", 90, 45},
                          {"grown in width only", 130, 45},
                          {"shrunk below the minimum", -1000, -1000},
                          {"back", 0, 0}};
    std::map<int, CRect> before;
    for (int id : {kGroup, kEdit, kCheck, kList, IDOK, IDCANCEL}) before[id] = ChildRect(dialog, id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_sizes.clear();
        dialog.MoveWindow(window.left, window.top, window.Width() + c.dx, window.Height() + c.dy);
        CRect client;
        dialog.GetClientRect(&client);
        std::map<int, CRect> now;
        for (int id : {kGroup, kEdit, kCheck, kList, IDOK, IDCANCEL}) now[id] = ChildRect(dialog, id);

        // Containment, order and minimums.
        const bool roomy = client.Width() >= minimum.cx && client.Height() >= minimum.cy;
        for (const auto& [id, r] : now)
            if (roomy) EXPECT_TRUE(Inside(r, client)) << id;
        EXPECT_TRUE(Inside(now[kEdit], now[kGroup]));
        EXPECT_TRUE(Inside(now[kCheck], now[kGroup]));
        EXPECT_LE(now[kEdit].bottom + 4, now[kCheck].top + 0);
        EXPECT_LE(now[kGroup].bottom + 8, now[kList].top);
        EXPECT_LE(now[kList].right, now[IDOK].left);
        EXPECT_EQ(now[IDOK].bottom + 4, now[IDCANCEL].top);
        EXPECT_GE(now[kList].Width(), 120);
        EXPECT_GE(now[kList].Height(), 60);
        EXPECT_EQ(now[kCheck].Width(), 80);
        EXPECT_EQ(now[kCheck].Height(), 16);
        EXPECT_EQ(now[IDOK].Width(), before[IDOK].Width()) << "fixed items keep their size";
        EXPECT_EQ(now[IDOK].Height(), before[IDOK].Height());
        if (roomy) {
            EXPECT_EQ(now[IDCANCEL].bottom, client.bottom - kETSDefaultBorder)
                << "the growing gap puts the buttons at the bottom";
            EXPECT_EQ(now[kList].bottom, client.bottom - kETSDefaultBorder);
        }
        // WM_SIZE went exactly to the windows whose size changed, once each.
        for (const auto& [id, r] : now) {
            const bool same = r.Width() == before[id].Width() && r.Height() == before[id].Height();
            const int expected = same ? 0 : 1;
            EXPECT_EQ(g_sizes[id], expected) << "control " << id;
        }
        EXPECT_EQ(g_sizes[kLabel], 0);
        EXPECT_EQ(ChildRect(dialog, kLabel), label_before) << "a window not given is never touched";
        before = now;
    }
    dialog.DestroyWindow();
}

TEST_F(LayoutDialogTest, PlacementIsKeptUnderTheTitleAndAWrongLengthIsIgnored) {
    CRect template_rect;
    {
        FixtureDialog first(kSizing);
        ASSERT_TRUE(first.Create(kSizing));
        first.GetWindowRect(&template_rect);
        first.MoveWindow(30, 40, template_rect.Width() + 50, template_rect.Height() + 20);
        first.OnCancel();
        EXPECT_FALSE(first.IsWindowVisible());
        first.DestroyWindow();
    }
    std::vector<BYTE> stored;
    ASSERT_TRUE(m_app.GetProfileBinary(L"Sizing Fixture", kETSPlacementEntry, stored));
    EXPECT_EQ(stored.size(), sizeof(WINDOWPLACEMENT));
    {
        FixtureDialog second(kSizing);
        ASSERT_TRUE(second.Create(kSizing));
        CRect r;
        second.GetWindowRect(&r);
        EXPECT_EQ(r, CRect(30, 40, 30 + template_rect.Width() + 50, 40 + template_rect.Height() + 20));
        CRect client;
        second.GetClientRect(&client);
        EXPECT_EQ(ChildRect(second, IDCANCEL).bottom, client.bottom - kETSDefaultBorder)
            << "laid out at the restored size";
        second.DestroyWindow();
    }
    // A dialog without a sizing frame takes the stored position with its own size.
    WINDOWPLACEMENT p{};
    std::memcpy(&p, stored.data(), sizeof p);
    ASSERT_TRUE(m_app.WriteProfileBinary(L"Fixed Fixture", kETSPlacementEntry, stored.data(),
                                         static_cast<UINT>(stored.size())));
    {
        FixtureDialog fixed(kFixed);
        ASSERT_TRUE(fixed.Create(kFixed));
        CRect r;
        fixed.GetWindowRect(&r);
        EXPECT_EQ(r.TopLeft(), CPoint(30, 40));
        EXPECT_EQ(r.Width(), template_rect.Width());
        EXPECT_EQ(r.Height(), template_rect.Height());
        fixed.DestroyWindow();
    }
    // Values that are not a whole placement are ignored: the template's position stands.
    std::vector<BYTE> shorter(stored.begin(), stored.end() - 4);
    WINDOWPLACEMENT wrong_length = p;
    wrong_length.length = sizeof p + 1;
    WINDOWPLACEMENT empty_rect = p;
    empty_rect.rcNormalPosition.right = empty_rect.rcNormalPosition.left;
    const std::vector<std::vector<BYTE>> bad = {
        shorter,
        std::vector<BYTE>(reinterpret_cast<BYTE*>(&wrong_length), reinterpret_cast<BYTE*>(&wrong_length) + sizeof p),
        std::vector<BYTE>(reinterpret_cast<BYTE*>(&empty_rect), reinterpret_cast<BYTE*>(&empty_rect) + sizeof p),
    };
    for (const std::vector<BYTE>& value : bad) {
        ASSERT_TRUE(m_app.WriteProfileBinary(L"Sizing Fixture", kETSPlacementEntry, value.data(),
                                             static_cast<UINT>(value.size())));
        FixtureDialog dialog(kSizing);
        ASSERT_TRUE(dialog.Create(kSizing));
        CRect r;
        dialog.GetWindowRect(&r);
        EXPECT_EQ(r, template_rect);
        dialog.DestroyWindow();
    }
}

}  // namespace
