// Icons, cursors and images of the Win32 stand-in: a module's resource table (filled by its
// resource registration), LoadImage and its narrower forms, and the cursor the program set last.
// Icons and cursors are handles with a size; nothing is drawn.
#pragma once

#include <cstdint>

#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_controls.h"

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)

constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;
// A system icon's size.
constexpr int kSystemIconSize = 32;

// Resources are named by integer id only (MAKEINTRESOURCEW); null for a name, a missing resource or
// a type other than IMAGE_BITMAP, IMAGE_ICON and IMAGE_CURSOR. A bitmap keeps its resource's size and
// pixels (32 bits a pixel); an icon or cursor takes cx and cy, else the resource's size. With
// LR_SHARED the same handle answers every time and is never freed.
KAM_PLATFORM_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
KAM_PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
// A null module gives the system's icons and cursors (IDI_*, IDC_*), which are shared.
KAM_PLATFORM_API HICON LoadIconW(HINSTANCE module, LPCWSTR name);
KAM_PLATFORM_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// FALSE for a handle that is not a live icon (shared ones stay).
KAM_PLATFORM_API BOOL DestroyIcon(HICON icon);
KAM_PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
// Answers the previous cursor. Each call reaches the host's cursor recorder, when one is set.
KAM_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
KAM_PLATFORM_API HCURSOR GetCursor();

// Host side.
// An image of the module's resource table: COLORREF pixels (RGB()) row by row, top row first,
// width * height of them (null: grey). False for a size <= 0 or an unknown type; a second registration replaces the
// first.
KAM_PLATFORM_API bool WinRegisterImageResource(HINSTANCE module, UINT id, UINT type, int width, int height,
                                               const COLORREF* pixels);
// The same with pixels 0xAARRGGBB: a bitmap loaded from it keeps each pixel's alpha (those of the
// form above are opaque). Null pixels: opaque grey.
KAM_PLATFORM_API bool WinRegisterImageResourceWithAlpha(HINSTANCE module, UINT id, UINT type, int width, int height,
                                                        const uint32_t* argb);
KAM_PLATFORM_API void WinForgetImageResources(HINSTANCE module);
// The size of a live icon or cursor; false otherwise.
KAM_PLATFORM_API bool WinGetIconSize(HICON icon, int& width, int& height);
// Icons and cursors made and not yet destroyed (shared ones aside).
KAM_PLATFORM_API int WinLiveIconCount();
// Sees every SetCursor call, on the calling thread, after the cursor changed (null: none).
using WinCursorRecorder = void (*)(HCURSOR cursor, void* context);
KAM_PLATFORM_API void WinSetCursorRecorder(WinCursorRecorder recorder, void* context);
// The IDC_ id of a system cursor handle (LoadCursorW with a null module); 0 for any other handle.
KAM_PLATFORM_API UINT WinSystemCursorId(HCURSOR cursor);
