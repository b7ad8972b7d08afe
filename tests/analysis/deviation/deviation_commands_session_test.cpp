// The deviation command end to end in the headless host with the main plug-in: a plane against its
// offset by 0.5, the reference picked after the object, the preview following the dialog, OK, a host
// move of the offset and its undo seen in the Front view's teeth, and the document replaced after.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <stb_image.h>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

// A bilinear plane over [-4, 4] x [-3, 3] at height z.
std::string PlaneJson(double z) {
    const std::string h = std::to_string(z);
    return "{\"type\": \"nurbs_surface\", \"degree\": [1, 1], \"knots\": [[0, 1], [0, 1]], \"points\": "
           "[[[-4, -3, " +
           h + ", 1], [-4, 3, " + h + ", 1]], [[4, -3, " + h + ", 1], [4, 3, " + h + ", 1]]]}";
}

// Front: 20 pixels a unit, x right and z up from the middle of the 800 x 600 picture.
std::array<int, 2> Pixel(double x, double z) {
    return {static_cast<int>(std::lround(400 + 20 * x)), static_cast<int>(std::lround(300 - 20 * z))};
}

struct Image {
    explicit Image(const std::string& path) { data = stbi_load(path.c_str(), &w, &h, &n, 3); }
    ~Image() {
        if (data) stbi_image_free(data);
    }
    std::array<int, 3> At(int x, int y) const {
        const unsigned char* p = data + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    bool Near(double x, double z, Test test) const {
        const auto [px, py] = Pixel(x, z);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (px + dx >= 0 && px + dx < w && py + dy >= 0 && py + dy < h && test(At(px + dx, py + dy)))
                    return true;
        return false;
    }
    unsigned char* data = nullptr;
    int w = 0, h = 0, n = 0;
};

bool Red(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

struct DeviationSession {
    DeviationSession() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01, \"layers\": [{\"name\": \"S\"}],"
                 " \"objects\": [{\"id\": \"plane\", \"layer\": \"S\", \"geometry\": "
              << PlaneJson(0.0) << "}, {\"id\": \"offset\", \"layer\": \"S\", \"geometry\": " << PlaneJson(0.5)
              << "}]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestDump Dialog(const char* name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(DeviationCommandSession, PlaneAgainstItsOffsetThroughDialogOkMoveAndUndo) {
    DeviationSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Deviation Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQDeviationAnalysis\n"
                    "@pick plane\n"
                    "@dump dialog \"Deviation Analysis\" d0.json\n"
                    "@pick offset\n"
                    "@enter\n"
                    "@dump dialog \"Deviation Analysis\" d1.json\n"
                    "@snapshot Front a.png\n" +
                    d + "set key:DeviationNbOfPoints 40\n" + "@dump dialog \"Deviation Analysis\" d2.json\n" +
                    "@snapshot Front b.png\n" + d + "select key:ProjectionMode \"CPlane\"\n" +
                    "@dlg \"Selection\" click \"Cancel\"\n"
                    "@dump dialog \"Deviation Analysis\" d3.json\n" +
                    d + "click \"Ok\"\n" +
                    "@move offset 0,0,0.25\n"
                    "@snapshot Front c.png\n"
                    "@undo\n"
                    "@snapshot Front e.png\n"
                    "@open scene.json\n"
                    "@snapshot Front f.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_NE(w.find("TQDeviationAnalysis ended: success"), std::string::npos) << w;

    auto field = [&](const KAM_TestDump& dump, const char* key) {
        const KAM_TestDump* f = dump.FindKey(key);
        return f ? f->value("text", "?") : std::string("missing");
    };
    auto enabled = [&](const KAM_TestDump& dump, const char* text) {
        const KAM_TestDump* f = dump.FindText(text);
        return f ? f->value("enabled", -1) : -2;
    };
    // With the object alone nothing is computed and OK waits for a reference.
    const KAM_TestDump d0 = s.Dialog("d0.json");
    EXPECT_EQ(field(d0, "DeviationResultMaxDev"), "");
    EXPECT_EQ(enabled(d0, "Ok"), 0);
    // The reference computes at once: every sample lies 0.5 below the offset.
    const KAM_TestDump d1 = s.Dialog("d1.json");
    EXPECT_DOUBLE_EQ(std::stod(field(d1, "DeviationResultMaxDev")), 0.5) << d1.dump();
    EXPECT_DOUBLE_EQ(std::stod(field(d1, "DeviationResultMinDev")), 0.5);
    EXPECT_EQ(enabled(d1, "Ok"), 1);
    // A surface against a surface: the counts and the direction are offered, Invert U/V too.
    for (const char* text : {"Invert U/V", "No. of Graphs", "No. of Points"}) EXPECT_EQ(enabled(d1, text), 1) << text;
    EXPECT_EQ(field(s.Dialog("d2.json"), "DeviationNbOfPoints"), "40");
    // "CPlane" with the plane list cancelled: only the direction changes, measured along the stored
    // plane's normal, z, as before.
    const KAM_TestDump d3 = s.Dialog("d3.json");
    const KAM_TestDump* direction = d3.FindKey("ProjectionMode");
    ASSERT_TRUE(direction);
    EXPECT_EQ(direction->value("selection", -1), 4) << direction->dump();
    EXPECT_DOUBLE_EQ(std::stod(field(d3, "DeviationResultMaxDev")), 0.5);

    // The lines run along y at x = -4 + 8 i / 9: in Front each is one tooth from z = 0 to the offset,
    // with nothing red between two lines; after the move up to 0.75, after the undo 0.5 again; the
    // replaced document leaves no tooth.
    Image a(s.Path("a.png")), b(s.Path("b.png")), c(s.Path("c.png")), e(s.Path("e.png")), f(s.Path("f.png"));
    ASSERT_TRUE(a.data && b.data && c.data && e.data && f.data);
    for (int i = 0; i < 10; ++i) {
        const double x = -4.0 + 8.0 * i / 9;
        EXPECT_TRUE(a.Near(x, 0.25, Red)) << i;
        EXPECT_FALSE(a.Near(x, 0.65, Red)) << i;
        EXPECT_TRUE(b.Near(x, 0.25, Red)) << i;
        EXPECT_TRUE(c.Near(x, 0.65, Red)) << i;
        EXPECT_FALSE(c.Near(x, 0.9, Red)) << i;
        EXPECT_TRUE(e.Near(x, 0.25, Red)) << i;
        EXPECT_FALSE(e.Near(x, 0.65, Red)) << i;
        EXPECT_FALSE(f.Near(x, 0.25, Red)) << i;
        if (i < 9) EXPECT_FALSE(a.Near(x + 4.0 / 9, 0.25, Red)) << i;
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
