// WinFormatW and WinVFormatW: printf-style formatting of wide texts with Windows conventions.
#pragma once

#include "platform/windows/win_api.h"

#include <cstdarg>
#include <cstddef>

// printf-style formatting of wide texts with the Windows conventions the program was written for:
// in a wide format %s and %c take wide arguments, %S, %hs and %C narrow ones (bytes read as
// ISO-8859-1), %ls and %ws wide; %d, %i, %u, %x, %o take 32-bit values, also with the l modifier
// (long is 32-bit there), 64-bit ones with ll or I64, and size_t-sized ones with I, z or t.
// %p prints 16 upper-case hex digits; %n writes nothing.
//
// Writes at most size - 1 characters and a terminator (nothing when size is 0 or buffer is null)
// and returns the length of the complete output, so a result of size or more means it was cut.
// Widths and precisions above kWinFormatMaxWidth are taken as that limit.
constexpr int kWinFormatMaxWidth = 65536;

KAM_PLATFORM_API int WinFormatW(wchar_t* buffer, std::size_t size, const wchar_t* format, ...);
KAM_PLATFORM_API int WinVFormatW(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args);
