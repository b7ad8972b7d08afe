// The Windows integer and text types, TRUE/FALSE, MAX_PATH and result codes of the Win32 stand-in.
#pragma once

#include <cstdint>

// Integer widths as on Windows: long, LONG and DWORD are 32-bit.
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using SHORT = int16_t;

// Wide texts are wchar_t in memory.
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;

using HRESULT = int32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD MAX_PATH = 260;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
