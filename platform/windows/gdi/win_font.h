// GDI fonts of the Win32 stand-in: CreateFontW gives an opaque handle that records what was asked
// for; nothing is rasterised. Handles come from a counter, so runs repeat.
#pragma once

#include <string>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

struct HFONT__;
using HFONT = HFONT__*;
using HGDIOBJ = void*;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0x00;
constexpr DWORD FF_ROMAN = 0x10;
constexpr DWORD FF_SWISS = 0x20;

// Null for a null face name.
KAM_PLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                                   DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face_name);
// FALSE for a handle that is not a live GDI object.
KAM_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Host side: what a live font was made with; false for a handle that is not one.
struct WinFontInfo {
    std::wstring face;
    int height = 0;
    int weight = 0;
    DWORD char_set = 0;
    DWORD pitch_and_family = 0;
};
KAM_PLATFORM_API bool WinGetFontInfo(HFONT font, WinFontInfo& info);
// The fonts made and not yet deleted.
KAM_PLATFORM_API int WinLiveFontCount();
