// The command run in the headless host, driven by script lines: the plug-in's TestOffsetRun opens a
// run over the scene's curves and leaves it open; `@dlg "Offset"` lines press what a user presses,
// host edits reach it through the model events, and TestOffsetState prints what the run holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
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

// The result check of TestCheckedOffsetRun: a limit of 5 asked of the distance, a failed step at 0.
// RunCommand answers success as the run starts; the run's own result comes at OK or Cancel.
TEST(CommandRunSession, OkPrintsTheMissesAndTheRunEndsWithWhatOkMade) {
    struct Case {
        const char* name;
        const char* lines;   // after the run's start
        const char* result;  // the run's, at its end
        const char* printed;
        bool committed;
    };
    const Case cases[] = {
        {"within the limit", "@dlg \"Offset\" set key:Distance 4\n@dlg \"Offset\" click OK\n", "success", nullptr,
         true},
        {"a miss, committed all the same", "@dlg \"Offset\" set key:Distance 7\n@dlg \"Offset\" click OK\n", "success",
         "Offset: distance 7, 5 was asked\n", true},
        {"a miss by a hair", "@dlg \"Offset\" set key:Distance 5.0001\n@dlg \"Offset\" click OK\n", "success",
         "Offset: distance 5.0001, 5 was asked\n", true},
        {"a failed step at OK", "@dlg \"Offset\" set key:Distance 0\n@dlg \"Offset\" click OK\n", "failure",
         "Offset: nothing made, the offset is zero\n", false},
        {"cancel", "@dlg \"Offset\" set key:Distance 7\n@dlg \"Offset\" click Cancel\n", "cancel", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        ASSERT_EQ(s.host.session->Start(), kamhost::kExitOk) << s.Window();
        const std::string script = std::string("@open scene.json\nTestCheckedOffsetRun\n@expect result success\n") +
                                   c.lines + "@expect result " + c.result + "\n@expect undo " +
                                   (c.committed ? "yes" : "no") + "\n";
        EXPECT_EQ(s.Run(script), 0) << s.Window();
        EXPECT_TRUE(s.Printed(std::string("TestCheckedOffsetRun run ended: ") + c.result)) << s.Window();
        if (c.printed) {
            EXPECT_TRUE(s.Printed(c.printed)) << s.Window();
        } else {
            EXPECT_FALSE(s.Printed("Offset:")) << s.Window();
        }
        EXPECT_EQ(s.host.session->Finish(), 0) << s.Window();
    }
}

// An offset of 0 gives the input again, value for value: OK commits nothing and the run ends with
// nothing, not success, with the one line that says so; an offset of 2 after it commits.
TEST(CommandRunSession, OkOnAResultEqualToItsInputCommitsNothing) {
    struct Case {
        const char* name;
        const char* lines;
        const char* result;
        bool committed;
    };
    const Case cases[] = {
        {"offset 0", "@dlg \"Offset\" set key:Distance 0\n@dlg \"Offset\" click OK\n", "nothing", false},
        {"offset 2, then 0",
         "@dlg \"Offset\" set key:Distance 2\n@dlg \"Offset\" set key:Distance 0\n@dlg \"Offset\" click OK\n",
         "nothing", false},
        {"offset 0, then 2",
         "@dlg \"Offset\" set key:Distance 0\n@dlg \"Offset\" set key:Distance 2\n@dlg \"Offset\" click OK\n",
         "success", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        ASSERT_EQ(s.host.session->Start(), kamhost::kExitOk) << s.Window();
        const std::string script = std::string("@open scene.json\nTestOffsetRun\n@expect result success\n") + c.lines +
                                   "@expect result " + c.result + "\n@expect undo " + (c.committed ? "yes" : "no") +
                                   "\n";
        EXPECT_EQ(s.Run(script), 0) << s.Window();
        EXPECT_TRUE(s.Printed(std::string("TestOffsetRun run ended: ") + c.result)) << s.Window();
        EXPECT_EQ(s.Printed(": nothing made\n"), !c.committed) << s.Window();
        EXPECT_EQ(s.host.session->Finish(), 0) << s.Window();
    }
}

// Under --strict a run that ends in failure at its OK stops the run as a failed command line does,
// unless the next line checks the result.
TEST(CommandRunSession, StrictStopsOnARunThatFailsAtOk) {
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked" : "not checked");
        KAM_TestFolder folder;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.strict = true;
        options.plugins = {KAM_COMMAND_RUN_PLUGIN};
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk) << session.CommandWindow();
        const std::string script = std::string("@open scene.json\nTestCheckedOffsetRun\n") +
                                   "@dlg \"Offset\" set key:Distance 0\n@dlg \"Offset\" click OK\n" +
                                   (checked ? "@expect result failure\n" : "") + "TestOffsetState\n";
        const int code = session.RunScriptText(script, "t.kam", kExamples);
        const std::string window = session.CommandWindow();
        EXPECT_EQ(code, checked ? 0 : 1) << window;
        EXPECT_EQ(window.find("offset state none") != std::string::npos, checked) << window;
        EXPECT_EQ(window.find("--strict: TestCheckedOffsetRun run ended with failure") != std::string::npos, !checked)
            << window;
        (void)session.Finish();
    }
}

}  // namespace
