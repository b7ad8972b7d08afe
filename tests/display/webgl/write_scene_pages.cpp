// Writes full WebGL pages of host documents for the page check in Chromium, each by the export
// plug-in's own Ok in a host session: the export plug-in alone, and beside the main plug-in, whose
// analysis parts come in through the page-parts exchange.
//
//   write_scene_pages OUTPUT_FOLDER [alone|with_main [plain|hostile|SCENE...]]
//
// where SCENE (textured, mesh_wireframe, empty or patch) asks for that scene's pages, plain and hostile
// (several scenes: the pages of each);
// writes one page a case and manifest.json: for each page its file, the labels its dots must show,
// whether its model covers the canvas centre, whether it holds a hostile text in every field, and
// whether the main plug-in's analysis colours the centre (true), must not (false) or neither (null).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"

namespace {

namespace fs = std::filesystem;

// A square of two materials' worth: a textured one with two dots and a curve; hostile notes.
std::string TexturedScene(const std::string& texture, const std::string& notes) {
    return R"({"format": "kamscene", "version": 1, "document": {"notes": )" + KAM_TestDump::String(notes).dump() + R"(},
 "materials": [{"name": "Checker", "diffuse": [255, 255, 255], "specular": [0, 0, 0],
                "textures": [{"type": "bitmap", "file": ")" +
           texture + R"("}]},
               {"name": "Red", "diffuse": [230, 20, 20]}],
 "objects": [
  {"id": "square", "material": 0, "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface",
     "degree": [1, 1], "knots": [[0, 1], [0, 1]],
     "points": [[[-2, -2, 0], [-2, 2, 0]], [[2, -2, 0], [2, 2, 0]]]}}},
  {"id": "box", "material": 1, "geometry": {"type": "mesh",
     "vertices": [[2.5, -1, 0], [3.5, -1, 0], [3.5, 1, 0], [2.5, 1, 0]], "faces": [[0, 1, 2, 3]],
     "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1], [0, 0, 1]]}},
  {"id": "edge", "colour": [0, 90, 255], "geometry": {"type": "line", "points": [[-2, -2.5, 0], [2, -2.5, 0]]}},
  {"id": "d1", "colour": [255, 200, 0], "geometry": {"type": "dot", "point": [0, 0, 0], "text": "Centre"}},
  {"id": "d2", "colour": [0, 0, 120], "geometry": {"type": "dot", "point": [1, 1, 0], "text": "Corner"}}]}
)";
}

const char* const kMeshScene = R"({"format": "kamscene", "version": 1,
 "objects": [{"id": "m", "geometry": {"type": "mesh",
   "vertices": [[-2, -2, 0], [2, -2, 0], [2, 2, 0], [-2, 2, 0]], "faces": [[0, 1, 2, 3]],
   "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1], [0, 0, 1]]}}]}
)";

const char* const kEmptyScene = R"({"format": "kamscene", "version": 1, "objects": []})";

// The paraboloid z = (x^2 + y^2) / 2 - 2: its Gaussian curvature 1 at the apex is the top of the
// found range, red on the ramp.
const char* const kPatchScene = R"({"format": "kamscene", "version": 1, "objects": [
 {"id": "patch", "geometry": {"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1], [0, 0, 1, 1]],
  "points": [[[-2, -2, 4], [-2, 0, 0], [-2, 2, 4]], [[0, -2, 0], [0, 0, -4], [0, 2, 0]], [[2, -2, 4], [2, 0, 0], [2, 2, 4]]]}}]}
)";

struct Case {
    std::string name;
    std::string scene;
    std::string view;  // the active view
    std::string mode;  // its display mode
    bool hostile;      // a hostile text in the title, author, link and notes
    std::vector<std::string> dots;
    bool model = true;
    bool analysis = false;  // a shaded curvature analysis on "patch" first (main plug-in only)
};

constexpr const char* kDialog = "\"Export TQ WebGL HTML file...\"";

// The export of the active view through the dialog, its edits set first.
std::string ExportScript(const KAM_TestDump& ids, const std::string& title, const std::string& author,
                         const std::string& page) {
    std::string s = "TQWriteWebGL\nFile\n";
    auto set = [&](int id, const std::string& text) {
        s += std::string("@dlg ") + kDialog + " set #" + std::to_string(id) + " \"" + text + "\"\n";
    };
    set(ids["title"], title);
    set(ids["author"], author);
    s += std::string("@dlg ") + kDialog + " select #" + std::to_string(ids["kind"].get<int>()) + " \"Web Link\"\n";
    set(ids["link"], author);
    s += std::string("@dlg ") + kDialog + " check \"Start Turntable\" off\n";
    s += std::string("@dlg ") + kDialog + " check \"Show Notes\" on\n";
    s += std::string("@dlg ") + kDialog + " click \"Ok\"\n@file \"" + page + "\"\n";
    return s;
}

// The ids of the title, author and link edits and of the link-kind box, from a dump of the dialog.
bool DialogIds(kamhost::Session& session, const fs::path& out, KAM_TestDump& ids) {
    const std::string script = std::string("TQWriteWebGL\nFile\n@dump dialog ") + kDialog + " ids.json\n@dlg " +
                               kDialog + " click \"Cancel\"\n";
    if (session.RunScriptText(script, "ids.kam", out.string()) != kamhost::kExitOk) return false;
    std::ifstream in(fs::path(session.RunFolder()) / "ids.json");
    const KAM_TestDump dialog = KAM_TestDump::Parse(in);
    if (!dialog.is_object()) return false;
    int edits = 0, boxes = 0;
    for (const KAM_TestDump& c : dialog["children"]) {
        const std::string cls = c.value("class", std::string());
        if (cls == "Edit") {
            const char* names[3] = {"title", "author", "link"};
            if (edits < 3) ids[names[edits]] = c["id"];
            ++edits;
        } else if (cls == "ComboBox" && boxes++ == 1) {
            ids["kind"] = c["id"];
        }
    }
    return edits >= 3 && ids.contains("kind");
}

}  // namespace

int main(int argc, char** argv) {
    // Only the pages of one partner, and of plain or hostile texts or of some scenes, when asked.
    const std::string only = argc >= 3 ? argv[2] : "", texts = argc >= 4 ? argv[3] : "";
    const bool by_texts = argc == 4 && (texts == "plain" || texts == "hostile");
    const char* const scenes[] = {"textured", "mesh_wireframe", "empty", "patch"};
    std::vector<std::string> chosen(argv + std::min(argc, 3), argv + argc);
    bool scenes_known = true;
    for (const std::string& scene : chosen)
        scenes_known = scenes_known && std::find(std::begin(scenes), std::end(scenes), scene) != std::end(scenes);
    const bool by_scene = argc >= 4 && !by_texts;
    if (argc < 2 || (argc >= 3 && only != "alone" && only != "with_main") || (by_scene && !scenes_known)) {
        std::fprintf(stderr,
                     "usage: write_scene_pages OUTPUT_FOLDER [alone|with_main [plain|hostile|textured|mesh_wireframe|"
                     "empty|patch...]]\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    fs::create_directories(out);
    // An 8 x 8 checker of green and white, the textured square's picture.
    unsigned char checker[8 * 8 * 3];
    for (int i = 0; i < 64; ++i) {
        const bool green = ((i % 8) / 2 + (i / 8) / 2) % 2 == 0;
        checker[3 * i] = green ? 0 : 255, checker[3 * i + 1] = green ? 200 : 255, checker[3 * i + 2] = green ? 0 : 255;
    }
    const std::string texture = (out / "checker.png").string();
    if (!stbi_write_png(texture.c_str(), 8, 8, 3, checker, 8 * 3)) return 1;
    // No double quote: the host's script has no way to type one into an edit.
    const std::string hostile =
        "--></title><script>window.__kamHostile=1</script>'&<img src=x onerror=window.__kamHostile=2>";
    const std::vector<Case> cases = {
        {"textured", TexturedScene(texture, ""), "Perspective", "Shaded", false, {"Centre", "Corner"}},
        {"textured_hostile", TexturedScene(texture, hostile), "Perspective", "Shaded", true, {"Centre", "Corner"}},
        {"mesh_wireframe", kMeshScene, "Perspective", "Wireframe", false, {}},
        {"mesh_wireframe_hostile", kMeshScene, "Perspective", "Wireframe", true, {}},
        {"empty", kEmptyScene, "Perspective", "Shaded", false, {}, false},
        {"empty_hostile", kEmptyScene, "Perspective", "Shaded", true, {}, false},
        {"patch", kPatchScene, "Top", "Shaded", false, {}, true, true},
    };
    const struct Partner {
        std::string suffix;
        std::vector<std::string> plugins;
    } partners[] = {{"_alone", {KAM_WEBGL_PLUGIN}}, {"_with_main", {KAM_PLYRA_PLUGIN, KAM_WEBGL_PLUGIN}}};
    KAM_TestDump manifest = KAM_TestDump::Object();
    manifest["hostile"] = hostile;
    manifest["pages"] = KAM_TestDump::Array();
    for (const Partner& partner : partners) {
        const bool main = partner.plugins.size() == 2;
        if (!only.empty() && "_" + only != partner.suffix) continue;
        kamhost::Options options;
        options.run_dir = (out / ("run" + partner.suffix)).string();
        options.echo = false;
        options.plugins = partner.plugins;
        kamhost::Session session(options);
        if (session.Start() != kamhost::kExitOk) {
            std::fprintf(stderr, "write_scene_pages: the host did not start\n%s", session.CommandWindow().c_str());
            return 1;
        }
        KAM_TestDump ids;
        if (!DialogIds(session, out, ids)) {
            std::fprintf(stderr, "write_scene_pages: no export dialog\n%s", session.CommandWindow().c_str());
            return 1;
        }
        for (const Case& c : cases) {
            if (by_texts && c.hostile != (texts == "hostile")) continue;
            const std::string scene = c.hostile ? c.name.substr(0, c.name.size() - 8) : c.name;
            if (by_scene && std::find(chosen.begin(), chosen.end(), scene) == chosen.end()) continue;
            std::ofstream(out / (c.name + ".json"), std::ios::binary) << c.scene;
            const std::string page = c.name + partner.suffix + ".html";
            // A page left by an earlier run would stop the export at the save dialog's replace question
            // and stand in for this run's page.
            fs::remove(out / page);
            std::string script = "@open " + c.name + ".json\n@view " + c.view + "\n@view " + c.view + " display " +
                                 c.mode + "\n@zoom " + c.view + " extents\n";
            if (c.analysis && main)
                script +=
                    "TQShadedCurvatureAnalysis\n@pick patch\n@enter\n@dlg \"Shaded Curvature Analysis\" click "
                    "\"Ok\"\n";
            script += ExportScript(ids, c.hostile ? hostile : "Scene page", c.hostile ? hostile : "The page check",
                                   (out / page).string());
            if (session.RunScriptText(script, "pages.kam", out.string()) != kamhost::kExitOk ||
                !fs::exists(out / page)) {
                std::fprintf(stderr, "write_scene_pages: the export of %s failed\n%s", page.c_str(),
                             session.CommandWindow().c_str());
                return 1;
            }
            KAM_TestDump entry = KAM_TestDump::Object();
            entry["page"] = page;
            entry["scene"] = scene;
            entry["model"] = c.model;
            entry["hostile"] = c.hostile;
            entry["dots"] = KAM_TestDump::Strings(c.dots);
            entry["main"] = main;
            entry["analysis"] = KAM_TestDump();
            if (c.analysis) entry["analysis"] = main;
            manifest["pages"].push_back(entry);
        }
        if (session.Finish() != kamhost::kExitOk) {
            std::fprintf(stderr, "write_scene_pages: the host did not end cleanly\n%s",
                         session.CommandWindow().c_str());
            return 1;
        }
    }
    std::ofstream(out / "manifest.json", std::ios::binary) << manifest.dump(1) << "\n";
    return 0;
}
