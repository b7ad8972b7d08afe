// The curvature analysis end to end in the headless host with the analysis test plug-in: a circle of
// radius 2 and a torus (R 3, r 1); the comb's pixels where the closed forms put them, the preview
// following the dialog, OK, a host move and its undo, and a saved and reopened document.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

constexpr double kW = 0.70710678118654752;
// The unit circle's nine control points (x, y, weight) as a closed rational quadratic of four spans.
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};
constexpr const char* kKnots = "[0, 0, 1, 1, 2, 2, 3, 3, 4, 4]";

std::string Number(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::string CircleJson(double r) {
    std::string s = "{\"type\": \"nurbs_curve\", \"degree\": 2, \"knots\": " + std::string(kKnots) + ", \"points\": [";
    for (int i = 0; i < 9; ++i)
        s += (i ? ", [" : "[") + Number(r * kUnit[i][0]) + ", " + Number(r * kUnit[i][1]) + ", 0, " +
             Number(kUnit[i][2]) + "]";
    return s + "]}";
}

// u turns about the z axis through (cx, cy), v runs round the tube.
std::string TorusJson(double R, double r, double cx, double cy) {
    std::string s = "{\"type\": \"nurbs_surface\", \"degree\": [2, 2], \"knots\": [" + std::string(kKnots) + ", " +
                    kKnots + "], \"points\": [";
    for (int i = 0; i < 9; ++i) {
        s += i ? ", [" : "[";
        for (int j = 0; j < 9; ++j) {
            const double rho = R + r * kUnit[j][0], z = r * kUnit[j][1];
            s += (j ? ", [" : "[") + Number(cx + rho * kUnit[i][0]) + ", " + Number(cy + rho * kUnit[i][1]) + ", " +
                 Number(z) + ", " + Number(kUnit[i][2] * kUnit[j][2]) + "]";
        }
        s += "]";
    }
    return s + "]}";
}

// The circle of radius r at the origin at its NURBS parameter t in [0, 4], evaluated here.
std::array<double, 2> CirclePoint(double r, double t) {
    const int q = std::min(3, static_cast<int>(t));
    const double u = t - q;
    const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * kW, b2 = u * u;
    const double* p0 = kUnit[2 * q];
    const double* p2 = kUnit[2 * q + 2];
    const double* p1 = kUnit[2 * q + 1];
    const double d = b0 + b1 + b2;
    return {r * (b0 * p0[0] + b1 * p1[0] + b2 * p2[0]) / d, r * (b0 * p0[1] + b1 * p1[1] + b2 * p2[1]) / d};
}

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

bool Red(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool Green(const std::array<int, 3>& p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool Grey(const std::array<int, 3>& p) { return p[0] == 190 && p[1] == 190 && p[2] == 190; }
bool White(const std::array<int, 3>& p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }

struct AnalysisSession {
    AnalysisSession() {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_ANALYSIS_PLUGIN}, true);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01, \"layers\": [{\"name\": \"Curves\"}],"
                 " \"objects\": [{\"id\": \"circle\", \"layer\": \"Curves\", \"geometry\": "
              << CircleJson(2.0)
              << "}, {\"id\": \"torus\", \"layer\": \"Curves\", \"geometry\": " << TorusJson(3.0, 1.0, -12.0, 8.0)
              << "}]}\n";
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", folder.Sub("scenes")); }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    std::string Png(const char* name) { return folder.Sub("run") + "/" + name; }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

}  // namespace

TEST(CurvatureAnalysisSession, CombOfACircleThroughDialogOkMoveUndoAndReopen) {
    AnalysisSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select circle\n"
                    "TestCurvatureAnalysis\n"
                    "TestCurvatureState\n"
                    "@snapshot Top a.png\n"
                    "@dlg \"Curvature test\" set key:CurvatureScalingFactor 10\n"
                    "@snapshot Top b.png\n"
                    "@dlg \"Curvature test\" click \"Ok\"\n"
                    "TestCurvatureState\n"
                    "@move circle 5,0,0\n"
                    "@snapshot Top c.png\n"
                    "@undo\n"
                    "@snapshot Top d.png\n"
                    "@save s.k3dm\n"
                    "@open s.k3dm\n"
                    "TestCurvatureState\n"
                    "@snapshot Top e.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // The run lists its definition at once (1), names it (5), shows the first comb (6) and places its
    // label (10, 11); OK commits it (3); the reopened document clears the manager (-1, 4) and restores it.
    EXPECT_TRUE(s.Printed("curvature state listed 1, run open, background 1, events (0,1) (0,5) (0,6) (0,10) (0,11)"))
        << s.Window();
    EXPECT_TRUE(s.Printed("analysis 0 \"Curvature_1\" temporary 0 active 1 scale 20 graphs 1 teeth 20")) << s.Window();
    EXPECT_TRUE(std::regex_search(s.Window(), std::regex("run none, background [0-9]+, events (\\(0,6\\) )*\\(0,3\\)")))
        << s.Window();
    EXPECT_TRUE(s.Printed("analysis 0 \"Curvature_1\" temporary 0 active 1 scale 10")) << s.Window();
    // The move and the undo recalculate (6) before the reopened document clears the manager (-1, 4)
    // and restores the stored analysis (1, 6).
    EXPECT_TRUE(std::regex_search(
        s.Window(),
        std::regex("listed 1, run none, background [0-9]+, events (\\(0,6\\) )*(\\(-1,4\\) )+\\(0,1\\) \\(0,6\\)")))
        << s.Window();

    // The label of the largest value, where the run reported it.
    std::smatch m;
    const std::string window = s.Window();
    ASSERT_TRUE(std::regex_search(window, m, std::regex("label \"Max 0.5000\" at ([-0-9.e]+) ([-0-9.e]+) ")));
    const double lx = std::stod(m[1]), ly = std::stod(m[2]);
    EXPECT_NEAR(std::hypot(lx, ly), 2.5, 1e-6) << "the label sits at the unscaled tip";

    // Teeth of 0.5 scaled by 20 from radius 2: a tooth along the x axis ends at 12, its middle at 7.
    // The outline joins the tips of the 20 samples at t = 4 i / 19.
    auto outlineMiddle = [](double scale, int i) {
        const auto a = CirclePoint(2.0, 4.0 * i / 19), b = CirclePoint(2.0, 4.0 * (i + 1) / 19);
        const double f = 1 + 0.25 * scale;  // base + 0.5 scale along the unit radius, radius 2
        return std::array<double, 2>{0.5 * f * (a[0] + b[0]), 0.5 * f * (a[1] + b[1])};
    };
    {
        Image a(s.Png("a.png"));
        ASSERT_TRUE(a.data);
        EXPECT_TRUE(a.Near(7, 0, Red));
        for (int i : {0, 4, 11}) {
            const auto o = outlineMiddle(20, i);
            EXPECT_TRUE(a.Near(o[0], o[1], Green)) << i;
        }
        EXPECT_TRUE(a.AllNear(0, 0, Grey));
        EXPECT_TRUE(a.Near(lx, ly, White));
    }
    {
        Image b(s.Png("b.png"));
        ASSERT_TRUE(b.data);
        const auto old = outlineMiddle(20, 4), now = outlineMiddle(10, 4);
        EXPECT_TRUE(b.AllNear(old[0], old[1], Grey)) << "the preview left the old outline";
        EXPECT_TRUE(b.Near(now[0], now[1], Green));
        EXPECT_TRUE(b.Near(4.5, 0, Red));  // the tooth from 2 to 7
    }
    {
        // Moved by 5 along x: the comb follows; the undo brings it back.
        Image c(s.Png("c.png")), d(s.Png("d.png"));
        ASSERT_TRUE(c.data && d.data);
        EXPECT_TRUE(c.Near(9.5, 0, Red));
        EXPECT_TRUE(c.AllNear(4.5, 0, Grey));
        EXPECT_TRUE(d.Near(4.5, 0, Red));
        EXPECT_TRUE(d.AllNear(9.5, 0, Grey));
    }
    {
        // The reopened document restores the analysis with its stored scale: the comb as before.
        Image e(s.Png("e.png"));
        ASSERT_TRUE(e.data);
        EXPECT_TRUE(e.Near(4.5, 0, Red));
        const auto o = outlineMiddle(10, 4);
        EXPECT_TRUE(e.Near(o[0], o[1], Green));
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CurvatureAnalysisSession, TorusTubeCombReachesWhereTheClosedFormPutsIt) {
    AnalysisSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select torus\n"
                    "TestCurvatureAnalysis\n"
                    "@dlg \"Curvature test\" set key:CurvatureScalingFactor 1\n"
                    "TestCurvatureState\n"
                    "@snapshot Top t.png\n"
                    "@dlg \"Curvature test\" click \"Cancel\"\n"
                    "TestCurvatureState\n"),
              kamhost::kExitOk)
        << s.Window();
    // Ten lines of constant u, the tube circles, each 20 samples.
    EXPECT_TRUE(s.Printed("\"Curvature_1\" temporary 0 active 1 scale 1 graphs 10 teeth 200")) << s.Window();
    EXPECT_TRUE(s.Printed("curvature state listed 0, run none")) << "Cancel drops a new analysis: " << s.Window();
    // The first tube circle lies at u = 0, the meridian towards +x. Its curvature 1, scaled by 1, puts
    // the outer equator's tip one unit beyond the torus: at 5 from its axis, where nothing else is.
    Image t(s.Png("t.png"));
    ASSERT_TRUE(t.data);
    EXPECT_TRUE(t.Near(-12 + 5, 8, Green));
    EXPECT_TRUE(t.AllNear(-12 + 5.4, 8, Grey));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CurvatureAnalysisSession, NamesOneUndoStepAndACancelledEditThatRestores) {
    AnalysisSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select circle\n"
                    "TestCurvatureAnalysis\n"
                    "@dlg \"Curvature test\" set key:CurvatureScalingFactor 10\n"
                    "@dlg \"Curvature test\" set key:CurvatureNbOfPoints 30\n"
                    "TestCurvatureState\n"
                    "@dlg \"Curvature test\" set key:ExternalName Mine\n"
                    "TestCurvatureState\n"
                    "@dlg \"Curvature test\" click \"Ok\"\n"
                    "@select torus\n"
                    "TestCurvatureAnalysis\n"
                    "TestCurvatureState\n"
                    "@dlg \"Curvature test\" click \"Ok\"\n"
                    "TestCurvatureEdit\n"
                    "TestCurvatureState\n"
                    "@dlg \"Curvature test\" set key:CurvatureScalingFactor 3\n"
                    "TestCurvatureState\n"
                    "@dlg \"Curvature test\" click \"Cancel\"\n"
                    "TestCurvatureState\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    // Three applies of the first run stay in its one transaction after the initial one.
    EXPECT_TRUE(std::regex_search(w, std::regex("open run [0-9]+ transactions 2, name field \"Curvature_1\"\n"
                                                "analysis 0 \"Curvature_1\" temporary 0 active 1 scale 10 graphs 1 "
                                                "teeth 30")))
        << w;
    // A typed name names the analysis at once (kind 5, as the text grows), before OK, and the run
    // keeps one transaction.
    EXPECT_TRUE(std::regex_search(
        w, std::regex("events (\\(0,5\\) )*\\(0,5\\)\nopen run [0-9]+ transactions 2, name field \"Mine\"\n"
                      "analysis 0 \"Mine\" ")))
        << w;
    // The second analysis gets the next number.
    EXPECT_TRUE(s.Printed("name field \"Curvature_2\"")) << w;
    // Editing the first keeps its name and its scale in the field's analysis; the new scale previews
    // (6) and Cancel restores it: the first is listed again with scale 10, beside the torus's.
    EXPECT_TRUE(std::regex_search(w, std::regex("name field \"Mine\"\nanalysis 0 \"Mine\" temporary 0 active 1 "
                                                "scale 3 graphs 1 teeth 30")))
        << w;
    const size_t cancelled = w.rfind("curvature state listed");
    ASSERT_NE(cancelled, std::string::npos);
    const std::string last = w.substr(cancelled);
    EXPECT_NE(last.find("listed 2, run none"), std::string::npos) << last;
    EXPECT_NE(last.find("\"Mine\" temporary 0 active 1 scale 10 graphs 1 teeth 30"), std::string::npos) << last;
    EXPECT_NE(last.find("\"Curvature_2\" temporary 0 active 1 scale 20 graphs 10 teeth 200"), std::string::npos)
        << last;
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CurvatureAnalysisSession, AnOpenWhileTheRunIsOpenEndsItAndUnlistsItsDefinition) {
    AnalysisSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select circle\n"
                    "TestCurvatureAnalysis\n"
                    "TestCurvatureState\n"
                    "@open scene.json\n"
                    "TestCurvatureState\n"
                    "@snapshot Top o.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_TRUE(s.Printed("curvature run 1 sees the document close")) << w;
    const std::string last = w.substr(w.rfind("curvature state listed"));
    EXPECT_NE(last.find("listed 0, run none"), std::string::npos) << last;
    // Nothing of the comb is left in the views: its tooth along the x axis and its outline are gone.
    Image o(s.Png("o.png"));
    ASSERT_TRUE(o.data);
    EXPECT_TRUE(o.AllNear(7, 0, Grey));
    EXPECT_TRUE(o.AllNear(12, 0, Grey));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CurvatureAnalysisSession, ADeletedInputTakesItsCombAway) {
    AnalysisSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "@select circle\n"
                    "TestCurvatureAnalysis\n"
                    "@dlg \"Curvature test\" click \"Ok\"\n"
                    "@snapshot Top f.png\n"
                    "@delete circle\n"
                    "TestCurvatureState\n"
                    "@snapshot Top g.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // The analysis stays listed without its comb; its label is to be hidden (12).
    EXPECT_TRUE(
        s.Printed("listed 1, run none, background 2, events (0,1) (0,5) (0,6) (0,10) (0,11) (0,6) (0,3) (0,6) "
                  "(0,12)\nanalysis 0 \"Curvature_1\" temporary 0 active 1 scale 20 graphs 0 teeth 0"))
        << s.Window();
    // The tooth from 2 to 12 along the x axis was drawn and is gone.
    Image f(s.Png("f.png")), g(s.Png("g.png"));
    ASSERT_TRUE(f.data && g.data);
    EXPECT_TRUE(f.Near(7, 0, Red));
    EXPECT_TRUE(g.AllNear(7, 0, Grey));
    EXPECT_TRUE(g.AllNear(12, 0, Grey));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
