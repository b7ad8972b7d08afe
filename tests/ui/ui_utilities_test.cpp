// Number texts, text widths and greying of memory bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/afx_wnd.h"
#include "ui/ui_utilities.h"

namespace {

TEST(UIUtilities, NumberTexts) {
    struct Case {
        double value;
        const wchar_t* text;
    };
    const Case reals[] = {{1.5, L"1.5"},   {2.0, L"2.0"},     {0.000001, L"0.000001"}, {0.0000001, L"0.0"},
                          {-0.5, L"-0.5"}, {100.0, L"100.0"}, {-3.25, L"-3.25"}};
    for (const Case& c : reals) EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
    const std::pair<const wchar_t*, const wchar_t*> trims[] = {
        {L"2.500", L"2.5"}, {L"3.000", L"3.0"}, {L"-0.120", L"-0.12"}};
    for (const auto& [in, out] : trims) {
        CString text(in);
        EXPECT_EQ(TrimTrailingZeros(text), out);
        EXPECT_EQ(text, out);  // trimmed in place too
    }
    EXPECT_EQ(FormatInt(-42), L"-42");
}

TEST(UIUtilities, TextWidthIsMinusOneForAnEmptyTextAndGrowsWithTheText) {
    const HWND window =
        CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(GetTextWidth(window, L""), -1);
    EXPECT_EQ(GetTextWidth(window, nullptr), -1);
    const int one = GetTextWidth(window, L"W");
    EXPECT_GT(one, 0);
    EXPECT_GT(GetTextWidth(window, L"WWWW"), one);
    (void)DestroyWindow(window);
}

std::vector<BYTE> Bits(HBITMAP b) {
    BITMAP info{};
    (void)GetObjectW(b, sizeof info, &info);
    std::vector<BYTE> bytes(static_cast<size_t>(info.bmWidthBytes * info.bmHeight));
    (void)GetBitmapBits(b, static_cast<LONG>(bytes.size()), bytes.data());
    return bytes;
}

TEST(UIUtilities, GreyBitmapsTruncateEachChannel) {
    // 24 bits, 3 x 2 (rows padded): white, pure red, pure green / pure blue, black, a mix.
    const BYTE rgb[3][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    const BYTE rgb2[3][3] = {{0, 0, 255}, {0, 0, 0}, {10, 200, 30}};
    HBITMAP b24 = CreateBitmap(3, 2, 1, 24, nullptr);
    ASSERT_TRUE(b24);
    std::vector<BYTE> bytes = Bits(b24);
    const size_t stride = bytes.size() / 2;
    for (int x = 0; x < 3; ++x)
        for (int row = 0; row < 2; ++row) {
            const BYTE* c = row == 0 ? rgb[x] : rgb2[x];
            BYTE* p = bytes.data() + row * stride + x * 3;
            p[0] = c[2];  // blue, green, red
            p[1] = c[1];
            p[2] = c[0];
        }
    ASSERT_GT(SetBitmapBits(b24, static_cast<DWORD>(bytes.size()), bytes.data()), 0);
    ASSERT_TRUE(MakeGreyBitmap(b24));
    const std::vector<BYTE> grey = Bits(b24);
    const auto expect = [](const BYTE* c) {
        return static_cast<int>(c[0] * 0.299) + static_cast<int>(c[1] * 0.587) + static_cast<int>(c[2] * 0.114);
    };
    for (int x = 0; x < 3; ++x)
        for (int row = 0; row < 2; ++row) {
            const BYTE* p = grey.data() + row * stride + x * 3;
            const int want = expect(row == 0 ? rgb[x] : rgb2[x]);
            EXPECT_EQ(p[0], want);
            EXPECT_EQ(p[1], want);
            EXPECT_EQ(p[2], want);
        }
    EXPECT_EQ(grey[0], 254);  // white: 76 + 149 + 29
    (void)DeleteObject(b24);

    // 32 bits: every pixel half as opaque.
    HBITMAP b32 = CreateBitmap(2, 1, 1, 32, nullptr);
    std::vector<BYTE> px = {255, 255, 255, 255, 0, 0, 255, 101};
    ASSERT_GT(SetBitmapBits(b32, 8, px.data()), 0);
    ASSERT_TRUE(MakeGreyBitmap(b32));
    px = Bits(b32);
    EXPECT_EQ(px[0], 254);
    EXPECT_EQ(px[3], 127);
    EXPECT_EQ(px[4], 76);
    EXPECT_EQ(px[7], 50);
    (void)DeleteObject(b32);
}

TEST(UIUtilities, GreyRefusesOtherDepthsAndLeavesThemAlone) {
    EXPECT_FALSE(MakeGreyBitmap(nullptr));
    for (UINT depth : {8u, 16u}) {
        SCOPED_TRACE(depth);
        HBITMAP b = CreateBitmap(2, 2, 1, depth, nullptr);
        ASSERT_TRUE(b);
        std::vector<BYTE> before = Bits(b);
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<BYTE>(200 + i);
        ASSERT_GT(SetBitmapBits(b, static_cast<DWORD>(before.size()), before.data()), 0);
        EXPECT_FALSE(MakeGreyBitmap(b));
        EXPECT_EQ(Bits(b), before);
        (void)DeleteObject(b);
    }
}

TEST(UIUtilities, PumpMessagesEmptiesTheQueue) {
    const HWND window =
        CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 0, 0));
    EXPECT_EQ(PumpMessages(), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    (void)DestroyWindow(window);
}

}  // namespace
