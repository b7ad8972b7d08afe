// The shaded normal curvature command end to end in the headless host with the main plug-in: the
// parabolic cylinder z = 1 - x^2 / 4 over x, y in [-2, 2] (its Su x Sv points up), cut across its
// rulings by the planes normal to a line along y. Each section is the parabola, whose normal
// curvature at x is -0.5 / (1 + x^2 / 4)^1.5; the pixels above the sections have the ramp colour of
// that value over the found range, then over a narrower range set in the dialog (black below, white
// above), then after OK; a document opened over it leaves nothing coloured, and the saved document
// opened again brings the analysis back with its range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/shaded/shaded_normal_curvature_definition.h"
#include "analysis/shaded/shaded_normal_curvature_display.h"
#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

double Value(double x) { return -0.5 / std::pow(1.0 + x * x / 4.0, 1.5); }
double Grey(double x) { return 1.0 / std::sqrt(1.0 + x * x / 4.0); }

constexpr const char* kParabolaJson =
    R"({"type": "nurbs_surface", "degree": [2, 1], "knots": [[0, 0, 1, 1], [0, 1]], "points": [)"
    R"([[-2, -2, 0], [-2, 2, 0]], [[0, -2, 2], [0, 2, 2]], [[2, -2, 0], [2, 2, 0]]]})";

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

// The 66-entry ramp at texture coordinate s with linear filtering, times grey.
std::array<double, 3> RampColour(double s, double grey) {
    KAM_ShadedNormalCurvatureDisplay display;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const double x = std::clamp(s * count - 0.5, 0.0, count - 1.0);
    const int i = std::min(static_cast<int>(x), count - 2);
    const double f = x - i;
    std::array<double, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = grey * ((1 - f) * ramp[3 * i + k] + f * ramp[3 * (i + 1) + k]);
    return c;
}

// The texture coordinate the display gives a value in [lower, upper]: black and white texels
// outside, the 64 hues between.
double TexCoord(double v, double lower, double upper) {
    const double h = 1.0 / 132.0;
    const double x = (v - lower) / (upper - lower);
    if (x < 0) return h;
    if (x > 1) return 1 - h;
    return x * 63.0 / 66.0 + 3 * h;
}

// The pixel above x: within 12 a channel of the ramp colours of the values over x +- 0.1 (two
// pixels: the placement of the pixel and the texture's filtering across steep stretches of the ramp).
void ExpectColourAt(const Image& image, double x, double y, double lower, double upper, const std::string& what) {
    const std::array<int, 3> got = image.AtWorld(x, y);
    std::array<double, 3> low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (int k = -10; k <= 10; ++k) {
        const double at = x + 0.01 * k;
        const std::array<double, 3> c = RampColour(TexCoord(Value(at), lower, upper), Grey(at));
        for (int ch = 0; ch < 3; ++ch) {
            low[ch] = std::min(low[ch], c[ch]);
            high[ch] = std::max(high[ch], c[ch]);
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_GE(got[ch], low[ch] - 12) << what << " channel " << ch << ": " << got[0] << " " << got[1] << " "
                                         << got[2];
        EXPECT_LE(got[ch], high[ch] + 12)
            << what << " channel " << ch << ": " << got[0] << " " << got[1] << " " << got[2];
    }
}

struct Session {
    Session() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "parabola", "geometry": )" << kParabolaJson << "}, "
              << R"({"id": "axis", "geometry": {"type": "line", "points": [[0, -1.8, 0], [0, 1.8, 0]]}}]})"
              << "\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    std::string Text(const char* dump, const std::string& key) {
        std::ifstream in(Path(dump));
        std::stringstream s;
        s << in.rdbuf();
        const KAM_TestDump d = KAM_TestDump::Parse(s.str());
        const KAM_TestDump* w = d.FindKey(key);
        return w ? w->value("text", "?") : "missing";
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(NormalCurvatureSession, ParabolaSectionsColouredByTheirValueARangeEditAndOk) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Normal Curvature Analysis\" ";
    const std::string dump = "@dump dialog \"Shaded Normal Curvature Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQShadedNormalCurvatureAnalysis\n"
                    "@pick parabola\n" +
                    d + "check \"Radial To Curve\" on\n" + "@pick axis\n" + d + "set key:SNC_EvalCount 50\n" + dump +
                    "d0.json\n"
                    "@snapshot Top a.png\n" +
                    d + "set key:SNC_UpperRange -0.25\n" + d + "set key:SNC_LowerRange -0.4\n" + dump + "d1.json\n" +
                    "@snapshot Top b.png\n" + d + "click \"Ok\"\n" + "@snapshot Top c.png\n" +
                    "@save nc.k3dm\n"
                    "@open scene.json\n"
                    "@snapshot Top d.png\n"
                    "@open nc.k3dm\n"
                    "@snapshot Top e.png\n"
                    "@open scene.json\n"),
              kamhost::kExitOk)
        << s.Window();

    // The found range: the samples next to the apex and the ends at x = -2 and 2.
    const double lo = std::stod(s.Text("d0.json", kSncMinValueRange));
    const double hi = std::stod(s.Text("d0.json", kSncMaxValueRange));
    EXPECT_NEAR(lo, -0.5, 2e-3);
    EXPECT_GE(lo, -0.5);
    EXPECT_NEAR(hi, Value(2.0), 1e-4);
    EXPECT_NEAR(std::stod(s.Text("d0.json", "SNC_RadiusValue4")), 1.0 / std::fabs(hi), 1e-5);
    // The range edit recoloured: the found values stayed.
    EXPECT_EQ(s.Text("d1.json", kSncMinValueRange), s.Text("d0.json", kSncMinValueRange));
    EXPECT_EQ(std::stod(s.Text("d1.json", kSncLowerRange)), -0.4);

    struct Shot {
        const char* file;
        double lower, upper;
    };
    const double xs[] = {-1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5};
    for (const Shot& shot :
         {Shot{"a.png", lo, hi}, Shot{"b.png", -0.4, -0.25}, Shot{"c.png", -0.4, -0.25}, Shot{"e.png", -0.4, -0.25}}) {
        Image image(s.Path(shot.file));
        ASSERT_TRUE(image.data) << shot.file;
        for (double x : xs)
            ExpectColourAt(image, x, 0.2, shot.lower, shot.upper,
                           std::string(shot.file) + " at x = " + std::to_string(x));
    }
    {
        // The narrower range: the apex black, the rim at |x| = 1.8 white.
        Image b(s.Path("b.png"));
        const std::array<int, 3> apex = b.AtWorld(0, 0.2), rim = b.AtWorld(1.8, 0.2);
        EXPECT_LT(apex[0] + apex[1] + apex[2], 30) << "black";
        EXPECT_GT(std::min({rim[0], rim[1], rim[2]}), 160) << "white";
        Image last(s.Path("d.png"));
        const std::array<int, 3> after = last.AtWorld(0, 0.2);
        EXPECT_TRUE(after[0] == after[1] && after[1] == after[2]) << "no false colour after the document went";
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
