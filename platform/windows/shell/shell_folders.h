// SHGetFolderPathW of the Win32 stand-in: the roaming application-data folder.
#pragma once

#include "platform/windows/win_api.h"

#include "platform/windows/win_handle.h"
#include "platform/windows/win_types.h"

constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The roaming application-data folder (CSIDL_APPDATA) is $XDG_CONFIG_HOME when that is an absolute
// path, else $HOME/.config. The path (without a trailing slash) goes into a buffer of MAX_PATH
// characters; E_FAIL for another folder, no home, or a longer path. With CSIDL_FLAG_CREATE the folder
// and its parents are made when missing.
KAM_PLATFORM_API HRESULT SHGetFolderPathW(void* owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
