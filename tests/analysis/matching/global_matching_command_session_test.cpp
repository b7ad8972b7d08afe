// The global matching command end to end in the headless host with the main plug-in: the dialog's
// Apply returns while the worker pairs, the script's dialog lines are served meanwhile, the phases
// follow in order, a Stop in the edge phase gives the ready state back, the finished status counts
// the defects, the filter and the table follow the settings, a selected row draws its pair in yellow,
// and a document opened or the plug-in unloaded under a run joins the worker first.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"
#include "tests/support/snapshot_image.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/analysis/matching";
const std::string kDlg = "@dlg \"Global Matching Analysis\" ";

void Collect(const KAM_TestDump& window, std::vector<const KAM_TestDump*>& out) {
    out.push_back(&window);
    if (window.contains("children"))
        for (const KAM_TestDump& child : window["children"]) Collect(child, out);
}

struct CommandSession {
    CommandSession() : run(folder.Sub("run")) {
        session = KAM_TestHostSession::NewSession(run, {KAM_PLYRA_PLUGIN}, true);
    }
    int Run(const std::string& script, const std::string& dir = kScenes) {
        return session->RunScriptText(script, "t.kam", dir);
    }
    std::string Window() const { return session->CommandWindow(); }
    KAM_TestDump Dump(const std::string& name = "d.json") {
        if (Run("@dump dialog \"Global Matching Analysis\" " + name + "\n") != kamhost::kExitOk) return KAM_TestDump();
        std::ifstream in(run + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return KAM_TestDump::Parse(s.str());
    }
    // The texts of every window of the dialog.
    std::vector<std::string> Texts(const KAM_TestDump& d) {
        std::vector<const KAM_TestDump*> all;
        if (d.is_object()) Collect(d, all);
        std::vector<std::string> out;
        for (const KAM_TestDump* w : all) out.push_back(w->value("text", ""));
        return out;
    }
    std::string TextStartingWith(const KAM_TestDump& d, const std::string& head) {
        for (const std::string& t : Texts(d))
            if (t.rfind(head, 0) == 0) return t;
        return "";
    }
    const KAM_TestDump* Key(const KAM_TestDump& d, const std::string& key) {
        std::vector<const KAM_TestDump*> all;
        if (d.is_object()) Collect(d, all);
        for (const KAM_TestDump* w : all)
            if (w->value("key", "") == key) return w;
        return nullptr;
    }
    const KAM_TestDump* Text(const KAM_TestDump& d, const std::string& text) {
        std::vector<const KAM_TestDump*> all;
        if (d.is_object()) Collect(d, all);
        for (const KAM_TestDump* w : all)
            if (w->value("text", "") == text) return w;
        return nullptr;
    }
    // Dumps (each line an idle step that serves the worker's posted changes) until the test holds,
    // ten seconds at most; the last dump.
    KAM_TestDump WaitFor(const std::function<bool(const KAM_TestDump&)>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        KAM_TestDump d;
        do {
            d = Dump();
            if (done(d)) return d;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < until);
        return d;
    }
    KAM_TestDump WaitForStatus(const std::string& head) {
        return WaitFor([&](const KAM_TestDump& d) { return !TextStartingWith(d, head).empty(); });
    }
    KAM_TestFolder folder;
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

bool Enabled(const KAM_TestDump* w) { return w && w->value("enabled", false); }

double Number(const KAM_TestDump* w) { return w ? std::stod(w->value("text", "nan")) : std::nan(""); }

using Image = KAM_SnapshotImage;

// The class colours of the defect filter: position RGB(255, 63, 63), tangency RGB(255, 165, 0), and
// white for a pair without defect.
bool PositionColour(const std::array<int, 3>& p) {
    return p[0] > 230 && std::abs(p[1] - 63) < 25 && std::abs(p[2] - 63) < 25;
}
bool TangencyColour(const std::array<int, 3>& p) { return p[0] > 230 && std::abs(p[1] - 165) < 25 && p[2] < 40; }
bool White(const std::array<int, 3>& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }

const char* const kPhases[] = {"Analyzing Surface Neighborhood", "Analyzing Edge Neighborhood",
                               "Removing Surplus Edge Pairs", "Adding Inner Edge Pairs", "Calculating Matching Data"};
int PhaseOf(const std::string& text) {
    for (int i = 0; i < 5; ++i)
        if (text == kPhases[i]) return i;
    return -1;
}

// An n x n grid of unit patches as a scene file in the folder.
std::string WriteGrid(const std::string& dir, int n) {
    std::ostringstream s;
    s << R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "layers": [{"name": "Surfaces"}], "objects": [)";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i || j) s << ",";
            s << R"({"id": "p)" << i << "_" << j << R"(", "layer": "Surfaces", "geometry": {"type": "nurbs_surface",)"
              << R"( "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [[[)" << i << "," << j << ",0],[" << i
              << "," << j + 1 << ",0]],[[" << i + 1 << "," << j << ",0],[" << i + 1 << "," << j + 1 << ",0]]]}}";
        }
    s << "]}";
    std::ofstream(dir + "/grid.json") << s.str();
    return "grid.json";
}

}  // namespace

TEST(GlobalMatchingCommandSession, AnAppliedRunFinishesWithItsDefectsDrawnAndTheStatusFollowsTheSettings) {
    CommandSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(
        s.Run("@open gap_crease_smooth.json\nTQGlobalMatchingAnalysis\n" + kDlg + "check \"All\" on\n" + kDlg +
              "set key:GMD_PositionMin 0.01\n" + kDlg + "check key:GMD_CheckTangent on\n" + kDlg + "click \"Apply\"\n"),
        kamhost::kExitOk)
        << s.Window();
    KAM_TestDump d = s.WaitForStatus("Finished");
    // The raised neighbour's gap of 0.05 is a position defect, the flap's 30 degrees a tangency one,
    // the continuation none.
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / 2 Defects Of 3 Matched Edges");
    EXPECT_FALSE(Enabled(s.Text(d, "Apply"))) << "nothing changed since the run";
    EXPECT_TRUE(Enabled(s.Text(d, "Ok")));
    for (const char* key : {"GMD_ShowDefectivesOnly", "GMD_ShowMatchedEdgePairs", "GMD_ShowMatchedLabels"})
        EXPECT_TRUE(Enabled(s.Key(d, key))) << key;
    EXPECT_FALSE(Enabled(s.Key(d, "GMD_CurvatureMin"))) << "the range of an unchecked order";

    // Each pair drawn along its edge in its class colour, 6 pixels wide: sampled 2 pixels beside the
    // edge (the outlines run on it) and away from the labels at the middles.
    ASSERT_EQ(s.Run("@snapshot Top g.png\n" + kDlg + "check key:GMD_ShowMatchedEdgePairs off\n@snapshot Top h.png\n"),
              kamhost::kExitOk)
        << s.Window();
    {
        Image g(s.run + "/g.png"), h(s.run + "/h.png");
        ASSERT_TRUE(g.data && h.data);
        for (double t : {0.2, 0.8}) {
            SCOPED_TRACE(t);
            EXPECT_TRUE(PositionColour(g.AtWorld(1.0 - 0.1, t))) << "the gap at x = 1";
            EXPECT_TRUE(TangencyColour(g.AtWorld(t, 1.0 - 0.1))) << "the crease at y = 1";
            EXPECT_TRUE(White(g.AtWorld(t, 0.1))) << "the smooth edge at y = 0";
            // Without the matched pairs only their labels are left.
            for (const auto& [x, y] : {std::pair{0.9, t}, {t, 0.9}, {t, 0.1}}) {
                const auto p = h.AtWorld(x, y);
                EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] < 200) << x << " " << y << ": the grey surface";
            }
        }
        EXPECT_FALSE(White(g.AtWorld(0.5, -0.5))) << "inside the continuation";
    }

    // A changed tolerance offers a new run; changed back, the finished status returns.
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_MatchingTol 0.2\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / Parameter Has Changed");
    EXPECT_TRUE(Enabled(s.Text(d, "Apply")));
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_MatchingTol 0.1\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / 2 Defects Of 3 Matched Edges");
    EXPECT_FALSE(Enabled(s.Text(d, "Apply")));

    // The range ends stay ordered by the other end's step: 2 over a maximum of 1 pushes it to 2.01,
    // a maximum of 0.5 under a minimum of 2.01 pulls that to 0.49.
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_PositionMin 2\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_NEAR(Number(s.Key(d, "GMD_PositionMax")), 2.01, 1e-9);
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_PositionMax 0.5\n"), kamhost::kExitOk) << s.Window();
    d = s.Dump();
    EXPECT_NEAR(Number(s.Key(d, "GMD_PositionMin")), 0.49, 1e-9);
    EXPECT_NEAR(Number(s.Key(d, "GMD_PositionMax")), 0.5, 1e-9);

    // A tolerance under the G0 range warns after the apply, one over it with the second text; the run
    // goes on either way.
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_MatchingTol 0.2\n" + kDlg + "click \"Apply\"\n@msgbox ok\n"), kamhost::kExitOk)
        << s.Window();
    EXPECT_NE(s.Window().find("Check Filter Settings: Your Matching Tolerance is smaller than your G0 Range Minimum"),
              std::string::npos)
        << s.Window();
    EXPECT_EQ(s.Window().find("Your Matching Tolerance is bigger"), std::string::npos);
    d = s.WaitForStatus("Finished");
    // With G0 from 0.49 no gap is a defect; the crease still is.
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / 1 Defects Of 3 Matched Edges");
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_PositionMin 0.001\n" + kDlg + "set key:GMD_PositionMax 0.01\n" + kDlg +
                    "set key:GMD_MatchingTol 0.1\n" + kDlg + "click \"Apply\"\n@msgbox ok\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_NE(s.Window().find("Check Filter Settings: Your Matching Tolerance is bigger than your G0 Range Maximum"),
              std::string::npos)
        << s.Window();
    d = s.WaitForStatus("Finished");
    EXPECT_NE(s.TextStartingWith(d, "Finished / "), "") << "the run went on after the warning";
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(GlobalMatchingCommandSession, ApplyReturnsWhileTheWorkerRunsAndAStopInTheEdgePhaseGivesTheReadyStateBack) {
    CommandSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    const std::string grid = WriteGrid(s.run, 24);
    ASSERT_EQ(s.Run("@open " + grid + "\nTQGlobalMatchingAnalysis\n" + kDlg + "check \"All\" on\n" + kDlg +
                        "click \"Apply\"\n",
                    s.run),
              kamhost::kExitOk)
        << s.Window();
    // The dialog's lines are served while the worker runs: everything but the progress is greyed.
    KAM_TestDump d = s.Dump();
    EXPECT_FALSE(Enabled(s.Text(d, "Apply")));
    EXPECT_FALSE(Enabled(s.Text(d, "Ok")));
    EXPECT_FALSE(Enabled(s.Key(d, "GMD_SelectAllOption")));
    EXPECT_FALSE(Enabled(s.Key(d, "GMD_MatchingTol")));
    EXPECT_TRUE(s.TextStartingWith(d, "Finished").empty());
    EXPECT_TRUE(Enabled(s.Text(d, "Stop")));

    // The phases seen come in order; the bar never goes back.
    int phase = -1, position = -1;
    bool ordered = true, monotone = true;
    d = s.WaitFor([&](const KAM_TestDump& now) {
        for (const std::string& t : s.Texts(now)) {
            const int p = PhaseOf(t);
            if (p < 0) continue;
            ordered = ordered && p >= phase;
            phase = p;
        }
        std::vector<const KAM_TestDump*> all;
        Collect(now, all);
        for (const KAM_TestDump* w : all)
            if (w->contains("position") && w->value("class", "") == "msctls_progress32") {
                const int at = (*w)["position"].get<int>();
                monotone = monotone && at >= position;
                position = at;
            }
        return phase >= 1;
    });
    ASSERT_EQ(phase, 1) << "the edge phase, seen before its end";
    ASSERT_EQ(s.Run(kDlg + "click \"Stop\"\n"), kamhost::kExitOk) << s.Window();
    d = s.WaitForStatus("All Surfaces Selected");
    EXPECT_EQ(s.TextStartingWith(d, "All Surfaces"), "All Surfaces Selected; Press \"Apply\" To Start");
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(monotone);
    EXPECT_TRUE(Enabled(s.Text(d, "Apply"))) << "ready again, the selection kept";
    EXPECT_TRUE(Enabled(s.Key(d, "GMD_SelectAllOption")));
    EXPECT_EQ(s.Key(d, "GMD_SelectAllOption")->value("checked", 0), 1);
    EXPECT_FALSE(Enabled(s.Key(d, "GMD_ShowDefectivesOnly"))) << "no results to show";
    // Applied again and left running: the plug-in's unload joins the worker before the objects go.
    ASSERT_EQ(s.Run(kDlg + "click \"Apply\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(GlobalMatchingCommandSession, ADocumentReplacedUnderARunJoinsTheWorkerFirst) {
    CommandSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    const std::string grid = WriteGrid(s.run, 24);
    std::filesystem::copy_file(kScenes + "/gap_crease_smooth.json", s.run + "/gap_crease_smooth.json");
    // The worker is joined before the objects it reads go (a use-after-free otherwise).
    ASSERT_EQ(s.Run("@open " + grid + "\nTQGlobalMatchingAnalysis\n" + kDlg + "check \"All\" on\n" + kDlg +
                        "click \"Apply\"\n@open gap_crease_smooth.json\n@expect objects 4\n",
                    s.run),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(GlobalMatchingCommandSession, PickedSurfacesAndAnEmptyDocumentGiveTheirCounts) {
    CommandSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk);
    // The selection runs from the start; two picked surfaces meet along one edge.
    ASSERT_EQ(s.Run("@open gap_crease_smooth.json\nTQGlobalMatchingAnalysis\n@pick base\n@pick raised\n@enter\n"),
              kamhost::kExitOk)
        << s.Window();
    KAM_TestDump d = s.Dump();
    EXPECT_EQ(s.TextStartingWith(d, "2 Surfaces"), "2 Surfaces Selected; Press \"Apply\" To Start") << s.Window();
    EXPECT_TRUE(Enabled(s.Text(d, "Apply")));
    ASSERT_EQ(s.Run(kDlg + "set key:GMD_PositionMin 0.01\n" + kDlg + "click \"Apply\"\n"), kamhost::kExitOk)
        << s.Window();
    d = s.WaitForStatus("Finished");
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / 1 Defects Of 1 Matched Edges");
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();

    // An empty document with "All": nothing starts, the run is finished at once.
    std::ofstream(s.run + "/empty.json") << R"({"format": "kamscene", "version": 1, "objects": []})";
    ASSERT_EQ(
        s.Run("@open empty.json\nTQGlobalMatchingAnalysis\n" + kDlg + "check \"All\" on\n" + kDlg + "click \"Apply\"\n",
              s.run),
        kamhost::kExitOk)
        << s.Window();
    d = s.Dump();
    EXPECT_EQ(s.TextStartingWith(d, "Finished"), "Finished / 0 Defects Of 0 Matched Edges");
    ASSERT_EQ(s.Run(kDlg + "click \"Ok\"\n"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
