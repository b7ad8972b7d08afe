// GetTickCount, GetLocalTime and SYSTEMTIME, with the virtual clock the host may take over.
#pragma once

#include "platform/windows/win_types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;  // 1..12
    WORD wDayOfWeek;  // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Milliseconds since the process started, the stand-in for clock(): wall time, or the virtual
// clock once the host takes it over.
LONG WinClock();
DWORD GetTickCount();

// The local date and time: the system's, or the fixed time the host set, moved on by the clock
// since it was set.
void GetLocalTime(SYSTEMTIME* time);

// Host controls. The virtual clock starts at the given value and moves only when advanced.
void WinUseVirtualClock(DWORD startMilliseconds);
void WinAdvanceVirtualClock(DWORD milliseconds);
void WinUseWallClock();
// Null returns to the system's local time.
void WinSetFixedLocalTime(const SYSTEMTIME* time);
