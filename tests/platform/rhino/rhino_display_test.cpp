// The display stand-in in a running host: the channel contract of the passes, the draw log, pixels
// against golden PNGs, raw GL inside conduits, the state checks after each conduit, materials,
// fonts, `@gl off`, bad input and a determinism run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_context.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dib.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_material.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/gdi/win_font.h"
#include "platform/windows/gdi/win_gdi.h"
#include "tests/support/dump_value.h"
#include "tests/support/golden_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Draw = std::function<void(CRhinoDisplayPipeline&, unsigned int)>;

const fs::path kGolden = fs::path(KAM_SOURCE_DIR) / "tests" / "platform" / "rhino" / "golden";

// A conduit that notes each call as "tag:channel:view" and draws what it is given.
class Probe : public CRhinoDisplayConduit {
public:
    Probe(unsigned int mask, std::string tag, std::vector<std::string>* calls = nullptr, Draw draw = {})
        : CRhinoDisplayConduit(mask), m_tag(std::move(tag)), m_calls(calls), m_draw(std::move(draw)) {
        (void)Enable();
    }
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int running, bool& terminate) override {
        char text[32];
        std::snprintf(text, sizeof text, ":%X:", running);
        if (m_calls) m_calls->push_back(m_tag + text + ON_String(dp.GetRhinoVP().Name().Array()).Array());
        if (m_draw) m_draw(dp, running);
        terminate = m_terminate;
        return true;
    }
    bool m_terminate = false;

private:
    std::string m_tag;
    std::vector<std::string>* m_calls;
    Draw m_draw;
};

// A host session in process, with its GL context; the views are those of the application.
class Display : public ::testing::Test {
protected:
    void SetUp() override { Begin(true); }
    void TearDown() override {
        if (m_session) (void)m_session->Finish();
    }
    void Begin(bool gl) {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        options.gl = gl;
        options.draw_log = true;  // the tests read every call of the passes they make
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
    }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Sub("")); }
    static CRhinoView& View(int i) { return *RhinoApp().View(i); }
    static CRhinoView& Top() { return View(0); }
    static CRhinoDoc& Doc() { return *RhinoApp().ActiveDoc(); }
    // RGB of a pixel, from the top left.
    static std::array<int, 3> Pixel(const CRhinoView& view, int x, int y) {
        const GlPixelBuffer& b = view.DisplayPipeline().Buffer();
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4;
        return {b.rgba[i], b.rgba[i + 1], b.rgba[i + 2]};
    }
    static bool IsBackground(const std::array<int, 3>& p) {
        return p[0] == kViewBackground[0] && p[1] == kViewBackground[1] && p[2] == kViewBackground[2];
    }
    // Top view: 20 pixels a unit, the world origin at the centre, y up.
    static int Column(double x) { return static_cast<int>(std::lround(400.0 + 20.0 * x)); }
    static int Row(double y) { return static_cast<int>(std::lround(300.0 - 20.0 * y)); }
    std::vector<CRhinoDrawRecord> Records(const char* call) const {
        std::vector<CRhinoDrawRecord> out;
        for (const CRhinoDrawRecord& r : RhinoDrawLog())
            if (r.call == call) out.push_back(r);
        return out;
    }
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(m_folder.Sub(name), std::ios::binary) << text;
    }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

ON_Mesh Quad(double x0, double y0, double x1, double y1, double z, bool normals) {
    ON_Mesh mesh;
    mesh.m_V.Append(ON_3fPoint(float(x0), float(y0), float(z)));
    mesh.m_V.Append(ON_3fPoint(float(x1), float(y0), float(z)));
    mesh.m_V.Append(ON_3fPoint(float(x1), float(y1), float(z)));
    mesh.m_V.Append(ON_3fPoint(float(x0), float(y1), float(z)));
    ON_MeshFace f;
    f.vi[0] = 0, f.vi[1] = 1, f.vi[2] = 2, f.vi[3] = 3;
    mesh.m_F.Append(f);
    if (normals)
        for (int i = 0; i < 4; ++i) mesh.m_N.Append(ON_3fVector(0.0f, 0.0f, 1.0f));
    return mesh;
}

CDisplayPipelineMaterial Matte(ON_Color colour, double transparency = 0.0) {
    ON_Material m;
    m.SetDiffuse(colour);
    m.SetReflectivity(0.0);
    m.SetTransparency(transparency);
    CDisplayPipelineMaterial material;
    material.m_FrontMaterial = m;
    material.m_BackMaterial = m;
    return material;
}

void ExpectMatchesGolden(const CRhinoView& view, const std::string& name) {
    ExpectMatchesGoldenImage(view, kGolden, name);
}

TEST_F(Display, PassesRunTheChannelsInTheDecidedOrder) {
    // A probe in every channel, a mesh in the document and a dynamic drawing: each draws one dot, so
    // that the log shows the stages of each view in order.
    ASSERT_NE(Doc().AddMeshObject(Quad(0, 0, 1, 1, 0, true)), nullptr);
    Probe probe(0x1FFFF, "probe", nullptr, [](CRhinoDisplayPipeline& dp, unsigned int) { dp.DrawDot(1, 1, L"p"); });
    RhinoSetDynamicDraw([](void*, CRhinoDisplayPipeline& dp) { dp.DrawDot(2, 2, L"d"); }, nullptr);
    RhinoResetDisplayLog();
    Doc().Redraw();
    RhinoSetDynamicDraw(nullptr, nullptr);
    std::vector<std::string> seen;
    for (const CRhinoDrawRecord& r : RhinoDrawLog()) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %s %X", r.view.c_str(), r.stage.c_str(), r.channel);
        seen.push_back(text);
    }
    std::vector<std::string> expected;
    for (const char* view : {"Top", "Front", "Right", "Perspective"})
        // The mesh's shading, then its boundary over it.
        for (const char* stage : {"channel 8", "channel 200", "objects 0", "objects 0", "channel 80", "channel 400",
                                  "channel 800", "dynamic 0", "channel 1000"})
            expected.push_back(std::string(view) + " " + stage);
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(RhinoDrawPasses().size(), 4u);
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

TEST_F(Display, ConduitsOfAChannelRunInConstructionOrder) {
    std::vector<std::string> calls;
    auto first = std::make_unique<Probe>(0x800, "first", &calls);
    Probe second(0x800, "second", &calls);
    Probe third(0x880, "third", &calls);
    Probe off(0x800, "off", &calls);
    (void)off.Disable();
    // Enabling again, and destroying and making conduits, keeps construction order.
    (void)second.Disable();
    (void)second.Enable();
    first.reset();
    Probe fourth(0x800, "fourth", &calls);
    RhinoApp().SetActiveView(&Top());
    RhinoDrawView(Top());
    EXPECT_EQ(calls, (std::vector<std::string>{"third:80:Top", "second:800:Top", "third:800:Top", "fourth:800:Top"}));
    // A conduit that terminates its channel stops those after it there, not in later channels.
    calls.clear();
    second.m_terminate = true;
    RhinoDrawView(Top());
    EXPECT_EQ(calls, (std::vector<std::string>{"third:80:Top", "second:800:Top"}));
}

TEST_F(Display, TheBoundingBoxChannelGrowsTheBoxAndDrawsNothing) {
    Probe box(0x8, "box", nullptr, [](CRhinoDisplayPipeline& dp, unsigned int) {
        // The conduit's own enlargement, a pipeline line and raw GL all in channel 0x8.
        CRhinoDisplayConduit* self = CRhinoDisplayConduit::Live(CRhinoDisplayConduit::LiveCount() - 1);
        self->m_pChannelAttrs->m_BoundingBox.Union(ON_3dPoint(-7, -8, -9));
        self->m_pChannelAttrs->m_BoundingBox.Union(ON_3dPoint(7, 8, 9));
        dp.DrawLine(ON_3dPoint(-15, -10, 0), ON_3dPoint(15, 10, 0), ON_Color(255, 0, 0), 5);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7) ASSERT_TRUE(IsBackground(Pixel(Top(), x, y))) << x << "," << y;
    const std::vector<CRhinoDrawRecord> lines = Records("DrawLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, 0x8u);
    EXPECT_FALSE(lines[0].rasterised);
    ASSERT_EQ(RhinoDrawPasses().size(), 1u);
    const ON_BoundingBox& b = RhinoDrawPasses()[0].box;
    EXPECT_EQ(b.m_min.x, -7);
    EXPECT_EQ(b.m_max.z, 9);
}

TEST_F(Display, ARedrawAskedForDuringAPassWaitsForTheIdleStep) {
    Probe eager(0x800, "eager", nullptr, [](CRhinoDisplayPipeline& dp, unsigned int) {
        RhinoApp().ActiveDoc()->Redraw();
        dp.DrawDot(1, 1, L"still inside");
    });
    RhinoResetDisplayLog();
    (void)Doc().TakeDeferredRedraw();
    Doc().Redraw();
    EXPECT_EQ(RhinoDrawPasses().size(), 4u);
    EXPECT_TRUE(RhinoDisplayFaults().empty());
    EXPECT_TRUE(Doc().TakeDeferredRedraw());
}

// Replacing two objects in one line asks for a redraw three times (twice here, once as the command
// ends): the idle step draws each view once.
class RedrawOnReplace : public CRhinoEventWatcher {
public:
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject&, CRhinoObject&) override { doc.DeferredRedraw(); }
};

TEST_F(Display, DeferredRedrawsOfOneLineMakeOnePass) {
    WriteFile("two.json",
              "{\"format\": \"kamscene\", \"version\": 1, \"objects\": ["
              "{\"id\": \"a\", \"geometry\": {\"type\": \"point\", \"point\": [0, 0, 0]}},"
              "{\"id\": \"b\", \"geometry\": {\"type\": \"point\", \"point\": [1, 0, 0]}}]}\n");
    ASSERT_EQ(Run("@open two.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    const size_t before = RhinoDrawPasses().size();
    RedrawOnReplace watcher;
    watcher.Register();
    EXPECT_EQ(Run("@move a b 1,0,0\n"), kamhost::kExitOk) << m_session->CommandWindow();
    watcher.UnRegister();
    EXPECT_EQ(RhinoDrawPasses().size() - before, 4u);
    EXPECT_EQ(Run("@wait 10\n"), kamhost::kExitOk);
    EXPECT_EQ(RhinoDrawPasses().size() - before, 4u);
}

TEST_F(Display, EveryPipelineCallIsRecordedWithItsChannelAndArguments) {
    const HFONT font = CreateFontW(17, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, L"Arial");
    ASSERT_NE(font, nullptr);
    Probe probe(0x400, "calls", nullptr, [font](CRhinoDisplayPipeline& dp, unsigned int) {
        ON_Polyline polyline;
        polyline.Append(ON_3dPoint(0, 0, 0));
        polyline.Append(ON_3dPoint(1, 1, 0));
        const CDisplayPipelineMaterial material = Matte(ON_Color(0, 0, 255), 0.25);
        dp.PushDepthTesting(false);
        dp.DrawPoint(ON_3dPoint(1, 2, 3), 5, 199, ON_Color(255, 0, 0));
        dp.DrawLine(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 0, 0), ON_Color(0, 255, 0), 2, 0x101);
        dp.DrawPolyline(polyline, ON_Color(0, 0, 255), 3);
        dp.DrawMeshWires(Quad(0, 0, 1, 1, 0, false), ON_Color(1, 2, 3), 1);
        dp.DrawShadedMesh(Quad(0, 0, 1, 1, 0, true), &material);
        dp.DrawDot(10, 20, L"dot", ON_Color(255, 255, 255), ON_Color(0, 0, 0));
        dp.DrawDot(30, 40, L"bold", ON_Color(255, 255, 255), ON_Color(0, 0, 0), font);
        dp.DrawString(L"a label too long", 7, ON_Color(9, 9, 9), ON_2dPoint(5, 6), true, 2, 12, L"Arial");
        dp.PopDepthTesting();
    });
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
    std::vector<std::string> calls;
    for (const CRhinoDrawRecord& r : RhinoDrawLog())
        if (r.stage == "channel") {
            calls.push_back(r.call);
            EXPECT_EQ(r.channel, 0x400u);
            EXPECT_EQ(r.conduit, probe.SerialNumber());
            EXPECT_EQ(r.view, "Top");
        }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"PushDepthTesting", "DrawPoint", "DrawLine", "DrawPolyline", "DrawMeshWires",
                                        "DrawShadedMesh", "DrawDot", "DrawDot", "DrawString", "PopDepthTesting"}));
    // The arguments as the dump writes them.
    const KAM_TestDump dump = [&] {
        EXPECT_EQ(Run("@dump draw d.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
        return KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / "d.json"));
    }();
    std::map<std::string, KAM_TestDump> args;
    for (const KAM_TestDump& c : dump["calls"])
        if (c["stage"] == "channel")
            args[c["call"].get<std::string>() + (args.count(c["call"]) ? "2" : "")] = c["args"];
    EXPECT_EQ(args["DrawPoint"]["point"], KAM_TestDump::Parse("[1, 2, 3]"));
    EXPECT_EQ(args["DrawPoint"]["style"], 199);
    EXPECT_EQ(args["DrawPoint"]["colour"], KAM_TestDump::Parse("[255, 0, 0]"));
    EXPECT_EQ(args["DrawLine"]["pattern"], 0x101);
    EXPECT_EQ(args["DrawPolyline"]["points"], KAM_TestDump::Parse("[0, 0, 0, 1, 1, 0]"));
    EXPECT_EQ(args["DrawShadedMesh"]["front"], KAM_TestDump::Parse("[0, 0, 255, 0.25]"));
    EXPECT_EQ(args["DrawShadedMesh"]["normals"], "vertices");
    EXPECT_EQ(args["DrawDot"]["text"], "dot");
    EXPECT_EQ(args["DrawDot2"]["font"], "Arial");
    EXPECT_EQ(args["DrawDot2"]["font_height"], 17);
    EXPECT_EQ(args["DrawDot2"]["font_weight"], FW_BOLD);
    EXPECT_EQ(args["DrawString"]["text"], "a label");
    EXPECT_EQ(args["DrawString"]["middle"], 1);
    EXPECT_TRUE(dump["faults"].empty());
}

// The texts, dots and images placed by pixel or world point are recorded with their arguments; the
// measure follows the one text metric; the two unnamed states start at -1.
TEST_F(Display, PixelTextsWorldDotsAndImagesAreRecordedAndTextsMeasured) {
    CRhinoUiDib dib;
    ASSERT_TRUE(dib.CreateDib(6, 4, 32));
    CRhinoUiDib empty;
    ON_4iRect measured, centred, none;
    bool measured_ok = false, none_ok = true;
    Probe probe(0x800, "texts", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        dp.DrawString(12, 34, L"pixel text", ON_Color(255, 255, 255), ON_Color(0, 0, 0));
        dp.DrawDot(ON_3dPoint(1, 2, 3), L"12.35", ON_Color(255, 255, 255), ON_Color(0, 0, 0));
        dp.DrawBitmap(dib, 7, 8, true);
        dp.DrawBitmap(empty, 1, 1, false);
        measured_ok = dp.MeasureString(measured, L"abcd", ON_2dPoint(100.7, 50), false, 12, L"Arial");
        (void)dp.MeasureString(centred, L"abcd", ON_2dPoint(100, 50), true, -13, L"System");
        none_ok = dp.MeasureString(none, L"", ON_2dPoint(3, 4));
    });
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    EXPECT_TRUE(measured_ok);
    EXPECT_EQ(measured.left, 100);
    EXPECT_EQ(measured.Width(), 4 * WinTextCharacterWidth(12));
    EXPECT_EQ(measured.Width(), 4 * 6);
    EXPECT_EQ(measured.Height(), 12);
    EXPECT_EQ(centred.Width(), 4 * 7);
    EXPECT_EQ(centred.left + centred.right, 200);
    EXPECT_EQ(centred.Height(), 13);
    EXPECT_FALSE(none_ok);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(Top().DisplayPipeline().m_unnamed_state_0, -1);
    EXPECT_EQ(Top().DisplayPipeline().m_unnamed_state_1, -1);
    ASSERT_EQ(RhinoDisplayFaults().size(), 1u) << "an empty image is a fault";
    EXPECT_NE(RhinoDisplayFaults()[0].find("DrawBitmap of an empty image"), std::string::npos);
    const KAM_TestDump dump = [&] {
        EXPECT_EQ(Run("@dump draw d.json\n"), kamhost::kExitFault) << m_session->CommandWindow();
        return KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / "d.json"));
    }();
    std::vector<KAM_TestDump> calls;
    for (const KAM_TestDump& c : dump["calls"])
        if (c["stage"] == "channel" && c["conduit"] == probe.SerialNumber()) calls.push_back(c);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0]["call"], "DrawString");
    EXPECT_EQ(calls[0]["args"]["at"], KAM_TestDump::Parse("[12, 34]"));
    EXPECT_EQ(calls[0]["args"]["text"], "pixel text");
    EXPECT_EQ(calls[0]["args"]["second_colour"], KAM_TestDump::Parse("[0, 0, 0]"));
    EXPECT_EQ(calls[1]["call"], "DrawDot");
    EXPECT_EQ(calls[1]["args"]["point"], KAM_TestDump::Parse("[1, 2, 3]"));
    EXPECT_EQ(calls[1]["args"]["text"], "12.35");
    EXPECT_EQ(calls[2]["call"], "DrawBitmap");
    EXPECT_EQ(calls[2]["args"]["at"], KAM_TestDump::Parse("[7, 8]"));
    EXPECT_EQ(calls[2]["args"]["size"], KAM_TestDump::Parse("[6, 4]"));
    EXPECT_EQ(calls[2]["args"]["blend"], 1);
}

TEST_F(Display, DrawingOutsideAConduitCallIsAFault) {
    RhinoResetDisplayLog();
    Top().DisplayPipeline().DrawLine(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    ASSERT_EQ(RhinoDrawLog().size(), 1u);
    EXPECT_EQ(RhinoDrawLog()[0].stage, "outside");
    EXPECT_FALSE(RhinoDrawLog()[0].rasterised);
    ASSERT_EQ(RhinoDisplayFaults().size(), 1u);
    EXPECT_NE(RhinoDisplayFaults()[0].find("DrawLine outside a conduit call"), std::string::npos);
    // The host reports it with the next line as a fault (exit code 1).
    EXPECT_EQ(Run("@wait 1\n"), kamhost::kExitFault);
    EXPECT_NE(m_session->CommandWindow().find("fault: Top: DrawLine outside a conduit call"), std::string::npos);
}

TEST_F(Display, AFilledRectangleBlendsOverTheViewByItsTransparency) {
    // Over the grey background, red at transparency t: each channel c * (255 - t) / 255 + 190 * t / 255.
    struct Case {
        int transparency;
        ON_4iRect rect;
    };
    const Case cases[] = {{0, {100, 50, 140, 90}},
                          {64, {200, 50, 260, 120}},
                          {255, {300, 50, 340, 90}},
                          {-20, {400, 50, 440, 90}},
                          {300, {500, 50, 540, 90}}};
    Probe probe(0x1000, "overlay", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        // A line under it, drawn nearer: the rectangle ignores depth and covers it.
        dp.DrawLine(ON_3dPoint(-12, 12, 5), ON_3dPoint(12, 12, 5), ON_Color(0, 0, 255), 3);
        for (const Case& c : cases) dp.DrawFilledRectangle(c.rect, ON_Color(255, 0, 0), c.transparency);
    });
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    EXPECT_TRUE(RhinoDisplayFaults().empty());
    const auto near = [](const std::array<int, 3>& p, const std::array<double, 3>& want) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(p[k] - want[k]) > 1.0) return false;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        const double t = std::clamp(c.transparency, 0, 255) / 255.0;
        const std::array<double, 3> blended{255 * (1 - t) + 190 * t, 190 * t, 190 * t};
        // Inside at its corners (left and top inclusive, right and bottom exclusive) and centre.
        for (const auto& [x, y] : {std::pair{c.rect.left, c.rect.top}, std::pair{c.rect.right - 1, c.rect.bottom - 1},
                                   std::pair{(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2}})
            EXPECT_TRUE(near(Pixel(Top(), x, y), blended)) << x << "," << y;
        EXPECT_TRUE(IsBackground(Pixel(Top(), c.rect.right, c.rect.bottom)));
        EXPECT_TRUE(IsBackground(Pixel(Top(), c.rect.left - 1, c.rect.top - 1)));
    }
    // Over the blue line at row y = 12 (pixel row 60) the opaque rectangle is red.
    EXPECT_TRUE(near(Pixel(Top(), 239, Row(12)), {255 * 191 / 255.0 + 0, 0, 255 * 64 / 255.0}));
    const std::vector<CRhinoDrawRecord> calls = Records("DrawFilledRectangle");
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_TRUE(calls[1].rasterised);
    // Outside a conduit call it is a fault, as every pipeline call is, and draws nothing.
    RhinoResetDisplayLog();
    Top().DisplayPipeline().DrawFilledRectangle(ON_4iRect(0, 0, 10, 10), ON_Color(0, 0, 0), 0);
    ASSERT_EQ(RhinoDisplayFaults().size(), 1u);
    EXPECT_NE(RhinoDisplayFaults()[0].find("DrawFilledRectangle outside a conduit call"), std::string::npos);
    EXPECT_EQ(Run("@wait 1\n"), kamhost::kExitFault);
}

TEST_F(Display, LinesMeshesAndDepthRasteriseAsTheGoldenShows) {
    const CDisplayPipelineMaterial blue = Matte(ON_Color(40, 80, 220));
    const CDisplayPipelineMaterial green = Matte(ON_Color(0, 200, 0)), red = Matte(ON_Color(200, 0, 0));
    const CDisplayPipelineMaterial glass = Matte(ON_Color(0, 0, 0), 0.5);
    Probe probe(0x200, "pixels", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        dp.DrawLine(ON_3dPoint(-18, -13, 0), ON_3dPoint(18, -13, 0), ON_Color(255, 0, 0), 3);
        dp.DrawShadedMesh(Quad(-16, 2, -8, 10, 0, true), &blue);
        // The nearer green square is drawn first: depth testing keeps it in front of the red one.
        dp.DrawShadedMesh(Quad(-4, 2, 4, 10, 1, true), &green);
        dp.DrawShadedMesh(Quad(0, 6, 8, 14, 0, true), &red);
        // Without depth testing the later square covers the nearer one.
        dp.PushDepthTesting(false);
        dp.DrawShadedMesh(Quad(10, 2, 14, 10, 1, true), &green);
        dp.DrawShadedMesh(Quad(12, 6, 16, 14, 0, true), &red);
        dp.PopDepthTesting();
        // Half transparent black over the background.
        dp.DrawShadedMesh(Quad(-16, -10, -8, -4, 0, true), &glass);
        dp.DrawPoint(ON_3dPoint(0, -6, 0), 9, 3, ON_Color(0, 0, 0));
    });
    RhinoDrawView(Top());
    // Measures of the test's own: the line's row, the lit colours head-on (diffuse plus a fifth of it
    // as ambient light), the overlaps and the blend.
    const auto near = [](std::array<int, 3> p, std::array<int, 3> q) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - q[c]) > 3) return false;
        return true;
    };
    EXPECT_TRUE(near(Pixel(Top(), 400, Row(-13)), {255, 0, 0}));
    EXPECT_TRUE(IsBackground(Pixel(Top(), 400, Row(-13) - 3)));
    EXPECT_TRUE(near(Pixel(Top(), Column(-12), Row(6)), {42, 83, 229}));
    EXPECT_TRUE(near(Pixel(Top(), Column(2), Row(8)), {0, 208, 0}));
    EXPECT_TRUE(near(Pixel(Top(), Column(6), Row(12)), {208, 0, 0}));
    EXPECT_TRUE(near(Pixel(Top(), Column(13), Row(8)), {208, 0, 0}));
    EXPECT_TRUE(near(Pixel(Top(), Column(-12), Row(-7)),
                     {kViewBackground[0] / 2, kViewBackground[1] / 2, kViewBackground[2] / 2}));
    EXPECT_TRUE(near(Pixel(Top(), 400, Row(-6)), {0, 0, 0}));
    ExpectMatchesGolden(Top(), "pipeline_top");
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

// The document's points, which the host draws together, cover the pixels a conduit's squares of the
// same size, colour and depth cover: at whole, half and 1/256 pixels and a hair off them, at random
// places, overlapping, and across the view's edges.
TEST_F(Display, TheDocumentsPointsCoverThePixelsOfAConduitsSquares) {
    std::mt19937 random(122);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Square {
        ON_3dPoint at;
        ON_Color colour;
    };
    std::vector<Square> squares;
    const double fractions[] = {0.0, 0.5, 0.25, 1.0 / 256, 0.5 - 1.0 / 512, 0.5 + 1.0 / 512, 1e-7, 1 - 1e-7};
    const auto add = [&](double column, double row) {
        const ON_Color colour(int(unit(random) * 255), int(unit(random) * 255), int(unit(random) * 255));
        // Top view: 20 pixels a unit, the origin at the centre, y up.
        squares.push_back({ON_3dPoint((column - 400.0) / 20.0, (300.0 - row) / 20.0, unit(random) * 2 - 1), colour});
    };
    for (double fx : fractions)
        for (double fy : fractions)
            add(100 + std::floor(unit(random) * 600) + fx, 100 + std::floor(unit(random) * 400) + fy);
    for (int i = 0; i < 1500; ++i) add(unit(random) * 800, unit(random) * 600);
    for (int i = 0; i < 400; ++i) add(380 + unit(random) * 10, 290 + unit(random) * 10);  // overlapping
    for (double edge : {-2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0, 2.5})
        for (double fx : fractions) {
            add(edge + fx, 200.5);
            add(800 - edge - fx, 201.5);
            add(300.5, edge + fx);
            add(301.5, 600 - edge - fx);
        }
    for (double far : {3.0, 40.0, 1e7}) {  // wholly outside
        add(-far, 300.5);
        add(800 + far, 300.5);
        add(400.5, -far);
        add(400.5, 600 + far);
    }
    // The conduit's squares, drawn one by one as quads, on an empty document.
    std::vector<uint8_t> quads;
    {
        Probe probe(0x200, "squares", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
            for (const Square& s : squares) dp.DrawPoint(s.at, 3, CRhinoDisplayPipeline::ps_square, s.colour);
        });
        RhinoDrawView(Top());
        quads = Top().DisplayPipeline().Buffer().rgba;
    }
    for (const Square& s : squares) {
        ON_3dmObjectAttributes attributes;
        attributes.m_color_source = ON_3dmObjectAttributes::color_from_object;
        attributes.m_color = s.colour;
        ASSERT_NE(Doc().AddPointObject(s.at, &attributes), nullptr);
    }
    RhinoDrawView(Top());
    const std::vector<uint8_t>& points = Top().DisplayPipeline().Buffer().rgba;
    ASSERT_EQ(points.size(), quads.size());
    size_t differ = 0;
    std::string first;
    for (size_t i = 0; i < quads.size(); i += 4)
        if (std::memcmp(&quads[i], &points[i], 3) != 0 && differ++ < 8)
            first += " (" + std::to_string(i / 4 % 800) + ", " + std::to_string(i / 4 / 800) + ")";
    EXPECT_EQ(differ, 0u) << "pixels that differ, the first at" << first;
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

TEST_F(Display, ClippingPlanesCutWhatIsDrawnWhileEnabled) {
    // Keep x >= 0 in the Top view: the left half of each line goes, and a point left of the plane.
    ON_PlaneEquation keep_right(1, 0, 0, 0);
    ON_UUID id;
    id.Data1 = 7;
    ASSERT_TRUE(Top().ActiveViewport().AddClippingPlane(id, keep_right));
    int planes_seen = -1;
    Probe probe(0x200, "clip", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        planes_seen = dp.GetRhinoVP().ClippingPlaneCount();
        dp.DrawLine(ON_3dPoint(-18, 5, 0), ON_3dPoint(18, 5, 0), ON_Color(255, 0, 0), 3);
        dp.DrawPoint(ON_3dPoint(-10, -5, 0), 9, 1, ON_Color(0, 0, 255));
        dp.DrawPoint(ON_3dPoint(10, -5, 0), 9, 1, ON_Color(0, 0, 255));
        dp.DisableClippingPlanes();
        dp.DrawLine(ON_3dPoint(-18, -10, 0), ON_3dPoint(18, -10, 0), ON_Color(0, 255, 0), 3);
    });
    RhinoDrawView(Top());
    (void)Top().ActiveViewport().RemoveClippingPlane(id);
    EXPECT_EQ(planes_seen, 1);
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(-10), Row(5))));
    EXPECT_EQ(Pixel(Top(), Column(10), Row(5)), (std::array<int, 3>{255, 0, 0}));
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(-10), Row(-5))));
    EXPECT_EQ(Pixel(Top(), Column(10), Row(-5)), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(Top(), Column(-10), Row(-10)), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Pixel(Top(), Column(10), Row(-10)), (std::array<int, 3>{0, 255, 0}));
    // The next conduit call starts with the planes enabled again.
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

TEST_F(Display, ADisabledClippingPlaneCutsNothing) {
    ON_UUID id;
    id.Data1 = 8;
    CRhinoViewport& vp = Top().ActiveViewport();
    ASSERT_TRUE(vp.AddClippingPlane(id, ON_PlaneEquation(1, 0, 0, 0)));
    ASSERT_TRUE(vp.EnableClippingPlane(id, false));
    EXPECT_FALSE(vp.ClippingPlaneIsEnabled(0));
    ON_UUID other = id;
    other.Data1 = 9;
    EXPECT_FALSE(vp.EnableClippingPlane(other, true));
    Probe probe(0x200, "clip", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        dp.DrawLine(ON_3dPoint(-18, 5, 0), ON_3dPoint(18, 5, 0), ON_Color(255, 0, 0), 3);
        dp.DrawPoint(ON_3dPoint(-10, -5, 0), 9, 1, ON_Color(0, 0, 255));
    });
    RhinoDrawView(Top());
    EXPECT_EQ(Pixel(Top(), Column(-10), Row(5)), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Pixel(Top(), Column(-10), Row(-5)), (std::array<int, 3>{0, 0, 255}));
    // The draw log lists the pass's planes, disabled ones too; passes of views without planes list none.
    ASSERT_EQ(Run("@dump draw d.json\n"), kamhost::kExitOk) << m_session->CommandWindow();
    const KAM_TestDump dump = KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / "d.json"));
    int top_passes = 0;
    for (const KAM_TestDump& pass : dump["passes"]) {
        if (pass["view"] != "Top") {
            EXPECT_FALSE(pass.contains("clipping_planes")) << pass.dump();
            continue;
        }
        ++top_passes;
        EXPECT_EQ(pass["clipping_planes"], KAM_TestDump::Parse(R"([{"plane": [1, 0, 0, 0], "enabled": false}])"));
    }
    EXPECT_GE(top_passes, 1);
    // Added again, it is enabled and cuts.
    ASSERT_TRUE(vp.AddClippingPlane(id, ON_PlaneEquation(1, 0, 0, 0)));
    EXPECT_TRUE(vp.ClippingPlaneIsEnabled(0));
    RhinoDrawView(Top());
    (void)vp.RemoveClippingPlane(id);
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(-10), Row(5))));
    EXPECT_EQ(Pixel(Top(), Column(10), Row(5)), (std::array<int, 3>{255, 0, 0}));
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(-10), Row(-5))));
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

// What a script's snapshot shows: the pixels beyond an enabled clipping plane are gone, and a
// disabled plane removes none.
TEST_F(Display, ASnapshotShowsWhatTheClippingPlanesLeave) {
    ON_UUID id;
    id.Data1 = 10;
    CRhinoViewport& vp = Top().ActiveViewport();
    ASSERT_TRUE(vp.AddClippingPlane(id, ON_PlaneEquation(1, 0, 0, 0)));
    Probe probe(0x200, "clip", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        dp.DrawLine(ON_3dPoint(-18, 5, 0), ON_3dPoint(18, 5, 0), ON_Color(255, 0, 0), 3);
    });
    const auto snapshot = [&](const char* file) {
        RhinoDrawView(Top());
        EXPECT_EQ(Run(std::string("@snapshot Top ") + file + "\n"), kamhost::kExitOk) << m_session->CommandWindow();
        const std::string png = KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / file);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                      static_cast<int>(png.size()), &w, &h, &n, 3);
        std::vector<std::array<int, 3>> at;
        if (pixels && w == 800 && h == 600)
            for (const int x : {Column(-10), Column(10)}) {
                const unsigned char* q = pixels + 3 * (static_cast<size_t>(Row(5)) * 800 + static_cast<size_t>(x));
                at.push_back({q[0], q[1], q[2]});
            }
        stbi_image_free(pixels);
        return at;
    };
    const std::array<int, 3> red{255, 0, 0};
    const std::array<int, 3> background{kViewBackground[0], kViewBackground[1], kViewBackground[2]};
    std::vector<std::array<int, 3>> enabled = snapshot("enabled.png");
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[0], background);
    EXPECT_EQ(enabled[1], red);
    ASSERT_TRUE(vp.EnableClippingPlane(id, false));
    std::vector<std::array<int, 3>> disabled = snapshot("disabled.png");
    (void)vp.RemoveClippingPlane(id);
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0], red);
    EXPECT_EQ(disabled[1], red);
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

// Raw GL 1.x and GLU inside a conduit land in the view's buffer.
void CALLBACK TessVertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }

TEST_F(Display, RawGlInsideAConduitLandsInTheView) {
    int mipmaps = -1;
    Probe probe(0x800, "raw", nullptr, [&](CRhinoDisplayPipeline&, unsigned int) {
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
        glDisable(GL_DEPTH_TEST);
        // A stippled line: 8 pixels on, 8 off.
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x00FF);
        glColor3ub(255, 0, 255);
        glBegin(GL_LINES);
        glVertex3d(-18, -12, 0);
        glVertex3d(18, -12, 0);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        // A square with a square hole through the tessellator, odd winding.
        GLdouble outer[4][3] = {{-18, 4, 0}, {-10, 4, 0}, {-10, 12, 0}, {-18, 12, 0}};
        GLdouble hole[4][3] = {{-16, 6, 0}, {-12, 6, 0}, {-12, 10, 0}, {-16, 10, 0}};
        GLUtesselator* tess = gluNewTess();
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(CALLBACK*)()>(&glBegin));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(CALLBACK*)()>(&glEnd));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(CALLBACK*)()>(&TessVertex));
        glColor3ub(255, 255, 0);
        gluTessBeginPolygon(tess, nullptr);
        for (GLdouble(*contour)[3] : {outer, hole}) {
            gluTessBeginContour(tess);
            for (int i = 0; i < 4; ++i) gluTessVertex(tess, contour[i], contour[i]);
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        // A 256-texel ramp as a mipmapped 1D texture across a rectangle.
        unsigned char ramp[256 * 3];
        for (int i = 0; i < 256; ++i) ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<unsigned char>(i);
        glBindTexture(GL_TEXTURE_1D, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        mipmaps = gluBuild1DMipmaps(GL_TEXTURE_1D, GL_RGB, 256, GL_RGB, GL_UNSIGNED_BYTE, ramp);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_1D);
        glColor3ub(255, 255, 255);
        glBegin(GL_QUADS);
        glTexCoord1f(0.0f);
        glVertex3d(0, 4, 0);
        glTexCoord1f(1.0f);
        glVertex3d(16, 4, 0);
        glTexCoord1f(1.0f);
        glVertex3d(16, 8, 0);
        glTexCoord1f(0.0f);
        glVertex3d(0, 8, 0);
        glEnd();
        glPopAttrib();
    });
    RhinoDrawView(Top());
    EXPECT_EQ(mipmaps, 0);
    int on = 0, switches = 0;
    bool last = false;
    for (int x = Column(-17); x <= Column(17); ++x) {
        const bool lit = Pixel(Top(), x, Row(-12)) == std::array<int, 3>{255, 0, 255};
        on += lit;
        switches += x > Column(-17) && lit != last;
        last = lit;
    }
    const int length = Column(17) - Column(-17) + 1;
    EXPECT_NEAR(on, length / 2, length / 10);
    EXPECT_GE(switches, length / 8 - 4);
    EXPECT_EQ(Pixel(Top(), Column(-17), Row(11)), (std::array<int, 3>{255, 255, 0}));
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(-14), Row(8))));
    // The ramp grows left to right, from near black to near white.
    int previous = -1;
    for (double x = 0.5; x < 16.0; x += 1.0) {
        const int grey = Pixel(Top(), Column(x), Row(6))[0];
        EXPECT_GT(grey, previous) << x;
        previous = grey;
    }
    EXPECT_LT(Pixel(Top(), Column(0.5), Row(6))[0], 24);
    EXPECT_GT(Pixel(Top(), Column(15.5), Row(6))[0], 230);
    ExpectMatchesGolden(Top(), "raw_gl_top");
    EXPECT_TRUE(RhinoDisplayFaults().empty());
}

TEST_F(Display, AConduitThatLeavesStateBehindIsAFaultAndIsMended) {
    const struct {
        const char* name;
        Draw draw;
        const char* fault;
    } cases[] = {
        {"attribute stack", [](CRhinoDisplayPipeline&, unsigned int) { glPushAttrib(GL_ENABLE_BIT); },
         "GL attribute stack"},
        {"projection stack",
         [](CRhinoDisplayPipeline&, unsigned int) {
             glMatrixMode(GL_PROJECTION);
             glPushMatrix();
         },
         "projection matrix stack"},
        {"GL error", [](CRhinoDisplayPipeline&, unsigned int) { glEnable(0x1234); }, "GL errors 0x500"},
        {"depth stack", [](CRhinoDisplayPipeline& dp, unsigned int) { dp.PushDepthTesting(false); },
         "depth-testing stack 1 deeper"},
        {"too many pops", [](CRhinoDisplayPipeline& dp, unsigned int) { dp.PopDepthTesting(); },
         "PopDepthTesting with nothing pushed"},
        {"throws", [](CRhinoDisplayPipeline&, unsigned int) { throw std::runtime_error("boom"); }, "threw: boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RhinoResetDisplayLog();
        {
            Probe bad(0x200, c.name, nullptr, c.draw);
            RhinoDrawView(Top());
        }
        ASSERT_EQ(RhinoDisplayFaults().size(), 1u);
        EXPECT_NE(RhinoDisplayFaults()[0].find(c.fault), std::string::npos) << RhinoDisplayFaults()[0];
        // The next pass starts from mended state: a clean conduit draws, and nothing is left over.
        RhinoResetDisplayLog();
        Probe clean(0x200, "clean", nullptr, [](CRhinoDisplayPipeline& dp, unsigned int) {
            dp.DrawLine(ON_3dPoint(-18, 0, 0), ON_3dPoint(18, 0, 0), ON_Color(255, 0, 0), 1);
        });
        RhinoDrawView(Top());
        EXPECT_TRUE(RhinoDisplayFaults().empty());
        EXPECT_EQ(Pixel(Top(), 400, Row(0)), (std::array<int, 3>{255, 0, 0}));
        GLint depth = -1;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 0);
    }
    // In a script the fault is the line's: exit code 1, the run goes on.
    WriteFile("p.json",
              "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [{\"id\": \"p\", \"geometry\": {\"type\": "
              "\"point\", \"point\": [0, 0, 0]}}]}\n");
    Probe thrower(0x800, "thrower", nullptr, [](CRhinoDisplayPipeline&, unsigned int) { throw 3; });
    EXPECT_EQ(Run("@open p.json\n@move p 1,0,0\n@expect objects 1\n"), kamhost::kExitFault);
    EXPECT_NE(m_session->CommandWindow().find("fault: Top: conduit"), std::string::npos) << m_session->CommandWindow();
}

TEST_F(Display, BadInputGivesAMessageOrAFault) {
    const struct {
        const char* script;
        int code;
        const char* message;
    } scripts[] = {
        {"@snapshot Nowhere a.png\n", kamhost::kExitScriptError, "no view is called \"Nowhere\""},
        {"@snapshot Top a.jpg\n", kamhost::kExitScriptError, "does not end in .png"},
        {"@snapshot Top missing/a.png\n", kamhost::kExitScriptError, "cannot write"},
        {"@view Nowhere\n", kamhost::kExitScriptError, "no view is called"},
        {"@gl maybe\n", kamhost::kExitScriptError, "@gl on|off"},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.script);
        EXPECT_EQ(Run(s.script), s.code);
        EXPECT_NE(m_session->CommandWindow().find(s.message), std::string::npos) << m_session->CommandWindow();
    }
    // Not finite points, a mesh naming missing vertices, an unknown style, a deleted font: faults,
    // nothing drawn. A mesh without normals is shaded with its faces' normals.
    ON_Mesh broken = Quad(0, 0, 1, 1, 0, false);
    broken.m_F[0].vi[2] = 7;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const HFONT gone = CreateFontW(15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    ASSERT_TRUE(DeleteObject(gone));
    Probe bad(0x200, "bad", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        dp.DrawPoint(ON_3dPoint(nan, 0, 0));
        dp.DrawLine(ON_3dPoint(0, 0, 0), ON_3dPoint(0, nan, 0));
        dp.DrawShadedMesh(broken);
        dp.DrawMeshWires(broken);
        dp.DrawPoint(ON_3dPoint(0, 0, 0), 3, 7);
        dp.DrawDot(1, 1, L"x", ON_Color(0, 0, 0), ON_Color(1, 1, 1), gone);
        dp.DrawShadedMesh(Quad(-10, -10, -6, -6, 0, false));
    });
    RhinoResetDisplayLog();
    RhinoDrawView(Top());
    EXPECT_EQ(RhinoDisplayFaults().size(), 6u);
    // Only the last call, the mesh without normals, drew.
    ASSERT_EQ(RhinoDrawLog().size(), 7u);
    for (size_t i = 0; i < RhinoDrawLog().size(); ++i)
        EXPECT_EQ(RhinoDrawLog()[i].rasterised, i == 6) << RhinoDrawLog()[i].call;
    EXPECT_FALSE(IsBackground(Pixel(Top(), Column(-8), Row(-8))));
    EXPECT_TRUE(IsBackground(Pixel(Top(), Column(0.5), Row(0.5))));
}

TEST_F(Display, ViewActivatesAndTheContextFollowsIt) {
    struct ActiveViews : CRhinoEventWatcher {
        std::vector<std::string> names;
        void OnSetActiveView(CRhinoView* v) override {
            names.push_back(v ? ON_String(v->ActiveViewport().Name().Array()).Array() : "-");
        }
    } watcher;
    watcher.Register();
    EXPECT_EQ(Run("@view top\n@view Front\n@view Front\n"), kamhost::kExitOk) << m_session->CommandWindow();
    watcher.UnRegister();
    EXPECT_EQ(watcher.names, (std::vector<std::string>{"Top", "Front"}));
    EXPECT_EQ(RhinoApp().ActiveView(), &View(1));
    EXPECT_EQ(GlBoundBuffer(), &View(1).DisplayPipeline().Buffer());
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    // A pass rebinds the active view when it ends, with its own pixels: a flush between passes (a
    // snapshot's, the program's) leaves them, though the last view drawn was another.
    Probe last(0x200, "last", nullptr, [](CRhinoDisplayPipeline& dp, unsigned int) {
        if (&dp.View() == RhinoApp().View(3))
            dp.DrawLine(ON_3dPoint(-18, 0, 0), ON_3dPoint(18, 0, 0), ON_Color(255, 0, 0), 9);
    });
    Doc().Redraw();
    EXPECT_EQ(GlBoundBuffer(), &View(1).DisplayPipeline().Buffer());
    glBegin(GL_POINTS);
    glVertex3d(0, 0, 0);
    glEnd();
    glFinish();
    EXPECT_EQ(Run("@snapshot Front f.png\n"), kamhost::kExitOk) << m_session->CommandWindow();
    for (int y = 0; y < 600; y += 5)
        for (int x = 0; x < 800; x += 5)
            ASSERT_NE(Pixel(View(1), x, y), (std::array<int, 3>{255, 0, 0})) << x << "," << y;
}

TEST_F(Display, GlOffAnswersNoGl) {
    m_session->Finish();
    Begin(false);
    struct Answers {
        bool shading = true, engine = true, context = true;
    } seen;
    Probe probe(0x800, "ask", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int) {
        seen = {dp.SupportsShading(), dp.Engine()->IsOpenGL(), wglGetCurrentContext() != nullptr};
    });
    RhinoDrawView(Top());
    EXPECT_FALSE(seen.shading);
    EXPECT_FALSE(seen.engine);
    EXPECT_FALSE(seen.context);
    EXPECT_EQ(Run("@gl on\n"), kamhost::kExitOk);
    RhinoDrawView(Top());
    EXPECT_TRUE(seen.shading);
    EXPECT_TRUE(seen.engine);
    EXPECT_TRUE(seen.context);
    EXPECT_EQ(Run("@gl off\n"), kamhost::kExitOk);
    RhinoDrawView(Top());
    EXPECT_FALSE(seen.shading);
}

TEST_F(Display, TheSameScriptGivesTheSameDrawLogAndPixels) {
    m_session->Finish();
    m_session.reset();
    const std::string scene = KAM_TestFolder::ReadAll(fs::path(KAM_SOURCE_DIR) / "examples" / "scene.json");
    std::string logs[2], perspective[2], top[2];
    for (int run = 0; run < 2; ++run) {
        KAM_TestFolder folder;
        std::ofstream(folder.Sub("scene.json"), std::ios::binary) << scene;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk);
        {
            const CDisplayPipelineMaterial orange = Matte(ON_Color(250, 120, 0));
            Probe probe(0xE88, "det", nullptr, [&](CRhinoDisplayPipeline& dp, unsigned int channel) {
                if (channel != 0x200) return;
                dp.DrawShadedMesh(Quad(-3, -3, 3, 3, -1, true), &orange);
                dp.DrawPoint(ON_3dPoint(2, 2, 2), 7, 100, ON_Color(0, 0, 255));
            });
            EXPECT_EQ(session.RunScriptText(
                          "@open scene.json\n@layer Reference on\n@move dome 0,0,1\n@snapshot Perspective p.png\n"
                          "@snapshot Top t.png\n@dump draw d.json\n",
                          "t.kam", folder.Sub("")),
                      kamhost::kExitOk)
                << session.CommandWindow();
        }
        EXPECT_EQ(session.Finish(), kamhost::kExitOk);
        logs[run] = KAM_TestFolder::ReadAll(folder.Sub("run/d.json"));
        perspective[run] = KAM_TestFolder::ReadAll(folder.Sub("run/p.png"));
        top[run] = KAM_TestFolder::ReadAll(folder.Sub("run/t.png"));
    }
    EXPECT_FALSE(logs[0].empty());
    EXPECT_TRUE(logs[0] == logs[1]);
    EXPECT_TRUE(perspective[0] == perspective[1]);
    EXPECT_TRUE(top[0] == top[1]);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(perspective[0].data()),
                                                  static_cast<int>(perspective[0].size()), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    stbi_image_free(pixels);
}

TEST(DisplayMaterial, FrontAndBackComeFromEveryMaterialKind) {
    CRhinoMaterialTable table;
    ON_Material authored;
    authored.SetDiffuse(ON_Color(10, 20, 30));
    authored.SetShine(60.0);
    const int index = table.AddMaterial(authored);
    EXPECT_TRUE(table[-1].IsDefaultMaterial());
    EXPECT_EQ(table[-1].MaterialIndex(), -1);
    EXPECT_FALSE(table[index].IsDefaultMaterial());
    EXPECT_EQ(table[index].MaterialIndex(), index);

    CDisplayPipelineMaterial m;
    m.m_FrontMaterial = table[index];  // a document material
    CDisplayAttributeMaterial attribute(authored);
    attribute.SetDiffuse(ON_Color(1, 2, 3));
    m.m_BackMaterial = attribute;  // display attributes
    EXPECT_EQ(m.m_FrontMaterial.Diffuse(), ON_Color(10, 20, 30));
    EXPECT_EQ(m.m_FrontMaterial.MaterialIndex(), index);
    EXPECT_EQ(m.m_BackMaterial.Diffuse(), ON_Color(1, 2, 3));
    // A copy is its own.
    CDisplayPipelineMaterial copy = m;
    copy.SetTransparency(0.4);
    EXPECT_EQ(m.m_FrontMaterial.Transparency(), 0.0);
    EXPECT_EQ(copy.m_BackMaterial.Transparency(), 0.4);
    for (const auto& [given, kept] :
         {std::pair{1.5, 1.0}, {-1.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
        copy.SetTransparency(given);
        EXPECT_EQ(copy.m_FrontMaterial.Transparency(), kept) << given;
    }
    copy.Initialize(false);
    EXPECT_EQ(copy.m_FrontMaterial.Diffuse(), ON_Material().Diffuse());
    EXPECT_EQ(copy.m_BackMaterial.Transparency(), 0.0);
}

}  // namespace
