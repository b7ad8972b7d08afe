// Image lists: images of one size, copied out of bitmaps as 0x00RRGGBB pixels.
#include <map>
#include <mutex>

#include "platform/windows/user/win_list_view.h"

namespace {

struct ImageList {
    int cx = 0;
    int cy = 0;
    std::vector<std::vector<COLORREF>> images;
};

// Handles count up from here in steps of 4 and are never given twice.
constexpr uintptr_t kFirstImageListHandle = 0x60000;

struct ImageListTable {
    std::mutex lock;
    std::map<uintptr_t, ImageList> lists;
    uintptr_t next = kFirstImageListHandle;
};

ImageListTable& Table() {
    static ImageListTable table;
    return table;
}

// The bitmap's pixels as 0x00RRGGBB rows, for 24- and 32-bit bitmaps; false otherwise.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, std::vector<COLORREF>& pixels) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return false;
    if (info.bmBitsPixel != 24 && info.bmBitsPixel != 32) return false;
    std::vector<uint8_t> bits(static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight));
    if (GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()) != static_cast<LONG>(bits.size()))
        return false;
    width = info.bmWidth;
    height = info.bmHeight;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int step = info.bmBitsPixel / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bits.data() + static_cast<size_t>(y) * info.bmWidthBytes + static_cast<size_t>(x) * step;
            pixels[static_cast<size_t>(y) * width + x] = RGB(p[2], p[1], p[0]);
        }
    return true;
}

// The images a bitmap holds for the list, left to right; empty when it fits none.
std::vector<std::vector<COLORREF>> Cut(const ImageList& list, HBITMAP bitmap) {
    int w = 0, h = 0;
    std::vector<COLORREF> pixels;
    std::vector<std::vector<COLORREF>> out;
    if (!ReadPixels(bitmap, w, h, pixels) || h != list.cy || w < list.cx) return out;
    for (int k = 0; (k + 1) * list.cx <= w; ++k) {
        std::vector<COLORREF> image(static_cast<size_t>(list.cx) * list.cy);
        for (int y = 0; y < list.cy; ++y)
            for (int x = 0; x < list.cx; ++x)
                image[static_cast<size_t>(y) * list.cx + x] = pixels[static_cast<size_t>(y) * w + k * list.cx + x];
        out.push_back(std::move(image));
    }
    return out;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const uintptr_t h = t.next;
    t.next += 4;
    t.lists[h] = ImageList{cx, cy, {}};
    return reinterpret_cast<HIMAGELIST>(h);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.lists.erase(reinterpret_cast<uintptr_t>(list)) == 1 ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
    if (it == t.lists.end()) return -1;
    std::vector<std::vector<COLORREF>> images = Cut(it->second, image);
    if (images.empty()) return -1;
    const int first = static_cast<int>(it->second.images.size());
    for (auto& i : images) it->second.images.push_back(std::move(i));
    return first;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
    if (it == t.lists.end() || index < 0 || static_cast<size_t>(index) >= it->second.images.size()) return FALSE;
    std::vector<std::vector<COLORREF>> images = Cut(it->second, image);
    if (images.empty()) return FALSE;
    it->second.images[static_cast<size_t>(index)] = std::move(images.front());
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
    return it == t.lists.end() ? 0 : static_cast<int>(it->second.images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
    if (it == t.lists.end()) return FALSE;
    if (cx) *cx = it->second.cx;
    if (cy) *cy = it->second.cy;
    return TRUE;
}

bool WinImageListPixels(HIMAGELIST list, int index, std::vector<COLORREF>& pixels) {
    ImageListTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
    if (it == t.lists.end() || index < 0 || static_cast<size_t>(index) >= it->second.images.size()) return false;
    pixels = it->second.images[static_cast<size_t>(index)];
    return true;
}
