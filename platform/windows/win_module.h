// Modules of the Win32 stand-in: LoadLibraryW over a table of the modules the host knows (the HTML
// Help control "hhctrl.ocx" exporting HtmlHelpW, and Simple MAPI "MAPI32.DLL" exporting
// MAPISendMail (mapi/win_mapi.h); any letter case; every other name fails), GetProcAddress and FreeLibrary
// on them; GetModuleHandleW and GetModuleFileNameW over the libraries the process has loaded; the
// path helpers PathRemoveFileSpecW and _wsplitpath, which take both separators; and the thread's
// last error. HtmlHelpW, got from the help module, opens nothing: each call is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/user/win_user_types.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

using FARPROC = INT_PTR (*)();

// The calling thread's last error, which the calls below set where Windows does.
KAM_PLATFORM_API DWORD GetLastError();
KAM_PLATFORM_API void SetLastError(DWORD error);

// Null, with ERROR_MOD_NOT_FOUND, for a module the table does not hold. Each load counts; FreeLibrary
// drops one (FALSE, ERROR_INVALID_HANDLE, for a handle LoadLibraryW did not give or freed already).
KAM_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR name);
KAM_PLATFORM_API BOOL FreeLibrary(HMODULE module);
// Null, with ERROR_PROC_NOT_FOUND, for a function the module does not export (or a module not loaded).
KAM_PLATFORM_API FARPROC GetProcAddress(HMODULE module, const char* name);

// The process's program for null; else a loaded library named by its full path (either separator)
// or by its file name (ASCII case ignored), or a table module LoadLibraryW loaded. No reference is
// taken. Null, with ERROR_MOD_NOT_FOUND, for a module that is not loaded.
KAM_PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
// The module's full path with / separators (a table module: its name). A path of size characters or
// more is cut to size - 1 and a terminator: the answer is size, with ERROR_INSUFFICIENT_BUFFER. Else
// the path's length. 0, with ERROR_MOD_NOT_FOUND, for a handle GetModuleHandleW did not give.
KAM_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// Cuts the last path step and the separator before it; a root ("/", "\", "C:\") stays. TRUE when
// something was cut.
KAM_PLATFORM_API BOOL PathRemoveFileSpecW(LPWSTR path);
// Splits a path into drive ("C:" or empty), folder (with its trailing separator), file name and
// extension (with its dot). Null outputs are skipped; each is cut to its _MAX_ size less one.
KAM_PLATFORM_API void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);

// The HTML Help entry the help module exports: recorded, it opens nothing and answers null.
constexpr UINT HH_DISPLAY_TOPIC = 0;
constexpr UINT HH_DISPLAY_TOC = 1;
using HtmlHelpFunction = HWND (*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// Host side: each HtmlHelpW call goes to the recorder, which the host writes to its transcript.
struct WinHtmlHelpCall {
    std::wstring file;  // empty for null
    UINT command = 0;
    DWORD_PTR data = 0;
};
using WinHtmlHelpRecorder = void (*)(const WinHtmlHelpCall& call, void* context);
KAM_PLATFORM_API void WinSetHtmlHelpRecorder(WinHtmlHelpRecorder recorder, void* context);
// Makes a table module fail to load (LoadLibraryW answers null, ERROR_MOD_NOT_FOUND) or load again;
// loads already made stay. FALSE for a name the table does not hold.
KAM_PLATFORM_API BOOL WinSetModuleAbsent(LPCWSTR name, bool absent);
// The table's modules all freed and present again, for a new run.
KAM_PLATFORM_API void WinFreeAllTableModules();
