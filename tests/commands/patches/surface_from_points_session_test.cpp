// Surface from Points in the host with the main plug-in: four typed corners, a degree changed in the
// dialog, a corner tool dragged in the Top view and OK give one patch of one span of the chosen
// degrees whose corners are the typed ones with the dragged one moved; it survives a save and an
// open, and every computation runs under the wait cursor, the arrow back after it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/scene_nurbs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace scene_nurbs;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/patches/scripts";

// The enabled state of the first widget of that text in a `@dump dialog` tree.
bool Enabled(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text) return w.value("enabled", false);
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (Enabled(c, text)) return true;
    return false;
}

std::string Text(const KAM_TestDump& dump, const std::string& key) {
    const KAM_TestDump* w = Widget(dump, key);
    return w ? w->value("text", std::string()) : std::string();
}

class SurfaceFromPointsSession : public ::testing::Test {
protected:
    void SetUp() override {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN});
        ASSERT_EQ(session->Start(), kamhost::kExitOk) << session->CommandWindow();
    }
    KAM_TestDump Read(const std::string& name) const { return ReadJson(folder.Sub("run") + "/" + name); }
    std::string Window() const { return session->CommandWindow(); }

    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

TEST_F(SurfaceFromPointsSession, TypedCornersDegreeAndDragGiveOnePatchThatSurvivesTheFile) {
    ASSERT_EQ(session->RunScriptFile(kScripts + "/surface_from_points.kam"), kamhost::kExitOk) << Window();
    const KAM_TestDump picked = Read("picked.json");
    EXPECT_TRUE(Enabled(picked, "Ok")) << "four points make the step possible";
    EXPECT_EQ(Text(Read("degree.json"), "P4P_DegreeU"), "5");
    const KAM_TestDump* base = Widget(picked, "P4P_UseProjectionBase");
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->value("enabled", true)) << "no projection base is set";
    // The degree is a setting of "KAMSurfaceFromPoints": the next run starts with it.
    EXPECT_EQ(Text(Read("second_run.json"), "P4P_DegreeU"), "5");
    const KAM_TestDump patch = Read("patch.json");
    ASSERT_TRUE(Object(patch, "new1")) << Window();
    const Surface s(*Object(patch, "new1"));
    // One span of degrees (5, 3).
    EXPECT_EQ(s.du, 5);
    EXPECT_EQ(s.dv, 3);
    ASSERT_EQ(s.rows.size(), 6u);
    EXPECT_EQ(s.rows[0].size(), 4u);
    // The corners in picking order; the third dragged from (10, 10) by the drag's moves after the
    // first (the tool takes its grab offset at the first move): 20 and -10 pixels, (1, 0.5).
    const V3 corners[4] = {{0, 0, 0}, {10, 0, 0}, {11, 10.5, 0}, {0, 10, 0}};
    const V3 at[4] = {s.AtF(0, 0), s.AtF(1, 0), s.AtF(1, 1), s.AtF(0, 1)};
    for (int i = 0; i < 4; ++i) EXPECT_LT(Norm(at[i] - corners[i]), 1e-9) << "corner " << i;
    // A bilinear patch raised in degree: every point is the bilinear blend of the corners.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double u = i / 10.0, v = j / 10.0;
            const V3 b = ((1 - u) * (1 - v)) * corners[0] + (u * (1 - v)) * corners[1] + (u * v) * corners[2] +
                         ((1 - u) * v) * corners[3];
            EXPECT_LT(Norm(s.AtF(u, v) - b), 1e-9) << u << " " << v;
        }
    const KAM_TestDump committed = Read("committed_doc.json"), reopened = Read("reopened_doc.json");
    ASSERT_FALSE(reopened.is_discarded());
    ASSERT_EQ(committed["objects"].size(), 1u);
    EXPECT_EQ(committed["objects"][0]["box"], reopened["objects"][0]["box"]);

    // Each computation: the wait cursor, then the arrow before anything else is set.
    session.reset();  // the transcript is whole once the session ends
    std::ifstream transcript(folder.Sub("run") + "/transcript.jsonl");
    std::string line, last;
    int waits = 0;
    while (std::getline(transcript, line)) {
        const KAM_TestDump r = KAM_TestDump::Parse(line);
        if (r.is_discarded() || r.value("kind", "") != "cursor") continue;
        const std::string c = r.value("cursor", "");
        if (last == "wait") EXPECT_EQ(c, "arrow");
        if (c == "wait") ++waits;
        last = c;
    }
    // The picked corners, the degree, the drag's release and OK; none for the moves without Shift.
    EXPECT_EQ(waits, 4);
    EXPECT_NE(last, "wait");
}

// The computations (wait cursors) of each script line, by its text.
std::map<std::string, int> WaitsByLine(const std::string& transcriptPath) {
    std::ifstream transcript(transcriptPath);
    std::map<std::string, int> waits;
    std::string line, current;
    while (std::getline(transcript, line)) {
        const KAM_TestDump r = KAM_TestDump::Parse(line);
        if (r.is_discarded()) continue;
        if (r.value("kind", "") == "line") current = r.value("text", "");
        if (r.value("kind", "") == "cursor" && r.value("cursor", "") == "wait") ++waits[current];
    }
    return waits;
}

TEST_F(SurfaceFromPointsSession, ShiftDragsComputeAtEveryMoveAndAnOpenEndsTheRun) {
    ASSERT_EQ(session->RunScriptFile(kScripts + "/surface_from_points_edits.kam"), kamhost::kExitOk) << Window();
    // The second run's patch is the square's, whatever the first run's tools did.
    const KAM_TestDump second = Read("second.json");
    ASSERT_TRUE(Object(second, "new1")) << Window();
    const Surface s(*Object(second, "new1"));
    EXPECT_EQ(s.du, 3);
    EXPECT_EQ(s.dv, 6) << "from the tool's menu";
    EXPECT_LT(Norm(s.AtF(1, 1) - V3{10, 10, 0}), 1e-12);
    EXPECT_LT(Norm(s.AtF(0, 0) - V3{0, 0, 0}), 1e-12);
    EXPECT_FALSE(Enabled(Read("three.json"), "Ok")) << "three points";
    session.reset();
    std::map<std::string, int> waits = WaitsByLine(folder.Sub("run") + "/transcript.jsonl");
    // The drag with Shift: three moves and the release (the first move may only take the grab);
    // the interrupted drag computes at its release alone.
    EXPECT_GE(waits["@drag 0:600,100 10:620,90 20:640,80 30:660,70"], 3);
    EXPECT_EQ(waits["@mouse move 420 300"] + waits["@key press escape"] + waits["@mouse move 440 300"], 0);
    EXPECT_EQ(waits["@mouse up 440 300"], 1);
    EXPECT_EQ(waits["@enter"], 0) << "three points compute nothing";
}

TEST_F(SurfaceFromPointsSession, AnOpenDuringThePointPickIsAScriptError) {
    EXPECT_EQ(session->RunScriptText("TQSurfaceFromPoints\n0,0,0\n@open empty_scene.json\n", "t.kam", kScripts),
              kamhost::kExitScriptError);
    EXPECT_NE(Window().find("@open cannot replace the document while a command runs"), std::string::npos) << Window();
}

// Degrees outside what the patch maker takes, from a hand-edited settings file: the run makes no
// patch and OK commits nothing.
TEST(SurfaceFromPointsSettings, DegreesOutOfRangeFromTheSettingsFileMakeNoPatch) {
    KAM_TestFolder folder;
    const std::string settings = folder.Sub("run") + "/appdata/Norvel/PlyraPlugInForRhino";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/KAMSurfaceFromPoints.ini") << "[settings]\nP4P_DegreeU=40\nP4P_DegreeV=0\n";
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.gl = false;
    options.plugins = {KAM_PLYRA_PLUGIN};
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
    ASSERT_EQ(session.RunScriptText("TQSurfaceFromPoints\n0,0,0\n10,0,0\n10,10,0\n0,10,0\n"
                                    "@dump dialog \"Surface from Points\" bad.json\n"
                                    "@dlg \"Surface from Points\" click \"Ok\"\n@expect objects 0\n",
                                    "t.kam", kScripts),
              kamhost::kExitOk)
        << session.CommandWindow();
    const KAM_TestDump bad = ReadJson(folder.Sub("run") + "/bad.json");
    EXPECT_EQ(Text(bad, "P4P_DegreeU"), "40") << "the file's value reached the run";
}

}  // namespace

// Four collinear corners and four equal ones give patches of zero area: OK refuses each (the script
// checks the results, the line and that nothing was added).
TEST_F(SurfaceFromPointsSession, ZeroAreaPatchesAreRefused) {
    EXPECT_EQ(session->RunScriptFile(kScripts + "/sfp_degenerate.kam"), kamhost::kExitOk) << Window();
}
