// WinPathToNative and WinNativeToPath: where a Windows path meets the Linux file system.
#pragma once

#include "platform/windows/win_api.h"

#include <string>

// Where a Windows path meets the Linux file system. Both separators are accepted on the way in and
// every backslash becomes a slash; a drive ("C:\", "C:") lands in the drive root, "/" unless the host
// sets its run folder. Names are UTF-8 on the Linux side.
KAM_PLATFORM_API std::string WinPathToNative(const wchar_t* path);  // empty for a null path
// A Linux path as the Windows calls hand it out: decoded from UTF-8 (a byte that is not part of a
// valid sequence stands for itself), separators left as slashes.
KAM_PLATFORM_API std::wstring WinNativeToPath(const std::string& native);

// Appends c to out as UTF-8; a surrogate or a value beyond U+10FFFF is written as replacement.
KAM_PLATFORM_API void WinAppendUtf8(std::string& out, char32_t c, char32_t replacement);

// The folder that stands for every drive; null or empty restores "/".
KAM_PLATFORM_API void WinSetDriveRoot(const char* root);
KAM_PLATFORM_API std::string WinGetDriveRoot();
