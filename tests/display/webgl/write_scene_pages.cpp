// Writes full WebGL pages of host documents for the page check in Chromium: a host session opens a
// scene, sets the active view's display mode, and the page writer writes the page in the order the
// export plug-in writes it (head and partner parts, render meshes, materials, curves, dots, settings,
// view, background, tail).
//
//   write_scene_pages OUTPUT_FOLDER
//
// writes one page a case and manifest.json: for each page its file, the labels its dots must show
// and whether its model covers the canvas centre.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "display/webgl/rhino_webgl_export.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_render_meshes.h"
#include "platform/rhino/rhino_view.h"

namespace {

namespace fs = std::filesystem;

// A square of two materials' worth: a textured one with two dots and a curve.
std::string TexturedScene(const std::string& texture) {
    return R"({"format": "kamscene", "version": 1,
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

struct Case {
    std::string name;
    std::string scene;
    std::string mode;   // the active view's display mode
    std::wstring text;  // every user text, or empty for plain ones
    std::vector<std::string> dots;
    bool model = true;
};

unsigned int Colour(ON_Color c) { return static_cast<unsigned int>(c); }

// The page of the active view, in the export's order.
bool WritePage(const std::string& path, const std::wstring& text) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CRhinoView* view = RhinoApp().ActiveView();
    if (!doc || !view) return false;
    const CDisplayPipelineAttributes attributes = *view->DisplayPipeline().DisplayAttrs();
    KAM_Rhino_WebGLExport writer(doc, attributes);
    writer.CollectMaterials();
    if (attributes.m_eFillMode == CDisplayPipelineAttributes::fill_bitmap && !attributes.m_sBitmapFileName.IsEmpty())
        (void)writer.ExportTexture(attributes.m_sBitmapFileName, false, true, false, 1.0);
    writer.m_animate = false;
    writer.m_credit = false;
    writer.m_title = text.empty() ? L"Scene page" : text;
    writer.m_author = text.empty() ? L"The page check" : text;
    writer.m_notes = text;
    writer.m_creatorName = text.empty() ? L"kamhost" : text;
    if (!writer.BeginPage(fs::path(path).wstring().c_str())) return false;
    (void)writer.BeginMeshFunction(false);
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (const CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (!o->IsVisible()) continue;
        if (!CRhinoMeshObject::Cast(o) && !attributes.m_bShadeSurface) continue;
        ON_SimpleArray<const CRhinoObject*> one;
        one.Append(o);
        ON_ClassArray<CRhinoObjectMesh> meshes;
        (void)RhinoGetRenderMeshes(one, meshes, true, false);
        for (int i = 0; i < meshes.Count(); ++i) {
            const ON_Mesh* mesh = meshes[i].m_mesh;
            if (!mesh) continue;
            const int m = meshes[i].m_parent_object->Attributes().m_material_index;
            bool textured = false;
            if (m >= 0 && attributes.m_bUseObjectMaterial) {
                const ON_Material& material = doc->m_material_table[m];
                for (ON_Texture::TYPE type : {ON_Texture::TYPE::bitmap_texture, ON_Texture::TYPE::bump_texture}) {
                    const int t = material.FindTexture(nullptr, type, -1);
                    textured = textured || (t >= 0 && material.m_textures[t].m_bOn);
                }
            }
            std::vector<int> faces;
            for (int f = 0; f < mesh->m_F.Count(); ++f)
                for (int k = 0; k < 4; ++k) faces.push_back(mesh->m_F[f].vi[k]);
            if (mesh->m_N.Count() != mesh->m_V.Count()) continue;
            (void)writer.WriteRenderMesh(writer.PageMaterialIndex(m), mesh->m_V.Count(), &mesh->m_V[0].x,
                                         &mesh->m_N[0].x, textured ? mesh->m_T.Count() : 0,
                                         mesh->m_T.Count() ? &mesh->m_T[0].x : nullptr, mesh->m_F.Count(),
                                         faces.data());
        }
    }
    writer.WriteMaterials();
    (void)writer.BeginMeshFunction(true);
    writer.WriteDocumentCurves();
    writer.WriteDocumentDots(true);
    writer.Write("function initEnv(gl,EposLoc,EtexLoc,Etex2Loc,Eparm,Ebuff,Ebl){\n");
    writer.Write("}\n");
    (void)writer.WriteEnvironmentTextures();
    (void)writer.WriteSettingsFunction(1.0f, 1.0f);
    const ON_Viewport& vp = view->ActiveViewport().VP();
    double angle = 0.0;
    ON_3dPoint ll, lr, ul, ur;
    (void)vp.GetCameraAngle(&angle);
    (void)vp.GetNearRect(ll, lr, ul, ur);
    const ON_3dPoint eye = vp.CameraLocation(), target = vp.TargetPoint();
    const float e[3] = {float(eye.x), float(eye.y), float(eye.z)},
                t[3] = {float(target.x), float(target.y), float(target.z)};
    const float x[3] = {float((ll.x - lr.x) * 0.5), float((ll.y - lr.y) * 0.5), float((ll.z - lr.z) * 0.5)};
    const float y[3] = {float((ll.x - ul.x) * -0.5), float((ll.y - ul.y) * -0.5), float((ll.z - ul.z) * -0.5)};
    (void)writer.WriteViewFunction(e, t, x, y, float(angle), vp.IsPerspectiveProjection());
    const ON_Color back = RhinoApp().AppSettings().ViewportBackgroundColor();
    if (attributes.m_eFillMode == CDisplayPipelineAttributes::fill_default_colour)
        (void)writer.WriteBackgroundFunction(2, Colour(back), Colour(back), Colour(back), Colour(back));
    else
        (void)writer.WriteBackgroundFunction(
            attributes.m_eFillMode,
            Colour(attributes.m_eFillMode == 2 ? attributes.m_SolidColor : attributes.m_GradTopLeft),
            Colour(attributes.m_GradBotLeft), Colour(attributes.m_GradTopRight), Colour(attributes.m_GradBotRight));
    return true;  // the tail at the writer's end
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_scene_pages OUTPUT_FOLDER\n");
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
    const std::wstring hostile = L"--></title><script>window.__kamHostile=1</script>\"'&";
    const std::vector<Case> cases = {
        {"textured", TexturedScene(texture), "Shaded", L"", {"Centre", "Corner"}, true},
        {"textured_hostile", TexturedScene(texture), "Shaded", hostile, {"Centre", "Corner"}, true},
        {"mesh_wireframe", kMeshScene, "Wireframe", L"", {}, true},
        {"mesh_wireframe_hostile", kMeshScene, "Wireframe", hostile, {}, true},
        {"empty", kEmptyScene, "Shaded", L"", {}, false},
        {"empty_hostile", kEmptyScene, "Shaded", hostile, {}, false},
    };
    kamhost::Options options;
    options.run_dir = (out / "run").string();
    options.echo = false;
    kamhost::Session session(options);
    if (session.Start() != kamhost::kExitOk) return 1;
    std::string manifest = "{\"hostile\": " + Json(kamhost::Utf8FromWide(hostile)) + ", \"pages\": [";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::ofstream(out / (c.name + ".json"), std::ios::binary) << c.scene;
        const std::string script = "@open " + c.name + ".json\n@view Perspective\n@view Perspective display " + c.mode +
                                   "\n@zoom Perspective extents\n";
        if (session.RunScriptText(script, "pages.kam", out.string()) != kamhost::kExitOk) {
            std::fprintf(stderr, "write_scene_pages: the script of %s failed\n%s", c.name.c_str(),
                         session.CommandWindow().c_str());
            return 1;
        }
        const std::string page = c.name + ".html";
        if (!WritePage((out / page).string(), c.text)) return 1;
        manifest += std::string(i ? ", " : "") + "{\"page\": " + Json(page) +
                    ", \"model\": " + (c.model ? "true" : "false") +
                    ", \"hostile\": " + (c.text.empty() ? "false" : "true") + ", \"dots\": [";
        for (size_t k = 0; k < c.dots.size(); ++k) manifest += (k ? ", " : "") + Json(c.dots[k]);
        manifest += "]}";
    }
    manifest += "]}\n";
    (void)session.Finish();
    std::ofstream(out / "manifest.json", std::ios::binary) << manifest;
    return 0;
}
