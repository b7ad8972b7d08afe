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

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

// Null for a null face name.
KAM_PLATFORM_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                                   DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face_name);
// Null for a null record; the face name is read up to its terminator or LF_FACESIZE characters.
KAM_PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW* font);
// FALSE for a handle that is not a live GDI object (win_gdi.h says what each kind does).
KAM_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Host side: what a live font was made with; false for a handle that is not one.
struct WinFontInfo {
    std::wstring face;
    int height = 0;
    int weight = 0;
    DWORD char_set = 0;
    DWORD pitch_and_family = 0;
    DWORD italic = 0;
    DWORD underline = 0;
    DWORD strike_out = 0;
};
KAM_PLATFORM_API bool WinGetFontInfo(HFONT font, WinFontInfo& info);
// The fonts made and not yet deleted (stock fonts aside).
KAM_PLATFORM_API int WinLiveFontCount();
