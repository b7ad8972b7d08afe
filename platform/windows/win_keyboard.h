// GetAsyncKeyState and the virtual key codes of the Win32 stand-in.
#pragma once

#include "platform/windows/win_api.h"

#include "platform/windows/win_types.h"

// Virtual key codes the program asks about.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// The asynchronous key state: the highest bit (0x8000) is set while the key is down. The generic
// Shift, Ctrl and Alt codes answer for either of their left and right keys. Codes outside 0..255
// are never down. While a key hold is pending, each call on the virtual clock's thread first moves
// that clock on by 1 ms (a poll loop that pumps no messages sees the hold end), then lets go the
// holds that are due.
KAM_PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);
// The same state with no clock step and no release: the stand-in's and the host's own reads.
KAM_PLATFORM_API bool WinIsKeyDown(int virtualKey);

// Set by the headless host (and tests) in place of a keyboard; no key is down at start.
KAM_PLATFORM_API void WinSetKeyDown(int virtualKey, bool down);
KAM_PLATFORM_API void WinReleaseAllKeys();  // holds too
// A key pressed now and let go once the clock (WinClock) reaches now + milliseconds. A second hold of
// the key replaces the first; WinSetKeyDown of the key ends its hold.
KAM_PLATFORM_API void WinHoldKey(int virtualKey, DWORD milliseconds);
KAM_PLATFORM_API bool WinKeyHoldPending();
// Lets go the holds that are due, and takes the keys every hold let go since the last call (here or
// in GetAsyncKeyState), in the order they were let go, up to max; answers how many it wrote.
KAM_PLATFORM_API int WinTakeReleasedHolds(int* keys, int max);
