// GDI of the Win32 stand-in: device contexts, bitmaps with real pixels (memory DCs draw into them),
// brushes, stock objects, system colours, DeleteObject and GetObject over every kind, and the one text
// metric. Lines and text are not rasterised. Handles come from counters, so runs repeat.
#pragma once

#include "platform/windows/gdi/win_font.h"
#include "platform/windows/user/win_user_types.h"

struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // each row padded to a whole number of 16-bit words
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // always null: the pixels are read with GetBitmapBits
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// System colours
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT ETO_OPAQUE = 0x0002;

// A bitmap holds at most this many bytes of pixels; a larger one is refused before anything is
// allocated.
constexpr long long kMaxBitmapBytes = 256ll << 20;

// Bitmaps: 1, 8, 16, 24 or 32 bits a pixel, one plane, top row first. Null for a size of 0 or less,
// another depth, or more than kMaxBitmapBytes. bits (may be null: black) are in GetBitmapBits' form.
KAM_PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 32 bits a pixel, as the screen.
KAM_PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Copies at most count bytes; answers the number copied (0 for a handle that is not a bitmap).
KAM_PLATFORM_API LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
KAM_PLATFORM_API LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

// A BITMAP, LOGFONTW or LOGBRUSH; answers the bytes written, the size needed when out is null, and 0
// for a handle that is not an object or a size too small.
KAM_PLATFORM_API int GetObjectW(HGDIOBJ object, int size, void* out);
// DeleteObject (declared with the fonts) answers FALSE for a handle that is not a live object, and
// for a bitmap still selected into a DC; stock objects stay.
KAM_PLATFORM_API HGDIOBJ GetStockObject(int which);

KAM_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour);
KAM_PLATFORM_API HBRUSH GetSysColorBrush(int index);
KAM_PLATFORM_API DWORD GetSysColor(int index);  // 0 for an index without a colour

// Device contexts. A memory DC draws into the bitmap selected into it; a window's DC draws nothing.
KAM_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
KAM_PLATFORM_API BOOL DeleteDC(HDC dc);
KAM_PLATFORM_API HDC GetDC(HWND window);  // null for a window that is not live (null: the screen)
KAM_PLATFORM_API int ReleaseDC(HWND window, HDC dc);
// The window a DC of GetDC belongs to; null for the screen's, a memory DC or no DC.
KAM_PLATFORM_API HWND WindowFromDC(HDC dc);
// A palette object for the DC (no colours are kept: every surface here is true colour), freed by
// DeleteObject; null for no DC.
KAM_PLATFORM_API HPALETTE CreateHalftonePalette(HDC dc);
// Answers the object of that kind it replaces; null when the DC or the object is not live, or the
// bitmap is selected into another DC (or the DC is not a memory DC).
KAM_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
KAM_PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

KAM_PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF colour);  // the previous, CLR_INVALID for no DC
KAM_PLATFORM_API COLORREF GetTextColor(HDC dc);
KAM_PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF colour);
KAM_PLATFORM_API COLORREF GetBkColor(HDC dc);
KAM_PLATFORM_API int SetBkMode(HDC dc, int mode);  // the previous, 0 for no DC or another mode

// Pixels of the selected bitmap (24 or 32 bits a pixel), clipped to it. A brush may also be a
// system colour index + 1, as Windows allows. FillRect with the null brush draws nothing.
KAM_PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
KAM_PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);  // CLR_INVALID outside
KAM_PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);                   // CLR_INVALID outside or without pixels
// With ETO_OPAQUE fills the rectangle with the background colour (FillSolidRect); the text is not drawn.
KAM_PLATFORM_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                  const int* dx);

// The text metric of the whole platform: each character is (|h| + 1) / 2 pixels wide in a font of
// height h, and a line is |h| high.
KAM_PLATFORM_API int WinTextCharacterWidth(int fontHeight);
// In the DC's font (the system font, height 16, when none is selected).
KAM_PLATFORM_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);

// Host side: DCs and GDI objects (bitmaps and brushes) made and not yet deleted.
KAM_PLATFORM_API int WinLiveDeviceContextCount();
KAM_PLATFORM_API int WinLiveGdiObjectCount();
