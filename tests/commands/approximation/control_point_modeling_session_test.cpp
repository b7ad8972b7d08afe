// "TQModeling" in the host with the main plug-in, on the scene beside: a pick, drags in the Top view,
// keys on the virtual clock, the dialog's buttons and the host's undo. Control points are read back
// from `@dump geometry` and compared with the moves the drags make at 20 pixels a unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScenes = std::string(KAM_SOURCE_DIR) + "/tests/commands/approximation/scenes";

class ModelingSession : public ::testing::Test {
protected:
    void SetUp() override {
        session = KAM_TestHostSession::NewSession(folder.Sub("run"), {KAM_PLYRA_PLUGIN}, true);
        ASSERT_EQ(session->Start(), kamhost::kExitOk) << session->CommandWindow();
        ASSERT_EQ(Run("@open control_points.json\n@view Top\n"), kamhost::kExitOk) << Window();
    }
    void TearDown() override { EXPECT_EQ(session->Finish(), kamhost::kExitOk) << Window(); }
    int Run(const std::string& text) { return session->RunScriptText(text, "t.kam", kScenes); }
    std::string Window() const { return session->CommandWindow(); }
    // The control points of a dumped object.
    KAM_TestDump Points(const std::string& object) {
        if (Run("@dump geometry " + object + " g.json\n") != kamhost::kExitOk) return KAM_TestDump();
        std::ifstream in(folder.Sub("run") + "/g.json");
        const KAM_TestDump scene = KAM_TestDump::Parse(in);
        for (const KAM_TestDump& o : scene["objects"])
            if (o["id"] == object) return o["geometry"];
        return KAM_TestDump();
    }
    static bool At(const KAM_TestDump& geometry, int i, double x, double y, double z) {
        const KAM_TestDump& p = geometry["points"][i];
        return std::fabs(p[0].get<double>() - x) < 1e-9 && std::fabs(p[1].get<double>() - y) < 1e-9 &&
               std::fabs(p[2].get<double>() - z) < 1e-9;
    }

    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

// Two drags, then Escape: both edits land in one undo record that the host's undo reverts at once.
TEST_F(ModelingSession, EscapeCommitsEveryDragInOneUndoRecord) {
    ASSERT_EQ(Run("@help TQModeling\n"), kamhost::kExitOk) << Window();
    EXPECT_NE(Window().find("KAM_DynamicModeling.htm"), std::string::npos) << "its help topic: " << Window();
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n"
                  "@drag 0:480,300 10:480,300 20:480,260\nescape\n"
                  "@expect result success\n@expect undo \"TQModeling\"\n"),
              kamhost::kExitOk)
        << Window();
    KAM_TestDump g = Points("wave");
    ASSERT_TRUE(g.is_object()) << Window();
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << g["points"].dump();
    EXPECT_TRUE(At(g, 4, 4, 2, 0)) << g["points"].dump();
    ASSERT_EQ(Run("@undo\n"), kamhost::kExitOk) << Window();
    g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 0, 0)) << "one undo step: " << g["points"].dump();
    EXPECT_TRUE(At(g, 4, 4, 0, 0)) << g["points"].dump();
    // The undone object is shown and can be picked again.
    ASSERT_EQ(Run("TQModeling\n@pick wave\nescape\n"), kamhost::kExitOk) << Window();
    EXPECT_EQ(Window().find("That object is hidden."), std::string::npos) << Window();
}

// Undo and Redo of the dialog step its own history; Cancel writes nothing; Ok writes once.
TEST_F(ModelingSession, TheDialogsUndoRedoCancelAndOk) {
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n"
                  "@drag 0:480,300 10:480,300 20:480,260\n"
                  "@dlg \"Control Point Modeling\" click key:DynamicModeling_Undo\n"
                  "@dlg \"Control Point Modeling\" click key:DynamicModeling_Undo\n"
                  "@dlg \"Control Point Modeling\" click key:DynamicModeling_Redo\nescape\n"),
              kamhost::kExitOk)
        << Window();
    KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << "the state after the first drag: " << g["points"].dump();
    EXPECT_TRUE(At(g, 4, 4, 0, 0)) << g["points"].dump();

    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,200\n"
                  "@dlg \"Control Point Modeling\" click \"Cancel\"\n@expect result cancel\n"),
              kamhost::kExitOk)
        << Window();
    g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << "cancelled: " << g["points"].dump();

    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:500,300 10:500,300 20:500,280\n"
                  "@dlg \"Control Point Modeling\" click \"Ok\"\n@expect result success\n"
                  "@expect undo \"TQModeling\"\n@undo\n@expect undo \"TQModeling\"\n"),
              kamhost::kExitOk)
        << Window();
    g = Points("wave");
    EXPECT_TRUE(At(g, 5, 5, 0, 0)) << "the Ok's one record undone: " << g["points"].dump();
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << "the first run's record stays: " << g["points"].dump();
}

// Keys reach the loop through the dialog's 50 ms timer: a held arrow nudges once, at its release, by
// the host's nudge step; digit 4 makes the curve degree 4; with another window in front nothing
// happens. The holds outlast the wait that lets the timer fire, so that its poll finds them down.
TEST_F(ModelingSession, KeysNudgeAndChangeTheDegreeOnlyWithTheHostInFront) {
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@mouse move 460 300\n"
                  "@focus other\n@key hold left 200\n@wait 60\n@wait 200\n@focus main\n"
                  "@key hold left 200\n@wait 60\nescape\n"),
              kamhost::kExitOk)
        << Window();
    KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 2, 0, 0)) << "one step left, once: " << g["points"].dump();
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@key hold 4 200\n@wait 60\nescape\n"), kamhost::kExitOk) << Window();
    g = Points("wave");
    EXPECT_EQ(g["degree"], 4) << g.dump();
}

// OK on the object as it was loaded (nothing dragged, or a drag undone in the dialog) writes nothing
// back: no undo record, and the points are the scene's.
TEST_F(ModelingSession, OkOnTheObjectAsLoadedCommitsNothing) {
    const std::string dlg = "@dlg \"Control Point Modeling\" ";
    const char* const cases[] = {
        "", "@drag 0:460,300 10:460,300 20:460,280\n@dlg \"Control Point Modeling\" click key:DynamicModeling_Undo\n"};
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        ASSERT_EQ(Run("TQModeling\n@pick wave\n" + std::string(lines) + dlg +
                      "click \"Ok\"\n@expect result nothing\n@expect undo no\n"),
                  kamhost::kExitOk)
            << Window();
        const KAM_TestDump g = Points("wave");
        EXPECT_TRUE(At(g, 3, 3, 0, 0)) << g["points"].dump();
    }
    // A drag kept is the run's success; Cancel ends it cancelled.
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n" + dlg +
                  "click \"Ok\"\n@expect result success\n@expect undo yes\n"
                  "TQModeling\n@pick wave\n" +
                  dlg + "click \"Cancel\"\n@expect result cancel\n"),
              kamhost::kExitOk)
        << Window();
}

// A later run still hears the document close (Ok of the first run dropped the dialog's subscriptions):
// closing the document during an edit started by "Curve / Surface" cancels it, and the next document
// is edited as if nothing had happened.
TEST_F(ModelingSession, ClosingTheDocumentCancelsAnEditOfALaterRun) {
    const std::string dlg = "@dlg \"Control Point Modeling\" ";
    ASSERT_EQ(Run("TQModeling\n@pick wave\n" + dlg + "click \"Ok\"\nTQModeling\n@pick wave\nescape\n" + dlg +
                  "click \"Curve / Surface\"\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n"
                  "@open control_points.json\n"),
              kamhost::kExitOk)
        << Window();
    const size_t opened = Window().rfind("@open control_points.json");
    ASSERT_NE(opened, std::string::npos);
    EXPECT_NE(Window().find("RunScript: !", opened), std::string::npos) << "Cancel ran at the close: " << Window();
    KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 0, 0)) << "the new document as read: " << g["points"].dump();
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\nescape\n"), kamhost::kExitOk)
        << Window();
    g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << g["points"].dump();
}

// An object deleted during the loop is not written back: undoing the deletion brings it back as it
// was, and the run left no record of its own.
TEST_F(ModelingSession, AnObjectDeletedDuringTheLoopIsNotWrittenBack) {
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n@delete wave\nescape\n"
                  "@expect result success\n@undo\n@expect undo no\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 0, 0)) << g["points"].dump();
}

// "Smooth" fairs the edited curve by its factor as one more history entry: a dragged point comes back
// towards the line, and the dialog's Undo restores the drag.
TEST_F(ModelingSession, SmoothFairsTheCurveAsOneHistoryStep) {
    const std::string dlg = "@dlg \"Control Point Modeling\" ";
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n" + dlg +
                  "set key:DynamicModeling_SmoothFactor 1\n" + dlg + "click \"Smooth\"\nescape\n"),
              kamhost::kExitOk)
        << Window();
    KAM_TestDump g = Points("wave");
    const double smoothed = g["points"][3][1].get<double>();
    EXPECT_LT(smoothed, 0.999) << g["points"].dump();
    EXPECT_GT(smoothed, -1e-9) << "faired, not turned over: " << g["points"].dump();
    ASSERT_EQ(Run("@undo\nTQModeling\n@pick wave\n@drag 0:460,300 10:460,300 20:460,280\n" + dlg +
                  "click \"Smooth\"\n" + dlg + "click key:DynamicModeling_Undo\nescape\n"),
              kamhost::kExitOk)
        << Window();
    g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3, 1, 0)) << "the drag's state again: " << g["points"].dump() << Window();
}

// The host's nudge settings: the step for the modifiers held, and Alt as the setting asks for it.
TEST_F(ModelingSession, NudgesTakeTheHostsStepsAndAltRule) {
    ASSERT_EQ(Run("@setting nudge 0.5 5 0.05\n@setting nudge-alt on\nTQModeling\n@pick wave\n@mouse move 460 300\n"
                  "@key hold left 200\n@wait 60\n@wait 200\n"  // Alt is up: nothing
                  "@key down alt\n@key down shift\n@key hold up 200\n@wait 60\n@key up shift\n"
                  "@key down ctrl\n@key hold right 200\n@wait 60\n@key up ctrl\n@key up alt\nescape\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 3.05, 5, 0)) << "Shift's 5 up, Ctrl's 0.05 right: " << g["points"].dump();
}

// The scale field divides every mouse move: a text that is no whole number 1 to 50 keeps the scale in
// use, and "Factor" off drags unscaled whatever the field shows.
TEST_F(ModelingSession, TheScaleFieldTakesOnlyWholeNumbersOneToFifty) {
    const std::string set = "@dlg \"Control Point Modeling\" set key:DynamicModeling_Scale ";
    ASSERT_EQ(Run("TQModeling\n@pick wave\n" + set + "5\n@drag 0:460,300 10:460,300 20:560,300\n" + set + "0\n" + set +
                  "-3\n" + set + "x\n" + set +
                  "51\n@drag 0:440,300 10:440,300 20:540,300\n"
                  "@dlg \"Control Point Modeling\" click \"Factor\"\n@drag 0:420,300 10:420,300 20:440,300\nescape\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 4, 0, 0)) << "a fifth of 5 units: " << g["points"].dump();
    EXPECT_TRUE(At(g, 2, 3, 0, 0)) << "still a fifth after the refused texts: " << g["points"].dump();
    EXPECT_TRUE(At(g, 1, 2, 0, 0)) << "unscaled without Factor: " << g["points"].dump();
}

// The dialog's degree and span fields: the curve's degree and span count shown, the V fields off for
// a curve; a degree typed into U changes the curve at once, text that is no degree changes nothing.
// Hovering over control point 3 highlights it in yellow with lines to its neighbours (the Top view's
// last pass).
TEST_F(ModelingSession, DegreeFieldsAndTheHoverHighlight) {
    const std::string dlg = "@dlg \"Control Point Modeling\" ";
    ASSERT_EQ(
        Run("TQModeling\n@pick wave\n"
            "@dump dialog \"Control Point Modeling\" d0.json\n@mouse move 460 300\n@redraw\n@dump draw hover.json\n" +
            dlg + "set key:DynamicModeling_DegreeU 4\n@dump dialog \"Control Point Modeling\" d1.json\n" + dlg +
            "set key:DynamicModeling_DegreeU 0\n" + dlg + "set key:DynamicModeling_DegreeU 40\nescape\n"),
        kamhost::kExitOk)
        << Window();
    auto fields = [&](const char* name) {
        std::ifstream in(folder.Sub("run") + "/" + name);
        const KAM_TestDump dump = KAM_TestDump::Parse(in);
        std::map<std::string, KAM_TestDump> out;
        std::function<void(const KAM_TestDump&)> walk = [&](const KAM_TestDump& n) {
            if (n.contains("key") && n["key"].is_string()) out[n["key"]] = n;
            if (n.contains("text") && n["text"] == "Use Projection Base") out["UseBase"] = n;
            if (n.contains("children"))
                for (const KAM_TestDump& c : n["children"]) walk(c);
        };
        walk(dump);
        return out;
    };
    const auto d0 = fields("d0.json"), d1 = fields("d1.json");
    EXPECT_EQ(d0.at("DynamicModeling_DegreeU").value("text", ""), "3");
    EXPECT_EQ(d0.at("DynamicModeling_SpansU").value("text", ""), "4");
    EXPECT_FALSE(d0.at("DynamicModeling_DegreeV").value("enabled", true)) << "a curve has no V";
    EXPECT_FALSE(d0.at("DynamicModeling_SpansV").value("enabled", true));
    EXPECT_FALSE(d0.at("UseBase").value("enabled", true)) << "no projection base is set";
    EXPECT_EQ(d1.at("DynamicModeling_DegreeU").value("text", ""), "4");
    const KAM_TestDump g = Points("wave");
    EXPECT_EQ(g["degree"], 4) << "0 and 40 are no degrees: " << g.dump();

    std::ifstream in(folder.Sub("run") + "/hover.json");
    const KAM_TestDump draw = KAM_TestDump::Parse(in);
    int last = -1;
    for (const KAM_TestDump& c : draw["calls"])
        if (c.value("view", "") == "Top") last = std::max(last, c.value("pass", -1));
    bool point = false;
    std::vector<std::vector<double>> lines;
    const KAM_TestDump yellow = KAM_TestDump::Numbers({255, 255, 0});
    for (const KAM_TestDump& c : draw["calls"]) {
        if (c.value("view", "") != "Top" || c.value("pass", -1) != last ||
            c["args"].value("colour", KAM_TestDump()) != yellow)
            continue;
        if (c["call"] == "DrawPoint") point = point || c["args"]["point"] == KAM_TestDump::Numbers({3, 0, 0});
        if (c["call"] == "DrawPolyline") lines.push_back(c["args"]["points"].get<std::vector<double>>());
    }
    EXPECT_TRUE(point) << "control point 3 in yellow";
    const std::vector<double> to2{3, 0, 0, 2, 0, 0}, to4{3, 0, 0, 4, 0, 0};
    EXPECT_NE(std::find(lines.begin(), lines.end(), to2), lines.end()) << "a line to control point 2";
    EXPECT_NE(std::find(lines.begin(), lines.end(), to4), lines.end()) << "a line to control point 4";
}

// The scale's slider writes its field: at position 82 of 1000 on the range 1 to 50 it shows 5, and a
// drag of 5 units moves the point by one.
TEST_F(ModelingSession, TheScaleSliderWritesItsField) {
    ASSERT_EQ(Run("TQModeling\n@pick wave\n@dlg \"Control Point Modeling\" set key:DynamicModeling_Scale.slider 82\n"
                  "@drag 0:460,300 10:460,300 20:560,300\nescape\n"),
              kamhost::kExitOk)
        << Window();
    const KAM_TestDump g = Points("wave");
    EXPECT_TRUE(At(g, 3, 4, 0, 0)) << "a fifth of 5 units: " << g["points"].dump();
}

}  // namespace
