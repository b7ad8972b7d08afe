// TQSurfaceBlend in the host with the main plug-in: a blend of the twisted patches at curvature
// continuity measured by the host's checker, tool drags and menus in the Top view, its undo record
// and file round trip, the one dialog of every run, the sub-dialogs, the settings of the next run,
// the instant analyses, and bad picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/blend/surface_blend/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceBlend.ini";

struct BlendSession : KAM_TestHostSession {
    explicit BlendSession(const std::string& runDir) : KAM_TestHostSession(runDir, {KAM_PLYRA_PLUGIN}) {
        EXPECT_EQ(session->Start(), kamhost::kExitOk) << Window();
    }
    int RunFile(const std::string& name) { return KAM_TestHostSession::RunFile(kScripts, name); }
};

// The first window of a dialog dump whose key (or, without a key, whose text) is name.
KAM_TestDump Widget(const KAM_TestDump& dump, const std::string& name) {
    std::function<KAM_TestDump(const KAM_TestDump&)> find = [&](const KAM_TestDump& n) -> KAM_TestDump {
        if ((n.contains("key") && n["key"] == name) || (!n.contains("key") && n.value("text", "") == name)) return n;
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) {
                const KAM_TestDump found = find(c);
                if (!found.is_null()) return found;
            }
        return KAM_TestDump();
    };
    return find(dump);
}

KAM_TestDump WidgetById(const KAM_TestDump& dump, int id) {
    std::function<KAM_TestDump(const KAM_TestDump&)> find = [&](const KAM_TestDump& n) -> KAM_TestDump {
        if (n.value("id", -1) == id) return n;
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) {
                const KAM_TestDump found = find(c);
                if (!found.is_null()) return found;
            }
        return KAM_TestDump();
    };
    return find(dump);
}

std::string Text(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("text", "?"); }
bool Enabled(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("enabled", false); }
int Checked(const KAM_TestDump& dump, const std::string& name) { return Widget(dump, name).value("checked", -1); }

// The continuity radio buttons of the dialog, first made in the run: side 1 from 10017, side 2 from 10034.
int CheckedContinuity(const KAM_TestDump& dump, int side) {
    for (int v = 0; v < 4; ++v)
        if (WidgetById(dump, (side == 0 ? 10017 : 10034) + v).value("checked", 0) == 1) return v;
    return -1;
}

TEST(SurfaceBlendSession, TheCommandEndToEnd) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_command.kam"), kamhost::kExitOk) << s.Window();
    // Curvature on side 1 through the dialog: one step, the result shown; the seams of the committed
    // surface are measured by the script's checks (G2 on side 1, G1 on side 2).
    const KAM_TestDump g2 = s.Read("g2.json");
    ASSERT_FALSE(g2.is_discarded());
    EXPECT_EQ(CheckedContinuity(g2, 0), 2);
    EXPECT_EQ(CheckedContinuity(g2, 1), 1);
    EXPECT_EQ(Text(g2, "SB_ResultDegree"), "3");
    // OK: one surface in one undo record; undo restores the objects exactly.
    const KAM_TestDump before = s.Read("before.json"), committed = s.Read("committed.json"),
                       undone = s.Read("undone.json");
    ASSERT_FALSE(committed.is_discarded());
    EXPECT_EQ(committed["objects"].size(), 3u);
    EXPECT_EQ(committed["undo_record"], "KAMSurfaceBlend");
    EXPECT_EQ(before["objects"], undone["objects"]);
}

// The coupling points drawn in the Top view on side 1's boundary (y = 0) and side 2's (y = 10) near
// the edge tool.
void CouplingPoints(const KAM_TestDump& draw, bool onSide[2]) {
    onSide[0] = onSide[1] = false;
    for (const KAM_TestDump& c : draw["calls"])
        if (c["view"] == "Top" && c["call"] == "DrawPoint") {
            const double x = c["args"]["point"][0], y = c["args"]["point"][1];
            if (x > 3.0 && x < 5.0 && std::abs(y) < 1e-6) onSide[0] = true;
            if (x > 3.0 && x < 5.0 && std::abs(y - 10.0) < 1e-6) onSide[1] = true;
        }
}

TEST(SurfaceBlendSession, ToolDragsSetTheFactors) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_drag.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(Text(s.Read("g2.json"), "SB_AverageScaleFactorEdge0"), "1.0");
    // The start tool's tip pulled 20 pixels (1 unit) out, then, with Shift, 12 pixels back: the
    // average factor of side 1 follows each release; side 2 stays.
    const double first = std::stod(Text(s.Read("drag1.json"), "SB_AverageScaleFactorEdge0"));
    const double second = std::stod(Text(s.Read("drag2.json"), "SB_AverageScaleFactorEdge0"));
    EXPECT_GT(first, 1.0);
    EXPECT_LT(second, first);
    EXPECT_EQ(Text(s.Read("drag2.json"), "SB_AverageScaleFactorEdge1"), "1.0");
}

TEST(SurfaceBlendSession, CouplingsFromTheToolMenu) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_coupling.kam"), kamhost::kExitOk) << s.Window();
    bool onSide[2];
    CouplingPoints(s.Read("coupled.json"), onSide);
    EXPECT_TRUE(onSide[0] && onSide[1]) << "a point tool on each side's boundary";
    // The hover over the coupling tool's pixel: hot (the hand) while it is there, nothing once all
    // couplings are removed.
    std::vector<bool> hot;
    s.session.reset();  // the transcript is whole once the session ends
    std::ifstream transcript(s.run + "/transcript.jsonl");
    std::string line;
    bool hovering = false;
    while (std::getline(transcript, line)) {
        const KAM_TestDump r = KAM_TestDump::Parse(line);
        if (r.is_discarded()) continue;
        if (r.value("kind", "") == "line") {
            hovering = r.value("text", "") == "@mouse move 487 300";
            if (hovering) hot.push_back(false);
        } else if (hovering && r.value("kind", "") == "cursor" && r.value("cursor", "") == "hand") {
            hot.back() = true;
        }
    }
    ASSERT_EQ(hot.size(), 2u);
    EXPECT_TRUE(hot[0]);
    EXPECT_FALSE(hot[1]);
}

// The objects of a document dump without their selection state.
KAM_TestDump Objects(const KAM_TestDump& doc) {
    KAM_TestDump out = doc["objects"];
    for (KAM_TestDump& o : out) o.erase("selected");
    return out;
}

TEST(SurfaceBlendSession, OneWindowForEveryRun) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_runs.kam"), kamhost::kExitOk) << s.Window();
    // A second start ends the open run with OK and starts nothing; a cancelled third run leaves the
    // objects alone; the menu starts the command in the same window.
    const KAM_TestDump second = s.Read("second.json"), cancelled = s.Read("cancelled.json");
    ASSERT_FALSE(second.is_discarded());
    EXPECT_EQ(second["objects"].size(), 3u);
    EXPECT_EQ(Objects(second), Objects(cancelled));
    const KAM_TestDump menuRun = s.Read("menu_run.json");
    EXPECT_TRUE(menuRun.value("visible", false));
    // The fourth run's menu items keep the ids the dialog registered: the radio item reaches side 1.
    EXPECT_EQ(CheckedContinuity(menuRun, 0), 2);
    EXPECT_NE(s.Window().find("RunScript: ! TQSurfaceBlend"), std::string::npos) << s.Window();
}

TEST(SurfaceBlendSession, CurvatureBlendCommitsOnceAndSurvivesTheFile) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_ok.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump state = s.Read("state1.json");
    EXPECT_EQ(CheckedContinuity(state, 0), 2);
    EXPECT_EQ(CheckedContinuity(state, 1), 2);
    EXPECT_EQ(Text(state, "SB_Segments"), "4");
    EXPECT_TRUE(Enabled(state, "Ok"));
    // One surface committed; saving and opening keep the objects (ids and boxes) and writing the
    // opened document again gives the same file.
    const KAM_TestDump committed = s.Read("committed.json");
    ASSERT_FALSE(committed.is_discarded());
    ASSERT_EQ(committed["objects"].size(), 1u);
    EXPECT_EQ(committed["objects"][0]["geometry"]["type"], "nurbs_surface");
    const KAM_TestDump d1 = s.Read("committed_doc.json"), d2 = s.Read("reopened_doc.json");
    ASSERT_FALSE(d1.is_discarded());
    ASSERT_EQ(d1["objects"].size(), 3u);
    ASSERT_EQ(d2["objects"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d1["objects"][i]["id"], d2["objects"][i]["id"]) << i;
        EXPECT_EQ(d1["objects"][i]["box"], d2["objects"][i]["box"]) << i;
    }
    auto bytes = [&](const std::string& name) {
        std::ifstream in(s.run + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(bytes("blend.k3dm").empty());
    EXPECT_EQ(bytes("blend.k3dm"), bytes("reopened.k3dm"));
    // A cancelled run leaves the objects as they were, and the window hides.
    const KAM_TestDump before = s.Read("before_cancel.json"), after = s.Read("after_cancel.json");
    ASSERT_FALSE(before.is_discarded());
    EXPECT_EQ(before["objects"], after["objects"]);
    EXPECT_FALSE(s.Read("state2.json").value("visible", true));
}

TEST(SurfaceBlendSession, SettingsOfTheNextRun) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    {
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_settings_save.kam"), kamhost::kExitOk) << s.Window();
    }
    {
        // The continuities and segments saved on OK are read.
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_settings.kam"), kamhost::kExitOk) << s.Window();
        const KAM_TestDump state = s.Read("state1.json");
        EXPECT_EQ(CheckedContinuity(state, 0), 2);
        EXPECT_EQ(CheckedContinuity(state, 1), 2);
        EXPECT_EQ(Text(state, "SB_Segments"), "4");
    }
    std::ofstream(run + kSettings, std::ios::binary) << "\x01\x02 garbage [[[ = =\n";
    {
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_settings.kam"), kamhost::kExitOk) << s.Window();
        const KAM_TestDump state = s.Read("state1.json");
        EXPECT_EQ(CheckedContinuity(state, 0), 1);
        EXPECT_EQ(CheckedContinuity(state, 1), 1);
        EXPECT_EQ(Text(state, "SB_Segments"), "1");
    }
}

TEST(SurfaceBlendSession, InstantAnalysesWaitForABlendAndLeaveWithTheRun) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_analyses.kam"), kamhost::kExitOk) << s.Window();
    const KAM_TestDump fresh = s.Read("state1.json"), on = s.Read("state2.json");
    EXPECT_FALSE(Enabled(fresh, "SB_MatchingAnalysisActivityFlag")) << "no blend yet";
    EXPECT_FALSE(Enabled(fresh, "CurvatureShowButton"));
    EXPECT_EQ(Checked(on, "SB_MatchingAnalysisActivityFlag"), 1);
    EXPECT_TRUE(Enabled(on, "SB_MatchingAnalysisOptionsButton"));
    EXPECT_TRUE(Enabled(on, "CurvatureShowButton"));
    // After OK nothing of the run draws any more: no conduit calls in the Top view.
    const KAM_TestDump closed = s.Read("closed.json");
    for (const KAM_TestDump& c : closed["calls"]) EXPECT_TRUE(c["conduit"].is_null()) << c.dump();
}

TEST(SurfaceBlendSession, SubDialogs) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_subdialogs.kam"), kamhost::kExitOk) << s.Window();
    // Side 2's menu entry opens side 2's options only.
    EXPECT_TRUE(s.Read("side2.json").value("visible", false));
    EXPECT_FALSE(s.Read("side1.json").value("visible", true));
    EXPECT_EQ(Text(s.Read("side2.json"), "SMD_NumberOfPointsEdge1"), "100");
    // The curvature options' "Show" and the main "Curvature" box follow each other; clearing it hides
    // that dialog.
    EXPECT_TRUE(s.Read("curvature.json").value("visible", false));
    EXPECT_EQ(Checked(s.Read("curvature_off.json"), "CurvatureActivityFlag"), 0);
    EXPECT_FALSE(s.Read("curvature_hidden.json").value("visible", true));
    // Checking the main box does not open the options; unchecking it hides them when open.
    EXPECT_FALSE(s.Read("curvature_checked.json").value("visible", true));
    EXPECT_EQ(Checked(s.Read("curvature_checked.json"), "CurvatureActivityFlag"), 1);
    EXPECT_TRUE(s.Read("curvature_reopened.json").value("visible", false));
    EXPECT_FALSE(s.Read("curvature_main_off.json").value("visible", true));
    EXPECT_EQ(Checked(s.Read("curvature_main_off.json"), "CurvatureActivityFlag"), 0);
    EXPECT_FALSE(s.Read("side2_hidden.json").value("visible", true));
    // The four "Angle" boxes of the advanced dialog carry the tooltip, no other widget does.
    int angles = 0, others = 0;
    std::function<void(const KAM_TestDump&)> walk = [&](const KAM_TestDump& n) {
        if (n.contains("tip") && n["tip"] == "Requires Surface Edge as Input")
            ++(n["text"] == "Angle" ? angles : others);
        if (n.contains("children"))
            for (const KAM_TestDump& c : n["children"]) walk(c);
    };
    walk(s.Read("advanced.json"));
    EXPECT_EQ(angles, 4);
    EXPECT_EQ(others, 0);
    // The next run: hidden until asked, then its own (saved) values.
    EXPECT_FALSE(s.Read("side2_next.json").value("visible", true));
    const KAM_TestDump shown = s.Read("side2_shown.json");
    EXPECT_TRUE(shown.value("visible", false));
    EXPECT_EQ(Text(shown, "SMD_NumberOfPointsEdge1"), "50");
}

TEST(SurfaceBlendSession, ThePressedEdgeButtonIgnoresAClick) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_latch.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_EQ(Checked(s.Read("pressed.json"), "StartCurvesEdgeSelection0"), 1);
    EXPECT_EQ(Checked(s.Read("clicked.json"), "StartCurvesEdgeSelection0"), 1) << "still pressed";
    EXPECT_FALSE(Enabled(s.Read("clicked.json"), "Ok"));
    // The pick of side 1 went on: both sides picked, Ok on, the button released.
    const KAM_TestDump done = s.Read("done.json");
    EXPECT_EQ(Checked(done, "StartCurvesEdgeSelection0"), 0);
    EXPECT_TRUE(Enabled(done, "Ok"));
    EXPECT_EQ(s.Window().find("Select curves for edge 1: @pick srfB.edge 0"), std::string::npos) << s.Window();
}

// A side of zero length (a curve on one point) gives a blend with a collapsed side: OK refuses it
// with its cause, and the run fails (the script's own expectations); a straight curve there is made.
TEST(SurfaceBlendSession, ABlendWithACollapsedSideIsRefused) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    EXPECT_EQ(s.RunFile("blend_checks.kam"), kamhost::kExitOk) << s.Window();
}

// G3 asked of both sides where one side's cross direction makes a quarter turn along the contact:
// the committed blend says which side misses it.
TEST(SurfaceBlendSession, AMissedCurvatureDerivativeIsSaid) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    EXPECT_EQ(s.RunFile("blend_twisted_g3.kam"), kamhost::kExitOk) << s.Window();
    // The first button the script ticks is side 1's G3 (the printed line shows side 2's).
    EXPECT_EQ(Checked(s.Read("g3.json"), "Flow (G\u00b3)"), 1);
}

TEST(SurfaceBlendSession, BadPicksAndAClosedDocument) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_bad_input.kam"), kamhost::kExitOk) << s.Window();
    // The edge of side 1 cannot be picked again for side 2: Ok and Apply stay off.
    EXPECT_FALSE(Enabled(s.Read("state1.json"), "Ok"));
    EXPECT_FALSE(Enabled(s.Read("state1.json"), "Apply"));
    const KAM_TestDump picked = s.Read("state2.json");
    EXPECT_TRUE(Enabled(picked, "Ok"));
    EXPECT_EQ(Text(picked, "SB_ResultDegree"), "3");
    // Opening another document ends the run with nothing committed and hides the window.
    EXPECT_FALSE(s.Read("state3.json").value("visible", true));
}

}  // namespace
