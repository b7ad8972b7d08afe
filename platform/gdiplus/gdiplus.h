// GDI+ of the stand-in, what a preview pane needs: start-up and shut-down, a Bitmap made from a GDI
// bitmap, and a Graphics on a window's DC that fills rectangles and draws images stretched into them.
//
// A window has one drawing surface here, its client area in 32-bit pixels, made at the first Graphics
// on one of its DCs; what was drawn last on it is recorded (gdiplus_canvas.h). Stretching samples the
// nearest source pixel. Every object keeps the status of its last call (GetLastStatus); before
// GdiplusStartup, or after the last GdiplusShutdown, objects are made in the GdiplusNotInitialized
// state and draw nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/win_api.h"

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    GdiplusNotInitialized = 18,
};

using ARGB = uint32_t;
using INT = int;
using UINT = uint32_t;
using REAL = float;

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };

struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Counted: each successful start-up wants its shut-down by the token it gave.
KAM_PLATFORM_API Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void* output);
KAM_PLATFORM_API void GdiplusShutdown(uintptr_t token);

class KAM_PLATFORM_API Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_argb(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b) {}
    explicit Color(ARGB argb) : m_argb(argb) {}
    ARGB GetValue() const { return m_argb; }
    BYTE GetA() const { return BYTE(m_argb >> 24); }
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }

private:
    ARGB m_argb = 0xFF000000u;
};

struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT X = 0, Y = 0, Width = 0, Height = 0;
};

class KAM_PLATFORM_API Brush {
public:
    virtual ~Brush() = default;
    Status GetLastStatus() const { return m_status; }

protected:
    Status m_status = Ok;
};

class KAM_PLATFORM_API SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& colour) : m_colour(colour) {}
    Color GetColor() const { return m_colour; }

private:
    Color m_colour;
};

class KAM_PLATFORM_API Image {
public:
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    UINT GetWidth() const { return m_width; }
    UINT GetHeight() const { return m_height; }
    Status GetLastStatus() const { return m_status; }
    // The pixel (x, y) from the top-left as ARGB; 0 outside.
    ARGB PixelAt(UINT x, UINT y) const;

protected:
    Image() = default;
    UINT m_width = 0, m_height = 0;
    std::vector<ARGB> m_pixels;  // top row first
    mutable Status m_status = Ok;
    friend class Graphics;
};

class KAM_PLATFORM_API Bitmap : public Image {
public:
    // A copy of a 24- or 32-bit GDI bitmap's pixels, opaque (the palette is taken and changes nothing,
    // every surface being true colour). InvalidParameter, and an empty image, for a handle that is not
    // a bitmap; UnknownImageFormat for another depth.
    Bitmap(HBITMAP bitmap, HPALETTE palette);
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
};

class KAM_PLATFORM_API Graphics {
public:
    // On the DC of a window (GetDC): draws on the window's surface. Another DC gives NotImplemented,
    // a null one InvalidParameter; both draw nothing.
    explicit Graphics(HDC dc);
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // All of the image stretched into the rectangle. InvalidParameter for no image, an empty image or
    // an empty rectangle.
    Status DrawImage(Image* image, const Rect& rect);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height) {
        return DrawImage(image, Rect(x, y, width, height));
    }
    // The source rectangle of the image (in pixels) stretched into the destination.
    Status DrawImage(Image* image, const Rect& destination, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit unit);
    // Solid brushes only (NotImplemented for another).
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
        return FillRectangle(brush, Rect(x, y, width, height));
    }
    Status Clear(const Color& colour);
    Status GetLastStatus() const { return m_status; }

private:
    Status Ready();
    HWND m_window = nullptr;
    Status m_status = Ok;
};

}  // namespace Gdiplus
