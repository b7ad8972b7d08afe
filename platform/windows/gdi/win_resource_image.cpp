// The resource table of images, icon and cursor handles, and the cursor last set.
#include "platform/windows/gdi/win_resource_image.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

struct Resource {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

struct Icon {
    int width = 0;
    int height = 0;
    bool shared = false;
};

using ResourceKey = std::tuple<uintptr_t, UINT, UINT>;  // module, id, type

// Icon handles count up from here in steps of 4 and are never given twice.
constexpr uintptr_t kFirstIconHandle = 0x70000;
// The opaque grey of a resource registered without pixels.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kPlaceholderGrey = kOpaque | 0x808080u;

struct ImageTable {
    std::mutex lock;
    std::map<ResourceKey, Resource> resources;
    std::map<uintptr_t, Icon> icons;
    std::map<ResourceKey, uintptr_t> shared;  // LR_SHARED answers and the system's icons and cursors
    uintptr_t next = kFirstIconHandle;
    HCURSOR cursor = nullptr;
    WinCursorRecorder recorder = nullptr;
    void* recorder_context = nullptr;
};

// Never freed: a module state of static duration in a program (not a plug-in) forgets its images
// during exit, after this library's own statics have gone.
ImageTable& Table() {
    static ImageTable* table = new ImageTable;
    return *table;
}

HBITMAP MakeBitmap(const Resource& r) {
    const HBITMAP b = CreateBitmap(r.width, r.height, 1, 32, nullptr);
    if (!b) return nullptr;
    std::vector<uint8_t> bits(static_cast<size_t>(r.width) * r.height * 4);
    for (size_t k = 0; k < r.pixels.size(); ++k) {
        const uint32_t p = r.pixels[k];
        bits[4 * k] = static_cast<uint8_t>(p);
        bits[4 * k + 1] = static_cast<uint8_t>(p >> 8);
        bits[4 * k + 2] = static_cast<uint8_t>(p >> 16);
        bits[4 * k + 3] = static_cast<uint8_t>(p >> 24);
    }
    (void)SetBitmapBits(b, static_cast<DWORD>(bits.size()), bits.data());
    return b;
}

// With the lock held.
uintptr_t NewIcon(ImageTable& t, int width, int height, bool shared) {
    const uintptr_t h = t.next;
    t.next += 4;
    t.icons[h] = Icon{width, height, shared};
    return h;
}

HANDLE SystemIcon(UINT id, UINT type) {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    uintptr_t& h = t.shared[ResourceKey{0, id, type}];
    if (!h) h = NewIcon(t, kSystemIconSize, kSystemIconSize, true);
    return reinterpret_cast<HANDLE>(h);
}

}  // namespace

namespace {

bool Register(HINSTANCE module, UINT id, UINT type, int width, int height, Resource r) {
    if (width <= 0 || height <= 0 || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)) return false;
    if (static_cast<long long>(width) * height * 4 > kMaxBitmapBytes) return false;
    r.width = width;
    r.height = height;
    if (r.pixels.empty()) r.pixels.assign(static_cast<size_t>(width) * height, kPlaceholderGrey);
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const ResourceKey key{reinterpret_cast<uintptr_t>(module), id, type};
    t.resources[key] = std::move(r);
    t.shared.erase(key);
    return true;
}

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && static_cast<long long>(width) * height * 4 <= kMaxBitmapBytes;
}

}  // namespace

bool WinRegisterImageResource(HINSTANCE module, UINT id, UINT type, int width, int height, const COLORREF* pixels) {
    Resource r;
    if (pixels && SizeAllowed(width, height)) {
        // COLORREF is 0x00BBGGRR.
        r.pixels.resize(static_cast<size_t>(width) * height);
        for (size_t k = 0; k < r.pixels.size(); ++k)
            r.pixels[k] = kOpaque | (uint32_t(GetRValue(pixels[k])) << 16) | (uint32_t(GetGValue(pixels[k])) << 8) |
                          GetBValue(pixels[k]);
    }
    return Register(module, id, type, width, height, std::move(r));
}

bool WinRegisterImageResourceWithAlpha(HINSTANCE module, UINT id, UINT type, int width, int height,
                                       const uint32_t* argb) {
    Resource r;
    if (argb && SizeAllowed(width, height)) r.pixels.assign(argb, argb + static_cast<size_t>(width) * height);
    return Register(module, id, type, width, height, std::move(r));
}

void WinForgetImageResources(HINSTANCE module) {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (auto it = t.resources.begin(); it != t.resources.end();)
        it = std::get<0>(it->first) == reinterpret_cast<uintptr_t>(module) ? t.resources.erase(it) : std::next(it);
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name || !IS_INTRESOURCE(name) || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    const ResourceKey key{reinterpret_cast<uintptr_t>(module), id, type};
    Resource found;
    {
        ImageTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        if (flags & LR_SHARED) {
            const auto s = t.shared.find(key);
            if (s != t.shared.end()) return reinterpret_cast<HANDLE>(s->second);
        }
        const auto it = t.resources.find(key);
        if (it == t.resources.end()) return nullptr;
        if (type != IMAGE_BITMAP) {
            const uintptr_t h =
                NewIcon(t, cx > 0 ? cx : it->second.width, cy > 0 ? cy : it->second.height, (flags & LR_SHARED) != 0);
            if (flags & LR_SHARED) t.shared[key] = h;
            return reinterpret_cast<HANDLE>(h);
        }
        found = it->second;
    }
    const HBITMAP b = MakeBitmap(found);
    if (b && (flags & LR_SHARED)) {
        ImageTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        t.shared[key] = reinterpret_cast<uintptr_t>(b);
    }
    return b;
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
    if (!module)
        return IS_INTRESOURCE(name) && name
                   ? static_cast<HICON>(SystemIcon(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), IMAGE_ICON))
                   : nullptr;
    return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_SHARED));
}

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
    if (!module)
        return IS_INTRESOURCE(name) && name ? static_cast<HCURSOR>(SystemIcon(
                                                  static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), IMAGE_CURSOR))
                                            : nullptr;
    return static_cast<HCURSOR>(LoadImageW(module, name, IMAGE_CURSOR, 0, 0, LR_SHARED));
}

BOOL DestroyIcon(HICON icon) {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it == t.icons.end()) return FALSE;
    if (!it->second.shared) t.icons.erase(it);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HCURSOR SetCursor(HCURSOR cursor) {
    ImageTable& t = Table();
    HCURSOR old = nullptr;
    WinCursorRecorder recorder = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        old = t.cursor;
        t.cursor = cursor;
        recorder = t.recorder;
        context = t.recorder_context;
    }
    if (recorder) recorder(cursor, context);  // unlocked: the recorder may ask for a cursor's name
    return old;
}

void WinSetCursorRecorder(WinCursorRecorder recorder, void* context) {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.recorder = recorder;
    t.recorder_context = context;
}

UINT WinSystemCursorId(HCURSOR cursor) {
    if (!cursor) return 0;
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (const auto& [key, handle] : t.shared)
        if (std::get<0>(key) == 0 && std::get<2>(key) == IMAGE_CURSOR && handle == reinterpret_cast<uintptr_t>(cursor))
            return std::get<1>(key);
    return 0;
}

HCURSOR GetCursor() {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.cursor;
}

bool WinGetIconSize(HICON icon, int& width, int& height) {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it == t.icons.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

int WinLiveIconCount() {
    ImageTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    int n = 0;
    for (const auto& [h, i] : t.icons) n += i.shared ? 0 : 1;
    return n;
}
