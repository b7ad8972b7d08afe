// The OSMesa context of the session.
#include "platform/gl/gl_context.h"

#include <GL/osmesa.h>

#include "platform/gl/gl_api.h"

namespace {
// One context for the process, used from the UI thread only.
struct ContextState {
    OSMesaContext context = nullptr;
    GlPixelBuffer* bound = nullptr;
    bool offered = true;
};

ContextState& State() {
    static ContextState state;
    return state;
}
}  // namespace

GlPixelBuffer::GlPixelBuffer(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {}

bool GlStartContext(std::string& why) {
    if (State().context) return true;
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_RGBA,
                              OSMESA_DEPTH_BITS,
                              24,
                              OSMESA_STENCIL_BITS,
                              8,
                              OSMESA_ACCUM_BITS,
                              0,
                              OSMESA_PROFILE,
                              OSMESA_COMPAT_PROFILE,
                              0};
    State().context = OSMesaCreateContextAttribs(attributes, nullptr);
    if (!State().context) {
        why = "Mesa made no OSMesa compatibility context";
        return false;
    }
    return true;
}

void GlEndContext() {
    ContextState& s = State();
    if (!s.context) return;
    GlUnbind();
    OSMesaDestroyContext(s.context);
    s.context = nullptr;
    s.bound = nullptr;
}

bool GlHasContext() { return State().context != nullptr; }

bool GlBind(GlPixelBuffer& buffer) {
    ContextState& s = State();
    if (!s.context || buffer.width == 0 || buffer.height == 0 || !buffer.Allocated()) return false;
    if (!OSMesaMakeCurrent(s.context, buffer.rgba.data(), GL_UNSIGNED_BYTE, buffer.width, buffer.height)) return false;
    // Row 0 at the top, as the snapshots store it.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    s.bound = &buffer;
    return true;
}

void GlUnbind() {
    ContextState& s = State();
    if (!s.bound) return;
    (void)OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);  // releasing cannot fail in a way we could mend
    s.bound = nullptr;
}

GlPixelBuffer* GlBoundBuffer() { return State().bound; }

void GlSetOffered(bool offered) { State().offered = offered; }
bool GlOffered() { return State().offered; }

std::string GlDescription() {
    if (!State().context || !State().bound) return std::string();
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    return text(GL_VERSION) + " / " + text(GL_RENDERER);
}

HGLRC wglGetCurrentContext() {
    const ContextState& s = State();
    if (!s.offered) return nullptr;
    if (HGLRC own = WglProgramContextCurrent()) return own;
    if (!s.context || !s.bound || OSMesaGetCurrentContext() != s.context) return nullptr;
    return reinterpret_cast<HGLRC>(s.context);
}

void GlRebindHost() {
    ContextState& s = State();
    if (GlPixelBuffer* buffer = s.bound) {
        s.bound = nullptr;
        (void)GlBind(*buffer);
    } else {
        (void)OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    }
}
