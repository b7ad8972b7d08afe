// GDI objects and device contexts: one table keyed by handle (fonts keep their own, win_font.cpp).
#include "platform/windows/gdi/win_gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/windows/gdi/gdi_object.h"
#include "platform/windows/user/win_window.h"

namespace {

enum class Kind { bitmap, brush, pen, dc, palette };

struct Object {
    Kind kind = Kind::brush;
    bool stock = false;
    // bitmap
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;
    int row_bytes = 0;
    std::vector<uint8_t> pixels;
    uintptr_t selected_into = 0;
    // brush and pen
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    // dc
    bool memory = false;
    HWND window = nullptr;  // a window's DC
    uintptr_t dc_bitmap = 0;
    uintptr_t dc_brush = 0;
    uintptr_t dc_font = 0;
    uintptr_t dc_pen = 0;
    COLORREF text_colour = 0;
    COLORREF bk_colour = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
};

// The system font's height, for a DC with no font selected.
constexpr int kSystemFontHeight = 16;
// Handles of GDI objects count up from here in steps of 4; fonts have their own counter below it.
constexpr uintptr_t kFirstGdiHandle = 0x50000;

struct GdiTable {
    std::mutex lock;
    std::map<uintptr_t, Object> objects;
    uintptr_t next = kFirstGdiHandle;
    std::map<int, uintptr_t> stock;
    std::map<int, uintptr_t> system_brushes;
    uintptr_t default_bitmap = 0;
};

GdiTable& Table() {
    static GdiTable table;
    return table;
}

uintptr_t Key(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// With the lock held.
uintptr_t Insert(GdiTable& t, Object o) {
    const uintptr_t h = t.next;
    t.next += 4;
    t.objects[h] = std::move(o);
    return h;
}

Object* Find(GdiTable& t, const void* h, Kind kind) {
    const auto it = t.objects.find(Key(h));
    return it != t.objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

DWORD SystemColour(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_BTNFACE: return RGB(240, 240, 240);
        case COLOR_BTNSHADOW: return RGB(160, 160, 160);
        case COLOR_GRAYTEXT: return RGB(109, 109, 109);
        case COLOR_BTNTEXT: return RGB(0, 0, 0);
        case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
        default: return 0;
    }
}

bool HasColour(int index) {
    return index == COLOR_WINDOW || index == COLOR_WINDOWTEXT || index == COLOR_HIGHLIGHT ||
           index == COLOR_HIGHLIGHTTEXT || index == COLOR_BTNFACE || index == COLOR_BTNSHADOW ||
           index == COLOR_GRAYTEXT || index == COLOR_BTNTEXT || index == COLOR_BTNHIGHLIGHT;
}

uintptr_t StockLocked(GdiTable& t, int which) {
    const auto it = t.stock.find(which);
    if (it != t.stock.end()) return it->second;
    uintptr_t h = 0;
    Object o;
    o.stock = true;
    switch (which) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH: {
            static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                               RGB(64, 64, 64),    RGB(0, 0, 0),       0};
            o.kind = Kind::brush;
            o.colour = colours[which];
            o.style = which == NULL_BRUSH ? BS_NULL : BS_SOLID;
            h = Insert(t, o);
            break;
        }
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            o.kind = Kind::pen;
            o.colour = which == WHITE_PEN ? RGB(255, 255, 255) : 0;
            o.style = which == NULL_PEN ? BS_NULL : BS_SOLID;
            h = Insert(t, o);
            break;
        case ANSI_FIXED_FONT: h = Key(kam_win::MakeStockFont(L"Courier", -12)); break;
        case ANSI_VAR_FONT: h = Key(kam_win::MakeStockFont(L"MS Sans Serif", -12)); break;
        case SYSTEM_FONT: h = Key(kam_win::MakeStockFont(L"System", kSystemFontHeight)); break;
        case DEFAULT_GUI_FONT: h = Key(kam_win::MakeStockFont(L"MS Shell Dlg", -11)); break;
        default: return 0;
    }
    t.stock[which] = h;
    return h;
}

uintptr_t DefaultBitmap(GdiTable& t) {
    if (!t.default_bitmap) {
        Object b;
        b.kind = Kind::bitmap;
        b.stock = true;
        b.width = b.height = 1;
        b.bits_per_pixel = 1;
        b.row_bytes = 2;
        b.pixels.assign(2, 0);
        t.default_bitmap = Insert(t, std::move(b));
    }
    return t.default_bitmap;
}

// The pixels of the DC's bitmap when it has real ones (24 or 32 bits); null otherwise.
Object* Canvas(GdiTable& t, HDC dc) {
    Object* d = Find(t, dc, Kind::dc);
    if (!d || !d->memory) return nullptr;
    Object* b = Find(t, reinterpret_cast<void*>(d->dc_bitmap), Kind::bitmap);
    return b && !b->stock && (b->bits_per_pixel == 24 || b->bits_per_pixel == 32) ? b : nullptr;
}

void Put(Object& b, int x, int y, COLORREF c) {
    uint8_t* p =
        b.pixels.data() + static_cast<size_t>(y) * b.row_bytes + static_cast<size_t>(x) * (b.bits_per_pixel / 8);
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

void Fill(Object& b, const RECT& r, COLORREF c) {
    const int x0 = std::max<int>(r.left, 0), x1 = std::min<int>(r.right, b.width);
    const int y0 = std::max<int>(r.top, 0), y1 = std::min<int>(r.bottom, b.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Put(b, x, y, c);
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    const long long row = ((static_cast<long long>(width) * bitsPerPixel + 15) / 16) * 2;
    if (row * height > kMaxBitmapBytes) return nullptr;
    Object b;
    b.kind = Kind::bitmap;
    b.width = width;
    b.height = height;
    b.bits_per_pixel = static_cast<int>(bitsPerPixel);
    b.row_bytes = static_cast<int>(row);
    b.pixels.assign(static_cast<size_t>(row * height), 0);
    if (bits) std::memcpy(b.pixels.data(), bits, b.pixels.size());
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return reinterpret_cast<HBITMAP>(Insert(t, std::move(b)));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const Object* b = Find(t, bitmap, Kind::bitmap);
    if (!b || !bits || count <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(count), b->pixels.size());
    std::memcpy(bits, b->pixels.data(), n);
    return static_cast<LONG>(n);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* b = Find(t, bitmap, Kind::bitmap);
    if (!b || b->stock || !bits) return 0;
    const size_t n = std::min(static_cast<size_t>(count), b->pixels.size());
    std::memcpy(b->pixels.data(), bits, n);
    return static_cast<LONG>(n);
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
    WinFontInfo font;
    if (WinGetFontInfo(static_cast<HFONT>(object), font)) {
        if (!out) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        LOGFONTW lf{};
        lf.lfHeight = font.height;
        lf.lfWeight = font.weight;
        lf.lfItalic = static_cast<BYTE>(font.italic);
        lf.lfUnderline = static_cast<BYTE>(font.underline);
        lf.lfStrikeOut = static_cast<BYTE>(font.strike_out);
        lf.lfCharSet = static_cast<BYTE>(font.char_set);
        lf.lfPitchAndFamily = static_cast<BYTE>(font.pitch_and_family);
        const size_t n = std::min<size_t>(font.face.size(), LF_FACESIZE - 1);
        std::copy(font.face.begin(), font.face.begin() + static_cast<std::ptrdiff_t>(n), lf.lfFaceName);
        std::memcpy(out, &lf, sizeof lf);
        return sizeof(LOGFONTW);
    }
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.objects.find(Key(object));
    if (it == t.objects.end()) return 0;
    const Object& o = it->second;
    if (o.kind == Kind::bitmap) {
        if (!out) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        const BITMAP bm{0, o.width, o.height, o.row_bytes, 1, static_cast<WORD>(o.bits_per_pixel), nullptr};
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o.kind == Kind::brush) {
        if (!out) return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        const LOGBRUSH lb{o.style, o.colour, 0};
        std::memcpy(out, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    const int font = kam_win::DeleteFontObject(object);
    if (font != kam_win::kNotThisKind) return font;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.objects.find(Key(object));
    if (it == t.objects.end() || it->second.kind == Kind::dc) return FALSE;
    if (it->second.stock) return TRUE;
    if (it->second.kind == Kind::bitmap && it->second.selected_into) return FALSE;
    t.objects.erase(it);
    return TRUE;
}

HGDIOBJ GetStockObject(int which) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return reinterpret_cast<HGDIOBJ>(StockLocked(t, which));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    Object o;
    o.kind = Kind::brush;
    o.colour = colour & 0x00FFFFFFu;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return reinterpret_cast<HBRUSH>(Insert(t, o));
}

HBRUSH GetSysColorBrush(int index) {
    if (!HasColour(index)) return nullptr;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    uintptr_t& h = t.system_brushes[index];
    if (!h) {
        Object o;
        o.kind = Kind::brush;
        o.stock = true;
        o.colour = SystemColour(index);
        h = Insert(t, o);
    }
    return reinterpret_cast<HBRUSH>(h);
}

DWORD GetSysColor(int index) { return SystemColour(index); }

HDC CreateCompatibleDC(HDC) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object d;
    d.kind = Kind::dc;
    d.memory = true;
    d.dc_bitmap = DefaultBitmap(t);
    d.dc_brush = StockLocked(t, WHITE_BRUSH);
    d.dc_pen = StockLocked(t, BLACK_PEN);
    d.dc_font = StockLocked(t, SYSTEM_FONT);
    return reinterpret_cast<HDC>(Insert(t, d));
}

BOOL DeleteDC(HDC dc) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* d = Find(t, dc, Kind::dc);
    if (!d) return FALSE;
    if (Object* b = Find(t, reinterpret_cast<void*>(d->dc_bitmap), Kind::bitmap)) b->selected_into = 0;
    t.objects.erase(Key(dc));
    return TRUE;
}

HDC GetDC(HWND window) {
    if (window && !IsWindow(window)) return nullptr;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object d;
    d.kind = Kind::dc;
    d.dc_brush = StockLocked(t, WHITE_BRUSH);
    d.dc_pen = StockLocked(t, BLACK_PEN);
    d.dc_font = StockLocked(t, SYSTEM_FONT);
    d.window = window;
    return reinterpret_cast<HDC>(Insert(t, d));
}

HWND WindowFromDC(HDC dc) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const Object* d = Find(t, dc, Kind::dc);
    return d ? d->window : nullptr;
}

HPALETTE CreateHalftonePalette(HDC dc) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!Find(t, dc, Kind::dc)) return nullptr;
    Object p;
    p.kind = Kind::palette;
    return reinterpret_cast<HPALETTE>(Insert(t, p));
}

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    WinFontInfo font;
    const bool is_font = WinGetFontInfo(static_cast<HFONT>(object), font);
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* d = Find(t, dc, Kind::dc);
    if (!d || !object) return nullptr;
    uintptr_t* slot = nullptr;
    if (is_font) {
        slot = &d->dc_font;
    } else {
        const auto it = t.objects.find(Key(object));
        if (it == t.objects.end()) return nullptr;
        Object& o = it->second;
        if (o.kind == Kind::brush)
            slot = &d->dc_brush;
        else if (o.kind == Kind::pen)
            slot = &d->dc_pen;
        else if (o.kind == Kind::bitmap) {
            if (!d->memory || (o.selected_into && o.selected_into != Key(dc))) return nullptr;
            if (Object* old = Find(t, reinterpret_cast<void*>(d->dc_bitmap), Kind::bitmap)) old->selected_into = 0;
            if (!o.stock) o.selected_into = Key(dc);
            slot = &d->dc_bitmap;
        } else {
            return nullptr;
        }
    }
    const uintptr_t old = *slot;
    *slot = Key(object);
    return reinterpret_cast<HGDIOBJ>(old);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const Object* d = Find(t, dc, Kind::dc);
    if (!d) return nullptr;
    const uintptr_t h = kind == OBJ_BRUSH    ? d->dc_brush
                        : kind == OBJ_FONT   ? d->dc_font
                        : kind == OBJ_BITMAP ? d->dc_bitmap
                                             : 0;
    return reinterpret_cast<HGDIOBJ>(h);
}

namespace {

// A colour of the DC: set (answering the previous one) or read; CLR_INVALID for no DC.
COLORREF DcColour(HDC dc, COLORREF Object::*field, const COLORREF* set) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* d = Find(t, dc, Kind::dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->*field;
    if (set) d->*field = *set;
    return old;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) { return DcColour(dc, &Object::text_colour, &colour); }
COLORREF GetTextColor(HDC dc) { return DcColour(dc, &Object::text_colour, nullptr); }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return DcColour(dc, &Object::bk_colour, &colour); }
COLORREF GetBkColor(HDC dc) { return DcColour(dc, &Object::bk_colour, nullptr); }

int SetBkMode(HDC dc, int mode) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* d = Find(t, dc, Kind::dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = d->bk_mode;
    d->bk_mode = mode;
    return old;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!Find(t, dc, Kind::dc)) return 0;
    COLORREF colour = 0;
    const uintptr_t value = Key(brush);
    if (value >= 1 && value <= 31) {  // a system colour index + 1
        if (!HasColour(static_cast<int>(value - 1))) return 0;
        colour = SystemColour(static_cast<int>(value - 1));
    } else {
        const Object* b = Find(t, brush, Kind::brush);
        if (!b) return 0;
        if (b->style == BS_NULL) return 1;
        colour = b->colour;
    }
    if (Object* canvas = Canvas(t, dc)) Fill(*canvas, *rect, colour);
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    Object* canvas = Canvas(t, dc);
    if (!canvas || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return CLR_INVALID;
    Put(*canvas, x, y, colour);
    return colour & 0x00FFFFFFu;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const Object* canvas = Canvas(t, dc);
    if (!canvas || x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return CLR_INVALID;
    const uint8_t* p = canvas->pixels.data() + static_cast<size_t>(y) * canvas->row_bytes +
                       static_cast<size_t>(x) * (canvas->bits_per_pixel / 8);
    return RGB(p[2], p[1], p[0]);
}

BOOL ExtTextOutW(HDC dc, int, int, UINT options, const RECT* rect, LPCWSTR, UINT, const int*) {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const Object* d = Find(t, dc, Kind::dc);
    if (!d) return FALSE;
    if ((options & ETO_OPAQUE) && rect)
        if (Object* canvas = Canvas(t, dc)) Fill(*canvas, *rect, d->bk_colour);
    return TRUE;
}

int WinTextCharacterWidth(int fontHeight) { return (std::abs(fontHeight) + 1) / 2; }

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    if (!size || count < 0 || (count > 0 && !text)) return FALSE;
    uintptr_t font = 0;
    {
        GdiTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        const Object* d = Find(t, dc, Kind::dc);
        if (!d) return FALSE;
        font = d->dc_font;
    }
    WinFontInfo info;
    const int height = WinGetFontInfo(reinterpret_cast<HFONT>(font), info) ? info.height : kSystemFontHeight;
    size->cx = count * WinTextCharacterWidth(height);
    size->cy = std::abs(height);
    return TRUE;
}

int WinLiveDeviceContextCount() {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    int n = 0;
    for (const auto& [h, o] : t.objects) n += o.kind == Kind::dc ? 1 : 0;
    return n;
}

int WinLiveGdiObjectCount() {
    GdiTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    int n = 0;
    for (const auto& [h, o] : t.objects) n += o.kind != Kind::dc && !o.stock ? 1 : 0;
    return n;
}
