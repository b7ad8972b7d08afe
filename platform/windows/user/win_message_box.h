// MessageBoxW of the Win32 stand-in: modal, answered by the host (a person's pick), else by the box's
// default button. Nothing is shown.
#pragma once

#include <string>

#include "platform/windows/user/win_user_types.h"

constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_OKCANCEL = 0x00000001u;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002u;
constexpr UINT MB_YESNOCANCEL = 0x00000003u;
constexpr UINT MB_YESNO = 0x00000004u;
constexpr UINT MB_RETRYCANCEL = 0x00000005u;
constexpr UINT MB_TYPEMASK = 0x0000000Fu;
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr UINT MB_ICONQUESTION = 0x00000020u;
constexpr UINT MB_ICONWARNING = 0x00000030u;
constexpr UINT MB_ICONINFORMATION = 0x00000040u;
constexpr UINT MB_DEFBUTTON2 = 0x00000100u;
constexpr UINT MB_DEFBUTTON3 = 0x00000200u;
constexpr UINT MB_DEFMASK = 0x00000F00u;

// The id of the button picked (IDOK, IDCANCEL ...). An answer that is not one of the box's buttons
// is not taken: the box answers its default (the host checks its answers with WinMessageBoxButtons).
KAM_PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Host side.
// The buttons of a box of that type, in order, and its default button.
KAM_PLATFORM_API int WinMessageBoxButtons(UINT type, int* buttons);  // answers the count (at most 3)
KAM_PLATFORM_API int WinMessageBoxDefault(UINT type);
// Asked for each box: a button id, or 0 to take the default. The thread that sets the answerer
// answers every box: a box of another thread waits, as a send does, until that thread serves it (its
// peeks, idle steps and own blocked sends), and takes the default once that thread has ended; that
// thread blocked on the box's thread trips the send watchdog.
using WinMessageBoxAnswerer = int (*)(const std::wstring& text, const std::wstring& caption, UINT type, void* context);
KAM_PLATFORM_API void WinSetMessageBoxAnswerer(WinMessageBoxAnswerer answerer, void* context);
