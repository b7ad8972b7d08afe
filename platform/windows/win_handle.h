// Kernel handles of the Win32 stand-in: CloseHandle and the waits on threads and mutexes.
#pragma once

#include "platform/windows/win_api.h"

#include <cstddef>

#include "platform/windows/win_types.h"

// Kernel handles of the Win32 stand-in: threads and mutexes, waited on through one interface.
using HANDLE = void*;
using SIZE_T = std::size_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// FALSE for a handle that is not open (never opened, or closed already).
KAM_PLATFORM_API BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 when the object was signalled (a mutex is then owned by the caller), WAIT_ABANDONED_0
// when it is a mutex whose owning thread ended without releasing it (the caller then owns it, once),
// WAIT_TIMEOUT, or WAIT_FAILED for a handle that is not open.
KAM_PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Up to MAXIMUM_WAIT_OBJECTS handles. With waitAll, returns WAIT_OBJECT_0 once every object is
// signalled at the same moment, and acquires all of them together; otherwise WAIT_OBJECT_0 + i for
// the lowest signalled index i; WAIT_ABANDONED_0 (+ i) in their stead when an abandoned mutex was
// among those acquired. WAIT_FAILED for a count of 0 or above the maximum, a closed handle
// or a handle given twice.
KAM_PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
