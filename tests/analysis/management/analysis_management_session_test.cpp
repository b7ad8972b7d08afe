// The analysis management end to end in the headless host with the main plug-in: two curvature
// analyses on circles listed with their names, renamed in the list (made unique), deactivated (the
// comb's pixels gone), activated, the enable states of one and two selected rows and of an analysis
// a running command edits, deleted, and the document replaced under the open dialog.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

constexpr double kW = 0.70710678118654752;
const double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                            {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

// A rational circle of radius r about (cx, 0, 0).
std::string CircleJson(double r, double cx) {
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "points": [)";
    for (int i = 0; i < 9; ++i)
        s << (i ? ", [" : "[") << cx + r * kUnit[i][0] << ", " << r * kUnit[i][1] << ", 0, " << kUnit[i][2] << "]";
    s << "]}";
    return s.str();
}

// Top: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, y up.

using Image = KAM_SnapshotImage;

bool Red(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

// A bilinear plane over [-4, 4] x [-3, 3] at height z.
std::string PlaneJson(double z) {
    const std::string h = std::to_string(z);
    return R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [[[-4, -3, )" + h +
           ", 1], [-4, 3, " + h + ", 1]], [[4, -3, " + h + ", 1], [4, 3, " + h + ", 1]]]}";
}

struct ManagementSession {
    // With the test plug-in, the scene holds the left circle, a plane and its offset by 0.5.
    explicit ManagementSession(bool withTestPlugIn = false) {
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.gl = true;
        options.plugins = {KAM_PLYRA_PLUGIN};
        if (withTestPlugIn) options.plugins.push_back(KAM_ANALYSIS_PLUGIN);
        session = std::make_unique<kamhost::Session>(options);
        std::filesystem::create_directories(folder.Sub("scenes"));
        std::ofstream scene(folder.Sub("scenes") + "/scene.json");
        scene << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
              << R"({"id": "left", "geometry": )" << CircleJson(2.0, -7.0) << "}, ";
        if (withTestPlugIn)
            scene << R"({"id": "plane", "geometry": )" << PlaneJson(0.0) << R"(}, {"id": "offset", "geometry": )"
                  << PlaneJson(0.5) << "}]}\n";
        else
            scene << R"({"id": "right", "geometry": )" << CircleJson(2.0, 7.0) << "}]}\n";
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
    // The list's rows as "text" or "text*" when selected.
    std::vector<std::string> Rows(const char* dump) {
        std::vector<std::string> rows;
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* list = d.FindKey("RegisteredAnalyses");
        if (!list || !list->contains("rows")) return {"no list"};
        for (const KAM_TestDump& r : (*list)["rows"])
            rows.push_back(r.value("text", "") + (r.value("selected", false) ? "*" : ""));
        return rows;
    }
    // The image index of each row.
    std::vector<int> Images(const char* dump) {
        std::vector<int> images;
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* list = d.FindKey("RegisteredAnalyses");
        if (list && list->contains("rows"))
            for (const KAM_TestDump& r : (*list)["rows"]) images.push_back(r.value("image", -2));
        return images;
    }
    bool Enabled(const char* dump, const std::string& key) {
        const KAM_TestDump d = Dialog(dump);
        const KAM_TestDump* w = d.FindKey(key);
        return w && w->value("enabled", false);
    }
    std::vector<KAM_TestDump> Records(const std::string& kind) {
        std::ifstream in(Path("transcript.jsonl"));
        std::vector<KAM_TestDump> out;
        for (std::string line; std::getline(in, line);) {
            KAM_TestDump j = KAM_TestDump::Parse(line);
            if (j.is_object() && j.value("kind", std::string()) == kind) out.push_back(j);
        }
        return out;
    }
    bool Comb(const char* file, double x, double y) {
        Image image(Path(file));
        return image.data && image.Near(x, y, Red);
    }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

const std::string kDlg = "@dlg \"Analysis Management\" ";
const std::string kList = "key:RegisteredAnalyses ";

}  // namespace

TEST(AnalysisManagementSession, ListRenameSwitchDeleteAndTheDocumentReplacedUnderTheDialog) {
    ManagementSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(
        s.Run("@open scene.json\n"
              "TQCurvatureAnalysis\n"
              "@pick left\n"
              "@enter\n"
              "@dlg \"Curvature Analysis\" click \"Ok\"\n"
              "TQCurvatureAnalysis\n"
              "@pick right\n"
              "@enter\n"
              "@dlg \"Curvature Analysis\" click \"Ok\"\n"
              "TQAnalysisManager\n"
              "@dump dialog \"Analysis Management\" m0.json\n" +
              kDlg + "pick " + kList + "0\n" + "@dump dialog \"Analysis Management\" m1.json\n" + kDlg + "rename " +
              kList + "0 Curvature_2\n" + "@dump dialog \"Analysis Management\" m2.json\n" + kDlg +
              "click \"Deactivate\"\n" + "@snapshot Top a.png\n" + "@dump dialog \"Analysis Management\" m3.json\n" +
              kDlg + "click \"Activate\"\n" + "@snapshot Top b.png\n" + kDlg + "addpick " + kList + "0\n" +
              "@dump dialog \"Analysis Management\" m4.json\n" + kDlg + "pick " + kList + "0\n" + kDlg +
              "click \"Delete\"\n" + "@dump dialog \"Analysis Management\" m5.json\n" +
              "@snapshot Top c.png\n"
              "@save s.k3dm\n"
              "@open s.k3dm\n"
              "TQAnalysisManager\n"
              "@dump dialog \"Analysis Management\" m7.json\n" +
              kDlg + "close\n"),
        kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_EQ(s.Rows("m0.json"), (std::vector<std::string>{"Curvature_1", "Curvature_2"})) << w;
    // Each row shows the image of its kind.
    for (int image : s.Images("m0.json")) EXPECT_GE(image, 0);
    EXPECT_EQ(s.Images("m0.json").size(), 2u);
    EXPECT_FALSE(s.Enabled("m0.json", "EditAnalysis"));
    EXPECT_FALSE(s.Enabled("m0.json", "DeleteAnalysis"));
    EXPECT_TRUE(s.Enabled("m0.json", "CreateCurvature"));
    EXPECT_EQ(s.Rows("m1.json"), (std::vector<std::string>{"Curvature_1*", "Curvature_2"}));
    EXPECT_TRUE(s.Enabled("m1.json", "EditAnalysis"));
    EXPECT_TRUE(s.Enabled("m1.json", "DeleteAnalysis"));
    EXPECT_TRUE(s.Enabled("m1.json", "DeactivateAnalysis"));
    EXPECT_FALSE(s.Enabled("m1.json", "ActivateAnalysis"));
    EXPECT_EQ(s.Rows("m2.json"), (std::vector<std::string>{"Curvature_2", "Curvature_2(1)*"}));
    EXPECT_TRUE(s.Enabled("m3.json", "ActivateAnalysis"));
    EXPECT_FALSE(s.Enabled("m3.json", "DeactivateAnalysis"));
    EXPECT_EQ(s.Rows("m4.json"), (std::vector<std::string>{"Curvature_2*", "Curvature_2(1)*"}));
    EXPECT_FALSE(s.Enabled("m4.json", "EditAnalysis")) << "two rows selected";
    EXPECT_TRUE(s.Enabled("m4.json", "DeleteAnalysis"));
    // The right one deleted; the left one saved, restored by the open and listed by a new run.
    EXPECT_EQ(s.Rows("m5.json"), (std::vector<std::string>{"Curvature_2(1)"}));
    EXPECT_EQ(s.Rows("m7.json"), (std::vector<std::string>{"Curvature_2(1)"}));
    // The tooth at parameter 0 of each comb (curvature 0.5 at scale 20: ten units outward along +x)
    // where no tooth of the other comb passes: the left one through (3, 0), the right one through
    // (17, 0).
    const struct {
        const char* file;
        bool left, right;
    } pictures[] = {{"a.png", false, true}, {"b.png", true, true}, {"c.png", true, false}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        Image image(s.Path(p.file));
        ASSERT_TRUE(image.data);
        EXPECT_EQ(image.Near(3, 0, Red), p.left);
        EXPECT_EQ(image.Near(17, 0, Red), p.right);
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();

    // A second run, in which no analysis command has drawn yet, opens the saved document: the left
    // comb is drawn again and listed under its new name.
    ManagementSession again;
    std::filesystem::create_directories(again.folder.Sub("run"));
    std::filesystem::copy_file(s.Path("s.k3dm"), again.Path("s.k3dm"));
    ASSERT_EQ(again.session->Start(), kamhost::kExitOk) << again.Window();
    ASSERT_EQ(
        again.Run(
            "@open s.k3dm\n@snapshot Top e.png\nTQAnalysisManager\n@dump dialog \"Analysis Management\" m8.json\n"),
        kamhost::kExitOk)
        << again.Window();
    EXPECT_EQ(again.Rows("m8.json"), (std::vector<std::string>{"Curvature_2(1)"})) << again.Window();
    Image reopened(again.Path("e.png"));
    ASSERT_TRUE(reopened.data);
    EXPECT_TRUE(reopened.Near(3, 0, Red));
    EXPECT_FALSE(reopened.Near(17, 0, Red));
    EXPECT_EQ(again.session->Finish(), kamhost::kExitOk) << again.Window();
}

TEST(AnalysisManagementSession, NewAndEditButtonsTheEditedKindTheCommandLineActionsAndHelp) {
    ManagementSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string dump = "@dump dialog \"Analysis Management\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQCurvatureAnalysis\n"
                    "@pick left\n"
                    "@enter\n"
                    "@dlg \"Curvature Analysis\" click \"Ok\"\n"
                    // Enter opens the dialog.
                    "TQAnalysisManagement\n"
                    "@enter\n" +
                    dump + "e0.json\n" + kDlg + "pick " + kList + "0\n" + kDlg + "click \"Edit\"\n" + dump +
                    "e1.json\n"
                    "@dlg \"Curvature Analysis\" click \"Ok\"\n" +
                    dump + "e2.json\n" + kDlg + "click key:CreateCurvature\n" +
                    "@pick right\n"
                    "@enter\n"
                    "@dlg \"Curvature Analysis\" click \"Ok\"\n" +
                    dump + "e3.json\n" +
                    // A second start closes the open dialog with OK and opens a fresh run.
                    "TQAnalysisManager\n" + dump + "e4.json\n" +
                    "TQAnalysisManagement DeactivateAll\n"
                    "@snapshot Top a.png\n" +
                    dump + "e5.json\n" +
                    "TQAnalysisManagement ActivateAll\n"
                    "@snapshot Top b.png\n"
                    "TQAnalysisManagement DeactivateHide\n"
                    "TQAnalysisManagement ActivateShow\n"
                    "@snapshot Top c.png\n"
                    "TQAnalysisManagement DeleteAll\n"
                    "@snapshot Top d.png\n" +
                    dump + "e6.json\n" + "@help TQAnalysisManager\n@help TQAnalysisManagement\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    EXPECT_NE(w.find("TQAnalysisManagement ended: success"), std::string::npos) << w;
    EXPECT_EQ(s.Rows("e0.json"), (std::vector<std::string>{"Curvature_1"})) << w;
    // While the curvature command edits the analysis: its row and its kind's button are refused.
    EXPECT_FALSE(s.Enabled("e1.json", "CreateCurvature"));
    EXPECT_TRUE(s.Enabled("e1.json", "CreateDeviation"));
    EXPECT_FALSE(s.Enabled("e1.json", "EditAnalysis"));
    EXPECT_FALSE(s.Enabled("e1.json", "DeleteAnalysis"));
    EXPECT_FALSE(s.Enabled("e1.json", "DeactivateAnalysis"));
    EXPECT_EQ(s.Rows("e1.json"), (std::vector<std::string>{"Curvature_1*"}));
    // After its OK the row is free again.
    EXPECT_TRUE(s.Enabled("e2.json", "CreateCurvature"));
    EXPECT_TRUE(s.Enabled("e2.json", "EditAnalysis"));
    EXPECT_TRUE(s.Enabled("e2.json", "DeleteAnalysis"));
    // The "New" button started a second curvature analysis.
    EXPECT_EQ(s.Rows("e3.json"), (std::vector<std::string>{"Curvature_1*", "Curvature_2"}));
    EXPECT_EQ(s.Rows("e4.json").size(), 2u);
    EXPECT_EQ(s.Rows("e5.json").size(), 2u);
    EXPECT_FALSE(s.Enabled("e6.json", "EditAnalysis"));
    EXPECT_EQ(s.Rows("e6.json"), std::vector<std::string>{}) << "DeleteAll under the open dialog\n" << w;
    const struct {
        const char* file;
        bool on;
    } pictures[] = {{"a.png", false}, {"b.png", true}, {"c.png", true}, {"d.png", false}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        EXPECT_EQ(s.Comb(p.file, 3, 0), p.on);
        EXPECT_EQ(s.Comb(p.file, 17, 0), p.on);
    }
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
    const std::vector<KAM_TestDump> help = s.Records("help");
    ASSERT_EQ(help.size(), 2u);
    for (const KAM_TestDump& h : help) EXPECT_EQ(h["url"], "mk:@MSITStore:KAM_Plyra_help_.chm::KAM_AnalysisAdmin.htm");
}

TEST(AnalysisManagementSession, TheShadedDeviationNewButtonStartsItsCommand) {
    ManagementSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.Run("TQAnalysisManager\n" + kDlg + "click key:CreateShadedDeviation\n" +
                    "@dlg \"Shaded Deviation Analysis\" click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_NE(s.Window().find("Select objects (surface, polysurface or mesh) for shaded deviation analysis"),
              std::string::npos)
        << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(AnalysisManagementSession, TheDocumentReplacedUnderAnEditingRunAndTheOpenDialog) {
    ManagementSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string dump = "@dump dialog \"Analysis Management\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQCurvatureAnalysis\n"
                    "@pick left\n"
                    "@enter\n"
                    "@dlg \"Curvature Analysis\" click \"Ok\"\n"
                    "TQAnalysisManager\n" +
                    kDlg + "pick " + kList + "0\n" + kDlg + "click \"Edit\"\n" + dump + "o0.json\n" +
                    // The open ends both runs before the old document's objects go.
                    "@open scene.json\n"
                    "TQAnalysisManager\n" +
                    dump + "o1.json\n" + "@snapshot Top a.png\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.Rows("o0.json"), (std::vector<std::string>{"Curvature_1*"}));
    EXPECT_FALSE(s.Enabled("o0.json", "CreateCurvature"));
    EXPECT_EQ(s.Rows("o1.json"), std::vector<std::string>{}) << s.Window();
    EXPECT_TRUE(s.Enabled("o1.json", "CreateCurvature")) << "no command edits an analysis any more";
    EXPECT_FALSE(s.Comb("a.png", 3, 0));
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(AnalysisManagementSession, BesideTheTestPlugInsDeviationADeactivatedCurvatureIsSavedAndRestored) {
    ManagementSession s(true);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string dump = "@dump dialog \"Analysis Management\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQCurvatureAnalysis\n"
                    "@pick left\n"
                    "@enter\n"
                    "@dlg \"Curvature Analysis\" click \"Ok\"\n"
                    "@select plane offset\n"
                    "TestDeviationAnalysis\n"
                    "@dlg \"Deviation test\" set key:DeviationNbOfPoints 40\n"
                    "@dlg \"Deviation test\" click \"Ok\"\n"
                    "TQAnalysisManager\n" +
                    dump + "m0.json\n" + "@snapshot Top a.png\n" + kDlg + "pick " + kList + "0\n" + kDlg +
                    "click \"Deactivate\"\n" + "@snapshot Top b.png\n" +
                    "@save s.k3dm\n"
                    "@open s.k3dm\n"
                    "TestCurvatureState\n"
                    "@snapshot Top c.png\n"
                    "TQAnalysisManager\n" +
                    kDlg + "pick " + kList + "0\n" + dump + "m1.json\n" + kDlg + "click \"Activate\"\n" +
                    "@snapshot Top d.png\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();
    // Each library keeps its own analyses: the dialog lists the main plug-in's curvature only.
    EXPECT_EQ(s.Rows("m0.json"), (std::vector<std::string>{"Curvature_1"})) << w;
    EXPECT_EQ(s.Rows("m1.json"), (std::vector<std::string>{"Curvature_1*"})) << w;
    EXPECT_TRUE(s.Enabled("m1.json", "ActivateAnalysis")) << "restored inactive";
    EXPECT_FALSE(s.Enabled("m1.json", "DeactivateAnalysis"));
    // The deviation analysis came back from the test plug-in's own chunk with its 40 points.
    const auto reopened = w.find("Command: @open s.k3dm");
    ASSERT_NE(reopened, std::string::npos) << w;
    EXPECT_NE(w.find("\"Deviation_1\" temporary 0 active 1 scale 1 graphs 10 teeth 400", reopened), std::string::npos)
        << w;
    // The comb's tooth at parameter 0 runs from (-5, 0) to (5, 0); (-4.5, 0) lies off the planes.
    const struct {
        const char* file;
        bool comb;
    } pictures[] = {{"a.png", true}, {"b.png", false}, {"c.png", false}, {"d.png", true}};
    for (const auto& p : pictures) EXPECT_EQ(s.Comb(p.file, -4.5, 0), p.comb) << p.file;
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
