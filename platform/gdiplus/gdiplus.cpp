// GDI+: start-up, bitmaps from GDI, and drawing on window surfaces.
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gdiplus/gdiplus_canvas.h"
#include "platform/windows/user/win_window.h"

namespace Gdiplus {
namespace {

struct Surface {
    int width = 0, height = 0;
    std::vector<ARGB> pixels;
    GdipWindowDrawing last;
};

struct State {
    std::mutex lock;
    int startups = 0;
    uintptr_t next_token = 1;
    std::map<HWND, Surface> surfaces;
};

State& TheState() {
    static State s;
    return s;
}

bool Started() {
    std::lock_guard<std::mutex> hold(TheState().lock);
    return TheState().startups > 0;
}

// The window's surface at its client size now (a size change starts it blank); null for a window gone.
Surface* SurfaceOf(HWND window) {
    RECT client{};
    if (!IsWindow(window) || !GetClientRect(window, &client)) return nullptr;
    const int w = std::max(0, static_cast<int>(client.right - client.left));
    const int h = std::max(0, static_cast<int>(client.bottom - client.top));
    Surface& s = TheState().surfaces[window];
    if (s.width != w || s.height != h) {
        s.width = w;
        s.height = h;
        s.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFFFFFFFFu);
    }
    return &s;
}

}  // namespace

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, void*) {
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnknownImageFormat;
    std::lock_guard<std::mutex> hold(TheState().lock);
    ++TheState().startups;
    *token = TheState().next_token++;
    return Ok;
}

void GdiplusShutdown(uintptr_t token) {
    std::lock_guard<std::mutex> hold(TheState().lock);
    if (token != 0 && TheState().startups > 0) --TheState().startups;
}

ARGB Image::PixelAt(UINT x, UINT y) const {
    if (x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
    if (!Started()) {
        m_status = GdiplusNotInitialized;
        return;
    }
    BITMAP b{};
    if (!bitmap || GetObjectW(bitmap, sizeof b, &b) != static_cast<int>(sizeof b) || b.bmWidth <= 0 ||
        b.bmHeight <= 0) {
        m_status = InvalidParameter;
        return;
    }
    if (b.bmBitsPixel != 24 && b.bmBitsPixel != 32) {
        m_status = UnknownImageFormat;
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(b.bmWidthBytes) * static_cast<size_t>(b.bmHeight));
    if (GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data()) != static_cast<LONG>(bytes.size())) {
        m_status = Win32Error;
        return;
    }
    m_width = static_cast<UINT>(b.bmWidth);
    m_height = static_cast<UINT>(b.bmHeight);
    m_pixels.resize(static_cast<size_t>(m_width) * m_height);
    const size_t step = b.bmBitsPixel / 8;
    for (UINT y = 0; y < m_height; ++y)
        for (UINT x = 0; x < m_width; ++x) {
            const uint8_t* p = bytes.data() + static_cast<size_t>(y) * b.bmWidthBytes + x * step;
            m_pixels[static_cast<size_t>(y) * m_width + x] =
                0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
}

Graphics::Graphics(HDC dc) {
    if (!Started()) {
        m_status = GdiplusNotInitialized;
        return;
    }
    if (!dc) {
        m_status = InvalidParameter;
        return;
    }
    m_window = WindowFromDC(dc);
    m_status = m_window ? Ok : NotImplemented;
}

Status Graphics::Ready() {
    if (!Started()) return m_status = GdiplusNotInitialized;
    if (!m_window) return m_status = m_status == Ok ? InvalidParameter : m_status;
    if (!IsWindow(m_window)) return m_status = Win32Error;
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& rect) {
    if (!image) return m_status = InvalidParameter;
    return DrawImage(image, rect, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                     UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& d, INT sx, INT sy, INT sw, INT sh, Unit unit) {
    if (Ready() != Ok) return m_status;
    if (!image || image->GetLastStatus() != Ok || image->GetWidth() == 0 || d.Width <= 0 || d.Height <= 0 || sw <= 0 ||
        sh <= 0 || sx < 0 || sy < 0 || static_cast<UINT>(sx + sw) > image->GetWidth() ||
        static_cast<UINT>(sy + sh) > image->GetHeight())
        return m_status = InvalidParameter;
    if (unit != UnitPixel) return m_status = NotImplemented;
    std::lock_guard<std::mutex> hold(TheState().lock);
    Surface* s = SurfaceOf(m_window);
    if (!s) return m_status = Win32Error;
    for (int y = std::max(0, d.Y); y < std::min(s->height, d.Y + d.Height); ++y)
        for (int x = std::max(0, d.X); x < std::min(s->width, d.X + d.Width); ++x) {
            // The source pixel under the destination pixel's centre.
            const int u = sx + static_cast<int>((2LL * (x - d.X) + 1) * sw / (2LL * d.Width));
            const int v = sy + static_cast<int>((2LL * (y - d.Y) + 1) * sh / (2LL * d.Height));
            s->pixels[static_cast<size_t>(y) * s->width + x] = image->PixelAt(u, v);
        }
    s->last = GdipWindowDrawing{"image", d, image->GetWidth(), image->GetHeight(), 0};
    return m_status = Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& r) {
    if (Ready() != Ok) return m_status;
    if (!brush || r.Width < 0 || r.Height < 0) return m_status = InvalidParameter;
    const auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (!solid) return m_status = NotImplemented;
    std::lock_guard<std::mutex> hold(TheState().lock);
    Surface* s = SurfaceOf(m_window);
    if (!s) return m_status = Win32Error;
    const ARGB c = solid->GetColor().GetValue();
    for (int y = std::max(0, r.Y); y < std::min(s->height, r.Y + r.Height); ++y)
        for (int x = std::max(0, r.X); x < std::min(s->width, r.X + r.Width); ++x)
            s->pixels[static_cast<size_t>(y) * s->width + x] = c;
    s->last = GdipWindowDrawing{"fill", r, 0, 0, c};
    return m_status = Ok;
}

Status Graphics::Clear(const Color& colour) {
    if (Ready() != Ok) return m_status;
    RECT client{};
    (void)GetClientRect(m_window, &client);
    SolidBrush brush(colour);
    return FillRectangle(&brush, Rect(0, 0, client.right - client.left, client.bottom - client.top));
}

}  // namespace Gdiplus

bool GdipWindowSurface(HWND window, int& width, int& height, std::vector<Gdiplus::ARGB>& pixels) {
    auto& st = Gdiplus::TheState();
    std::lock_guard<std::mutex> hold(st.lock);
    const auto it = st.surfaces.find(window);
    if (it == st.surfaces.end() || it->second.last.kind.empty()) return false;
    width = it->second.width;
    height = it->second.height;
    pixels = it->second.pixels;
    return true;
}

GdipWindowDrawing GdipLastDrawing(HWND window) {
    auto& st = Gdiplus::TheState();
    std::lock_guard<std::mutex> hold(st.lock);
    const auto it = st.surfaces.find(window);
    return it == st.surfaces.end() ? GdipWindowDrawing{} : it->second.last;
}

void GdipResetForRun() {
    auto& st = Gdiplus::TheState();
    std::lock_guard<std::mutex> hold(st.lock);
    st.surfaces.clear();
    st.startups = 0;
}

int GdipOpenStartups() {
    auto& st = Gdiplus::TheState();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.startups;
}
