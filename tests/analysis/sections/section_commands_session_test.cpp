// The classic and multi-plane section commands end to end in the headless host with the main plug-in:
// a sphere of radius 2 cut at known heights, the drawn circles where their closed form puts them, the
// plane-set modes enabling only their value, the analysis kept through a save and an open, a stored
// construction-plane mode starting the next run with planes along x, and a document replaced while a
// run's dialog is open.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <stb_image.h>

#include "analysis/sections/section_analysis_command.h"
#include "platform/rhino/host/session.h"
#include "tests/analysis/sections/section_session_support.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"
#include "ui/shell/kam_cmds.h"

using namespace section_session;

TEST(SectionCommandsSession, ClassicDiscretePlaneThroughSaveAndOpen) {
    SectionSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Section Analysis Classic\" ";
    ASSERT_EQ(
        s.Run("@open scene.json\n"
              "TQSectionAnalysisClassic\n" +
              d + "select key:SectionPlane \"Z = const.\"\n" + "@dump dialog \"Section Analysis Classic\" n.json\n" +
              d + "check \"Offset\" on\n" + "@dump dialog \"Section Analysis Classic\" o.json\n" + d +
              "check \"Discrete\" on\n" + "@dump dialog \"Section Analysis Classic\" d.json\n" + d +
              "set key:SectionDiscrete 1\n" + "@snapshot Top before.png\n" + d + "click \"Apply\"\n" +
              "@snapshot Top applied.png\n" + d + "click \"Ok\"\n" +
              "@snapshot Top kept.png\n"
              "@save kept.k3dm\n"
              "@open scene.json\n"
              "@snapshot Top fresh.png\n"
              "@open kept.k3dm\n"
              "@redraw\n"
              "@snapshot Top reopened.png\n"
              // The document goes while a classic run's dialog is open.
              "TQSectionAnalysisClassic\n" +
              d + "click \"Apply\"\n" + "@open scene.json\n" + "@snapshot Top gone.png\n"),
        kamhost::kExitOk)
        << s.Window();
    // Each plane-set mode enables its value only.
    struct Mode {
        const char* dump;
        int count, offset, discrete;
    };
    for (const Mode& m : {Mode{"n.json", 1, 0, 0}, Mode{"o.json", 0, 1, 0}, Mode{"d.json", 0, 0, 1}}) {
        EXPECT_EQ(s.Enabled(m.dump, "SectionNbOfPlanes"), m.count) << m.dump;
        EXPECT_EQ(s.Enabled(m.dump, "SectionOffset"), m.offset) << m.dump;
        EXPECT_EQ(s.Enabled(m.dump, "SectionDiscrete"), m.discrete) << m.dump;
    }
    // z = 1 on a sphere of radius 2: the circle of radius sqrt(3).
    const double r = std::sqrt(3.0);
    ExpectCircle(Image(s.Path("before.png")), r, false, "before Apply");
    ExpectCircle(Image(s.Path("applied.png")), r, true, "applied");
    ExpectCircle(Image(s.Path("kept.png")), r, true, "after OK");
    ExpectCircle(Image(s.Path("fresh.png")), r, false, "another document");
    ExpectCircle(Image(s.Path("reopened.png")), r, true, "read back");
    ExpectCircle(Image(s.Path("gone.png")), r, false, "replaced under a run");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(SectionCommandsSession, MultiPlaneSectionsAStoredCPlaneModeAndADocumentReplacedUnderARun) {
    SectionSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Section Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionAnalysis\n" +
                    d + "select key:SectionPlane \"Z = const.\"\n" + d + "check \"Discrete\" on\n" + d +
                    "set key:SectionDiscrete 1.2\n" + "@dump dialog \"Section Analysis\" m.json\n" + d +
                    "click \"Apply\"\n" + "@snapshot Top multiapplied.png\n" + d + "click \"Ok\"\n" +
                    "@snapshot Top multi.png\n"
                    "@save multi.k3dm\n"
                    "@open scene.json\n"
                    "@open multi.k3dm\n"
                    "@redraw\n"
                    "@snapshot Top multireopened.png\n"
                    // A run OKed in the construction-plane mode stores it; the next run starts along x.
                    "TQSectionAnalysis\n" +
                    d + "select key:SectionPlane \"CPlanes\"\n" + "@dump dialog \"Section Analysis\" c.json\n" + d +
                    "click \"Ok\"\n"
                    "TQSectionAnalysis\n"
                    "@dump dialog \"Section Analysis\" x.json\n"
                    // The document goes while this run's dialog is open.
                    "@open scene.json\n"
                    "@snapshot Top replaced.png\n"),
              kamhost::kExitOk)
        << s.Window();
    // z = 1.2 (on the upper half, which the Top view sees): radius 1.6.
    ExpectCircle(Image(s.Path("multiapplied.png")), 1.6, true, "multi-plane applied");
    ExpectCircle(Image(s.Path("multi.png")), 1.6, true, "multi-plane");
    ExpectCircle(Image(s.Path("multireopened.png")), 1.6, true, "multi-plane read back");
    EXPECT_EQ(s.Enabled("c.json", "SectionSelectCPlane"), 1);
    EXPECT_EQ(s.Text("x.json", "SectionPlane"), "X = const.");
    ExpectCircle(Image(s.Path("replaced.png")), 1.6, false, "replaced document");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(SectionCommands, NamesAndHelpTopics) {
    // The operators' names are the table rows' scripts from their first letter.
    for (const KAM_CommandId id : {KAM_CommandId::kSectionAnalysisClassic, KAM_CommandId::kSectionAnalysis}) {
        const KAM_CmdRow* row = FindKAMCmd(id);
        ASSERT_NE(row, nullptr) << KAM_IdNumber(id);
        const std::wstring script = row->script;
        EXPECT_EQ(script,
                  id == KAM_CommandId::kSectionAnalysis ? kSectionAnalysisNScript : kSectionAnalysisClassicScript);
    }
    EXPECT_EQ(KAM_SectionAnalysisNCommand().GetHelpTopic(), KAM_WString(L"KAM_SectionAnalysis.htm"));
    EXPECT_EQ(KAM_SectionAnalysisClassicCommand().GetHelpTopic(), KAM_WString(L"KAM_SectionAnalysisClassic.htm"));
}

TEST(SectionCommandsSession, MultiPlaneSelectionHoldsOkAndCreateCurvesCommitsTheCircle) {
    SectionSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Section Analysis\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionAnalysis\n" +
                    d + "select key:SectionPlane \"Z = const.\"\n" + d + "check \"Discrete\" on\n" + d +
                    "set key:SectionDiscrete 1.2\n" + d + "check \"All\" off\n" +
                    "@dump dialog \"Section Analysis\" picking.json\n"
                    "@pick sphere\n"
                    "@enter\n"
                    "@dump dialog \"Section Analysis\" picked.json\n" +
                    d + "click \"Create Curves\"\n" + "@dump doc doc.json\n" + d + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    auto enabled = [&](const char* dump, const char* text) {
        const KAM_TestDump dialog = s.Dialog(dump);
        std::function<const KAM_TestDump*(const KAM_TestDump&)> find =
            [&](const KAM_TestDump& w) -> const KAM_TestDump* {
            if (w.value("text", "") == text) return &w;
            if (w.contains("children"))
                for (const KAM_TestDump& c : w["children"])
                    if (const KAM_TestDump* f = find(c)) return f;
            return nullptr;
        };
        const KAM_TestDump* w = find(dialog);
        return w ? (w->value("enabled", true) ? 1 : 0) : -1;
    };
    // While the objects are picked neither OK nor Apply can be pressed.
    EXPECT_EQ(enabled("picking.json", "Ok"), 0);
    EXPECT_EQ(enabled("picking.json", "Apply"), 0);
    EXPECT_EQ(enabled("picked.json", "Ok"), 1);
    EXPECT_EQ(enabled("picked.json", "Apply"), 1);
    // One curve in the document: the circle of radius 1.6 in z = 1.2.
    const KAM_TestDump doc = s.Dialog("doc.json");
    int curves = 0;
    for (const KAM_TestDump& o : doc["objects"]) {
        if (o.value("class", "") != "CRhinoCurveObject") continue;
        ++curves;
        const KAM_TestDump& box = o["box"];
        EXPECT_NEAR(box[0][2].get<double>(), 1.2, 1e-5);
        EXPECT_NEAR(box[1][2].get<double>(), 1.2, 1e-5);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(box[1][k].get<double>(), 1.6, 0.02) << k;
            EXPECT_NEAR(box[0][k].get<double>(), -1.6, 0.02) << k;
        }
    }
    EXPECT_EQ(curves, 1) << doc.dump();
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

TEST(SectionCommandsSession, ClassicPlaneCountOnlyMarksTheWorkUntilApply) {
    SectionSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string d = "@dlg \"Section Analysis Classic\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionAnalysisClassic\n" +
                    d + "select key:SectionPlane \"Z = const.\"\n" + d + "check \"Number\" on\n" + d +
                    "set key:SectionNbOfPlanes 1\n" + d + "click \"Apply\"\n" + "@snapshot Top one.png\n" + d +
                    "set key:SectionNbOfPlanes 3\n" + "@snapshot Top marked.png\n" + d + "click \"Apply\"\n" +
                    "@snapshot Top three.png\n" + d + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    // The sphere's box spans z -2 .. 2: one plane at z = 0 (the silhouette, radius 2); three planes at
    // -4/3, 0 and 4/3, of which the upper circle, radius sqrt(4 - 16/9), shows from above.
    const double upper = std::sqrt(4.0 - 16.0 / 9.0);
    ExpectCircle(Image(s.Path("one.png")), upper, false, "one plane");
    ExpectCircle(Image(s.Path("marked.png")), upper, false, "count changed, not applied");
    ExpectCircle(Image(s.Path("three.png")), upper, true, "three planes applied");
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}

// A settings file of garbage leaves the start values; switching the curvature graphs off takes them
// away at once, without Apply: the picture is the one before they were shown.
TEST(SectionCommandsSession, ClassicGarbageSettingsAndCurvatureOffAtOnce) {
    SectionSession s;
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    {
        const std::string path =
            s.folder.Sub("run") + "/appdata/Norvel/PlyraPlugInForRhino/TQSectionAnalysisClassic.ini";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "\x01\x02garbage]]\n[settings\nSectionPlane\n=5\n\xff\xfe[]\n";
    }
    const std::string d = "@dlg \"Section Analysis Classic\" ";
    ASSERT_EQ(s.Run("@open scene.json\n"
                    "TQSectionAnalysisClassic\n"
                    "@dump dialog \"Section Analysis Classic\" garbage.json\n" +
                    d + "select key:SectionPlane \"Z = const.\"\n" + d + "check \"Discrete\" on\n" + d +
                    "set key:SectionDiscrete 1\n" + d + "click \"Apply\"\n" + "@snapshot Top plain.png\n" + d +
                    "check \"Show\" on\n" + d + "click \"Apply\"\n" + "@snapshot Top graphs.png\n" + d +
                    "check \"Show\" off\n" + "@snapshot Top off.png\n" + d + "click \"Cancel\"\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_EQ(s.Text("garbage.json", "SectionPlane"), "X = const.");
    EXPECT_EQ(s.Enabled("garbage.json", "SectionUseAllObjects"), 1);
    const Image plain(s.Path("plain.png")), graphs(s.Path("graphs.png")), off(s.Path("off.png"));
    ASSERT_TRUE(plain.data && graphs.data && off.data);
    ASSERT_EQ(plain.w * plain.h, off.w * off.h);
    ExpectCircle(plain, std::sqrt(3.0), true, "plain");
    int differGraphs = 0, differOff = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
            differGraphs += plain.At(x, y) != graphs.At(x, y);
            differOff += plain.At(x, y) != off.At(x, y);
        }
    EXPECT_GT(differGraphs, 0);
    EXPECT_EQ(differOff, 0);
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();
}
