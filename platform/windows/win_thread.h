// CreateThread, exit codes, priorities, thread ids and Sleep of the Win32 stand-in.
#pragma once

#include "platform/windows/win_api.h"

#include "platform/windows/win_handle.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004u;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000u;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Starts a thread at once that calls start(parameter); its result becomes the exit code. The security
// attributes and the stack size are ignored (the default stack is used). Null when the thread cannot be
// created, and for CREATE_SUSPENDED, which the stand-in does not offer.
KAM_PLATFORM_API HANDLE CreateThread(void* securityAttributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                     void* parameter, DWORD creationFlags, DWORD* threadId);

// STILL_ACTIVE while the thread runs, then its exit code. FALSE for a handle that is not a thread.
KAM_PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// The priority is kept with the thread and answered back; the scheduler is not asked. FALSE for an
// unknown priority level or a handle that is not a thread.
KAM_PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
KAM_PLATFORM_API int GetThreadPriority(HANDLE thread);  // THREAD_PRIORITY_ERROR_RETURN on failure

KAM_PLATFORM_API DWORD GetCurrentThreadId();
KAM_PLATFORM_API DWORD GetThreadId(HANDLE thread);  // 0 for a handle that is not a thread

// Test hook, not of the API: counted from this call, the first `successes` CreateThread calls go on
// as usual and every later one fails (null, no thread); a negative count turns the hook off.
KAM_PLATFORM_API void WinFailCreateThreadAfter(int successes);

// Host hooks, not of the API: the number of threads created so far in the process, and a wait of
// at most timeout milliseconds of wall-clock time for every thread created from that count on to
// end. TRUE once they have all ended.
KAM_PLATFORM_API DWORD WinThreadsCreated();
KAM_PLATFORM_API BOOL WinWaitForThreadsFrom(DWORD created, DWORD timeoutMilliseconds);
// Wall-clock sleep of the calling thread; 0 yields. On the thread that took the virtual clock
// (win_time.h) the clock moves on instead, and the thread only yields.
KAM_PLATFORM_API void Sleep(DWORD milliseconds);
