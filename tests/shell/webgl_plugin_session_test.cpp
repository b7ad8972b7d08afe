// The export plug-in in the host, alone and beside the main plug-in: its exports, the refused load,
// the toolbar lookup, the help lookup that prefers the main plug-in's documentation, the Export Mode
// prompt and the export dialog's defaults, modes and reuse.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stb_image.h>
#include <stb_image_write.h>
#include <string>
#include <vector>

#include "core/base64.h"
#include "display/webgl/page_header.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";
constexpr const char* kFileTitle = "Export TQ WebGL HTML file...";
constexpr const char* kEmailTitle = "Send TQ WebGL HTML file via email...";
constexpr const char* kWebGLPlugInId = "5b7e1c3d-9a42-4f08-8e6d-2c1f7a9b4e53";

struct WebGLRun {
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    WebGLRun(const std::string& runDir, std::vector<std::string> plugins = {KAM_WEBGL_PLUGIN}) {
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
    void WriteSetting(const std::string& text) const {
        const fs::path folder = fs::path(session->RunFolder()) / "appdata" / "Norvel" / "WebGLPlugInForRhino";
        fs::create_directories(folder);
        std::ofstream(folder / "Global.ini") << text;
    }
};

// The dumped child of that class and text (first in creation order); null json when none.
KAM_TestDump Child(const KAM_TestDump& dialog, const std::string& cls, const std::string& text) {
    for (const KAM_TestDump& c : dialog["children"])
        if (c.value("class", std::string()) == cls && c.value("text", std::string()) == text) return c;
    return KAM_TestDump();
}
KAM_TestDump ChildAt(const KAM_TestDump& dialog, const std::string& cls, int n) {
    int seen = 0;
    for (const KAM_TestDump& c : dialog["children"])
        if (c.value("class", std::string()) == cls && seen++ == n) return c;
    return KAM_TestDump();
}

TEST(WebGLPlugInSession, ExportsTheTenEntryPointsWithTheirValues) {
    const std::string command = "nm -D --defined-only '" + std::string(KAM_WEBGL_PLUGIN) + "'";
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
    WebGLRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    void* library = ::dlopen(KAM_WEBGL_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using IntEntry = int (*)();
    using TextEntry = const wchar_t* (*)();
    EXPECT_EQ(reinterpret_cast<IntEntry>(::dlsym(library, "RhinoPlugInSdkVersion"))(), 201103035);
    EXPECT_EQ(reinterpret_cast<IntEntry>(::dlsym(library, "RhinoPlugInSdkServiceRelease"))(), 201209275);
    EXPECT_STREQ(reinterpret_cast<TextEntry>(::dlsym(library, "RhinoPlugInUpdateURL"))(), L"");
    (void)::dlclose(library);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(WebGLPlugInSession, TheHeronSchemeRefusesTheLoadInAnyCase) {
    for (const char* line : {"/scheme=kamheron", "-x /SCHEME=KamHeron -y"}) {
        KAM_TestFolder folder;
        WebGLRun run(folder.Sub("run"));
        run.options.command_line = line;
        EXPECT_EQ(run.Start(), kamhost::kExitRefusedPlugIn) << line << run.Window();
        EXPECT_FALSE(fs::exists(fs::path(run.options.run_dir) / "appdata" / "Norvel")) << line;
    }
    KAM_TestFolder folder;
    WebGLRun run(folder.Sub("run"));
    run.options.command_line = "/scheme=kam";
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// A tree holding copies of the libraries at the folders a case names.
struct Tree {
    fs::path root;
    explicit Tree(const fs::path& base) : root(base) {}
    std::string Library(const std::string& folder, const std::string& source, const std::string& name) const {
        fs::create_directories(root / folder);
        fs::copy_file(source, root / folder / name);
        return (root / folder / name).string();
    }
    void File(const std::string& relative, const std::string& text = "") const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    void Folder(const std::string& relative) const { fs::create_directories(root / relative); }
};

TEST(WebGLPlugInSession, TheToolbarFileIsFoundBesideThenTwoThenThreeLevelsUpAndNotWithTheDevVariable) {
    const struct Case {
        const char* name;
        const char* file;   // relative to the tree, the library is in A/B/C/lib
        const char* env;    // KAM_DEV's value, null for unset
        const char* shown;  // the button's tooltip, null for no collection
    } cases[] = {
        {"beside", "A/B/C/lib/KAM_WEBGL.tb", nullptr, "Beside"},
        {"two up", "A/B/Toolbars/KAM_WEBGL.tb", nullptr, "Two"},
        {"three up", "A/Toolbars/KAM_WEBGL.tb", nullptr, "Three"},
        {"dev empty", "A/B/C/lib/KAM_WEBGL.tb", "", nullptr},
        {"dev set", "A/B/C/lib/KAM_WEBGL.tb", "1", nullptr},
    };
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        Tree tree(folder.Sub("tree"));
        const std::string library = tree.Library("A/B/C/lib", KAM_WEBGL_PLUGIN, "libKAM_Rhino_WebGL.so");
        tree.File(c.file, std::string("toolbar \"KAM WebGL\"\nbutton \"") + (c.shown ? c.shown : "X") +
                              "\" = ! TQWriteWebGL File\n");
        WebGLRun run(folder.Sub("run"), {library});
        if (c.env) run.options.env = {{"KAM_DEV", c.env}};
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        ASSERT_EQ(run.Script("@dump toolbars t.json\n"), 0) << run.Window();
        const KAM_TestDump collections = run.Read("t.json")["collections"];
        if (!c.shown) {
            EXPECT_TRUE(collections.empty()) << c.name << collections.dump();
        } else {
            ASSERT_EQ(collections.size(), 1u) << c.name << collections.dump();
            EXPECT_EQ(collections[0]["toolbars"][0]["name"], "KAM WebGL") << c.name;
            EXPECT_EQ(collections[0]["toolbars"][0]["visible"], true) << c.name;
            EXPECT_EQ(collections[0]["toolbars"][0]["buttons"][0]["tooltip"], c.shown) << c.name;
        }
        EXPECT_EQ(run.session->Finish(), 0) << c.name << run.Window();
    }
}

std::string Narrow(const fs::path& path) { return path.string(); }

TEST(WebGLPlugInSession, HelpNamesTheMainPlugInsFileAndFolderWhenItIsLoaded) {
    const struct Case {
        const char* name;
        bool withMain;
        std::vector<std::string> files;  // relative to the tree
        const char* setting;             // the WebGL settings' Global file, null for none
        const char* expected;            // after "mk:@MSITStore:", with {W} and {M} the library folders
    } cases[] = {
        {"alone, doc beside", false, {"W/Doc/x"}, nullptr, "{W}\\..\\Doc\\KAM_WEBGL_help.chm"},
        {"alone, doc two up", false, {"Doc/x"}, nullptr, "{W}\\..\\..\\Doc\\KAM_WEBGL_help.chm"},
        {"alone, no doc", false, {}, nullptr, "KAM_WEBGL_help.chm"},
        {"alone, german over japanese",
         false,
         {"W/Doc/German/default_language.txt", "W/Doc/Japanese/default_language.txt"},
         nullptr,
         "{W}\\..\\Doc\\German\\KAM_WEBGL_help.chm"},
        {"alone, japanese",
         false,
         {"W/Doc/Japanese/default_language.txt"},
         nullptr,
         "{W}\\..\\Doc\\Japanese\\KAM_WEBGL_help.chm"},
        {"alone, stored English",
         false,
         {"W/Doc/German/default_language.txt"},
         "[Language]\nOnlineHelpLanguage=English\n",
         "{W}\\..\\Doc\\KAM_WEBGL_help.chm"},
        {"alone, stored French",
         false,
         {"W/Doc/x"},
         "[Language]\nOnlineHelpLanguage=French\n",
         "{W}\\..\\Doc\\French\\KAM_WEBGL_help.chm"},
        // The main plug-in's documentation wins even when the export plug-in has its own.
        {"with main",
         true,
         {"W/Doc/x", "M/Doc/German/default_language.txt"},
         nullptr,
         "{M}\\..\\Doc\\German\\KAM_Plyra_help_.chm"},
        {"with main, no doc", true, {"W/Doc/x"}, nullptr, "KAM_Plyra_help_.chm"},
    };
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        Tree tree(folder.Sub("tree"));
        const std::string webgl = tree.Library("W/lib", KAM_WEBGL_PLUGIN, "libKAM_Rhino_WebGL.so");
        std::vector<std::string> plugins;
        std::string main;
        if (c.withMain) {
            main = tree.Library("M/lib", KAM_PLYRA_PLUGIN, "libKAM_Plyra.so");
            plugins.push_back(main);
        }
        plugins.push_back(webgl);
        for (const std::string& f : c.files) tree.File(f);
        WebGLRun run(folder.Sub("run"), plugins);
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        if (c.setting) run.WriteSetting(c.setting);
        ASSERT_EQ(run.Script("@help TQWriteWebGL\n"), 0) << c.name << run.Window();
        // The plug-in's help request: the file alone, the display-topic command.
        ON_UUID id;
        ASSERT_TRUE(ON_UuidFromString(kWebGLPlugInId, id));
        CRhinoPlugIn* plugin = CRhinoPlugInTable::Find(id);
        ASSERT_NE(plugin, nullptr) << c.name;
        EXPECT_FALSE(plugin->OnDisplayPlugInHelp(nullptr)) << c.name;
        EXPECT_EQ(run.session->Finish(), 0) << c.name << run.Window();

        std::string expected = c.expected;
        for (const auto& [mark, lib] : {std::pair<std::string, std::string>{"{W}", webgl}, {"{M}", main}}) {
            const std::size_t at = expected.find(mark);
            if (at != std::string::npos) expected.replace(at, 3, Narrow(fs::path(lib).parent_path()));
        }
        const std::vector<KAM_TestDump> help = run.Records("help");
        ASSERT_EQ(help.size(), 1u) << c.name;
        EXPECT_EQ(help[0]["answered"], true) << c.name;
        EXPECT_EQ(help[0]["url"], "mk:@MSITStore:" + expected + "::writewebgl.htm") << c.name;
        const std::vector<KAM_TestDump> opened = run.Records("html_help");
        ASSERT_EQ(opened.size(), 1u) << c.name;
        EXPECT_EQ(opened[0]["file"], "mk:@MSITStore:" + expected) << c.name;
        EXPECT_EQ(opened[0]["command"], 0) << c.name;
    }
}

TEST(WebGLPlugInSession, TheExportModePromptOpensOneDialogInTheModeAsked) {
    KAM_TestFolder folder;
    WebGLRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    // Enter takes the default, File.
    ASSERT_EQ(run.Script("TQWriteWebGL\n@enter\n@expect result success\n@dump dialog \"" + std::string(kFileTitle) +
                         "\" enter.json\n"),
              0)
        << run.Window();
    EXPECT_NE(run.Window().find("Export Mode ( File  Email ) <File>"), std::string::npos) << run.Window();
    const KAM_TestDump fileMode = run.Read("enter.json");
    ASSERT_TRUE(fileMode.is_object()) << run.Window();
    // Defaults of a fresh dialog.
    EXPECT_EQ(Child(fileMode, "Static", "Approximate file size: ---").is_null(), false);
    const KAM_TestDump style = ChildAt(fileMode, "ComboBox", 0);
    EXPECT_EQ(style["text"], "Blue Frame");
    const KAM_TestDump linkKind = ChildAt(fileMode, "ComboBox", 1);
    EXPECT_EQ(linkKind["text"], "No Link");
    EXPECT_EQ(ChildAt(fileMode, "ComboBox", 2)["text"], "Small: 256x256");
    EXPECT_EQ(ChildAt(fileMode, "ComboBox", 3)["text"], "No Variants");
    EXPECT_EQ(Child(fileMode, "Button", "Start Turntable")["checked"], 1);
    EXPECT_EQ(Child(fileMode, "Button", "Send ZIP file")["checked"], 0);
    EXPECT_EQ(Child(fileMode, "Button", "Show Notes")["checked"], 0);
    EXPECT_EQ(Child(fileMode, "Button", "Show Dots")["checked"], 1);
    // The zip box only in e-mail mode; "No Link" disables the link edit (the third edit).
    EXPECT_EQ(Child(fileMode, "Button", "Send ZIP file")["enabled"], false);
    EXPECT_EQ(ChildAt(fileMode, "Edit", 2)["enabled"], false);
    // The title edit is 150 wide at least.
    const KAM_TestDump titleRect = ChildAt(fileMode, "Edit", 0)["rect"];
    EXPECT_GE(titleRect[2].get<int>() - titleRect[0].get<int>(), 150);

    // A link kind enables the edit; a ticked box survives the next show, which switches the mode.
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(
        run.Script("@dlg " + file + " select #" + std::to_string(linkKind["id"].get<int>()) + " \"Web Link\"\n@dlg " +
                   file + " check \"Show Notes\" on\n@dump dialog " + file + " web.json\n"),
        0)
        << run.Window();
    EXPECT_EQ(ChildAt(run.Read("web.json"), "Edit", 2)["enabled"], true);

    ASSERT_EQ(run.Script("TQWriteWebGL\nEmail\n@expect result success\n@dump dialog \"" + std::string(kEmailTitle) +
                         "\" email.json\n"),
              0)
        << run.Window();
    const KAM_TestDump email = run.Read("email.json");
    EXPECT_EQ(Child(email, "Button", "Send ZIP file")["enabled"], true);
    EXPECT_EQ(Child(email, "Button", "Show Notes")["checked"], 1);  // the same window again
    EXPECT_EQ(ChildAt(email, "Edit", 2)["enabled"], true);

    // Escape cancels the prompt and still opens file mode.
    ASSERT_EQ(run.Script("TQWriteWebGL\nescape\n@expect result success\n@dump dialog " + file + " escape.json\n"), 0)
        << run.Window();
    EXPECT_EQ(Child(run.Read("escape.json"), "Button", "Send ZIP file")["enabled"], false);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(WebGLPlugInSession, TheTitleEditShowsTheDocumentNameBeforeItsLastDot) {
    KAM_TestFolder folder;
    WebGLRun run(folder.Sub("run"));
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    // A new document has no name; a saved one keeps its name up to the last dot.
    ASSERT_EQ(run.Script("TQWriteWebGL\nFile\n@dump dialog " + file + " new.json\n@dlg " + file +
                         " click \"Cancel\"\n@save a.b.k3dm\n@open a.b.k3dm\nTQWriteWebGL\nFile\n@dump dialog " + file +
                         " ab.json\n"),
              0)
        << run.Window();
    EXPECT_EQ(ChildAt(run.Read("new.json"), "Edit", 0)["text"], "");
    EXPECT_EQ(ChildAt(run.Read("ab.json"), "Edit", 0)["text"], "a.b");
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// A scene of one mesh: a grid of `quads` x 50 quads beside a grid of `strips` x 30 cells split into
// two triangles each, with texture coordinates when asked.
std::string GridMeshScene(int quads, int strips, bool textured) {
    std::ostringstream v, t, f;
    int count = 0;
    auto grid = [&](int columns, int rows, double x0, bool triangles) {
        if (columns == 0) return;
        const int first = count;
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= columns; ++i) {
                v << (count ? "," : "") << "[" << x0 + i * 0.1 << "," << j * 0.1 << ",0]";
                t << (count ? "," : "") << "[" << double(i) / columns << "," << double(j) / rows << "]";
                ++count;
            }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i) {
                const int a = first + j * (columns + 1) + i, b = a + 1, c = b + columns + 1, d = c - 1;
                if (f.tellp() > 0) f << ",";
                if (triangles)
                    f << "[" << a << "," << b << "," << c << "],[" << a << "," << c << "," << d << "]";
                else
                    f << "[" << a << "," << b << "," << c << "," << d << "]";
            }
    };
    grid(quads, 50, 0.0, false);
    grid(strips, 30, -10.0, true);
    std::string mesh = "{\"type\": \"mesh\", \"vertices\": [" + v.str() + "], \"faces\": [" + f.str() + "]";
    if (textured) mesh += ", \"texture_coordinates\": [" + t.str() + "]";
    mesh += "}";
    return "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [{\"id\": \"grid\", \"geometry\": " + mesh + "}]}";
}

std::string ReadWhole(const fs::path& path);

// The author edit starts with the document's creator until an author was typed; an opened document
// forgets the typed one. The default reaches the page as its author.
TEST(WebGLPlugInSession, TheAuthorEditShowsTheDocumentsCreatorUntilAnAuthorIsTyped) {
    KAM_TestFolder folder;
    auto scene = [&](const char* name, const char* document) {
        const std::string path = folder.Sub(name);
        std::ofstream(path) << "{\"format\": \"kamscene\", \"version\": 1" << document << ", \"objects\": []}";
        return path;
    };
    const std::string ada = scene("ada.json", ", \"document\": {\"created_by\": \"Ada Designer\"}");
    const std::string bo = scene("bo.json", ", \"document\": {\"created_by\": \"B\u00f8 <Smith>\"}");
    const std::string none = scene("none.json", "");
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    const std::string show = "TQWriteWebGL\nFile\n@dump dialog " + file + " ";
    const std::string cancel = "@dlg " + file + " click \"Cancel\"\n";
    ASSERT_EQ(
        run.Script(show + "new.json\n" + cancel + "@open " + ada + "\n@view Perspective\n" + show + "ada.json\n@dlg " +
                   file + " click \"Ok\"\n@file ada.html\n" + show + "again.json\n" + cancel + "@open " + bo + "\n" +
                   show + "bo.json\n" + cancel + "@open " + none + "\n" + show + "none.json\n" + cancel),
        0)
        << run.Window();
    const KAM_TestDump ids = run.Read("again.json");
    const std::string author = "#" + std::to_string(ChildAt(ids, "Edit", 1)["id"].get<int>());
    ASSERT_EQ(run.Script("@open " + ada + "\n@view Perspective\n" + show + "x.json\n@dlg " + file + " set " + author +
                         " \"Cy\"\n@dlg " + file + " click \"Ok\"\n@file cy.html\n" + show + "cy.json\n" + cancel),
              0)
        << run.Window();
    EXPECT_EQ(ChildAt(run.Read("new.json"), "Edit", 1)["text"], "");
    EXPECT_EQ(ChildAt(run.Read("ada.json"), "Edit", 1)["text"], "Ada Designer");
    EXPECT_EQ(ChildAt(run.Read("again.json"), "Edit", 1)["text"], "Ada Designer");
    EXPECT_EQ(ChildAt(run.Read("bo.json"), "Edit", 1)["text"], "B\u00f8 <Smith>");
    EXPECT_EQ(ChildAt(run.Read("none.json"), "Edit", 1)["text"], "");
    EXPECT_EQ(ChildAt(run.Read("cy.json"), "Edit", 1)["text"], "Cy");
    const fs::path runFolder = run.session->RunFolder();
    const std::string page = ReadWhole(runFolder / "ada.html");
    EXPECT_NE(page.find("<meta name=\"author\" content=\"Ada Designer\"/>"), std::string::npos);
    EXPECT_NE(page.find("Author:</span>&nbsp;Ada Designer</div>"), std::string::npos);
    EXPECT_NE(ReadWhole(runFolder / "cy.html").find("<meta name=\"author\" content=\"Cy\"/>"), std::string::npos);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// The estimate as the dialog makes it: single precision, left to right.
std::string EstimateLabel(int meshes, int triangles, bool zipped) {
    float e = (float(meshes) * 280.0f + float(triangles) * 136.0f) / 1024.0f / 1024.0f + 0.12f;
    if (zipped) e *= 0.12f;
    char text[64];
    std::snprintf(text, sizeof text, "Approximate file size: %.1f MB", double(e));
    return text;
}

std::string SizeLabel(const KAM_TestDump& dialog) {
    for (const KAM_TestDump& c : dialog["children"]) {
        const std::string text = c.value("text", std::string());
        if (c.value("class", std::string()) == "Static" && text.rfind("Approximate file size:", 0) == 0) return text;
    }
    return "";
}

TEST(WebGLPlugInSession, TheSizeLabelFollowsTheActiveViewportsMeshes) {
    // quads, strips, textured: weighted triangles t + 2q, and a third of (2q + t) more when textured.
    struct Case {
        int quads, strips;
        bool textured;
    };
    const Case cases[] = {{60, 50, true}, {60, 50, false}, {0, 100, true}, {100, 0, false}};
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        const std::string scene = folder.Sub("grid.json");
        std::ofstream(scene) << GridMeshScene(c.quads, c.strips, c.textured);
        WebGLRun run(folder.Sub("run"));
        run.options.gl = true;
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        const std::string file = "\"" + std::string(kFileTitle) + "\"";
        // Nothing in the document yet: 0.12 MB, shown as 0.1; before the first tick "---".
        ASSERT_EQ(run.Script("@view Perspective display Shaded\n@view Perspective\nTQWriteWebGL\nFile\n@dump dialog " +
                             file + " before.json\n@wait 100\n@dump dialog " + file + " empty.json\n@dlg " + file +
                             " click \"Cancel\"\n@open " + scene + "\nTQWriteWebGL\nFile\n@wait 100\n@dump dialog " +
                             file + " grid.json\n"),
                  0)
            << run.Window();
        EXPECT_EQ(SizeLabel(run.Read("before.json")), "Approximate file size: ---");
        EXPECT_EQ(SizeLabel(run.Read("empty.json")), "Approximate file size: 0.1 MB");
        const int t = c.strips * 30 * 2, q = c.quads * 50;
        const int weighted = c.textured ? t + 2 * q + (2 * q + t) / 3 : t + 2 * q;
        EXPECT_EQ(SizeLabel(run.Read("grid.json")), EstimateLabel(1, weighted, false))
            << c.quads << " " << c.strips << " " << c.textured;
        EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    }
}

TEST(WebGLPlugInSession, ZipInEmailModeShrinksTheEstimateAndOtherViewsAreDimmed) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(60, 50, true);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string email = "\"" + std::string(kEmailTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective display Shaded\n@view Perspective\n@snapshot Top " +
                         "before.png\nTQWriteWebGL\nEmail\n@wait 100\n@dump dialog " + email + " plain.json\n@dlg " +
                         email + " check \"Send ZIP file\" on\n@wait 600\n@dump dialog " + email +
                         " zipped.json\n@snapshot Top dimmed.png\n@snapshot Perspective active.png\n"
                         // Top active: the counting moves there (Top's wireframe mode shades no
                         // mesh, and a mesh has no wire curves) and Perspective is dimmed.
                         "@view Top display Wireframe\n@view Top\n@redraw\n@wait 600\n@dump dialog " +
                         email + " top.json\n@snapshot Perspective other.png\n@snapshot Top top.png\n@dlg " + email +
                         " click \"Cancel\"\n@redraw\n@snapshot Perspective after.png\n"),
              0)
        << run.Window();
    const int weighted = 3000 + 6000 + 9000 / 3;
    EXPECT_EQ(SizeLabel(run.Read("plain.json")), EstimateLabel(1, weighted, false));
    EXPECT_EQ(SizeLabel(run.Read("zipped.json")), EstimateLabel(1, weighted, true));
    EXPECT_EQ(SizeLabel(run.Read("zipped.json")), "Approximate file size: 0.2 MB");
    EXPECT_EQ(SizeLabel(run.Read("top.json")), "Approximate file size: 0.0 MB");

    auto pixel = [&](const std::string& name, int x, int y) {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load((fs::path(run.session->RunFolder()) / name).c_str(), &w, &h, &n, 3);
        if (!data) return std::array<int, 3>{-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        const std::array<int, 3> p{data[i], data[i + 1], data[i + 2]};
        stbi_image_free(data);
        return p;
    };
    // A corner of the background, far from the grid and the axes: black at transparency 64 keeps
    // 64/255 of what is under it.
    const std::array<int, 3> plain = pixel("before.png", 5, 5);
    ASSERT_NE(plain[0], -1);
    const std::array<int, 3> dimmed = pixel("dimmed.png", 5, 5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dimmed[k], plain[k] * 64.0 / 255.0, 1.5) << k;
    EXPECT_EQ(pixel("active.png", 5, 5), pixel("after.png", 5, 5));  // the active view is not dimmed
    EXPECT_EQ(pixel("other.png", 5, 5), dimmed);                     // Perspective dimmed once Top is active
    EXPECT_EQ(pixel("top.png", 5, 5), plain);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WebGLPlugInSession, OkWritesThePageWithTheDialogsTextsAndCompletedLink) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nFile\n@dump dialog " + file +
                         " ids.json\n@dlg " + file + " click \"Cancel\"\n"),
              0)
        << run.Window();
    const KAM_TestDump ids = run.Read("ids.json");
    const std::string title = "#" + std::to_string(ChildAt(ids, "Edit", 0)["id"].get<int>());
    const std::string author = "#" + std::to_string(ChildAt(ids, "Edit", 1)["id"].get<int>());
    const std::string link = "#" + std::to_string(ChildAt(ids, "Edit", 2)["id"].get<int>());
    const std::string kind = "#" + std::to_string(ChildAt(ids, "ComboBox", 1)["id"].get<int>());
    struct Case {
        const char* kind;
        const char* typed;
        const char* author;
        const char* expected;  // in the page
        const char* absent;    // not in the page, or null
    };
    const Case cases[] = {
        {"Web Link", "example.org", "Ann", "<a href=\"http://example.org\">&nbsp;&raquo;Ann</a>", nullptr},
        {"Mail Link", "ann@example.org", "Ann", "<a href=\"mailto:ann@example.org\">", "http://"},
        {"Mail Link", "https://example.org/a", "Ann", "<a href=\"https://example.org/a\">", "mailto:"},
        {"Web Link", "mailto:b@example.org", "", "<a href=\"mailto:b@example.org\">&nbsp;&raquo;mailto:b@example.org",
         "http://mailto"},
        {"Web Link", "", "Ann", "Author:</span>&nbsp;Ann</div>", "Author:</span> <a href"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string page = "page" + std::to_string(++n) + ".html";
        std::string script = "TQWriteWebGL\nFile\n@dlg " + file + " select " + kind + " \"" + c.kind + "\"\n";
        script += "@dlg " + file + " set " + title + " \"Grid " + std::to_string(n) + "\"\n";
        script += "@dlg " + file + " set " + author + " \"" + c.author + "\"\n";
        script += "@dlg " + file + " set " + link + " \"" + c.typed + "\"\n";
        script += "@dlg " + file + " click \"Ok\"\n@file " + page + "\n";
        ASSERT_EQ(run.Script(script), 0) << c.typed << run.Window();
        const std::string text = ReadWhole(fs::path(run.session->RunFolder()) / page);
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.typed;
        if (c.absent) EXPECT_EQ(text.find(c.absent), std::string::npos) << c.typed;
        EXPECT_NE(text.find("<title>Grid " + std::to_string(n) + "</title>"), std::string::npos) << c.typed;
        EXPECT_NE(text.find("free TQ WebGL Export for Rhino version "), std::string::npos);
        // The shaded grid: one render mesh of 2 quads and 2 triangles, the page closed by its tail.
        EXPECT_NE(text.find("function initVB("), std::string::npos);
        EXPECT_NE(text.rfind("</html>"), std::string::npos);
    }
    // "No Link" drops the link; the title and author are remembered for the next show.
    ASSERT_EQ(
        run.Script(
            "TQWriteWebGL\nFile\n@dlg " + file + " select " + kind + " \"No Link\"\n@dlg " + file +
            " click \"Ok\"\n@dump dialog \"Save As\" save.json\n@file nolink.html\nTQWriteWebGL\nFile\n@dump dialog " +
            file + " again.json\n"),
        0)
        << run.Window();
    // The save dialog proposes the path of the page before.
    const KAM_TestDump save = run.Read("save.json");
    bool proposed = false;
    for (const KAM_TestDump& c : save["children"])  // the file name edit, 1152
        if (c.value("id", 0) == 1152) proposed = c.value("text", std::string()).find("page5.html") != std::string::npos;
    EXPECT_TRUE(proposed) << save.dump();
    const std::string nolink = ReadWhole(fs::path(run.session->RunFolder()) / "nolink.html");
    EXPECT_EQ(nolink.find("Author:</span> <a href"), std::string::npos);
    EXPECT_NE(nolink.find("Author:</span>&nbsp;Ann</div>"), std::string::npos);
    EXPECT_EQ(ChildAt(run.Read("again.json"), "Edit", 0)["text"], "Grid 5");
    EXPECT_EQ(ChildAt(run.Read("again.json"), "Edit", 1)["text"], "Ann");
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(WebGLPlugInSession, CancellingTheSaveDialogWritesNoPage) {
    KAM_TestFolder folder;
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(run.Script("TQWriteWebGL\nFile\n@dlg " + file + " click \"Ok\"\n@file cancel\n"), 0) << run.Window();
    for (const auto& entry : fs::recursive_directory_iterator(run.session->RunFolder()))
        EXPECT_NE(entry.path().extension(), ".html") << entry.path();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// Every "mi.push(N)" of a page, in order: the page material of each render-mesh block.
std::vector<int> PageMeshMaterials(const std::string& text) {
    std::vector<int> out;
    for (size_t at = text.find("mi.push("); at != std::string::npos; at = text.find("mi.push(", at + 1))
        out.push_back(std::atoi(text.c_str() + at + 8));
    return out;
}

TEST(WebGLPlugInSession, ThePageHoldsMeshesInEveryModeAndSurfacesOnlyWhenShaded) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("mixed.json");
    // A surface in the one material and a mesh without any, which takes the mode's material, written
    // after the document's unique materials.
    std::ofstream(scene) << R"({"format": "kamscene", "version": 1,
 "materials": [{"name": "Red", "diffuse": [230, 20, 20]}],
 "objects": [
  {"id": "square", "material": 0, "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface",
     "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [[[-2, -2, 0], [-2, 2, 0]], [[2, -2, 0], [2, 2, 0]]]}}},
  {"id": "m", "geometry": {"type": "mesh", "vertices": [[3, 0, 0], [4, 0, 0], [4, 1, 0]], "faces": [[0, 1, 2]],
     "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1]]}}]})";
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    struct Case {
        const char* mode;
        std::vector<int> materials;
    };
    const Case cases[] = {{"Shaded", {0, 1}}, {"Wireframe", {1}}, {"Rendered", {0, 1}}};
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\n"), 0) << run.Window();
    for (const Case& c : cases) {
        const std::string page = std::string(c.mode) + ".html";
        ASSERT_EQ(run.Script(std::string("@view Perspective display ") + c.mode + "\nTQWriteWebGL\nFile\n@dlg " + file +
                             " click \"Ok\"\n@file " + page + "\n"),
                  0)
            << run.Window();
        const std::string text = ReadWhole(fs::path(run.session->RunFolder()) / page);
        EXPECT_EQ(PageMeshMaterials(text), c.materials) << c.mode;
        // The default background is written as the solid viewport colour (190, 190, 190) at all corners.
        const size_t back = text.find("function initBack(");
        ASSERT_NE(back, std::string::npos) << c.mode;
        for (const char* corner : {"tlc", "blc", "trc", "brc"})
            for (const char* axis : {".x=", ".y=", ".z="}) {
                const size_t at = text.find(std::string(corner) + axis, back);
                ASSERT_NE(at, std::string::npos) << corner << axis;
                EXPECT_NEAR(std::atof(text.c_str() + at + 6), 190.0 / 255.0, 1e-5) << c.mode << corner << axis;
            }
    }
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// A mesh without vertex normals is drawn with normals made from its faces; points, which the page has
// no form for, are named in one line of the command window, and a scene without any in none.
TEST(WebGLPlugInSession, MeshesWithoutNormalsGetThemAndTheLeftOutPointsAreCounted) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("mixed.json");
    std::ofstream(scene) << R"({"format": "kamscene", "version": 1, "objects": [
  {"id": "bare", "geometry": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 1], [0, 1, 1]],
     "faces": [[0, 1, 2, 3]]}},
  {"id": "p1", "geometry": {"type": "point", "point": [5, 0, 0]}},
  {"id": "given", "geometry": {"type": "mesh", "vertices": [[3, 0, 0], [4, 0, 0], [4, 1, 0]], "faces": [[0, 1, 2]],
     "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1]]}},
  {"id": "p2", "geometry": {"type": "point", "point": [6, 0, 0]}}]})";
    const std::string plain = folder.Sub("plain.json");
    std::ofstream(plain) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    const std::string line = "The WebGL page leaves out 2 objects: 2 points.";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nFile\n@dlg " + file +
                         " click \"Ok\"\n@file mixed.html\n"),
              0)
        << run.Window();
    const size_t at = run.Window().find(line);
    EXPECT_NE(at, std::string::npos) << run.Window();
    EXPECT_EQ(run.Window().find(line, at + 1), std::string::npos) << run.Window();
    ASSERT_EQ(run.Script("@open " + plain + "\n@view Perspective\nTQWriteWebGL\nFile\n@dlg " + file +
                         " click \"Ok\"\n@file plain.html\n"),
              0)
        << run.Window();
    EXPECT_EQ(run.Window().find("leaves out", at + line.size()), std::string::npos) << run.Window();
    const std::string page = ReadWhole(fs::path(run.session->RunFolder()) / "mixed.html");
    EXPECT_EQ(PageMeshMaterials(page).size(), 2u);
    // The quad's two triangles, each corner x, y, z, nx, ny, nz: the normal is the unit cross product
    // of its edges, (1, 0, 0) x (0, 1, 1).
    const size_t block = page.find("v=new Float32Array([");
    ASSERT_NE(block, std::string::npos);
    std::istringstream numbers(page.substr(block + 20, page.find("]);", block) - block - 20));
    std::vector<double> v;
    for (std::string n; std::getline(numbers, n, ',');)
        if (n.find_first_not_of(" \r\n") != std::string::npos) v.push_back(std::atof(n.c_str()));
    ASSERT_EQ(v.size(), 36u);
    const double expected[3] = {0.0, -1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0)};
    for (size_t corner = 0; corner < 6; ++corner)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[6 * corner + 3 + k], expected[k], 1e-6) << corner << k;
    const std::string grid = ReadWhole(fs::path(run.session->RunFolder()) / "plain.html");
    EXPECT_EQ(PageMeshMaterials(grid).size(), 1u);  // the grid, no longer missing for want of normals
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

TEST(WebGLPlugInSession, EmailModeMailsThePageOrItsZipAndLeavesNoTemporaryFile) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string email = "\"" + std::string(kEmailTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nEmail\n@dlg " + email +
                         " click \"Ok\"\nTQWriteWebGL\nEmail\n@dlg " + email + " check \"Send ZIP file\" on\n@dlg " +
                         email + " click \"Ok\"\n"),
              0)
        << run.Window();
    const fs::path runFolder = run.session->RunFolder();
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> mails = run.Records("mapi");
    ASSERT_EQ(mails.size(), 2u) << run.Window();
    for (const KAM_TestDump& m : mails) {
        EXPECT_EQ(m["flags"], 9);
        EXPECT_EQ(m["answer"], 0);
    }
    const std::string plain = ReadWhole(runFolder / mails[0]["file"].get<std::string>());
    const std::string zipped = ReadWhole(runFolder / mails[1]["file"].get<std::string>());
    // The subject names the title edit, which shows the document's base name.
    EXPECT_NE(plain.find("Subject: TQ WebGL Model: grid"), std::string::npos) << plain.substr(0, 600);
    EXPECT_NE(plain.find("text/html"), std::string::npos);
    EXPECT_NE(plain.find("grid.html"), std::string::npos);
    EXPECT_NE(plain.find("Please open the attached HTML page"), std::string::npos);
    EXPECT_NE(zipped.find("application/zip"), std::string::npos);
    EXPECT_NE(zipped.find("grid.html.zip"), std::string::npos);
    EXPECT_NE(zipped.find("UEsDB"), std::string::npos);  // base64 of a local entry's "PK\3\4": the page went in
    EXPECT_NE(zipped.find("Please extract the attached zip file"), std::string::npos);
    // The page and the archive are gone once mailed.
    for (const auto& entry : fs::recursive_directory_iterator(runFolder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, "grid.html") << entry.path();
        EXPECT_NE(name, "grid.html.zip") << entry.path();
    }
}

// Left-over partner files from an earlier run never reach a page written without the main plug-in,
// and none is left behind; the page Ok wrote reads back with its texts and its framed snapshot.
TEST(WebGLPlugInSession, StalePartnerFilesAreSweptAndThePageReadsBack) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nFile\n@dump dialog " + file +
                         " ids.json\n@dlg " + file + " click \"Cancel\"\n"),
              0)
        << run.Window();
    const KAM_TestDump ids = run.Read("ids.json");
    const std::string title = "#" + std::to_string(ChildAt(ids, "Edit", 0)["id"].get<int>());
    const std::string author = "#" + std::to_string(ChildAt(ids, "Edit", 1)["id"].get<int>());
    wchar_t buffer[300] = {};
    ASSERT_GT(GetTempPathW(300, buffer), 0u);
    const fs::path temp = fs::path(buffer);
    const char* names[] = {"AnaWebGL", "AnaWebGLDIV", "AnaWebGLTextures"};
    for (const char* name : names) std::ofstream(temp / name) << "function staleMark(){};\nstaleMark\n0\n0\n0\n";
    ASSERT_EQ(run.Script("TQWriteWebGL\nFile\n@dlg " + file + " set " + title + " \"Grid </title> & more\"\n@dlg " +
                         file + " set " + author + " \"Ann\"\n@dlg " + file + " click \"Ok\"\n@file page.html\n"),
              0)
        << run.Window();
    const fs::path page = fs::path(run.session->RunFolder()) / "page.html";
    const std::string text = ReadWhole(page);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("staleMark"), std::string::npos);
    EXPECT_NE(text.find("function initDotsAna(dtpts){};"), std::string::npos);
    for (const char* name : names) EXPECT_FALSE(fs::exists(temp / name)) << name;

    std::wstring shown;
    const auto dib = ReadPageHeader(page.wstring().c_str(), shown);
    const std::wstring head = L"Title:\n  Grid </title> & more\n\nAuthor:\n  Ann\n\nDate:\n  ";
    EXPECT_EQ(shown.substr(0, head.size()), head);
    ASSERT_TRUE(dib);  // the dialog's default frame style has the icon, so the snapshot is framed
    EXPECT_EQ(dib->Width(), kPageFramedWidth);
    EXPECT_EQ(dib->Height(), kPageFramedHeight);
    for (int x = 10; x < 150; ++x) {
        unsigned char r = 0, g = 0, b = 0;
        ASSERT_TRUE(dib->GetPixel(x, 10, r, g, b));
        EXPECT_EQ(r + g + b, 3 * 255) << x;
    }
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// The paraboloid patch z = (x^2 + y^2) / 2 - 2 over [-2, 2]^2, a flat plate beside it and a one-triangle mesh.
constexpr const char* kExchangeScene = R"({"format": "kamscene", "version": 1, "objects": [
 {"id": "patch", "geometry": {"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1], [0, 0, 1, 1]],
  "points": [[[-2, -2, 4], [-2, 0, 0], [-2, 2, 4]], [[0, -2, 0], [0, 0, -4], [0, 2, 0]], [[2, -2, 4], [2, 0, 0], [2, 2, 4]]]}},
 {"id": "plate", "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface", "degree": [1, 1],
  "knots": [[0, 1], [0, 1]], "points": [[[5, -1, 0], [5, 1, 0]], [[7, -1, 0], [7, 1, 0]]]}}},
 {"id": "m", "geometry": {"type": "mesh", "vertices": [[3, 0, 0], [4, 0, 0], [4, 1, 0]], "faces": [[0, 1, 2]],
  "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1]]}}]})";

// The render-mesh function of a page: from its head to the next function.
std::string RenderMeshFunction(const std::string& page) {
    const size_t at = page.find("function initVB(");
    if (at == std::string::npos) return "";
    return page.substr(at, page.find("function ", at + 1) - at);
}

// The export's exchange with whatever plug-in carries the main plug-in's id: the probe with
// protocol 6, and the append only after a probe that succeeded; the analysis parts spliced in, or
// the empty stubs; the three temporary files gone afterwards. An object in the main plug-in's
// shaded analysis comes with the analysis parts, never as a render mesh of its own.
TEST(WebGLPlugInSession, TheExchangeProbesSixAppendsOnlyAfterAcceptanceAndSkipsAnalysedObjects) {
    const std::string stubs[2] = {
        "function initCurvesAna(gl,CposLoc,cols,lbuff,lbl,bbmin,bbmax){};function initDotsAna(dtpts){};function "
        "initLightLines(){LLScal=1; LLVec = new KAMVector(1, 0, 0);LLTrans=0;LLdx = new KAMVector(1,0,0); LLdy = new "
        "KAMVector(1,0,0); LLMode=0;};",
        "function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx,bbmin,bbmax){};function "
        "initAnaTextures(textures){};"};
    const struct Case {
        const char* name;
        const char* partner;  // the library in the main plug-in's place, null for none
        std::vector<std::string> scripts;
        bool parts;  // the partner's analysis parts in the page, else the stubs
        bool old;    // the partner refusing protocol 6
    } cases[] = {
        {"the main plug-in", KAM_PLYRA_PLUGIN, {"TQWriteWebGL_Plyra 6", "TQWriteWebGL_Plyra 0"}, true, false},
        {"no partner", nullptr, {}, false, false},
        {"a partner refusing 6", KAM_OLD_PARTNER_PLUGIN, {"TQWriteWebGL_Plyra 6"}, false, true},
    };
    wchar_t buffer[600] = {};
    ASSERT_GT(GetTempPathW(600, buffer), 0u);
    const fs::path temp = fs::path(buffer);
    for (const Case& c : cases) {
        KAM_TestFolder folder;
        const std::string scene = folder.Sub("exchange.json");
        std::ofstream(scene) << kExchangeScene;
        std::vector<std::string> plugins;
        if (c.partner) plugins.push_back(c.partner);
        plugins.push_back(KAM_WEBGL_PLUGIN);
        WebGLRun run(folder.Sub("run"), plugins);
        run.options.gl = true;
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << c.name << run.Window();
        const std::string file = "\"" + std::string(kFileTitle) + "\"";
        std::string script = "@open " + scene + "\n@view Perspective display Shaded\n@view Perspective\n";
        if (c.parts)  // a shaded curvature analysis on the patch alone
            script +=
                "TQShadedCurvatureAnalysis\n@pick patch\n@enter\n@dlg \"Shaded Curvature Analysis\" click \"Ok\"\n";
        // A planted set that would pass for the partner's parts: swept before the exchange.
        for (const char* name : {"AnaWebGL", "AnaWebGLDIV", "AnaWebGLTextures"})
            std::ofstream(temp / name) << "function staleMark(){};\n";
        script += "TQWriteWebGL\nFile\n@dlg " + file + " click \"Ok\"\n@file page.html\n";
        ASSERT_EQ(run.Script(script), 0) << c.name << run.Window();
        const std::string page = ReadWhole(fs::path(run.session->RunFolder()) / "page.html");
        ASSERT_FALSE(page.empty()) << c.name;
        if (c.old) EXPECT_NE(run.Window().find("old partner asked for protocol 6"), std::string::npos) << run.Window();
        ASSERT_EQ(run.session->Finish(), 0) << c.name << run.Window();

        std::vector<std::string> scripts;
        for (const KAM_TestDump& r : run.Records("run_script")) {
            const std::string text = r["text"].get<std::string>();
            if (text.find("TQWriteWebGL_Plyra") == std::string::npos) continue;  // the analysis's own runs
            scripts.push_back(text);
            EXPECT_EQ(r["echo"], 0) << c.name;
        }
        EXPECT_EQ(scripts, c.scripts) << c.name;
        for (const char* name : {"AnaWebGL", "AnaWebGLDIV", "AnaWebGLTextures"})
            EXPECT_FALSE(fs::exists(temp / name)) << c.name << " " << name;
        EXPECT_EQ(page.find("staleMark"), std::string::npos) << c.name;
        EXPECT_EQ(page.find("oldPartnerMark"), std::string::npos) << c.name;
        for (const std::string& stub : stubs) EXPECT_EQ(page.find(stub) != std::string::npos, !c.parts) << c.name;

        // The patch's corner (-2, -2, 4) as the page writes vertices: in the analysis mesh with the
        // main plug-in, else in the render meshes; the plate and the mesh always render meshes.
        const std::string meshes = RenderMeshFunction(page);
        const size_t analysis = page.find("function initMeshAna(");
        ASSERT_NE(analysis, std::string::npos) << c.name;
        const std::string analysisText = page.substr(analysis, page.find("function ", analysis + 1) - analysis);
        EXPECT_EQ(meshes.find("-2,-2,4,") == std::string::npos, c.parts) << c.name;
        EXPECT_EQ(analysisText.find("-2,-2,4,") != std::string::npos, c.parts) << c.name;
        EXPECT_NE(meshes.find("7,1,0,"), std::string::npos) << c.name;
        EXPECT_NE(meshes.find("4,1,0,"), std::string::npos) << c.name;
        EXPECT_EQ(PageMeshMaterials(page).size(), c.parts ? 2u : 3u) << c.name;
    }
}

// The four corners of a page's background function, each as R, G, B in 0..255.
std::array<std::array<double, 3>, 4> PageBackground(const std::string& page) {
    std::array<std::array<double, 3>, 4> out{};
    const size_t back = page.find("function initBack(");
    const char* corners[4] = {"tlc", "trc", "blc", "brc"};
    const char* axes[3] = {".x=", ".y=", ".z="};
    for (int c = 0; c < 4; ++c)
        for (int a = 0; a < 3; ++a) {
            const size_t at = back == std::string::npos ? back : page.find(std::string(corners[c]) + axes[a], back);
            out[c][a] = at == std::string::npos ? -1.0 : std::atof(page.c_str() + at + 6) * 255.0;
        }
    return out;
}

// File mode: a path that cannot be written gets the error box and nothing else, no exchange
// included; each kind of view background reaches the page as the page can show it.
TEST(WebGLPlugInSession, FileModeRefusesAnUnwritablePathAndWritesEveryBackgroundKind) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    // A uniform 8 x 8 picture, which even a JPEG keeps nearly exactly.
    const std::string picture = folder.Sub("back.png");
    std::vector<unsigned char> rgb(8 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
    ASSERT_TRUE(stbi_write_png(picture.c_str(), 8, 8, 3, rgb.data(), 8 * 3));
    WebGLRun run(folder.Sub("run"), {KAM_PLYRA_PLUGIN, KAM_WEBGL_PLUGIN});
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nFile\n@dlg " + file +
                         " click \"Ok\"\n@file \"/proc/page.html\"\n"),
              0)
        << run.Window();
    EXPECT_NE(run.Window().find("Error: Failed to write file :  \\proc\\page.html"), std::string::npos) << run.Window();

    using Corners = std::array<std::array<double, 3>, 4>;  // top left, top right, bottom left, bottom right
    const struct Case {
        const char* name;
        const char* background;  // after "@view Perspective background "
        Corners corners;
        bool picture;
    } cases[] = {
        {"default", "default", {{{190, 190, 190}, {190, 190, 190}, {190, 190, 190}, {190, 190, 190}}}, false},
        {"solid", "solid 10 20 30", {{{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}}, false},
        {"gradient", "gradient 255 0 0 0 0 255", {{{255, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}}}, false},
        {"gradient4",
         "gradient4 10 0 0 0 20 0 0 0 30 40 40 40",
         {{{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 40}}},
         false},
        {"bitmap", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        // A whole path: the save dialog now starts in the unwritable folder.
        const std::string page = (fs::path(run.session->RunFolder()) / (std::string(c.name) + ".html")).string();
        const std::string background = c.background ? c.background : "bitmap " + picture;
        ASSERT_EQ(run.Script("@view Perspective background " + background + "\nTQWriteWebGL\nFile\n@dlg " + file +
                             " click \"Ok\"\n@file \"" + page + "\"\n"),
                  0)
            << c.name << run.Window();
        const std::string text = ReadWhole(page);
        ASSERT_FALSE(text.empty()) << c.name;
        if (!c.picture) {
            const Corners got = PageBackground(text);
            for (int k = 0; k < 4; ++k)
                for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[k][a], c.corners[k][a], 1e-3) << c.name << k << a;
        }
        // The picture is the page's background image "btex", decoded here to its pixels.
        const std::string mark = "<img id=\"btex\" style=\"display: none;\" src=\"data:image/";
        const size_t at = text.find(mark);
        EXPECT_EQ(at != std::string::npos, c.picture) << c.name;
        if (at == std::string::npos) continue;
        const size_t start = text.find(";base64,", at) + 8, end = text.find('"', start);
        const std::string encoded = text.substr(start, end - start);
        std::vector<unsigned char> bytes(encoded.size());
        const int n = Base64Decode(encoded.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_GT(n, 0);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load_from_memory(bytes.data(), n, &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
        for (int i = 0; i < w * h; ++i) {
            EXPECT_NEAR(pixels[3 * i], 200, 4) << i;
            EXPECT_NEAR(pixels[3 * i + 1], 40, 4) << i;
            EXPECT_NEAR(pixels[3 * i + 2], 90, 4) << i;
        }
        stbi_image_free(pixels);
    }
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> boxes = run.Records("message_box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"], "Error");
    EXPECT_EQ(boxes[0]["type"], 0);
    EXPECT_EQ(boxes[0]["text"], "Failed to write file :  \\proc\\page.html");
    // The unwritable path ran no exchange; each written page ran one.
    size_t probes = 0;
    for (const KAM_TestDump& r : run.Records("run_script")) probes += r["text"] == "TQWriteWebGL_Plyra 6";
    EXPECT_EQ(probes, std::size(cases));
}

std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& end);

// Files of the process may grow to a limit while it lives: a write past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        if (m_set) (void)::setrlimit(RLIMIT_FSIZE, &m_old);
        (void)std::signal(SIGXFSZ, m_signal);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_signal)(int) = SIG_DFL;
};

// A disk that fills during the export (64 KiB, less than any page) leaves the page that was there
// untouched and no temporary, says which page it could not write and mails nothing; the same export
// with room puts the whole page in place.
TEST(WebGLPlugInSession, AFullDiskLeavesTheOldPageSaysSoAndMailsNothing) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const fs::path runFolder = run.session->RunFolder();
    const std::string page = (runFolder / "page.html").string();
    std::ofstream(page) << "the page before";
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    const std::string email = "\"" + std::string(kEmailTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\n"), 0) << run.Window();
    const std::string fileRun =
        "TQWriteWebGL\nFile\n@dlg " + file + " click \"Ok\"\n@file \"" + page + "\"\n@msgbox yes\n";
    for (const bool zipped : {false, true}) {
        const std::string mailRun = "TQWriteWebGL\nEmail\n@dlg " + email + " check \"Send ZIP file\" " +
                                    (zipped ? "on" : "off") + "\n@dlg " + email + " click \"Ok\"\n";
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.Set());
        ASSERT_EQ(run.Script(zipped ? mailRun : fileRun + mailRun), 0) << run.Window();
    }
    EXPECT_EQ(ReadWhole(page), "the page before");
    EXPECT_TRUE(FilesEndingWith(runFolder, ".tmp").empty());
    ASSERT_EQ(run.Script(fileRun), 0) << run.Window();
    const std::string whole = ReadWhole(page);
    EXPECT_GT(whole.size(), 64u * 1024u);
    EXPECT_NE(whole.rfind("</html>"), std::string::npos);
    EXPECT_TRUE(FilesEndingWith(runFolder, ".tmp").empty());
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
    std::vector<std::string> errors;
    for (const KAM_TestDump& b : run.Records("message_box"))
        if (b["caption"] == "Error") errors.push_back(b["text"].get<std::string>());
    ASSERT_EQ(errors.size(), 3u) << run.Window();
    const char* pages[3] = {"\\run\\page.html", "\\grid.html", "\\grid.html"};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(errors[k].rfind("Failed to write file :  ", 0), 0u) << errors[k];
        EXPECT_NE(errors[k].find(pages[k]), std::string::npos) << errors[k];
    }
    EXPECT_TRUE(run.Records("mapi").empty());
}

// The document closed while the dialog is open: Ok opens no save dialog and writes no page or mail.
TEST(WebGLPlugInSession, OkAfterTheDocumentClosedWritesNothing) {
    for (const char* mode : {"File", "Email"}) {
        KAM_TestFolder folder;
        const std::string scene = folder.Sub("grid.json");
        std::ofstream(scene) << GridMeshScene(2, 1, false);
        WebGLRun run(folder.Sub("run"));
        run.options.gl = true;
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        const std::string title = "\"" + std::string(mode == std::string("File") ? kFileTitle : kEmailTitle) + "\"";
        ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\n" + mode + "\n@wait 100\n"), 0)
            << run.Window();
        RhinoApp().CloseDocument();
        ASSERT_EQ(run.Script("@wait 600\n@dlg " + title + " click \"Ok\"\n@wait 600\n"), 0) << mode << run.Window();
        const fs::path runFolder = run.session->RunFolder();
        // The untitled page is ".html", a name without an extension as paths go.
        for (const auto& entry : fs::recursive_directory_iterator(runFolder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.size() >= 5 && name.compare(name.size() - 5, 5, ".html") == 0) << mode << entry.path();
        }
        EXPECT_EQ(run.session->Finish(), 0) << mode << run.Window();
        EXPECT_TRUE(run.Records("file_dialog").empty()) << mode;
        EXPECT_TRUE(run.Records("mapi").empty()) << mode;
    }
}

// The save dialog's preview pane as the dump shows it: the picture control's last drawing and the
// text control's text.
struct Pane {
    KAM_TestDump drawn;
    std::string text;
};
Pane PaneOf(const KAM_TestDump& dialog) {
    Pane p;
    for (const KAM_TestDump& pane : dialog["children"])
        for (const KAM_TestDump& c : pane.value("children", KAM_TestDump::Array())) {
            if (c.value("id", 0) == 1002) p.drawn = c["drawn"];
            if (c.value("id", 0) == 1004) p.text = c.value("text", std::string());
        }
    return p;
}

// The preview pane: grey at open; an earlier page shows its framed snapshot and its texts, a folder
// and a file that is no page clear it; of ten quick selections only the last is shown; a selection
// still previewing when the dialog is cancelled is waited for.
TEST(WebGLPlugInSession, TheSaveDialogPreviewsEarlierPagesOnItsWorker) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string file = "\"" + std::string(kFileTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nFile\n@dump dialog " + file +
                         " ids.json\n@dlg " + file + " click \"Cancel\"\n"),
              0)
        << run.Window();
    const KAM_TestDump ids = run.Read("ids.json");
    const std::string title = "#" + std::to_string(ChildAt(ids, "Edit", 0)["id"].get<int>());
    const std::string author = "#" + std::to_string(ChildAt(ids, "Edit", 1)["id"].get<int>());
    auto page = [&](const std::string& name, const std::string& t, const std::string& a) {
        return "TQWriteWebGL\nFile\n@dlg " + file + " set " + title + " \"" + t + "\"\n@dlg " + file + " set " +
               author + " \"" + a + "\"\n@dlg " + file + " click \"Ok\"\n@file " + name + "\n";
    };
    ASSERT_EQ(run.Script(page("first.html", "First", "Ann") + page("second.html", "Second", "Bo")), 0) << run.Window();
    const fs::path runFolder = run.session->RunFolder();
    fs::create_directories(runFolder / "sub");
    std::ofstream(runFolder / "notes.txt") << "no page\n";
    std::string quick;
    for (int i = 0; i < 10; ++i) quick += std::string("@file select ") + (i % 2 ? "second.html" : "first.html") + "\n";
    ASSERT_EQ(run.Script("TQWriteWebGL\nFile\n@dlg " + file +
                         " click \"Ok\"\n@dump dialog \"Save As\" open.json\n@file select first.html\n@file settle\n"
                         "@dump dialog \"Save As\" first.json\n@file select sub\n@file settle\n@dump dialog \"Save "
                         "As\" sub.json\n" +
                         quick +
                         "@file settle\n@dump dialog \"Save As\" quick.json\n@file select notes.txt\n@file "
                         "settle\n@dump dialog \"Save As\" notes.json\n@file select first.html\n@file cancel\n"),
              0)
        << run.Window();
    const KAM_TestDump grey =
        KAM_TestDump::Parse(R"({"kind": "fill", "colour": [240, 240, 240], "rect": [0, 0, 165, 124]})");
    const KAM_TestDump picture =
        KAM_TestDump::Parse(R"({"kind": "image", "picture": [160, 120], "rect": [0, 0, 165, 124]})");
    const struct Case {
        const char* dump;
        const KAM_TestDump& drawn;
        const char* text;  // the start of the text
    } cases[] = {
        {"open.json", grey, ""},  {"first.json", picture, "Title:\n  First\n\nAuthor:\n  Ann\n\nDate:\n  "},
        {"sub.json", grey, ""},   {"quick.json", picture, "Title:\n  Second\n\nAuthor:\n  Bo\n\nDate:\n  "},
        {"notes.json", grey, ""},
    };
    for (const Case& c : cases) {
        const Pane p = PaneOf(run.Read(c.dump));
        EXPECT_EQ(p.drawn, c.drawn) << c.dump;
        EXPECT_EQ(p.text.substr(0, std::strlen(c.text)), c.text) << c.dump;
        if (!*c.text) EXPECT_EQ(p.text, "") << c.dump;
    }
    // The texts are the page's own: the same as the read-back gives.
    std::wstring shown;
    (void)ReadPageHeader((runFolder / "second.html").wstring().c_str(), shown);
    std::string narrow;
    for (wchar_t ch : shown) narrow += static_cast<char>(ch);  // ASCII texts and date
    EXPECT_EQ(PaneOf(run.Read("quick.json")).text, narrow);
    EXPECT_EQ(run.session->Finish(), 0) << run.Window();
}

// A mail file read by Python's email package: the decoded subject, the text parts, and each
// attachment's name, size and, for a zip archive, the names and sizes of its entries.
KAM_TestDump ParseMail(const fs::path& eml) {
    const std::string script = R"(
import email, email.policy, io, json, sys, zipfile
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
out = {'subject': str(m['Subject']), 'texts': [], 'attachments': []}
for part in m.walk():
    if part.is_multipart(): continue
    if part.get_filename() is None:
        out['texts'].append(part.get_content())
        continue
    data = part.get_payload(decode=True)
    a = {'name': part.get_filename(), 'type': part.get_content_type(), 'size': len(data)}
    if a['name'].endswith('.zip'):
        a['entries'] = [[i.filename, i.file_size] for i in zipfile.ZipFile(io.BytesIO(data)).infolist()]
    out['attachments'].append(a)
print(json.dumps(out))
)";
    const fs::path file = eml.parent_path() / "parse_mail.py";
    std::ofstream(file) << script;
    FILE* pipe = ::popen(("python3 '" + file.string() + "' '" + eml.string() + "'").c_str(), "r");
    if (!pipe) return KAM_TestDump();
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    (void)::pclose(pipe);
    return KAM_TestDump::Parse(text);
}

// Every file of the folder and below whose name ends so.
std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& end) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            out.push_back(entry.path());
    }
    return out;
}

// E-mail mode end to end: the mail as a mail reader sees it, titles and page names too long for the
// mail buffers or outside the ANSI code page, every answer of the mail client, a zip that fails or
// never lists the page; no temporary file is left in any case.
void RunMailCases(bool delivered) {
    const std::string longTitle(300, 't');
    const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C";  // six letters
    const std::string longName(240, 'n');
    const struct Case {
        const char* name;
        std::string document;  // the scene saved as this .k3dm first, empty for an untitled document
        std::string title;     // typed into the title edit, empty to keep the document's name
        bool zip;
        std::string directive;  // before the export
        int answer;             // the mail client's, -1 for no call
        std::string subject;
        std::string attachment;  // its name
        bool failed;             // the error box about the archive
    } cases[] = {
        {"untitled", "", "", false, "", 0, "TQ WebGL Model: ", ".html", false},
        {"untitled zip", "", "", true, "", 0, "TQ WebGL Model: ", ".html.zip", false},
        {"long title", "grid", longTitle, false, "", 0, ("TQ WebGL Model: " + longTitle).substr(0, 263), "grid.html",
         false},
        {"cyrillic", cyrillic, cyrillic, false, "", 0, "TQ WebGL Model: ??????", "______.html", false},
        {"long name", longName, "x", true, "", 0, "TQ WebGL Model: x", "", false},
        {"user abort", "grid", "", false, "@mapi result 1\n", 1, "", "", false},
        {"logon failure", "grid", "", true, "@mapi result 3\n", 3, "", "", false},
        {"no mail client", "grid", "", false, "@mapi absent\n", -1, "", "", false},
        {"zip fails", "grid", "", true, "@zip fail\n", -1, "", "", true},
        {"zip stalls", "grid", "", true, "@zip stall\n", -1, "", "", true},
    };
    for (const Case& c : cases) {
        if ((c.answer == 0) != delivered) continue;
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string scene = folder.Sub("grid.json");
        std::ofstream(scene) << GridMeshScene(2, 1, false);
        WebGLRun run(folder.Sub("run"));
        run.options.gl = true;
        ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
        const std::string email = "\"" + std::string(kEmailTitle) + "\"";
        // An untitled document is the new one the host starts with.
        std::string script = "@view Perspective\n";
        if (!c.document.empty())
            script += "@open " + scene + "\n@save \"" + c.document + ".k3dm\"\n@open \"" + c.document + ".k3dm\"\n";
        script += "TQWriteWebGL\nEmail\n@dump dialog " + email + " ids.json\n";
        ASSERT_EQ(run.Script(script), 0) << run.Window();
        script.clear();
        if (!c.title.empty())
            script += "@dlg " + email + " set #" +
                      std::to_string(ChildAt(run.Read("ids.json"), "Edit", 0)["id"].get<int>()) + " \"" + c.title +
                      "\"\n";
        if (c.zip) script += "@dlg " + email + " check \"Send ZIP file\" on\n";
        script += c.directive + "@dlg " + email + " click \"Ok\"\n";
        ASSERT_EQ(run.Script(script), 0) << run.Window();
        const fs::path runFolder = run.session->RunFolder();
        const std::string window = run.Window();
        ASSERT_EQ(run.session->Finish(), 0) << window;

        const std::vector<KAM_TestDump> mails = run.Records("mapi");
        ASSERT_EQ(mails.size(), c.answer < 0 ? 0u : 1u) << window;
        const std::vector<KAM_TestDump> boxes = run.Records("message_box");
        ASSERT_EQ(boxes.size(), c.failed ? 1u : 0u) << window;
        if (c.failed) {
            EXPECT_EQ(boxes[0]["caption"], "Error");
            const std::string text = boxes[0]["text"];
            EXPECT_EQ(text.rfind("Failed to write file :  ", 0), 0u) << text;
            EXPECT_EQ(text.substr(text.size() - 14), "\\grid.html.zip") << text;
        }
        // No page or archive is left, the e-mail folder aside.
        for (const char* end : {".html", ".html.zip"})
            for (const fs::path& p : FilesEndingWith(runFolder / "tmp", end)) ADD_FAILURE() << p;
        if (c.answer != 0) {
            if (c.answer > 0) EXPECT_EQ(mails[0]["answer"], c.answer);
            continue;
        }
        ASSERT_TRUE(mails[0]["file"].is_string()) << mails[0].dump();
        const KAM_TestDump mail = ParseMail(runFolder / mails[0]["file"].get<std::string>());
        ASSERT_TRUE(mail.is_object()) << mails[0].dump();
        EXPECT_EQ(mail["subject"], c.subject);
        ASSERT_EQ(mail["texts"].size(), 1u);
        const std::string body = mail["texts"][0];
        EXPECT_EQ(body.rfind(c.zip ? "Please extract the attached zip file" : "Please open the attached HTML page", 0),
                  0u)
            << body;
        EXPECT_NE(body.find("Created using free TQ WebGL Export for Rhinoceros."), std::string::npos) << body;
        ASSERT_EQ(mail["attachments"].size(), 1u);
        const KAM_TestDump& a = mail["attachments"][0];
        const std::string name = a["name"];
        if (!c.attachment.empty()) EXPECT_EQ(name, c.attachment);
        EXPECT_EQ(a["type"], c.zip ? "application/zip" : "text/html");
        if (c.zip) {
            // The archive holds the page under its own name, whole.
            ASSERT_EQ(a["entries"].size(), 1u);
            EXPECT_EQ(a["entries"][0][0].get<std::string>() + ".zip", name);
            EXPECT_GT(a["entries"][0][1].get<int>(), 10000);
        } else {
            EXPECT_GT(a["size"].get<int>(), 10000);
        }
        if (c.document == longName) {
            // The page name was cut so that the whole archive path fits in the mail buffer.
            EXPECT_EQ(name.substr(0, 10), std::string(10, 'n')) << name;
            EXPECT_LT(name.size(), longName.size() + 9) << name;
        }
    }
}

TEST(WebGLPlugInSession, EmailModeMailsAsAReaderSeesItAndLeavesNoTemporaryFile) { RunMailCases(true); }

TEST(WebGLPlugInSession, EmailModeCleansUpOnEveryOtherAnswerOfTheClientOrTheZip) { RunMailCases(false); }

// Pixels of a snapshot, read back as RGB; empty when it cannot be read.
std::vector<unsigned char> Pixels(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    if (!data) return {};
    std::vector<unsigned char> out(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    stbi_image_free(data);
    return out;
}

// Pixels of the curvature colours (no grey: one channel far from another) and of the combs' red teeth.
std::array<int, 2> AnalysisPixels(const std::vector<unsigned char>& rgb) {
    std::array<int, 2> count{};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (std::max({r, g, b}) - std::min({r, g, b}) > 80) ++count[0];
        if (r > 200 && g < 60 && b < 60) ++count[1];
    }
    return count;
}

// The analysis function of a page (from its head to the next function), and whether it is more than
// the empty stub the page gets without the main plug-in's parts.
bool FilledFunction(const std::string& page, const std::string& head) {
    const size_t at = page.find("function " + head + "(");
    if (at == std::string::npos) return false;
    const std::string text = page.substr(at, page.find("function ", at + 1) - at);
    return text.find("){};") == std::string::npos && text.size() > 200;
}

// The example runs of `make run` in one session, as the Makefile runs them: the main job's modelling
// (each seam checked by the script's own @expect lines), its analyses drawn in the pictures and back
// after the document is opened again, and the page, with the analyses in it, saved and mailed.
TEST(WebGLPlugInSession, TheExampleRunModelsAnalysesAndWritesThePage) {
    KAM_TestFolder folder;
    WebGLRun run(folder.Sub("run"), {KAM_PLYRA_PLUGIN, KAM_WEBGL_PLUGIN});
    run.options.gl = true;
    run.options.strict = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    for (const char* script : {"modelling.kam", "analysis.kam", "webgl.kam"})
        ASSERT_EQ(run.session->RunScriptText(ReadWhole(kExamples + "/" + script), script, kExamples), 0)
            << script << run.Window();
    const fs::path runFolder = run.session->RunFolder();
    ASSERT_EQ(run.session->Finish(), 0) << run.Window();
    // Five seams measured, each at the order asked.
    std::vector<int> orders;
    for (const KAM_TestDump& r : run.Records("continuity")) orders.push_back(r["order"].get<int>());
    EXPECT_EQ(orders, (std::vector<int>{2, 1, 2, 1, 1}));

    // Before the analyses the picture holds no curvature colour and no comb; after them it holds
    // both, and the document opened again draws them pixel for pixel as before it was saved.
    const std::vector<unsigned char> before = Pixels(runFolder / "before.png");
    const std::vector<unsigned char> after = Pixels(runFolder / "after.png");
    const std::vector<unsigned char> reopened = Pixels(runFolder / "reopened.png");
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(after.size(), before.size());
    const std::array<int, 2> plain = AnalysisPixels(before), analysed = AnalysisPixels(after);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain[1], 0);
    EXPECT_GT(analysed[0], 2000) << "curvature colours";
    EXPECT_GT(analysed[1], 50) << "comb teeth";
    EXPECT_TRUE(reopened == after);

    const std::string page = ReadWhole(runFolder / "page.html");
    EXPECT_NE(page.find("<title>model</title>"), std::string::npos);
    EXPECT_NE(page.rfind("</html>"), std::string::npos);
    EXPECT_TRUE(FilledFunction(page, "initMeshAna")) << "the shaded curvature's meshes";
    EXPECT_TRUE(FilledFunction(page, "initCurvesAna")) << "the combs";
    const std::vector<KAM_TestDump> mails = run.Records("mapi");
    ASSERT_EQ(mails.size(), 1u);
    const KAM_TestDump mail = ParseMail(runFolder / mails[0]["file"].get<std::string>());
    ASSERT_TRUE(mail.is_object());
    EXPECT_EQ(mail["subject"], "TQ WebGL Model: model");
    ASSERT_EQ(mail["attachments"].size(), 1u);
    EXPECT_EQ(mail["attachments"][0]["name"], "model.html.zip");
    ASSERT_EQ(mail["attachments"][0]["entries"].size(), 1u);
    EXPECT_EQ(mail["attachments"][0]["entries"][0][0], "model.html");
}

// Without the private temporary folder e-mail mode writes nothing anywhere and says which page it
// could not write.
TEST(WebGLPlugInSession, EmailModeWithoutATemporaryFolderFailsWithTheErrorBox) {
    KAM_TestFolder folder;
    const std::string scene = folder.Sub("grid.json");
    std::ofstream(scene) << GridMeshScene(2, 1, false);
    WebGLRun run(folder.Sub("run"));
    run.options.gl = true;
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.Window();
    const std::string email = "\"" + std::string(kEmailTitle) + "\"";
    ASSERT_EQ(run.Script("@open " + scene + "\n@view Perspective\nTQWriteWebGL\nEmail\n"), 0) << run.Window();
    const fs::path cwd = fs::current_path();
    const bool hadKam = fs::exists(cwd / "KAM");
    fs::remove_all(WinTempFolder());
    ASSERT_EQ(run.Script("@dlg " + email + " click \"Ok\"\n"), 0) << run.Window();
    const fs::path runFolder = run.session->RunFolder();
    ASSERT_EQ(run.session->Finish(), 0) << run.Window();
    const std::vector<KAM_TestDump> boxes = run.Records("message_box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["caption"], "Error");
    EXPECT_EQ(boxes[0]["text"], "Failed to write file :  KAM\\grid.html");
    EXPECT_TRUE(run.Records("mapi").empty());
    EXPECT_EQ(fs::exists(cwd / "KAM"), hadKam);
    EXPECT_TRUE(FilesEndingWith(runFolder, ".html").empty());
}

}  // namespace
