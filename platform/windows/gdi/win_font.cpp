// GDI fonts: a table of recorded requests keyed by handle; the stock fonts live in it too.
#include "platform/windows/gdi/win_font.h"

#include <cstdint>
#include <cwchar>
#include <map>
#include <mutex>

#include "platform/windows/gdi/gdi_object.h"

namespace {
struct FontRecord {
    WinFontInfo info;
    bool stock = false;
};

struct FontTable {
    std::mutex lock;
    std::map<uintptr_t, FontRecord> fonts;
    uintptr_t next = 0x4000;  // handles step by 4, as pointers would
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}

HFONT Insert(const WinFontInfo& info, bool stock) {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    const uintptr_t handle = t.next;
    t.next += 4;
    t.fonts[handle] = FontRecord{info, stock};
    return reinterpret_cast<HFONT>(handle);
}
}  // namespace

HFONT CreateFontW(int height, int, int, int, int weight, DWORD italic, DWORD underline, DWORD strike_out,
                  DWORD char_set, DWORD, DWORD, DWORD, DWORD pitch_and_family, LPCWSTR face_name) {
    if (!face_name) return nullptr;
    return Insert(WinFontInfo{face_name, height, weight, char_set, pitch_and_family, italic, underline, strike_out},
                  false);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return nullptr;
    const std::wstring face(font->lfFaceName, wcsnlen(font->lfFaceName, LF_FACESIZE));
    return Insert(WinFontInfo{face, font->lfHeight, font->lfWeight, font->lfCharSet, font->lfPitchAndFamily,
                              font->lfItalic, font->lfUnderline, font->lfStrikeOut},
                  false);
}

bool WinGetFontInfo(HFONT font, WinFontInfo& info) {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.fonts.find(reinterpret_cast<uintptr_t>(font));
    if (it == t.fonts.end()) return false;
    info = it->second.info;
    return true;
}

int WinLiveFontCount() {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    int n = 0;
    for (const auto& [h, f] : t.fonts) n += f.stock ? 0 : 1;
    return n;
}

namespace kam_win {

HFONT MakeStockFont(const wchar_t* face, int height) {
    return Insert(WinFontInfo{face, height, FW_NORMAL, ANSI_CHARSET, FF_SWISS}, true);
}

int DeleteFontObject(HGDIOBJ object) {
    FontTable& t = Fonts();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.fonts.find(reinterpret_cast<uintptr_t>(object));
    if (it == t.fonts.end()) return kNotThisKind;
    if (!it->second.stock) t.fonts.erase(it);
    return TRUE;
}

}  // namespace kam_win
