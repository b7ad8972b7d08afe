// _wfopen and WinFopen: the C runtime's file open with Microsoft's modes, text mode included.
#pragma once

#include "platform/windows/win_api.h"

#include <cstdio>

// Opens a Windows path (WinPathToNative) with a Microsoft mode: "r", "w" or "a", then any of "+",
// "b" (bytes) and "t" (text, the default), and the hints "c", "n", "N", "S", "R", "T", "D", which
// change nothing here. Text mode writes each "\n" as CR LF and reads CR LF as "\n" (a lone CR stays).
// A file directly in the private temporary folder is opened without following a symbolic link, and
// made with mode 0600: names there are fixed, so a link planted at one must not redirect the write.
// Null, with errno set, on failure (EINVAL for a mode outside these; ",ccs=" encodings are refused).
KAM_PLATFORM_API std::FILE* WinFopen(const wchar_t* path, const wchar_t* mode);
KAM_PLATFORM_API std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
