// The colour bar: its painted rows read back from the bitmap, the bands and hues its compound gives,
// and where the labels stand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/ui/ui_fixtures.h"
#include "ui/color_bar.h"
#include "ui/group_box.h"
#include "ui/progress.h"

namespace {

// The small fonts of the bars and progress displays and the group boxes' font are the process's,
// made by the first that needs one: each test gives them back, so that a host session later in the
// same program (which counts the fonts left at its end) finds none of theirs.
class SmallFontRelease : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        KAM_ColorBar::ReleaseSmallFont();
        KAM_Progress::ReleaseSmallFont();
        KAM_GroupBox::ReleaseSharedFont();
    }
};
const bool kSmallFontRelease = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SmallFontRelease);
    return true;
}();

using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;
using ui_fixture::Text;

// The rows of a picture, one colour each (checked uniform across the row).
std::vector<COLORREF> Rows(HBITMAP picture) {
    BITMAP info{};
    if (!picture || GetObjectW(picture, sizeof info, &info) == 0) return {};
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, picture);
    std::vector<COLORREF> rows;
    for (int y = 0; y < info.bmHeight; ++y) {
        const COLORREF c = GetPixel(dc, 0, y);
        for (int x = 1; x < info.bmWidth; ++x)
            if (GetPixel(dc, x, y) != c) ADD_FAILURE() << "row " << y << " not uniform at " << x;
        rows.push_back(c);
    }
    (void)SelectObject(dc, old);
    (void)DeleteDC(dc);
    return rows;
}

// The hue of a fully saturated colour, in degrees, by the inverse of the usual conversion.
double HueOf(COLORREF c) {
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 1e-12) return -1;
    double h;
    if (hi == r)
        h = 60 * std::fmod((g - b) / (hi - lo), 6.0);
    else if (hi == g)
        h = 60 * ((b - r) / (hi - lo) + 2);
    else
        h = 60 * ((r - g) / (hi - lo) + 4);
    return h < 0 ? h + 360 : h;
}

struct Bar {
    explicit Bar(int cx, int cy) {
        EXPECT_TRUE(bar.Create(&dialog));
        Size(cx, cy);
    }
    void Size(int cx, int cy) { (void)bar.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER); }
    void Show(const std::vector<double>& values, const std::vector<const wchar_t*>& labels = {}) {
        if (!p) p = KAM_ParFactory::CreateColorBarParameter(h.list, "Bar");
        KAM_Array<double> v;
        for (double x : values) v.Append(x);
        Child("BarValuesId")->SetDoubleListValue(v, false);
        KAM_ObjectArray<KAM_WString> t;
        for (const wchar_t* x : labels) t.Append(KAM_WString(x));
        Child("BarlabelsIds")->SetWStringListValue(t, false);
        bar.Bind(KAM_ParameterBase_ptr(p), KAM_ControlBase_ptr());
        bar.UpdateFromParameter();
    }
    KAM_ValueParameter_ptr Child(const char* key) {
        KAM_ParameterBase_ptr found;
        EXPECT_TRUE(h.list->FindParameter(key, found, true));
        return KAM_ValueParameter_ptr(found);
    }
    CRect Placed(CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        bar.ScreenToClient(&r);
        return r;
    }
    FixtureDialog dialog;
    ListHolder h;
    KAM_ParameterList_ptr p;
    KAM_ColorBar bar;
};

TEST(ColorBar, DefaultScaleRunsRedToBlueWithTheLabelsBesideIt) {
    Bar b(60, 100);
    const CRect bitmap = b.Placed(b.bar.GetBitmap());
    EXPECT_EQ(bitmap, CRect(35, 0, 60, 100)) << "the bar's thickness at the right";
    const std::vector<COLORREF> rows = Rows(b.bar.GetBitmap().GetBitmapHandle());
    ASSERT_EQ(rows.size(), 101u) << "client height plus one";
    EXPECT_EQ(rows.front(), RGB(255, 0, 0));
    // Row i shows hue 240 i / n: read back within the rounding of a byte.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(HueOf(rows[i]), 240.0 * i / rows.size(), 0.6) << i;
    EXPECT_EQ(HueOf(rows.back()) > 237, true);
    EXPECT_TRUE(b.bar.GetLowerLabel().IsWindowVisible());
    const CRect lower = b.Placed(b.bar.GetLowerLabel()), upper = b.Placed(b.bar.GetUpperLabel());
    EXPECT_EQ(lower.right, 60 - 25 - 3);
    EXPECT_EQ(lower.bottom, 100) << "centred on the scale's lower end, kept inside";
    EXPECT_EQ(upper.top, 0);
    EXPECT_EQ(upper.Height(), 11);
}

TEST(ColorBar, BandsAndHuesFromTheValueList) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        int white, black;          // rows of the bands
        double firstHue, lastHue;  // of the scale's rows; -1: no scale rows
    } cases[] = {
        {"bands 10 and 20", {10, 20}, 7, 14, 0, 240.0 * 48 / 49},
        {"red to green", {0, 0, 0, 120}, 0, 0, 0, 120.0 * 69 / 70},
        {"hues not rising are kept", {0, 0, 240, 0}, 0, 0, 0, 240.0 * 69 / 70},
        {"negative and NaN bands are none", {-10, kNaN}, 0, 0, 0, 240.0 * 69 / 70},
        {"bands beyond the bar share it", {80, 70}, 56, 14, -1, -1},
        {"a band over all of it", {150, 0}, 70, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(29, 69);
        b.bar.SetLabels(L"", L"");
        b.Size(29, 69);
        b.Show(c.values);
        const std::vector<COLORREF> rows = Rows(b.bar.GetBitmap().GetBitmapHandle());
        ASSERT_EQ(rows.size(), 70u);
        EXPECT_EQ(b.bar.GetTopMargin(), c.white);
        EXPECT_EQ(b.bar.GetBottomMargin(), c.black);
        for (int i = 0; i < c.white; ++i) EXPECT_EQ(rows[i], RGB(255, 255, 255)) << i;
        for (int i = 70 - c.black; i < 70; ++i) EXPECT_EQ(rows[i], RGB(0, 0, 0)) << i;
        const int scale = 70 - c.white - c.black;
        ASSERT_EQ(c.firstHue < 0, scale == 0);
        if (scale == 0) continue;
        EXPECT_NEAR(HueOf(rows[c.white]), c.firstHue, 0.6);
        EXPECT_NEAR(HueOf(rows[c.white + scale - 1]), c.lastHue, 0.6);
    }
}

TEST(ColorBar, OneValueChangesNothing) {
    Bar b(29, 69);
    b.Show({10, 20});
    const HBITMAP before = b.bar.GetBitmap().GetBitmapHandle();
    b.Show({50});
    EXPECT_EQ(b.bar.GetBitmap().GetBitmapHandle(), before) << "not painted again";
    EXPECT_EQ(b.bar.GetTopMargin(), 7);
}

TEST(ColorBar, EmptyLabelsGiveTheBarTheWidthForGood) {
    Bar b(60, 100);
    b.Show({0, 0}, {L"-1.0", L"1.0"});
    EXPECT_EQ(Text(b.bar.GetLowerLabel()), L"-1.0");
    EXPECT_EQ(Text(b.bar.GetUpperLabel()), L"1.0");
    EXPECT_TRUE(b.bar.LabelsShown());
    b.bar.SetLabels(L"", L"");
    b.Size(61, 100);
    EXPECT_FALSE(b.bar.LabelsShown());
    EXPECT_EQ(b.Placed(b.bar.GetBitmap()), CRect(0, 0, 61, 100));
    EXPECT_FALSE(b.bar.GetLowerLabel().IsWindowVisible());
    b.Show({0, 0}, {L"a", L"b"});
    b.Size(60, 100);
    EXPECT_EQ(b.Placed(b.bar.GetBitmap()), CRect(0, 0, 60, 100)) << "texts set later do not bring them back";
    EXPECT_FALSE(b.bar.GetUpperLabel().IsWindowVisible());
}

TEST(ColorBar, LabelsSitBesideTheEndsOfTheScaleNotOfTheBar) {
    Bar b(60, 100);
    b.Show({10, 20}, {L"lo", L"hi"});
    // H = 101: 10 white rows, 20 black rows.
    const CRect lower = b.Placed(b.bar.GetLowerLabel()), upper = b.Placed(b.bar.GetUpperLabel());
    EXPECT_EQ(upper.top, 10 - 11 / 2);
    EXPECT_EQ(lower.bottom, 100 - 20 + 11 / 2);
}

}  // namespace
