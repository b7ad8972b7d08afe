// The page-parts command as the export plug-in drives it: by script, in the host, from a plug-in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/support/temp_folder.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WebGLPlugIn, ProtocolThenPartsByScript) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.plugins = {KAM_TEST_PLUGIN_A};
    auto session = std::make_unique<kamhost::Session>(options);
    ASSERT_EQ(session->Start(), kamhost::kExitOk);
    // The export plug-in's probe, then the parts, each by host script.
    EXPECT_TRUE(RhinoApp().RunScript(L"TQWriteWebGL_Plyra 6", 0));
    EXPECT_FALSE(RhinoApp().RunScript(L"TQWriteWebGL_Plyra 7", 0));
    ASSERT_TRUE(RhinoApp().RunScript(L"TestWebGLScene", 0));
    ASSERT_TRUE(RhinoApp().RunScript(L"TQWriteWebGL_Plyra 0", 0)) << session->CommandWindow();
    const std::string parts = ReadAll(WinTempFolder() + "AnaWebGL");
    size_t at = 0;
    for (const char* function :
         {"function initLightLines(){LLScal=1.000000;", "function initMeshAna(", "ANAbl.push(3043);", "ANAbl.push(1);",
          "function initAnaTextures(textures){ var t0", "function initCurvesAna(", "cvis.push(1);",
          "function initDotsAna(dtpts){\r\ndtpts.push(1,2,3);dvis.push(1);};"}) {
        const size_t next = parts.find(function, at);
        ASSERT_NE(next, std::string::npos) << function;
        at = next;
    }
    EXPECT_EQ(ReadAll(WinTempFolder() + "AnaWebGLDIV"), "P1\r\n255\r\n0\r\n0\r\n");
    const std::string textures = ReadAll(WinTempFolder() + "AnaWebGLTextures");
    EXPECT_LT(textures.find("<img id=\"lltex\""), textures.find("<img id=\"anatex1\""));
    EXPECT_EQ(textures.find("anatex2"), std::string::npos);
    (void)session->Finish();
}

}  // namespace
