// Free functions the widgets and long computations share: pumping the message queue, measuring text,
// short number texts and greying a bitmap.
#pragma once

#include "platform/mfc/afx_string.h"
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_user_types.h"

// Translates and dispatches every waiting message of the calling thread's queue; 0.
int PumpMessages();
// The text's width in pixels in the window's own font; -1 for an empty text.
int GetTextWidth(HWND window, const wchar_t* text);
// "%f" with trailing zeros removed, one "0" kept after the point: 2 gives "2.0".
CString FormatReal(double value);
// Trailing zeros removed from a number printed with at least one decimal; "2.500" gives "2.5",
// "3.000" gives "3.0".
CString TrimTrailingZeros(CString& text);
CString FormatInt(int value);
// Greys a 24- or 32-bit bitmap in place (32-bit pixels also half as opaque); false, and the bitmap
// unchanged, for a missing one or another depth.
bool MakeGreyBitmap(HBITMAP bitmap);
