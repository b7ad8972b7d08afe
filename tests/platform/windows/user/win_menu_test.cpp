// Menus: building with AppendMenu and InsertMenuItemW, item data, states, the system menu, and
// TrackPopupMenu answered by a path of texts (greyed items answer 0).
#include "platform/windows/user/win_menu.h"

#include <gtest/gtest.h>

#include "platform/windows/user/win_message_box.h"
#include "tests/platform/windows/user/window_log.h"

using namespace kam_test;

namespace {

std::vector<std::wstring> g_answer;
std::vector<std::wstring> Answer(const std::vector<WinMenuItem>&, void*) { return g_answer; }

struct Answerer {
    Answerer() { WinSetPopupAnswerer(&Answer, nullptr); }
    ~Answerer() { WinSetPopupAnswerer(nullptr, nullptr); }
};

// Shape (submenu: Angle, Length greyed), a separator, Reset (checked, default), with item data.
HMENU MakeContextMenu() {
    const HMENU shape = CreatePopupMenu();
    AppendMenuW(shape, MF_STRING, 21, L"&Angle");
    AppendMenuW(shape, MF_STRING | MF_GRAYED, 22, L"Length");
    const HMENU menu = CreatePopupMenu();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = const_cast<LPWSTR>(L"Shape");
    info.hSubMenu = shape;
    EXPECT_TRUE(InsertMenuItemW(menu, 999, TRUE, &info)) << "a position past the end appends";
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    info = MENUITEMINFOW{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
    info.fType = MFT_RADIOCHECK;
    info.fState = MFS_CHECKED | MFS_DEFAULT;
    info.wID = 30;
    info.dwItemData = 0xBEEF;
    info.dwTypeData = const_cast<LPWSTR>(L"Reset\tCtrl+R");
    EXPECT_TRUE(InsertMenuItemW(menu, 999, TRUE, &info));
    return menu;
}

}  // namespace

TEST(WinMenu, PopupAnswersFollowThePathAndRefuseGreyedItems) {
    Answerer answerer;
    const HWND owner = MakeLoggingWindow();
    const HMENU menu = MakeContextMenu();
    struct Case {
        const char* name;
        std::vector<std::wstring> path;
        BOOL answer;
        bool found;
    };
    const Case cases[] = {
        {"submenu item, & ignored, case ignored", {L"shape", L"ANGLE"}, 21, true},
        {"greyed item answers 0", {L"Shape", L"Length"}, 0, true},
        {"a submenu itself answers 0", {L"Shape"}, 0, true},
        {"accelerator text ignored", {L"Reset"}, 30, true},
        {"dismissed", {}, 0, true},
        {"no such item", {L"Shape", L"Width"}, 0, false},
        {"the separator is no item", {L""}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_answer = c.path;
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr), c.answer);
        EXPECT_EQ(WinLastPopupPathFound(), c.found);
    }
    // Without TPM_RETURNCMD the pick is posted to the owner as WM_COMMAND.
    g_answer = {L"Reset"};
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    MSG m{};
    ASSERT_TRUE(PeekMessageW(&m, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(m.wParam), 30);
    // The last popup stays readable: texts, check marks, default, data.
    const std::vector<WinMenuItem> last = WinLastPopupMenu();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0].text, L"Shape");
    ASSERT_EQ(last[0].submenu.size(), 2u);
    EXPECT_EQ(last[0].submenu[0].text, L"Angle");
    EXPECT_TRUE(last[0].submenu[1].state & MFS_GRAYED);
    EXPECT_TRUE(last[1].type & MFT_SEPARATOR);
    EXPECT_EQ(last[2].state, MFS_CHECKED | MFS_DEFAULT);
    EXPECT_EQ(last[2].data, 0xBEEFu);
    MENUITEMINFOW read{};
    read.cbSize = sizeof read;
    read.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 30, FALSE, &read));
    EXPECT_EQ(read.dwItemData, 0xBEEFu);
    // Enabling answers the previous state; an item found inside a submenu by command.
    EXPECT_EQ(EnableMenuItem(menu, 22, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    g_answer = {L"Shape", L"Length"};
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 22);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
    const int live = WinLiveMenuCount();
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(WinLiveMenuCount(), live - 2) << "the submenu goes with it";
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    DestroyWindow(owner);
}

TEST(WinMenu, EmptyMenusAndLoopsAreRefused) {
    Answerer answerer;
    const HMENU empty = CreatePopupMenu();
    g_answer = {L"Anything"};
    EXPECT_EQ(GetMenuItemCount(empty), 0);
    EXPECT_EQ(TrackPopupMenu(empty, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetSubMenu(empty, 0), nullptr);
    EXPECT_EQ(GetMenuItemID(empty, -1), 0xFFFFFFFFu);
    const HMENU inner = CreatePopupMenu();
    EXPECT_TRUE(AppendMenuW(empty, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"Inner"));
    EXPECT_FALSE(AppendMenuW(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(empty), L"Loop"))
        << "a menu may not hold itself";
    EXPECT_FALSE(AppendMenuW(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"Self"));
    EXPECT_TRUE(RemoveMenu(empty, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(inner)) << "removing keeps the submenu";
    DestroyMenu(inner);
    DestroyMenu(empty);
}

TEST(WinMessageBox, HostAnswersOrTheDefaultButton) {
    struct Case {
        const char* name;
        UINT type;
        int answer;
        int expected;
    };
    const Case cases[] = {
        {"no answer: OK", MB_OK | MB_ICONERROR, 0, IDOK},
        {"no answer: the second default", MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
        {"a button of the box", MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
        {"not a button of the box: the default", MB_OKCANCEL, IDYES, IDOK},
    };
    static int g_given = 0;
    static std::wstring g_text;
    WinSetMessageBoxAnswerer(
        [](const std::wstring& text, const std::wstring&, UINT, void*) {
            g_text = text;
            return g_given;
        },
        nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_given = c.answer;
        EXPECT_EQ(MessageBoxW(nullptr, L"Cannot open URL:\nx", L"Plyra", c.type), c.expected);
        EXPECT_EQ(g_text, L"Cannot open URL:\nx");
    }
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, L"t", nullptr, MB_RETRYCANCEL), IDRETRY);
}
