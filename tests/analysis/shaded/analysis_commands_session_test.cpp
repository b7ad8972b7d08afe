// The curvature and shaded curvature commands end to end in the headless host with the main plug-in
// and its label run: the circle of radius 2 and its comb where the
// closed form puts it after Adjust Scale, the scale memory per display mode, the stored settings, a
// second start finishing the run; the paraboloid patch z = (x^2 + y^2) / 2 coloured by its Gaussian
// curvature 1 / (1 + x^2 + y^2), a range change recolouring without a recomputation, a move and its
// undo, a cancelled second run leaving the first analysis alone, a held slider drag recolouring
// without an apply, the type list and its enable states, and the document replaced during a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "analysis/shaded/shaded_curvature_display.h"
#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

constexpr double kW = 0.70710678118654752;
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

std::string CircleJson(double r) {
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "points": [)";
    for (int i = 0; i < 9; ++i)
        s << (i ? ", [" : "[") << r * kUnit[i][0] << ", " << r * kUnit[i][1] << ", 0, " << kUnit[i][2] << "]";
    s << "]}";
    return s.str();
}

constexpr const char* kPatchJson =
    R"({"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1], [0, 0, 1, 1]], "points": [)"
    R"([[-2, -2, 4], [-2, 0, 0], [-2, 2, 4]], [[0, -2, 0], [0, 0, -4], [0, 2, 0]], [[2, -2, 4], [2, 0, 0], [2, 2, 4]]]})";

// The circle of radius r at the origin at its NURBS parameter t in [0, 4].
std::array<double, 2> CirclePoint(double r, double t) {
    const int q = std::min(3, static_cast<int>(t));
    const double u = t - q;
    const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * kW, b2 = u * u;
    const double *p0 = kUnit[2 * q], *p1 = kUnit[2 * q + 1], *p2 = kUnit[2 * q + 2];
    const double d = b0 + b1 + b2;
    return {r * (b0 * p0[0] + b1 * p1[0] + b2 * p2[0]) / d, r * (b0 * p0[1] + b1 * p1[1] + b2 * p2[1]) / d};
}

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

bool Red(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool Green(const std::array<int, 3>& p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool Grey(const std::array<int, 3>& p) { return p[0] == 190 && p[1] == 190 && p[2] == 190; }

// The gradient ramp's colour at texture coordinate s (linear filtering of the 1D texture), times grey.
std::array<double, 3> RampColour(double s, double grey) {
    KAM_ShadedCurvatureDisplay display;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const double x = std::clamp(s * count - 0.5, 0.0, count - 1.0);
    const int i = std::min(static_cast<int>(x), count - 2);
    const double f = x - i;
    std::array<double, 3> c;
    for (int k = 0; k < 3; ++k) c[k] = grey * ((1 - f) * ramp[3 * i + k] + f * ramp[3 * (i + 1) + k]);
    return c;
}

// The texture coordinate of a value in [lower, upper], as the display clamps it.
double TexCoord(double v, double lower, double upper) { return std::clamp((v - lower) / (upper - lower), 0.01, 0.99); }

void ExpectColour(const std::array<int, 3>& got, const std::array<double, 3>& want, const std::string& what) {
    // Texture filtering and the mesh's interpolation of values and normals: 12 a channel.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 12) << what << " channel " << k << ": " << got[0] << " " << got[1] << " "
                                         << got[2];
}

// A dumped dialog's window of a key (children included), or null.

struct CommandSession {
    explicit CommandSession(const std::string& objects, std::vector<std::pair<std::string, std::string>> env = {}) {
        kamhost::Options options;
        options.env = std::move(env);
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)" << objects << "]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    size_t Find(const std::string& text, size_t from = 0) const { return Window().find(text, from); }
    std::string Path(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestDump Dialog(const char* name) {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    std::string Text(const char* dump, const std::string& key) {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w ? w->value("text", "?") : "missing";
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(AnalysisCommandsSession, CurvatureCombAdjustScaleScaleMemoryAndStoredSettings) {
    CommandSession s(R"({"id": "circle", "geometry": )" + CircleJson(2.0) + "}");
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Curvature Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQCurvatureAnalysis\n"
                    "@pick circle\n"
                    "@enter\n"
                    "@dump dialog \"Curvature Analysis\" d0.json\n"
                    "@snapshot Top a.png\n" +
                    d + "click \"Adjust Scale\"\n" +
                    "@dump dialog \"Curvature Analysis\" d1.json\n"
                    "@snapshot Top b.png\n" +
                    d + "check \"Radius\" on\n" + "@dump dialog \"Curvature Analysis\" d2.json\n" + d +
                    "click \"Adjust Scale\"\n" + "@dump dialog \"Curvature Analysis\" d3.json\n" + d +
                    "check \"Curvature\" on\n" + "@dump dialog \"Curvature Analysis\" d4.json\n" + d +
                    "set key:CurvatureNbOfPoints 50\n"
                    // A second start finishes this run with OK and starts nothing.
                    "TQCurvatureAnalysis\n"
                    "@snapshot Top c.png\n"
                    "TQCurvatureAnalysis\n"
                    "@dump dialog \"Curvature Analysis\" d5.json\n"
                    "escape\n" +
                    d + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();

    // Before the selection's comb the scale is the default, Show Min. ticked by the control.
    EXPECT_EQ(std::stod(s.Text("d0.json", "CurvatureScalingFactor")), 20.0);
    {
        const KAM_TestDump d0 = s.Dialog("d0.json");
        const KAM_TestDump* showMin = d0.FindText("Show Min.");
        ASSERT_TRUE(showMin);
        EXPECT_EQ(showMin->value("checked", 0), 1);
    }
    // A tenth of the box diagonal sqrt(32) over the largest curvature 0.5, three decimals.
    EXPECT_EQ(s.Text("d1.json", "CurvatureScalingFactor"), "1.131");
    // Radius mode shows its own remembered 1 first; its suggestion divides by the radius 2.
    EXPECT_EQ(std::stod(s.Text("d2.json", "CurvatureScalingFactor")), 1.0);
    EXPECT_EQ(s.Text("d3.json", "CurvatureScalingFactor"), "0.283");
    EXPECT_EQ(s.Text("d4.json", "CurvatureScalingFactor"), "1.131");
    // The second start answers failure; the third is a new run with the stored counts and a fresh
    // scale memory.
    const size_t failed = s.Find("TQCurvatureAnalysis ended: failure");
    EXPECT_NE(failed, std::string::npos) << s.Window();
    EXPECT_EQ(s.Text("d5.json", "CurvatureNbOfPoints"), "50");
    EXPECT_EQ(std::stod(s.Text("d5.json", "CurvatureScalingFactor")), 20.0);

    // Teeth of curvature 0.5 along the unit radius from radius 2; the outline joins the tips of the
    // 20 samples at t = 4 i / 19.
    auto outlineMiddle = [](double scale, int i) {
        const auto a = CirclePoint(2.0, 4.0 * i / 19), b = CirclePoint(2.0, 4.0 * (i + 1) / 19);
        const double f = 1 + 0.25 * scale;
        return std::array<double, 2>{0.5 * f * (a[0] + b[0]), 0.5 * f * (a[1] + b[1])};
    };
    {
        Image a(s.Path("a.png"));
        ASSERT_TRUE(a.data);
        EXPECT_TRUE(a.Near(4.5, 0, Red)) << "the tooth from 2 to 12 at scale 20";
        const auto o = outlineMiddle(20, 4);
        EXPECT_TRUE(a.Near(o[0], o[1], Green));
    }
    {
        Image b(s.Path("b.png"));
        ASSERT_TRUE(b.data);
        EXPECT_TRUE(b.Near(2 + 0.25 * 1.131, 0, Red)) << "the tooth from 2 to 2.5655";
        for (int i : {2, 7, 13}) {
            const auto o = outlineMiddle(1.131, i);
            EXPECT_TRUE(b.Near(o[0], o[1], Green)) << i;
        }
        EXPECT_TRUE(b.AllNear(4.5, 0, Grey)) << "nothing left of the scale-20 comb";
        const auto old = outlineMiddle(20, 4);
        EXPECT_TRUE(b.AllNear(old[0], old[1], Grey));
    }
    {
        // After OK the analysis stays with the last scale.
        Image c(s.Path("c.png"));
        ASSERT_TRUE(c.data);
        EXPECT_TRUE(c.Near(2 + 0.25 * 1.131, 0, Red));
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(AnalysisCommandsSession, ShadedCurvatureColoursRangeMoveUndoAndCancelledSecondRun) {
    CommandSession s(std::string(R"({"id": "patch", "geometry": )") + kPatchJson + "}");
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Curvature Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQShadedCurvatureAnalysis\n"
                    "@pick patch\n"
                    "@enter\n" +
                    d + "select key:ShadedCurvatureType \"Gaussian\"\n" +
                    "@dump dialog \"Shaded Curvature Analysis\" d0.json\n"
                    "@snapshot Top a.png\n" +
                    d + "set key:ShadedCurvatureUpperRange 1\n" + d + "set key:ShadedCurvatureLowerRange 0.5\n" +
                    "@dump dialog \"Shaded Curvature Analysis\" d1.json\n"
                    "@snapshot Top b.png\n" +
                    d + "click \"Ok\"\n" +
                    "@move patch 3,0,0\n"
                    "@snapshot Top c.png\n"
                    "@undo\n"
                    "@snapshot Top d.png\n"
                    "TQShadedCurvatureAnalysis\n"
                    "escape\n" +
                    d + "click \"Cancel\"\n" + "@snapshot Top e.png\n"),
              kamhost::kExitOk)
        << s.Window();

    // The found range: 1/9 at the corners, nearly 1 at the mesh vertices next to the apex.
    const double lo = std::stod(s.Text("d0.json", kShadedCurvatureMinimumCurvature));
    const double hi = std::stod(s.Text("d0.json", kShadedCurvatureMaximumCurvature));
    EXPECT_NEAR(lo, 1.0 / 9.0, 1e-6);
    EXPECT_GT(hi, 0.98);
    EXPECT_LE(hi, 1.0);
    {
        // Without KAM_MR the list offers seven types, never 2 and 3.
        const KAM_TestDump d0 = s.Dialog("d0.json");
        const KAM_TestDump* types = d0.FindKey(kShadedCurvatureType);
        ASSERT_TRUE(types);
        EXPECT_EQ((*types)["items"].size(), 7u);
        EXPECT_EQ((*types)["items"][2], "Minimal Radius");
    }
    // The selection's apply started the label run; the later applies found it running and started
    // none; the found range stayed.
    const size_t first = s.Find("TQAnalysisBackground ended: success");
    ASSERT_NE(first, std::string::npos) << s.Window();
    EXPECT_LT(first, s.Find("Top a.png"));
    EXPECT_EQ(s.Find("TQAnalysisBackground ended", first + 1), std::string::npos) << s.Window();
    EXPECT_EQ(s.Text("d1.json", kShadedCurvatureMinimumCurvature), s.Text("d0.json", kShadedCurvatureMinimumCurvature));
    EXPECT_EQ(std::stod(s.Text("d1.json", kShadedCurvatureLowerRange)), 0.5);
    EXPECT_NE(s.Find("TQShadedCurvatureAnalysis ended: success"), std::string::npos);

    // Gaussian curvature at the apex 1, at (1, 0) 1/2; grey |camera . normal| 1 and 1/sqrt(2).
    const double g1 = 1 / std::sqrt(2.0);
    auto expect = [&](const char* file, double dx, double lower, double upper, const std::string& what) {
        Image image(s.Path(file));
        ASSERT_TRUE(image.data) << file;
        ExpectColour(image.AtWorld(dx, 0), RampColour(TexCoord(1.0, lower, upper), 1.0), what + " apex");
        ExpectColour(image.AtWorld(dx + 1, 0), RampColour(TexCoord(0.5, lower, upper), g1), what + " (1, 0)");
    };
    expect("a.png", 0, lo, hi, "found range");
    expect("b.png", 0, 0.5, 1.0, "range [0.5, 1]");
    {
        Image b(s.Path("b.png"));
        ASSERT_TRUE(b.data);
        const std::array<int, 3> one = b.AtWorld(1, 0);
        EXPECT_TRUE(one[2] > 80 && one[0] < 20 && one[1] < 20) << "(1, 0) blue";
        EXPECT_TRUE(Red(b.AtWorld(0, 0))) << "the apex red";
    }
    expect("c.png", 3, 0.5, 1.0, "moved");
    {
        Image c(s.Path("c.png"));
        ASSERT_TRUE(c.data);
        EXPECT_TRUE(c.AllNear(-1.5, 0, Grey)) << "nothing left where the patch was";
    }
    expect("d.png", 0, 0.5, 1.0, "undone");
    // The cancelled second run left the first analysis as it was.
    expect("e.png", 0, 0.5, 1.0, "after a cancelled run");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(AnalysisCommandsSession, ShadedCurvatureSliderDragTypesEnableStatesAndADocumentClosedDuringTheRun) {
    CommandSession s(std::string(R"({"id": "patch", "geometry": )") + kPatchJson + "}", {{"KAM_MR", "1"}});
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Shaded Curvature Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQShadedCurvatureAnalysis\n"
                    "@pick patch\n"
                    "@enter\n" +
                    // A drag of the lower slider, held: it recolours, and neither it nor its release applies.
                    d + "hold key:ShadedCurvatureLowerRange.slider 500\n" +
                    "@dump dialog \"Shaded Curvature Analysis\" held.json\n"
                    "@snapshot Top held.png\n" +
                    d + "release key:ShadedCurvatureLowerRange.slider\n" + "@snapshot Top released.png\n" + d +
                    "select key:ShadedCurvatureType \"Minimal Radius\"\n" +
                    "@dump dialog \"Shaded Curvature Analysis\" d0.json\n"
                    "@snapshot Top a.png\n"
                    // The document replaced while the run is open: the run ends, nothing stays coloured.
                    "@open scene.json\n"
                    "@snapshot Top b.png\n"),
              kamhost::kExitOk)
        << s.Window();
    {
        const double lower = std::stod(s.Text("held.json", kShadedCurvatureLowerRange));
        EXPECT_GT(lower, 0.5);  // halfway along 1/9 to 0.99
        EXPECT_LT(lower, 0.6);
        const double upper = std::stod(s.Text("held.json", kShadedCurvatureUpperRange));
        const double g1 = 1 / std::sqrt(2.0);
        for (const char* file : {"held.png", "released.png"}) {
            Image image(s.Path(file));
            ASSERT_TRUE(image.data) << file;
            ExpectColour(image.AtWorld(0, 0), RampColour(TexCoord(1.0, lower, upper), 1.0),
                         std::string(file) + " apex");
            ExpectColour(image.AtWorld(1, 0), RampColour(TexCoord(0.5, lower, upper), g1),
                         std::string(file) + " (1, 0)");
        }
        // The selection's apply started the label run, once.
        const size_t first = s.Find("TQAnalysisBackground ended: success");
        EXPECT_LT(first, s.Find("Top held.png")) << s.Window();
        EXPECT_EQ(s.Find("TQAnalysisBackground ended", first + 1), std::string::npos) << s.Window();
    }
    const KAM_TestDump d0 = s.Dialog("d0.json");
    const KAM_TestDump* types = d0.FindKey(kShadedCurvatureType);
    ASSERT_TRUE(types);
    const std::vector<std::string> want = {"Gaussian",
                                           "Mean",
                                           "Minimal Radius",
                                           "Maximal Radius",
                                           "Normal - X Direction",
                                           "Normal - Y Direction",
                                           "Normal - Z Direction",
                                           "Distortion",
                                           "MeanDistortion",
                                           "Mean Gradient"};
    EXPECT_EQ((*types)["items"].get<std::vector<std::string>>(), want);
    auto enabled = [&](const std::string& key) {
        const KAM_TestDump* w = d0.FindKey(key);
        return w && w->value("enabled", false);
    };
    EXPECT_TRUE(enabled(kShadedCurvatureRadiusMin));
    EXPECT_FALSE(enabled(kShadedCurvatureRadiusMax));
    EXPECT_FALSE(enabled(kShadedCurvatureLowerRange));
    EXPECT_FALSE(enabled(kShadedCurvatureUpperRange));
    EXPECT_FALSE(enabled(kShadedCurvatureAngleSensitivity));
    {
        // Against the minimal radius 1 (the default): the smallest radius at (1, 1) is
        // sqrt(1 + x^2 + y^2) = 1.73, above the threshold, so green, in the threshold ramp.
        Image a(s.Path("a.png"));
        ASSERT_TRUE(a.data);
        const std::array<int, 3> p = a.AtWorld(1, 1);
        EXPECT_TRUE(p[1] > 100 && p[0] < 40 && p[2] < 40) << p[0] << " " << p[1] << " " << p[2];
    }
    {
        Image b(s.Path("b.png"));
        ASSERT_TRUE(b.data);
        const std::array<int, 3> p = b.AtWorld(1, 0);
        EXPECT_EQ(p[0], p[2]) << "grey, not coloured: " << p[0] << " " << p[1] << " " << p[2];
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
