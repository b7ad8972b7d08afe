// OpenGL 1.x and GLU as the program calls them: Mesa's own headers, with the Windows calling-convention
// word for GLU callbacks, and the one WGL query the program makes.
#pragma once

// Prototypes of the GL 1.2+ entry points too (glWindowPos2i, cube maps' glGetTexImage targets):
// Mesa's OSMesa library exports them all.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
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
