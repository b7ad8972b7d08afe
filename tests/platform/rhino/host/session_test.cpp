// The headless host end to end: the example run, determinism, exit codes of bad scripts, and
// nothing half-loaded from a bad scene.
#include "platform/rhino/host/session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/input_text.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(KAM_SOURCE_DIR) / "examples";

// One dumped host event as a line: its kind, object, serial numbers and undo code; a kind this
// does not know, or a field missing, gives the event's whole text so that the comparison fails.
std::string EventSummary(const KAM_TestDump& e) {
    const auto shown = [](const KAM_TestDump& visible) { return visible.get<bool>() ? "visible" : "hidden"; };
    const auto number = [](const KAM_TestDump& v) { return std::to_string(v.get<long long>()); };
    try {
        const std::string kind = e.at("event").get<std::string>();
        if (kind == "close") return kind;
        if (kind == "begin_open" || kind == "end_open") return kind + " " + e.at("file").get<std::string>();
        if (kind == "add" || kind == "delete" || kind == "undelete")
            return kind + " " + e.at("name").get<std::string>() + " " + number(e.at("serial"));
        if (kind == "replace")
            return kind + " " + e.at("name").get<std::string>() + " " + number(e.at("old")) + " -> " +
                   number(e.at("new"));
        if (kind == "undo") {
            const KAM_TestDump& command = e.at("command");
            return kind + " record " + number(e.at("record")) + " " +
                   (command.is_null() ? std::string("-") : command.get<std::string>()) + " code " +
                   number(e.at("code"));
        }
        if (kind == "attributes")
            return kind + " " + e.at("name").get<std::string>() + " " + number(e.at("serial")) + " " +
                   shown(e.at("old_visible")) + " -> " + shown(e.at("visible"));
        if (kind == "layer") {
            std::string line = kind + " " + number(e.at("index")) + " kind " + number(e.at("kind")) + " ";
            if (e.contains("old_visible")) line += std::string(shown(e.at("old_visible"))) + " -> ";
            return line + shown(e.at("visible"));
        }
    } catch (const std::exception&) {}
    return e.dump();
}

TEST(Session, TheExampleRunPassesItsExpectations) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.scripts = {(kExamples / "demo.kam").string()};
    kamhost::Session session(options);
    EXPECT_EQ(session.Run(), kamhost::kExitOk) << session.CommandWindow();
    // Every host event of the run in order: the open, the move as a replacement with its undo and
    // redo (codes 4 and 6 after the inverse events), the hide, the layer switch and the delete with
    // its undo.
    const std::vector<std::string> expected = {
        "close",
        "begin_open scene.json",
        "layer 1 kind 0 visible",
        "layer 2 kind 0 visible",
        "layer 3 kind 0 hidden",
        "add dome 1",
        "add floor 2",
        "add arc 3",
        "add rail 4",
        "add path 5",
        "add marker 6",
        "add tile 7",
        "end_open scene.json",
        "undo record 1 Move code 1",
        "replace dome 1 -> 8",
        "delete dome 1",
        "add dome 8",
        "undo record 1 Move code 2",
        "replace dome 8 -> 1",
        "delete dome 8",
        "undelete dome 1",
        "undo record 1 - code 4",
        "replace dome 1 -> 8",
        "delete dome 1",
        "undelete dome 8",
        "undo record 1 - code 6",
        "undo record 2 Hide code 1",
        "attributes rail 4 visible -> hidden",
        "undo record 2 Hide code 2",
        "undo record 3 Layer code 1",
        "layer 3 kind 1 hidden -> visible",
        "undo record 3 Layer code 2",
        "undo record 4 Delete code 1",
        "delete marker 6",
        "undo record 4 Delete code 2",
        "undelete marker 6",
        "undo record 4 - code 4",
    };
    const KAM_TestDump events = KAM_TestDump::Parse(KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "events.json"));
    ASSERT_TRUE(events.is_array());
    std::vector<std::string> found;
    for (const KAM_TestDump& e : events) found.push_back(EventSummary(e));
    EXPECT_EQ(found, expected);
    EXPECT_NE(KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "transcript.jsonl").find("\"text\":\"@undo\""),
              std::string::npos);
}

TEST(Session, TheSameScriptGivesTheSameBytes) {
    KAM_TestFolder folder;
    const std::string script =
        KAM_TestFolder::ReadAll(kExamples / "demo.kam") + "@dump doc doc.json\n@move path 1,0,0\n@dump doc doc2.json\n";
    std::vector<std::string> outputs;
    for (const char* run : {"one", "two"}) {
        kamhost::Options options;
        options.run_dir = folder.Sub(run);
        options.seed = 42;
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk);
        EXPECT_EQ(session.RunScriptText(script, "demo.kam", kExamples.string()), kamhost::kExitOk)
            << session.CommandWindow();
        EXPECT_EQ(session.Finish(), kamhost::kExitOk);
        std::string all = session.CommandWindow();
        for (const char* file : {"transcript.jsonl", "doc.json", "doc2.json", "events.json"})
            all += std::string("\n== ") + file + "\n" + KAM_TestFolder::ReadAll(fs::path(options.run_dir) / file);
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
        const char* message;  // in the command window
    };
    const std::string open = "@open scene.json\n";
    const Case cases[] = {
        {"unknown directive", "@frobnicate\n", 2, "unknown directive @frobnicate"},
        {"a directive not built yet", "@waitfor\n", 2, "@waitfor is not available yet"},
        {"a dialog dump without a title", "@dump dialog d.json\n", 2, "@dump dialog \"TITLE\" FILE"},
        {"a command line", "_TQBlend\n", 2, "unknown command \"_TQBlend\""},
        {"an answer with no get", "3\n", 2, "no get is open"},
        {"nothing to undo", "@undo\n", 2, "nothing to undo"},
        {"nothing to redo", open + "@move dome 0,0,1\n@redo\n", 2, "nothing to redo"},
        {"failed expectation goes on", "@expect objects 3\n@expect objects 0\n", 1,
         "expectation failed: objects (found 0)"},
        // The line's own echo holds the text: only what came before it counts.
        {"a text never printed", "@expect printed \"never printed\"\n", 1, "expectation failed: printed"},
        {"unknown object", open + "@hide nobody\n", 2, "no object is called \"nobody\""},
        {"deleted object", open + "@delete arc\n@hide arc\n", 2, "\"arc\" is deleted"},
        {"hide twice", open + "@hide arc\n@hide arc\n", 2, "cannot hide arc"},
        {"nothing selected", open + "@delete\n", 2, "none is selected"},
        {"unwritable dump", "@dump doc no/such/folder/d.json\n", 2, "/run/no/such/folder/d.json: there is no folder"},
        {"missing scene", "@open nowhere.json\n", 2, "cannot read the scene nowhere.json"},
        {"the script folder as a scene", "@open .\n", 2, "cannot read the scene .: it is a folder"},
        {"its parent as a scene", "@open ..\n", 2, "cannot read the scene ..: it is a folder"},
        {"the run folder as a dump", "@dump doc .\n", 2, "it names no file"},
        {"bad token", "@move dome 1,x,0\n", 2, "is not a point"},
        {"unknown expectation", "@expect colour red\n", 2, "@expect knows"},
        {"script error stops the script", "@undo\n@expect objects 99\n", 2, "nothing to undo"},
        {"a pick with no get", open + "@pick dome\n", 2, "no get is open"},
        {"stamps that decrease", "@stroke 10:1,1 5:2,2\n", 2, "the time stamps decrease at \"5:2,2\""},
        {"a stamp not in milliseconds", "@stroke -1:1,1\n", 2, "is not milliseconds"},
        {"a drag of one point", "@drag 0:1,1\n", 2, "@drag takes two or more points"},
        {"a stroke of a plain word", "@stroke 0:1\n", 2, "is not a point T:X,Y"},
        {"a click beside the view", "@mouse down 800 10\n", 2, "not a pixel of the active view"},
        {"a fractional pixel", "@mouse move 1.5 10\n", 2, "not a pixel of the active view"},
        {"a key the table does not know", "@key press hyper\n", 2, "no key is called \"hyper\""},
        {"a key action the directive does not know", "@key hold shift\n", 2, "@key takes down|up|press K"},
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
    EXPECT_EQ(session.RunScriptText("@open " + bad.string() + "\n", "t.kam", kExamples.string()),
              kamhost::kExitScriptError);
    EXPECT_NE(session.CommandWindow().find("bad.json:4: objects[1].geometry.point must be [x, y, z]"),
              std::string::npos)
        << session.CommandWindow();
    EXPECT_EQ(RhinoApp().ActiveDoc(), before);
    EXPECT_EQ(session.RunScriptText("@expect objects 7\n@expect hidden arc\n@undo\n@expect visible arc\n", "t.kam",
                                    kExamples.string()),
              kamhost::kExitOk)
        << session.CommandWindow();
    EXPECT_EQ(session.Finish(), kamhost::kExitScriptError) << "the run remembers its worst line";
}

// Every line of the transcript is JSON, as a reader of it will take it.
void ExpectJsonLines(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(KAM_TestDump::Accept(line)) << line;
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

// Scripts and scenes of every shape a user or a hostile file gives: each is refused with a line, or
// taken, and never ends the run early or loses the records before it.
TEST(Session, OutsideTextOfEveryShape) {
    const std::string scene = KAM_TestFolder::ReadAll(kExamples / "scene.json");
    std::string scene_cr = scene;
    for (char& c : scene_cr) c = c == '\n' ? '\r' : c;
    struct Case {
        const char* name;
        std::string script;  // run from the file s.kam unless script_path is given
        int code;
        const char* message;  // in the command window
        const char* record;   // in the transcript
        std::string script_path = "";
    };
    const Case cases[] = {
        {"a word not UTF-8", "@open scene.json\n@select caf\xE9\n@expect objects 0\n", 2,
         "s.kam:2: unexpected character: byte 0xE9 at column 12 is not UTF-8",
         "{\"kind\":\"line\",\"line\":1,\"text\":\"@open scene.json\"}"},
        {"quoted text not UTF-8", "@expect objects 0\n@expect printed \"caf\xE9\"\n", 2,
         "s.kam:2: unexpected character: byte 0xE9", "\"line\":2"},
        {"a UTF-16 script", Utf16("@open scene.json\n"), 2, "s.kam:1: unexpected character: byte 0xFF", "\"line\":1"},
        {"a zero byte", std::string("@undo\0x\n", 8), 2,
         "s.kam:1: unexpected character: the control character U+0000 at column 6", "U+0000"},
        {"a Latin-1 scene", "@open latin1.json\n", 2, "latin1.json:1: not JSON", "\\\\xE9"},
        {"a UTF-16 scene", "@open utf16.json\n", 2, "utf16.json:1: not JSON", "not JSON"},
        {"a binary scene", "@open binary.json\n", 2, "binary.json:1: not JSON", "not JSON"},
        {"a Latin-1 script name", "@open scene.json\n@move a 1,x\n", 2, "caf\\xE9.kam:2: \"1,x\" is not a point",
         "caf\\\\xE9.kam:2", "caf\xE9.kam"},
        // A script that cannot be read ends the run before the run folder is made: no transcript.
        {"a script that is a folder", "", 2, "cannot read the script", "", "d.kam"},
        {"a script that is a FIFO", "", 2, "cannot read the script", "", "fifo.kam"},
        {"a script that is a device", "", 2, "cannot read the script /dev/null: it is a device", "", "/dev/null"},
        {"a script that is missing", "", 2, "cannot read the script", "", "missing.kam"},
        {"a scene that is a folder", "@open d.kam\n", 2, "cannot read the scene d.kam: it is a folder", "folder"},
        {"a scene that is a FIFO", "@open fifo.kam\n", 2, "cannot read the scene fifo.kam: it is a FIFO", "FIFO"},
        {"a scene that is a device", "@open /dev/zero\n", 2, "cannot read the scene /dev/zero: it is a device",
         "device"},
        {"a scene beyond the limit", "@open big.json\n", 2, "cannot read the scene big.json: it holds 268435457 bytes",
         "limit"},
        // Every kind of line end runs line by line: the third expectation fails.
        {"CR line ends", "@open scene.json\r@expect objects 7\r@expect objects 6\r", 1,
         "expectation failed: objects (found 7)", "\"line\":3"},
        {"CR LF line ends", "@open scene.json\r\n@expect objects 7\r\n@expect objects 6\r\n", 1, "expectation failed",
         "\"line\":3"},
        {"mixed line ends", "@open scene.json\r\n@expect objects 7\r@hide arc\n@expect objects 6", 1,
         "expectation failed", "\"line\":4"},
        {"a byte-order mark", "\xEF\xBB\xBF@open scene.json\n@expect objects 7\n", 0, "Command: @expect objects 7",
         "{\"kind\":\"line\",\"line\":1,\"text\":\"@open scene.json\"}"},
        {"a scene with CR line ends", "@open cr.json\n@expect objects 7\n", 0, "Command: @expect objects 7",
         "\"line\":2"},
        {"a scene with a byte-order mark", "@open bom.json\n@expect objects 7\n", 0, "Command: @expect objects 7",
         "\"line\":2"},
        // Messages show the run folder (escaped); the transcript writes it $RUN.
        {"the run folder in messages", "@dump doc no/d.json\n", 2, "/run\\xE9/no/d.json: there is no folder",
         "cannot write $RUN/no/d.json: there is no folder $RUN/no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const fs::path here(folder.Sub("scripts"));
        fs::create_directories(here / "d.kam");
        ASSERT_EQ(::mkfifo((here / "fifo.kam").c_str(), 0600), 0);
        std::ofstream(here / "big.json", std::ios::binary).put('{');
        fs::resize_file(here / "big.json", (uint64_t(256) << 20) + 1);
        std::ofstream(here / "scene.json", std::ios::binary) << scene;
        std::ofstream(here / "cr.json", std::ios::binary) << scene_cr;
        std::ofstream(here / "bom.json", std::ios::binary) << "\xEF\xBB\xBF" << scene;
        std::ofstream(here / "latin1.json", std::ios::binary)
            << "{\"format\": \"kamscene\", \"version\": 1, \"layers\": [{\"name\": \"caf\xE9\"}]}";
        std::ofstream(here / "utf16.json", std::ios::binary) << Utf16(scene);
        std::string binary;
        for (int i = 255; i >= 0; --i) binary.push_back(static_cast<char>(i));
        std::ofstream(here / "binary.json", std::ios::binary) << binary;
        const fs::path script = c.script_path.empty()     ? here / "s.kam"
                                : c.script_path[0] == '/' ? fs::path(c.script_path)
                                                          : here / c.script_path;
        if (!c.script.empty()) std::ofstream(script, std::ios::binary) << c.script;
        kamhost::Options options;
        options.run_dir = folder.Sub("run\xE9");  // not UTF-8 either
        options.scripts = {script.string()};
        options.echo = false;
        kamhost::Session session(options);
        EXPECT_EQ(session.Run(), c.code);
        EXPECT_NE(session.CommandWindow().find(c.message), std::string::npos) << session.CommandWindow();
        EXPECT_EQ(kamhost::FindInvalidUtf8(session.CommandWindow()), std::string::npos);
        if (!*c.record) {
            EXPECT_FALSE(fs::exists(options.run_dir)) << "no run folder for a run that cannot start";
            continue;
        }
        const std::string transcript = KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "transcript.jsonl");
        EXPECT_NE(transcript.find(c.record), std::string::npos) << transcript;
        ExpectJsonLines(transcript);
    }
}

// What the document's tables refuse, the scene reader refuses with the member and the reason, and
// the document that was open stays as it was, its undo included.
TEST(Session, ASceneTheTablesRefuseLeavesTheDocument) {
    struct Case {
        const char* name;
        const char* layers;
        const char* message;
    };
    const Case cases[] = {
        {"a layer Default", "{\"name\": \"Default\"}",
         "dup.json:2: layers[0]: layer \"Default\" is the document's first layer"},
        {"names differing in case", "{\"name\": \"abc\"}, {\"name\": \"ABC\"}",
         "dup.json:2: layers[1]: layer \"ABC\" differs from layer \"abc\" only in case"},
        {"a name holding U+0000", "{\"name\": \"a\\u0000b\"}", "dup.json:2: layers[0].name holds the character U+0000"},
        {"a refused layer with no object on it", "{\"name\": \"abc\"}, {\"name\": \"Abc\"}, {\"name\": \"empty\"}",
         "layers[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        std::ofstream(folder.Sub("dup.json"))
            << "{\"format\": \"kamscene\", \"version\": 1,\n \"layers\": [" << c.layers
            << "],\n \"objects\": [{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}]}\n";
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        kamhost::Session session(options);
        ASSERT_EQ(session.Start(), kamhost::kExitOk);
        ASSERT_EQ(session.RunScriptText("@open scene.json\n@hide arc\n", "t.kam", kExamples.string()),
                  kamhost::kExitOk);
        EXPECT_EQ(session.RunScriptText("@open " + folder.Sub("dup.json") + "\n", "t.kam", kExamples.string()),
                  kamhost::kExitScriptError);
        EXPECT_NE(session.CommandWindow().find(c.message), std::string::npos) << session.CommandWindow();
        EXPECT_EQ(session.RunScriptText("@expect objects 7\n@expect hidden arc\n@undo\n@expect visible arc\n", "t.kam",
                                        kExamples.string()),
                  kamhost::kExitOk)
            << session.CommandWindow();
        EXPECT_EQ(session.Finish(), kamhost::kExitScriptError);
    }
}

// The same inputs give the same events.json from any folder, the scene typed relative or absolute:
// its path is recorded from the script's folder.
TEST(Session, EventsDependOnlyOnTheInputs) {
    KAM_TestFolder folder;
    const fs::path scripts(folder.Sub("a/b"));
    fs::create_directories(scripts / "scenes");
    std::ofstream(scripts / "scenes" / "scene.json", std::ios::binary)
        << KAM_TestFolder::ReadAll(kExamples / "scene.json");
    std::ofstream(scripts / "rel.kam")
        << "@open scenes/scene.json\n@open ./scenes/../scenes/scene.json\n@dump events e.json\n";
    std::ofstream(scripts / "abs.kam") << "@open " << (scripts / "scenes/scene.json").string() << "\n@open "
                                       << (scripts / "scenes/scene.json").string() << "\n@dump events e.json\n";
    fs::create_directories(folder.Sub("elsewhere"));
    struct Run {
        const char* name;
        std::string cwd, script;
    };
    const Run runs[] = {
        {"relative script from its folder", scripts.string(), "rel.kam"},
        {"relative script from above", folder.Sub("a"), "b/rel.kam"},
        {"absolute script from elsewhere", folder.Sub("elsewhere"), (scripts / "rel.kam").string()},
        {"absolute scene path", folder.Sub("elsewhere"), (scripts / "abs.kam").string()},
    };
    std::string first;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        fs::current_path(r.cwd);
        kamhost::Options options;
        options.run_dir = folder.Sub(std::string("run-") + r.name);
        options.scripts = {r.script};
        options.echo = false;
        kamhost::Session session(options);
        ASSERT_EQ(session.Run(), kamhost::kExitOk) << session.CommandWindow();
        const std::string events = KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "e.json");
        EXPECT_NE(events.find("\"file\": \"scenes/scene.json\""), std::string::npos) << events;
        if (first.empty()) first = events;
        EXPECT_EQ(events, first);
    }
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
    const char* good[] = {"kamhost", "--run-dir", "r",    "--seed", "7",        "--time", "1500",
                          "--env",   "KAM_X=1",   "--gl", "off",    "--strict", "a.kam",  "b.kam"};
    ASSERT_TRUE(kamhost::ParseOptions(14, good, o, error)) << error;
    EXPECT_TRUE(o.strict);
    EXPECT_FALSE(o.help);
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
                       {{"kamhost", "--fast", "a"}, "unknown option --fast"},
                       {{"kamhost", "--strict"}, "no script"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        EXPECT_FALSE(kamhost::ParseOptions(static_cast<int>(b.argv.size()), b.argv.data(), o, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
    const char* help[] = {"kamhost", "--help"};
    ASSERT_TRUE(kamhost::ParseOptions(2, help, o, error)) << "--help needs no script";
    EXPECT_TRUE(o.help);
}

// --help lists every option and directive on a line of its own; each option it names parses, each
// directive it names dispatches, and it states how KAM_ variables reach plug-ins.
TEST(Session, TheHelpListsWhatTheHostTakes) {
    const std::string help = kamhost::Session::HelpText();
    std::vector<std::string> options, directives;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) == 0) options.push_back(line.substr(2, line.find(' ', 2) - 2));
        if (line.rfind("  @", 0) == 0) directives.push_back(line.substr(3, line.find(' ', 3) - 3));
    }
    for (const char* known : {"--plugin", "--run-dir", "--seed", "--time", "--processors", "--env", "--command-line",
                              "--gl", "--strict", "--help"})
        EXPECT_NE(std::find(options.begin(), options.end(), known), options.end()) << known << "\n" << help;
    for (const char* known :
         {"open", "save", "undo", "expect", "dump", "commands", "snapshot", "mouse", "pick", "msgbox"})
        EXPECT_NE(std::find(directives.begin(), directives.end(), known), directives.end()) << known << "\n" << help;
    EXPECT_NE(help.find("KAM_ variables reach plug-ins only"), std::string::npos) << help;
    for (const std::string& option : options) {
        kamhost::Options o;
        std::string error;
        const char* argv[] = {"kamhost", option.c_str(), "on", "a.kam"};
        (void)kamhost::ParseOptions(4, argv, o, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << option;
    }
    KAM_TestFolder folder;
    kamhost::Options options_run;
    options_run.run_dir = folder.Sub("run");
    options_run.echo = false;
    kamhost::Session session(options_run);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    for (const std::string& d : directives) {
        (void)session.RunScriptText("@" + d + "\n", "t.kam", kExamples.string());
        EXPECT_EQ(session.CommandWindow().find("unknown directive"), std::string::npos) << d;
    }
    (void)session.Finish();
}

TEST(Session, AMissingPlugInIsRefused) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.plugins = {"libKAM_Plyra.so"};
    options.scripts = {(kExamples / "demo.kam").string()};
    kamhost::Session session(options);
    EXPECT_EQ(session.Run(), kamhost::kExitRefusedPlugIn);
}

}  // namespace

TEST(Session, BrepsAndExtrusionsLoadDumpAndMove) {
    KAM_TestFolder folder;
    const fs::path scene = fs::path(folder.Sub("breps.json"));
    std::ofstream(scene)
        << "{\"format\": \"kamscene\", \"version\": 1,\n \"objects\": [\n"
           "  {\"id\": \"b\", \"geometry\": {\"type\": \"brep\", \"from_surface\": {\"type\": \"nurbs_surface\", "
           "\"degree\": [1, 1], \"knots\": [[0, 1], [0, 1]], \"points\": [[[0,0,0],[0,1,0]],[[1,0,0],[1,1,1]]]}}},\n"
           "  {\"id\": \"e\", \"geometry\": {\"type\": \"extrusion\", \"caps\": true, \"path\": [[0,0,0],[0,0,2]], "
           "\"profile\": {\"type\": \"polyline\", \"points\": [[3,0,0],[4,0,0],[4,1,0],[3,1,0],[3,0,0]]}}}]}\n";
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    const std::string script = "@open " + scene.string() +
                               "\n@expect objects 2\n@move b 0,0,1\n@expect box b 0,0,1 1,1,2\n@undo\n"
                               "@expect box b 0,0,0 1,1,1\n@redo\n@expect box b 0,0,1 1,1,2\n@dump doc doc.json\n";
    EXPECT_EQ(session.RunScriptText(script, "t.kam", folder.Sub("")), kamhost::kExitOk) << session.CommandWindow();
    EXPECT_EQ(session.Finish(), kamhost::kExitOk);
    const std::string doc = KAM_TestFolder::ReadAll(fs::path(options.run_dir) / "doc.json");
    EXPECT_NE(doc.find("\"class\": \"CRhinoBrepObject\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("\"class\": \"CRhinoExtrusionObject\""), std::string::npos) << doc;
    // The square can: a side face and two caps on the bottom and top profiles and the seam, all valid.
    const KAM_TestDump dumped = KAM_TestDump::Parse(doc);
    std::map<std::string, KAM_TestDump> breps;
    for (const auto& o : dumped["objects"])
        if (o.contains("brep")) breps[o["name"].get<std::string>()] = o["brep"];
    ASSERT_EQ(breps.size(), 2u) << doc;
    EXPECT_EQ(breps["b"], (KAM_TestDump::Parse(R"({"faces": 1, "edges": 4, "trims": 4, "loops": 1, "valid": true})")));
    EXPECT_EQ(breps["e"], (KAM_TestDump::Parse(R"({"faces": 3, "edges": 3, "trims": 6, "loops": 3, "valid": true})")));
}
