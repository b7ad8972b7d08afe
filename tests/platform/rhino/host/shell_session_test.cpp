// The plug-ins' shell in the host: the menu bar with its registrations and @menu routing into the
// owner's module state, command help through @help, and the transcript lines of both.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_menu_bar.h"
#include "platform/rhino/rhino_ui_dock_bar.h"
#include "platform/windows/user/win_menu.h"
#include "platform/windows/win_system_info.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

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
    KAM_TestDump Read(const std::string& name) const {
        std::ifstream in(fs::path(session->RunFolder()) / name);
        return KAM_TestDump::Parse(in);
    }
    // The transcript's records of one kind, in order.
    std::vector<KAM_TestDump> Records(const std::string& kind) const {
        std::ifstream in(fs::path(options.run_dir) / "transcript.jsonl");
        std::vector<KAM_TestDump> out;
        for (std::string line; std::getline(in, line);) {
            KAM_TestDump j = KAM_TestDump::Parse(line);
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
        const KAM_TestDump bar = run.Read("m.json");
        ASSERT_EQ(bar["menus"].size(), 1u) << bar.dump();
        const KAM_TestDump& menu = bar["menus"][0];
        EXPECT_EQ(menu["title"], "Test Menu");
        EXPECT_EQ(menu["plugin"], "TestPlugIn");
        EXPECT_EQ(menu["registrations"], 1);
        const KAM_TestDump items =
            KAM_TestDump::Parse(R"([{"text": "Hello", "id": 7}, {"text": "Unknown", "id": 11}, {"separator": true},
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
    const std::vector<KAM_TestDump> chosen = run.Records("menu");
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[1],
              KAM_TestDump::Parse(
                  R"({"kind": "menu", "path": "Test MenuB > More > Deep", "id": 8, "plugin": "TestPlugInB"})"));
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
    const std::vector<KAM_TestDump> help = run.Records("help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(
        help[0],
        KAM_TestDump::Parse(
            R"({"kind": "help", "command": "TestHelp", "answered": true, "url": "mk:@MSITStore:test.chm::TestHelp.htm"})"));
    EXPECT_EQ(help[1], KAM_TestDump::Parse(R"({"kind": "help", "command": "TestMenu", "answered": false, "url": ""})"));
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The plug-in's file stands at T/a/b/c/plugin.so: its toolbar file is looked for in c/, then in a/Toolbars/,
// then in T/Toolbars/.
TEST(ShellSession, AToolbarFileIsFoundInTheFirstPlaceThatReadsAndItsButtonsRunTheirMacros) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;  // place, contents
        const char* printed;
        int result;  // of TestToolbar: 0 success, 3 failure
    };
    const char* good = "toolbar \"Test Tools\"\nbutton \"Numbers\" = ! TestNumbers 5 6\n";
    const char* other = "toolbar \"Other Tools\"\nbutton \"Numbers\" = ! TestNumbers 7 8\n";
    const Case cases[] = {
        {"second of three places",
         {{"a/Toolbars", good}, {"Toolbars", other}},
         "toolbar file ..\\..\\Toolbars\\KAM_TEST.tb, \"Test Tools\" shown",
         0},
        {"beside the plug-in first",
         {{"a/b/c", good}, {"a/Toolbars", other}},
         "toolbar file KAM_TEST.tb, \"Test Tools\" shown",
         0},
        {"a foreign file is passed over",
         {{"a/b/c", std::string("MZ\x90\x00\x03", 5)}, {"Toolbars", good}},
         "toolbar file ..\\..\\..\\Toolbars\\KAM_TEST.tb, \"Test Tools\" shown",
         0},
        {"the named toolbar missing", {{"a/b/c", other}}, "\"Test Tools\" missing", 3},
        {"no file anywhere", {}, "toolbar file not found", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRun run;
        for (const auto& [place, text] : c.files) Write(fs::path(run.folder.Sub("T")) / place / "KAM_TEST.tb", text);
        run.session = nullptr;
        run.options.env = {{"KAM_TEST_TOOLBAR_BASE", run.folder.Sub("T") + "/a/b/c/plugin.so"}};
        run.session = std::make_unique<kamhost::Session>(run.options);
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script("TestToolbar\nTestToolbar\n@dump toolbars tb.json\n"), 0) << run.Window();
        EXPECT_NE(run.Window().find(c.printed), std::string::npos) << run.Window();
        EXPECT_NE(run.Window().find(std::string("TestToolbar ended: ") + (c.result == 0 ? "success" : "failure")),
                  std::string::npos);
        const KAM_TestDump tb = run.Read("tb.json");
        // Read twice, one collection; a file read whose toolbar is missing stays loaded.
        ASSERT_EQ(tb["collections"].size(), c.files.empty() ? 0u : 1u) << tb.dump();
        if (c.result == 0) {
            const KAM_TestDump& bar = tb["collections"][0]["toolbars"][0];
            EXPECT_EQ(bar, KAM_TestDump::Parse(R"({"name": "Test Tools", "visible": true,
                "buttons": [{"tooltip": "Numbers", "macro": "! TestNumbers 5 6"}]})"));
            ASSERT_EQ(run.Script("@toolbar \"test tools\" \"numbers\"\n@expect result success\n"), 0) << run.Window();
            EXPECT_NE(run.Window().find("numbers 5 6"), std::string::npos) << run.Window();
        } else if (!c.files.empty()) {
            EXPECT_EQ(tb["collections"][0]["toolbars"][0]["visible"], false);
            // A person cannot press a button of a hidden toolbar.
            EXPECT_EQ(run.Script("@toolbar \"Other Tools\" \"Numbers\"\n"), kamhost::kExitScriptError);
            EXPECT_NE(run.Window().find("\"Other Tools\" is hidden"), std::string::npos) << run.Window();
        }
        (void)run.session->Finish();
    }
}

TEST(ShellSession, ToolbarButtonsThatCannotBePressedAreScriptErrors) {
    ShellRun run;
    Write(fs::path(run.folder.Sub("T")) / "a/b/c/KAM_TEST.tb",
          "toolbar \"Test Tools\"\nbutton \"Numbers\" = ! TestNumbers 5 6\n");
    run.session = nullptr;
    run.options.env = {{"KAM_TEST_TOOLBAR_BASE", run.folder.Sub("T") + "/a/b/c/plugin.so"}};
    run.session = std::make_unique<kamhost::Session>(run.options);
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestToolbar\n"), 0) << run.Window();
    const std::pair<const char*, const char*> cases[] = {
        {"@toolbar \"Nope\" \"Numbers\"\n", "no toolbar is called \"Nope\""},
        {"@toolbar \"Test Tools\" \"Letters\"\n", "\"Test Tools\" has no button \"Letters\""},
        {"@toolbar \"Test Tools\"\n", "@toolbar \"TOOLBAR\" \"TOOLTIP\""},
    };
    for (const auto& [script, error] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run.Script(script), kamhost::kExitScriptError);
        EXPECT_NE(run.Window().find(error), std::string::npos) << run.Window();
    }
    EXPECT_EQ(run.Window().find("numbers 5 6"), std::string::npos);
    (void)run.session->Finish();
}

TEST(ShellSession, ThePlugInFindsItsOwnFileAndTheHelpEntryRecordsEachCall) {
    ShellRun run;
    run.options.command_line = "/nosplash /scheme=Test";
    run.session = std::make_unique<kamhost::Session>(run.options);
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("TestModulePath\n@expect result success\nTestHelpEntry\nTestApplication\n"), 0)
        << run.Window();
    // The path cut to 7 characters and a terminator, as Windows cuts it.
    const std::string plugin = fs::path(KAM_TEST_PLUGIN_A).string();
    EXPECT_NE(run.Window().find("module path its file, folder its folder, small buffer 8 \"" + plugin.substr(0, 7) +
                                "\" error 122"),
              std::string::npos)
        << run.Window();
    EXPECT_NE(
        run.Window().find("other module refused (error 126), help entry found, missing entry missing, freed 1 then 0"),
        std::string::npos)
        << run.Window();
    EXPECT_NE(run.Window().find("command line \"/nosplash /scheme=Test\", version V5SR14"), std::string::npos)
        << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> help = run.Records("html_help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0], KAM_TestDump::Parse(
                           R"({"kind": "html_help", "file": "mk:@MSITStore:help.chm", "command": 0, "data": 0})"));
    EXPECT_EQ(help[1],
              KAM_TestDump::Parse(
                  R"({"kind": "html_help", "file": "mk:@MSITStore:help.chm::intro.htm", "command": 1, "data": 0})"));
}

// The list outlives a run: the mode a plug-in appended is found again after an unload and a load, with
// the name the plug-in gives it and the look the user left; the standard modes stay first.
TEST(ShellSession, ADisplayModeAppendedAndRenamedIsFoundAgainInTheNextRun) {
    const int before = CRhinoDisplayAttrsMgr::Count();
    ASSERT_GE(before, 3);
    EXPECT_STREQ(CRhinoDisplayAttrsMgr::At(1)->m_pAttrs->Name(), L"Shaded");
    EXPECT_EQ(CRhinoDisplayAttrsMgr::StdShadedAttrs(), CRhinoDisplayAttrsMgr::At(1)->m_pAttrs);
    EXPECT_EQ(CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(ON_nil_uuid), nullptr);
    KAM_TestDump first;
    {
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(
            run.Script("TestDisplayMode\n@displaymode rename \"test display\" \"Mine\"\n@dump displaymodes d.json\n"),
            0)
            << run.Window();
        const bool appended = run.Window().find("display mode appended") != std::string::npos;
        first = run.Read("d.json")["modes"];
        ASSERT_EQ(first.size(), size_t(appended ? before + 1 : before));
        const KAM_TestDump& mode = first.back();
        EXPECT_EQ(mode["name"], "Mine");
        EXPECT_EQ(mode["uuid"], "6a3c1f0e-2b4d-4c8e-9f10-00000000690a");
        EXPECT_EQ(mode["background"], KAM_TestDump::Numbers({0, 37, 61}));
        EXPECT_EQ(mode["shine"], 38.25);
        EXPECT_EQ(mode["flags"], KAM_TestDump::Parse("[true, true, true, false, false]"));
        // The copy took the standard shaded look where the plug-in set nothing.
        EXPECT_EQ(mode["light_direction"], first[1]["light_direction"]);
        EXPECT_EQ(run.session->Finish(), 0) << run.Window();
        const std::vector<KAM_TestDump> renamed = run.Records("displaymode");
        ASSERT_EQ(renamed.size(), 1u);
        EXPECT_EQ(renamed[0], KAM_TestDump::Parse(R"({"kind": "displaymode", "old": "test display", "new": "Mine"})"));
    }
    ShellRun again;
    ASSERT_EQ(again.session->Start(), kamhost::kExitOk) << again.Window();
    ASSERT_EQ(again.Script("TestDisplayMode\n@dump displaymodes d.json\n"), 0) << again.Window();
    EXPECT_NE(again.Window().find("display mode found"), std::string::npos) << again.Window();
    const KAM_TestDump modes = again.Read("d.json")["modes"];
    ASSERT_EQ(modes.size(), first.size());
    KAM_TestDump expected = first.back();
    expected["name"] = "Test Display";
    EXPECT_EQ(modes.back(), expected);
    const std::pair<const char*, const char*> refused[] = {
        {"@displaymode rename \"Nope\" \"X\"\n", "no display mode is called \"Nope\""},
        {"@displaymode rename \"Test Display\" \"shaded\"\n", "a display mode is called \"shaded\" already"},
        {"@displaymode rename \"Test Display\" \"\"\n", "cannot be empty"},
        {"@displaymode \"Test Display\" \"X\"\n", "@displaymode rename \"OLD\" \"NEW\""},
    };
    for (const auto& [script, error] : refused) {
        SCOPED_TRACE(script);
        EXPECT_EQ(again.Script(script), kamhost::kExitScriptError);
        EXPECT_NE(again.Window().find(error), std::string::npos) << again.Window();
    }
    EXPECT_STREQ(CRhinoDisplayAttrsMgr::At(1)->m_pAttrs->Name(), L"Shaded");
    (void)again.session->Finish();
}

TEST(ShellSession, ARectangleIsDraggedInWhicheverViewThePressIs) {
    struct Case {
        const char* name;
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        {"in the active view", "TestRectangle\n@drag 0:300,200 10:100,50\n", "rectangle 100 50 300 200 in Perspective"},
        {"in an inactive view", "TestRectangle\n@drag front 0:10,20 5:30,25 10:40,60\n",
         "rectangle 10 20 40 60 in Front"},
        {"a drag of no height, then one that answers",
         "TestRectangle\n@drag Top 0:10,20 10:50,20\n@drag Top 0:10,20 10:50,21\n", "rectangle 10 20 50 21 in Top"},
        {"escape", "TestRectangle\nescape\n", "rectangle result 1"},
        {"the end of the script", "TestRectangle\n", "rectangle result 1"},
        {"a typed point is refused", "TestRectangle\n1,2,3\nescape\n", "Drag a rectangle in a view."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), 0) << run.Window();
        EXPECT_NE(run.Window().find(c.printed), std::string::npos) << run.Window();
        (void)run.session->Finish();
    }
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(run.Script("@drag Side 0:1,1 10:5,5\n"), kamhost::kExitScriptError);
    EXPECT_NE(run.Window().find("there is no view Side"), std::string::npos) << run.Window();
    EXPECT_EQ(run.Script("@drag Top 0:1,1 10:900,5\n"), kamhost::kExitScriptError);
    EXPECT_NE(run.Window().find("is not a pixel of Top"), std::string::npos) << run.Window();
    EXPECT_EQ(run.Script("@drag Top 0:1,1\n"), kamhost::kExitScriptError);
    (void)run.session->Finish();
}

// Zoom scales the active view's frustum by 1/F about its centre; a factor that is no positive number
// fails and leaves the view as it was.
TEST(ShellSession, ZoomScalesTheActiveFrustumAboutItsCentre) {
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    const auto frustum = [] {
        std::vector<double> f(6);
        EXPECT_TRUE(
            RhinoApp().ActiveView()->ActiveViewport().VP().GetFrustum(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]));
        return f;
    };
    const std::vector<double> before = frustum();
    ASSERT_EQ(run.Script("Zoom _Factor 1.05\n@expect result success\n_zoom factor 1.05\n@dump events e.json\n"), 0)
        << run.Window();
    const std::vector<double> after = frustum();
    for (int k = 0; k < 4; k += 2) {
        const double centre = 0.5 * (before[k] + before[k + 1]);
        EXPECT_NEAR(after[k + 1] - after[k], (before[k + 1] - before[k]) / (1.05 * 1.05),
                    1e-12 * (before[k + 1] - before[k]));
        EXPECT_NEAR(0.5 * (after[k] + after[k + 1]), centre, 1e-12 * (before[k + 1] - before[k]));
    }
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[5], before[5]);
    int begins = 0, ends = 0;
    for (const KAM_TestDump& e : run.Read("e.json")) {
        begins += e.value("event", std::string()) == "begin_command" && e.value("name", std::string()) == "Zoom";
        ends += e.value("event", std::string()) == "end_command" && e.value("name", std::string()) == "Zoom";
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    for (const char* bad : {"0", "-2", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        ASSERT_EQ(run.Script(std::string("Zoom _Factor ") + bad + "\n@expect result failure\n"), 0) << run.Window();
        EXPECT_EQ(frustum(), after);
    }
    EXPECT_NE(run.Window().find("The zoom factor must be a positive number."), std::string::npos);
    (void)run.session->Finish();
}

}  // namespace

namespace {

// The test plug-in's dock bar: registered hidden at load, shown and hidden by @dock with the show
// notification in the plug-in's state, its client's button reached by @dlg, gone at unload.
TEST(ShellSession, ADockBarShownByNameAndItsClientDriven) {
    {
        ShellRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script("@dump dockbars b0.json\n@dock \"test bar\" show\n@dlg \"Test Bar\" click \"Press\"\n"
                             "@dump dockbars b1.json\n@dock \"Test Bar\" hide\n@dock \"Test Bar\" hide\n"),
                  0)
            << run.Window();
        const std::string shown =
            "bar refresh true, client made in its state\nCommand: @dlg \"Test Bar\" click \"Press\"\n";
        EXPECT_NE(run.Window().find(shown + "bar pressed\n"), std::string::npos) << run.Window();
        EXPECT_NE(run.Window().find("bar refresh false, client made in its state\n"), std::string::npos)
            << run.Window();
        EXPECT_EQ(run.Window().find("barB"), std::string::npos) << run.Window();
        const KAM_TestDump b0 = run.Read("b0.json"), b1 = run.Read("b1.json");
        ASSERT_EQ(b0["dockbars"].size(), 2u) << b0.dump();
        const KAM_TestDump& a = b1["dockbars"][0];
        EXPECT_EQ(a["name"], "Test Bar");
        EXPECT_EQ(a["plugin"], "TestPlugIn");
        EXPECT_EQ(a["id"], "6a3c1f0e-2b4d-4c8e-9f10-00000000600a");
        EXPECT_EQ(a["dock_side"], 0xE81D);
        EXPECT_EQ(a["allowed_sides"], 0xF000);
        EXPECT_EQ(a["style"], 0x1434);
        EXPECT_EQ(a["client"]["class"], "TestBarClient");
        EXPECT_EQ(a["client"]["size"], KAM_TestDump::Numbers({180, 130}));
        EXPECT_EQ(b0["dockbars"][0]["visible"], false);
        EXPECT_EQ(a["visible"], true);
        EXPECT_EQ(a["client"]["visible"], true);
        EXPECT_EQ(b1["dockbars"][1]["name"], "Test BarB");
        EXPECT_EQ(b1["dockbars"][1]["visible"], false);
    }
    EXPECT_TRUE(CRhinoUiDockBarManager::Bars().empty());
}

TEST(ShellSession, DockDirectiveRefusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@dock \"No Bar\" show\n", "no dock bar is named \"No Bar\""},
        {"@dock \"Test Bar\" open\n", "@dock \"Bar name\" show|hide"},
        {"@dock \"Test Bar\"\n", "@dock \"Bar name\" show|hide"},
        {"@dlg \"Test Bar\" click \"Press\"\n", "Test Bar"},  // hidden
        {"@dock \"Test Bar\" show\n@dlg \"Test Bar\" click \"Nothing\"\n", "Nothing"},
    };
    for (const auto& [script, error] : cases) {
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(script), kamhost::kExitScriptError) << script << run.Window();
        EXPECT_NE(run.Window().find(error), std::string::npos) << script << run.Window();
    }
}

}  // namespace

namespace {

// The options list in the test plug-in's dock bar: each row kind acted on by @dlg row, the
// notification reaching the client in the plug-in's state, the rows' states in @dump dialog.
TEST(ShellSession, OptionsListRowsDrivenByLabel) {
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(
        run.Script(
            "@dock \"Test Bar\" show\n@dlg \"Test Bar\" row \"Spans\" check\n@dlg \"Test Bar\" row \"Select\" press\n"
            "@dlg \"Test Bar\" row \"Scale: \" type 7\n@dlg \"Test Bar\" row \"Language\" choose \"Deutsch\"\n"
            "@dump dialog \"Test Bar\" d.json\n"),
        0)
        << run.Window();
    for (const char* line : {"bar row 1 Spans in its state yes\n", "bar row 0 Select in its state yes\n",
                             "bar row 6 7 in its state yes\n", "bar row 2 Deutsch in its state yes\n"})
        EXPECT_NE(run.Window().find(line), std::string::npos) << line << run.Window();
    const KAM_TestDump d = run.Read("d.json");
    KAM_TestDump list;
    for (const KAM_TestDump& c : d["children"][0]["children"])
        if (c.contains("options_list")) list = c["options_list"];
    ASSERT_TRUE(list.is_object()) << d.dump(1);
    EXPECT_EQ(list["list_style"], 2);
    EXPECT_EQ(list["indent_items"], true);
    const KAM_TestDump& rows = list["rows"];
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0]["kind"], "static");
    EXPECT_EQ(rows[0]["full_row"], true);
    EXPECT_EQ(rows[1]["checked"], 1);
    EXPECT_EQ(rows[1]["indent"], 1);
    EXPECT_EQ(rows[3]["enabled"], false);
    EXPECT_EQ(rows[4]["text"], "7");
    EXPECT_EQ(rows[4]["edit_type"], 1);
    EXPECT_EQ(rows[4]["min"], 1.0);
    EXPECT_EQ(rows[4]["max"], 100.0);
    EXPECT_EQ(rows[5]["entries"], KAM_TestDump::Strings({"English", "Deutsch"}));
    EXPECT_EQ(rows[5]["selection"], 1);
}

TEST(ShellSession, OptionsListRowRefusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@dlg \"Test Bar\" row \"Greyed\" press\n", "is greyed"},
        {"@dlg \"Test Bar\" row \"Nothing\" check\n", "no row \"Nothing\""},
        {"@dlg \"Test Bar\" row \"Spans\" press\n", "is not a row that takes press"},
        {"@dlg \"Test Bar\" row \"Scale: \" type 200\n", "refuses \"200\""},
        {"@dlg \"Test Bar\" row \"Language\" choose \"Latin\"\n", "refuses \"Latin\""},
        {"@dlg \"Test Bar\" row \"Spans\" check on\n", "@dlg \"TITLE\" row"},
        {"@dlg \"Test Bar\" row \"Scale: \" type\n", "@dlg \"TITLE\" row"},
    };
    for (const auto& [line, error] : cases) {
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script("@dock \"Test Bar\" show\n" + line), kamhost::kExitScriptError) << line << run.Window();
        EXPECT_NE(run.Window().find(error), std::string::npos) << line << run.Window();
        EXPECT_EQ(run.Window().find("bar row"), std::string::npos) << line << run.Window();
    }
}

}  // namespace

namespace {

// The Options dialog over two plug-ins' pages: OK applies both in load order, in their states, then
// deletes them; Cancel deletes them unapplied; a page that refuses keeps the dialog open.
TEST(ShellSession, OptionsDialogPagesOfTwoPlugIns) {
    struct Case {
        const char* what;
        std::string script;
        std::string window;  // what the command window shows after "@options" opened it
        int code;
    };
    const std::vector<Case> cases = {
        {"ok", "@options\n@dlg \"Test Page\" set #1301 \"first\"\n@options ok\n",
         "page applied \"first\", made in its state\npageB applied \"initial\", made in its state\npage deleted\npageB "
         "deleted\n",
         0},
        {"cancel", "@options\n@options cancel\n", "Command: @options cancel\npage deleted\npageB deleted\n", 0},
        {"refused", "@options\n@dlg \"Test PageB\" set #1301 \"refuse\"\n@options ok\n@options cancel\n",
         "page applied \"initial\", made in its state\npageB applied \"refuse\", made in its state\nOptions: the page "
         "\"Test PageB\" did not apply; the dialog stays open\nCommand: @options cancel\npage deleted\npageB deleted\n",
         0},
        {"left open at the end", "@options\n", "Command: @options\n", 0},
    };
    for (const Case& c : cases) {
        ShellRun run({KAM_TEST_PLUGIN_A, KAM_TEST_PLUGIN_B});
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(c.script), c.code) << c.what << run.Window();
        EXPECT_NE(run.Window().find(c.window), std::string::npos) << c.what << run.Window();
        EXPECT_EQ(run.session->Finish(), 0) << c.what << run.Window();
        const std::vector<KAM_TestDump> opened = run.Records("options");
        ASSERT_EQ(opened.size(), 1u) << c.what;
        EXPECT_EQ(opened[0]["pages"], KAM_TestDump::Strings({"Test Page", "Test PageB"})) << c.what;
        // Left open, the pages go before their plug-ins unload.
        const size_t deleted = run.Window().rfind("pageB deleted"),
                     unloaded = run.Window().find("unloaded TestPlugInB");
        EXPECT_LT(deleted, unloaded) << c.what << run.Window();
    }
}

TEST(ShellSession, OptionsDirectiveRefusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@options ok\n", "the Options dialog is not open"},
        {"@options cancel\n", "the Options dialog is not open"},
        {"@options\n@options\n", "is open already"},
        {"@options apply\n", "@options [ok|cancel]"},
        {"@options\n@options cancel\n@dlg \"Test Page\" set #1301 \"x\"\n", "no dialog \"Test Page\" is open"},
    };
    for (const auto& [script, error] : cases) {
        ShellRun run;
        ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
        EXPECT_EQ(run.Script(script), kamhost::kExitScriptError) << script << run.Window();
        EXPECT_NE(run.Window().find(error), std::string::npos) << script << run.Window();
        EXPECT_EQ(run.Window().find("applied"), std::string::npos) << script << run.Window();
    }
}

}  // namespace

namespace {

// FullScreen: a built-in run by name, seen by a watcher's begin and end notifications under its
// English name, toggling the flag @dump doc shows and nothing else.
class CommandWatcher : public CRhinoEventWatcher {
public:
    std::vector<std::string> seen;
    void OnBeginCommand(const CRhinoCommand& c, const CRhinoCommandContext&) override {
        seen.push_back("begin " + Name(c));
    }
    void OnEndCommand(const CRhinoCommand& c, const CRhinoCommandContext&, CRhinoCommand::result r) override {
        seen.push_back("end " + Name(c) + " " + std::to_string(int(r)));
    }

private:
    static std::string Name(const CRhinoCommand& c) {
        std::string s;
        for (const wchar_t* w = const_cast<CRhinoCommand&>(c).EnglishCommandName(); *w; ++w) s += static_cast<char>(*w);
        return s;
    }
};

TEST(ShellSession, FullScreenTogglesItsFlagUnderItsEnglishName) {
    ShellRun run;
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    CommandWatcher watcher;
    watcher.Register();
    watcher.Enable(true);
    ASSERT_EQ(run.Script("@dump doc d0.json\nFullScreen\n@expect result success\n@dump doc d1.json\n_fullscreen\n"
                         "@dump doc d2.json\n"),
              0)
        << run.Window();
    watcher.UnRegister();
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"begin FullScreen", "end FullScreen 0", "begin FullScreen",
                                                      "end FullScreen 0"}));
    KAM_TestDump d0 = run.Read("d0.json"), d1 = run.Read("d1.json"), d2 = run.Read("d2.json");
    EXPECT_EQ(d0["full_screen"], false);
    EXPECT_EQ(d1["full_screen"], true);
    EXPECT_EQ(d2["full_screen"], false);
    // Nothing else moves: no undo record, the same document.
    d1["full_screen"] = false;
    EXPECT_EQ(d1, d0);
    EXPECT_EQ(d2, d0);
}

}  // namespace

namespace {

// The probe table in a run: the processor count from --processors, @probe's overrides, its refusals.
TEST(ShellSession, ProbeTableStartsFromTheOptionsAndTakesOverrides) {
    ShellRun run;
    run.options.processors = 6;
    run.session = std::make_unique<kamhost::Session>(run.options);
    ASSERT_EQ(run.session->Start(), kamhost::kExitOk) << run.Window();
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 6u);
    EXPECT_TRUE(RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration);
    ASSERT_EQ(run.Script("@probe cpu.count 8\n@probe user.name \"Ann Lee\"\n@probe gl.acceleration 0\n"), 0)
        << run.Window();
    EXPECT_FALSE(RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration);
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 8u);
    wchar_t name[32];
    DWORD n = 32;
    ASSERT_TRUE(GetUserNameW(name, &n));
    EXPECT_STREQ(name, L"Ann Lee");
    for (const auto& [line, error] : std::vector<std::pair<std::string, std::string>>{
             {"@probe os.majr 1\n", "knows no key \"os.majr\""},
             {"@probe cpu.count many\n", "takes a whole number from 1 to 64"},
             {"@probe cpu.count\n", "@probe KEY VALUE"},
             {"@probe gl.acceleration off\n", "takes 0 or 1"}}) {
        EXPECT_EQ(run.Script(line), kamhost::kExitScriptError) << line;
        EXPECT_NE(run.Window().find(error), std::string::npos) << line << run.Window();
    }
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 8u);
}

}  // namespace
