// Internal to the GDI stand-in: what the font table offers the object table.
#pragma once

#include "platform/windows/gdi/win_font.h"

namespace kam_win {

constexpr int kNotThisKind = -1;
// A stock font: live for the whole process, never counted nor deleted.
HFONT MakeStockFont(const wchar_t* face, int height);
// TRUE when the handle is a font (a stock font stays), kNotThisKind otherwise.
int DeleteFontObject(HGDIOBJ object);

}  // namespace kam_win
