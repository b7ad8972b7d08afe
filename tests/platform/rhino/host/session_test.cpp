// The headless host end to end: the example run, determinism, exit codes of bad scripts, and
// nothing half-loaded from a bad scene.
#include "platform/rhino/host/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kExamples = fs::path(KAM_SOURCE_DIR) / "examples";

TEST(Session, TheExampleRunPassesItsExpectations) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.scripts = {(kExamples / "demo.kam").string()};
    kamhost::Session session(options);
    EXPECT_EQ(session.Run(), kamhost::kExitOk) << session.CommandWindow();
    const std::string events = Slurp(fs::path(options.run_dir) / "events.json");
    // The move's record names its command, and undo and redo report 4 and 6 for that record.
    EXPECT_NE(events.find("\"command\": \"Move\""), std::string::npos);
    EXPECT_NE(events.find("\"code\": 4"), std::string::npos);
    EXPECT_NE(events.find("\"code\": 6"), std::string::npos);
    EXPECT_NE(Slurp(fs::path(options.run_dir) / "transcript.jsonl").find("\"text\":\"@undo\""), std::string::npos);
}

TEST(Session, TheSameScriptGivesTheSameBytes) {
    KAM_TestFolder folder;
    const std::string script = Slurp(kExamples / "demo.kam") +
                               "@dump doc /dev/null\n@move path 1,0,0\n@dump doc doc2.json\n";
    std::vector<std::string> outputs;
    for (const char* run : {"one", "two"}) {
        kamhost::Options options;
        options.run_dir = folder.Sub(run);
        options.seed = 42;
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk);
        EXPECT_EQ(session.RunScriptText(script, "demo.kam", kExamples.string()), kamhost::kExitOk) << session.CommandWindow();
        EXPECT_EQ(session.Finish(), kamhost::kExitOk);
        std::string all = session.CommandWindow();
        for (const char* file : {"transcript.jsonl", "doc.json", "doc2.json", "events.json"})
            all += std::string("\n== ") + file + "\n" + Slurp(fs::path(options.run_dir) / file);
        outputs.push_back(all);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_NE(outputs[0].find("\"id\": \""), std::string::npos) << "ids are dumped, seeded";
    EXPECT_EQ(outputs[0].find(folder.Sub("one")), std::string::npos) << "the run folder is written $RUN";
}

TEST(Session, BadScriptsGiveTheirExitCodes) {
    struct Case {
        const char* name;
        std::string script;
        int code;
        const char* message;   // in the command window
    };
    const std::string open = "@open scene.json\n";
    const Case cases[] = {
        {"unknown directive", "@frobnicate\n", 2, "unknown directive @frobnicate"},
        {"a directive not built yet", "@view Top\n", 2, "@view is not available yet"},
        {"a dump not built yet", "@dump draw d.json\n", 2, "@dump draw is not available yet"},
        {"a command line", "_TQBlend\n", 2, "unknown command \"_TQBlend\""},
        {"an answer with no get", "3\n", 2, "no get is open"},
        {"nothing to undo", "@undo\n", 2, "nothing to undo"},
        {"nothing to redo", open + "@move dome 0,0,1\n@redo\n", 2, "nothing to redo"},
        {"failed expectation goes on", "@expect objects 3\n@expect objects 0\n", 1, "expectation failed: objects (found 0)"},
        {"unknown object", open + "@hide nobody\n", 2, "no object is called \"nobody\""},
        {"deleted object", open + "@delete arc\n@hide arc\n", 2, "\"arc\" is deleted"},
        {"hide twice", open + "@hide arc\n@hide arc\n", 2, "cannot hide arc"},
        {"nothing selected", open + "@delete\n", 2, "none is selected"},
        {"unwritable dump", "@dump doc no/such/folder/d.json\n", 2, "cannot write $RUN/no/such/folder/d.json"},
        {"missing scene", "@open nowhere.json\n", 2, "cannot read the scene nowhere.json"},
        {"bad token", "@move dome 1,x,0\n", 2, "is not a point"},
        {"unknown expectation", "@expect colour red\n", 2, "@expect knows"},
        {"script error stops the script", "@undo\n@expect objects 99\n", 2, "nothing to undo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk);
        EXPECT_EQ(session.RunScriptText(c.script, "t.kam", kExamples.string()), c.code);
        EXPECT_NE(session.CommandWindow().find(c.message), std::string::npos) << session.CommandWindow();
        if (std::string(c.name) == "script error stops the script") {
            EXPECT_EQ(session.CommandWindow().find("objects 99"), std::string::npos);
        }
        EXPECT_EQ(session.Finish(), c.code);
    }
}

TEST(Session, ABadSceneLeavesTheDocumentAsItWas) {
    KAM_TestFolder folder;
    const fs::path bad = fs::path(folder.Sub("bad.json"));
    std::ofstream(bad) << "{\"format\": \"kamscene\", \"version\": 1,\n \"objects\": [\n"
                          "  {\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
                          "  {\"id\": \"q\", \"geometry\": {\"type\": \"point\", \"point\": [0,0]}}]}\n";
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    ASSERT_EQ(session.RunScriptText("@open scene.json\n@hide arc\n", "t.kam", kExamples.string()), kamhost::kExitOk);
    CRhinoDoc* before = RhinoApp().ActiveDoc();
    EXPECT_EQ(session.RunScriptText("@open " + bad.string() + "\n", "t.kam", kExamples.string()), kamhost::kExitScriptError);
    EXPECT_NE(session.CommandWindow().find("bad.json:4: objects[1].geometry.point must be [x, y, z]"), std::string::npos)
        << session.CommandWindow();
    EXPECT_EQ(RhinoApp().ActiveDoc(), before);
    EXPECT_EQ(session.RunScriptText("@expect objects 7\n@expect hidden arc\n@undo\n@expect visible arc\n", "t.kam",
                                    kExamples.string()),
              kamhost::kExitOk)
        << session.CommandWindow();
    EXPECT_EQ(session.Finish(), kamhost::kExitScriptError) << "the run remembers its worst line";
}

TEST(Session, AWatcherLeftRegisteredIsAFault) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    CRhinoEventWatcher leaked;
    leaked.Register();
    EXPECT_EQ(session.Finish(), kamhost::kExitFault);
}

TEST(Session, OptionsParseAsTheProgramTakesThem) {
    kamhost::Options o;
    std::string error;
    const char* good[] = {"kamhost", "--run-dir", "r", "--seed", "7", "--time", "1500", "--env", "KAM_X=1", "--gl", "off", "a.kam", "b.kam"};
    ASSERT_TRUE(kamhost::ParseOptions(13, good, o, error)) << error;
    EXPECT_EQ(o.run_dir, "r");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.time_ms, 1500u);
    EXPECT_FALSE(o.gl);
    EXPECT_EQ(o.scripts, (std::vector<std::string>{"a.kam", "b.kam"}));
    ASSERT_EQ(o.env.size(), 1u);
    EXPECT_EQ(o.env[0].first, "KAM_X");
    struct Bad {
        std::vector<const char*> argv;
        const char* message;
    };
    const Bad bad[] = {{{"kamhost"}, "no script"},
                       {{"kamhost", "--seed"}, "needs"},
                       {{"kamhost", "--seed", "-1", "a"}, "--seed"},
                       {{"kamhost", "--time", "5000000000", "a"}, "--time"},
                       {{"kamhost", "--gl", "maybe", "a"}, "--gl"},
                       {{"kamhost", "--env", "=1", "a"}, "--env"},
                       {{"kamhost", "--fast", "a"}, "unknown option --fast"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        EXPECT_FALSE(kamhost::ParseOptions(static_cast<int>(b.argv.size()), b.argv.data(), o, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(Session, APlugInIsRefusedUntilLoadingExists) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.plugins = {"libKAM_Plyra.so"};
    options.scripts = {(kExamples / "demo.kam").string()};
    kamhost::Session session(options);
    EXPECT_EQ(session.Run(), kamhost::kExitRefusedPlugIn);
}

}  // namespace
