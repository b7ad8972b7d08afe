// A program's own WGL contexts over OSMesa.
#include "platform/gl/gl_wgl.h"

#include <GL/osmesa.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/gl/gl_context.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_system_info.h"

namespace {

constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
constexpr DWORD ERROR_INVALID_HANDLE_WGL = 6;

struct ProgramContext {
    OSMesaContext context = nullptr;
    GlPixelBuffer buffer{1, 1};
};

struct WglState {
    std::map<HDC, int> formats;  // device contexts with a pixel format set
    std::map<HGLRC, std::unique_ptr<ProgramContext>> contexts;
    HGLRC current = nullptr;
};

WglState& Wgl() {
    static WglState state;
    return state;
}

// A device context is live while GDI answers for it.
bool LiveDc(HDC dc) { return dc && GetTextColor(dc) != CLR_INVALID; }

void ForgetDeadFormats(WglState& w) {
    for (auto it = w.formats.begin(); it != w.formats.end();)
        it = LiveDc(it->first) ? std::next(it) : w.formats.erase(it);
}

void Release(WglState& w) {
    if (!w.current) return;
    w.current = nullptr;
    GlRebindHost();
}

}  // namespace

HGLRC__* WglProgramContextCurrent() {
    const WglState& w = Wgl();
    if (!w.current) return nullptr;
    const auto it = w.contexts.find(w.current);
    return it != w.contexts.end() && OSMesaGetCurrentContext() == it->second->context ? w.current : nullptr;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format) {
    if (!LiveDc(dc) || !format || format->nSize != sizeof(PIXELFORMATDESCRIPTOR) ||
        !(format->dwFlags & PFD_SUPPORT_OPENGL) || format->iPixelType != PFD_TYPE_RGBA ||
        format->iLayerType != PFD_MAIN_PLANE) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    WglState& w = Wgl();
    ForgetDeadFormats(w);
    if (!LiveDc(dc) || format != 1) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    w.formats[dc] = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    WglState& w = Wgl();
    ForgetDeadFormats(w);
    if (!LiveDc(dc) || !w.formats.count(dc)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    if (!WinProbedGlAllowed()) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    const int attributes[] = {
        OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 16, OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
    auto record = std::make_unique<ProgramContext>();
    record->context = OSMesaCreateContextAttribs(attributes, nullptr);
    if (!record->context) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    record->buffer.rgba.assign(4, 0);
    // The record's address stands for it: nothing dereferences the handle.
    HGLRC handle = reinterpret_cast<HGLRC>(record.get());
    w.contexts[handle] = std::move(record);
    return handle;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    WglState& w = Wgl();
    if (!context) {
        Release(w);
        return TRUE;
    }
    const auto it = w.contexts.find(context);
    if (it == w.contexts.end() || !LiveDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE_WGL);
        return FALSE;
    }
    ProgramContext& c = *it->second;
    if (!OSMesaMakeCurrent(c.context, c.buffer.rgba.data(), GL_UNSIGNED_BYTE, 1, 1)) {
        Release(w);
        return FALSE;
    }
    w.current = context;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
    WglState& w = Wgl();
    const auto it = w.contexts.find(context);
    if (it == w.contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE_WGL);
        return FALSE;
    }
    if (w.current == context) {
        w.current = nullptr;
        GlRebindHost();
    }
    // OSMesa destroys a current context safely only after releasing it.
    if (OSMesaGetCurrentContext() == it->second->context)
        (void)OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(it->second->context);
    w.contexts.erase(it);
    return TRUE;
}

PROC wglGetProcAddress(const char* name) {
    if (!name || !WglProgramContextCurrent()) return nullptr;
    const OSMESAproc f = OSMesaGetProcAddress(name);
    PROC out = nullptr;
    static_assert(sizeof f == sizeof out, "function pointers have one size");
    std::memcpy(&out, &f, sizeof out);
    return out;
}

int WglLiveContextCount() { return static_cast<int>(Wgl().contexts.size()); }
