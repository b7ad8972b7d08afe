// GDI: bitmap pixels drawn through memory DCs and read back through GetBitmapBits, object queries,
// refusals of sizes before allocation, selection rules, fonts and the text metric.
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/gdi/win_resource_image.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WinGdi, FilledRectanglesReachTheBitmapsPixels) {
    for (UINT depth : {24u, 32u}) {
        SCOPED_TRACE(depth);
        const HBITMAP bitmap = CreateBitmap(7, 5, 1, depth, nullptr);
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 7);
        EXPECT_EQ(info.bmBitsPixel, depth);
        EXPECT_EQ(info.bmWidthBytes % 2, 0) << "rows are word-aligned";
        EXPECT_GE(info.bmWidthBytes, static_cast<LONG>(7 * depth / 8));
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        ASSERT_NE(old, nullptr);
        const HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
        const RECT all{-3, -3, 100, 100}, inner{2, 1, 4, 3};
        FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
        FillRect(dc, &inner, red);
        SetBkColor(dc, RGB(1, 2, 3));
        const RECT corner{6, 4, 7, 5};
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &corner, L"", 0, nullptr);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        // Read back through the bits, with the bitmap's own row layout.
        std::vector<uint8_t> bits(static_cast<size_t>(info.bmWidthBytes * info.bmHeight));
        ASSERT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint8_t* p = bits.data() + y * info.bmWidthBytes + x * static_cast<int>(depth / 8);
                COLORREF want = GetSysColor(COLOR_BTNFACE);
                if (x >= 2 && x < 4 && y >= 1 && y < 3) want = RGB(200, 10, 20);
                if (x == 6 && y == 4) want = RGB(1, 2, 3);
                ASSERT_EQ(RGB(p[2], p[1], p[0]), want) << x << "," << y;
                ASSERT_EQ(GetPixel(dc, x, y), want);
            }
        EXPECT_EQ(GetPixel(dc, 7, 0), CLR_INVALID);
        // Set the bits back shifted by one colour: the DC sees them.
        for (uint8_t& b : bits) b = static_cast<uint8_t>(b ^ 0xFF);
        ASSERT_EQ(SetBitmapBits(bitmap, static_cast<DWORD>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
        EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255 - 200, 255 - 10, 255 - 20));
        EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_FALSE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteObject(red));
        EXPECT_TRUE(DeleteDC(dc));
    }
}

TEST(WinGdi, SizesAndDepthsAreRefusedBeforeAllocation) {
    struct Case {
        const char* name;
        int w, h;
        UINT bpp;
        bool made;
    };
    const Case cases[] = {{"zero width", 0, 5, 32, false},
                          {"negative height", 5, -1, 32, false},
                          {"65536 squared", 65536, 65536, 32, false},
                          {"one past the byte limit", 8193, 8192, 32, false},
                          {"at the limit", 8192, 8192, 32, true},
                          {"unknown depth", 4, 4, 12, false},
                          {"8 bits", 3, 3, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HBITMAP b = CreateBitmap(c.w, c.h, 1, c.bpp, nullptr);
        EXPECT_EQ(b != nullptr, c.made);
        if (b) DeleteObject(b);
    }
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 0), nullptr);
    // A bitmap is selected into one DC at a time.
    const HBITMAP b = CreateCompatibleBitmap(nullptr, 2, 2);
    const HDC one = CreateCompatibleDC(nullptr), two = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(one, b), nullptr);
    EXPECT_EQ(SelectObject(two, b), nullptr);
    DeleteDC(one);
    EXPECT_NE(SelectObject(two, b), nullptr) << "free again once its DC is gone";
    DeleteDC(two);
    DeleteObject(b);
}

TEST(WinGdi, FontsKeepTheirIdentityAndTheTextMetricIsOneRule) {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    wcscpy(lf.lfFaceName, L"Tahoma");
    const HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -11);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_STREQ(back.lfFaceName, L"Tahoma");
    const HDC dc = CreateCompatibleDC(nullptr);
    struct Case {
        HFONT font;
        const wchar_t* text;
        LONG cx, cy;
    };
    const Case cases[] = {{font, L"Test", 4 * 6, 11},
                          {static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), L"Ok", 2 * 6, 11},
                          {static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), L"abc", 3 * 8, 16},
                          {font, L"", 0, 11}};
    for (const Case& c : cases) {
        SelectObject(dc, c.font);
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, c.text, static_cast<int>(wcslen(c.text)), &s));
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
        EXPECT_EQ(s.cx, static_cast<LONG>(wcslen(c.text)) * WinTextCharacterWidth(s.cy));
    }
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetStockObject(DEFAULT_GUI_FONT)) << "stock objects are one handle";
    const int live = WinLiveFontCount();
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_EQ(WinLiveFontCount(), live) << "stock fonts are never counted nor freed";
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), 0);
    LOGBRUSH brush{};
    EXPECT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbStyle, BS_NULL);
}

TEST(WinResourceImage, ImagesComeFromTheModulesTableWithTheirPixels) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7700);
    const HINSTANCE other = reinterpret_cast<HINSTANCE>(0x7800);
    const COLORREF pixels[] = {RGB(1, 2, 3),       RGB(4, 5, 6), RGB(7, 8, 9),
                               RGB(250, 251, 252), RGB(0, 0, 0), RGB(255, 255, 255)};
    ASSERT_TRUE(WinRegisterImageResource(module, 108, IMAGE_BITMAP, 3, 2, pixels));
    ASSERT_TRUE(WinRegisterImageResource(module, 133, IMAGE_ICON, 24, 24, nullptr));
    EXPECT_FALSE(WinRegisterImageResource(module, 1, IMAGE_BITMAP, 0, 2, nullptr));
    const HBITMAP b = LoadBitmapW(module, MAKEINTRESOURCEW(108));
    ASSERT_NE(b, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, b);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(GetPixel(dc, k % 3, k / 3), pixels[k]) << k;
    SelectObject(dc, old);
    DeleteDC(dc);
    const HBITMAP again = LoadBitmapW(module, MAKEINTRESOURCEW(108));
    EXPECT_NE(again, b) << "an unshared load is a new bitmap";
    DeleteObject(again);
    EXPECT_EQ(LoadBitmapW(other, MAKEINTRESOURCEW(108)), nullptr) << "another module's resources are not this one's";
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(108), IMAGE_ICON, 0, 0, 0), nullptr) << "the type must match";
    const HANDLE shared = LoadImageW(module, MAKEINTRESOURCEW(133), IMAGE_ICON, 16, 16, LR_SHARED);
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(133), IMAGE_ICON, 16, 16, LR_SHARED), shared);
    int w = 0, h = 0;
    ASSERT_TRUE(WinGetIconSize(static_cast<HICON>(shared), w, h));
    EXPECT_EQ(w, 16);
    const HICON own = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(133), IMAGE_ICON, 0, 0, 0));
    ASSERT_TRUE(WinGetIconSize(own, w, h));
    EXPECT_EQ(w, 24) << "the resource's own size";
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_FALSE(DestroyIcon(own));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), LoadCursorW(nullptr, IDC_ARROW));
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(SetCursor(before), LoadCursorW(nullptr, IDC_WAIT));
    WinForgetImageResources(module);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(108)), nullptr);
    DeleteObject(b);
}

namespace {

struct CursorLog {
    std::vector<HCURSOR> set;
    static void Record(HCURSOR cursor, void* self) {
        auto& log = *static_cast<CursorLog*>(self);
        log.set.push_back(cursor);
        EXPECT_EQ(GetCursor(), cursor) << "recorded after the change";
    }
};

}  // namespace

TEST(WinGdi, EverySetCursorReachesTheRecorderAndSystemCursorsKeepTheirIds) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t{0x4c00});
    ASSERT_TRUE(WinRegisterImageResource(module, 32514, IMAGE_CURSOR, 16, 16, nullptr));
    const HCURSOR own = LoadCursorW(module, MAKEINTRESOURCEW(32514));
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(WinSystemCursorId(wait), 32514u);
    EXPECT_EQ(WinSystemCursorId(arrow), 32512u);
    EXPECT_EQ(WinSystemCursorId(LoadCursorW(nullptr, IDC_HAND)), 32649u);
    EXPECT_EQ(WinSystemCursorId(own), 0u) << "a module's cursor of the same id is no system cursor";
    EXPECT_EQ(WinSystemCursorId(LoadIconW(nullptr, IDI_APPLICATION)), 0u) << "the icon of the arrow's id";
    EXPECT_EQ(WinSystemCursorId(nullptr), 0u);

    CursorLog log;
    const HCURSOR before = GetCursor();
    WinSetCursorRecorder(&CursorLog::Record, &log);
    (void)SetCursor(wait);
    (void)SetCursor(wait);  // repeated calls are each recorded
    (void)SetCursor(own);
    (void)SetCursor(nullptr);
    (void)SetCursor(arrow);
    WinSetCursorRecorder(nullptr, nullptr);
    (void)SetCursor(before);
    EXPECT_EQ(log.set, (std::vector<HCURSOR>{wait, wait, own, nullptr, arrow}));
    WinForgetImageResources(module);
}
