// GetTickCount, GetLocalTime and SYSTEMTIME, with the virtual clock the host may take over.
#pragma once

#include "platform/windows/win_api.h"

#include "platform/windows/win_types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1..12
    WORD wDayOfWeek;  // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Milliseconds since the process started, the stand-in for clock(): wall time, or the virtual
// clock once the host takes it over.
KAM_PLATFORM_API LONG WinClock();
KAM_PLATFORM_API DWORD GetTickCount();

// The local date and time: the system's, or the fixed time the host set, moved on by the clock
// since it was set.
KAM_PLATFORM_API void GetLocalTime(SYSTEMTIME* time);

// Host controls. The virtual clock starts at the given value and moves only when advanced, or when
// the thread that took it (the host's UI thread) sleeps.
KAM_PLATFORM_API void WinUseVirtualClock(DWORD startMilliseconds);
KAM_PLATFORM_API void WinAdvanceVirtualClock(DWORD milliseconds);
KAM_PLATFORM_API void WinUseWallClock();
// Sleep's side: on the thread that took the virtual clock, moves it on by the time and answers true;
// else false (the caller waits on the wall clock).
bool WinSleepOnVirtualClock(DWORD milliseconds);
// Null returns to the system's local time.
KAM_PLATFORM_API void WinSetFixedLocalTime(const SYSTEMTIME* time);
