// The main plug-in in the host: its exports, start-up (menu, toolbars, display mode), the refused
// load, the menu rows and help lookup over folder trees beside a copy of the library, the document
// chunk, and the modelling host commands of the family plug-in.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_viewport.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "platform/rhino/rhino_menu_bar.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_view.h"
#include "platform/windows/gdi/win_font.h"
#include "platform/windows/shell/shell_execute.h"
#include "platform/windows/win_files.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"
#include "ui/shell/kam_cmds.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";
const std::string kDisplayModeId = "3f6c2a9e-5b1d-4e7a-9c20-7d4b8e1f0a36";

struct PlugInRun {
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    PlugInRun(const std::string& runDir, std::vector<std::string> plugins = {KAM_PLYRA_PLUGIN}) {
        options.run_dir = runDir;
        options.echo = false;
        options.gl = false;
        options.plugins = std::move(plugins);
    }
    int Start() {
        session = std::make_unique<kamhost::Session>(options);
        return session->Start();
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", kExamples); }
    const std::string& Window() const { return session->CommandWindow(); }
    KAM_TestDump Read(const std::string& name) const {
        std::ifstream in(fs::path(session->RunFolder()) / name);
        return KAM_TestDump::Parse(in);
    }
    std::vector<KAM_TestDump> Records(const std::string& kind) const {
        std::ifstream in(fs::path(options.run_dir) / "transcript.jsonl");
        std::vector<KAM_TestDump> out;
        for (std::string line; std::getline(in, line);) {
            KAM_TestDump j = KAM_TestDump::Parse(line);
            if (j.is_object() && j.value("kind", std::string()) == kind) out.push_back(j);
        }
        return out;
    }
    CRhinoPlugIn* PlugIn() const {
        ON_UUID id;
        (void)ON_UuidFromString(KAM_kModelingPlugInIdText, id);
        return CRhinoPlugInTable::Find(id);
    }
    void WriteSetting(const std::string& text) const {
        const fs::path folder = fs::path(session->RunFolder()) / "appdata" / "Norvel" / "PlyraPlugInForRhino";
        fs::create_directories(folder);
        std::ofstream(folder / "Global.ini") << text;
    }
};

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* c = text; c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

TEST(MainPlugInSession, ExportsTheTenEntryPointsAndNothingElse) {
    const std::string command = "nm -D --defined-only '" + std::string(KAM_PLYRA_PLUGIN) + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400] = {};
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type != 'A') symbols.insert(name);
    }
    ASSERT_EQ(::pclose(pipe), 0);
    const std::set<std::string> expected = {
        "RhinoPlugInSdkVersion",       "RhinoPlugInSdkServiceRelease", "RhinoPlugInDeveloperOrganization",
        "RhinoPlugInDeveloperAddress", "RhinoPlugInDeveloperCountry",  "RhinoPlugInDeveloperPhone",
        "RhinoPlugInDeveloperFax",     "RhinoPlugInDeveloperEmail",    "RhinoPlugInDeveloperWebsite",
        "RhinoPlugInUpdateURL"};
    EXPECT_EQ(symbols, expected);

    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    void* library = ::dlopen(KAM_PLYRA_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using IntEntry = int (*)();
    using TextEntry = const wchar_t* (*)();
    EXPECT_EQ(reinterpret_cast<IntEntry>(::dlsym(library, "RhinoPlugInSdkVersion"))(), 201103035);
    EXPECT_EQ(reinterpret_cast<IntEntry>(::dlsym(library, "RhinoPlugInSdkServiceRelease"))(), 201209275);
    EXPECT_STREQ(reinterpret_cast<TextEntry>(::dlsym(library, "RhinoPlugInUpdateURL"))(), L"");
    EXPECT_NE(
        std::wstring(reinterpret_cast<TextEntry>(::dlsym(library, "RhinoPlugInDeveloperAddress"))()).find(L"\r\n"),
        std::wstring::npos);
    (void)::dlclose(library);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, StartUpBuildsTheMenuShowsBothToolbarsAndMakesTheDisplayMode) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("@dump menus m.json\n@dump toolbars t.json\n@dump displaymodes d.json\n@commands\n"), 0)
        << run.Window();
    // The command objects the library built with itself, listed once the load was accepted.
    EXPECT_NE(run.Window().find("TQWriteWebGL_Plyra"), std::string::npos) << run.Window();

    const KAM_TestDump bar = run.Read("m.json");
    ASSERT_EQ(bar["menus"].size(), 1u) << bar.dump();
    const KAM_TestDump& menu = bar["menus"][0];
    EXPECT_EQ(menu["title"], "TQ Plyra Modeling");
    EXPECT_EQ(menu["registrations"], 1);
    // Every item carries its row's id and text; count the sub-menus and the analysis sub-menu's items.
    int submenus = 0;
    std::function<void(const KAM_TestDump&)> check = [&](const KAM_TestDump& items) {
        for (const KAM_TestDump& item : items) {
            if (item.contains("submenu")) {
                ++submenus;
                check(item["submenu"]);
            } else if (item.contains("id")) {
                const KAM_CmdRow* row = FindKAMCmd(item["id"].get<int>());
                ASSERT_NE(row, nullptr) << item.dump();
                EXPECT_EQ(item["text"], Narrow(row->menuText));
            }
        }
    };
    check(menu["items"]);
    EXPECT_EQ(submenus, 3);
    const KAM_TestDump& analysis = menu["items"][0];
    EXPECT_EQ(analysis["text"], "Plyra Analysis");
    int items = 0, separators = 0;
    for (const KAM_TestDump& item : analysis["submenu"]) {
        if (item.contains("id")) ++items;
        if (item.value("separator", false)) ++separators;
        EXPECT_NE(item.value("id", 0), 47);  // no text: never shown
    }
    EXPECT_EQ(items, 17);
    EXPECT_EQ(separators, 7);
    EXPECT_EQ(menu["items"].back()["id"], 20);

    const KAM_TestDump toolbars = run.Read("t.json");
    ASSERT_EQ(toolbars["collections"].size(), 2u) << toolbars.dump();
    const char* names[] = {"KAM Analysis", "KAM Modeling"};
    for (int i = 0; i < 2; ++i) {
        const KAM_TestDump& tb = toolbars["collections"][i]["toolbars"];
        ASSERT_EQ(tb.size(), 1u);
        EXPECT_EQ(tb[0]["name"], names[i]);
        EXPECT_EQ(tb[0]["visible"], true);
        for (const KAM_TestDump& button : tb[0]["buttons"]) {
            EXPECT_EQ(button["macro"].get<std::string>().rfind("!", 0), 0u) << button.dump();
        }
    }

    const KAM_TestDump modes = run.Read("d.json");
    int found = 0;
    for (const KAM_TestDump& mode : modes["modes"])
        if (mode["uuid"] == kDisplayModeId) {
            ++found;
            EXPECT_EQ(mode["name"], "TQ Plyra Display");
            EXPECT_EQ(mode["background"], KAM_TestDump::Parse("[0, 37, 61]"));
            EXPECT_EQ(mode["background_style"], 2);
            EXPECT_EQ(mode["grid"], KAM_TestDump::Parse("[0, 255, 255]"));
        }
    EXPECT_EQ(found, 1);

    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    EXPECT_TRUE(RhinoMenuBarEntries().empty());
}

TEST(MainPlugInSession, ARenamedDisplayModeGetsItsNameBackWithTheUsersOtherChanges) {
    KAM_TestFolder folder;
    // An earlier test in this process may have left the plug-in's mode in the manager.
    ON_UUID modeId;
    ASSERT_TRUE(ON_UuidFromString(kDisplayModeId.c_str(), modeId));
    const int before = CRhinoDisplayAttrsMgr::Count() - (CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(modeId) ? 1 : 0);
    {
        PlugInRun run(folder.Sub("run1"));
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script("@displaymode rename \"TQ Plyra Display\" \"Mine\"\n"), 0) << run.Window();
        CDisplayAttrsMgrListDesc* mine = CRhinoDisplayAttrsMgr::FindByName(L"Mine");
        ASSERT_NE(mine, nullptr);
        mine->m_pAttrs->m_GridColor = ON_Color(1, 2, 3);
        EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    }
    EXPECT_EQ(CRhinoDisplayAttrsMgr::Count(), before + 1);
    PlugInRun run(folder.Sub("run2"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(CRhinoDisplayAttrsMgr::Count(), before + 1);  // found again, not made again
    EXPECT_EQ(CRhinoDisplayAttrsMgr::FindByName(L"Mine"), nullptr);
    CDisplayAttrsMgrListDesc* mode = CRhinoDisplayAttrsMgr::FindByName(L"TQ Plyra Display");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_pAttrs->m_GridColor, ON_Color(1, 2, 3));
    EXPECT_EQ(mode->m_pAttrs->m_BackgroundColor, ON_Color(0, 37, 61));
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, TheHeronSchemeRefusesTheLoadBeforeAnySideEffect) {
    for (const char* line : {"/scheme=kamheron", "-x /SCHEME=KamHeron -y"}) {
        KAM_TestFolder folder;
        const int modes = CRhinoDisplayAttrsMgr::Count();
        PlugInRun run(folder.Sub("run"));
        run.options.command_line = line;
        EXPECT_EQ(run.Start(), kamhost::kExitRefusedPlugIn) << line << run.Window();
        EXPECT_TRUE(RhinoMenuBarEntries().empty()) << line;
        EXPECT_EQ(CRhinoDisplayAttrsMgr::Count(), modes) << line;
        EXPECT_EQ(run.PlugIn(), nullptr) << line;
        EXPECT_FALSE(fs::exists(fs::path(run.options.run_dir) / "appdata" / "Norvel")) << line;
    }
    // Other texts load.
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    run.options.command_line = "/scheme=kam";
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, WithTheDevelopmentVariableNoToolbarFileIsRead) {
    for (const char* value : {"", "1"}) {
        KAM_TestFolder folder;
        PlugInRun run(folder.Sub("run"));
        run.options.env = {{"KAM_DEV", value}};
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        ASSERT_EQ(run.Script("@dump toolbars t.json\n@dump menus m.json\n"), 0) << run.Window();
        EXPECT_TRUE(run.Read("t.json")["collections"].empty()) << value;
        EXPECT_EQ(run.Read("m.json")["menus"].size(), 1u);
        EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    }
}

// A tree F/lib holding a copy of the library, with what a case puts around it.
struct Tree {
    fs::path root;
    fs::path lib;
    Tree(const fs::path& base, const std::string& libFolder = "F/lib") : root(base), lib(base / libFolder) {
        fs::create_directories(lib);
        fs::copy_file(KAM_PLYRA_PLUGIN, lib / "libKAM_Plyra.so");
    }
    void File(const std::string& relative, const std::string& text = "") const {
        fs::create_directories((lib / relative).parent_path());
        std::ofstream(lib / relative) << text;
    }
    void Folder(const std::string& relative) const { fs::create_directories(lib / relative); }
    std::string PlugIn() const { return (lib / "libKAM_Plyra.so").string(); }
};

TEST(MainPlugInSession, HelpOpensInTheDocumentationFolderAndLanguageFound) {
    const struct Case {
        const char* name;
        std::vector<std::string> files;    // relative to the library's folder
        std::vector<std::string> folders;  // relative to the library's folder
        const char* setting;               // the Global file's text, null for none
        const char* docAndLanguage;        // after "<lib folder>", before the file name; "!" for no folder
    } cases[] = {
        {"doc beside", {}, {"../Doc"}, nullptr, "\\..\\Doc\\"},
        {"doc two up", {}, {"../../Doc"}, nullptr, "\\..\\..\\Doc\\"},
        {"both", {}, {"../Doc", "../../Doc"}, nullptr, "\\..\\Doc\\"},
        {"no doc", {}, {}, nullptr, "!"},
        {"markers",
         {"../Doc/German/default_language.txt", "../Doc/Japanese/default_language.txt"},
         {},
         nullptr,
         "\\..\\Doc\\German\\"},
        {"japanese", {"../Doc/Japanese/default_language.txt"}, {}, nullptr, "\\..\\Doc\\Japanese\\"},
        {"marker folder", {}, {"../Doc/German/default_language.txt"}, nullptr, "\\..\\Doc\\German\\"},
        {"stored lower",
         {"../Doc/German/default_language.txt"},
         {},
         "[Language]\nOnlineHelpLanguage=english\n",
         "\\..\\Doc\\english\\"},
        {"stored English",
         {"../Doc/German/default_language.txt"},
         {},
         "[Language]\nOnlineHelpLanguage=English\n",
         "\\..\\Doc\\"},
        {"stored unchecked", {}, {"../Doc"}, "[Language]\nOnlineHelpLanguage=Klingon\n", "\\..\\Doc\\Klingon\\"},
        {"garbage settings", {}, {"../Doc"}, "\x01\x02 not [an ini\n=\n", "\\..\\Doc\\"},
    };
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        Tree tree(folder.Sub("tree"));
        for (const std::string& f : c.files) tree.File(f);
        for (const std::string& f : c.folders) tree.Folder(f);
        PlugInRun run(folder.Sub("run"), {tree.PlugIn()});
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        if (c.setting) run.WriteSetting(c.setting);
        ASSERT_EQ(run.Script("@menu \"TQ Plyra Modeling > Online Help\"\n"
                             "@menu \"TQ Plyra Modeling > Plyra Analysis > Online Help\"\n"),
                  0)
            << c.name << run.Window();
        // The plug-in's help request: the file alone, the display-topic command.
        EXPECT_FALSE(run.PlugIn()->OnDisplayPlugInHelp(nullptr));
        const std::string libFolder = fs::path(Narrow(run.PlugIn()->PlugInFileName())).parent_path().string();
        EXPECT_EQ(run.session->Finish(), 0) << c.name << run.Window();

        const std::string prefix =
            std::string("mk:@MSITStore:") + (std::string(c.docAndLanguage) == "!" ? "" : libFolder + c.docAndLanguage);
        const std::vector<KAM_TestDump> calls = run.Records("html_help");
        ASSERT_EQ(calls.size(), 3u) << c.name;
        EXPECT_EQ(calls[0]["file"], prefix + "KAM_Plyra_help_.chm::introModelingPlug-In.htm") << c.name;
        EXPECT_EQ(calls[0]["command"], 1) << c.name;
        EXPECT_EQ(calls[1]["file"], prefix + "KAM_Plyra_help_.chm::introAnalysisPlug-In.htm") << c.name;
        EXPECT_EQ(calls[1]["command"], 1) << c.name;
        EXPECT_EQ(calls[2]["file"], prefix + "KAM_Plyra_help_.chm") << c.name;
        EXPECT_EQ(calls[2]["command"], 0) << c.name;
    }
}

TEST(MainPlugInSession, AVeryLongLanguageOrModulePathIsTakenWhole) {
    KAM_TestFolder folder;
    // A module path over 260 characters: the help is still found beside it.
    std::string deep = "F";
    while (deep.size() < 300) deep += "/a_rather_long_folder_name";
    Tree tree(folder.Sub("tree"), deep + "/lib");
    tree.Folder("../Doc");
    PlugInRun run(folder.Sub("run"), {tree.PlugIn()});
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string language(100000, 'x');
    run.WriteSetting("[Language]\nOnlineHelpLanguage=" + language + "\n");
    ASSERT_EQ(run.Script("@menu \"TQ Plyra Modeling > Online Help\"\n"), 0) << run.Window();
    const std::string libFolder = fs::path(Narrow(run.PlugIn()->PlugInFileName())).parent_path().string();
    ASSERT_GT(libFolder.size(), 260u);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> calls = run.Records("html_help");
    ASSERT_EQ(calls.size(), 1u);
    const std::string file = calls[0]["file"];
    EXPECT_EQ(file.rfind("mk:@MSITStore:" + libFolder + "\\..\\Doc\\", 0), 0u) << file.substr(0, 400);
    EXPECT_NE(file.find("KAM_Plyra_help_.chm::introModelingPlug-In.htm"), std::string::npos);
}

TEST(MainPlugInSession, ToolbarFilesAreTakenBesideTheLibraryFirst) {
    KAM_TestFolder folder;
    Tree tree(folder.Sub("tree"));
    tree.File("KAM_DIAG.tb", "toolbar \"KAM Analysis\"\nbutton \"Near\" = ! TQCurvatureAnalysis\n");
    tree.File("../../Toolbars/KAM_DIAG.tb", "toolbar \"KAM Analysis\"\nbutton \"Far\" = ! TQCurvatureAnalysis\n");
    // Beside the library a file that is not ours, two up one without the named toolbar.
    tree.File("KAM_MOD.tb", "\x7f\x45\x4c\x46 garbage\n");
    tree.File("../../Toolbars/KAM_MOD.tb", "toolbar \"Other\"\nbutton \"X\" = ! TQSmooth\n");
    PlugInRun run(folder.Sub("run"), {tree.PlugIn()});
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("@dump toolbars t.json\n"), 0) << run.Window();
    const KAM_TestDump collections = run.Read("t.json")["collections"];
    ASSERT_EQ(collections.size(), 2u) << collections.dump();
    EXPECT_EQ(collections[0]["toolbars"][0]["buttons"][0]["tooltip"], "Near");
    EXPECT_EQ(collections[0]["toolbars"][0]["visible"], true);
    // The file without the toolbar stays read, its toolbar hidden.
    EXPECT_EQ(collections[1]["toolbars"][0]["name"], "Other");
    EXPECT_EQ(collections[1]["toolbars"][0]["visible"], false);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, MenuRowsRunTheirScriptsAndTheAboutRowShowsNothing) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    CRhinoPlugIn* plugin = run.PlugIn();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->OnPlugInMenuCommand(0));      // the placeholder's empty script
    EXPECT_TRUE(plugin->OnPlugInMenuCommand(12345));  // no row: nothing
    EXPECT_TRUE(plugin->OnPlugInMenuCommand(20));     // the about window
    // A row runs its command's script: Curve Blend asks for its first reference.
    EXPECT_EQ(run.Script("@menu \"TQ Plyra Modeling > Curve Functions > Curve Blend\"\n"), kamhost::kExitOk);
    EXPECT_NE(run.Window().find("Select reference 1"), std::string::npos) << run.Window();
    EXPECT_EQ(run.Window().find("unknown command"), std::string::npos) << run.Window();
    EXPECT_EQ(run.session->Finish(), kamhost::kExitOk) << run.Window();
    const std::vector<KAM_TestDump> scripts = run.Records("run_script");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0]["text"], "");
    EXPECT_EQ(scripts[1]["text"], "! TQCurveBlend");
    EXPECT_TRUE(run.Records("html_help").empty());
}

TEST(MainPlugInSession, TheChunkHoldsVersionTwoAndNoAnalyses) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    CRhinoPlugIn* plugin = run.PlugIn();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    ASSERT_TRUE(plugin && doc);

    // Writes: modes 0, 6 and 7 write nothing and succeed; otherwise version 2.0 and the count 0.
    for (int mode : {-1, 0, 1, 6, 7}) {
        CRhinoFileWriteOptions options;
        if (mode >= 0) options.SetMode(mode, true);
        ON_MemoryArchive archive(ON::write3dm);
        EXPECT_TRUE(plugin->WriteDocument(*doc, archive, options)) << mode;
        const bool skipped = mode == 0 || mode == 6 || mode == 7;
        const std::vector<unsigned char> written = {0x20, 0, 0, 0, 0};
        EXPECT_EQ(archive.Bytes(), skipped ? std::vector<unsigned char>{} : written) << mode;
    }

    // Reads, from the bytes given, with and without read mode 1.
    const struct {
        std::vector<unsigned char> bytes;
        bool open;
        bool result;
    } reads[] = {
        {{0x20, 0, 0, 0, 0}, true, true},   // 2.0, count 0
        {{0x20, 1, 0, 0, 0}, true, false},  // a count other than 0
        {{0x20, 0xff, 0xff, 0xff, 0xff}, true, false},
        {{0x20, 0, 0}, true, false},  // a truncated count
        {{}, true, false},            // no version record
        {{}, false, false},
        {{0x21}, true, true},  // 2.1 and 3.0: skipped
        {{0x30, 9}, true, true},
        {{0x13, 0, 0, 0, 0}, true, true},  // 1.3 read with its version
        {{0x13, 2, 0, 0, 0}, true, false},
        {{0x20, 5, 0, 0, 0}, false, true},  // a merge reads no analyses
    };
    for (const auto& r : reads) {
        CRhinoFileReadOptions options;
        options.SetMode(1, r.open);
        ON_MemoryArchive archive(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(plugin->ReadDocument(*doc, archive, options), r.result)
            << KAM_TestDump::Integers(std::vector<long long>(r.bytes.begin(), r.bytes.end())).dump() << r.open;
    }

    // Through the host: saved and opened again, in every write mode.
    ASSERT_EQ(run.Script("@save a.k3dm\n@open a.k3dm\n@save b.k3dm selected\n@save c.k3dm template\n@open c.k3dm\n"), 0)
        << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, FamilyCommandsStartOneRunPerKindAndReuseTheirDialog) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"), {KAM_PLYRA_PLUGIN, KAM_FAMILY_PLUGIN});
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    // Help before any run: the topic from the class name, and nothing registered.
    ASSERT_EQ(run.Script("@help TestFamilyRun\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running none; dialog none; other none"), std::string::npos) << run.Window();

    ASSERT_EQ(run.Script("TestFamilyRun\n@expect result success\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running 90; dialog open shown 1 template 1; other none"), std::string::npos)
        << run.Window();
    // Another kind opens beside it.
    ASSERT_EQ(run.Script("TestOtherFamilyRun\n@expect result success\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running 90 91; dialog open shown 1 template 1; other open shown 1"),
              std::string::npos)
        << run.Window();
    // The same kind again: the open run finishes with OK, the call fails; the other family is untouched.
    ASSERT_EQ(run.Script("TestFamilyRun\n@expect result failure\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running 91; dialog closed shown 1 template 1; other open shown 1"),
              std::string::npos)
        << run.Window();
    // A later run shows the same window, bound again.
    ASSERT_EQ(run.Script("TestFamilyRun\n@expect result success\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running 91 90; dialog open shown 2 template 1; other open shown 1"),
              std::string::npos)
        << run.Window();
    // The document closed under the open runs ends them.
    ASSERT_EQ(run.Script("@open scene.json\nTestFamilyState\n"), 0) << run.Window();
    EXPECT_NE(run.Window().find("family running none; dialog closed shown 2 template 1; other closed shown 1"),
              std::string::npos)
        << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> help = run.Records("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0]["answered"], true);
    const std::string url = help[0]["url"];
    EXPECT_EQ(url.rfind("mk:@MSITStore:", 0), 0u) << url;
    EXPECT_NE(url.find("KAM_Plyra_help_.chm::TestFamily.htm"), std::string::npos) << url;
}

}  // namespace

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MainPlugInSession, OptionsBarIsRegisteredHiddenShownByItsCommandAndPersistsItsSwitches) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script("@dump dockbars b0.json\n"
                         "TQPlyraOptions\n"
                         "TQPlyraOptions\n"
                         "@dump dockbars b1.json\n"
                         "@dlg \"TQ Plyra Options\" row \"Spans#2\" check\n"
                         "@dump dialog \"TQ Plyra Options\" page.json\n"),
              0)
        << run.Window();
    const KAM_TestDump b0 = run.Read("b0.json")["dockbars"];
    ASSERT_EQ(b0.size(), 1u);
    EXPECT_EQ(b0[0]["name"], "TQ Plyra Options");
    EXPECT_EQ(b0[0]["visible"], false);
    EXPECT_EQ(b0[0]["style"], 0x1434);
    EXPECT_EQ(b0[0]["dock_side"], 0xE81D);
    EXPECT_EQ(b0[0]["allowed_sides"], 0xF000);
    EXPECT_EQ(b0[0]["plugin"], "TQ Plyra Plugin");
    EXPECT_EQ(run.Read("b1.json")["dockbars"][0]["visible"], true);
    EXPECT_NE(run.Window().find("TQPlyraOptions ended: success"), std::string::npos);

    // The page's rows after the check: curve Spans on, surface Spans untouched; the file says so.
    const KAM_TestDump page = run.Read("page.json");
    KAM_TestDump rows;
    const std::function<void(const KAM_TestDump&)> find = [&](const KAM_TestDump& w) {
        if (w.contains("options_list")) rows = w["options_list"]["rows"];
        for (const KAM_TestDump& c : w.value("children", KAM_TestDump::Array())) find(c);
    };
    find(page);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[5]["text"], "Spans");
    EXPECT_EQ(rows[5]["checked"], 0);
    EXPECT_EQ(rows[9]["text"], "Spans");
    EXPECT_EQ(rows[9]["checked"], 1);
    const fs::path options =
        fs::path(run.session->RunFolder()) / "appdata" / "Norvel" / "PlyraPlugInForRhino" / "KAMPlyraOptions.ini";
    EXPECT_NE(ReadText(options).find("CurveSegments=1"), std::string::npos) << ReadText(options);

    // FullScreen hides the shown bar; another run of it leaves the hidden bar; the command shows it again.
    ASSERT_EQ(run.Script("FullScreen\n@dump dockbars b2.json\nFullScreen\nFullScreen\n@dump dockbars b3.json\n"
                         "TQPlyraOptions\n@dump dockbars b4.json\n"
                         "@dlg \"TQ Plyra Options\" row \"Spans#2\" check\n"),
              0)
        << run.Window();
    EXPECT_EQ(run.Read("b2.json")["dockbars"][0]["visible"], false);
    EXPECT_EQ(run.Read("b3.json")["dockbars"][0]["visible"], false);
    EXPECT_EQ(run.Read("b4.json")["dockbars"][0]["visible"], true);
    EXPECT_NE(ReadText(options).find("CurveSegments=0"), std::string::npos) << ReadText(options);
    // Two rows share the label; an index past them is refused.
    EXPECT_EQ(run.Script("@dlg \"TQ Plyra Options\" row \"Spans#3\" check\n"), kamhost::kExitScriptError);
    EXPECT_EQ(run.session->Finish(), kamhost::kExitScriptError) << run.Window();
}

namespace {

// The font a control of the open Options dialog carries: "face height weight italic", or "none".
std::string ControlFont(int id) {
    HWND options = WinFindTopLevelWindow(L"Options");
    if (!options) return "no dialog";
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    (void)EnumChildWindows(
        options,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetDlgCtrlID(w) != s->id) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) return "no control";
    WinFontInfo f;
    if (!WinGetFontInfo(reinterpret_cast<HFONT>(SendMessageW(search.found, WM_GETFONT, 0, 0)), f)) return "none";
    return Narrow(f.face.c_str()) + " " + std::to_string(f.height) + " " + std::to_string(f.weight) + " " +
           std::to_string(f.italic);
}

KAM_TestDump PageCombo(const KAM_TestDump& window) {
    if (window.value("id", 0) == 1012) return window;
    for (const KAM_TestDump& c : window.value("children", KAM_TestDump::Array()))
        if (KAM_TestDump found = PageCombo(c); !found.is_null()) return found;
    return KAM_TestDump();
}

}  // namespace

const std::string kLongLanguage = "[Language]\nOnlineHelpLanguage=" + std::string(100000, 'x') + "\n";

TEST(MainPlugInSession, HelpLanguagePageOffersTheInstalledLanguagesAndStoresTheChoice) {
    const struct Case {
        const char* name;
        std::vector<std::string> folders;  // beside the library
        const char* setting;               // Global's text, null for none
        std::vector<std::string> items;
        int selection;
        const char* script;  // after @options
        const char* stored;  // the language afterwards, "" for none
    } cases[] = {
        {"choose German",
         {"../Doc/German", "../Doc/Japanese"},
         nullptr,
         {"English", "German", "Japanese"},
         0,
         "@dlg \"TQ Plyra\" select #1012 German\n@options ok\n",
         "German"},
        {"cancel",
         {"../Doc/German", "../Doc/Japanese"},
         nullptr,
         {"English", "German", "Japanese"},
         0,
         "@dlg \"TQ Plyra\" select #1012 German\n@options cancel\n",
         ""},
        {"stored without its folder",
         {"../Doc/German"},
         "[Language]\nOnlineHelpLanguage=Japanese\n",
         {"English", "German"},
         -1,
         "@options ok\n",
         "Japanese"},
        {"no documentation", {}, nullptr, {"English"}, 0, "@options ok\n", "English"},
        {"documentation is a file", {}, nullptr, {"English"}, 0, "@options ok\n", "English"},
        {"a very long stored language",
         {"../Doc/German"},
         kLongLanguage.c_str(),
         {"English", "German"},
         -1,
         "@options ok\n",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        Tree tree(folder.Sub("tree"));
        for (const std::string& f : c.folders) tree.Folder(f);
        if (std::string(c.name) == "documentation is a file") tree.File("../Doc", "not a folder");
        PlugInRun run(folder.Sub("run"), {tree.PlugIn()});
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        if (c.setting) run.WriteSetting(c.setting);
        ASSERT_EQ(run.Script("@help TQPlyraOptions\n@options\n@dump dialog \"TQ Plyra\" page.json\n"), 0)
            << c.name << run.Window();
        EXPECT_EQ(ControlFont(3117), "Tahoma 12 700 0") << c.name;
        EXPECT_EQ(ControlFont(1013), "Tahoma 12 400 1") << c.name;
        const KAM_TestDump combo = PageCombo(run.Read("page.json"));
        ASSERT_FALSE(combo.is_null()) << c.name;
        EXPECT_EQ(combo["items"], KAM_TestDump::Strings(c.items)) << c.name;
        EXPECT_EQ(combo["selection"], c.selection) << c.name;
        ASSERT_EQ(run.Script(std::string(c.script) + "@help TQPlyraOptions\n"), 0) << c.name << run.Window();
        EXPECT_EQ(run.session->Finish(), 0) << c.name << run.Window();

        const fs::path global =
            fs::path(run.options.run_dir) / "appdata" / "Norvel" / "PlyraPlugInForRhino" / "Global.ini";
        const std::string text = ReadText(global);
        if (*c.stored)
            EXPECT_NE(text.find(std::string("OnlineHelpLanguage=") + c.stored), std::string::npos) << c.name << text;
        else
            EXPECT_EQ(text.find("OnlineHelpLanguage"), std::string::npos) << c.name << text;
        // The bar's command builds its address at each request, so a new language reaches it at once.
        const std::vector<KAM_TestDump> help = run.Records("help");
        ASSERT_EQ(help.size(), 2u) << c.name;
        const std::string after = help[1]["url"];
        EXPECT_EQ(after.find("German\\") != std::string::npos, std::string(c.stored) == "German") << after;
        EXPECT_EQ(after.substr(after.size() - 22), "::KAM_PlyraOptions.htm");
    }
}

namespace {

std::vector<WinShellExecuteCall> TakeShellCalls() {
    std::vector<WinShellExecuteCall> calls = WinShellExecuteCalls();
    WinClearShellExecuteCalls();
    return calls;
}

std::string TempFolder() {
    wchar_t folder[1024];
    const DWORD n = GetTempPathW(1024, folder);
    return n ? Narrow(folder) : "";
}

}  // namespace

TEST(MainPlugInSession, AboutShowsTheVersionAndWritesTheSystemReportIntoThePrivateFolder) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    WinClearShellExecuteCalls();
    ASSERT_EQ(run.Script("@probe user.name \"Ren\xC3\xA9\"\n@probe user.admin 0\n"
                         "@menu \"TQ Plyra Modeling > About...\"\n@dump dialog \"About...\" a1.json\n"),
              0)
        << run.Window();
    const KAM_TestDump about = run.Read("a1.json");
    std::vector<std::string> texts;
    for (const KAM_TestDump& c : about["children"]) texts.push_back(c["text"]);
    const std::vector<std::string> expected = {"",
                                               "",
                                               "Version:",
                                               "Build Revision:",
                                               "Build Date:",
                                               "2016",
                                               "4711",
                                               "28/11/2025  14:07:03",
                                               "EULA",
                                               "System Info",
                                               "OK"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(about["children"][1]["rect"],
              KAM_TestDump::Numbers({15, 21, 593, 221}));  // the picture inside its group box
    HWND window = WinFindTopLevelWindow(L"About...");
    ASSERT_NE(window, nullptr);

    // A planted link at the report's name is removed, not followed.
    const std::string temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    const fs::path victim = fs::path(folder.Sub("victim.txt"));
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, fs::path(temp) / "KAM_SysInfo.txt");
    ASSERT_EQ(run.Script("@dlg \"About...\" click \"System Info\"\n"), 0) << run.Window();
    std::vector<WinShellExecuteCall> calls = TakeShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"open");
    const fs::path report = Narrow(calls[0].file.c_str());
    EXPECT_EQ(report, fs::path(temp) / "KAM_SysInfo.txt");
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(report));
    const std::string bytes = ReadText(report);
    EXPECT_EQ(bytes.rfind("System information:\r\n\r\nPlugin Dir...........: ", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("User.................: Ren\xE9\r\nAdmin Privileges.....: No\r\n"
                         "Binary compiled for..: Rhino 5 (64bit)\r\n\r\n\r\nGraphics information:\r\n\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("Plugin Version.......: 2016.1.2.4711      built on 28/11/2025  14:07:03\r\n"),
              std::string::npos);
    size_t lone = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++lone;
    EXPECT_EQ(lone, 0u);

    // A second press writes afresh and opens again; gl off leaves the graphics block empty.
    ASSERT_EQ(run.Script("@probe user.admin 1\n@probe gl off\n@dlg \"About...\" click \"System Info\"\n"), 0);
    ASSERT_EQ(TakeShellCalls().size(), 1u);
    const std::string second = ReadText(report);
    EXPECT_NE(second.find("Admin Privileges.....: yes\r\n"), std::string::npos);
    EXPECT_NE(second.find("Graphics information:\r\n\r\n\r\n\r\n"), std::string::npos);
    EXPECT_EQ(second.find("Vendor Name"), std::string::npos);

    // A temporary folder that is no longer ours to write: nothing is written anywhere, nothing opened.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_EQ(run.Script("@dlg \"About...\" click \"System Info\"\n"), 0) << run.Window();
    EXPECT_TRUE(TakeShellCalls().empty());
    fs::permissions(temp, fs::perms::owner_all);
    EXPECT_EQ(ReadText(report), second);

    // OK hides the window; the next About shows the same one.
    ASSERT_EQ(run.Script("@dlg \"About...\" click \"OK\"\n@menu \"TQ Plyra Modeling > About...\"\n"
                         "@dump dialog \"About...\" a2.json\n"),
              0)
        << run.Window();
    EXPECT_EQ(WinFindTopLevelWindow(L"About..."), window);
    EXPECT_EQ(run.Read("a2.json"), about);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(MainPlugInSession, EulaOpensTheAgreementBesideThePlugInOrTheInstallersCopy) {
    const struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to the library's folder
        const char* opened;              // after the library's folder, "" for nothing
    } cases[] = {
        {"beside", {"../English.rtf", "../../../Installer/English.rtf"}, "\\..\\English.rtf"},
        {"installer only", {"../../../Installer/English.rtf"}, "\\..\\..\\..\\Installer\\English.rtf"},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        Tree tree(folder.Sub("tree"), "A/B/F/lib");
        for (const std::string& f : c.files) tree.File(f, "{\\rtf1}");
        PlugInRun run(folder.Sub("run"), {tree.PlugIn()});
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        WinClearShellExecuteCalls();
        ASSERT_EQ(run.Script("@menu \"TQ Plyra Modeling > About...\"\n@dlg \"About...\" click \"EULA\"\n"), 0)
            << c.name << run.Window();
        const std::vector<WinShellExecuteCall> calls = TakeShellCalls();
        const std::string libFolder = fs::path(Narrow(run.PlugIn()->PlugInFileName())).parent_path().string();
        if (*c.opened) {
            ASSERT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(Narrow(calls[0].file.c_str()), libFolder + c.opened) << c.name;
        } else {
            EXPECT_TRUE(calls.empty()) << c.name;
        }
        EXPECT_EQ(run.session->Finish(), 0) << c.name << run.Window();
    }
}

namespace {

struct Frustum {
    double left = 0, right = 0, bottom = 0, top = 0, nearDist = 0, farDist = 0;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};

Frustum FrustumOf(const ON_Viewport& vp) {
    Frustum f;
    EXPECT_TRUE(vp.GetFrustum(&f.left, &f.right, &f.bottom, &f.top, &f.nearDist, &f.farDist));
    return f;
}

CRhinoView* ViewNamed(const wchar_t* name) {
    for (int i = 0; i < RhinoApp().ViewCount(); ++i)
        if (RhinoApp().View(i)->ActiveViewport().Name().CompareNoCase(name) == 0) return RhinoApp().View(i);
    return nullptr;
}

double Lens(const ON_Viewport& vp) {
    double lens = 0;
    EXPECT_TRUE(vp.GetCamera35mmLensLength(&lens));
    return lens;
}

}  // namespace

TEST(MainPlugInSession, ScaleViewStretchesFitsAndEqualisesEachView) {
    KAM_TestFolder folder;
    PlugInRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    // Equal first: no lens is saved whatever ran before in this process.
    for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) {
        const std::string view = Narrow(name);
        CRhinoView* v = ViewNamed(name);
        ASSERT_NE(v, nullptr) << view;
        ASSERT_EQ(run.Script("@view " + view + "\nTQScaleView\nEqual\n"), 0) << run.Window();
        const ON_Viewport equal = v->ActiveViewport().VP();
        EXPECT_NEAR(equal.FrustumAspect(), 800.0 / 600.0, 1e-12) << view;
        EXPECT_NEAR(Lens(equal), 50.0, 1e-9) << view;

        // Two Horizontal runs: the aspect by 1/0.95², and two zooms by 1.05 shrink the height.
        const Frustum f0 = FrustumOf(equal);
        ASSERT_EQ(run.Script("TQScaleView\nHorizontal\nTQScaleView\nHorizontal\n"), 0) << run.Window();
        const ON_Viewport h = v->ActiveViewport().VP();
        EXPECT_NEAR(h.FrustumAspect(), equal.FrustumAspect() / (0.95 * 0.95), 1e-12) << view;
        EXPECT_NEAR(FrustumOf(h).Height(), f0.Height() / (1.05 * 1.05), 1e-9 * f0.Height()) << view;
        ASSERT_EQ(run.Script("TQScaleView\nVertical\n"), 0) << run.Window();
        const ON_Viewport vert = v->ActiveViewport().VP();
        EXPECT_NEAR(vert.FrustumAspect(), h.FrustumAspect() * 0.95, 1e-12) << view;
        EXPECT_NEAR(FrustumOf(vert).Height(), FrustumOf(h).Height() / 0.95, 1e-9 * f0.Height()) << view;

        // A window: the rectangle's centre comes to the port's centre and the frustum takes its share.
        const ON_Viewport before = v->ActiveViewport().VP();
        const Frustum fb = FrustumOf(before);
        ON_Line centreRay;
        ASSERT_TRUE(before.GetFrustumLine(400.0, 275.0, centreRay));  // the centre of 300..500 x 200..350
        ASSERT_EQ(run.Script("TQScaleView\nWindow\n@drag 0:300,200 10:500,350\n"), 0) << run.Window();
        const ON_Viewport after = v->ActiveViewport().VP();
        const Frustum fa = FrustumOf(after);
        EXPECT_NEAR(fa.Width(), fb.Width() * 200.0 / 800.0, 1e-9 * fb.Width()) << view;
        EXPECT_NEAR(fa.Height(), fb.Height() * 150.0 / 600.0, 1e-9 * fb.Height()) << view;
        EXPECT_NEAR(fa.left, -fa.right, 1e-12 * fb.Width()) << view;
        ON_Line newCentre;
        ASSERT_TRUE(after.GetFrustumLine(400.0, 300.0, newCentre));
        const double scale = before.CameraLocation().DistanceTo(before.TargetPoint()) + fb.Width();
        if (before.IsParallelProjection()) {
            // Moved sideways only: the old ray through the rectangle's centre is the new centre ray.
            EXPECT_LT(newCentre.DistanceTo(centreRay.from), 1e-9 * scale) << view;
            EXPECT_NEAR((after.CameraLocation() - before.CameraLocation()) * before.CameraDirection(), 0.0,
                        1e-9 * scale)
                << view;
        } else {
            // Turned onto the ray, the camera kept, the direction's length kept.
            EXPECT_LT((after.CameraLocation() - before.CameraLocation()).Length(), 1e-12 * scale) << view;
            EXPECT_NEAR(after.CameraDirection().Length(), before.CameraDirection().Length(), 1e-12) << view;
            ON_3dVector a = after.CameraDirection(), b = centreRay.to - centreRay.from;
            ASSERT_TRUE(a.Unitize() && b.Unitize());
            EXPECT_NEAR(a * b, 1.0, 1e-12) << view;
        }
        // A second window keeps the first saved lens; Equal gives it back.
        ASSERT_EQ(run.Script("TQScaleView\nWindow\n@drag 0:100,100 10:700,500\nTQScaleView\nEqual\n"), 0)
            << run.Window();
        EXPECT_NEAR(Lens(v->ActiveViewport().VP()), Lens(before), 1e-9) << view;
    }

    // A window dragged in an inactive view scales that view; a cancelled one changes nothing.
    ASSERT_EQ(run.Script("@view Top\n"), 0);
    const ON_Viewport top = ViewNamed(L"Top")->ActiveViewport().VP();
    const ON_Viewport front = ViewNamed(L"Front")->ActiveViewport().VP();
    ASSERT_EQ(run.Script("TQScaleView\nWindow\n@drag Front 0:100,100 10:300,200\n"), 0) << run.Window();
    EXPECT_EQ(FrustumOf(ViewNamed(L"Top")->ActiveViewport().VP()).Width(), FrustumOf(top).Width());
    EXPECT_NEAR(FrustumOf(ViewNamed(L"Front")->ActiveViewport().VP()).Width(), FrustumOf(front).Width() / 4, 1e-9);
    const Frustum held = FrustumOf(ViewNamed(L"Top")->ActiveViewport().VP());
    ASSERT_EQ(run.Script("TQScaleView\nWindow\n@drag 0:100,100 10:100,300\nescape\nTQScaleView\nWindow\n"), 0)
        << run.Window();
    EXPECT_EQ(FrustumOf(ViewNamed(L"Top")->ActiveViewport().VP()).Width(), held.Width());
    EXPECT_EQ(run.Script("TQScaleView\nSideways\nescape\n@help TQScaleView\n@help TQScaleView\n"), 0) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> help = run.Records("help");
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0]["url"], "mk:@MSITStore:KAM_Plyra_help_.chm::KAM_ScaleView.htm");
    EXPECT_EQ(help[1]["url"], help[0]["url"]);
}

namespace {

// Curve Blend and Curve Matching on curves a trillion units out, along each axis, both ways:
// their handles' texts project to pixels far past int, and drawing them is no undefined behaviour
// (the sanitizer build stops on any); the commands finish and the texts are drawn.
TEST(MainPlugInSession, CurveToolsFarFromTheOriginDrawTheirTexts) {
    struct Case {
        const char* name;
        const char* dialog;
        int objects;  // after OK
        ON_3dVector offset;
    };
    // Curve Matching only along x: far along y or z its fit takes seconds (a matter of its own).
    const Case cases[] = {{"TQCurveBlend", "Curve Blend", 3, {1e12, 0, 0}},
                          {"TQCurveBlend", "Curve Blend", 3, {0, -1e12, 0}},
                          {"TQCurveBlend", "Curve Blend", 3, {0, 0, 1e12}},
                          {"TQCurveMatching", "Curve Matching", 2, {1e12, 0, 0}}};
    for (const Case& c : cases) {
        const ON_3dVector& off = c.offset;
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(off.x) + "," + std::to_string(off.y) + "," +
                     std::to_string(off.z));
        KAM_TestFolder folder;
        // A cubic through four points offset far out, as a scene object.
        auto curve = [&](const char* id, const std::vector<ON_3dPoint>& points) {
            std::string text =
                std::string("{\"id\": \"") + id +
                "\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 3, \"knots\": [0, 0, 0, 1, 1, "
                "1], \"points\": [";
            for (size_t i = 0; i < points.size(); ++i) {
                char p[128];
                const ON_3dPoint q = points[i] + off;
                (void)std::snprintf(p, sizeof p, "%s[%.17g, %.17g, %.17g]", i ? ", " : "", q.x, q.y, q.z);
                text += p;
            }
            return text + "]}}";
        };
        std::ofstream(folder.Sub("far.json"))
            << "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.001, \"objects\": [\n"
            << curve("a", {{0, 0, 0}, {0, 2, 0.5}, {0, 4, 1}, {0, 6, 0}}) << ",\n"
            << curve("b", {{0, 10, 0}, {0, 12, -1}, {0, 14, 0.5}, {0, 16, 0}}) << "\n]}\n";
        PlugInRun run(folder.Sub("run"));
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        const std::string script = std::string("@open far.json\n") + c.name +
                                   "\n@pick a\n@pick b\n@redraw\n@dump draw draw.json\n@dlg \"" + c.dialog +
                                   "\" click \"Ok\"\n@expect objects " + std::to_string(c.objects) + "\n";
        ASSERT_EQ(run.session->RunScriptText(script, "t.kam", folder.Path()), kamhost::kExitOk) << run.Window();
        const KAM_TestDump draw = run.Read("draw.json");
        ASSERT_TRUE(draw.is_object());
        EXPECT_TRUE(draw["faults"].empty()) << draw["faults"].dump();
        int texts = 0;
        for (const KAM_TestDump& call : draw["calls"])
            if (call.value("call", "") == "DrawString") {
                ++texts;
                EXPECT_TRUE(call["args"]["at"][0].is_number() && call["args"]["at"][1].is_number()) << call.dump();
            }
        EXPECT_GT(texts, 0) << "the handles' texts were drawn";
        EXPECT_EQ(run.session->Finish(), kamhost::kExitOk) << run.Window();
    }
}

// A whole block picked where surfaces are asked (block geometry allowed): one of curves alone gets the
// getter's refusal line at once, as a curve would; one holding a surface is taken without complaint.
TEST(MainPlugInSession, ABlockWithNoPartOfTheKindAskedForIsRefusedWithTheGettersLine) {
    KAM_TestFolder folder;
    std::ofstream(folder.Sub("blocks.json")) << R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [
 {"id": "curves", "geometry": {"type": "instance", "translate": [0, 0, 5], "parts": [
   {"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}, {"type": "line", "points": [[0, 0, 0], [0, 1, 0]]}]}},
 {"id": "point", "geometry": {"type": "instance", "parts": [{"type": "point", "point": [5, 0, 0]}]}},
 {"id": "patch", "geometry": {"type": "instance", "translate": [3, 0, 0], "parts": [
   {"type": "line", "points": [[0, 0, 0], [1, 0, 0]]},
   {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
    "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 0.5]]]}]}}]})";
    for (const char* command : {"TQShadedCurvatureAnalysis", "TQDraftAngleAnalysis", "TQGlobalMatchingAnalysis"}) {
        SCOPED_TRACE(command);
        PlugInRun run(folder.Sub(std::string("run_") + command));
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        const std::string refusal = "That object cannot be picked here.\n";
        ASSERT_EQ(run.session->RunScriptText(
                      std::string("@open blocks.json\n") + command + "\n@pick curves\n@pick point\n@pick patch\n",
                      "t.kam", folder.Path()),
                  kamhost::kExitOk)
            << run.Window();
        // What the window shows after each pick's line, up to the next pick.
        auto after = [&](const std::string& pick) {
            const std::string& w = run.Window();
            const size_t at = w.find("@pick " + pick + "\n");
            if (at == std::string::npos) return std::string("(no pick)");
            const size_t from = at + pick.size() + 7, to = w.find("@pick ", from);
            return w.substr(from, to == std::string::npos ? std::string::npos : to - from);
        };
        EXPECT_EQ(after("curves").rfind(refusal, 0), 0u) << run.Window();
        EXPECT_EQ(after("point").rfind(refusal, 0), 0u) << run.Window();
        EXPECT_EQ(after("patch").find(refusal), std::string::npos) << run.Window();
        (void)run.session->Finish();
    }
}

}  // namespace
