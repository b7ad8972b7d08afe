// The command dialog in the headless host, end to end: the test plug-in's TestDialogRun shows a real
// dialog from the module's templates with widgets bound by key; `@dlg` lines act on its windows,
// `@dump dialog` writes them, and TestDialogState prints what the run's parameters and steps hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

struct DialogSession : KAM_TestHostSession {
    explicit DialogSession(const std::string& runDir) : KAM_TestHostSession(runDir, {KAM_UI_DIALOG_PLUGIN}) {}
};

// The child of the dump with the text, or else the n-th (from 1) of the key; null when none.
const KAM_TestDump* Child(const KAM_TestDump& dialog, const std::string& text, int nth = 0) {
    int seen = 0;
    for (const KAM_TestDump& c : dialog["children"]) {
        if (nth == 0 && c["text"] == text) return &c;
        if (nth > 0 && c.contains("key") && c["key"] == text && ++seen == nth) return &c;
    }
    return nullptr;
}

int Top(const KAM_TestDump& c) { return c["rect"][1].get<int>(); }
int Bottom(const KAM_TestDump& c) { return c["rect"][3].get<int>(); }
int Left(const KAM_TestDump& c) { return c["rect"][0].get<int>(); }
int Right(const KAM_TestDump& c) { return c["rect"][2].get<int>(); }

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const char kSettings[] = "/appdata/Norvel/PlyraPlugInForRhino/DialogTest.ini";
const char kProfile[] = "/appdata/KamDialogTest.ini";

TEST(CommandDialogSession, HeaderColumnByFlags) {
    struct Case {
        int flags;
        bool header;
        int gap;  // between the Undo/Redo row and the picture
    } cases[] = {{30, true, 4}, {62, true, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        KAM_TestFolder folder;
        DialogSession s(folder.Sub("run"));
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        const std::string title = "Header " + std::to_string(c.flags);
        ASSERT_EQ(s.Run("TestDialogHeader" + std::to_string(c.flags) + "\n@dump dialog \"" + title + "\" d.json\n"), 0)
            << s.Window();
        const KAM_TestDump d = s.Read("d.json");
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["close"], true);
        if (!c.header) {
            EXPECT_FALSE(d.contains("children")) << "no header column and no separator";
            EXPECT_EQ(s.session->Finish(), 0) << s.Window();
            continue;
        }
        // Creation order: separator, Undo, Redo, picture, Apply, Cancel, Ok.
        const KAM_TestDump& kids = d["children"];
        ASSERT_EQ(kids.size(), 7u) << d.dump(1);
        const KAM_TestDump &separator = kids[0], &undo = kids[1], &redo = kids[2], &picture = kids[3];
        const KAM_TestDump *apply = Child(d, "Apply"), *cancel = Child(d, "Cancel"), *ok = Child(d, "Ok");
        ASSERT_TRUE(apply && cancel && ok);
        EXPECT_EQ((*cancel)["id"], 2);
        EXPECT_EQ((*ok)["id"], 1);
        EXPECT_EQ(undo["tip"], "Undo");
        EXPECT_EQ(redo["tip"], "Redo");
        EXPECT_EQ(undo["enabled"], true) << "no control attached: nothing disabled them";
        EXPECT_EQ(Top(undo), Top(redo)) << "side by side";
        EXPECT_EQ(Right(undo), Left(redo));
        EXPECT_EQ(Top(picture) - Bottom(undo), c.gap);
        EXPECT_EQ(Right(picture) - Left(picture), 66);
        EXPECT_GT(Top(*apply), Bottom(picture) + 20) << "free space above Apply";
        EXPECT_EQ(Bottom(*apply), Top(*cancel));
        EXPECT_EQ(Bottom(*cancel), Top(*ok));
        EXPECT_EQ(Bottom(*ok), d["rect"][3].get<int>() - d["rect"][1].get<int>() - 6)
            << "at the bottom, inside both borders";
        EXPECT_LT(Right(separator), Left(undo)) << "the line stands left of the column";
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
}

TEST(CommandDialogSession, AnEditWritesItsParameterOnceAndTheOtherWidgetsOfItsKeyFollow) {
    KAM_TestFolder folder;
    DialogSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dump dialog \"Dialog Test\" shown.json\n"
                    "@dlg \"Dialog Test\" set key:Distance#1 5\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" typed.json\n"
                    "@dlg \"Dialog Test\" type key:Distance#1 x\n"
                    "@dlg \"Dialog Test\" set key:Distance#2 1\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" spun.json\n"),
              0)
        << s.Window();
    const KAM_TestDump shown = s.Read("shown.json"), typed = s.Read("typed.json"), spun = s.Read("spun.json");
    // Bound by key: the edit, the spinner and the slider show Distance, the others their own.
    ASSERT_TRUE(Child(shown, "Distance", 3) && Child(shown, "Flag", 1) && Child(shown, "Kind", 1));
    EXPECT_EQ((*Child(shown, "Distance", 1))["text"], "2.0");
    EXPECT_EQ((*Child(shown, "Distance", 3))["position"], 200) << "2 of 0 to 10 on 1000 positions";
    EXPECT_EQ((*Child(shown, "Flag", 1))["checked"], 1);
    EXPECT_EQ((*Child(shown, "Two"))["checked"], 1);
    EXPECT_EQ((*Child(shown, "Kind", 1))["selection"], 1);
    EXPECT_EQ(shown["close"], true);
    EXPECT_EQ((*Child(shown, "Distance", 1))["class"], "Edit");
    // Undo and Redo start disabled; the picture is shown.
    EXPECT_EQ(shown["children"][1]["enabled"], false);
    EXPECT_EQ(shown["children"][2]["enabled"], false);

    EXPECT_TRUE(s.Printed("Distance 5, Flag 1, Mode 2, Kind 1, writes 1 0 0 0, transactions 2, steps 0, forced 0\n"))
        << s.Window();
    EXPECT_EQ((*Child(typed, "Distance", 3))["position"], 500);
    EXPECT_EQ(typed["children"][1]["enabled"], true) << "a step done: Undo enabled";
    // The x was filtered; the spinner's step of 0.5 (the range's step) went through the edit.
    EXPECT_TRUE(
        s.Printed("Distance 5.5, Flag 1, Mode 2, Kind 1, writes 2 0 0 0, transactions 3, steps 00, forced 00\n"))
        << s.Window();
    EXPECT_EQ((*Child(spun, "Distance", 1))["text"], "5.5");
    EXPECT_EQ((*Child(spun, "Distance", 3))["position"], 550);
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// A click on Apply takes the focus from the edit first, as a real button's press does, so that the
// edit's check on leaving runs before the click: the value applied is the one the edit then shows.
TEST(CommandDialogSession, ApplyingAfterABadEntryAppliesTheValueTheEditShows) {
    struct Case {
        const char* typed;
        const char* shown;    // while typing, before Apply
        const char* state;    // after Apply
        const char* applied;  // the edit's text after Apply
    } cases[] = {
        {"12", "1", "Distance 1, ", "1.0"},    // the 2 would leave the range: not taken, the 1 stays in force
        {"5e-1", "5-1", "Distance 5, ", "5"},  // no exponent; "5-1" is no number: the 5 in force comes back
        {"7", "7", "Distance 7, ", "7.0"},     // valid: shown canonically, applied as shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KAM_TestFolder folder;
        DialogSession s(folder.Sub("run"));
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        ASSERT_EQ(s.Run(std::string("TestDialogRun\n"
                                    "@dlg \"Dialog Test\" set key:Distance#1 ") +
                        c.typed +
                        "\n"
                        "@dump dialog \"Dialog Test\" typed.json\n"
                        "@dlg \"Dialog Test\" click \"Apply\"\n"
                        "TestDialogState\n"
                        "@dump dialog \"Dialog Test\" applied.json\n"),
                  0)
            << s.Window();
        EXPECT_EQ((*Child(s.Read("typed.json"), "Distance", 1))["text"], c.shown);
        const KAM_TestDump applied = s.Read("applied.json");
        EXPECT_EQ((*Child(applied, "Distance", 1))["text"], c.applied);
        EXPECT_TRUE(s.Printed(std::string("dialog state run 1, ") + c.state)) << s.Window();
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
}

TEST(CommandDialogSession, ASliderDragIsOneDynamicRunOfOneTransactionWhateverTheEditOfItsKeyShows) {
    KAM_TestFolder folder;
    DialogSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#3 300\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" d.json\n"
                    "@dlg \"Dialog Test\" hold key:Distance#3 400\n"
                    "@dlg \"Dialog Test\" hold key:Distance#3 600\n"
                    "@dlg \"Dialog Test\" release key:Distance#3\n"
                    "TestDialogState\n"),
              0)
        << s.Window();
    // The edit of the key, refreshed with notification while the drag runs, must not turn the drag's
    // mode 2 into an apply: one change in mode 2, then the end step (4), in one new transaction.
    EXPECT_TRUE(s.Printed("Distance 3, Flag 1, Mode 2, Kind 1, writes 1 0 0 0, transactions 2, steps 4, forced 2\n"))
        << s.Window();
    EXPECT_EQ((*Child(s.Read("d.json"), "Distance", 1))["text"], "3.0");
    // Held over two lines: the start, a dynamic step in mode 3, the release, still one transaction.
    EXPECT_TRUE(
        s.Printed("Distance 6, Flag 1, Mode 2, Kind 1, writes 3 0 0 0, transactions 3, steps 434, forced 223\n"))
        << s.Window();
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CommandDialogSession, CancelAndOkEndTheRunAndHideTheDialogOnlyOkKeepsTheCheckBox) {
    KAM_TestFolder folder;
    DialogSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dlg \"Dialog Test\" check key:Flag off\n"
                    "@dlg \"Dialog Test\" check \"Four\"\n"
                    "@dlg \"Dialog Test\" select key:Kind#1 Curvature\n"
                    "TestDialogState\n"
                    "@dlg \"Dialog Test\" click \"Cancel\"\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" cancelled.json\n"),
              0)
        << s.Window();
    EXPECT_TRUE(
        s.Printed("Distance 2, Flag 0, Mode 4, Kind 2, writes 0 1 1 1, transactions 4, steps 000, forced 000\n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("dialog state none, steps 000, forced 000\n")) << s.Window();
    EXPECT_EQ(s.Read("cancelled.json")["visible"], false) << "hidden, not destroyed";
    EXPECT_EQ(KAM_TestFolder::ReadAll(s.run + kSettings), "") << "Cancel writes no settings";

    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dump dialog \"Dialog Test\" again.json\n"
                    "@dlg \"Dialog Test\" check key:Flag off\n"
                    "@dlg \"Dialog Test\" click \"Ok\"\n"
                    "TestDialogState\n"),
              0)
        << s.Window();
    const KAM_TestDump again = s.Read("again.json");
    EXPECT_EQ(again["visible"], true);
    EXPECT_EQ((*Child(again, "Flag", 1))["checked"], 1) << "the new run's value, not the last run's widget";
    EXPECT_EQ((*Child(again, "Four"))["checked"], 0);
    EXPECT_TRUE(s.Printed("dialog state none, steps 00001, forced 0000\n")) << "OK applied the run" << s.Window();
    EXPECT_NE(KAM_TestFolder::ReadAll(s.run + kSettings).find("Flag.State=0"), std::string::npos)
        << KAM_TestFolder::ReadAll(s.run + kSettings);
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// A run kept open by its modeless dialog holds no get, so @open is taken, as the real host takes it:
// the document's close ends the run cancelled (no OK step), its dialog hidden, before the document
// goes; the next run works on the new document.
TEST(CommandDialogSession, OpeningADocumentUnderAnOpenDialogCancelsItsRun) {
    KAM_TestFolder folder;
    DialogSession s(folder.Sub("run"));
    WriteFile(
        s.run + "/scene.json",
        "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [{\"id\": \"p\", \"geometry\": {\"type\": \"point\", "
        "\"point\": [1, 2, 3]}}]}\n");
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#1 5\n"
                    "@open scene.json\n"
                    "TestDialogState\n"
                    "@dump dialog \"Dialog Test\" after.json\n"
                    "@expect objects 1\n"
                    "TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#1 3\n"
                    "@dlg \"Dialog Test\" click \"Ok\"\n"
                    "TestDialogState\n"),
              0)
        << s.Window();
    const std::string window = s.Window();
    const size_t closed = window.find("dialog run 1 sees the document close\n");
    EXPECT_NE(closed, std::string::npos) << window;
    EXPECT_LT(closed, window.find("Command: TestDialogState")) << window;
    EXPECT_TRUE(s.Printed("dialog state none, steps 0, forced 0\n")) << "cancelled: no OK step" << window;
    EXPECT_EQ(s.Read("after.json")["visible"], false);
    EXPECT_TRUE(s.Printed("dialog run 2 started")) << window;
    EXPECT_TRUE(s.Printed("dialog state none, steps 001, forced 00\n")) << "the second run's OK" << window;
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(CommandDialogSession, AGreyedCancelGreysTheCloseBoxWhichThenDoesNothing) {
    KAM_TestFolder folder;
    DialogSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "TestDialogCancelOff\n"
                    "@dump dialog \"Dialog Test\" off.json\n"
                    "@dlg \"Dialog Test\" close\n"
                    "TestDialogState\n"
                    "TestDialogCancelOn\n"
                    "@dump dialog \"Dialog Test\" on.json\n"
                    "@dlg \"Dialog Test\" close\n"
                    "TestDialogState\n"),
              0)
        << s.Window();
    const KAM_TestDump off = s.Read("off.json"), on = s.Read("on.json");
    EXPECT_EQ(off["close"], false);
    EXPECT_EQ((*Child(off, "Cancel"))["enabled"], false);
    EXPECT_TRUE(s.Printed("dialog state run 1, Distance 2")) << "the greyed close box did nothing" << s.Window();
    EXPECT_EQ(on["close"], true);
    EXPECT_EQ((*Child(on, "Cancel"))["enabled"], true);
    EXPECT_TRUE(s.Printed("dialog state none")) << "the close box cancels as Cancel does" << s.Window();
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

// Window placement under the dialog's title in the module's profile: written on Cancel, read by the
// next session's dialog; a stored value of the wrong length is ignored.
TEST(CommandDialogSession, PlacementIsKeptInTheProfileForTheNextSession) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    KAM_TestDump fresh, moved, restored, ignored;
    {
        DialogSession s(run);
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        ASSERT_EQ(s.Run("TestDialogRun\n@dump dialog \"Dialog Test\" fresh.json\nTestDialogMove\n"
                        "@dump dialog \"Dialog Test\" moved.json\n@dlg \"Dialog Test\" click \"Cancel\"\n"),
                  0)
            << s.Window();
        fresh = s.Read("fresh.json");
        moved = s.Read("moved.json");
        EXPECT_NE(KAM_TestFolder::ReadAll(run + kProfile).find("WindowPlacement="), std::string::npos)
            << "written on Cancel";
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
    ASSERT_NE(fresh["rect"], moved["rect"]);
    {
        DialogSession s(run);
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        ASSERT_EQ(s.Run("TestDialogRun\n@dump dialog \"Dialog Test\" restored.json\n"), 0) << s.Window();
        restored = s.Read("restored.json");
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
    // A fixed frame keeps its own size; the place is the stored one.
    const KAM_TestDump& r = restored["rect"];
    EXPECT_EQ(r[0], moved["rect"][0]);
    EXPECT_EQ(r[1], moved["rect"][1]);
    EXPECT_EQ(r[2].get<int>() - r[0].get<int>(), fresh["rect"][2].get<int>() - fresh["rect"][0].get<int>());
    EXPECT_EQ(r[3].get<int>() - r[1].get<int>(), fresh["rect"][3].get<int>() - fresh["rect"][1].get<int>());
    for (const char* bad : {"0102", "2C00000000", "zz"}) {
        SCOPED_TRACE(bad);
        WriteFile(run + kProfile, std::string("[Dialog Test]\r\nWindowPlacement=") + bad + "\r\n");
        DialogSession s(run);
        ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
        ASSERT_EQ(s.Run("TestDialogRun\n@dump dialog \"Dialog Test\" ignored.json\n"), 0) << s.Window();
        EXPECT_EQ(s.Read("ignored.json")["rect"], fresh["rect"]);
        EXPECT_EQ(s.session->Finish(), 0) << s.Window();
    }
}

TEST(CommandDialogSession, BadInputGetsThePartsAnswers) {
    KAM_TestFolder folder;
    const std::string run = folder.Sub("run");
    // A settings file with garbage for the check box: read as no value, the bound value shows.
    WriteFile(run + kSettings, "[DialogTest]\r\nFlag.State=garbage\r\n");
    DialogSession s(run);
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestDialogRun\n"
                    "@dump dialog \"Dialog Test\" shown.json\n"
                    // A check box bound by key to the int Kind: a bool setter on an int changes nothing.
                    "@dlg \"Dialog Test\" check \"Wrong type\"\n"
                    "TestDialogState\n"
                    // The dialog closed while a drag runs: the run is cancelled, and the next run's
                    // first drag starts a dynamic run of its own.
                    "@dlg \"Dialog Test\" hold key:Distance#3 700\n"
                    "@dlg \"Dialog Test\" close\n"
                    "TestDialogState\n"
                    "TestDialogRun\n"
                    "@dlg \"Dialog Test\" set key:Distance#3 100\n"
                    "TestDialogState\n"),
              0)
        << s.Window();
    EXPECT_TRUE(s.Printed("flag before binding 0\n")) << s.Window();
    const KAM_TestDump shown = s.Read("shown.json");
    EXPECT_EQ((*Child(shown, "Flag", 1))["checked"], 1);
    EXPECT_EQ((*Child(shown, "Wrong type"))["checked"], 0);
    EXPECT_TRUE(
        s.Printed("run 1, Distance 2, Flag 1, Mode 2, Kind 1, writes 0 0 0 0, transactions 1, steps , forced \n"))
        << s.Window();
    EXPECT_TRUE(s.Printed("dialog state none, steps , forced 2\n")) << s.Window();
    EXPECT_TRUE(
        s.Printed("run 2, Distance 1, Flag 1, Mode 2, Kind 1, writes 1 0 0 0, transactions 2, steps 4, forced 22\n"))
        << s.Window();
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

}  // namespace
