// The plug-ins' shell in the host: the menu bar with its registrations and @menu routing into the
// owner's module state, command help through @help, and the transcript lines of both.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_menu_bar.h"
#include "platform/windows/user/win_menu.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";

struct ShellRun {
    KAM_TestFolder folder;
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    explicit ShellRun(std::vector<std::string> plugins = {KAM_TEST_PLUGIN_A}) {
        options.run_dir = folder.Sub("run");
        options.echo = false;
        options.plugins = std::move(plugins);
        session = std::make_unique<kamhost::Session>(options);
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", kExamples); }
    const std::string& Window() const { return session->CommandWindow(); }
    json Read(const std::string& name) const {
        std::ifstream in(fs::path(session->RunFolder()) / name);
        return json::parse(in, nullptr, false);
    }
    // The transcript's records of one kind, in order.
    std::vector<json> Records(const std::string& kind) const {
        std::ifstream in(fs::path(options.run_dir) / "transcript.jsonl");
        std::vector<json> out;
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line, nullptr, false);
            if (j.is_object() && j.value("kind", std::string()) == kind) out.push_back(j);
        }
        return out;
    }
};

TEST(ShellSession, AMenuInsertedAndTakenBackStaysOneMenuUntilItsPlugInUnloads) {
    const int menus_before = WinLiveMenuCount();
    {
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script("TestMenu\n@expect result success\n@dump menus m.json\n"), 0) << run.Window();
        EXPECT_NE(run.Window().find("menu inserted yes, taken back yes"), std::string::npos) << run.Window();
        const json bar = run.Read("m.json");
        ASSERT_EQ(bar["menus"].size(), 1u) << bar.dump();
        const json& menu = bar["menus"][0];
        EXPECT_EQ(menu["title"], "Test Menu");
        EXPECT_EQ(menu["plugin"], "TestPlugIn");
        EXPECT_EQ(menu["registrations"], 1);
        const json items =
            json::parse(R"([{"text": "Hello", "id": 7}, {"text": "Unknown", "id": 11}, {"separator": true},
            {"text": "More", "submenu": [{"text": "Deep", "id": 8}, {"text": "Greyed", "id": 9, "greyed": true}]}])");
        EXPECT_EQ(menu["items"], items) << menu["items"].dump();
        EXPECT_EQ(run.session->Finish(), 0) << run.Window();
        // The plug-in never removed its menu: the unload did, and destroyed it with its sub-menu.
        EXPECT_TRUE(RhinoMenuBarEntries().empty());
    }
    EXPECT_EQ(WinLiveMenuCount(), menus_before + 1);  // the bar itself is kept for the process
}

TEST(ShellSession, AMenuChoiceReachesItsOwnerInTheOwnersModuleState) {
    ShellRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestMenu\nTestMenuB\n@menu \"test menu > hello\"\n@menu \"Test MenuB > More > Deep\"\n"
                         "@menu \"Test Menu > Unknown\"\n"),
              0)
        << run.Window();
    // Each plug-in's bitmap 108 has its own width: 4 in A, 3 in B.
    EXPECT_NE(run.Window().find("menu command 7, bitmap 4 wide"), std::string::npos) << run.Window();
    EXPECT_NE(run.Window().find("menu commandB 8, bitmap 3 wide"), std::string::npos) << run.Window();
    EXPECT_NE(run.Window().find("The menu command 11 was not handled."), std::string::npos) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<json> chosen = run.Records("menu");
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[1],
              json({{"kind", "menu"}, {"path", "Test MenuB > More > Deep"}, {"id", 8}, {"plugin", "TestPlugInB"}}));
}

TEST(ShellSession, MenuPathsAPersonCouldNotChooseAreScriptErrors) {
    struct Case {
        const char* name;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"unknown title", "TestMenu\n@menu \"Nope > Hello\"\n", "the menu bar has no menu \"Nope\""},
        {"unknown item", "TestMenu\n@menu \"Test Menu > Bye\"\n", "there is no item \"Bye\" in \"Test Menu\""},
        {"greyed item", "TestMenu\n@menu \"Test Menu > More > Greyed\"\n", "\"Greyed\" is greyed"},
        {"a sub-menu as the item", "TestMenu\n@menu \"Test Menu > More\"\n", "is a sub-menu, not an item"},
        {"an item as a sub-menu", "TestMenu\n@menu \"Test Menu > Hello > Deep\"\n", "\"Hello\" is no sub-menu"},
        {"a title alone", "TestMenu\n@menu \"Test Menu\"\n", "a path is a menu title and an item"},
        {"an empty step", "TestMenu\n@menu \"Test Menu >  > Hello\"\n", "an empty step"},
        {"two items of one text", "TestMenu\nTestMenu\n@menu \"Test Menu > Hello\"\n", "\"Hello\" names two items"},
        {"no menu before the command", "@menu \"Test Menu > Hello\"\n", "no menu \"Test Menu\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), kamhost::kExitScriptError) << run.Window();
        EXPECT_NE(run.Window().find(c.error), std::string::npos) << run.Window();
        EXPECT_EQ(run.Window().find("menu command"), std::string::npos) << run.Window();
        EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError);
        EXPECT_TRUE(run.Records("menu").empty());
    }
}

TEST(ShellSession, ARemovalDropsTheNewestRegistrationAndASecondFindsNothing) {
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestMenu\nTestMenuRemove\n@expect result success\n@dump menus "
                         "m.json\nTestMenuRemove\n@expect result failure\n"),
              0)
        << run.Window();
    EXPECT_NE(run.Window().find("menu removed yes"), std::string::npos);
    EXPECT_NE(run.Window().find("menu removed no"), std::string::npos);
    EXPECT_TRUE(run.Read("m.json")["menus"].empty());
    EXPECT_EQ(run.Script("@menu \"Test Menu > Hello\"\n"), kamhost::kExitScriptError);
}

TEST(ShellSession, HelpRecordsACommandsURLOrItsRefusal) {
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("@help TestHelp\n@help testmenu\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("Help on TestHelp: mk:@MSITStore:test.chm::TestHelp.htm"), std::string::npos)
        << run.Window();
    EXPECT_NE(run.Window().find("TestMenu has no help."), std::string::npos) << run.Window();
    EXPECT_EQ(run.Script("@help NoSuchCommand\n"), kamhost::kExitScriptError);
    EXPECT_NE(run.Window().find("no command is called \"NoSuchCommand\""), std::string::npos) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError);
    const std::vector<json> help = run.Records("help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0], json({{"kind", "help"},
                             {"command", "TestHelp"},
                             {"answered", true},
                             {"url", "mk:@MSITStore:test.chm::TestHelp.htm"}}));
    EXPECT_EQ(help[1], json({{"kind", "help"}, {"command", "TestMenu"}, {"answered", false}, {"url", ""}}));
}

}  // namespace
