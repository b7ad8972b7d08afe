// The Surface Blend operator and control in the host, through the test command with the dialog
// double beside the main plug-in: a blend of the twisted patches at curvature continuity measured by
// the host's checker, its undo record, its file round trip, a cancelled run, the settings of the next
// run, and bad picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/blend/surface_blend/scripts";
const std::string kSettings = "/appdata/Norvel/PlyraPlugInForRhino/KAMSurfaceBlend.ini";

struct BlendSession {
    explicit BlendSession(const std::string& run) : run(run) {
        kamhost::Options options;
        options.run_dir = run;
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_PLYRA_PLUGIN, KAM_BLEND_TEST_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
        EXPECT_EQ(session->Start(), kamhost::kExitOk) << session->CommandWindow();
    }
    int RunFile(const std::string& name) {
        std::ifstream in(kScripts + "/" + name);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return session->RunScriptText(text, name, kScripts);
    }
    std::string Window() const { return session->CommandWindow(); }
    bool Printed(const std::string& text) const { return Window().find(text) != std::string::npos; }
    json Read(const std::string& name) const {
        std::ifstream in(run + "/" + name);
        return json::parse(in, nullptr, false);
    }
    std::string run;
    std::unique_ptr<kamhost::Session> session;
};

TEST(SurfaceBlendSession, CurvatureBlendCommitsOnceAndSurvivesTheFile) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_ok.kam"), kamhost::kExitOk) << s.Window();
    EXPECT_TRUE(s.Printed("surface blend state sides 1 1, results 1, continuity 2 2")) << s.Window();
    // One bicubic-across surface committed; saving and opening keep the objects (ids and boxes) and
    // writing the opened document again gives the same file.
    const json committed = s.Read("committed.json");
    ASSERT_FALSE(committed.is_discarded());
    ASSERT_EQ(committed["objects"].size(), 1u);
    EXPECT_EQ(committed["objects"][0]["geometry"]["type"], "nurbs_surface");
    const json d1 = s.Read("committed_doc.json"), d2 = s.Read("reopened_doc.json");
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
    // A cancelled run leaves the objects as they were.
    const json before = s.Read("before_cancel.json"), after = s.Read("after_cancel.json");
    ASSERT_FALSE(before.is_discarded());
    EXPECT_EQ(before["objects"], after["objects"]);
    EXPECT_TRUE(s.Printed("surface blend state none"));
}

TEST(SurfaceBlendSession, SettingsOfTheNextRun) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    {
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_ok.kam"), kamhost::kExitOk) << s.Window();
    }
    {
        // The segments saved on OK are read; the angle tolerance starts again at 180 degrees and the gap
        // tolerance at its default.
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_settings.kam"), kamhost::kExitOk) << s.Window();
        EXPECT_TRUE(s.Printed("continuity 2 2, angle 3.141593, segments 4, gap 0.010000")) << s.Window();
    }
    std::ofstream(run + kSettings, std::ios::binary) << "\x01\x02 garbage [[[ = =\n";
    {
        BlendSession s(run);
        ASSERT_EQ(s.RunFile("blend_settings.kam"), kamhost::kExitOk) << s.Window();
        EXPECT_TRUE(s.Printed("continuity 1 1, angle 3.141593, segments 1, gap 0.010000")) << s.Window();
    }
}

TEST(SurfaceBlendSession, InstantAnalysesFollowTheStepsAndLeaveWithTheRun) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_analyses.kam"), kamhost::kExitOk) << s.Window();
    const std::string w = s.Window();
    // Created for the run with 100 points, no minimum label and a maximum label; nothing computed yet.
    const std::string fresh = "surface blend analyses listed 3, points 100 100, min 0 0, max 1 1, recalculated 0";
    EXPECT_NE(w.find(fresh), std::string::npos) << w;
    // Switched on, all three are computed again after each step.
    const std::size_t first = w.find("max 1 1, recalculated 3\n");
    const std::size_t second = w.find("max 1 1, recalculated 6\n");
    ASSERT_NE(first, std::string::npos) << w;
    ASSERT_NE(second, std::string::npos) << w;
    EXPECT_LT(first, second);
    // OK closes the run: the analyses are announced removed and no longer listed.
    const std::size_t closed = w.find("surface blend analyses listed 0, removed 3\n");
    ASSERT_NE(closed, std::string::npos) << w;
    EXPECT_GT(closed, second) << w;
    // The next run reads the saved point count and labels over its own defaults, and closing it with
    // Cancel takes its three away as well.
    const std::size_t loaded = w.find("listed 3, points 50 100, min 0 1, max 0 1");
    ASSERT_NE(loaded, std::string::npos) << w;
    EXPECT_GT(loaded, closed) << w;
    EXPECT_NE(w.find("surface blend analyses listed 0, removed 6\n"), std::string::npos) << w;
}

TEST(SurfaceBlendSession, BadPicksAndAClosedDocument) {
    KAM_TestFolder folder;
    BlendSession s(folder.Sub("run"));
    ASSERT_EQ(s.RunFile("blend_bad_input.kam"), kamhost::kExitOk) << s.Window();
    // The edge of side 1 cannot be picked again for side 2.
    EXPECT_TRUE(s.Printed("surface blend state sides 1 0, results 0")) << s.Window();
    EXPECT_TRUE(s.Printed("surface blend state sides 1 1, results 1")) << s.Window();
    // Opening another document ends the run with nothing committed.
    EXPECT_TRUE(s.Printed("surface blend state none")) << s.Window();
}

}  // namespace
