// The WGL calls of a program that makes a GL context of its own for a window, over OSMesa: a pixel
// format on a window's device context, a context of its own (a second OSMesa context drawing into a
// 1 x 1 buffer, so that the host's context and its images stay as they were), making it current and
// deleting it. While it is current glGetString answers Mesa's strings. When the program makes no
// context current, or deletes the current one, the host's context is bound again to the buffer it
// had, as after a pass. The probe table's `gl off` (`@probe gl off`) makes wglCreateContext fail.
#pragma once

#include "platform/gl/gl_api.h"
#include "platform/windows/gdi/win_gdi.h"

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

using PROC = INT_PTR (*)();

// Format 1, the one format there is, for a live device context and a request of the record's size
// that asks for OpenGL support, RGBA and the main plane; 0 otherwise.
KAM_PLATFORM_API int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format);
// TRUE for format 1 on a live device context; FALSE otherwise.
KAM_PLATFORM_API BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// Null when the device context is not live or has no pixel format, when the probe table's `gl` is
// off, or when Mesa makes no context.
KAM_PLATFORM_API HGLRC wglCreateContext(HDC dc);
// Null context: no context of the program's is current (the host's is bound again). Else FALSE for a
// context wglCreateContext did not give or a device context that is not live.
KAM_PLATFORM_API BOOL wglMakeCurrent(HDC dc, HGLRC context);
// FALSE for a context wglCreateContext did not give (or deleted already).
KAM_PLATFORM_API BOOL wglDeleteContext(HGLRC context);
// Mesa's entry of that name while a context of the program's is current; null otherwise.
KAM_PLATFORM_API PROC wglGetProcAddress(const char* name);

// Tests: the program's contexts not deleted yet.
KAM_PLATFORM_API int WglLiveContextCount();
