// GDI fonts: a table of recorded requests keyed by handle.
#include "platform/windows/gdi/win_font.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {
struct FontTable {
    std::mutex lock;
    std::map<uintptr_t, WinFontInfo> fonts;
    uintptr_t next = 0x4000;   // handles step by 4, as pointers would
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}
}  // namespace

HFONT CreateFontW(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD char_set, DWORD, DWORD, DWORD,
                  DWORD pitch_and_family, LPCWSTR face_name) {
    if (!face_name) return nullptr;
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    const uintptr_t handle = t.next;
    t.next += 4;
    t.fonts[handle] = WinFontInfo{face_name, height, weight, char_set, pitch_and_family};
    return reinterpret_cast<HFONT>(handle);
}

BOOL DeleteObject(HGDIOBJ object) {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.fonts.erase(reinterpret_cast<uintptr_t>(object)) == 1 ? TRUE : FALSE;
}

bool WinGetFontInfo(HFONT font, WinFontInfo& info) {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.fonts.find(reinterpret_cast<uintptr_t>(font));
    if (it == t.fonts.end()) return false;
    info = it->second;
    return true;
}

int WinLiveFontCount() {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    return static_cast<int>(t.fonts.size());
}
