// The host's one OpenGL context: Mesa's offscreen OSMesa, a compatibility profile, made at the first
// session start on the UI thread and current there from then on. A session's end unbinds it and a
// later session of the process (the in-process drivers run many) takes it again: making one costs
// about a tenth of a second, and llvmpipe compiles its shaders again for each. It draws into the
// caller's RGBA buffers, row 0 at the top (as images are stored), with a depth buffer of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"

// A buffer the context can draw into: width x height RGBA pixels, top row first; the pixels may be
// allocated later (empty until then).
struct KAM_PLATFORM_API GlPixelBuffer {
    GlPixelBuffer(int width, int height);
    bool Allocated() const { return rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
    int width, height;
    std::vector<uint8_t> rgba;
};

// Makes the context, or keeps the one made before; false, with the reason, when Mesa cannot make one
// (the host then records its draw calls without pixels).
KAM_PLATFORM_API bool GlStartContext(std::string& why);
// Destroys it; the next start makes a new one.
KAM_PLATFORM_API void GlEndContext();
KAM_PLATFORM_API bool GlHasContext();
// Makes the context current on the calling thread, drawing into the buffer; false without a context
// or for a buffer without pixels.
KAM_PLATFORM_API bool GlBind(GlPixelBuffer& buffer);
// Leaves no buffer bound (the context stays).
KAM_PLATFORM_API void GlUnbind();
// The buffer bound last; null when none is.
KAM_PLATFORM_API GlPixelBuffer* GlBoundBuffer();
// Whether GL is offered to the program (`@gl off` withdraws it): the pipeline's SupportsShading and
// Engine and wglGetCurrentContext answer by it. The context itself stays, so that the host's own
// drawing still reaches the buffers.
KAM_PLATFORM_API void GlSetOffered(bool offered);
KAM_PLATFORM_API bool GlOffered();
// "4.5 (Compatibility Profile) Mesa 22.3.6 / llvmpipe ...", empty without a context.
KAM_PLATFORM_API std::string GlDescription();

// Internal to the stand-in (gl_wgl.cpp): the program's own WGL context while it is current, else null;
// and the host's context bound again to the buffer it had (none bound: no context current).
struct HGLRC__;
HGLRC__* WglProgramContextCurrent();
void GlRebindHost();
