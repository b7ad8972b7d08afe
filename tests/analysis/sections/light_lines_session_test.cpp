// The light lines end to end in the headless host with the main plug-in: a cylinder of radius 5 about
// the y axis seen from the top view. Lit along +x its normals give the texture coordinate
// 11 n.x = 11 x / 5, so 22 stripe periods lie across its width at equal spacing; lit along its axis
// every normal is perpendicular to the light and the picture is one colour. The direction buttons,
// the inversion, the direction tool's drag, Ok and Cancel, and the stored settings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

const std::string kDlg = "@dlg \"Light Lines Analysis\" ";
constexpr double kW = 0.70710678118654752;
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

// The cylinder x^2 + z^2 = r^2 for y from -h to h, rational of degree 2 around and 1 along.
std::string CylinderJson(double r, double h) {
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_surface", "degree": [2, 1], "knots": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], [0, 1]], )"
      << R"("points": [)";
    for (int i = 0; i < 9; ++i) {
        s << (i ? ", [" : "[");
        for (int j = 0; j < 2; ++j) {
            const double w = kUnit[i][2];
            const double y = j ? h : -h;
            s << (j ? ", [" : "[") << r * kUnit[i][0] << ", " << y << ", " << r * kUnit[i][1] << ", " << w << "]";
        }
        s << "]";
    }
    s << "]}";
    return s.str();
}

using Image = KAM_SnapshotImage;

// The top view: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up. Along the
// row of world y between world x from -4 to 4 (nearer the silhouette the headlight shade dims the
// stripes): the runs brighter than the middle of the row's brightness range, and that
// range. A shaded gradient gives one run, stripes one run each.
struct Row {
    int stripes = 0;
    int darkest = 255, brightest = 0;
};
Row ScanRow(const Image& image, double y) {
    Row r;
    const int py = static_cast<int>(std::lround(300 - 20 * y));
    for (int px = 400 - 80; px <= 400 + 80; ++px) {
        r.darkest = std::min(r.darkest, image.Brightness(px, py));
        r.brightest = std::max(r.brightest, image.Brightness(px, py));
    }
    const int middle = (r.darkest + r.brightest) / 2;
    bool bright = false;
    for (int px = 400 - 80; px <= 400 + 80; ++px) {
        const bool now = image.Brightness(px, py) > middle;
        if (now && !bright) ++r.stripes;
        bright = now;
    }
    return r;
}

struct LightSession {
    explicit LightSession(const std::string& objects) : run(folder.Sub("run")) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(run);
        std::ofstream(run + "/scene.json")
            << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": [)" << objects << "]}";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", run); }
    std::string Window() const { return session->CommandWindow(); }
    KAM_TestDump Dump() {
        if (Run("@dump dialog \"Light Lines Analysis\" d.json\n") != kamhost::kExitOk) return KAM_TestDump();
        std::ifstream in(run + "/d.json");
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    static const KAM_TestDump* Key(const KAM_TestDump& w, const std::string& key) {
        if (w.value("key", "") == key) return &w;
        if (w.contains("children"))
            for (const KAM_TestDump& c : w["children"])
                if (const KAM_TestDump* f = Key(c, key)) return f;
        return nullptr;
    }
    std::array<double, 3> Direction() {
        const KAM_TestDump d = Dump();
        std::array<double, 3> v{};
        for (int i = 0; i < 3; ++i) {
            const KAM_TestDump* field = Key(d, "LL_Direction." + std::to_string(i));
            v[static_cast<size_t>(i)] = field ? std::stod(field->value("text", "nan")) : std::nan("");
        }
        return v;
    }
    // The settings file of the command, or an empty path.
    std::string SettingsFile() const {
        if (!std::filesystem::exists(run + "/appdata")) return "";
        for (const auto& e : std::filesystem::recursive_directory_iterator(run + "/appdata"))
            if (e.path().filename().string().find("KAMLightLines") != std::string::npos) return e.path().string();
        return "";
    }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

std::string Cylinder() { return R"({"id": "cylinder", "geometry": )" + CylinderJson(5.0, 5.0) + "}"; }

}  // namespace

TEST(LightLinesSession, StripesAcrossACylinderFollowTheDirectionAndEndWithTheCommand) {
    LightSession s(Cylinder());
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open scene.json\n@snapshot Top before.png\nTQLightLines\n@snapshot Top x.png\n" + kDlg +
                    "click \"Y\"\n@snapshot Top y.png\n" + kDlg + "click \"X\"\n"),
              kamhost::kExitOk)
        << s.Window();
    {
        Image before(s.run + "/before.png"), x(s.run + "/x.png"), y(s.run + "/y.png");
        ASSERT_TRUE(before.data && x.data && y.data);
        EXPECT_LE(ScanRow(before, 0.0).stripes, 1) << "the shaded cylinder has no stripes";
        // 22 periods across, one soft white stripe each, 0.4 wide in x: 17 or 18 of them between x = -4
        // and 4 (coordinates -8.8 to 8.8), counted at three rows.
        for (double row : {-3.0, 0.0, 3.0}) {
            const Row r = ScanRow(x, row);
            EXPECT_GE(r.stripes, 17) << row;
            EXPECT_LE(r.stripes, 18) << row;
            EXPECT_LT(r.darkest, 30) << "black between the stripes";
            EXPECT_GT(r.brightest - r.darkest, 60);
        }
        // Along the axis n.d = 0: one texel everywhere, no stripe edges.
        EXPECT_LE(ScanRow(y, 0.0).stripes, 1);
    }
    auto expectDirection = [&](double x, double y, double z, const char* what) {
        const auto d = s.Direction();
        EXPECT_NEAR(d[0], x, 1e-12) << what;
        EXPECT_NEAR(d[1], y, 1e-12) << what;
        EXPECT_NEAR(d[2], z, 1e-12) << what;
    };
    expectDirection(1, 0, 0, "X");
    ASSERT_EQ(s.Run(kDlg + "click \"Z\"\n"), kamhost::kExitOk) << s.Window();
    expectDirection(0, 0, 1, "Z");
    ASSERT_EQ(s.Run(kDlg + "click \"Y\"\n"), kamhost::kExitOk) << s.Window();
    expectDirection(0, 1, 0, "Y");
    ASSERT_EQ(s.Run(kDlg + "click \"X\"\n"), kamhost::kExitOk) << s.Window();
    // Ok: the stripes go from the view, the settings are kept without the enable flag.
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n@snapshot Top after.png\n"), kamhost::kExitOk) << s.Window();
    {
        Image after(s.run + "/after.png");
        ASSERT_TRUE(after.data);
        EXPECT_LE(ScanRow(after, 0.0).stripes, 1) << "no stripes after Ok";
    }
    const std::string file = s.SettingsFile();
    ASSERT_FALSE(file.empty());
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("LL_Cycles"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("LL_Enable"), std::string::npos) << text.str();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(LightLinesSession, AStoredCycleCountOutsideTheDialogsRangeIsClamped) {
    for (const char* stored : {"1000000", "0", "-5"}) {
        SCOPED_TRACE(stored);
        LightSession s(Cylinder());
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
        ASSERT_EQ(s.Run("@open scene.json\nTQLightLines\n" + kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
        const std::string file = s.SettingsFile();
        ASSERT_FALSE(file.empty());
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        const std::string edited =
            std::regex_replace(text.str(), std::regex("LL_Cycles=[^\r\n]*"), std::string("LL_Cycles=") + stored);
        ASSERT_NE(edited, text.str());
        std::ofstream(file, std::ios::binary) << edited;
        ASSERT_EQ(s.Run("TQLightLines\n@snapshot Top c.png\n"), kamhost::kExitOk) << s.Window();
        const KAM_TestDump d = s.Dump();
        const KAM_TestDump* cycles = LightSession::Key(d, "LL_Cycles");
        ASSERT_TRUE(cycles);
        const int expected = std::string(stored) == "1000000" ? 1000 : 1;
        EXPECT_EQ(std::stoi(cycles->value("text", "0")), expected);
        Image c(s.run + "/c.png");
        ASSERT_TRUE(c.data);
        const Row r = ScanRow(c, 0.0);
        if (expected == 1) {
            // One period each side of the axis: the soft stripes at n.x = +-1/2 and their black.
            EXPECT_GE(r.stripes, 1);
            EXPECT_LE(r.stripes, 3);
        }
        ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
        EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
    }
}

TEST(LightLinesSession, TheDirectionToolsMenuAndDragTurnTheLight) {
    LightSession s(Cylinder());
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open scene.json\nTQLightLines\n@view Top\n"), kamhost::kExitOk) << s.Window();
    // The tool's menu: "Invert Direction" twice gives the direction back; the sun of -x sits left.
    auto menu = [&](int x, const char* entry) {
        const std::string at = std::to_string(x) + " 301\n";
        return s.Run("@mouse move " + at + "@mouse rdown " + at + "@popup \"" + entry + "\"\n@mouse rup " + at);
    };
    ASSERT_EQ(menu(668, "Invert Direction"), kamhost::kExitOk) << s.Window();
    auto inverted = s.Direction();
    EXPECT_EQ(inverted[0], -1.0);
    EXPECT_EQ(inverted[1], 0.0);
    EXPECT_EQ(inverted[2], 0.0);
    ASSERT_EQ(menu(132, "Invert Direction"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.Direction()[0], 1.0);
    ASSERT_EQ(menu(668, "Set Y Direction"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.Direction()[1], 1.0);
    ASSERT_EQ(s.Run(kDlg + "click \"X\"\n"), kamhost::kExitOk) << s.Window();
    // The sun of +x sits 270 pixels right of the Top view's middle; dragged to the top of the view it
    // puts the light along +y, the cylinder's axis, and the stripes go.
    ASSERT_EQ(
        s.Run("@mouse move 668 301\n@mouse down 668 301\n@mouse move 668 301\n@mouse move 400 30\n@mouse up 400 30\n"
              "@snapshot Top dragged.png\n"),
        kamhost::kExitOk)
        << s.Window();
    const auto d = s.Direction();
    EXPECT_NEAR(d[0], 0.0, 1e-3);
    EXPECT_NEAR(d[1], 1.0, 1e-3);
    EXPECT_NEAR(d[2], 0.0, 1e-3);
    Image dragged(s.run + "/dragged.png");
    ASSERT_TRUE(dragged.data);
    EXPECT_LE(ScanRow(dragged, 0.0).stripes, 1);
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
