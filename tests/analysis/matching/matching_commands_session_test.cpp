// The surface and curve matching commands end to end in the headless host with the main plug-in: a
// two-face brep whose faces meet along y = z = 0, x in [0, 4], at 30 degrees (the plane y <= 0 and a
// flap rising along (0, cos 30, sin 30)), and a line 0.5 above that edge; the plane and the cylinder
// tangent to it of plane_cylinder.json. Front shows world (x, z) at pixel (400 + 20 x, 300 - 20 z),
// Top (x, y) at (400 + 20 x, 300 - 20 y).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/analysis/matching";
constexpr double kPi = 3.141592653589793;
constexpr const char* kSurfaceDialog = "\"Surface Matching Analysis\"";
constexpr const char* kDetailsDialog = "\"Details of Surface Matching Analysis\"";
constexpr const char* kCurveDialog = "\"Curve Matching Analysis\"";

struct Session {
    explicit Session(const std::string& runFolder = "") : run(runFolder.empty() ? folder.Sub("run") : runFolder) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN}, true);
    }
    int Run(const std::string& script) { return session->RunScriptText(script, "t.kam", kScenes); }
    std::string Window() const { return session->CommandWindow(); }
    size_t Find(const std::string& text, size_t from = 0) const { return Window().find(text, from); }
    KAM_TestDump Dialog(const std::string& name) const {
        std::ifstream in(run + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    // The text of the widget of a key in a dumped dialog; "missing" without one.
    std::string Text(const std::string& dump, const std::string& key) const {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w ? w->value("text", "?") : "missing";
    }
    double Number(const std::string& dump, const std::string& key) const {
        const std::string t = Text(dump, key);
        try {
            return std::stod(t);
        } catch (...) {
            ADD_FAILURE() << dump << " " << key << ": " << t;
            return NAN;
        }
    }
    bool Enabled(const std::string& dump, const std::string& key) const {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w && w->value("enabled", false);
    }
    int Checked(const std::string& dump, const std::string& text) const {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindText(text);
        return w ? w->value("checked", -1) : -2;
    }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

using Image = KAM_SnapshotImage;

constexpr std::array<int, 3> kEdgeLine{200, 100, 255};
constexpr std::array<int, 3> kReferenceLine{200, 100, 0};
constexpr std::array<int, 3> kOrderGraph{0, 0, 255};

int Column(double x) { return static_cast<int>(std::lround(400.0 + 20.0 * x)); }
int Row(double z) { return static_cast<int>(std::lround(300.0 - 20.0 * z)); }

// The angle between the plane's normal (0, 0, 1) and the flap's (0, -sin 30, cos 30), in degrees,
// from the vectors rather than the construction's 30.
double CreaseDegrees() {
    const double n0[3] = {0, 0, 1}, n1[3] = {0, -0.5, std::sqrt(3.0) / 2};
    return std::acos(n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2]) * 180.0 / kPi;
}

}  // namespace

const std::string kSettingsFolder = "/appdata/Norvel/PlyraPlugInForRhino/";

std::string Dlg(const char* dialog) { return std::string("@dlg ") + dialog + " "; }
std::string Dump(const char* dialog, const char* file) {
    return std::string("@dump dialog ") + dialog + " " + file + "\n";
}

// "Adjust Scale" in a mode other than position: a tenth of the edge's box diagonal over the largest
// value (radians for the angles), to one decimal within 0.1 .. 10000.
double SuggestedScale(double diagonal, double largest) {
    const double s = std::floor(10.0 * (0.1 * diagonal / largest) + 0.5) / 10.0;
    return s >= 10000 ? 10000 : (s <= 0.1 ? 0.1 : s);
}

TEST(SurfaceMatchingCommandSession, AnInteriorEdgeIsItsOwnReferenceWithTheCreaseAngleGraphToolAndStoredAnalysis) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    const std::string d = Dlg(kSurfaceDialog);
    ASSERT_EQ(s.Run("@open crease_brep.json\n"
                    "TQSurfaceMatchingAnalysis\n"
                    "@pick crease.edge 2\n" +
                    Dump(kSurfaceDialog, "d0.json") + d + "check \"Tangency (G\u00b9)\" on\n" +
                    Dump(kSurfaceDialog, "d1.json") + d + "click \"Details\"\n" + Dump(kDetailsDialog, "details.json") +
                    "@snapshot Front tangency.png\n" + d + "click \"Adjust Scale\"\n" +
                    Dump(kSurfaceDialog, "adjusted.json") + "@snapshot Front adjusted.png\n" + d +
                    "check \"Flow (G\u00b3)\" on\n" + Dump(kSurfaceDialog, "flow.json") + d +
                    "check \"Tangency (G\u00b9)\" on\n" + Dump(kSurfaceDialog, "back.json") +
                    // The evaluation point: halfway, then dragged past either end of the edge.
                    d + "check \"Show Deviation At Point\" on\n" + Dlg(kDetailsDialog) +
                    "set key:SMD_EvaluateAtPointPerc 0.5\n"
                    "@view Top\n"
                    "@snapshot Top tool.png\n"
                    "@mouse move 440 300\n"
                    "@drag 0:440,300 10:480,300 20:600,300\n" +
                    Dump(kDetailsDialog, "right.json") +
                    "@mouse move 480 300\n"
                    "@drag 0:480,300 10:440,300 20:250,300\n" +
                    Dump(kDetailsDialog, "left.json") + d + "click \"Ok\"\n" +
                    "@save kept.k3dm\n"
                    "@open crease_brep.json\n"
                    "@snapshot Front none.png\n"
                    "@open kept.k3dm\n"
                    "@snapshot Front reopened.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // One pick completes the input: no reference prompt, OK and Details enabled at once.
    EXPECT_EQ(s.Find("Select refering objects"), std::string::npos) << s.Window();
    EXPECT_TRUE(s.Enabled("d0.json", "SMD_DetailsButton"));
    // No gap in position: nothing to suggest; the angle in tangency is.
    EXPECT_FALSE(s.Enabled("d0.json", "SMD_AdjustScaleButton"));
    EXPECT_TRUE(s.Enabled("d1.json", "SMD_AdjustScaleButton"));
    {
        const KAM_TestDump d0 = s.Dialog("d0.json");
        const KAM_TestDump* ok = d0.FindText("Ok");
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->value("enabled", false));
    }
    EXPECT_EQ(s.Number("d1.json", "SMD_ScalingFactor"), 3.0);
    const double degrees = CreaseDegrees();
    for (const char* key : {"SMD_DevTangAtPoint", "SMD_MinDevTang", "SMD_MaxDevTang"})
        EXPECT_NEAR(s.Number("details.json", key), degrees, 1e-6) << key;
    for (const char* key : {"SMD_DevPosAtPoint", "SMD_MinDevPos", "SMD_MaxDevPos"})
        EXPECT_NEAR(s.Number("details.json", key), 0.0, 1e-9) << key;
    {
        // Twelve value labels, right-aligned and 80 wide; the G4 values never shown.
        const KAM_TestDump details = s.Dialog("details.json");
        for (const char* order : {"Pos", "Tang", "Curv", "G3"})
            for (const std::string& key : {std::string("SMD_MinDev") + order, std::string("SMD_MaxDev") + order}) {
                const KAM_TestDump* label = details.FindKey(key);
                ASSERT_TRUE(label) << key;
                EXPECT_EQ(label->value("style", 0) & 0x2, 0x2) << key;
                EXPECT_EQ((*label)["rect"][2].get<int>() - (*label)["rect"][0].get<int>(), 80) << key;
            }
        for (const char* key : {"SMD_DevG4AtPoint", "SMD_MinDevG4", "SMD_MaxDevG4"})
            EXPECT_EQ(details.FindKey(key), nullptr) << key;
    }
    // The edge runs 4 along x: its box diagonal is 4.
    const double angle = degrees * kPi / 180.0;
    const double suggested = SuggestedScale(4.0, angle);
    EXPECT_EQ(s.Number("adjusted.json", "SMD_ScalingFactor"), suggested);
    EXPECT_EQ(s.Number("flow.json", "SMD_ScalingFactor"), 3.0);
    EXPECT_EQ(s.Number("back.json", "SMD_ScalingFactor"), suggested) << "remembered for tangency only";
    EXPECT_NEAR(s.Number("right.json", "SMD_EvaluateAtPointPerc"), 1.0, 1e-9);
    EXPECT_NEAR(s.Number("left.json", "SMD_EvaluateAtPointPerc"), 0.0, 1e-9);
    EXPECT_NEAR(s.Number("left.json", "SMD_DevTangAtPoint"), degrees, 1e-6);

    // The graph stands angle x scale above the edge along +z; above it only the background.
    auto graphAt = [&](const char* file, double scale, bool shown) {
        const Image image(s.run + "/" + file);
        ASSERT_NE(image.data, nullptr) << file;
        const std::array<int, 3> background = image.At(10, 10);
        for (double x : {0.5, 1.5, 2.5, 3.5})
            EXPECT_EQ(image.ColumnNear(Column(x), Row(angle * scale), kOrderGraph), shown) << file << " " << x;
        EXPECT_TRUE(image.ColumnNear(Column(2.0), Row(angle * scale + 0.6), background, 0)) << file;
    };
    graphAt("tangency.png", 3.0, true);
    graphAt("adjusted.png", suggested, true);
    graphAt("adjusted.png", 3.0, false);
    graphAt("none.png", suggested, false);
    graphAt("reopened.png", suggested, true);
    {
        // The tool's marker (yellow) at the middle of the edge in Top, none at its ends.
        const Image tool(s.run + "/tool.png");
        ASSERT_NE(tool.data, nullptr);
        EXPECT_TRUE(tool.ColumnNear(Column(2.0), Row(0.0), {255, 255, 0}, 40));
        EXPECT_FALSE(tool.ColumnNear(Column(0.5), Row(0.0), {255, 255, 0}, 40));
        EXPECT_FALSE(tool.ColumnNear(Column(3.5), Row(0.0), {255, 255, 0}, 40));
    }
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(SurfaceMatchingCommandSession, ABoundaryEdgeAsksForReferencesAndEachOrderRemembersItsScale) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    const std::string d = Dlg(kSurfaceDialog);
    ASSERT_EQ(s.Run("@open plane_cylinder.json\n"
                    "@move cylinder 0,0,0.5\n"
                    "TQSurfaceMatchingAnalysis\n"
                    "@pick plane.edge 2\n" +
                    Dump(kSurfaceDialog, "asking.json") +
                    "@pick cylinder.edge 0\n"
                    "@enter\n" +
                    Dump(kSurfaceDialog, "picked.json") + d + "click \"Adjust Scale\"\n" + d + "click \"Details\"\n" +
                    Dump(kDetailsDialog, "details.json") + "@snapshot Front position.png\n" + d +
                    "check \"Flow (G\u00b3)\" on\n" + Dump(kSurfaceDialog, "flow.json") + d +
                    "check \"Tangency (G\u00b9)\" on\n" + Dump(kSurfaceDialog, "tangency.json") + d +
                    "check \"Curvature (G\u00b2)\" on\n" + Dump(kSurfaceDialog, "curvature.json") + d +
                    "set key:SMD_ScalingFactor 7.5\n" + d + "check \"Position (G\u00b0)\" on\n" +
                    Dump(kSurfaceDialog, "position.json") + d + "check \"Curvature (G\u00b2)\" on\n" +
                    Dump(kSurfaceDialog, "typed.json") + d + "set key:SMD_NumberOfPoints 30\n" + d + "click \"Ok\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_NE(s.Find("Select refering objects (surface edges or curves)"), std::string::npos) << s.Window();
    {
        const KAM_TestDump asking = s.Dialog("asking.json");
        const KAM_TestDump* ok = asking.FindText("Ok");
        ASSERT_TRUE(ok);
        EXPECT_FALSE(ok->value("enabled", true));
        EXPECT_FALSE(s.Enabled("asking.json", "SMD_DetailsButton"));
        EXPECT_FALSE(s.Enabled("asking.json", "SMD_AdjustScaleButton"));
    }
    // The cylinder's edge runs 0.5 above the plane's at every sample.
    for (const char* key : {"SMD_DevPosAtPoint", "SMD_MinDevPos", "SMD_MaxDevPos"})
        EXPECT_NEAR(s.Number("details.json", key), 0.5, 1e-9) << key;
    // Position: Adjust Scale gives 1 for any gap.
    EXPECT_EQ(s.Number("picked.json", "SMD_ScalingFactor"), 1.0);
    EXPECT_EQ(s.Number("flow.json", "SMD_ScalingFactor"), 3.0);
    EXPECT_EQ(s.Number("tangency.json", "SMD_ScalingFactor"), 3.0);
    EXPECT_EQ(s.Number("curvature.json", "SMD_ScalingFactor"), 2.0);
    EXPECT_EQ(s.Number("position.json", "SMD_ScalingFactor"), 1.0);
    EXPECT_EQ(s.Number("typed.json", "SMD_ScalingFactor"), 7.5);
    // The position graph runs along the reference edge at z = 0.5, the edge line at z = 0 between
    // the samples x = 4 i / 49.
    const Image image(s.run + "/position.png");
    ASSERT_NE(image.data, nullptr);
    for (int i : {3, 20, 33}) {
        const int between = Column(4.0 * (i + 0.5) / 49.0);
        EXPECT_TRUE(image.ColumnNear(between, Row(0.0), kEdgeLine)) << i;
        EXPECT_TRUE(image.ColumnNear(between, Row(0.5), kReferenceLine)) << i;
    }
    // OK stored the persistent keys.
    std::ifstream in(s.run + kSettingsFolder + "TQSurfaceMatchingAnalysis.ini");
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_NE(stored.str().find("SMD_DiagMode=8"), std::string::npos) << stored.str();
    EXPECT_NE(stored.str().find("SMD_NumberOfPoints=30"), std::string::npos) << stored.str();
    EXPECT_EQ(stored.str().find("SMD_ScalingFactor"), std::string::npos) << stored.str();
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// The stored settings are read at the start: a stored tangency mode shows, then a curve among the
// references forces position and disables the other orders; garbage or no file gives the defaults.
TEST(SurfaceMatchingCommandSession, StoredSettingsAndACurveReferenceThatForcesPosition) {
    struct Case {
        const char* name;
        const char* settings;  // null: no file
        int checkedMode;       // index of the radio button checked at the start
        const char* points;
    };
    const Case cases[] = {
        {"stored tangency and 40 points", "[settings]\r\nSMD_DiagMode=2\r\nSMD_NumberOfPoints=40\r\n", 1, "40"},
        {"garbage", "[settings]\r\nSMD_DiagMode=garbage\r\nSMD_NumberOfPoints=\r\n\x01\x02 no line\r\n", 0, "50"},
        {"not a settings file", "\xff\xfe\x00garbage", 0, "50"},
        {"no file", nullptr, 0, "50"},
    };
    const char* modes[4] = {"Position (G\u00b0)", "Tangency (G\u00b9)", "Curvature (G\u00b2)", "Flow (G\u00b3)"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string run = folder.Sub("run");
        if (c.settings) {
            std::filesystem::create_directories(run + kSettingsFolder);
            std::ofstream(run + kSettingsFolder + "TQSurfaceMatchingAnalysis.ini", std::ios::binary) << c.settings;
        }
        Session s(run);
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
        ASSERT_EQ(s.Run("@open crease_brep.json\n"
                        "TQSurfaceMatchingAnalysis\n"
                        "@pick crease.edge 0\n" +
                        Dump(kSurfaceDialog, "start.json") + "@pick raised\n@enter\n" +
                        Dump(kSurfaceDialog, "curve.json") + Dlg(kSurfaceDialog) + "click \"Details\"\n" +
                        Dump(kDetailsDialog, "details.json") + Dlg(kSurfaceDialog) + "click \"Cancel\"\n"),
                  kamhost::kExitOk)
            << s.Window();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s.Checked("start.json", modes[k]), k == c.checkedMode ? 1 : 0) << k;
        EXPECT_EQ(s.Text("start.json", "SMD_NumberOfPoints"), c.points);
        // The line 0.5 above the shared edge, against the boundary edge y = -2: sqrt(2^2 + 0.5^2).
        // Shown with 8 digits.
        EXPECT_NEAR(s.Number("details.json", "SMD_MinDevPos"), std::sqrt(4.25), 1e-8);
        EXPECT_NEAR(s.Number("details.json", "SMD_MaxDevPos"), std::sqrt(4.25), 1e-8);
        EXPECT_EQ(s.Checked("curve.json", modes[0]), 1);
        const KAM_TestDump curve = s.Dialog("curve.json");
        for (const char* mode : modes) {
            const KAM_TestDump* radio = curve.FindText(mode);
            ASSERT_TRUE(radio) << mode;
            EXPECT_FALSE(radio->value("enabled", true)) << mode;
        }
        EXPECT_EQ(s.Number("curve.json", "SMD_ScalingFactor"), 1.0);
        EXPECT_FALSE(s.Enabled("curve.json", "SMD_InvertGraph"));
        for (const char* key : {"SMD_DevTangAtPoint", "SMD_MinDevTang", "SMD_MaxDevG3"}) {
            EXPECT_FALSE(s.Enabled("details.json", key)) << key;
            EXPECT_EQ(s.Number("details.json", key), 0.0) << key;
        }
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
}

TEST(CurveMatchingCommandSession, ACreaseOfTwoCurvesItsScalesAndAPointReference) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    // The mode buttons by their ids (creation order): the result captions carry the same texts.
    const std::string d = Dlg(kCurveDialog);
    ASSERT_EQ(s.Run("@open crease_lines_point.json\n"
                    // A point as the reference: position only.
                    "TQCurveMatchingAnalysis\n"
                    "@pick a\n" +
                    Dump(kCurveDialog, "asking.json") + "@pick p\n" + Dump(kCurveDialog, "point.json") + d +
                    "click \"Cancel\"\n" +
                    "TQCurveMatchingAnalysis\n"
                    "@pick a\n"
                    "@pick b\n" +
                    Dump(kCurveDialog, "picked.json") + d + "check #10007 on\n" + Dump(kCurveDialog, "tangency.json") +
                    "@view Top\n@snapshot Top crease.png\n" + d + "check #10008 on\n" +
                    Dump(kCurveDialog, "curvature.json") + d + "check #10009 on\n" + Dump(kCurveDialog, "flow.json") +
                    d + "check #10007 on\n" + d + "set key:CMD_ScalingFactor 4.5\n" + d + "check #10006 on\n" +
                    Dump(kCurveDialog, "position.json") + d + "check #10007 on\n" + Dump(kCurveDialog, "typed.json") +
                    d + "click \"Adjust Scale\"\n" + d + "check #10008 on\n" + d + "check #10007 on\n" +
                    Dump(kCurveDialog, "adjusted.json") + d + "click \"Ok\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_NE(s.Find("Select second object (curve, surface edge or point)"), std::string::npos) << s.Window();
    {
        const KAM_TestDump asking = s.Dialog("asking.json");
        const KAM_TestDump* ok = asking.FindText("Ok");
        ASSERT_TRUE(ok);
        EXPECT_FALSE(ok->value("enabled", true));
    }
    EXPECT_NEAR(s.Number("tangency.json", "CMD_DevTangential"), 30.0, 1e-9);
    EXPECT_NEAR(s.Number("tangency.json", "CMD_DevPosition"), 0.0, 1e-12);
    EXPECT_EQ(s.Number("picked.json", "CMD_ScalingFactor"), 1.0);
    EXPECT_EQ(s.Number("tangency.json", "CMD_ScalingFactor"), 3.0);
    EXPECT_EQ(s.Number("curvature.json", "CMD_ScalingFactor"), 15.0);
    EXPECT_EQ(s.Number("flow.json", "CMD_ScalingFactor"), 3.0);
    EXPECT_EQ(s.Number("position.json", "CMD_ScalingFactor"), 1.0);
    EXPECT_EQ(s.Number("typed.json", "CMD_ScalingFactor"), 4.5);
    // Adjust Scale in tangency: a fifth of the matched curve's box diagonal 2, remembered for tangency.
    EXPECT_EQ(s.Number("adjusted.json", "CMD_ScalingFactor"), 0.4);
    {
        // Beyond the curves' shared end the matched direction (-1, 0) and the reference's at 30
        // degrees, drawn 0.85 x the scale 3 out.
        const Image image(s.run + "/crease.png");
        ASSERT_NE(image.data, nullptr);
        EXPECT_TRUE(image.ColumnNear(Column(-0.85 * 3.0), Row(0.0), kEdgeLine));
        EXPECT_TRUE(image.ColumnNear(Column(0.85 * 3.0 * std::cos(kPi / 6)), Row(0.85 * 3.0 * std::sin(kPi / 6)),
                                     kReferenceLine));
        EXPECT_TRUE(image.ColumnNear(Column(0.0), Row(-1.0), image.At(10, 10), 0));
    }
    // The point 0.3 from the matched end; the other orders disabled, mode 1 forced.
    EXPECT_NEAR(s.Number("point.json", "CMD_DevPosition"), 0.3, 1e-9);
    EXPECT_EQ(s.Checked("point.json", "Position (G\u00b0)"), 1);
    {
        const KAM_TestDump point = s.Dialog("point.json");
        const KAM_TestDump* tangency = point.FindText("Tangency (G\u00b9)");
        ASSERT_TRUE(tangency);
        EXPECT_FALSE(tangency->value("enabled", true));
    }
    EXPECT_FALSE(s.Enabled("point.json", "CMD_DevTangential"));
    EXPECT_EQ(s.Number("point.json", "CMD_ScalingFactor"), 1.0);
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// The document replaced while each command runs with its panels open, then both left running at
// the end: the runs end before the objects go (no fault under the sanitizers), and nothing of the
// first document's analysis stays drawn.
TEST(MatchingCommandsSession, ADocumentReplacedOrClosedWhileTheCommandsRun) {
    Session s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(s.Run("@open crease_brep.json\n"
                    "TQSurfaceMatchingAnalysis\n"
                    "@pick crease.edge 2\n" +
                    Dlg(kSurfaceDialog) + "check \"Tangency (G\u00b9)\" on\n" + Dlg(kSurfaceDialog) +
                    "click \"Details\"\n"
                    "@snapshot Front before.png\n"
                    "@open crease_lines_point.json\n"
                    "@snapshot Front after.png\n"
                    "TQCurveMatchingAnalysis\n"
                    "@pick a\n"
                    "@pick b\n"
                    "@open crease_brep.json\n"
                    "TQSurfaceMatchingAnalysis\n"
                    "@pick crease.edge 2\n"
                    "TQCurveMatchingAnalysis\n"
                    "@pick crease.edge 0\n"),
              kamhost::kExitOk)
        << s.Window();
    const double angle = CreaseDegrees() * kPi / 180.0;
    const Image before(s.run + "/before.png"), after(s.run + "/after.png");
    ASSERT_NE(before.data, nullptr);
    ASSERT_NE(after.data, nullptr);
    EXPECT_TRUE(before.ColumnNear(Column(1.5), Row(3.0 * angle), kOrderGraph));
    EXPECT_FALSE(after.ColumnNear(Column(1.5), Row(3.0 * angle), kOrderGraph));
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}
