// Labels, pictures and group boxes, and the display rule for numbers in windows.
#include <gtest/gtest.h>

#include <limits>

#include "tests/ui/ui_fixtures.h"
#include "ui/bitmap.h"
#include "ui/group_box.h"
#include "ui/static.h"

namespace {

using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;
using ui_fixture::Text;

constexpr double kUnset = 1.23432101234321e308;
constexpr double kLargest = std::numeric_limits<double>::max();

// Counts the texts a window is given.
class CountingStatic : public KAM_Static {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTEXT) ++sets;
        return KAM_Static::WindowProc(message, wParam, lParam);
    }
    int sets = 0;
};

// The same values shown by each kind of window: a label bound to an int or a real parameter, and a
// label and an edit given the number directly.
TEST(WindowText, UnsetMarkersAndInfinity) {
    struct IntCase {
        int value;
        const wchar_t* text;
    };
    const IntCase ints[] = {{2147483646, L""},          {-2147483646, L""}, {2147483647, L"\u221E"},
                            {-2147483647, L"-\u221E"},  {0, L"0"},          {-12, L"-12"},
                            {2147483645, L"2147483645"}};
    struct RealCase {
        double value;
        int precision;
        const wchar_t* text;
    };
    const RealCase reals[] = {{kUnset, 3, L""},           {-kUnset, 3, L""},     {kLargest, 3, L"\u221E"},
                              {-kLargest, 3, L"-\u221E"}, {0.1, 3, L"0.1"},      {3.0, 3, L"3.0"},
                              {2.5004, 3, L"2.5"},        {2.5006, 3, L"2.501"}, {1.23456, 5, L"1.23456"},
                              {-7.0, 1, L"-7.0"},         {std::nan(""), 3, L""}};
    FixtureDialog dialog;
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 50, 20), &dialog, 1));
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.value);
        ListHolder h;
        KAM_Static bound, direct;
        ASSERT_TRUE(bound.Create(&dialog, L"x"));
        ASSERT_TRUE(direct.Create(&dialog, L"x"));
        bound.Bind(KAM_ParFactory::CreateIntParameter(h.list, "Int", c.value, 1), KAM_ControlBase_ptr());
        bound.UpdateFromParameter();
        SetWindowTextInt(&direct, c.value);
        SetWindowTextInt(&edit, c.value);
        EXPECT_EQ(Text(bound), c.text);
        EXPECT_EQ(Text(direct), c.text);
        EXPECT_EQ(Text(edit), c.text);
    }
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.value);
        ListHolder h;
        KAM_Static bound, direct;
        ASSERT_TRUE(bound.Create(&dialog, L"x"));
        ASSERT_TRUE(direct.Create(&dialog, L"x"));
        bound.SetPrecision(c.precision);
        direct.SetPrecision(c.precision);
        bound.Bind(KAM_ParFactory::CreateDoubleParameter(h.list, "Real", c.value, 1), KAM_ControlBase_ptr());
        bound.UpdateFromParameter();
        SetWindowTextReal(&direct, c.value);
        EXPECT_EQ(Text(bound), c.text);
        EXPECT_EQ(Text(direct), c.text);
        if (c.precision == 3) {  // a window that is no widget shows three decimals
            SetWindowTextReal(&edit, c.value);
            EXPECT_EQ(Text(edit), c.text);
        }
    }
    EXPECT_TRUE(edit.GetStyle() & ES_RIGHT);
}

TEST(WindowText, TheSameValueSetsTheTextOnce) {
    FixtureDialog dialog;
    CountingStatic label;
    ASSERT_TRUE(label.Create(&dialog, L""));
    ListHolder h;
    label.Bind(KAM_ParFactory::CreateDoubleParameter(h.list, "Real", 1.25, 1), KAM_ControlBase_ptr());
    const int before = label.sets;
    label.UpdateFromParameter();
    label.UpdateFromParameter();
    EXPECT_EQ(label.sets, before + 1);
    EXPECT_TRUE(label.GetStyle() & SS_RIGHT);
}

TEST(Static, ShowsTextsAndNothingForOtherTypes) {
    FixtureDialog dialog;
    ListHolder h;
    struct Case {
        const char* name;
        KAM_ParameterBase_ptr parameter;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"narrow", KAM_ParFactory::CreateStringParameter(h.list, "Narrow", "caf\xe9"), L"caf\u00e9"},
        {"wide", KAM_ParFactory::CreateWStringParameter(h.list, "Wide", L"\u03b1\u03b2", 1), L"\u03b1\u03b2"},
        {"angle", KAM_ParFactory::CreateAngleParameter(h.list, "Angle", 1.0), L"Caption"},
        {"long", KAM_ParFactory::CreateLongParameter(h.list, "Long", 7), L"Caption"},
        {"bool", KAM_ParFactory::CreateBoolParameter(h.list, "Bool", true, 1), L"Caption"},
        {"a list", KAM_ParFactory::CreateParameterList(h.list, "List", 1), L"Caption"},
        {"nothing", KAM_ParameterBase_ptr(), L"Caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Static label;
        ASSERT_TRUE(label.Create(&dialog, L"Caption"));
        label.Bind(c.parameter, KAM_ControlBase_ptr());
        label.UpdateFromParameter();
        EXPECT_EQ(Text(label), c.text);
    }
}

TEST(Static, CreationTakesTheCaptionWidthAndAParentItem) {
    FixtureDialog dialog;
    KAM_Static frame, empty, inside;
    ASSERT_TRUE(frame.Create(&dialog, L"A longer caption"));
    ASSERT_TRUE(empty.Create(&dialog, L""));
    CRect r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), GetTextWidth(dialog.GetSafeHwnd(), L"A longer caption"));
    EXPECT_EQ(r.Height(), 21);
    empty.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(empty.GetControlId(), frame.GetControlId() + 1);
    EXPECT_TRUE(frame.IsWindowVisible());
    ASSERT_TRUE(inside.Create(&dialog, L"In", frame.GetControlId()));
    EXPECT_EQ(inside.GetParent(), &frame);
    KAM_Static orphan;
    EXPECT_FALSE(orphan.Create(&dialog, L"x", 1));  // no child of that id
}

TEST(Static, BrushesFollowTheColoursAndTransparency) {
    FixtureDialog dialog;
    KAM_Static label;
    ASSERT_TRUE(label.Create(&dialog, L"x"));
    HDC dc = GetDC(label.GetSafeHwnd());
    EXPECT_EQ(label.CtlColor(dc, 0), nullptr);  // the dialog's colours
    label.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(label.CtlColor(dc, 0), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    label.SetBackgroundColor(RGB(9, 9, 9));
    HBRUSH solid = label.CtlColor(dc, 0);
    ASSERT_TRUE(solid);
    EXPECT_EQ(label.CtlColor(dc, 0), solid);  // made once per colour
    LOGBRUSH lb{};
    (void)GetObjectW(solid, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(9, 9, 9));
    label.SetTransparent(true);
    EXPECT_EQ(label.CtlColor(dc, 0), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    (void)ReleaseDC(label.GetSafeHwnd(), dc);
}

TEST(Bitmap, OwnsItsHandle) {
    FixtureDialog dialog;
    HBITMAP picture = CreateBitmap(4, 4, 1, 32, nullptr);
    {
        KAM_Bitmap b;
        ASSERT_TRUE(b.Create(&dialog, 16, 8, picture));
        EXPECT_EQ(b.GetBitmap(), picture);
        CRect r;
        b.GetWindowRect(&r);
        EXPECT_EQ(r.Width(), 16);
        EXPECT_EQ(r.Height(), 8);
        BITMAP info{};
        EXPECT_GT(GetObjectW(picture, sizeof info, &info), 0);
    }
    BITMAP info{};
    EXPECT_EQ(GetObjectW(picture, sizeof info, &info), 0);  // deleted with the widget
}

TEST(GroupBox, AllShareOneFont) {
    FixtureDialog first, second;
    KAM_GroupBox a, b;
    ASSERT_TRUE(a.Create(&first, L"Options"));
    ASSERT_TRUE(b.Create(&second, L"More"));
    const auto font = [](const CWnd& w) { return reinterpret_cast<HFONT>(w.SendMessage(WM_GETFONT)); };
    EXPECT_EQ(font(a), font(b));
    LOGFONTW f{};
    ASSERT_GT(GetObjectW(font(a), sizeof f, &f), 0);
    EXPECT_STREQ(f.lfFaceName, L"Tahoma");
    EXPECT_EQ(f.lfHeight, 12);
    EXPECT_EQ(f.lfWeight, FW_BOLD);
    EXPECT_EQ(a.GetStyle() & 0xF, BS_GROUPBOX);
    EXPECT_EQ(a.GetParent(), &first);
}

}  // namespace
