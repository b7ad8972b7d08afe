// Push buttons, colour buttons and links, each clicked as a person would in a fixture dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rhino/rhino_color_dialog.h"
#include "platform/windows/shell/shell_execute.h"
#include "platform/windows/user/win_message_box.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/button.h"
#include "ui/link.h"

namespace {

using ui_fixture::ChangeCounter;
using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;
using ui_fixture::Text;

bool Flag(const KAM_ParameterBase_ptr& p) { return KAM_ValueParameter_ptr(p)->GetBoolValue(); }

TEST(Button, CheckModeOnlySetsOtherModesToggle) {
    struct Case {
        const char* name;
        int mode;
        bool start;
        std::vector<bool> after;  // the bool after each click
        std::vector<int> notified;
    };
    const Case cases[] = {
        {"text, from false", KAM_Button::kText, false, {true, false}, {1, 2}},
        {"icon, from true", KAM_Button::kIcon, true, {false, true}, {1, 2}},
        {"check, from false", KAM_Button::kCheck, false, {true, true}, {1, 1}},
        {"check, from true", KAM_Button::kCheck, true, {true, true}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeCounter changes;
        ListHolder h;
        KAM_ParameterBase_ptr flag = KAM_ParFactory::CreateBoolParameter(h.list, "Object", c.start, 1);
        changes.Watch(flag);
        FixtureDialog dialog;
        KAM_Button button;
        ASSERT_TRUE(button.Create(&dialog, L"Object"));
        if (c.mode == KAM_Button::kIcon) button.SetIcon(200, 16, 16);
        if (c.mode == KAM_Button::kCheck) button.SetCheckMode(false);
        EXPECT_EQ(button.GetMode(), c.mode);
        button.SetName("Object");
        dialog.Register(button);
        dialog.Attach(h.list);
        if (c.mode == KAM_Button::kCheck) {
            EXPECT_EQ(button.CButton::GetCheck(), c.start ? 1 : 0);  // shown from the parameter
            EXPECT_TRUE(button.GetStyle() & BS_PUSHLIKE);
        }
        for (size_t i = 0; i < c.after.size(); ++i) {
            ASSERT_TRUE(WinUserClick(button.GetSafeHwnd()));
            EXPECT_EQ(Flag(flag), c.after[i]) << "click " << i;
            EXPECT_EQ(changes.m_count, c.notified[i]) << "click " << i;
        }
    }
}

TEST(Button, IconButtonsGrowBySixPixels) {
    FixtureDialog dialog;
    KAM_Button button;
    ASSERT_TRUE(button.Create(&dialog, L""));
    button.SetIcon(200, 20, 16);
    CRect r;
    button.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 26);
    EXPECT_EQ(r.Height(), 22);
    EXPECT_TRUE(button.GetStyle() & BS_ICON);
}

TEST(Button, AGivenIdIsKeptAndTheCounterLeftAlone) {
    FixtureDialog dialog;
    KAM_Button given;
    const int next = KAM_NextControlId();
    ASSERT_TRUE(given.Create(&dialog, L"Go", 12345));
    EXPECT_EQ(given.GetControlId(), 12345);
    EXPECT_EQ(given.GetDlgCtrlID(), 12345);
    EXPECT_EQ(KAM_NextControlId(), next + 1);
    KAM_Button counted;
    ASSERT_TRUE(counted.Create(&dialog, L"Go"));
    EXPECT_EQ(counted.GetControlId(), next + 2);
    CRect r;
    counted.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), GetTextWidth(dialog.GetSafeHwnd(), L"Go") + 12);
}

struct ColourAnswer {
    bool pick = true;
    ON_Color colour;
    int asked = 0;
    ON_Color shown;
    static bool Answer(ON_Color& colour, const wchar_t*, void* self) {
        auto& a = *static_cast<ColourAnswer*>(self);
        ++a.asked;
        a.shown = colour;
        if (a.pick) colour = a.colour;
        return a.pick;
    }
};

struct ColourFixture {
    ChangeCounter changes;
    ListHolder h;
    KAM_ParameterBase_ptr colour =
        KAM_ParFactory::CreateLongParameter(h.list, "Colour", static_cast<int>(RGB(10, 20, 30)));
    FixtureDialog dialog;
    KAM_Rhino_Button button;
    ColourAnswer answer;
    ColourFixture() {
        changes.Watch(colour);
        (void)button.Create(&dialog, L"Colour");
        button.SetName("Colour");
        dialog.Register(button);
        dialog.Attach(h.list);
        RhinoSetColorAnswerer(&ColourAnswer::Answer, &answer);
    }
    ~ColourFixture() { RhinoSetColorAnswerer(nullptr, nullptr); }
    int Value() const { return KAM_ValueParameter_ptr(colour)->GetIntValue(); }
};

TEST(ColourButton, APickIsWrittenAndAnnouncedAsAClick) {
    ColourFixture f;
    EXPECT_EQ(f.button.GetMode(), KAM_Button::kColour);
    EXPECT_EQ(f.button.GetButtonColor(), RGB(10, 20, 30));
    f.answer.colour = ON_Color(200, 100, 50);
    ASSERT_TRUE(WinUserClick(f.button.GetSafeHwnd()));
    EXPECT_EQ(f.answer.asked, 1);
    EXPECT_EQ(static_cast<uint32_t>(f.answer.shown), RGB(10, 20, 30));  // opened at the old colour
    EXPECT_EQ(f.Value(), static_cast<int>(RGB(200, 100, 50)));          // 0x00BBGGRR
    EXPECT_EQ(f.changes.m_count, 1);
    // The click, routed before the pick (no change), then the synthetic one with no control window.
    ASSERT_EQ(f.dialog.m_received.size(), 2u);
    EXPECT_EQ(f.dialog.m_received[0].lParam, reinterpret_cast<LPARAM>(f.button.GetSafeHwnd()));
    EXPECT_EQ(f.dialog.m_received[1].wParam, MAKEWPARAM(f.button.GetControlId(), BN_CLICKED));
    EXPECT_EQ(f.dialog.m_received[1].lParam, 0);
    EXPECT_EQ(f.dialog.m_routed.size(), 2u);
}

TEST(ColourButton, ACancelChangesNothingAndADisabledButtonOpensNoDialog) {
    ColourFixture f;
    f.answer.pick = false;
    ASSERT_TRUE(WinUserClick(f.button.GetSafeHwnd()));
    EXPECT_EQ(f.answer.asked, 1);
    EXPECT_EQ(f.Value(), static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(f.button.GetButtonColor(), RGB(10, 20, 30));
    EXPECT_EQ(f.changes.m_count, 0);
    EXPECT_EQ(f.dialog.m_received.size(), 1u);
    f.answer.pick = true;
    (void)f.button.EnableWindow(FALSE);
    // A click that reaches the dialog all the same (a person cannot click a disabled window).
    (void)f.dialog.SendMessage(WM_COMMAND, MAKEWPARAM(f.button.GetControlId(), BN_CLICKED),
                               reinterpret_cast<LPARAM>(f.button.GetSafeHwnd()));
    EXPECT_EQ(f.answer.asked, 1);
    EXPECT_EQ(f.changes.m_count, 0);
}

TEST(ColourButton, ResizingRepaintsTheSwatchTenPixelsSmaller) {
    ColourFixture f;
    f.button.MoveWindow(0, 0, 60, 30);
    auto swatch = reinterpret_cast<HBITMAP>(f.button.SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
    ASSERT_TRUE(swatch);
    BITMAP info{};
    ASSERT_GT(GetObjectW(swatch, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 50);
    EXPECT_EQ(info.bmHeight, 20);
    std::vector<BYTE> px(static_cast<size_t>(info.bmWidthBytes * info.bmHeight));
    ASSERT_GT(GetBitmapBits(swatch, static_cast<LONG>(px.size()), px.data()), 0);
    EXPECT_EQ(px[0], 30);  // blue, green, red of RGB(10, 20, 30)
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
    EXPECT_TRUE(f.button.GetStyle() & BS_BITMAP);
}

struct ShellAnswer {
    INT_PTR result = 42;
    static INT_PTR Answer(const WinShellExecuteCall&, void* self) { return static_cast<ShellAnswer*>(self)->result; }
};
struct BoxRecord {
    std::vector<std::wstring> texts;
    static int Answer(const std::wstring& text, const std::wstring&, UINT type, void* self) {
        static_cast<BoxRecord*>(self)->texts.push_back(text + ((type & MB_ICONERROR) ? L" [error]" : L""));
        return 0;
    }
};

TEST(Link, OpensItsTargetThroughTheShell) {
    ShellAnswer shell;
    BoxRecord boxes;
    WinSetShellExecuteAnswerer(&ShellAnswer::Answer, &shell);
    WinSetMessageBoxAnswerer(&BoxRecord::Answer, &boxes);
    WinClearShellExecuteCalls();
    FixtureDialog dialog;
    KAM_Link plain, titled;
    ASSERT_TRUE(plain.Create(&dialog));
    EXPECT_EQ(plain.GetTarget(), KAM_DefaultLinkAddress());
    plain.SetLink(L"http://www.example.org/help http://x");
    EXPECT_EQ(Text(plain), L"www.example.org/help x");
    EXPECT_TRUE(plain.GetStyle() & SS_NOTIFY);
    ASSERT_TRUE(WinUserClick(plain.GetSafeHwnd()));
    ASSERT_TRUE(titled.CreateWithText(&dialog, L"file:///docs/English.rtf", L"http://shown as it is"));
    EXPECT_EQ(Text(titled), L"http://shown as it is");
    shell.result = 2;  // file not found
    ASSERT_TRUE(WinUserClick(titled.GetSafeHwnd()));
    ASSERT_TRUE(WinUserClick(titled.GetSafeHwnd()));  // still usable
    const std::vector<WinShellExecuteCall> calls = WinShellExecuteCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[0].file, L"http://www.example.org/help http://x");
    EXPECT_EQ(calls[0].show, SW_SHOW);
    EXPECT_TRUE(calls[0].parameters.empty() && calls[0].directory.empty());
    EXPECT_EQ(calls[1].file, L"file:///docs/English.rtf");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"Cannot open URL:\nfile:///docs/English.rtf [error]");
    LOGFONTW f{};
    ASSERT_GT(GetObjectW(plain.GetLinkFont(), sizeof f, &f), 0);
    EXPECT_TRUE(f.lfUnderline);
    EXPECT_EQ(f.lfWeight, FW_BOLD);
    HDC dc = GetDC(plain.GetSafeHwnd());
    EXPECT_EQ(plain.CtlColor(dc, 0), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetTextColor(dc), 0xE60000u);
    (void)ReleaseDC(plain.GetSafeHwnd(), dc);
    EXPECT_TRUE(plain.OnSetCursor(&plain, 0, 0));
    WinSetShellExecuteAnswerer(nullptr, nullptr);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
}

}  // namespace
