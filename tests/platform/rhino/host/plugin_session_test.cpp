// The host with the test plug-in loaded: commands run by name and through RunScript, each answering
// its getters from the right source; `!` ending only the innermost get while the rest of its line
// runs; a command left open and driven by later lines; saving, opening and merging .k3dm documents
// with the plug-in's chunk; plug-in loading, isolation and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";

// True when the texts appear in the window in this order.
bool InOrder(const std::string& window, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
        at = window.find(t, at);
        if (at == std::string::npos) return false;
        at += t.size();
    }
    return true;
}

// A session with plug-in A, run on one script from the examples folder.
struct HostRun {
    KAM_TestFolder folder;
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    explicit HostRun(std::vector<std::string> plugins = {KAM_TEST_PLUGIN_A}) {
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.plugins = std::move(plugins);
        session = std::make_unique<kamhost::Session>(options);
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", kExamples); }
    const std::string& Window() const { return session->CommandWindow(); }
};

TEST(PlugInSession, CommandsAnswerTheirGettersFromTheRightSource) {
    struct Case {
        const char* name;
        std::string script;
        int code;
        std::vector<std::string> shown;  // in this order
    };
    const Case cases[] = {
        {"one line answers two gets", "TestNumbers 5 6\n", 0, {"numbers 5 6"}},
        {"the next line answers what the line left", "TestNumbers 5\n6\n", 0, {"numbers 5 6"}},
        {"case is ignored", "testNUMBERS 5 6\n", 0, {"numbers 5 6"}},
        {"_ asks for the English name", "_TestNumbers 5 6\n", 0, {"numbers 5 6"}},
        {"the local name", "TestFrage 3\n", 0, {"outer 3"}},
        {"_ refuses a local name", "_TestFrage 3\n", 2, {"unknown command \"_TestFrage\""}},
        {"a refused token keeps the get open", "TestNumbers 5 x 6\n", 0, {"Type a whole number.", "numbers 5 6"}},
        {"RunScript text first, then the script", "TestOuter 7\n8\n", 0, {"numbers 7 8", "outer 7 ok"}},
        {"RunScript text first, then the rest of the line", "TestOuter 7 8\n", 0, {"numbers 7 8", "outer 7 ok"}},
        {"tokens left over", "TestNumbers 5 6 7\n", 2, {"numbers 5 6", "unanswered: 7"}},
        {"the script ends inside a get", "TestNumbers 5\n", 0, {"Second: "}},
        {"an unknown command", "Nope 1\n", 2, {"unknown command \"Nope\""}},
        {"a lone ! with nothing open", "!\n", 0, {"Nothing to cancel."}},
        {"! with nothing open runs the rest", "! TestNumbers 1 2\n", 0, {"numbers 1 2"}},
        {"RunScript nested too deep", "TestRecurse 100\n", 1, {"nested deeper than 32 levels"}},
        {"RunScript nested within the limit", "TestRecurse 20\n@expect printed \"Depth\"\n", 0, {"Depth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), c.code) << run.Window();
        EXPECT_TRUE(InOrder(run.Window(), c.shown)) << run.Window();
        EXPECT_EQ(run.session->Finish(), c.code);
    }
}

// Each command's result shows in the command window and reaches @expect result; under --strict a
// failed or cancelled command that the next line does not check ends the run with exit code 1.
TEST(PlugInSession, CommandResultsReachTheScriptAndTheExitCode) {
    struct Case {
        const char* name;
        bool strict;
        std::string script;
        int code;
        std::vector<std::string> shown;  // in this order
        const char* never = nullptr;     // a text the window must not show
    };
    const Case cases[] = {
        {"a failure goes on without --strict",
         false,
         "TestResult 3\n@expect objects 0\n",
         0,
         {"TestResult ended: failure\n", "Command: @expect objects 0"}},
        {"a failure ends a strict run",
         true,
         "TestResult 3\n@expect objects 0\n",
         1,
         {"TestResult ended: failure\n", "--strict: TestResult ended with failure and the next line does not check it"},
         "Command: @expect objects 0"},
        {"a cancel ends a strict run",
         true,
         "TestResult 1\n@expect objects 0\n",
         1,
         {"--strict: TestResult ended with cancel"},
         "Command: @expect objects 0"},
        {"a get left open at the end is a cancel",
         true,
         "TestNumbers 5\n",
         1,
         {"Second: ", "TestNumbers ended: cancel\n", "--strict: TestNumbers ended with cancel"}},
        {"the same without --strict", false, "TestNumbers 5\n", 0, {"TestNumbers ended: cancel\n"}},
        {"a ! line's cancel", true, "TestNumbers 5\n!\n", 1, {"--strict: TestNumbers ended with cancel"}},
        {"the next line checks it",
         true,
         "TestResult 3\n\n# a comment\n@expect result failure\n@expect objects 0\n",
         0,
         {"Command: @expect result failure", "Command: @expect objects 0"},
         "--strict"},
        {"a check that fails goes on",
         true,
         "TestResult 3\n@expect result success\n@expect objects 0\n",
         1,
         {"expectation failed: result (found failure)", "Command: @expect objects 0"}},
        {"success and nothing pass",
         true,
         "TestResult 0\nTestResult 2\n@expect result nothing\n",
         0,
         {"TestResult ended: success\n", "TestResult ended: nothing\n"},
         "--strict"},
        {"the last command's result",
         false,
         "TestResult 3\nTestNumbers 1 2\n@expect result success\n",
         0,
         {"numbers 1 2"}},
        {"a cancel checked", false, "TestResult 1\n@expect result cancel\n", 0, {"TestResult ended: cancel\n"}},
        {"RunScript's command, then the outer one",
         false,
         "TestOuter 7 8\n@expect result success\n",
         0,
         {"TestNumbers ended: success\n", "TestOuter ended: success\n"}},
        {"no command has run", false, "@expect result success\n", 2, {"@expect result: no command has run"}},
        {"a name that is no result",
         false,
         "TestResult 0\n@expect result ok\n",
         2,
         {"@expect result success|cancel|nothing|failure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run;
        run.options.strict = c.strict;
        run.session = std::make_unique<kamhost::Session>(run.options);
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), c.code) << run.Window();
        EXPECT_TRUE(InOrder(run.Window(), c.shown)) << run.Window();
        if (c.never) {
            EXPECT_EQ(run.Window().find(c.never), std::string::npos) << run.Window();
        }
        EXPECT_EQ(run.session->Finish(), c.code);
    }
}

// A strict stop ends the run: the scripts after it do not run.
TEST(PlugInSession, AStrictStopRunsNoLaterScript) {
    HostRun run;
    std::ofstream(run.folder.Sub("a.kam")) << "TestResult 3\n";
    std::ofstream(run.folder.Sub("b.kam")) << "TestNumbers 1 2\n";
    run.options.scripts = {run.folder.Sub("a.kam"), run.folder.Sub("b.kam")};
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        run.options.strict = strict;
        run.session = std::make_unique<kamhost::Session>(run.options);
        EXPECT_EQ(run.session->Run(), strict ? kamhost::kExitFault : kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Window().find("numbers 1 2") != std::string::npos, !strict) << run.Window();
    }
}

// @commands lists every registered command with its local name where it differs and its plug-in.
TEST(PlugInSession, CommandsAreListedWithTheirPlugIns) {
    HostRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("@commands\n"), 0) << run.Window();
    // Every line after the directive's own is the list.
    const std::string marker = "Command: @commands\n";
    std::vector<std::string> listed;
    std::istringstream lines(run.Window().substr(run.Window().find(marker) + marker.size()));
    for (std::string line; std::getline(lines, line);) listed.push_back(line);
    EXPECT_EQ(listed.size(), static_cast<size_t>(CRhinoCommandTable::Count())) << run.Window();
    for (const char* line : {"TestNumbers  TestPlugIn", "TestAsk (TestFrage)  TestPlugIn", "TestNumbersB  TestPlugInB"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), line), listed.end()) << line << "\n" << run.Window();
    EXPECT_EQ(run.session->Finish(), 0);
}

TEST(PlugInSession, AClickGoesThroughPreTranslationBeforeTheGet) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> shown;  // in this order
        int code;
    };
    // Top's window corner is at (40, 60) on the screen; its pixel (100, 50) is the world point (-15, 12.5).
    const Case cases[] = {
        {"an unconsumed click with no get open", "@view Top\n@mouse down 100 50\n", {"KAM_UISelEvent 12 140 110\n"}, 0},
        {"an unconsumed click answers the get",
         "@view Top\nTestPoint\n@mouse down 100 50\n",
         {"KAM_UISelEvent 12 140 110\n", "point -15 12.5 0"},
         0},
        {"a consumed click never reaches it",
         "@view Top\nTestConsumeClicks\nTestPoint\n@mouse down 100 50\n1,2,3\n",
         {"KAM_UISelEvent 12 140 110 consumed", "point 1 2 3"},
         0},
        {"a press in another view, at its own corner",
         "@view Right\n@mouse down 0 0\n",
         {"KAM_UISelEvent 12 40 660"},
         0},
        {"moves and releases are no selection events",
         "@view Top\n@mouse move 5 5\n@mouse up 5 5\nTestPoint\n@mouse up 5 5\n",
         {"Point: "},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), c.code) << run.Window();
        EXPECT_TRUE(InOrder(run.Window(), c.shown)) << run.Window();
        if (c.shown.size() == 1 && c.shown[0] == "Point: ") {
            EXPECT_EQ(run.Window().find("KAM_UISelEvent"), std::string::npos) << run.Window();
            EXPECT_EQ(run.Window().find("point "), std::string::npos)
                << "a release answers no get that ends on a press";
        }
        EXPECT_EQ(run.session->Finish(), c.code) << run.Window();
    }
}

TEST(PlugInSession, ACancelEndsOnlyTheInnermostGetAndTheRestRunsInPlace) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> shown;
    };
    const std::string open = "TestPanel\nTestAsk\n";
    const Case cases[] = {
        // A click opens an inner get inside the outer one; the ! line cancels the inner get only,
        // its rest runs before that get returns, and the outer get takes the next line.
        {"a ! line",
         open + "@dlg \"Test Panel\" click Ask\n! TestNumbers 1 2\n4\n",
         {"Inner: ", "numbers 1 2", "inner cancelled", "outer 4"}},
        {"a ! line with nothing after it",
         open + "@dlg \"Test Panel\" click Ask\n!\n4\n",
         {"inner cancelled", "outer 4"}},
        // RunScript("! …") from a handler inside the outer get's loop: it returns at once, after the
        // rest has run, and the get ends at its next turn.
        {"RunScript inside the get's loop",
         open + "@dlg \"Test Panel\" click Cancel\n",
         {"numbers 3 4", "cancel ran ok", "outer cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
        const int code = run.Script(c.script);
        EXPECT_TRUE(InOrder(run.Window(), c.shown)) << run.Window();
        EXPECT_EQ(code, kamhost::kExitOk) << run.Window();
        (void)run.session->Finish();
    }
}

TEST(PlugInSession, ACommandStaysOpenAndLaterLinesDriveIt) {
    HostRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
    const std::string script =
        "TestPanel\n@expect objects 0\n@dlg \"Test Panel\" set value 5\n@dlg \"Test Panel\" click Apply\n"
        "@expect objects 1\n@undo\n@expect objects 0\n@redo\n@dlg \"Test Panel\" click Close\n@dump events e.json\n"
        "@dlg \"Test Panel\" click Apply\n";
    EXPECT_EQ(run.Script(script), kamhost::kExitScriptError);
    EXPECT_NE(run.Window().find("no dialog \"Test Panel\" is open"), std::string::npos) << run.Window();
    EXPECT_EQ(run.Window().find("expectation failed"), std::string::npos) << run.Window();
    // The command ended before the panel's edit, which no command runs.
    const KAM_TestDump events =
        KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(run.session->RunFolder()) / "e.json"));
    std::vector<std::string> kinds;
    for (const auto& e : events) kinds.push_back(e.at("event").get<std::string>());
    const std::vector<std::string> expected = {"begin_command", "end_command", "undo",     "add", "undo",
                                               "delete",        "undo",        "undelete", "undo"};
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(events[2].at("command").is_null());
    (void)run.session->Finish();
}

// The object table as this test sees it: every live object's id, name, layer, visibility, class and
// geometry bytes, and the layers; serial numbers are left out, as a new document renumbers.
std::string TableImage(CRhinoDoc& doc) {
    ON_MemoryArchive a(ON::write3dm);
    for (int i = 0; i < doc.m_layer_table.LayerCount(); ++i) {
        (void)a.WriteString(doc.m_layer_table[i].LayerName());
        (void)a.WriteBool(doc.m_layer_table[i].IsVisible());
    }
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        (void)a.WriteUuid(o->ModelObjectId());
        (void)a.WriteString(o->Attributes().m_name);
        (void)a.WriteInt(o->Attributes().m_layer_index);
        (void)a.WriteBool(o->IsVisible());
        (void)a.WriteString(ON_String(o->ClassName()));
        if (o->Geometry()) (void)a.WriteObject(*o->Geometry());
    }
    return std::string(a.Bytes().begin(), a.Bytes().end());
}

// Events with the length of the command window when each came, and whether a save's file is the
// application's automatic-save file.
class OrderWatcher : public CRhinoEventWatcher {
public:
    explicit OrderWatcher(const kamhost::Session& s) : m_session(s) {}
    void OnCloseDocument(CRhinoDoc&) override { Note("close"); }
    void OnBeginOpenDocument(CRhinoDoc&, const wchar_t*, bool merge, bool) override {
        Note(merge ? "begin_merge" : "begin_open");
    }
    void OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) override { Note("end_open"); }
    void OnAddObject(CRhinoDoc&, CRhinoObject&) override { Note("add"); }
    void OnBeginSaveDocument(CRhinoDoc&, const wchar_t* file, bool selected) override {
        const bool automatic = RhinoApp().AppSettings().FileSettings().m_autosave_file.Std() == file;
        Note(std::string(automatic ? "autosave" : "save") + (selected ? " selected" : ""));
    }
    void Note(const std::string& e) { events.emplace_back(e, m_session.CommandWindow().size()); }
    std::vector<std::pair<std::string, size_t>> events;

private:
    const kamhost::Session& m_session;
};

TEST(PlugInSession, SaveThenOpenGivesTheSameTableAndThePlugInItsBytes) {
    HostRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(run.Script("@open scene.json\n@hide arc\n@layer Reference on\nTestStore 42\n@save a.k3dm\n"), 0)
        << run.Window();
    const std::string before = TableImage(*RhinoApp().ActiveDoc());
    const unsigned int old_doc = RhinoApp().ActiveDoc()->RuntimeSerialNumber();
    OrderWatcher order(*run.session);
    order.Register();
    ASSERT_EQ(
        run.Script("TestStore 0\n@open a.k3dm\n@expect hidden arc\n@expect visible tile\n@expect serial dome 1\n"), 0)
        << run.Window();
    EXPECT_EQ(TableImage(*RhinoApp().ActiveDoc()), before);
    EXPECT_NE(RhinoApp().ActiveDoc()->RuntimeSerialNumber(), old_doc);
    // close, begin-open, the adds, the plug-in's read (its print), end-open.
    ASSERT_GE(order.events.size(), 10u);
    EXPECT_EQ(order.events[0].first, "close");
    EXPECT_EQ(order.events[1].first, "begin_open");
    EXPECT_EQ(order.events.back().first, "end_open");
    EXPECT_EQ(order.events[order.events.size() - 2].first, "add");
    const size_t read = run.Window().find("read chunk 42 TestPlugIn open");
    ASSERT_NE(read, std::string::npos) << run.Window();
    EXPECT_GE(read, order.events[order.events.size() - 2].second);
    EXPECT_LT(read, order.events.back().second);
    // A merge fires no close, passes the merge flag and adds the objects under new ids.
    order.events.clear();
    ASSERT_EQ(run.Script("@merge a.k3dm\n@expect objects 14\n"), 0) << run.Window();
    ASSERT_FALSE(order.events.empty());
    EXPECT_EQ(order.events[0].first, "begin_merge");
    for (const auto& e : order.events) EXPECT_NE(e.first, "close");
    EXPECT_NE(run.Window().find("read chunk 42 TestPlugIn merge"), std::string::npos);
    // The automatic save is told apart by its file name; an export by its flag.
    order.events.clear();
    ASSERT_EQ(run.Script("@autosave\n@save b.k3dm\n@select dome\n@save c.k3dm selected\n"), 0) << run.Window();
    ASSERT_EQ(order.events.size(), 3u);
    EXPECT_EQ(order.events[0].first, "autosave");
    EXPECT_EQ(order.events[1].first, "save");
    EXPECT_EQ(order.events[2].first, "save selected");
    EXPECT_TRUE(fs::exists(fs::path(run.session->RunFolder()) / "appdata/AutoSave.k3dm"));
    ASSERT_EQ(run.Script("@open c.k3dm\n@expect objects 1\n"), 0) << run.Window();
    order.UnRegister();
    EXPECT_EQ(run.session->Finish(), 0);
}

TEST(PlugInSession, ModesThatSkipTheChunkAndReadsThatWaitForTheOpen) {
    struct Case {
        const char* save;
        bool chunk;
    };
    const Case cases[] = {{"", true}, {" selected", false}, {" template", false}, {" geometry", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        HostRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
        ASSERT_EQ(run.Script(std::string("@open scene.json\nTestStore 7\n@select dome\n@save m.k3dm") + c.save +
                             "\n@open m.k3dm\n"),
                  0)
            << run.Window();
        EXPECT_EQ(run.Window().find("read chunk 7") != std::string::npos, c.chunk) << run.Window();
        (void)run.session->Finish();
    }
    // RunScript from inside ReadDocument runs once the open has ended.
    HostRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
    OrderWatcher order(*run.session);
    order.Register();
    ASSERT_EQ(run.Script("TestStore 99\n@save q.k3dm\n@open q.k3dm\n"), 0) << run.Window();
    const size_t numbers = run.Window().find("numbers 1 2");
    ASSERT_NE(numbers, std::string::npos) << run.Window();
    ASSERT_FALSE(order.events.empty());
    EXPECT_EQ(order.events.back().first, "end_open");
    EXPECT_GE(numbers, order.events.back().second);
    order.UnRegister();
    EXPECT_EQ(run.session->Finish(), 0);
}

TEST(PlugInSession, BadDocumentFilesLeaveTheDocumentAsItWas) {
    HostRun probe;
    ASSERT_EQ(probe.session->Start(), kamhost::kExitOk);
    ASSERT_EQ(probe.Script("@open scene.json\nTestStore 5\n@save good.k3dm\n"), 0);
    const std::string good = KAM_TestFolder::ReadAll(fs::path(probe.session->RunFolder()) / "good.k3dm");
    (void)probe.session->Finish();
    ASSERT_GT(good.size(), 100u);
    std::string long_chunk = good;
    const int32_t huge = 1 << 24;
    // The only chunk's record is the last thing in the file: its length, the plug-in's id (16), the
    // chunk version (1 byte), the stored number (4) and the plug-in's name (4 + 2 * 10), then the CRC (4).
    std::memcpy(&long_chunk[good.size() - 4 - 29 - 16 - 4], &huge, 4);
    struct Case {
        const char* name;
        std::string bytes;  // written as x.k3dm; empty: no file
        std::string directive;
        const char* message;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "@open x.k3dm", "cannot read x.k3dm: "},
        {"another format", KAM_TestFolder::ReadAll(kExamples + "/scene.json"), "@open x.k3dm", "not a .k3dm archive"},
        {"a chunk beyond the file", long_chunk, "@open x.k3dm", "beyond the file"},
        {"no such file", "", "@merge x.k3dm", "cannot read x.k3dm"},
        {"a merge of a scene", "", "@merge scene.json", "@merge takes one .k3dm file"},
        {"a file that cannot be written", "", "@save no/such/folder/x.k3dm", "cannot write no/such/folder/x.k3dm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
        ASSERT_EQ(run.Script("@open scene.json\n@hide arc\n"), 0);
        if (!c.bytes.empty()) std::ofstream(fs::path(run.session->RunFolder()) / "x.k3dm", std::ios::binary) << c.bytes;
        const std::string before = TableImage(*RhinoApp().ActiveDoc());
        const CRhinoDoc* doc = RhinoApp().ActiveDoc();
        EXPECT_EQ(run.Script(c.directive + "\n"), kamhost::kExitScriptError);
        EXPECT_NE(run.Window().find(c.message), std::string::npos) << run.Window();
        EXPECT_EQ(RhinoApp().ActiveDoc(), doc);
        EXPECT_EQ(TableImage(*RhinoApp().ActiveDoc()), before);
        EXPECT_TRUE(RhinoApp().ActiveDoc()->CanUndo());
        (void)run.session->Finish();
    }
}

TEST(PlugInSession, TwoBuildsOfOnePlugInKeepTheirOwnSingletonsAndShareTheApplication) {
    HostRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(CRhinoPlugInTable::Count(), 2);
    ASSERT_EQ(run.Script("TestSingleton\nTestSingletonB\n"), 0) << run.Window();
    std::vector<std::pair<std::string, std::string>> seen;
    std::istringstream lines(run.Window());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string w1, singleton, w2, app;
        if (words >> w1 >> singleton >> w2 >> app && w1 == "singleton") seen.emplace_back(singleton, app);
    }
    ASSERT_EQ(seen.size(), 2u) << run.Window();
    EXPECT_NE(seen[0].first, seen[1].first);
    EXPECT_EQ(seen[0].second, seen[1].second);
    EXPECT_EQ(seen[0].second, std::to_string(reinterpret_cast<unsigned long long>(&RhinoApp())));
    EXPECT_EQ(run.session->Finish(), 0);
    // Loaded A then B; unloaded B then A.
    EXPECT_TRUE(InOrder(run.Window(), {"loaded TestPlugIn\n", "loaded TestPlugInB\n", "unloaded TestPlugInB\n",
                                       "unloaded TestPlugIn\n"}))
        << run.Window();
    EXPECT_EQ(CRhinoPlugInTable::Count(), 0);
    EXPECT_EQ(CRhinoCommandTable::Count(), 0);
}

TEST(PlugInSession, BothPlugInsShareOnePrivateTemporaryFolderThatEndsWithTheSession) {
    HostRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestTempFolder\nTestTempFolderB\n"), 0) << run.Window();
    std::vector<std::pair<std::string, std::string>> seen;  // folder, whether the other's file was there
    std::istringstream lines(run.Window());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string w1, folder, w2, other, there;
        if (words >> w1 >> folder >> w2 >> other >> there && w1 == "temp") seen.emplace_back(folder, there);
    }
    ASSERT_EQ(seen.size(), 2u) << run.Window();
    const std::string folder = seen[0].first;
    EXPECT_EQ(seen[1].first, folder);
    EXPECT_EQ(seen[0].second, "no");   // A ran first
    EXPECT_EQ(seen[1].second, "yes");  // B sees A's file
    ASSERT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::path(folder.substr(0, folder.size() - 1)).parent_path(), fs::path(run.session->RunFolder()) / "tmp");
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(run.session->Finish(), 0);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(PlugInSession, RefusedPlugInsLeaveNothingLoaded) {
    KAM_TestFolder files;
    const std::string text = files.Sub("notes.so");
    std::ofstream(text) << "not a library\n";
    struct Case {
        const char* name;
        std::vector<std::string> plugins;
        bool refuse;  // KAM_TEST_PLUGIN_REFUSE set
        const char* message;
    };
    const Case cases[] = {
        {"not a library", {text}, false, "not a library it can load"},
        {"no such file", {files.Sub("missing.so")}, false, "not a library it can load"},
        {"an old version", {KAM_TEST_PLUGIN_OLD}, false, "built for SDK version 200905110"},
        {"OnLoadPlugIn refuses", {KAM_TEST_PLUGIN_A}, true, "OnLoadPlugIn refused (-1)"},
        {"one library twice", {KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_A}, false, "holds 0 plug-in objects"},
        {"a library that is no plug-in",
         {"libm.so.6"},
         false,
         "cannot load the plug-in libm.so.6: not a plug-in (no entry points)"},
        {"two commands of one id",
         {KAM_TEST_PLUGIN_DUP},
         false,
         "the command id 6a3c1f0e-2b4d-4c8e-9f10-00000000100d of \"TestDialogD\" is taken by \"TestPointD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRun run(c.plugins);
        if (c.refuse) run.options.env.emplace_back("KAM_TEST_PLUGIN_REFUSE", "1");
        run.session = std::make_unique<kamhost::Session>(run.options);
        EXPECT_EQ(run.session->Start(), kamhost::kExitRefusedPlugIn);
        EXPECT_NE(run.Window().find(c.message), std::string::npos) << run.Window();
        EXPECT_EQ(CRhinoCommandTable::Find(L"TestNumbers") != nullptr, c.plugins.size() == 2)
            << "only a loaded plug-in's commands";
        EXPECT_EQ(CRhinoPlugInTable::Count(), c.plugins.size() == 2 ? 1 : 0);
        EXPECT_EQ(run.session->Finish(), kamhost::kExitRefusedPlugIn);
        EXPECT_EQ(CRhinoCommandTable::Count(), 0);
        unsetenv("KAM_TEST_PLUGIN_REFUSE");
    }
}

// A command of the host process that holds the id of the plug-in's TestPoint.
class HostPointCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override {
        ON_UUID id;
        (void)ON_UuidFromString("6a3c1f0e-2b4d-4c8e-9f10-00000000100a", id);
        return id;
    }
    const wchar_t* EnglishCommandName() override { return L"HostPoint"; }
};

TEST(PlugInSession, ACommandIdTheTableHoldsRefusesThePlugIn) {
    auto host = std::make_unique<HostPointCommand>();
    HostRun run;
    EXPECT_EQ(run.session->Start(), kamhost::kExitRefusedPlugIn);
    EXPECT_NE(run.Window().find("of \"TestPoint\" is taken by \"HostPoint\""), std::string::npos) << run.Window();
    EXPECT_EQ(CRhinoCommandTable::Find(L"TestNumbers"), nullptr);
    host.reset();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitRefusedPlugIn);
}

// The transcript names a plug-in by its path from the run folder, so that it does not depend on where
// the checkout lies.
TEST(PlugInSession, TheTranscriptNamesThePlugInFromTheRunFolder) {
    HostRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitOk);
    std::vector<std::string> recorded;
    std::istringstream lines(KAM_TestFolder::ReadAll(fs::path(run.session->RunFolder()) / "transcript.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        const KAM_TestDump entry = KAM_TestDump::Parse(line);
        if (entry.at("kind") == "plugin") recorded.push_back(entry.at("text").get<std::string>());
    }
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(fs::path(recorded[0]).is_relative()) << recorded[0];
    EXPECT_TRUE(fs::equivalent(fs::path(run.session->RunFolder()) / recorded[0], KAM_TEST_PLUGIN_A)) << recorded[0];
}

// A command of the host process itself, left registered at shutdown.
class LeftCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return ON_nil_uuid; }
    const wchar_t* EnglishCommandName() override { return L"Left"; }
    result RunCommand(const CRhinoCommandContext& context) override { return context.Document() ? success : failure; }
};

TEST(PlugInSession, ACommandLeftRegisteredIsAFault) {
    HostRun run(std::vector<std::string>{});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk);
    LeftCommand left;
    EXPECT_EQ(run.Script("left\n"), 0) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitFault);
}

}  // namespace
