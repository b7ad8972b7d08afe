// What a person does to windows, for the headless host and tests: clicks, typing, keys, picks,
// drags and spins. Each acts on a window of the calling thread as a person would, so a window that
// is hidden or disabled (itself or a parent) is refused (false) and nothing happens. Mouse and key
// input is posted and pumped through the calling thread's queue (through the host's input filter,
// the pre-translation); the other actions go to the control at once. Notifications have all reached
// the parent when the call returns.
#pragma once

#include <string>

#include "platform/windows/user/win_message.h"

// The filter every pumped input message passes first (null: none); true consumes the message.
KAM_PLATFORM_API void WinSetInputFilter(WinMessageFilter filter, void* context);

// Whether a person can act on the window: live, of the calling thread, visible and enabled.
KAM_PLATFORM_API bool WinCanUserAct(HWND window);
// WM_LBUTTONDOWN and WM_LBUTTONUP at the middle of the window.
KAM_PLATFORM_API bool WinUserClick(HWND window);
// Focus to the window, then WM_CHAR for each character (L'\b' is backspace).
KAM_PLATFORM_API bool WinUserType(HWND window, const std::wstring& text);
// WM_KEYDOWN, then WM_KEYUP, to the window with the focus moved to it.
KAM_PLATFORM_API bool WinUserKey(HWND window, int virtualKey);
// A combo box item picked from the list: CBN_SELCHANGE then CBN_SELENDOK. False outside the items.
KAM_PLATFORM_API bool WinUserPickComboItem(HWND combo, int index);
// A trackbar's thumb dragged through the values (each clamped to the range): the focus to the
// trackbar, as the press on its thumb gives it, one TB_THUMBTRACK scroll per value, then TB_ENDTRACK.
KAM_PLATFORM_API bool WinUserDragTrackbar(HWND trackbar, const int* values, int count);
// The same drag with the thumb still held at the end (no TB_ENDTRACK), and the thumb let go later
// (TB_ENDTRACK alone), so that something can happen while a drag runs.
KAM_PLATFORM_API bool WinUserHoldTrackbar(HWND trackbar, const int* values, int count);
KAM_PLATFORM_API bool WinUserReleaseTrackbar(HWND trackbar);
// An up-down's arrows pressed |steps| times (up when positive): UDN_DELTAPOS each time, which the
// parent may refuse, and a scroll of the new position when not refused; then SB_ENDSCROLL.
KAM_PLATFORM_API bool WinUserSpin(HWND updown, int steps);
// The close box: WM_SYSCOMMAND SC_CLOSE.
KAM_PLATFORM_API bool WinUserClose(HWND window);
// The text of the tooltip tool that stands for the window (by TTF_IDISHWND or as the tool's window);
// empty when none does.
KAM_PLATFORM_API std::wstring WinToolTipText(HWND window);
