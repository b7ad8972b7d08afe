// The Win32 stand-in's file, folder, current-folder and temporary-folder calls.
#pragma once

#include "platform/windows/win_api.h"

#include <cstdint>

#include "platform/windows/win_handle.h"
#include "platform/windows/win_types.h"

// File attributes, files, folders, the current and the temporary folder. Paths go through
// WinPathToNative; what the calls hand out is a Linux path with slashes.

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// A regular file is ARCHIVE, a folder DIRECTORY; either is READONLY when nobody may write it.
KAM_PLATFORM_API DWORD GetFileAttributesW(LPCWSTR path);

// Opens or creates a file as the disposition says; INVALID_HANDLE_VALUE on failure. CloseHandle
// closes it; it counts as signalled. Sharing and
// security are not modelled. FILE_ATTRIBUTE_READONLY in the flags makes a new file read-only. A file
// directly in the private temporary folder is opened without following a link, as WinFopen does.
KAM_PLATFORM_API HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition,
                                    DWORD flagsAndAttributes, HANDLE templateFile);
// Fails for a folder and for a read-only file, as on Windows.
KAM_PLATFORM_API BOOL DeleteFileW(LPCWSTR path);

// Renames a file; with MOVEFILE_REPLACE_EXISTING a file of the new name is replaced in one step
// (never a folder, nor a read-only file, as on Windows). Fails without the flag when the name is taken.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
KAM_PLATFORM_API BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);

// One folder; fails when it exists or its parent does not.
KAM_PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path, void* security);
// Only an empty folder.
KAM_PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR path);

// Characters written without the terminator; when the buffer is too small, nothing is written and
// the size needed with the terminator is returned; 0 on failure.
KAM_PLATFORM_API DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
KAM_PLATFORM_API BOOL SetCurrentDirectoryW(LPCWSTR path);

// The process's private temporary folder (win_temp_folder.h), always ending in a slash (names are
// appended to it directly); 0 when it cannot be made or has gone. Counts as GetCurrentDirectoryW.
KAM_PLATFORM_API DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
