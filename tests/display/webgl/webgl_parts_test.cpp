// The hidden page-parts command in a running host, and the WebGL display context.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "display/displayables/light_line_state.h"
#include "display/host/rhino_display_container.h"
#include "display/webgl/webgl_display_context.h"
#include "document/conversions/face_queries.h"
#include "display/webgl/webgl_export.h"
#include "display/webgl/write_webgl_command.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/shaded_analysis_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class WebGLParts : public HostDisplayTest {
protected:
    void SetUp() override {
        HostDisplayTest::SetUp();
        m_command = std::make_unique<CCommandKAMWriteWebGLPlyra>();
        m_lines = KAM_LightLineState::Get();
    }
    void TearDown() override {
        KAM_LightLineState::Get() = m_lines;
        m_command.reset();
        HostDisplayTest::TearDown();
    }
    static std::string Temp(const char* name) { return WinTempFolder() + name; }
    static bool RunParts(int protocol) {
        return RhinoApp().RunScript((L"TQWriteWebGL_Plyra " + std::to_wstring(protocol)).c_str(), 0);
    }
    // A container with a curve and a point labelled "P1" shown as a dot.
    static KAM_RhinoDisplayContainer_ptr Scene() {
        auto container = KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
        (void)container->Add(KAM_Displayable_ptr::Adopt(new KAM_DisplayableCurve(
            *display_fixtures::Cubic(2), KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve))));
        auto* point = new KAM_DisplayablePoint(ON_3dPoint(1, 2, 3),
                                               KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint));
        auto label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"P1"));
        label->m_dotColor = 0x0000FF;  // red
        (void)point->AddLabel(label);
        (void)container->Add(KAM_Displayable_ptr::Adopt(point));
        return container;
    }
    std::unique_ptr<CCommandKAMWriteWebGLPlyra> m_command;
    KAM_LightLineState m_lines;
};

TEST_F(WebGLParts, ProtocolNumbers) {
    EXPECT_TRUE(RunParts(6));
    EXPECT_TRUE(RunParts(1));
    EXPECT_FALSE(RunParts(7));
    EXPECT_FALSE(std::filesystem::exists(Temp("AnaWebGL")));
    EXPECT_FALSE(std::filesystem::exists(Temp("AnaWebGLTextures")));
}

TEST_F(WebGLParts, KnownScene) {
    auto container = Scene();
    ASSERT_TRUE(container->IsEnabled());
    FixtureShadedAnalysisDisplay shaded(96, 3044);
    KAM_LightLineState& lines = KAM_LightLineState::Get();
    lines.m_active = true;
    lines.m_scale = 2.5;
    lines.m_lightDirection[2] = 1;
    lines.m_firstAxis[0] = 1;
    lines.m_secondAxis[1] = 1;
    lines.BuildStripeTexture();
    // A leftover of an aborted export must not reach the new page.
    { std::ofstream(Temp("AnaWebGLTextures")) << "<img id=\"anatex1\" src=\"stale\"></img>\n"; }

    ASSERT_TRUE(RunParts(0));
    const std::string parts = ReadAll(Temp("AnaWebGL"));
    size_t at = 0;
    for (const char* function :
         {"function initLightLines(){LLScal=2.500000; LLVec = new KAMVector(0.000000, 0.000000, 1.000000);",
          "function initMeshAna(", "function initAnaTextures(", "function initCurvesAna(", "function initDotsAna("}) {
        const size_t next = parts.find(function, at);
        ASSERT_NE(next, std::string::npos) << function;
        at = next;
    }
    EXPECT_NE(parts.find("ANAbl.push(3043);"), std::string::npos);
    EXPECT_NE(parts.find("ANAbl.push(1);"), std::string::npos);
    EXPECT_EQ(Count(parts, "texIdx.push(1);"), 2u);
    EXPECT_EQ(Count(parts, "texIdx.push("), 2u);
    EXPECT_EQ(Count(parts, "cvis.push(1);"), 2u) << "the sampled curve and its control polygon";
    EXPECT_NE(parts.find("dtpts.push(1,2,3);dvis.push(1);"), std::string::npos);
    EXPECT_EQ(Count(parts, "document.getElementById(\"anatex1\")"), 1u);

    EXPECT_EQ(ReadAll(Temp("AnaWebGLDIV")), "P1\r\n255\r\n0\r\n0\r\n");
    const std::string textures = ReadAll(Temp("AnaWebGLTextures"));
    EXPECT_EQ(textures.find("stale"), std::string::npos);
    const size_t ll = textures.find("<img id=\"lltex\""), ana = textures.find("<img id=\"anatex1\"");
    ASSERT_NE(ll, std::string::npos);
    ASSERT_NE(ana, std::string::npos);
    EXPECT_LT(ll, ana);
    EXPECT_EQ(Count(textures, "<img"), 2u);
    // The ramp of 96 entries became 128 x 2.
    const size_t data = textures.find("base64,", ana) + 7, end = textures.find('"', data);
    std::string bytes;
    static const std::string table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int bits = 0, value = 0;
    for (size_t i = data; i < end && textures[i] != '='; ++i) {
        value = (value << 6) | static_cast<int>(table.find(textures[i]));
        if ((bits += 6) >= 8) bytes += static_cast<char>((value >> (bits -= 8)) & 0xFF);
    }
    CRhinoDib ramp;
    ASSERT_TRUE(ramp.ReadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(ramp.Width(), 128);
    EXPECT_EQ(ramp.Height(), 2);
    // No working image is left behind.
    for (const char* f : {"shadedana.jpg", "lightlines.jpg", "_back.jpg"})
        EXPECT_FALSE(std::filesystem::exists(Temp(f))) << f;
}

TEST_F(WebGLParts, NoAnalysesGiveEmptyFunctions) {
    KAM_LightLineState::Get().m_active = false;
    ASSERT_TRUE(RunParts(0));
    const std::string parts = ReadAll(Temp("AnaWebGL"));
    EXPECT_NE(parts.find("function initLightLines(){"), std::string::npos);
    EXPECT_NE(
        parts.find("function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx){ var v,b;\r\n}\r\n"
                   "function initAnaTextures(textures){ }\r\n"
                   "function initCurvesAna(gl,CposLoc,cols,lbuff,lbl){ var v,b;\r\n}\r\n"
                   "function initDotsAna(dtpts){\r\n};"),
        std::string::npos);
    EXPECT_EQ(ReadAll(Temp("AnaWebGLDIV")), "");
    EXPECT_EQ(ReadAll(Temp("AnaWebGLTextures")), "");
}

TEST_F(WebGLParts, FailsWhenThePartsFileCannotBeMade) {
    std::filesystem::create_directory(Temp("AnaWebGL"));  // a folder where the file belongs
    EXPECT_FALSE(RunParts(0));
    EXPECT_FALSE(std::filesystem::exists(Temp("AnaWebGLDIV")));
    EXPECT_FALSE(std::filesystem::exists(Temp("AnaWebGLTextures")));
}

TEST_F(WebGLParts, FailsWithoutATemporaryFolder) {
    std::filesystem::remove_all(WinTempFolder());
    EXPECT_FALSE(RunParts(0));
}

// The display context, one kind at a time.
class WebGLContext : public ::testing::Test {
protected:
    // Draws into a fresh writer; its dots are kept, its curve count read once it is closed.
    template <class Draw>
    size_t Curves(Draw draw, std::vector<std::wstring>& labels, std::vector<double>& points) {
        const std::string path = m_folder.Sub("parts");
        {
            KAM_WebGLExport writer;
            EXPECT_TRUE(writer.OpenPage(std::wstring(path.begin(), path.end()).c_str()));
            WebGLDisplayContext context(writer);
            draw(context);
            labels = writer.m_dotLabels;
            points = writer.m_dotPoints;
        }
        return Count(ReadAll(path), "cvis.push(1);");
    }
    KAM_TestFolder m_folder;
};

TEST_F(WebGLContext, KindsBecomeCurvesAndDots) {
    struct Case {
        const char* name;
        int curves, dots;
        std::function<void(WebGLDisplayContext&)> draw;
    };
    auto lineParameter = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
    const std::vector<Case> cases = {
        {"point with a dot label, its label flag clear", 0, 1,
         [](WebGLDisplayContext& c) {
             auto p = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
             p->m_flags = 0;
             KAM_DisplayablePoint point(ON_3dPoint(0, 0, 0), p);
             (void)point.AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"x")));
             c.DrawPoint(point);
         }},
        {"line with a label that is no dot", 1, 0,
         [&](WebGLDisplayContext& c) {
             KAM_DisplayableLine line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0), lineParameter);
             auto label = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelLine(L"t"));
             label->m_dot = false;
             (void)line.AddLabel(label);
             c.DrawLine(line);
         }},
        {"curve with control points", 2, 0,
         [](WebGLDisplayContext& c) {
             KAM_DisplayableCurve curve(*display_fixtures::Cubic(3),
                                        KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve));
             c.DrawCurve(curve);
         }},
        {"curve without a parameter", 0, 0,
         [](WebGLDisplayContext& c) {
             KAM_DisplayableCurve curve(*display_fixtures::Cubic(3),
                                        KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine));
             c.DrawCurve(curve);
         }},
    };
    for (const Case& k : cases) {
        std::vector<std::wstring> labels;
        std::vector<double> points;
        EXPECT_EQ(static_cast<int>(Curves(k.draw, labels, points)), k.curves) << k.name;
        EXPECT_EQ(static_cast<int>(labels.size()), k.dots) << k.name;
    }
}

TEST_F(WebGLContext, LineLabelAtItsParameterAndSurfacePolygons) {
    std::vector<std::wstring> labels;
    std::vector<double> points;
    int borders = 0;
    const size_t curves = Curves(
        [&](WebGLDisplayContext& c) {
            KAM_DisplayableLine line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 4, 6),
                                     KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine));
            auto* label = new KAM_DisplayLabelLine(L"mid");
            label->m_position = 0.5;
            (void)line.AddLabel(KAM_DisplayLabel_ptr::Adopt(label));
            c.DrawLine(line);
            // 4 x 5 control points: 4 + 5 polygons and the borders.
            ON_NurbsSurface s(3, false, 2, 3, 4, 5);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 5; ++j) (void)s.SetCV(i, j, ON_3dPoint(i, j, 0));
            (void)s.MakeClampedUniformKnotVector(0, 1.0);
            (void)s.MakeClampedUniformKnotVector(1, 1.0);
            auto p = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
            p->m_showSegments = false;
            KAM_DisplayableSurface surface(&s, p);
            ON_SimpleArray<ON_Polyline*> loops;
            (void)ComputeSurfaceBorderPolylines(&s, loops, 20);
            borders = loops.Count();
            for (int i = 0; i < loops.Count(); ++i) delete loops[i];
            c.DrawSurface(surface);
        },
        labels, points);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0], 1.0);
    EXPECT_DOUBLE_EQ(points[1], 2.0);
    EXPECT_DOUBLE_EQ(points[2], 3.0);
    EXPECT_GE(borders, 1);
    EXPECT_EQ(curves, 1u + static_cast<size_t>(borders) + 9u) << "the line, the borders and 4 + 5 control polygons";
}

}  // namespace
