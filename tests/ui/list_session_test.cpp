// The list widgets, the progress display and the instant-analysis options dialogs in the headless
// host with the real plug-in library: bound by key, unticking a Show box switching its analysis off
// and hiding its dialog, and a worker's progress stopped from the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/dump_value.h"
#include "tests/support/host_session.h"
#include "tests/support/temp_folder.h"

namespace {

struct ListSession : KAM_TestHostSession {
    explicit ListSession(const std::string& runDir) : KAM_TestHostSession(runDir, {KAM_UI_LIST_PLUGIN}) {}
};

// The window of the key, children of children included.
const KAM_TestDump* Keyed(const KAM_TestDump& window, const std::string& key) {
    if (!window.contains("children")) return nullptr;
    for (const KAM_TestDump& c : window["children"]) {
        if (c.contains("key") && c["key"] == key) return &c;
        if (const KAM_TestDump* inner = Keyed(c, key)) return inner;
    }
    return nullptr;
}

TEST(ListWidgetsSession, WidgetsShowTheirCompoundsAndShowBoxesHideTheirDialogs) {
    KAM_TestFolder folder;
    ListSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestListRun\n"
                    "@dump dialog \"List Test\" list.json\n"
                    "@dump dialog \"Distance Options\" distance.json\n"
                    "TestListState\n"
                    "@dlg \"Curvature Options\" check key:CurvatureShowMinEdge1 on\n"
                    "@dlg \"Curvature Options\" check key:CurvatureActivityFlagEdge1 off\n"
                    "@dlg \"Distance Options\" check key:ShadedDistanceActivityFlag off\n"
                    "@dlg \"Deviation Options\" check key:DeviationActivityFlag off\n"
                    "TestListFlagOff\n"
                    "@dlg \"Surface Matching Options\" check key:SurfaceMatchingAnalysisActivityFlagEdge1 on\n"
                    "TestListState\n"),
              0)
        << s.Window();
    const KAM_TestDump list = s.Read("list.json"), distance = s.Read("distance.json");
    ASSERT_TRUE(list.is_object() && distance.is_object());
    for (const char* key : {"Items", "Table", "Bar"}) EXPECT_TRUE(Keyed(list, key)) << key;
    // Only the keys the run's list holds are bound (and tagged); the range shows six decimals' worth.
    ASSERT_TRUE(Keyed(distance, "ShadedDistanceActivityFlag"));
    EXPECT_EQ((*Keyed(distance, "ShadedDistanceActivityFlag"))["checked"], 1);
    ASSERT_TRUE(Keyed(distance, "SDA_LowerRange"));
    EXPECT_EQ((*Keyed(distance, "SDA_LowerRange"))["text"], "-0.5");
    EXPECT_FALSE(Keyed(distance, "SDA_ShowMin")) << "no parameter of that key in the run";
    EXPECT_FALSE(distance.contains("close") && Keyed(distance, "Ok")) << "no header buttons";
    // Sorted rows keep their indices; the table shows the marker and leaves the short column empty;
    // the bar's bands are 10 % and 20 % of its rows.
    EXPECT_TRUE(s.Printed("list state flags 11111, options shown 11111, sel 0, min 0\n")) << s.Window();
    EXPECT_TRUE(s.Printed("list rows Apple/1 banana/2 pear/0; cells 50|0.500000||n. a.||; bar margins 10 20\n"))
        << s.Window();
    // Ticking another box hides nothing; unticking Show writes false and hides; ticking a Show box
    // the owner had cleared writes true and hides nothing.
    EXPECT_TRUE(s.Printed("list state flags 00110, options shown 00110, sel 0, min 1\n")) << s.Window();
    EXPECT_EQ(s.session->Finish(), 0) << s.Window();
}

TEST(ListWidgetsSession, AWorkersProgressIsShownAndStoppedFromTheDialog) {
    KAM_TestFolder folder;
    ListSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    ASSERT_EQ(s.Run("TestListRun\n"
                    "TestListWork\n"
                    "@dlg \"List Test\" click \"Stop\"\n"
                    "TestListJoin\n"
                    "TestListState\n"),
              0)
        << s.Window();
    EXPECT_TRUE(s.Printed("worker saw stop 1\n")) << s.Window();
    const std::string w = s.Window();
    const size_t at = w.find("progress state ");
    ASSERT_NE(at, std::string::npos) << w;
    int state = -1, native = -1, expected = -2, bar = -1;
    double value = -1;
    ASSERT_EQ(std::sscanf(w.c_str() + at, "progress state %d value %lf native %d expected %d bar %d", &state, &value,
                          &native, &expected, &bar),
              5)
        << w;
    EXPECT_EQ(state, 4) << "the worker ended stopped";
    EXPECT_GT(value, 0);
    EXPECT_LT(value, 10000) << "stopped before the end";
    EXPECT_EQ(native, expected) << "the bar shows the worker's last value";
    EXPECT_EQ(bar, 0) << "a stopped record hides the bar";
    const int finished = s.session->Finish();
    EXPECT_EQ(finished, 0) << s.Window();
}

}  // namespace
