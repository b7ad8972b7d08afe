// The command run in the headless host, driven by script lines: the plug-in's TestOffsetRun opens a
// run over the scene's curves and leaves it open; `@dlg "Offset"` lines press what a user presses,
// host edits reach it through the model events, and TestOffsetState prints what the run holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";

struct RunSession {
    int Run(const std::string& script) { return host.Run(script, kExamples); }
    std::string Window() const { return host.Window(); }
    bool Printed(const std::string& text) const { return host.Printed(text); }
    KAM_TestFolder folder;
    KAM_TestHostSession host{folder.Sub("run"), {KAM_COMMAND_RUN_PLUGIN}};
};

TEST(CommandRunSession, ScriptedStepsUndoRedoAndOkEndInOneUndoRecord) {
    RunSession s;
    ASSERT_EQ(s.host.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TestOffsetRun\n"
                    "TestOffsetState\n"
                    "@dlg \"Offset\" set key:Distance 2\n"
                    "TestOffsetState\n"
                    "@dlg \"Offset\" set key:Distance 3\n"
                    "@dlg \"Offset\" click Undo\n"
                    "@dlg \"Offset\" set key:Distance 4\n"
                    "TestOffsetState\n"
                    "@dlg \"Offset\" click OK\n"
                    "TestOffsetState\n"
                    "@expect undo yes\n"),
              0)
        << s.Window();
    EXPECT_TRUE(s.Printed("offset run 1 started")) << s.Window();
    EXPECT_TRUE(s.Printed("offset state run 1, transactions 1, current 0 \"Initial\", Res_1 0, undo off, redo off"))
        << s.Window();
    EXPECT_TRUE(
        s.Printed("offset state run 1, transactions 2, current 1 \"Distance\", Res_1 2, undo on, redo off, steps 0"))
        << s.Window();
    // The change after the undo dropped the redo tail.
    EXPECT_TRUE(s.Printed("transactions 3, current 2 \"Distance\", Res_1 2, undo on, redo off, steps 000"))
        << s.Window();
    EXPECT_TRUE(s.Printed("offset state none, steps 0001, registered 0")) << s.Window();
    EXPECT_EQ(s.host.session->Finish(), 0) << s.Window();
}

TEST(CommandRunSession, AHostMoveOfTheInputReRunsTheOpenCommand) {
    RunSession s;
    ASSERT_EQ(s.host.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TestOffsetRun\n"
                    "@dlg \"Offset\" set key:Distance 2\n"
                    "@dlg \"Offset\" set key:Distance 3\n"
                    "@move arc 0,0,1\n"
                    "TestOffsetState\n"
                    "@dlg \"Offset\" click Undo\n"
                    "TestOffsetState\n"
                    "TestOffsetRun\n"
                    "TestOffsetState\n"),
              0)
        << s.Window();
    EXPECT_TRUE(
        s.Printed("offset state run 1, transactions 2, current 1 \"Distance\", Res_1 2, undo on, redo off, steps 005"))
        << s.Window();
    EXPECT_TRUE(s.Printed("transactions 2, current 0 \"Initial\", Res_1 0, undo off, redo on")) << s.Window();
    // A second start of the kind finished the open run with OK and started nothing.
    EXPECT_TRUE(s.Printed("offset run -1 refused")) << s.Window();
    EXPECT_TRUE(s.Printed("offset state none, steps 0051, registered 0")) << s.Window();
    EXPECT_EQ(s.host.session->Finish(), 0) << s.Window();
}

TEST(CommandRunSession, TheHostSidesShowTheResultsAndFollowTheDisplayOptions) {
    RunSession s;
    ASSERT_EQ(s.host.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TestHostOffsetRun\n"
                    "@dlg \"Offset\" set key:Distance 2\n"
                    "TestOffsetState\n"
                    "TestCurveControlPoints\n"
                    "TestCurveControlPoints\n"
                    "TestOffsetState\n"
                    "@dlg \"Offset\" click Cancel\n"),
              0)
        << s.Window();
    // The control asks for control points; the options, once loaded and switched off, take them away.
    const std::string window = s.Window();
    const size_t first = window.find("offset shown 2, control points 2");
    ASSERT_NE(first, std::string::npos) << window;
    EXPECT_NE(window.find("offset shown 2, control points 0", first), std::string::npos) << window;
    EXPECT_EQ(s.host.session->Finish(), 0) << s.Window();
}

}  // namespace
