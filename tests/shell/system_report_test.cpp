// The system report's probes over the probe table and Mesa: the Windows text of each version row,
// the processor's brand and feature list, the default programs, the host, user and administrator
// answers, the graphics text of each driver case, and the whole report's lines and labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rhino_ModelingPlugIn/system_report.h"
#include "platform/gl/gl_context.h"
#include "platform/rhino/rhino_app.h"
#include "platform/windows/win_sockets.h"
#include "platform/windows/win_system_info.h"

namespace {

class Report : public ::testing::Test {
protected:
    Report() {
        WinResetSystemProbes(4);
        WinResetSockets();
    }
    ~Report() override {
        WinResetSystemProbes(4);
        RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration = true;
    }
    static void Set(const std::string& key, const std::string& value) {
        std::string why;
        ASSERT_TRUE(WinSetSystemProbe(key, value, why)) << key << ": " << why;
    }
};

TEST_F(Report, WindowsTextFollowsTheVersionTable) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> probes;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{}, "Windows 7 Service Pack 1"},
        {{{"os.product_type", "3"}}, "Windows Server 2008 R2 Service Pack 1"},
        {{{"os.minor", "0"}, {"os.service_pack", ""}}, "Windows Vista "},
        {{{"os.minor", "0"}, {"os.product_type", "2"}, {"os.service_pack", ""}}, "Windows Server 2008 "},
        {{{"os.minor", "2"}, {"os.service_pack", ""}}, ""},  // 8 and later: nothing
        {{{"os.major", "10"}, {"os.minor", "0"}}, "Service Pack 1"},
        {{{"os.major", "4"}}, ""},
        {{{"os.major", "5"}, {"os.minor", "2"}, {"os.server_r2", "1"}, {"os.product_type", "3"}},
         "Windows Server 2003 R2 Standard x64 Edition Service Pack 1"},
        {{{"os.major", "5"},
          {"os.minor", "2"},
          {"os.suite_mask", "0x2000"},
          {"os.product_type", "3"},
          {"cpu.architecture", "6"}},
         "Windows Storage Server 2003 Service Pack 1"},  // Itanium in neither suite: no edition
        {{{"os.major", "5"}, {"os.minor", "2"}}, "Windows XP Professional x64 Edition Service Pack 1"},
        {{{"os.major", "5"},
          {"os.minor", "2"},
          {"os.product_type", "3"},
          {"os.suite_mask", "0x80"},
          {"cpu.architecture", "6"}},
         "Windows Server 2003 Datacenter Edition for Itanium-based Systems Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "2"}, {"os.product_type", "3"}, {"os.suite_mask", "0x2"}},
         "Windows Server 2003 Enterprise x64 Edition Service Pack 1"},
        {{{"os.major", "5"},
          {"os.minor", "2"},
          {"os.product_type", "3"},
          {"os.suite_mask", "0x4000"},
          {"cpu.architecture", "0"}},
         "Windows Server 2003 Compute Cluster Edition Service Pack 1"},
        {{{"os.major", "5"},
          {"os.minor", "2"},
          {"os.product_type", "3"},
          {"os.suite_mask", "0x400"},
          {"cpu.architecture", "0"}},
         "Windows Server 2003 Web Edition Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "2"}, {"os.product_type", "1"}, {"cpu.architecture", "0"}},
         "Windows Server 2003 Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "1"}, {"os.suite_mask", "0x200"}}, "Windows XP Home Edition Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "1"}}, "Windows XP Professional Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "0"}, {"os.product_type", "3"}, {"os.suite_mask", "0x82"}},
         "Windows 2000 Datacenter Server Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "0"}, {"os.product_type", "3"}, {"os.suite_mask", "0x2"}},
         "Windows 2000 Advanced Server Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "0"}, {"os.product_type", "3"}, {"os.suite_mask", "0"}},
         "Windows 2000 Server Service Pack 1"},
        {{{"os.major", "5"}, {"os.minor", "0"}}, "Windows 2000 Professional Service Pack 1"},
        {{{"os.service_pack", "SP \xC3\xA9"}}, "Windows 7 SP \xE9"},  // low bytes of UTF-16
    };
    for (const Case& c : cases) {
        WinResetSystemProbes(4);
        std::string name;
        for (const auto& [k, v] : c.probes) {
            Set(k, v);
            name += std::string(k) + "=" + v + " ";
        }
        EXPECT_EQ(GetWindowsVersionText(), c.text) << name;
    }
}

TEST_F(Report, ProcessorBrandAndSpecification) {
    EXPECT_EQ(GetCpuBrandText(), "KAM Virtual Processor @ 3.00GHz");
    Set("cpu.brand", "   Brand   X  2.0GHz  ");
    EXPECT_EQ(GetCpuBrandText(), " Brand X 2.0GHz ");
    Set("cpu.brand", "B  x");
    EXPECT_EQ(GetCpuBrandText(), "B x");
    Set("cpu.brand", "");
    EXPECT_EQ(GetCpuBrandText(), "");

    EXPECT_EQ(GetCpuSpecText(), "CPUs 1, COREs 4, THREADs 4, SSE, SSE2, SSE3, AVX");
    Set("cpu.count", "12");
    Set("cpu.os_avx", "0");  // AVX without the system's register state
    EXPECT_EQ(GetCpuSpecText(), "CPUs 1, COREs 12, THREADs 12, SSE, SSE2, SSE3");
    EXPECT_FALSE(HasAvxSupport());
    const KAM_ProcessorCounts counts = GetProcessorCounts();
    EXPECT_TRUE(counts.fromRecords);
    for (uint64_t mask : {0ull, 1ull, 0x8000000000000001ull, ~0ull, 0xF0F0ull})
        EXPECT_EQ(CountSetBits(mask), __builtin_popcountll(mask)) << mask;
}

TEST_F(Report, DefaultProgramsHostUserAndAdministrator) {
    EXPECT_EQ(GetDefaultMailClient(), "mail");
    EXPECT_EQ(GetDefaultWebBrowser(), "browser");  // the same program for both: once
    Set("assoc.html", "\"C:\\Program Files\\Viewer\\htmlviewer.exe\" %1");
    EXPECT_EQ(GetDefaultWebBrowser(), "browser, .html: htmlviewer");
    Set("assoc.html", "");
    EXPECT_EQ(GetDefaultWebBrowser(), "browser");
    Set("assoc.http", "");
    Set("assoc.html", "viewer.exe");
    EXPECT_EQ(GetDefaultWebBrowser(), "");  // nothing else asked
    Set("assoc.mailto", "");
    EXPECT_EQ(GetDefaultMailClient(), "");

    EXPECT_EQ(GetHostNameText(), "KAM-STATION");
    Set("net.startup", "0");
    EXPECT_EQ(GetHostNameText(), "");
    Set("user.name", "Ren\xC3\xA9");
    EXPECT_EQ(GetUserNameText(), "Ren\xE9");
    Set("user.name", "\xE2\x82\xAC");  // outside the code page
    EXPECT_EQ(GetUserNameText(), "?");
    for (const auto& [value, answer] : std::vector<std::pair<const char*, int>>{{"1", 1}, {"0", 0}, {"-1", -1}}) {
        Set("user.admin", value);
        EXPECT_EQ(IsUserInAdminGroup(), answer);
    }
}

TEST_F(Report, GraphicsTextOfEachDriverCase) {
    const std::string all = "GL_ARB_texture_float GL_ARB_framebuffer_object GL_ARB_depth_texture";
    const std::string tail =
        "Vendor Name..........: V\nGPU Name.............: R\nOpenGL Version.......: %s\nGLSL Version.........: G\n";
    const auto lines = [&](const std::string& version) {
        std::string t = tail;
        return t.replace(t.find("%s"), 2, version);
    };
    EXPECT_EQ(GraphicsInfoFromStrings("1.1", "V", "R", "G", "", false, ""),
              "Not all graphics features available !\n" + lines("1.1"));
    EXPECT_EQ(GraphicsInfoFromStrings("2.0", "V", "R", "G", all, true, ""), lines("2.0"));
    EXPECT_EQ(GraphicsInfoFromStrings("2.1", "V", "R", "G", "GL_ARB_texture_float GL_ARB_framebuffer_object", true, ""),
              "Not all TQ Velloran features available !\n\n" + lines("2.1"));
    EXPECT_EQ(GraphicsInfoFromStrings("3.0", "V", "R", "G", all, false, "Driver Version.......: 1.2.3.4\n"),
              "Not all TQ Velloran features available !\n\n" + lines("3.0") + "Driver Version.......: 1.2.3.4\n");
    EXPECT_EQ(GraphicsInfoFromStrings("garbage", "V", "R", "G", all, true, ""),
              "Not all graphics features available !\n" + lines("garbage"));
}

TEST_F(Report, TheWholeReportOverMesa) {
    std::string why;
    ASSERT_TRUE(GlStartContext(why)) << why;
    Set("user.admin", "-1");
    RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration = false;
    const KAM_SystemReport r = BuildSystemReport("/opt/kam/lib", "2016.1.2.4711      built on 28/11/2025  14:07:03");
    const std::string expected =
        "Plugin Dir...........: /opt/kam/lib\n"
        "Plugin Version.......: 2016.1.2.4711      built on 28/11/2025  14:07:03\n"
        "Rhino Version........: V5SR14\n"
        "Windows Version......: Windows 7 Service Pack 1 - 64bit\n"
        "Mail Client..........: mail\n"
        "Web Browser..........: browser\n"
        "CPU..................: KAM Virtual Processor @ 3.00GHz\n"
        "CPU Spec.............: CPUs 1, COREs 4, THREADs 4, SSE, SSE2, SSE3, AVX\n"
        "Host.................: KAM-STATION\n"
        "User.................: kamuser\n"
        "Admin Privileges.....: No\n";
    EXPECT_EQ(r.systemLines, expected);
    ASSERT_EQ(r.graphicsText.rfind("Hardware Acceleration disabled !!\nVendor Name..........: ", 0), 0u)
        << r.graphicsText;
    EXPECT_NE(r.graphicsText.find("Mesa"), std::string::npos);
    EXPECT_NE(r.graphicsText.find("\nDriver Version.......: 10.18.15.4256\n"), std::string::npos);
    EXPECT_EQ(r.graphicsText.find("Not all"), std::string::npos) << r.graphicsText;  // Mesa has them all
    const std::string text = FormatSystemReport(r, "Rhino 5 (64bit)");
    EXPECT_EQ(text.rfind("System information:\n\nPlugin Dir", 0), 0u);
    EXPECT_NE(
        text.find("Admin Privileges.....: No\nBinary compiled for..: Rhino 5 (64bit)\n\n\nGraphics information:\n\n"
                  "Hardware Acceleration disabled !!\n"),
        std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");

    Set("gl", "off");
    Set("driver.name", "");
    EXPECT_EQ(GetGraphicsInfoText(), "");
    Set("gl", "on");
    EXPECT_EQ(GetGraphicsInfoText().find("Driver Version"), std::string::npos);
    GlEndContext();
    EXPECT_EQ(GetGraphicsInfoText().find("Vendor Name"), 0u);  // the program's context needs no host context
}

}  // namespace
