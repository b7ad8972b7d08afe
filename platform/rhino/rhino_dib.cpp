// CRhinoDib over stb: pixels kept bottom row first, files written with their resolution records.
#include "platform/rhino/rhino_dib.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/opennurbs/on_crc32.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/win_stdio.h"

namespace {

constexpr double kMetresPerInch = 0.0254;

void Collect(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

void PutBig32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t Big32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPngIhdrEnd = 8 + 8 + 13 + 4;  // signature, then IHDR's length, type, data and CRC

// A pHYs chunk in metres, right after IHDR (where stb's writer has nothing else).
void AddPngResolution(std::string& png, int32_t x, int32_t y) {
    std::string chunk = "pHYs";
    PutBig32(chunk, static_cast<uint32_t>(x));
    PutBig32(chunk, static_cast<uint32_t>(y));
    chunk += '\1';
    std::string whole;
    PutBig32(whole, 9);
    whole += chunk;
    PutBig32(whole, ON_CRC32(0, chunk.size(), chunk.data()));
    png.insert(kPngIhdrEnd, whole);
}

bool IsPng(const unsigned char* d, size_t n) { return n >= 8 && std::memcmp(d, kPngSignature, 8) == 0; }

// Calls visit(type, body, length) for each chunk up to IEND, while it answers true. False when a
// chunk's length runs past the file, the last chunk's included when its header is all the file has
// left: stb allocates what a chunk declares before it reads it, so a short file declaring a huge
// chunk would cost that much memory.
template <class Visit>
bool WalkPngChunks(const unsigned char* d, size_t n, Visit visit) {
    for (size_t at = 8; at + 8 <= n;) {
        const uint32_t length = Big32(d + at);
        if (n - at < 12 || length > n - at - 12) return false;
        const unsigned char* type = d + at + 4;
        if (!visit(type, d + at + 8, length) || std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return true;
}

// The pHYs chunk in metres before the image data; false when there is none.
bool ReadPngResolution(const unsigned char* d, size_t n, int32_t& x, int32_t& y) {
    if (!IsPng(d, n)) return false;
    bool found = false;
    (void)WalkPngChunks(d, n, [&](const unsigned char* type, const unsigned char* body, uint32_t length) {
        if (std::memcmp(type, "IDAT", 4) == 0) return false;
        if (std::memcmp(type, "pHYs", 4) != 0 || length != 9 || body[8] != 1) return true;  // unit 1: the metre
        const uint32_t px = Big32(body), py = Big32(body + 4);
        if (px == 0 || py == 0 || px > 0x7FFFFFFFu || py > 0x7FFFFFFFu) return false;
        x = static_cast<int32_t>(px);
        y = static_cast<int32_t>(py);
        found = true;
        return false;
    });
    return found;
}

// stb's JFIF record (right after the start marker) in dots per inch.
constexpr size_t kJfifUnits = 13, kJfifXDensity = 14, kJfifYDensity = 16;
bool IsJfif(const unsigned char* d, size_t n) {
    return n >= 18 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF && d[3] == 0xE0 &&
           std::memcmp(d + 6, "JFIF", 5) == 0;
}

int Dpi(int32_t pixels_per_meter) {
    const long v = std::lround(pixels_per_meter * kMetresPerInch);
    return v < 1 ? 1 : v > 0xFFFF ? 0xFFFF : static_cast<int>(v);
}

void SetJpegResolution(std::string& jpg, int32_t x, int32_t y) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(jpg.data());
    if (!IsJfif(d, jpg.size())) return;
    const int dx = Dpi(x), dy = Dpi(y);
    jpg[kJfifUnits] = 1;
    jpg[kJfifXDensity] = static_cast<char>(dx >> 8);
    jpg[kJfifXDensity + 1] = static_cast<char>(dx & 0xFF);
    jpg[kJfifYDensity] = static_cast<char>(dy >> 8);
    jpg[kJfifYDensity + 1] = static_cast<char>(dy & 0xFF);
}

bool ReadJpegResolution(const unsigned char* d, size_t n, int32_t& x, int32_t& y) {
    if (!IsJfif(d, n)) return false;
    const int dx = (d[kJfifXDensity] << 8) | d[kJfifXDensity + 1], dy = (d[kJfifYDensity] << 8) | d[kJfifYDensity + 1];
    if (dx == 0 || dy == 0) return false;
    const double per_meter = d[kJfifUnits] == 1 ? 1.0 / kMetresPerInch : d[kJfifUnits] == 2 ? 100.0 : 0.0;
    if (per_meter == 0.0) return false;
    x = static_cast<int32_t>(std::lround(dx * per_meter));
    y = static_cast<int32_t>(std::lround(dy * per_meter));
    return true;
}

// stb decodes a scan with whatever tables its reader holds, defined or not: a scan naming a Huffman
// table that no DHT defined reads uninitialised lookup tables, and may index far out of them. The
// walk checks, at each scan, that the tables it decodes with were defined before it: quantisation
// tables of every frame component; for a baseline frame both Huffman tables of the scan's components;
// for a progressive one the DC table of a first DC scan and the AC table of an AC scan.
bool IsJpeg(const unsigned char* d, size_t n) { return n >= 4 && d[0] == 0xFF && d[1] == 0xD8; }

bool JpegScansUseDefinedTables(const unsigned char* d, size_t n) {
    bool quant[4] = {}, dc[4] = {}, ac[4] = {};
    unsigned char frame_tq[4];
    int frame_components = 0;
    bool progressive = false;
    size_t at = 2;
    while (at + 1 < n) {
        if (d[at] != 0xFF || d[at + 1] == 0xFF || d[at + 1] == 0x00 || (d[at + 1] >= 0xD0 && d[at + 1] <= 0xD7)) {
            ++at;  // fill bytes, entropy-coded data and restart markers
            continue;
        }
        const unsigned char marker = d[at + 1];
        if (marker == 0xD9) return true;
        if (marker == 0xD8 || marker == 0x01) {
            at += 2;
            continue;
        }
        if (at + 4 > n) return false;
        const size_t length = (size_t(d[at + 2]) << 8) | d[at + 3];
        if (length < 2 || length > n - at - 2) return false;
        const unsigned char* body = d + at + 4;
        const size_t size = length - 2;
        if (marker == 0xDB) {
            for (size_t i = 0; i < size;) {
                const int precision = body[i] >> 4, id = body[i] & 15;
                if (id > 3) return false;
                quant[id] = true;
                i += 1 + (precision ? 128 : 64);
            }
        } else if (marker == 0xC4) {
            for (size_t i = 0; i + 17 <= size;) {
                const int kind = body[i] >> 4, id = body[i] & 15;
                if (kind > 1 || id > 3) return false;
                (kind == 0 ? dc : ac)[id] = true;
                size_t count = 0;
                for (int k = 1; k <= 16; ++k) count += body[i + k];
                i += 17 + count;
            }
        } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (size < 6) return false;
            progressive = marker == 0xC2;
            frame_components = body[5];
            if (frame_components > 4 || size < 6 + 3 * size_t(frame_components)) return false;
            for (int c = 0; c < frame_components; ++c) frame_tq[c] = body[6 + 3 * c + 2];
        } else if (marker == 0xDA) {
            if (size < 1 || frame_components == 0) return false;
            const size_t components = body[0];
            if (size < 1 + 2 * components + 3) return false;
            for (int c = 0; c < frame_components; ++c)
                if (frame_tq[c] > 3 || !quant[frame_tq[c]]) return false;
            const int start = body[1 + 2 * components], high = body[3 + 2 * components] >> 4;
            const bool needs_dc = !progressive || (start == 0 && high == 0), needs_ac = !progressive || start > 0;
            for (size_t c = 0; c < components; ++c) {
                const int td = body[2 + 2 * c] >> 4, ta = body[2 + 2 * c] & 15;
                if ((needs_dc && (td > 3 || !dc[td])) || (needs_ac && (ta > 3 || !ac[ta]))) return false;
            }
        }
        at += 2 + length;
    }
    return true;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

}  // namespace

bool RhinoImageSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kRhinoDibMaxSide && height <= kRhinoDibMaxSide &&
           width * height <= kRhinoDibMaxPixels;
}

bool CRhinoDib::CreateDib(int width, int height, int bits_per_pixel) {
    Destroy();
    if ((bits_per_pixel != 24 && bits_per_pixel != 32) || !RhinoImageSizeAllowed(width, height)) return false;
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biBitCount = bits_per_pixel;
    m_rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < m_rgba.size(); i += 4) m_rgba[i] = 255;
    return true;
}

void CRhinoDib::Destroy() {
    m_header = CRhinoDibHeader();
    m_rgba.clear();
    m_rgba.shrink_to_fit();
}

void CRhinoDib::SetPixelsPerMeter(int32_t x, int32_t y) {
    if (x >= 1) m_header.biXPelsPerMeter = x;
    if (y >= 1) m_header.biYPelsPerMeter = y;
}

bool CRhinoDib::SetPixel(int x, int y, unsigned char red, unsigned char green, unsigned char blue,
                         unsigned char alpha) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x)) * 4];
    p[0] = red;
    p[1] = green;
    p[2] = blue;
    p[3] = BitsPerPixel() == 32 ? alpha : 255;
    return true;
}

bool CRhinoDib::GetPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue) const {
    unsigned char alpha;
    return GetPixel(x, y, red, green, blue, alpha);
}

bool CRhinoDib::GetPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue,
                         unsigned char& alpha) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x)) * 4];
    red = p[0];
    green = p[1];
    blue = p[2];
    alpha = p[3];
    return true;
}

bool CRhinoDib::WriteToFile(const wchar_t* path) const {
    if (!path || !IsValid()) return false;
    std::string name;
    for (const wchar_t* c = path; *c; ++c) name += *c < 0x80 ? static_cast<char>(*c) : '?';
    const bool png = EndsWith(name, ".png"), jpg = EndsWith(name, ".jpg") || EndsWith(name, ".jpeg");
    if (!png && !jpg) return false;
    const int channels = png && BitsPerPixel() == 32 ? 4 : 3;
    const size_t w = static_cast<size_t>(Width()), h = static_cast<size_t>(Height());
    // Files hold the top row first.
    std::vector<uint8_t> rows(w * h * static_cast<size_t>(channels));
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* from = &m_rgba[(h - 1 - y) * w * 4];
        uint8_t* to = &rows[y * w * static_cast<size_t>(channels)];
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                to[x * static_cast<size_t>(channels) + static_cast<size_t>(c)] = from[x * 4 + static_cast<size_t>(c)];
    }
    std::string bytes;
    if (png) {
        if (!stbi_write_png_to_func(&Collect, &bytes, Width(), Height(), channels, rows.data(), Width() * channels) ||
            bytes.size() < kPngIhdrEnd)
            return false;
        AddPngResolution(bytes, m_header.biXPelsPerMeter, m_header.biYPelsPerMeter);
    } else {
        if (!stbi_write_jpg_to_func(&Collect, &bytes, Width(), Height(), channels, rows.data(), kRhinoDibJpegQuality))
            return false;
        SetJpegResolution(bytes, m_header.biXPelsPerMeter, m_header.biYPelsPerMeter);
    }
    std::FILE* f = WinFopen(path, L"wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

bool CRhinoDib::ReadFromFile(const wchar_t* path) {
    if (!path) return false;
    std::FILE* f = WinFopen(path, L"rb");
    if (!f) return false;
    std::string bytes;
    char chunk[65536];
    bool ok = true;
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        if (static_cast<int64_t>(bytes.size() + n) > kRhinoDibMaxFileBytes) {
            ok = false;
            break;
        }
        bytes.append(chunk, n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok && ReadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool CRhinoDib::ReadFromMemory(const unsigned char* data, size_t size) {
    if (!data || size == 0 || static_cast<int64_t>(size) > kRhinoDibMaxFileBytes) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels) || stbi_is_hdr_from_memory(data, length)) return false;
    if (IsPng(data, size) &&
        !WalkPngChunks(data, size, [](const unsigned char*, const unsigned char*, uint32_t) { return true; }))
        return false;
    if (IsJpeg(data, size) && !JpegScansUseDefinedTables(data, size)) return false;
    if (!RhinoImageSizeAllowed(w, h)) return false;
    int dw = 0, dh = 0, dn = 0;
    unsigned char* pixels = stbi_load_from_memory(data, length, &dw, &dh, &dn, 4);
    if (!pixels) return false;
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        return false;
    }
    CRhinoDibHeader header;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = (channels == 2 || channels == 4) ? 32 : 24;
    int32_t px = 0, py = 0;
    if (ReadPngResolution(data, size, px, py) || ReadJpegResolution(data, size, px, py)) {
        header.biXPelsPerMeter = px;
        header.biYPelsPerMeter = py;
    }
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> rgba(row * static_cast<size_t>(h));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
        std::memcpy(&rgba[y * row], pixels + (static_cast<size_t>(h) - 1 - y) * row, row);
    stbi_image_free(pixels);
    m_header = header;
    m_rgba.swap(rgba);
    return true;
}

bool CRhinoUiDib::LoadBitmapResource(HINSTANCE module, UINT id) {
    const HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!bitmap) return false;
    BITMAP info{};
    const bool sized = GetObjectW(bitmap, sizeof info, &info) == sizeof info && info.bmBitsPixel == 32 &&
                       RhinoImageSizeAllowed(info.bmWidth, info.bmHeight);
    std::vector<uint8_t> bgra;
    if (sized) {
        bgra.resize(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight) * 4);
        if (GetBitmapBits(bitmap, static_cast<LONG>(bgra.size()), bgra.data()) != static_cast<LONG>(bgra.size()))
            bgra.clear();
    }
    DeleteObject(bitmap);
    if (bgra.empty()) return false;
    const int w = info.bmWidth, h = info.bmHeight;
    CRhinoUiDib loaded;
    if (!loaded.CreateDib(w, h, 32)) return false;
    // A bitmap's bits are top row first, blue first; the image counts rows from the bottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p =
                &bgra[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            (void)loaded.SetPixel(x, y, p[2], p[1], p[0], p[3]);
        }
    *this = std::move(loaded);
    return true;
}

void CRhinoUiDib::ConvertToGreyscale() {
    // Rec. 601 luma in thousandths.
    constexpr int kRed = 299, kGreen = 587, kBlue = 114, kWhole = 1000;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
            unsigned char r, g, b, a;
            (void)GetPixel(x, y, r, g, b, a);
            const auto grey = static_cast<unsigned char>((kRed * r + kGreen * g + kBlue * b + kWhole / 2) / kWhole);
            (void)SetPixel(x, y, grey, grey, grey, a);
        }
}
