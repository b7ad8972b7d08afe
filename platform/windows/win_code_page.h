// WideCharToMultiByte and MultiByteToWideChar over the system code page, ISO-8859-1: bytes are the
// characters U+0000 to U+00FF, and a wide character outside that range becomes the default
// character ('?' unless one is given). No C locale is involved.
//
// Code pages: CP_ACP, CP_THREAD_ACP and 28591 (ISO-8859-1 by number); any other answers 0 with
// ERROR_INVALID_PARAMETER. A length of -1 takes the text up to and with its terminator. An output
// size of 0 answers the size needed and writes nothing; a smaller output than needed answers 0 with
// ERROR_INSUFFICIENT_BUFFER (what fitted may have been written).
#pragma once

#include <cstdint>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

constexpr uint32_t CP_ACP = 0;
constexpr uint32_t CP_THREAD_ACP = 3;
constexpr uint32_t CP_ISO_8859_1 = 28591;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;

KAM_PLATFORM_API int WideCharToMultiByte(uint32_t codePage, DWORD flags, const wchar_t* wide, int wideLength,
                                         char* bytes, int byteSize, const char* defaultChar, BOOL* usedDefaultChar);
KAM_PLATFORM_API int MultiByteToWideChar(uint32_t codePage, DWORD flags, const char* bytes, int byteLength,
                                         wchar_t* wide, int wideSize);
