// CreateMutexW and ReleaseMutex: the Win32 stand-in's recursive mutex.
#pragma once

#include "platform/windows/win_api.h"

#include "platform/windows/win_handle.h"

// A Win32 mutex: recursive and owned by a thread. It is acquired by waiting on it (WaitForSingleObject,
// WaitForMultipleObjects) and given back by ReleaseMutex once per acquisition.

// Only unnamed mutexes are offered: a name gives null. With initialOwner the caller owns it at once.
KAM_PLATFORM_API HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, const wchar_t* name);

// FALSE, and nothing changes, when the calling thread does not own the mutex.
KAM_PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
