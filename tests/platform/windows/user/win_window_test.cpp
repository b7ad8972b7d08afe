// Window records: creation and destruction order, handles, the tree, geometry and WM_SIZE, placement,
// showing with owners, focus order, subclassing.
#include "platform/windows/user/win_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/windows/user/win_menu.h"
#include "tests/platform/windows/user/window_log.h"

using namespace kam_test;

TEST(WinWindow, CreationDestructionAndHandlesNeverReused) {
    const int before = WinLiveWindowCount();
    std::set<HWND> seen;
    for (int round = 0; round < 3; ++round) {
        const HWND top = MakeLoggingWindow();
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(seen.insert(top).second) << "a handle came back";
        EXPECT_TRUE(DestroyWindow(top));
        EXPECT_FALSE(IsWindow(top));
        EXPECT_FALSE(DestroyWindow(top));
    }
    EXPECT_EQ(WinLiveWindowCount(), before);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A child needs a live parent.
    EXPECT_EQ(CreateWindowExW(0, L"button", L"", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(0x123458), nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST(WinWindow, DestroyOrderAndMessagesToDestroyedHandles) {
    // Children are logging windows too, so the order across the family is visible.
    const HWND top = MakeLoggingWindow();
    const HWND child = CreateWindowExW(0, L"KAM_TestLog", L"c", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(5),
                                       nullptr, nullptr);
    const HWND grandchild = CreateWindowExW(0, L"KAM_TestLog", L"g", WS_CHILD, 0, 0, 5, 5, child,
                                            reinterpret_cast<HMENU>(6), nullptr, nullptr);
    const HWND owned = CreateWindowExW(0, L"KAM_TestLog", L"o", WS_POPUP, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    Log().messages.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const LoggedMessage& m : Log().messages)
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.push_back({m.hwnd, m.message});
    const std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY},        {owned, WM_NCDESTROY},  // owned windows go first
        {top, WM_DESTROY},          {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND h : {top, child, grandchild, owned}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x")), 0);
        EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_EQ(GetDlgItem(h, 5), nullptr);
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(GetWindowRect(h, &r));
    }
}

TEST(WinWindow, TreeDirectChildrenAndDescendants) {
    const HWND top = MakeLoggingWindow();
    const HWND group = MakeChild(top, L"Button", BS_GROUPBOX, 10);
    const HWND inner = MakeChild(group, L"Edit", 0, 11);
    const HWND sibling = MakeChild(top, L"Static", 0, 12);
    EXPECT_EQ(GetDlgItem(top, 10), group);
    EXPECT_EQ(GetDlgItem(top, 11), nullptr) << "GetDlgItem sees direct children only";
    EXPECT_EQ(GetDlgItem(group, 11), inner);
    std::vector<HWND> all;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(all, (std::vector<HWND>{group, inner, sibling}));
    EXPECT_EQ(GetParent(inner), group);
    EXPECT_TRUE(IsChild(top, inner));
    EXPECT_FALSE(IsChild(inner, top));
    EXPECT_EQ(GetWindow(top, GW_CHILD), group);
    EXPECT_EQ(GetWindow(group, GW_HWNDNEXT), sibling);
    DestroyWindow(top);
}

// A walk over siblings, forwards and back, while siblings are made and destroyed between its steps:
// every step answers the neighbour in the parent's current order.
TEST(WinWindow, SiblingWalkFollowsTheCurrentOrder) {
    const HWND top = MakeLoggingWindow();
    std::vector<HWND> order;
    for (int k = 0; k < 8; ++k) order.push_back(MakeChild(top, L"Static", 0, 20 + k));
    auto expectNeighbours = [&](HWND h) {
        const auto it = std::find(order.begin(), order.end(), h);
        ASSERT_NE(it, order.end());
        EXPECT_EQ(GetWindow(h, GW_HWNDNEXT), it + 1 == order.end() ? nullptr : *(it + 1));
        EXPECT_EQ(GetWindow(h, GW_HWNDPREV), it == order.begin() ? nullptr : *(it - 1));
    };
    std::vector<HWND> walked;
    for (HWND h = GetWindow(top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) walked.push_back(h);
    EXPECT_EQ(walked, order);

    // The window two steps on goes: the walk from here skips it; an earlier one goes: positions shift.
    const HWND at = order[2];
    DestroyWindow(order[3]);
    order.erase(order.begin() + 3);
    expectNeighbours(at);
    DestroyWindow(order[0]);
    order.erase(order.begin());
    expectNeighbours(at);
    order.push_back(MakeChild(top, L"Static", 0, 40));
    for (HWND h : order) expectNeighbours(h);
    walked.clear();
    for (HWND h = order.back(); h; h = GetWindow(h, GW_HWNDPREV)) walked.insert(walked.begin(), h);
    EXPECT_EQ(walked, order);
    EXPECT_EQ(GetWindow(order.front(), GW_CHILD), nullptr);
    DestroyWindow(top);
}

TEST(WinWindow, GeometryScreenClientAndWmSizeOnEveryChange) {
    const HWND top = MakeLoggingWindow();
    const HWND child = CreateWindowExW(0, L"KAM_TestLog", L"", WS_CHILD | WS_VISIBLE, 30, 40, 100, 50, top,
                                       reinterpret_cast<HMENU>(1), nullptr, nullptr);
    const HWND grandchild = CreateWindowExW(0, L"KAM_TestLog", L"", WS_CHILD | WS_VISIBLE, 5, 6, 10, 10, child,
                                            reinterpret_cast<HMENU>(2), nullptr, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(grandchild, &r));
    EXPECT_EQ(r.left, 100 + 30 + 5);
    EXPECT_EQ(r.top, 50 + 40 + 6);
    POINT p{0, 0};
    ClientToScreen(grandchild, &p);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 46);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{31, 41}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{-1, 5}), nullptr);

    struct Case {
        const char* name;
        int x, y, w, h;
        UINT flags;
        int sizes;
    };
    const Case cases[] = {{"size change", 30, 40, 120, 60, 0, 1},
                          {"same size, moved", 0, 0, 120, 60, 0, 0},
                          {"size only, position kept", 99, 99, 80, 20, SWP_NOMOVE, 1},
                          {"no size", 0, 0, 1, 1, SWP_NOSIZE, 0},
                          {"negative size clamps to 0", 0, 0, -5, -5, SWP_NOMOVE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().messages.clear();
        RECT before{};
        GetWindowRect(child, &before);
        ASSERT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.w, c.h, c.flags | SWP_NOZORDER));
        const std::vector<LoggedMessage> sizes = Log().Of(WM_SIZE);
        ASSERT_EQ(static_cast<int>(sizes.size()), c.sizes);
        RECT client{};
        GetClientRect(child, &client);
        if (c.sizes) {
            EXPECT_EQ(GET_X_LPARAM(sizes[0].lParam), client.right);
            EXPECT_EQ(GET_Y_LPARAM(sizes[0].lParam), client.bottom);
        }
        RECT after{};
        GetWindowRect(child, &after);
        if (c.flags & SWP_NOMOVE) EXPECT_EQ(after.left, before.left);
    }
    DestroyWindow(top);
}

TEST(WinWindow, PlacementRoundTripsAndRefusesAWrongLength) {
    const HWND top = MakeLoggingWindow();
    const HWND child = CreateWindowExW(0, L"KAM_TestLog", L"", WS_CHILD, 30, 40, 100, 50, top,
                                       reinterpret_cast<HMENU>(1), nullptr, nullptr);
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    ASSERT_TRUE(GetWindowPlacement(child, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_HIDE));
    EXPECT_EQ(p.rcNormalPosition.left, 30);
    EXPECT_EQ(p.rcNormalPosition.bottom, 90);
    p.rcNormalPosition = RECT{5, 6, 205, 106};
    p.showCmd = SW_SHOWNORMAL;
    Log().messages.clear();
    ASSERT_TRUE(SetWindowPlacement(child, &p));
    EXPECT_EQ(Log().Of(WM_SIZE).size(), 1u) << "a new size is sent";
    WINDOWPLACEMENT back{};
    back.length = sizeof back;
    ASSERT_TRUE(GetWindowPlacement(child, &back));
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(back.rcNormalPosition.left, 5);
    EXPECT_EQ(back.rcNormalPosition.right, 205);
    EXPECT_EQ(back.rcNormalPosition.bottom, 106);
    // A record of another length changes nothing.
    WINDOWPLACEMENT wrong = p;
    wrong.length = sizeof p - 4;
    wrong.rcNormalPosition = RECT{0, 0, 1, 1};
    EXPECT_FALSE(SetWindowPlacement(child, &wrong));
    EXPECT_FALSE(GetWindowPlacement(child, &wrong));
    RECT r{};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 200);
    DestroyWindow(top);
    EXPECT_FALSE(GetWindowPlacement(child, &back));
    EXPECT_FALSE(SetWindowPlacement(child, &p));
}

TEST(WinWindow, ShowAnswersPreviousVisibilityAndOwnedWindowsFollowTheOwner) {
    const HWND main = MakeLoggingWindow(L"Main");
    const HWND shown = CreateWindowExW(0, L"KAM_TestLog", L"dialog", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, main, nullptr,
                                       nullptr, nullptr);
    const HWND hidden =
        CreateWindowExW(0, L"KAM_TestLog", L"closed", WS_POPUP, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ShowWindow(main, SW_SHOW)) << "was visible";
    EXPECT_FALSE(ShowWindow(hidden, SW_HIDE)) << "was hidden";
    Log().messages.clear();
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_TRUE(IsIconic(main));
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(shown)) << "a window hidden with its owner comes back";
    EXPECT_FALSE(IsWindowVisible(hidden)) << "a window hidden before stays hidden";
    std::vector<LPARAM> statuses;
    for (const LoggedMessage& m : Log().Of(WM_SHOWWINDOW))
        if (m.hwnd == shown) statuses.push_back(m.lParam);
    EXPECT_EQ(statuses, (std::vector<LPARAM>{SW_PARENTCLOSING, SW_PARENTOPENING}));
    // The hidden one is asked too (its procedure may decide), and the default procedure leaves it hidden.
    std::vector<LPARAM> asked;
    for (const LoggedMessage& m : Log().Of(WM_SHOWWINDOW))
        if (m.hwnd == hidden) asked.push_back(m.lParam);
    EXPECT_EQ(asked, (std::vector<LPARAM>{SW_PARENTOPENING}));
    // Visibility of a child includes its parents'.
    const HWND child = MakeChild(shown, L"Static", 0, 3);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(shown, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    DestroyWindow(main);
}

TEST(WinWindow, FocusKillsBeforeItSetsAndAnEditNotifiesItsParent) {
    const HWND top = MakeLoggingWindow();
    const HWND a = CreateWindowExW(0, L"KAM_TestLog", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top,
                                   reinterpret_cast<HMENU>(1), nullptr, nullptr);
    const HWND edit = MakeChild(top, L"Edit", 0, 2);
    EXPECT_EQ(SetFocus(a), nullptr);
    Log().messages.clear();
    EXPECT_EQ(SetFocus(edit), a);
    SetFocus(a);
    // a loses focus (KILL with the new window), edit gains it; then edit loses it and tells its parent.
    std::vector<std::pair<HWND, UINT>> seen;
    for (const LoggedMessage& m : Log().messages)
        if (m.message == WM_KILLFOCUS || m.message == WM_SETFOCUS || m.message == WM_COMMAND)
            seen.push_back({m.hwnd, m.message == WM_COMMAND ? m.code : m.message});
    const std::vector<std::pair<HWND, UINT>> expected = {
        {a, WM_KILLFOCUS}, {top, EN_SETFOCUS}, {top, EN_KILLFOCUS}, {a, WM_SETFOCUS}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(reinterpret_cast<HWND>(Log().Of(WM_KILLFOCUS)[0].wParam), edit);
    DestroyWindow(top);
    EXPECT_EQ(GetFocus(), nullptr) << "destroying the focus window clears the focus";
}

TEST(WinWindow, EnablingSubclassingPropertiesAndTheCloseBox) {
    const HWND top = MakeLoggingWindow();
    EXPECT_FALSE(EnableWindow(top, FALSE)) << "was enabled";
    EXPECT_TRUE(EnableWindow(top, FALSE)) << "was disabled";
    EXPECT_EQ(Log().Of(WM_ENABLE).size(), 1u) << "WM_ENABLE only on a change";
    EnableWindow(top, TRUE);

    static WNDPROC base = nullptr;
    static int seen = 0;
    seen = 0;
    base = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 9) ++seen;
            return CallWindowProcW(base, h, m, w, l);
        })));
    ASSERT_EQ(base, &LoggingProcedure);
    SendMessageW(top, WM_USER + 9, 0, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Log().Of(WM_USER + 9).size(), 1u) << "the old procedure still runs";

    SetPropW(top, L"KAM_Key", reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(top, L"KAM_Key"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(top, L"kam_key"), nullptr);
    EXPECT_EQ(RemovePropW(top, L"KAM_Key"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(top, L"KAM_Key"), nullptr);

    // The close box: refused while SC_CLOSE is greyed, then WM_CLOSE destroys the window.
    EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(Log().Of(WM_CLOSE).empty());
    EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(top));
}
