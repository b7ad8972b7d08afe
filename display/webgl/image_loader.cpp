// The texture image loader: Radiance files through the RGBE routines, other images through the host.
#include "display/webgl/image_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <new>

#include "platform/rhino/rgbe.h"
#include "platform/rhino/rhino_file_utilities.h"
#include "platform/windows/win_mutex.h"
#include "platform/windows/win_stdio.h"

namespace {

// Holds the loader's mutex for one load.
class Lock {
public:
    explicit Lock(HANDLE mutex) : m_mutex(mutex) { (void)WaitForSingleObject(m_mutex, INFINITE); }
    ~Lock() { (void)ReleaseMutex(m_mutex); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    HANDLE m_mutex;
};

constexpr float kHalfFloatMax = 65504.0f;

}  // namespace

int KAM_FloorPowerOfTwo(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

KAM_ImageLoader::KAM_ImageLoader() : m_mutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

KAM_ImageLoader::~KAM_ImageLoader() {
    if (m_mutex) (void)CloseHandle(m_mutex);
}

bool KAM_ImageLoader::IsRadiance(const wchar_t* fileName) {
    if (!fileName) return false;
    std::wstring lower(fileName);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower.find(L".hdr") != std::wstring::npos || lower.find(L".rgbe") != std::wstring::npos;
}

bool KAM_ImageLoader::ReadRadiance(const wchar_t* fileName, int& width, int& height) {
    if (!fileName) return false;
    if (!m_radiance.empty() && m_radianceName == fileName) {
        width = m_radianceWidth;
        height = m_radianceHeight;
        return true;
    }
    m_radianceName.clear();
    m_radiance.clear();
    m_radianceWidth = m_radianceHeight = 0;
    const ON_wString found = CRhinoFileUtilities::FindFile(fileName);
    if (found.IsEmpty()) return false;
    std::FILE* f = WinFopen(found.Array(), L"rb");
    if (!f) return false;
    int w = 0, h = 0;
    std::vector<float> pixels;
    // The header's size is checked against the host's limits before anything of it is allocated.
    bool ok = RGBE_ReadHeader(f, &w, &h, nullptr) == RGBE_RETURN_SUCCESS && RhinoImageSizeAllowed(w, h) &&
              static_cast<long long>(w) * h <= kRhinoDibMaxPixels;
    if (ok) {
        try {
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && RGBE_ReadPixels_RLE(f, pixels.data(), w, h) == RGBE_RETURN_SUCCESS;
    (void)std::fclose(f);
    if (!ok) return false;
    const int tw = KAM_FloorPowerOfTwo(w), th = KAM_FloorPowerOfTwo(h);
    if (tw != w || th != h) {
        std::vector<float> scaled(static_cast<size_t>(tw) * static_cast<size_t>(th) * 3);
        ResampleFloatImage(w, h, pixels.data(), tw, th, scaled.data());
        pixels.swap(scaled);
    }
    m_radianceName = fileName;
    m_radiance.swap(pixels);
    m_radianceWidth = width = tw;
    m_radianceHeight = height = th;
    return true;
}

void KAM_ImageLoader::ResampleFloatImage(int sourceWidth, int sourceHeight, const float* source, int targetWidth,
                                         int targetHeight, float* target) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
    const double sx = static_cast<double>(sourceWidth) / targetWidth,
                 sy = static_cast<double>(sourceHeight) / targetHeight;
    const double bw = std::max(sx, 1.0), bh = std::max(sy, 1.0);
    auto wrap = [](long long i, int n) { return static_cast<int>(((i % n) + n) % n); };
    for (int ty = 0; ty < targetHeight; ++ty)
        for (int tx = 0; tx < targetWidth; ++tx) {
            const double cx = (tx + 0.5) * sx, cy = (ty + 0.5) * sy;
            const double x0 = cx - bw / 2, x1 = cx + bw / 2, y0 = cy - bh / 2, y1 = cy + bh / 2;
            double sum[3] = {0, 0, 0}, total = 0;
            for (long long y = static_cast<long long>(std::floor(y0)); y < y1; ++y) {
                const double wy = std::min<double>(y1, y + 1) - std::max<double>(y0, y);
                if (wy <= 0) continue;
                for (long long x = static_cast<long long>(std::floor(x0)); x < x1; ++x) {
                    const double wx = std::min<double>(x1, x + 1) - std::max<double>(x0, x);
                    if (wx <= 0) continue;
                    const float* p =
                        source + (static_cast<size_t>(wrap(y, sourceHeight)) * static_cast<size_t>(sourceWidth) +
                                  static_cast<size_t>(wrap(x, sourceWidth))) *
                                     3;
                    for (int k = 0; k < 3; ++k) sum[k] += p[k] * wx * wy;
                    total += wx * wy;
                }
            }
            float* q =
                target + (static_cast<size_t>(ty) * static_cast<size_t>(targetWidth) + static_cast<size_t>(tx)) * 3;
            for (int k = 0; k < 3; ++k) q[k] = total > 0 ? static_cast<float>(sum[k] / total) : 0.0f;
        }
}

unsigned char* KAM_ImageLoader::LoadBytes(const wchar_t* fileName, int channels, int& width, int& height) {
    m_dpiX = m_dpiY = 72;
    if (!fileName) return nullptr;
    if (IsRadiance(fileName)) {
        int w = 0, h = 0;
        if (!ReadRadiance(fileName, w, h)) return nullptr;
        unsigned char* out = new (std::nothrow) unsigned char[static_cast<size_t>(w) * static_cast<size_t>(h) *
                                                              static_cast<size_t>(channels)];
        if (!out) return nullptr;
        for (int y = 0; y < h; ++y) {
            const float* row =
                m_radiance.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 3;  // rows reversed
            for (int x = 0; x < w; ++x) {
                unsigned char* q = out + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                                             static_cast<size_t>(channels);
                for (int k = 0; k < 3; ++k)
                    q[k] = static_cast<unsigned char>(std::clamp(row[3 * x + k] * 255.0f, 0.0f, 255.0f));
                if (channels == 4) q[3] = 255;
            }
        }
        width = w;
        height = h;
        return out;
    }
    if (m_dibName != fileName || !m_dib.IsValid()) {
        m_dibName.clear();
        if (!m_dib.ReadFromFile(fileName)) return nullptr;
        m_dibName = fileName;
    }
    const int w = m_dib.Width(), h = m_dib.Height();
    if (w < 1 || h < 1 || w > kRhinoDibMaxSide || h > kRhinoDibMaxSide) return nullptr;
    unsigned char* out = new (
        std::nothrow) unsigned char[static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels)];
    if (!out) return nullptr;
    const bool alpha = m_dib.BitsPerPixel() == 32;
    // The host image's rows run bottom up; the buffer's top row comes first.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* q = out + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                                         static_cast<size_t>(channels);
            unsigned char a = 255;
            (void)m_dib.GetPixel(x, h - 1 - y, q[0], q[1], q[2], a);
            if (channels == 4) {
                if (!alpha) a = 255;
                if (a == 0) q[0] = q[1] = q[2] = 255;  // a clear pixel shows white
                q[3] = a;
            }
        }
    const CRhinoDibHeader* header = m_dib.BitmapInfoHeader();
    m_dpiX = static_cast<int>(std::lround(header->biXPelsPerMeter * 0.0254));
    m_dpiY = static_cast<int>(std::lround(header->biYPelsPerMeter * 0.0254));
    width = w;
    height = h;
    return out;
}

unsigned char* KAM_ImageLoader::LoadRGB(const wchar_t* fileName, int& width, int& height) {
    Lock lock(m_mutex);
    return LoadBytes(fileName, 3, width, height);
}

unsigned char* KAM_ImageLoader::LoadRGBA(const wchar_t* fileName, int& width, int& height) {
    Lock lock(m_mutex);
    return LoadBytes(fileName, 4, width, height);
}

float* KAM_ImageLoader::LoadFloatRGB(const wchar_t* fileName, double gamma, int& width, int& height) {
    Lock lock(m_mutex);
    m_dpiX = m_dpiY = 72;
    int w = 0, h = 0;
    if (!IsRadiance(fileName) || !ReadRadiance(fileName, w, h)) return nullptr;
    float* out = new (std::nothrow) float[static_cast<size_t>(w) * static_cast<size_t>(h) * 3];
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) {
        const float* row = m_radiance.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 3;
        for (int i = 0; i < 3 * w; ++i) {
            float v = row[i];
            if (gamma != 1.0 && gamma > 0.0) v = static_cast<float>(std::pow(std::max(v, 0.0f), 1.0 / gamma));
            out[static_cast<size_t>(y) * static_cast<size_t>(w) * 3 + static_cast<size_t>(i)] =
                std::min(v, kHalfFloatMax);
        }
    }
    width = w;
    height = h;
    return out;
}
