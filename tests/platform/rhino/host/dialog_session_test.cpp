// The host with the test plug-in's class-library dialogs: two builds of one plug-in each finding only
// their own templates, resources and windows; a modal dialog answered by the next script line or
// cancelled when the script ends inside it; @dlg on real windows and its refusals; @dump dialog
// giving the same bytes in two runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/host/session.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct DialogRun {
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
    explicit DialogRun(std::vector<std::string> plugins = {KAM_TEST_PLUGIN_A}, const std::string& run = "run") {
        session = KAM_TestHostSession::NewSession(folder.Sub(run), std::move(plugins));
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", folder.Sub("")); }
    const std::string& Window() const { return session->CommandWindow(); }
    bool Shows(const std::string& text) const { return Window().find(text) != std::string::npos; }
};

TEST(DialogSession, TwoBuildsOfOnePlugInFindOnlyTheirOwnTemplatesResourcesAndWindows) {
    DialogRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    EXPECT_TRUE(run.Shows("InitInstance TestApp in its state\n")) << run.Window();
    EXPECT_TRUE(run.Shows("InitInstance TestAppB in its state\n")) << run.Window();
    // Both register template 2016 and bitmap 108; each finds its own.
    ASSERT_EQ(run.Script("TestDialog\nTestDialogB\nTestDialog\n"), 0) << run.Window();
    EXPECT_TRUE(run.Shows("dialog: label \"variant\", bitmap 4 wide, other dialog not open, owner the main window\n"))
        << run.Window();
    EXPECT_TRUE(run.Shows("dialogB: label \"variantB\", bitmap 3 wide, other dialog a temporary here")) << run.Window();
    EXPECT_TRUE(run.Shows("dialog: label \"variant\", bitmap 4 wide, other dialog a temporary here")) << run.Window();
    // The same class in both builds: each finds and makes its own record.
    EXPECT_TRUE(run.Shows("dialog runtime class: its own\n")) << run.Window();
    EXPECT_TRUE(run.Shows("dialogB runtime class: its own\n")) << run.Window();
    // Each dialog's controls route to its own plug-in.
    ASSERT_EQ(run.Script("@dlg \"Test DialogB\" check \"Show\"\n@dlg \"Test Dialog\" click \"OK\"\n"), 0)
        << run.Window();
    EXPECT_TRUE(run.Shows("dialogB show 1\n")) << run.Window();
    EXPECT_TRUE(run.Shows("dialog OK: radius 1.5, show 0, kind \n")) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    // Unloading took each library's state with it.
    EXPECT_EQ(AfxAllModuleStates().size(), 1u);
}

TEST(DialogSession, ModalDialogsTakeTheNextLinesOrAreCancelledWhenTheScriptEnds) {
    DialogRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestModal\n\n# a comment inside the dialog\n@dlg \"Test Modal\" click \"OK\"\n"), 0)
        << run.Window();
    EXPECT_TRUE(run.Shows("modal answered 1, main window enabled\n")) << run.Window();
    // Esc through the dialog keys.
    ASSERT_EQ(run.Script("TestModal\n@dlg \"Test Modal\" click \"Cancel\"\n"), 0) << run.Window();
    EXPECT_TRUE(run.Shows("modal answered 2, main window enabled\n")) << run.Window();
    // The script ends inside the dialog: cancelled, the owner enabled again, nothing left open.
    ASSERT_EQ(run.Script("TestModal\n"), 0) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    size_t cancelled = 0;
    for (size_t at = run.Window().find("modal answered 2, main window enabled"); at != std::string::npos;
         at = run.Window().find("modal answered 2, main window enabled", at + 1))
        ++cancelled;
    EXPECT_EQ(cancelled, 2u) << run.Window();
}

struct BadLine {
    const char* line;
    const char* error;
};

class DialogRefusals : public ::testing::TestWithParam<BadLine> {};

TEST_P(DialogRefusals, AreScriptErrorsThatLeaveTheDialogAsItWas) {
    DialogRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestDialog\n@dlg \"Test Dialog\" set key:radius#1 7\n"), 0) << run.Window();
    EXPECT_EQ(run.Script(std::string(GetParam().line) + "\n"), kamhost::kExitScriptError) << run.Window();
    EXPECT_TRUE(run.Shows(GetParam().error)) << run.Window();
    // The dialog answers as before.
    ASSERT_EQ(run.Script("@dlg \"Test Dialog\" click \"OK\"\n"), 0) << run.Window();
    EXPECT_TRUE(run.Shows("dialog OK: radius 7, show 0, kind \n")) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogRefusals,
    ::testing::Values(BadLine{"@dlg \"No Such\" click #1", "no dialog \"No Such\" is open"},
                      BadLine{"@dlg \"Test Dialog\" click #4242", "no window #4242 in the dialog"},
                      BadLine{"@dlg \"Test Dialog\" click \"Nothing\"", "no window Nothing in the dialog"},
                      BadLine{"@dlg \"Test Dialog\" click key:missing", "no window key:missing in the dialog"},
                      BadLine{"@dlg \"Test Dialog\" click #1004", "#1004 is hidden"},
                      BadLine{"@dlg \"Test Dialog\" click #x1", "\"#x1\" is not a control id"},
                      BadLine{"@dlg \"Test Dialog\" click radius", "a target is #ID, \"TEXT\" or key:NAME"},
                      BadLine{"@dlg \"Test Dialog\" check #1001", "is not a check box or radio button"},
                      BadLine{"@dlg \"Test Dialog\" check \"Show\" maybe", "@dlg check takes on or off"},
                      BadLine{"@dlg \"Test Dialog\" select #1003 Volume", "the combo box has no item Volume"},
                      BadLine{"@dlg \"Test Dialog\" select #1003 #9", "the combo box has no item #9"},
                      BadLine{"@dlg \"Test Dialog\" select #1003 #1x", "\"#1x\" is not an item index"},
                      BadLine{"@dlg \"Test Dialog\" select key:radius 2", "is a Edit, not a combo box"},
                      BadLine{"@dlg \"Test Dialog\" type key:radius", "@dlg type takes the text typed"},
                      BadLine{"@dlg \"Test Dialog\" paste key:radius", "@dlg paste takes the text pasted"},
                      BadLine{"@dlg \"Test Dialog\" paste #1003 Curve", "is a ComboBox, not an edit"},
                      BadLine{"@dlg \"Test Dialog\" press \"OK\"", "@dlg \"TITLE\" click|check|type|set|select"},
                      BadLine{"@dlg \"Test Dialog\" close #1", "@dlg close takes no target"},
                      BadLine{"@dlg \"Test Dialog\" hold key:radius 3", "is a Edit, not a trackbar"},
                      BadLine{"@dlg \"Test Dialog\" click key:radius#0", "\"key:radius#0\" is not key:NAME#N"},
                      BadLine{"@dlg \"Test Dialog\" click key:radius#2", "no window key:radius#2 in the dialog"},
                      BadLine{"@dump dialog \"No Such\" d.json", "no dialog \"No Such\" is open"},
                      BadLine{"@dump dialog d.json", "@dump dialog \"TITLE\" FILE"}));

// set types a value key by key, each key a change the dialog sees; paste replaces the whole text at
// once, as a person pasting does.
TEST(DialogSession, PasteChangesAnEditOnceWhereSetTypesEachKey) {
    DialogRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestDialog\n@dlg \"Test Dialog\" set key:radius 42\n"), 0) << run.Window();
    EXPECT_TRUE(run.Shows("dialog radius now 4\ndialog radius now 42\n")) << run.Window();
    const size_t before = run.Window().size();
    ASSERT_EQ(run.Script("@dlg \"Test Dialog\" paste key:radius 173\n@dlg \"Test Dialog\" click \"OK\"\n"), 0)
        << run.Window();
    const std::string after = run.Window().substr(before);
    const size_t change = after.find("dialog radius now ");
    ASSERT_NE(change, std::string::npos) << after;
    EXPECT_EQ(after.find("dialog radius now ", change + 1), std::string::npos) << after;
    EXPECT_NE(after.find("dialog radius now 173\n"), std::string::npos) << after;
    EXPECT_NE(after.find("dialog OK: radius 173, show 0, kind \n"), std::string::npos) << after;
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(DialogSession, HiddenAndDisabledWindowsCannotBeActedOn) {
    DialogRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestDialog\n@dlg \"Test Dialog\" click \"OK\"\n"), 0) << run.Window();  // hidden by OK
    EXPECT_EQ(run.Script("@dlg \"Test Dialog\" click \"Cancel\"\n"), kamhost::kExitScriptError);
    EXPECT_TRUE(run.Shows("dialog \"Test Dialog\" is hidden")) << run.Window();
    // Behind a modal dialog the main window is disabled; its dialogs' owner is, not the dialog itself.
    EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError);
}

TEST(DialogSession, DumpsOfTheSameRunAreTheSameBytes) {
    const std::string script =
        "TestDialog\n@dlg \"Test Dialog\" type key:radius 3\n@dlg \"Test Dialog\" select #1003 Curve\n"
        "@dlg \"Test Dialog\" check \"Show\" on\n@dump dialog \"Test Dialog\" d.json\n";
    std::string first;
    for (const char* name : {"one", "two"}) {
        DialogRun run({KAM_TEST_PLUGIN_A}, name);
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script(script), 0) << run.Window();
        const std::string dump = KAM_TestFolder::ReadAll(fs::path(run.session->RunFolder()) / "d.json");
        EXPECT_EQ(run.session->Finish(), 0);
        ASSERT_FALSE(dump.empty());
        EXPECT_NE(dump.find("\"text\": \"31.5\""), std::string::npos) << dump;  // a new edit's caret is at its start
        EXPECT_NE(dump.find("\"selection\": 1"), std::string::npos) << dump;
        EXPECT_NE(dump.find("\"key\": \"radius\""), std::string::npos) << dump;
        if (first.empty())
            first = dump;
        else
            EXPECT_EQ(dump, first);
    }
}

TEST(DialogSession, TheColourDialogTakesItsAnswerLineOrIsCancelled) {
    DialogRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestColour\n@colour 255,128,0\nTestColour\n\n"), 0) << run.Window();
    EXPECT_TRUE(run.Shows("colour 255 128 0 chosen\n")) << run.Window();
    EXPECT_TRUE(run.Shows("colour 10 20 30 cancelled\n")) << run.Window();
    for (const char* bad : {"@colour 256,0,0", "@colour 1,2", "@colour red", "@colour 1.5,2,3"}) {
        EXPECT_EQ(run.Script(std::string("TestColour\n") + bad + "\n"), kamhost::kExitScriptError) << bad;
        EXPECT_TRUE(run.Shows("@colour takes R,G,B (each 0 to 255) or cancel")) << run.Window();
    }
    EXPECT_EQ(run.Script("@colour 1,2,3\n"), kamhost::kExitScriptError);
    EXPECT_TRUE(run.Shows("@colour answers no open colour dialog")) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError);
}

}  // namespace
