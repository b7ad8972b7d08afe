// Print-to-image of a view against the host's own snapshot of it, and the cases it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stb_image.h>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_print_info.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/win_paths.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";

class PrintInfo : public ::testing::Test {
protected:
    void SetUp() override {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
        ASSERT_EQ(Run("@open scene.json\n"), 0) << m_session->CommandWindow();
    }
    void TearDown() override { (void)m_session->Finish(); }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", kExamples); }
    static CRhinoView* View(const wchar_t* name) {
        for (int i = 0; i < RhinoApp().ViewCount(); ++i)
            if (std::wstring(RhinoApp().View(i)->ActiveViewport().Name().Array()) == name) return RhinoApp().View(i);
        return nullptr;
    }
    static CRhinoPrintInfo Page(const CRhinoView& view) {
        CRhinoPrintInfo info;
        info.SetLayoutRectangles(0, 0, 800, 600);
        info.SetResolution(72, 72);
        info.SetViewport(view.ActiveViewport());
        return info;
    }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

TEST_F(PrintInfo, AViewPrintedToAnImageIsItsSnapshot) {
    ASSERT_TRUE(GlHasContext());
    for (const wchar_t* name : {L"Perspective", L"Top", L"Front"}) {
        const std::string narrow(WinPathToNative(name));
        SCOPED_TRACE(narrow);
        CRhinoView* view = View(name);
        ASSERT_NE(view, nullptr);
        CRhinoDib dib;
        ASSERT_TRUE(Page(*view).DrawToSingleDib(dib, false, true));
        EXPECT_EQ(dib.Width(), 800);
        EXPECT_EQ(dib.Height(), 600);
        EXPECT_EQ(dib.BitsPerPixel(), 24);
        EXPECT_EQ(dib.BitmapInfoHeader()->biXPelsPerMeter, 2835);  // 72 dpi
        const std::string printed = m_session->RunFolder() + "/printed.png";
        ASSERT_TRUE(dib.WriteToFile(WinNativeToPath(printed).c_str()));
        ASSERT_EQ(Run("@snapshot " + narrow + " snap.png\n"), 0) << m_session->CommandWindow();
        int w1, h1, n1, w2, h2, n2;
        unsigned char* a = stbi_load(printed.c_str(), &w1, &h1, &n1, 3);
        unsigned char* b = stbi_load((m_session->RunFolder() + "/snap.png").c_str(), &w2, &h2, &n2, 3);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(w1, w2);
        ASSERT_EQ(h1, h2);
        size_t differ = 0, drawn = 0;
        for (size_t i = 0; i < static_cast<size_t>(w1) * h1 * 3; i += 3) {
            differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            drawn += a[i] != kViewBackground[0] || a[i + 1] != kViewBackground[1] || a[i + 2] != kViewBackground[2];
        }
        stbi_image_free(a);
        stbi_image_free(b);
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(drawn, 500u);  // the scene's objects, not an empty view
    }
    // The context stays current: the page assembly reads a cube map's faces back right after.
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    const float texel[4 * 3] = {0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 0.0f, 0.125f, 8.0f, 0.5f, 0.5f, 0.5f};
    for (int k = 0; k < 6; ++k)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + k, 0, GL_RGB32F, 2, 2, 0, GL_RGB, GL_FLOAT, texel);
    float back[4 * 3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGB, GL_FLOAT, back);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], texel[i]);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDeleteTextures(1, &cube);
}

class PrintFromAConduit : public CRhinoDisplayConduit {
public:
    explicit PrintFromAConduit(const CRhinoView& view) : CRhinoDisplayConduit(0x800), m_view(view) { (void)Enable(); }
    bool ExecConduit(CRhinoDisplayPipeline&, unsigned int, bool&) override {
        CRhinoPrintInfo info;
        info.SetLayoutRectangles(0, 0, 800, 600);
        info.SetViewport(m_view.ActiveViewport());
        CRhinoDib dib;
        printed = info.DrawToSingleDib(dib, false, true);
        ++calls;
        return true;
    }
    bool printed = false;
    int calls = 0;

private:
    const CRhinoView& m_view;
};

TEST_F(PrintInfo, PrintingIsRefusedWithoutAViewsViewportAtAnotherSizeOrDuringAPass) {
    CRhinoView* top = View(L"Top");
    ASSERT_NE(top, nullptr);
    CRhinoDib dib;
    ASSERT_TRUE(dib.CreateDib(3, 2, 32));
    CRhinoPrintInfo none;
    none.SetLayoutRectangles(0, 0, 800, 600);
    EXPECT_FALSE(none.DrawToSingleDib(dib, false, true));
    CRhinoViewport loose;
    CRhinoPrintInfo not_a_view = Page(*top);
    not_a_view.SetViewport(loose);
    EXPECT_FALSE(not_a_view.DrawToSingleDib(dib, false, true));
    CRhinoPrintInfo small = Page(*top);
    small.SetLayoutRectangles(0, 0, 640, 480);
    EXPECT_FALSE(small.DrawToSingleDib(dib, false, true));
    EXPECT_EQ(dib.Width(), 3);  // left as it was
    EXPECT_EQ(dib.BitsPerPixel(), 32);
    {
        PrintFromAConduit conduit(*top);
        RhinoDrawViews();
        EXPECT_GT(conduit.calls, 0);
        EXPECT_FALSE(conduit.printed);
    }
    EXPECT_TRUE(Page(*top).DrawToSingleDib(dib, false, true));
}

}  // namespace
