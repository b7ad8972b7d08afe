// The standard controls' contracts: the number and order of notifications for each action, the
// check state seen inside BN_CLICKED, radio groups bounded by WS_GROUP, edits, combos, ranges,
// tooltips.
#include "platform/windows/user/win_controls.h"

#include <gtest/gtest.h>

#include "platform/windows/user/win_user_input.h"
#include "tests/platform/windows/user/window_log.h"

using namespace kam_test;

namespace {

struct Dialog {
    HWND hwnd = MakeLoggingWindow(L"Dialog");
    ~Dialog() { DestroyWindow(hwnd); }
};

LRESULT Check(HWND b) { return SendMessageW(b, BM_GETCHECK, 0, 0); }

}  // namespace

TEST(WinButton, ClickNotifiesWithTheStateAlreadyChanged) {
    struct Case {
        const char* name;
        DWORD style;
        LRESULT before;
        LRESULT after;
        size_t notifications;
    };
    const Case cases[] = {
        {"push button", BS_PUSHBUTTON, 0, 0, 1},
        {"auto check box, unchecked", BS_AUTOCHECKBOX, 0, 1, 1},
        {"auto check box, checked", BS_AUTOCHECKBOX, 1, 0, 1},
        {"auto three-state cycles", BS_AUTO3STATE, 1, 2, 1},
        {"push-like non-auto check box only notifies", BS_PUSHLIKE | BS_CHECKBOX, 1, 1, 1},
        {"non-auto radio only notifies", BS_RADIOBUTTON, 0, 0, 1},
        {"group box says nothing", BS_GROUPBOX, 0, 0, 0},
    };
    // A person's click and BM_CLICK alike; the focus starts in an edit, which must hear that it lost
    // it before the click is told, as a real button's press takes the focus.
    for (const bool message : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(message ? "BM_CLICK" : "click");
            Dialog d;
            const HWND b = MakeChild(d.hwnd, WC_BUTTONW, c.style, 100);
            const HWND edit = MakeChild(d.hwnd, WC_EDITW, 0, 200);
            SendMessageW(b, BM_SETCHECK, static_cast<WPARAM>(c.before), 0);
            EXPECT_TRUE(Log().messages.empty() || Log().Of(WM_COMMAND).empty()) << "BM_SETCHECK is silent";
            (void)SetFocus(edit);
            Log().messages.clear();
            if (message)
                (void)SendMessageW(b, BM_CLICK, 0, 0);
            else
                ASSERT_TRUE(WinUserClick(b));
            const std::vector<LoggedMessage> commands = Log().Of(WM_COMMAND);
            ASSERT_EQ(commands.size(), 2 * c.notifications);
            EXPECT_EQ(Check(b), c.after);
            EXPECT_EQ(GetFocus(), c.notifications ? b : edit);
            if (!commands.empty()) {
                EXPECT_EQ(commands[0].code, EN_KILLFOCUS);
                EXPECT_EQ(LOWORD(commands[0].wParam), 200);
                EXPECT_EQ(commands[1].code, BN_CLICKED);
                EXPECT_EQ(LOWORD(commands[1].wParam), 100);
                EXPECT_EQ(commands[1].sender_check, c.after) << "the state inside BN_CLICKED";
            }
        }
    }
}

TEST(WinButton, AutoRadiosUncheckTheirGroupOnly) {
    Dialog d;
    // Group 1: r1 (WS_GROUP), r2, r3; group 2: r4 (WS_GROUP), r5.
    const HWND r1 = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1);
    const HWND r2 = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTORADIOBUTTON, 2);
    const HWND r3 = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTORADIOBUTTON, 3);
    const HWND r4 = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 4);
    const HWND r5 = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTORADIOBUTTON, 5);
    const HWND radios[] = {r1, r2, r3, r4, r5};
    struct Step {
        const char* name;
        HWND click;
        std::vector<LRESULT> checks;
    };
    const Step steps[] = {
        {"first of group 1", r1, {1, 0, 0, 0, 0}},       {"last of group 1", r3, {0, 0, 1, 0, 0}},
        {"group 2 leaves group 1", r5, {0, 0, 1, 0, 1}}, {"first of group 2", r4, {0, 0, 1, 1, 0}},
        {"middle of group 1", r2, {0, 1, 0, 1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Log().messages.clear();
        ASSERT_TRUE(WinUserClick(s.click));
        std::vector<LRESULT> checks;
        for (HWND r : radios) checks.push_back(Check(r));
        EXPECT_EQ(checks, s.checks);
        ASSERT_EQ(Log().Of(WM_COMMAND).size(), 1u);
        EXPECT_EQ(Log().Of(WM_COMMAND)[0].sender_check, 1);
    }
    CheckRadioButton(d.hwnd, 1, 3, 1);
    EXPECT_EQ(Check(r1), 1);
    EXPECT_EQ(Check(r2), 0);
    EXPECT_EQ(Check(r4), 1) << "CheckRadioButton touches its range only";
}

TEST(WinButton, PeopleCannotClickHiddenOrDisabledButtons) {
    Dialog d;
    const HWND b = MakeChild(d.hwnd, WC_BUTTONW, BS_AUTOCHECKBOX, 7);
    EnableWindow(b, FALSE);
    EXPECT_FALSE(WinUserClick(b));
    EnableWindow(b, TRUE);
    EnableWindow(d.hwnd, FALSE);
    EXPECT_FALSE(WinUserClick(b)) << "a disabled parent blocks its children";
    EnableWindow(d.hwnd, TRUE);
    ShowWindow(b, SW_HIDE);
    EXPECT_FALSE(WinUserClick(b));
    EXPECT_EQ(Check(b), 0);
    EXPECT_TRUE(Log().Of(WM_COMMAND).empty());
    // Images: the previous one of that kind comes back.
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_ICON, 0x111), 0);
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, 0x222), 0);
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_ICON, 0x333), 0x111);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), 0x222);
}

TEST(WinStatic, ClickedOnlyWithNotifyAndImagesSwap) {
    Dialog d;
    const HWND plain = MakeChild(d.hwnd, WC_STATICW, 0, 1);
    const HWND link = MakeChild(d.hwnd, WC_STATICW, SS_NOTIFY, 2);
    ASSERT_TRUE(WinUserClick(plain));
    EXPECT_TRUE(Log().Of(WM_COMMAND).empty());
    ASSERT_TRUE(WinUserClick(link));
    ASSERT_EQ(Log().Of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Log().Of(WM_COMMAND)[0].code, STN_CLICKED);
    EXPECT_EQ(SendMessageW(link, STM_SETIMAGE, IMAGE_BITMAP, 0x40), 0);
    EXPECT_EQ(SendMessageW(link, STM_SETIMAGE, IMAGE_BITMAP, 0x44), 0x40);
    EXPECT_EQ(SendMessageW(link, STM_GETIMAGE, IMAGE_BITMAP, 0), 0x44);
}

TEST(WinEdit, ExactlyOneChangePerTextChange) {
    Dialog d;
    const HWND e = MakeChild(d.hwnd, WC_EDITW, ES_AUTOHSCROLL, 9);
    auto changes = [] {
        size_t n = 0;
        for (const LoggedMessage& m : Log().Of(WM_COMMAND)) n += m.code == EN_CHANGE ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::wstring text;
        size_t changes;
    };
    const Case cases[] = {
        {"set text", [&] { SetWindowTextW(e, L"12.5"); }, L"12.5", 1},
        {"set the same text", [&] { SetWindowTextW(e, L"12.5"); }, L"12.5", 1},
        {"select all, type over",
         [&] {
             SendMessageW(e, EM_SETSEL, 0, -1);
             WinUserType(e, L"7");
         },
         L"7", 1},
        {"typed characters, one each",
         [&] {
             SendMessageW(e, EM_SETSEL, 1, 1);
             WinUserType(e, L"89");
         },
         L"789", 2},
        {"backspace", [&] { WinUserType(e, L"\b"); }, L"78", 1},
        {"backspace over a selection",
         [&] {
             SendMessageW(e, EM_SETSEL, 0, 1);
             WinUserType(e, L"\b");
         },
         L"8", 1},
        {"backspace at the start changes nothing",
         [&] {
             SendMessageW(e, EM_SETSEL, 0, 0);
             WinUserType(e, L"\b");
         },
         L"8", 0},
        {"control characters type nothing", [&] { WinUserType(e, L"\t\x01"); }, L"8", 0},
        {"replace selection",
         [&] {
             SendMessageW(e, EM_SETSEL, 0, -1);
             SendMessageW(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"ab"));
         },
         L"ab", 1},
        {"delete key",
         [&] {
             SendMessageW(e, EM_SETSEL, 0, 0);
             WinUserKey(e, VK_DELETE);
         },
         L"b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().messages.clear();
        c.act();
        EXPECT_EQ(TextOf(e), c.text);
        EXPECT_EQ(changes(), c.changes);
    }
    DWORD start = 9, end = 9;
    SetWindowTextW(e, L"hello");
    SendMessageW(e, EM_SETSEL, 4, 1);
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);
}

TEST(WinEdit, AFloodOfCharactersStopsAtTheLimit) {
    Dialog d;
    const HWND e = MakeChild(d.hwnd, WC_EDITW, 0, 9);
    SendMessageW(e, EM_SETLIMITTEXT, 100, 0);
    const std::wstring flood(5000, L'x');
    ASSERT_TRUE(WinUserType(e, flood));
    EXPECT_EQ(GetWindowTextLengthW(e), 100);
    size_t changes = 0, full = 0;
    for (const LoggedMessage& m : Log().Of(WM_COMMAND)) {
        changes += m.code == EN_CHANGE ? 1 : 0;
        full += m.code == EN_MAXTEXT ? 1 : 0;
    }
    EXPECT_EQ(changes, 100u);
    EXPECT_EQ(full, 4900u);
    // A number edit refuses what is not a digit; a read-only one everything.
    const HWND n = MakeChild(d.hwnd, WC_EDITW, ES_NUMBER, 10);
    WinUserType(n, L"1a2");
    EXPECT_EQ(TextOf(n), L"12");
    const HWND ro = MakeChild(d.hwnd, WC_EDITW, ES_READONLY, 11);
    WinUserType(ro, L"1");
    EXPECT_EQ(TextOf(ro), L"");
}

TEST(WinComboBox, SortedItemsPrefixSearchAndPicks) {
    Dialog d;
    const HWND c = MakeChild(d.hwnd, WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_SORT, 1012);
    for (const wchar_t* t : {L"english", L"German", L"Japanese", L"Éclair", L"french"})
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    std::vector<std::wstring> order;
    for (int i = 0; i < SendMessageW(c, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t buffer[64];
        SendMessageW(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        order.push_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"english", L"french", L"German", L"Japanese", L"Éclair"}));
    SendMessageW(c, CB_SETITEMDATA, 2, 77);
    struct Case {
        const char* name;
        const wchar_t* prefix;
        LRESULT found;
    };
    const Case cases[] = {
        {"case ignored", L"GER", 2}, {"prefix", L"ja", 3}, {"Latin-1 case", L"éc", 4}, {"missing", L"x", CB_ERR}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SendMessageW(c, CB_SETCURSEL, 0, 0);
        EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(k.prefix)),
                  k.found);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.found == CB_ERR ? 0 : k.found) << "a miss keeps the selection";
    }
    EXPECT_TRUE(Log().Of(WM_COMMAND).empty()) << "programmatic selection is silent";
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
    ASSERT_TRUE(WinUserPickComboItem(c, 2));
    EXPECT_EQ(Log().Codes(), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, SendMessageW(c, CB_GETCURSEL, 0, 0), 0), 77);
    EXPECT_EQ(TextOf(c), L"German");
    EXPECT_FALSE(WinUserPickComboItem(c, 5));
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, static_cast<WPARAM>(-1), 0), CB_ERR);
    // An insertion before the selection moves the selection with its item.
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Danish"));
    EXPECT_EQ(TextOf(c), L"German");
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 3);
}

TEST(WinTrackbar, DragSendsThumbTrackPerValueThenEndTrackClampedAndMayBeHeld) {
    Dialog d;
    const HWND t = MakeChild(d.hwnd, TRACKBAR_CLASSW, TBS_BOTH | TBS_NOTICKS, 5);
    const HWND buddy = MakeChild(d.hwnd, WC_EDITW, 0, 6);
    SendMessageW(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 1000));
    EXPECT_EQ(SendMessageW(t, TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(buddy)), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(t, TBM_GETBUDDY, FALSE, 0)), buddy);
    EXPECT_EQ(SendMessageW(t, TBM_GETBUDDY, TRUE, 0), 0);
    SendMessageW(t, TBM_SETPOS, TRUE, 5000);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 1000) << "clamped";
    EXPECT_TRUE(Log().Of(WM_HSCROLL).empty()) << "TBM_SETPOS is silent";
    const int values[] = {10, -50, 700, 2000};
    ASSERT_TRUE(WinUserDragTrackbar(t, values, 4));
    EXPECT_EQ(GetFocus(), t) << "the press on the thumb gives the trackbar the focus";
    std::vector<std::pair<UINT, int>> seen;
    for (const LoggedMessage& m : Log().Of(WM_HSCROLL)) {
        EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), t);
        seen.push_back({LOWORD(m.wParam), static_cast<SHORT>(HIWORD(m.wParam))});
    }
    const std::vector<std::pair<UINT, int>> expected = {
        {TB_THUMBTRACK, 10}, {TB_THUMBTRACK, 0}, {TB_THUMBTRACK, 700}, {TB_THUMBTRACK, 1000}, {TB_ENDTRACK, 0}};
    EXPECT_EQ(seen, expected);
    // Held, then let go: the same messages split at the release.
    const size_t before = Log().Of(WM_HSCROLL).size();
    const int held[] = {300};
    ASSERT_TRUE(WinUserHoldTrackbar(t, held, 1));
    ASSERT_EQ(Log().Of(WM_HSCROLL).size(), before + 1);
    EXPECT_EQ(LOWORD(Log().Of(WM_HSCROLL).back().wParam), TB_THUMBTRACK);
    ASSERT_TRUE(WinUserReleaseTrackbar(t));
    ASSERT_EQ(Log().Of(WM_HSCROLL).size(), before + 2);
    EXPECT_EQ(LOWORD(Log().Of(WM_HSCROLL).back().wParam), TB_ENDTRACK);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 300);
    EXPECT_FALSE(WinUserHoldTrackbar(t, held, 0));
    EXPECT_FALSE(WinUserReleaseTrackbar(buddy)) << "not a trackbar";
    SendMessageW(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 100) << "a narrower range pulls the position in";
}

TEST(WinUpDown, DeltaPosMayBeRefusedOrChanged) {
    Dialog d;
    const HWND u = MakeChild(d.hwnd, UPDOWN_CLASSW, UDS_ALIGNRIGHT | UDS_ARROWKEYS, 8);
    SendMessageW(u, UDM_SETRANGE32, 0, 1000);
    SendMessageW(u, UDM_SETPOS32, 0, 999);
    struct Case {
        const char* name;
        LRESULT answer;
        int nudge;
        int steps;
        int pos;
        size_t deltas;
    };
    const Case cases[] = {
        {"allowed, clamped at the top", 0, 0, 3, 1000, 3},
        {"refused", 1, 0, -2, 1000, 2},
        {"the handler changes the step", 0, -11, -1, 988, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().messages.clear();
        Log().notify_answer = c.answer;
        Log().nudge_delta = c.nudge;
        ASSERT_TRUE(WinUserSpin(u, c.steps));
        EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), c.pos);
        size_t deltas = 0;
        for (UINT code : Log().Codes()) deltas += code == UDN_DELTAPOS ? 1 : 0;
        EXPECT_EQ(deltas, c.deltas);
        const std::vector<LoggedMessage> scrolls = Log().Of(WM_VSCROLL);
        ASSERT_FALSE(scrolls.empty());
        EXPECT_EQ(LOWORD(scrolls.back().wParam), SB_ENDSCROLL);
        EXPECT_EQ(scrolls.size(), c.answer ? 1u : c.deltas + 1);
    }
}

TEST(WinProgress, RangeAndPositionsClampAndStep) {
    Dialog d;
    const HWND p = MakeChild(d.hwnd, PROGRESS_CLASSW, PBS_SMOOTH, 4);
    SendMessageW(p, PBM_SETRANGE32, 0, 1000);
    EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 400, 0), 0);
    EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 2000, 0), 400);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 1000);
    EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, FALSE, 0), 1000);
    SendMessageW(p, PBM_SETSTEP, 10, 0);
    SendMessageW(p, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 0) << "past the end it starts over";
}

TEST(WinToolTip, ToolsByWindowOrRectangleKeepTheirTexts) {
    Dialog d;
    const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, d.hwnd, nullptr,
                                     nullptr, nullptr);
    const HWND button = MakeChild(d.hwnd, WC_BUTTONW, 0, 3);
    const HWND slider = MakeChild(d.hwnd, TRACKBAR_CLASSW, 0, 4);
    TOOLINFOW by_window{sizeof(TOOLINFOW),
                        TTF_IDISHWND | TTF_SUBCLASS,
                        d.hwnd,
                        reinterpret_cast<UINT_PTR>(button),
                        {},
                        nullptr,
                        const_cast<LPWSTR>(L"Requires Surface Edge as Input"),
                        0,
                        nullptr};
    TOOLINFOW by_rect{sizeof(TOOLINFOW),
                      TTF_SUBCLASS,
                      slider,
                      1,
                      {0, 0, 80, 20},
                      nullptr,
                      const_cast<LPWSTR>(L"Min: 0   Max: 10   Step: 1"),
                      0,
                      nullptr};
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&by_window)));
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&by_rect)));
    EXPECT_EQ(WinToolTipText(button), L"Requires Surface Edge as Input");
    EXPECT_EQ(WinToolTipText(slider), L"Min: 0   Max: 10   Step: 1");
    by_rect.lpszText = const_cast<LPWSTR>(L"Min: 0   Max: 20   Step: 2");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&by_rect));
    wchar_t buffer[80] = L"";
    TOOLINFOW query{sizeof(TOOLINFOW), 0, slider, 1, {}, nullptr, buffer, 0, nullptr};
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&query));
    EXPECT_STREQ(buffer, L"Min: 0   Max: 20   Step: 2");
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&by_window));
    EXPECT_EQ(WinToolTipText(button), L"");
}

// A plain model of a single-line edit: text, selection, limit; what each action should leave.
TEST(WinEdit, SeededActionsAgreeWithAPlainModel) {
    Dialog d;
    const HWND e = MakeChild(d.hwnd, WC_EDITW, 0, 9);
    constexpr size_t kLimit = 12;
    SendMessageW(e, EM_SETLIMITTEXT, kLimit, 0);
    std::wstring text;
    size_t start = 0, end = 0;
    size_t expected_changes = 0;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state](uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % n;
    };
    auto replace = [&](const std::wstring& with) {
        if (text.size() - (end - start) + with.size() > kLimit) return false;
        text.replace(start, end - start, with);
        start = end = start + with.size();
        return true;
    };
    Log().messages.clear();
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        switch (next(6)) {
            case 0: {  // a printable character, or one of the awkward ones
                const wchar_t pool[] = {L'a', L'7', L' ', L'\u00e9', L'\u221e', L'\t', L'\x7f', L'\r'};
                const wchar_t c = pool[next(8)];
                SendMessageW(e, WM_CHAR, c, 1);
                if (c >= 0x20 && c != 0x7f && replace(std::wstring(1, c))) ++expected_changes;
                break;
            }
            case 1:  // backspace
                SendMessageW(e, WM_CHAR, L'\b', 1);
                if (start == end && start > 0) --start;
                if (start != end) {
                    replace(L"");
                    ++expected_changes;
                }
                break;
            case 2: {  // a selection, ends in any order, past the text or -1
                const int a = static_cast<int>(next(16)) - 1, b = static_cast<int>(next(16)) - 1;
                SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(a), b);
                if (a < 0) {
                    start = end = std::min(end, text.size());
                } else {
                    const size_t x = std::min<size_t>(static_cast<size_t>(a), text.size());
                    const size_t y = b < 0 ? text.size() : std::min<size_t>(static_cast<size_t>(b), text.size());
                    start = std::min(x, y);
                    end = std::max(x, y);
                }
                break;
            }
            case 3: {  // set text, sometimes the same, sometimes too long
                const std::wstring pool[] = {L"", L"abc", text, L"0123456789abcdef"};
                const std::wstring t = pool[next(4)];
                SetWindowTextW(e, t.c_str());
                text = t.substr(0, kLimit);
                start = end = 0;
                ++expected_changes;
                break;
            }
            case 4: {  // replace the selection
                const std::wstring with = next(2) ? L"xy" : L"";
                SendMessageW(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(with.c_str()));
                if (!(with.empty() && start == end) && replace(with)) ++expected_changes;
                break;
            }
            default:  // delete forward
                SendMessageW(e, WM_KEYDOWN, VK_DELETE, 1);
                if (start == end && end < text.size()) ++end;
                if (start != end) {
                    replace(L"");
                    ++expected_changes;
                }
                break;
        }
        ASSERT_EQ(TextOf(e), text);
        DWORD s = 99, t = 99;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
        ASSERT_EQ(s, start);
        ASSERT_EQ(t, end);
    }
    size_t changes = 0;
    for (const LoggedMessage& m : Log().Of(WM_COMMAND)) changes += m.code == EN_CHANGE ? 1 : 0;
    EXPECT_EQ(changes, expected_changes);
}
