// OpenGL 1.x and GLU as the program calls them: Mesa's own headers, with the Windows calling-convention
// word for GLU callbacks, and the one WGL query the program makes.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/opennurbs/opennurbs_api.h"

#ifndef CALLBACK
#define CALLBACK
#endif

struct HGLRC__;
using HGLRC = HGLRC__*;

// The session's context while it is current and GL is offered to the program; null otherwise (no
// context, or `@gl off`).
KAM_PLATFORM_API HGLRC wglGetCurrentContext();
