// A program's own GL context for a hidden probe window, in a running host: Mesa's strings through it,
// the host's context and the active view's pixels as they were afterwards, `@probe gl off` leaving
// nothing behind, and the calls' refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_wgl.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_window.h"
#include "tests/support/temp_folder.h"

namespace {

struct ProbeStrings {
    bool made = false;
    std::string version, vendor, renderer, extensions, glsl;
    bool renderbuffer_entry = false;
    HGLRC context = nullptr;
};

std::string Text(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

PIXELFORMATDESCRIPTOR Format() {
    PIXELFORMATDESCRIPTOR f{};
    f.nSize = sizeof f;
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 24;
    f.cDepthBits = 16;
    f.iLayerType = PFD_MAIN_PLANE;
    return f;
}

// The probe as a system report makes it: a hidden 1 x 1 pop-up, its DC, a format, a context made
// current, the strings, and everything released in reverse.
ProbeStrings Probe() {
    ProbeStrings out;
    (void)wglMakeCurrent(nullptr, nullptr);
    HWND window = CreateWindowExW(0, L"Static", L"Static", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR f = Format();
    const int format = ChoosePixelFormat(dc, &f);
    if (format == 0 || !SetPixelFormat(dc, format, &f)) {
        ReleaseDC(window, dc);
        DestroyWindow(window);
        return out;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        if (context) wglDeleteContext(context);
        ReleaseDC(window, dc);
        DestroyWindow(window);
        return out;
    }
    out.made = true;
    out.context = context;
    EXPECT_EQ(wglGetCurrentContext(), context);
    glBegin(GL_LINES);
    glEnd();
    out.version = Text(GL_VERSION);
    out.vendor = Text(GL_VENDOR);
    out.renderer = Text(GL_RENDERER);
    out.extensions = Text(GL_EXTENSIONS);
    out.glsl = Text(GL_SHADING_LANGUAGE_VERSION);
    out.renderbuffer_entry = wglGetProcAddress("glIsRenderbufferEXT") != nullptr;
    (void)wglMakeCurrent(nullptr, nullptr);
    (void)wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return out;
}

class ProbeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
        ASSERT_TRUE(GlHasContext()) << "these tests need Mesa's context";
    }
    void TearDown() override { (void)m_session->Finish(); }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Sub("")); }
    static GlPixelBuffer& Active() { return RhinoApp().ActiveView()->DisplayPipeline().Buffer(); }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

TEST_F(ProbeWindow, GivesMesasStringsAndLeavesTheHostsContextAndPixelsAlone) {
    ASSERT_EQ(Run("@redraw\n"), 0);
    const std::string host = GlDescription();  // the host's context: "version / renderer"
    const std::vector<uint8_t> before = Active().rgba;
    const int windows = WinLiveWindowCount(), dcs = WinLiveDeviceContextCount();

    const ProbeStrings p = Probe();
    ASSERT_TRUE(p.made);
    EXPECT_EQ(p.version + " / " + p.renderer, host);
    EXPECT_NE(p.vendor.find("Mesa"), std::string::npos) << p.vendor;
    EXPECT_FALSE(p.glsl.empty());
    for (const char* e : {"texture_float", "framebuffer_object", "depth_texture"})
        EXPECT_NE(p.extensions.find(e), std::string::npos) << e;
    EXPECT_TRUE(p.renderbuffer_entry);
    EXPECT_EQ(wglGetProcAddress("glIsRenderbufferEXT"), nullptr);  // no context of the program's now

    // Nothing left, and the host's context current again on the active view's buffer.
    EXPECT_EQ(WinLiveWindowCount(), windows);
    EXPECT_EQ(WinLiveDeviceContextCount(), dcs);
    EXPECT_EQ(WglLiveContextCount(), 0);
    EXPECT_EQ(GlBoundBuffer(), &Active());
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    EXPECT_NE(wglGetCurrentContext(), p.context);
    EXPECT_EQ(Active().rgba, before);
    ASSERT_EQ(Run("@redraw\n"), 0);
    EXPECT_EQ(Active().rgba, before);  // the host's images survived the other context

    // A clear through the current context reaches the view's pixels: it is the host's.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(Active().rgba[0], 255);
    EXPECT_EQ(Active().rgba[1], 0);
}

TEST_F(ProbeWindow, ProbeGlOffMakesNoContextAndLeavesNothingBehind) {
    ASSERT_EQ(Run("@probe gl off\n"), 0);
    const int windows = WinLiveWindowCount(), dcs = WinLiveDeviceContextCount();
    const ProbeStrings p = Probe();
    EXPECT_FALSE(p.made);
    EXPECT_EQ(WinLiveWindowCount(), windows);
    EXPECT_EQ(WinLiveDeviceContextCount(), dcs);
    EXPECT_EQ(WglLiveContextCount(), 0);
    EXPECT_EQ(GlBoundBuffer(), &Active());
    ASSERT_EQ(Run("@probe gl on\n"), 0);
    EXPECT_TRUE(Probe().made);
    EXPECT_NE(Run("@probe gl maybe\n"), 0);
}

TEST_F(ProbeWindow, RefusesWhatWindowsRefuses) {
    HWND window = CreateWindowExW(0, L"Static", L"Static", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR f = Format();
    EXPECT_EQ(ChoosePixelFormat(nullptr, &f), 0);
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
    PIXELFORMATDESCRIPTOR no_gl = f;
    no_gl.dwFlags &= ~PFD_SUPPORT_OPENGL;
    EXPECT_EQ(ChoosePixelFormat(dc, &no_gl), 0);
    PIXELFORMATDESCRIPTOR wrong_size = f;
    wrong_size.nSize = 12;
    EXPECT_EQ(ChoosePixelFormat(dc, &wrong_size), 0);
    EXPECT_EQ(wglCreateContext(dc), nullptr);  // no format set yet
    EXPECT_FALSE(SetPixelFormat(dc, 2, &f));
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &f), &f));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(wglMakeCurrent(dc, reinterpret_cast<HGLRC>(window)));
    EXPECT_FALSE(wglMakeCurrent(nullptr, context));
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    // Deleting the current context releases it: the host's is current again.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_EQ(GlBoundBuffer(), &Active());
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    // A released DC forgets its format.
    ReleaseDC(window, dc);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    DestroyWindow(window);
    EXPECT_EQ(WglLiveContextCount(), 0);
}

}  // namespace
