// ShellExecuteW of the Win32 stand-in. Nothing is started here: each call is recorded, and the host
// (or a test) answers it; without an answerer every open fails as an unknown association would.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/user/win_user_types.h"

constexpr INT_PTR SE_ERR_NOASSOC = 31;

// A result above 32 (as an HINSTANCE) means success; 32 or less is an error code.
KAM_PLATFORM_API HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                         int show);

// Host side.
struct WinShellExecuteCall {
    std::wstring verb, file, parameters, directory;  // empty for a null argument
    int show = 0;
};
// Asked for every call; answers the result (above 32 for success).
using WinShellExecuteAnswerer = INT_PTR (*)(const WinShellExecuteCall& call, void* context);
KAM_PLATFORM_API void WinSetShellExecuteAnswerer(WinShellExecuteAnswerer answerer, void* context);
// Every call since the last clear, oldest first; calling thread's view of the process-wide record.
KAM_PLATFORM_API std::vector<WinShellExecuteCall> WinShellExecuteCalls();
KAM_PLATFORM_API void WinClearShellExecuteCalls();
