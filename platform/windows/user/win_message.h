// Messages of the Win32 stand-in: sending, posting, per-thread queues, peeking and dispatching,
// registered messages and timers on the clock of win_time.h.
//
// A send to a window of another thread is queued to that thread and the sender blocks, serving the
// sends made to its own windows meanwhile; the owner serves its sends in PeekMessage and in its own
// blocked sends, never in WaitForSingleObject. A send blocked for longer than the watchdog (10 s
// real time) prints what is stuck and aborts the process.
#pragma once

#include "platform/windows/user/win_user_types.h"

// 0 for a window that is not live, or when sends nest deeper than kMaxSendDepth on one thread.
KAM_PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KAM_PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// To the window's thread queue; a null window posts to the calling thread. FALSE for a window that is
// not live. Messages posted to a window are dropped when it is destroyed.
KAM_PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KAM_PLATFORM_API void PostQuitMessage(int exitCode);

// The calling thread's queue only. A null window takes messages of any of the thread's windows and
// thread messages; minimum and maximum 0 take every message. WM_TIMER is made only when no posted
// message passes the filter, and for one timer at a time.
KAM_PLATFORM_API BOOL PeekMessageW(MSG* msg, HWND window, UINT minimum, UINT maximum, UINT remove);
// Posts WM_CHAR for a WM_KEYDOWN of a character key (letters shifted by the Shift key); TRUE then.
KAM_PLATFORM_API BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure, or the timer procedure of a WM_TIMER that names one.
KAM_PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);

// The same name (case ignored) gives the same message, from 0xC000 up; 0 for a null or empty name.
KAM_PLATFORM_API UINT RegisterWindowMessageW(LPCWSTR name);

// Timers of the window's thread; a second SetTimer of one (window, id) restarts it. Answers the id (1
// for id 0); a window-less timer gets an id of its own. 0 when the window is not live. Intervals
// under 10 ms are 10 ms, as on Windows.
KAM_PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
KAM_PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);

constexpr int kMaxSendDepth = 256;
constexpr DWORD kSendWatchdogMilliseconds = 10000;

// Host side.
// One idle step of the calling thread: serve its sends, dispatch its posted messages (each through
// the filter when one is set, which answers true when it consumed the message), then its due timers,
// until nothing is left. Answers how many messages were dispatched.
using WinMessageFilter = bool (*)(MSG& msg, void* context);
KAM_PLATFORM_API int WinRunIdleStep(WinMessageFilter filter = nullptr, void* context = nullptr);
// Timers of the calling thread that are set.
KAM_PLATFORM_API int WinTimerCount();
// Tests only: the watchdog's limit in milliseconds (0 puts back kSendWatchdogMilliseconds).
KAM_PLATFORM_API void WinSetSendWatchdogForTests(DWORD milliseconds);
