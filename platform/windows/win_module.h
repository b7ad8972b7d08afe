// Modules of the Win32 stand-in: LoadLibraryW over a table of the modules the host knows (the HTML
// Help control "hhctrl.ocx" exporting HtmlHelpW, and Simple MAPI "MAPI32.DLL" exporting
// MAPISendMail (mapi/win_mapi.h); any letter case; every other name fails), GetProcAddress and FreeLibrary
// on them; the system's modules, loaded from the start (kernel32.dll, opengl32.dll and the graphics
// driver of the probe table); GetModuleHandleW and GetModuleFileNameW over the libraries the process
// has loaded; the process's module list with base names and the driver's file-version record; the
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
// The system's modules export: kernel32.dll GetLogicalProcessorInformation and GetNativeSystemInfo;
// the graphics driver DrvGetProcAddress (which finds nothing: it answers null).
KAM_PLATFORM_API FARPROC GetProcAddress(HMODULE module, const char* name);

// The process's program for null; else a loaded library named by its full path (either separator)
// or by its file name (ASCII case ignored), or a table module LoadLibraryW loaded. No reference is
// taken. Null, with ERROR_MOD_NOT_FOUND, for a module that is not loaded.
KAM_PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
// The system's modules answer to their file name, with or without ".dll" (ASCII case ignored), and
// to their path "C:\Windows\system32\NAME".
// The module's full path with / separators (a table module: its name; a system module: its Windows
// path). A path of size characters or
// more is cut to size - 1 and a terminator: the answer is size, with ERROR_INSUFFICIENT_BUFFER. Else
// the path's length. 0, with ERROR_MOD_NOT_FOUND, for a handle GetModuleHandleW did not give.
KAM_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The process's modules (psapi), for GetCurrentProcess() only (else FALSE, ERROR_INVALID_HANDLE): the
// program, kernel32.dll, opengl32.dll and, when the probe table names one, the graphics driver, in
// this order. Fills as many handles as `bytes` holds and sets *needed to the bytes of the whole list
// (TRUE even when short, as Windows answers); a null list with bytes 0 only measures.
KAM_PLATFORM_API BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed);
// The module's file name without its folder, cut to size - 1 and a terminator; the characters
// copied, or 0 (ERROR_INVALID_HANDLE for a module not listed, ERROR_INSUFFICIENT_BUFFER for no room).
KAM_PLATFORM_API DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR name, DWORD size);
KAM_PLATFORM_API DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, char* name, DWORD size);

// Version records (version.dll). Only the graphics driver has one, with the probe table's file and
// product version; another file answers 0 (ERROR_RESOURCE_TYPE_NOT_FOUND for a system module,
// ERROR_FILE_NOT_FOUND otherwise). The file is named as GetModuleFileNameW gives it or by its name.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
// The bytes of the file's version block; *handle is set to 0.
KAM_PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle);
// Copies the block into data (FALSE, ERROR_INSUFFICIENT_BUFFER, when length is short).
KAM_PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD length, void* data);
// "\" gives the block's VS_FIXEDFILEINFO; any other sub-block, or a block not made by
// GetFileVersionInfoW, answers FALSE.
KAM_PLATFORM_API BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** buffer, UINT* length);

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
