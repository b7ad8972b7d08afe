// Window records of the Win32 stand-in: classes, creation and destruction, the tree of parents and
// owners, text, styles, geometry, visibility, enabling, focus and properties. Messages, queues and
// timers are in win_message.h; the standard controls in win_controls.h.
//
// A window belongs to the thread that made it. A call that reads or changes a window from another
// thread is sent to that thread (as Windows sends WM_GETTEXT and WM_SETTEXT), so a record is only
// ever touched by its own thread. Handles come from a counter and are never reused.
#pragma once

#include "platform/windows/user/win_user_types.h"

// Classes. The standard controls' classes are built in; a registered name (ASCII case ignored) that
// is already taken is refused (0).
KAM_PLATFORM_API ATOM RegisterClassW(const WNDCLASSW* windowClass);
KAM_PLATFORM_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creation and destruction. WS_CHILD windows need a live parent of the calling thread and take it as
// parent (hMenu is then the control id); other windows take hWndParent as their owner. Null for an
// unknown class, a missing parent or a window procedure that answers -1 to WM_CREATE (or 0 to
// WM_NCCREATE); nothing of it stays. The window gets WM_NCCREATE, WM_CREATE, then WM_SHOWWINDOW
// and WM_SIZE when made visible and sized.
KAM_PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                      int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the owned windows, then the window and its descendants (WM_DESTROY parent first,
// WM_NCDESTROY children first). FALSE for a handle that is not a live window.
KAM_PLATFORM_API BOOL DestroyWindow(HWND window);
KAM_PLATFORM_API BOOL IsWindow(HWND window);

// The default procedure: text, font, enabling and showing state; WM_CLOSE destroys the window;
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE unless the system menu's SC_CLOSE is greyed.
KAM_PLATFORM_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KAM_PLATFORM_API LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Tree. GetDlgItem sees direct children only; EnumChildWindows every descendant, depth first in
// creation order (stopping when the callback answers FALSE). GetParent answers the parent of a
// child and the owner of any other window.
KAM_PLATFORM_API HWND GetParent(HWND window);
KAM_PLATFORM_API HWND GetWindow(HWND window, UINT relation);
KAM_PLATFORM_API HWND GetDlgItem(HWND dialog, int id);
KAM_PLATFORM_API int GetDlgCtrlID(HWND window);
KAM_PLATFORM_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
KAM_PLATFORM_API BOOL IsChild(HWND parent, HWND window);

// Text: through WM_SETTEXT and WM_GETTEXT. GetWindowTextW copies at most count - 1 characters and a
// terminator, and answers the number copied.
KAM_PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
KAM_PLATFORM_API int GetWindowTextW(HWND window, LPWSTR text, int count);
KAM_PLATFORM_API int GetWindowTextLengthW(HWND window);
KAM_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);

// Long values: the procedure (subclassing), the module, the id, the styles and user data. Setting
// answers the previous value; 0 for a window that is not live.
KAM_PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
KAM_PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Geometry. A child's rectangle is in its parent's client coordinates, any other window's in screen
// coordinates; the client area is the whole window. Every size change sends WM_SIZE (and a move
// WM_MOVE) before returning.
KAM_PLATFORM_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
KAM_PLATFORM_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
KAM_PLATFORM_API BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
KAM_PLATFORM_API BOOL GetClientRect(HWND window, RECT* rect);
KAM_PLATFORM_API BOOL ClientToScreen(HWND window, POINT* point);
KAM_PLATFORM_API BOOL ScreenToClient(HWND window, POINT* point);
// The first visible direct child of parent (in creation order) whose rectangle holds the point, in
// parent's client coordinates; parent itself when none does, null when the point lies outside parent.
KAM_PLATFORM_API HWND ChildWindowFromPoint(HWND parent, POINT point);

// Placement: the window's rectangle (as MoveWindow takes it) and how it is shown. Both answer FALSE
// for a dead window or a record whose length is not sizeof(WINDOWPLACEMENT); the minimised and
// maximised positions are kept as given and never used.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
KAM_PLATFORM_API BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Moves the window to rcNormalPosition, then shows it with showCmd.
KAM_PLATFORM_API BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

// Showing. ShowWindow answers whether the window was visible before. Minimising a window hides the
// visible windows it owns (WM_SHOWWINDOW FALSE, SW_PARENTCLOSING); restoring it shows them again
// (WM_SHOWWINDOW TRUE, SW_PARENTOPENING).
KAM_PLATFORM_API BOOL ShowWindow(HWND window, int command);
KAM_PLATFORM_API BOOL IsWindowVisible(HWND window);  // the window and all its parents
KAM_PLATFORM_API BOOL IsIconic(HWND window);
KAM_PLATFORM_API BOOL UpdateWindow(HWND window);
// F1 (WM_KEYF1, which TranslateMessage posts for VK_F1) sends the window WM_HELP with a HELPINFO of
// it; an unhandled WM_HELP goes on to the parent, or the owner. The host's recorder gets each
// F1's window, record and answer.
using WinHelpRecorder = void (*)(HWND window, const HELPINFO& info, LRESULT answer, void* context);
KAM_PLATFORM_API void WinSetHelpRecorder(WinHelpRecorder recorder, void* context);
KAM_PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Enabling: EnableWindow answers whether the window was disabled before, and sends WM_ENABLE when
// the state changes.
KAM_PLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
KAM_PLATFORM_API BOOL IsWindowEnabled(HWND window);

// Focus, per thread: WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new one. SetFocus answers
// the window that had it (null when none did or the new window is not live).
KAM_PLATFORM_API HWND SetFocus(HWND window);
KAM_PLATFORM_API HWND GetFocus();
// The foreground window, one for the machine: the live window last made so (the host makes its main
// window so, or another application's while a script says so); null when none is or it was destroyed.
// SetForegroundWindow is FALSE for a window that is not live; it sends nothing.
KAM_PLATFORM_API HWND GetForegroundWindow();
KAM_PLATFORM_API BOOL SetForegroundWindow(HWND window);

// Properties by name (case-sensitive).
KAM_PLATFORM_API BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
KAM_PLATFORM_API HANDLE GetPropW(HWND window, LPCWSTR name);
KAM_PLATFORM_API HANDLE RemovePropW(HWND window, LPCWSTR name);

// Host side.
// The object a class library attaches to a window record (its CWnd); null when none is.
KAM_PLATFORM_API void WinSetWindowObject(HWND window, void* object);
KAM_PLATFORM_API void* WinGetWindowObject(HWND window);
// The class name as registered ("Button", "Edit" ...), empty for a window that is not live.
KAM_PLATFORM_API bool WinGetClassName(HWND window, wchar_t* name, int count);
// The thread the window belongs to; 0 for a window that is not live.
KAM_PLATFORM_API DWORD WinGetWindowThread(HWND window);
// The next window the calling thread creates calls hook(window, context) once, when its record is
// made and before WM_NCCREATE, so that a class library can attach its object first. Null clears it.
using WinCreationHook = void (*)(HWND window, void* context);
KAM_PLATFORM_API void WinHookNextCreation(WinCreationHook hook, void* context);
// Live windows, for the host's leak check.
KAM_PLATFORM_API int WinLiveWindowCount();
// The first visible top-level window whose text is caption, in creation order, else the first hidden
// one; null when none is.
KAM_PLATFORM_API HWND WinFindTopLevelWindow(LPCWSTR caption);
