// The distance command end to end in the headless host with the main plug-in: two picked points,
// the distance in space and projected onto the Top view's construction plane, the label drawn where
// the points are, OK, the analysis stored and read back with the document, and the document replaced;
// a surface against a mesh in both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.
std::array<int, 2> Pixel(double x, double y) {
    return {static_cast<int>(std::lround(400 + 20 * x)), static_cast<int>(std::lround(300 - 20 * y))};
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
    bool Near(double x, double y, Test test) const {
        const auto [px, py] = Pixel(x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (px + dx >= 0 && px + dx < w && py + dy >= 0 && py + dy < h && test(At(px + dx, py + dy)))
                    return true;
        return false;
    }
    unsigned char* data = nullptr;
    int w = 0, h = 0, n = 0;
};

bool Yellow(const std::array<int, 3>& p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }

// Every text drawn on a dot in the dumped passes (the labels' form).
std::vector<std::string> DrawnTexts(const KAM_TestDump& draw) {
    std::vector<std::string> out;
    if (!draw.contains("calls")) return out;
    for (const KAM_TestDump& call : draw["calls"])
        if (call.value("call", "") == "DrawDot" && call.contains("args")) out.push_back(call["args"].value("text", ""));
    return out;
}

const char* const kTwoPoints = R"({"id": "a", "geometry": {"type": "point", "point": [0, 0, 0]}},)"
                               R"({"id": "b", "geometry": {"type": "point", "point": [3, 4, 5]}})";

struct DistanceSession {
    explicit DistanceSession(const std::string& objects = kTwoPoints) {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)" << objects << "]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestDump Load(const char* name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(DistanceCommandSession, TwoPointsInSpaceAndProjectedThroughOkSaveAndOpen) {
    DistanceSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Distance Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQDistanceAnalysis\n"
                    "@pick a\n"
                    "@dump dialog \"Distance Analysis\" d0.json\n"
                    "@pick b\n"
                    "@dump dialog \"Distance Analysis\" d1.json\n"
                    "@redraw\n@dump draw space.json\n"
                    "@snapshot Top a.png\n" +
                    d + "check \"Project Distance to CPlane\" on\n" + "@dump dialog \"Distance Analysis\" d2.json\n" +
                    "@redraw\n@dump draw plane.json\n" + d + "click \"Ok\"\n" +
                    "@redraw\n@dump draw ok.json\n"
                    "@save s.k3dm\n"
                    "@open s.k3dm\n"
                    "@redraw\n@dump draw reopened.json\n"
                    "@snapshot Top b.png\n"
                    "@open scene.json\n"
                    "@snapshot Top c.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_NE(w.find("TQDistanceAnalysis ended: success"), std::string::npos) << w;
    auto field = [](const KAM_TestDump& dump, const char* key) {
        const KAM_TestDump* f = dump.FindKey(key);
        return f ? f->value("text", "?") : std::string("missing");
    };
    auto enabled = [](const KAM_TestDump& dump, const char* text) {
        const KAM_TestDump* f = dump.FindText(text);
        return f ? f->value("enabled", -1) : -2;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    };
    // The object alone: nothing measured, OK waits for the reference.
    const KAM_TestDump d0 = s.Load("d0.json");
    EXPECT_EQ(enabled(d0, "Ok"), 0);
    EXPECT_EQ(std::stod(field(d0, "DistanceResult")), 0.0);
    // The reference computes at once: sqrt(50) in space, the components 3, 4 and 5.
    const KAM_TestDump d1 = s.Load("d1.json");
    EXPECT_EQ(enabled(d1, "Ok"), 1);
    EXPECT_NEAR(std::stod(field(d1, "DistanceResult")), std::sqrt(50.0), 1e-3) << d1.dump();
    EXPECT_EQ(std::stod(field(d1, "DistanceX")), 3.0);
    EXPECT_EQ(std::stod(field(d1, "DistanceY")), 4.0);
    EXPECT_EQ(std::stod(field(d1, "DistanceZ")), 5.0);
    EXPECT_TRUE(has(DrawnTexts(s.Load("space.json")), "3D: 7.0711"));
    // Projected onto the Top view's plane, world XY: 5, with no height left.
    const KAM_TestDump d2 = s.Load("d2.json");
    EXPECT_EQ(std::stod(field(d2, "DistanceResult")), 5.0);
    EXPECT_EQ(std::stod(field(d2, "DistanceZ")), 0.0);
    EXPECT_TRUE(has(DrawnTexts(s.Load("plane.json")), "2D: 5.0000"));
    // OK keeps the analysis (and writes no host object: there is nothing to undo); the reopened
    // document draws it again.
    EXPECT_TRUE(has(DrawnTexts(s.Load("ok.json")), "2D: 5.0000"));
    EXPECT_TRUE(has(DrawnTexts(s.Load("reopened.json")), "2D: 5.0000"));
    // In Top the yellow line runs from the origin to (3, 4); nothing of it beside the line, and
    // nothing after the document was replaced.
    Image a(s.Path("a.png")), b(s.Path("b.png")), c(s.Path("c.png"));
    ASSERT_TRUE(a.data && b.data && c.data);
    for (double t : {0.3, 0.5, 0.7}) {
        EXPECT_TRUE(a.Near(3 * t, 4 * t, Yellow)) << t;
        EXPECT_TRUE(b.Near(3 * t, 4 * t, Yellow)) << t;
        EXPECT_FALSE(c.Near(3 * t, 4 * t, Yellow)) << t;
        EXPECT_FALSE(a.Near(3 * t + 1, 4 * t - 0.75, Yellow)) << t;
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(DistanceCommandSession, ASurfaceAgainstAMeshInBothOrders) {
    // The plane z = 0 over [-2, 2]^2 and a square mesh at height 1.5 over [-1, 1]^2: the surface's
    // samples under the square are 1.5 from it, every other one farther.
    DistanceSession s(
        R"({"id": "floor", "geometry": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],)"
        R"("points": [[[-2, -2, 0], [-2, 2, 0]], [[2, -2, 0], [2, 2, 0]]]}},)"
        R"({"id": "roof", "geometry": {"type": "mesh", "vertices": [[-1, -1, 1.5], [1, -1, 1.5], [1, 1, 1.5],)"
        R"([-1, 1, 1.5]], "faces": [[0, 1, 2, 3]]}})");
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Distance Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQDistanceAnalysis\n"
                    "@pick floor\n"
                    "@pick roof\n"
                    "@dump dialog \"Distance Analysis\" surface.json\n"
                    "@redraw\n@dump draw surface-draw.json\n" +
                    d + "click \"Ok\"\n" +
                    "TQDistanceAnalysis\n"
                    "@pick roof\n"
                    "@pick floor\n"
                    "@dump dialog \"Distance Analysis\" mesh.json\n" +
                    d + "click \"Cancel\"\n" +
                    "@redraw\n@dump draw after.json\n"
                    "@open scene.json\n"),
              kamhost::kExitOk)
        << s.Window();
    auto field = [](const KAM_TestDump& dump, const char* key) {
        const KAM_TestDump* f = dump.FindKey(key);
        return f ? std::stod(f->value("text", "nan")) : NAN;
    };
    for (const char* dump : {"surface.json", "mesh.json"}) {
        SCOPED_TRACE(dump);
        const KAM_TestDump j = s.Load(dump);
        EXPECT_NEAR(field(j, "DistanceResult"), 1.5, 1e-3) << j.dump();
        EXPECT_NEAR(field(j, "DistanceZ"), 1.5, 1e-3);
        EXPECT_NEAR(field(j, "DistanceX"), 0.0, 1e-3);
    }
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has(DrawnTexts(s.Load("surface-draw.json")), "3D: 1.5000"));
    // The first one kept by OK still draws after the second was cancelled.
    EXPECT_TRUE(has(DrawnTexts(s.Load("after.json")), "3D: 1.5000"));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
