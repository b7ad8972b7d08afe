// What a page export reads of the host, set up through scenes and directives in a running host:
// the material table with its textures, text dots, draw colours, and each view's display mode and
// background, checked in the document, in the passes' records and at known pixels of snapshots.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stb_image.h>

#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class MaterialLog : public CRhinoEventWatcher {
public:
    void MaterialTableEvent(material_event kind, const CRhinoMaterialTable& table, int index,
                            const ON_Material* old) override {
        // The table holds the material when the event comes.
        events.push_back({static_cast<int>(kind), index, old == nullptr && index < table.MaterialCount()});
    }
    struct Event {
        int kind, index;
        bool in_table;
    };
    std::vector<Event> events;
};

class SceneDisplayData : public ::testing::Test {
protected:
    void SetUp() override {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        options.draw_log = true;
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
    }
    void TearDown() override {
        if (m_session) (void)m_session->Finish();
    }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Sub("")); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_folder.Sub(name), std::ios::binary) << text;
    }
    // The command window: what the lines printed and the errors of failed ones.
    std::string Transcript() const { return m_session->CommandWindow(); }
    static CRhinoView& Top() { return *RhinoApp().View(0); }
    static CRhinoDoc& Doc() { return *RhinoApp().ActiveDoc(); }
    static const CRhinoObject* Named(const wchar_t* name) {
        CRhinoObjectIterator it(Doc(), CRhinoObjectIterator::normal_or_locked_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next())
            if (o->Attributes().m_name == ON_wString(name)) return o;
        return nullptr;
    }
    // RGB at a pixel of a PNG the run wrote, from the top left.
    std::array<int, 3> PngPixel(const std::string& file, int x, int y) const {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load((fs::path(m_session->RunFolder()) / file).c_str(), &w, &h, &n, 3);
        if (!data) return {-1, -1, -1};
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        const std::array<int, 3> p{data[i], data[i + 1], data[i + 2]};
        stbi_image_free(data);
        return p;
    }
    // Top view: 20 pixels a unit, the world origin at the centre, y up.
    static int Column(double x) { return static_cast<int>(std::lround(400.0 + 20.0 * x)); }
    static int Row(double y) { return static_cast<int>(std::lround(300.0 - 20.0 * y)); }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

// Two materials, a coloured layer, curves drawn in the layer's and their own colour, a dot and a
// square in the second material.
const char* const kScene = R"({"format": "kamscene", "version": 1,
 "materials": [
  {"name": "Plain"},
  {"name": "Red", "diffuse": [255, 0, 0], "ambient": [1, 2, 3], "emission": [4, 5, 6], "specular": [0, 0, 0],
   "reflection": [7, 8, 9], "transparent": [10, 11, 12], "transparency": 0.25, "reflectivity": 0.0,
   "shine": 127.5, "ior": 1.5,
   "textures": [{"type": "bitmap", "file": "C:\\tex\\wood.png", "mode": "decal", "blend_constant": 0.3},
                {"type": "bump", "file": "missing.png", "on": false, "blend_a0": 0.5}]}],
 "layers": [{"name": "Redish", "colour": [200, 0, 0]}],
 "objects": [
  {"id": "byLayer", "layer": "Redish", "geometry": {"type": "line", "points": [[-8, 10, 0], [8, 10, 0]]}},
  {"id": "own", "layer": "Redish", "colour": [0, 0, 255],
   "geometry": {"type": "line", "points": [[-8, -10, 0], [8, -10, 0]]}},
  {"id": "dot", "colour": [0, 128, 0], "geometry": {"type": "dot", "point": [1, 2, 3], "text": "Mod\u00e8le"}},
  {"id": "square", "material": 1,
   "geometry": {"type": "mesh", "vertices": [[-3, -3, 0], [3, -3, 0], [3, 3, 0], [-3, 3, 0]],
                "faces": [[0, 1, 2, 3]], "normals": [[0, 0, 1], [0, 0, 1], [0, 0, 1], [0, 0, 1]]}}]}
)";

TEST_F(SceneDisplayData, MaterialsDotsAndColoursReachTheDocumentAndItsPasses) {
    Write("scene.json", kScene);
    MaterialLog log;
    log.Register();
    ASSERT_EQ(Run("@open scene.json\n@snapshot Top top.png\n"), kamhost::kExitOk) << Transcript();
    log.UnRegister();

    // Each material added fired its event with the table already holding it, in table order.
    ASSERT_EQ(log.events.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log.events[i].kind, CRhinoEventWatcher::material_added);
        EXPECT_EQ(log.events[i].index, i);
        EXPECT_TRUE(log.events[i].in_table);
    }
    const CRhinoMaterialTable& table = Doc().m_material_table;
    ASSERT_EQ(table.MaterialCount(), 2);
    const CRhinoMaterial& plain = table[0];
    EXPECT_EQ(plain.m_material_name, ON_wString(L"Plain"));
    EXPECT_EQ(plain.m_index_of_refraction, 1.0);
    EXPECT_EQ(plain.m_textures.Count(), 0);
    const CRhinoMaterial& red = table[1];
    EXPECT_EQ(red.MaterialIndex(), 1);
    EXPECT_EQ(red.m_diffuse, ON_Color(255, 0, 0));
    EXPECT_EQ(red.m_ambient, ON_Color(1, 2, 3));
    EXPECT_EQ(red.m_emission, ON_Color(4, 5, 6));
    EXPECT_EQ(red.m_reflection, ON_Color(7, 8, 9));
    EXPECT_EQ(red.m_transparent, ON_Color(10, 11, 12));
    EXPECT_EQ(red.m_transparency, 0.25);
    EXPECT_EQ(red.m_shine / ON_Material::MaxShine(), 0.5);
    EXPECT_EQ(red.m_index_of_refraction, 1.5);
    const int bitmap = red.FindTexture(nullptr, ON_Texture::TYPE::bitmap_texture);
    const int bump = red.FindTexture(nullptr, ON_Texture::TYPE::bump_texture);
    ASSERT_EQ(bitmap, 0);
    ASSERT_EQ(bump, 1);
    EXPECT_EQ(red.m_textures[bitmap].m_filename, ON_wString(L"C:\\tex\\wood.png"));
    EXPECT_TRUE(red.m_textures[bitmap].m_bOn);
    EXPECT_EQ(red.m_textures[bitmap].m_mode, ON_Texture::MODE::decal_texture);
    EXPECT_EQ(red.m_textures[bitmap].m_blend_constant_A, 0.3);
    EXPECT_EQ(red.m_textures[bitmap].m_blend_A0, 1.0);
    // A texture whose file does not exist is kept as written; finding it is its reader's concern.
    EXPECT_EQ(red.m_textures[bump].m_filename, ON_wString(L"missing.png"));
    EXPECT_FALSE(red.m_textures[bump].m_bOn);
    EXPECT_EQ(red.m_textures[bump].m_mode, ON_Texture::MODE::modulate_texture);
    EXPECT_EQ(red.m_textures[bump].m_blend_A0, 0.5);

    // Objects: the material by index, draw colours from the layer or their own.
    const CRhinoObject* square = Named(L"square");
    ASSERT_TRUE(square);
    EXPECT_EQ(&square->ObjectMaterial(), &table[1]);
    EXPECT_EQ(Named(L"byLayer")->ObjectMaterial().IsDefaultMaterial(), true);
    EXPECT_EQ(Named(L"byLayer")->ObjectDrawColor(), ON_Color(200, 0, 0));
    EXPECT_EQ(Named(L"own")->ObjectDrawColor(), ON_Color(0, 0, 255));
    const CRhinoObject* dot = Named(L"dot");
    ASSERT_TRUE(dot && CRhinoTextDot::Cast(dot));
    EXPECT_EQ(static_cast<unsigned int>(dot->ObjectType()), 0x2000u);
    const ON_TextDot* dot_geometry = ON_TextDot::Cast(dot->Geometry());
    ASSERT_TRUE(dot_geometry);
    EXPECT_EQ(dot_geometry->Point(), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(ON_wString(dot_geometry->TextString()), ON_wString(L"Mod\u00e8le"));
    EXPECT_EQ(dot->BoundingBox().m_min, ON_3dPoint(1, 2, 3));

    // The pass draws the wires in their draw colours (exact: lines are not lit) and the square in
    // its material (lit from the camera straight on: red, no green or blue).
    EXPECT_EQ(PngPixel("top.png", Column(0), Row(10)), (std::array<int, 3>{200, 0, 0}));
    EXPECT_EQ(PngPixel("top.png", Column(0), Row(-10)), (std::array<int, 3>{0, 0, 255}));
    const std::array<int, 3> shaded = PngPixel("top.png", Column(1.5), Row(1.5));
    EXPECT_GT(shaded[0], 100);
    EXPECT_LT(shaded[1], 60);
    EXPECT_LT(shaded[2], 60);
    // The dot is drawn at its point with its text, in its draw colour.
    bool dot_drawn = false;
    for (const CRhinoDrawRecord& r : RhinoDrawLog()) {
        if (r.call != "DrawDot") continue;
        dot_drawn = true;
        for (const CRhinoDrawArgument& a : r.args) {
            if (a.name == "text") EXPECT_EQ(a.text, "Mod\u00e8le");
            if (a.name == "point") {
                ASSERT_EQ(a.NumberCount(), 3u);
                EXPECT_EQ(a.Numbers()[0], 1.0);
                EXPECT_EQ(a.Numbers()[2], 3.0);
            }
        }
    }
    EXPECT_TRUE(dot_drawn);

    // A selected object draws in the selection colour when asked for it.
    ASSERT_EQ(Run("@select own\n@snapshot Top selected.png\n"), kamhost::kExitOk) << Transcript();
    EXPECT_EQ(Named(L"own")->ObjectDrawColor(true), ON_Color(255, 255, 0));
    EXPECT_EQ(Named(L"own")->ObjectDrawColor(false), ON_Color(0, 0, 255));
    EXPECT_EQ(PngPixel("selected.png", Column(0), Row(-10)), (std::array<int, 3>{255, 255, 0}));

    // The dump writes the dot as the scene names it.
    ASSERT_EQ(Run("@dump geometry dot dot.json\n"), kamhost::kExitOk) << Transcript();
    const std::string dumped = KAM_TestFolder::ReadAll(fs::path(m_session->RunFolder()) / "dot.json");
    EXPECT_NE(dumped.find("\"dot\""), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("Mod\u00e8le"), std::string::npos) << dumped;
}

TEST_F(SceneDisplayData, BadDotsAndMaterialsAreRefusedNamingThem) {
    const std::string head = R"({"format": "kamscene", "version": 1, )";
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    };
    const Case cases[] = {
        {"empty dot text", R"("objects": [{"id": "d", "geometry": {"type": "dot", "point": [0, 0, 0], "text": ""}}]})",
         "objects[0].geometry.text: a dot needs a text"},
        {"dot point not finite",
         R"("objects": [{"id": "d", "geometry": {"type": "dot", "point": [1e999, 0, 0], "text": "a"}}]})",
         "bad.json:1: not readable"},
        {"dot without text", R"("objects": [{"id": "d", "geometry": {"type": "dot", "point": [0, 0, 0]}}]})",
         "objects[0].geometry: missing \"text\""},
        {"dot member unknown",
         R"("objects": [{"id": "d", "geometry": {"type": "dot", "point": [0, 0, 0], "text": "a", "size": 3}}]})",
         "unknown member \"size\""},
        {"material index past the table",
         R"("materials": [{}], "objects": [{"id": "p", "material": 1, "geometry": {"type": "point", "point": [0, 0, 0]}}]})",
         "objects[0].material must be an index into \"materials\""},
        {"material index without a table",
         R"("objects": [{"id": "p", "material": 0, "geometry": {"type": "point", "point": [0, 0, 0]}}]})",
         "objects[0].material must be an index"},
        {"colour out of range", R"("materials": [{"diffuse": [256, 0, 0]}], "objects": []})",
         "materials[0].diffuse[0]"},
        {"shine past the maximum", R"("materials": [{"shine": 256}], "objects": []})",
         "materials[0].shine must lie in 0 .. 255"},
        {"transparency past 1", R"("materials": [{"transparency": 1.5}], "objects": []})",
         "materials[0].transparency must lie in 0 .. 1"},
        {"texture without a file", R"("materials": [{"textures": [{"type": "bitmap"}]}], "objects": []})",
         "materials[0].textures[0]: missing \"file\""},
        {"texture mode unknown",
         R"("materials": [{"textures": [{"type": "bitmap", "file": "a.png", "mode": "add"}]}], "objects": []})",
         "materials[0].textures[0].mode must be"},
        {"texture type unknown", R"("materials": [{"textures": [{"type": "env", "file": "a.png"}]}], "objects": []})",
         "materials[0].textures[0].type must be"},
        {"material member unknown", R"("materials": [{"glow": 1}], "objects": []})", "unknown member \"glow\""},
        {"layer colour wrong", R"("layers": [{"name": "L", "colour": [1, 2]}], "objects": []})",
         "layers[0].colour must be [r, g, b]"},
        {"texture coordinates short",
         R"("objects": [{"id": "m", "geometry": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
          "faces": [[0, 1, 2]], "texture_coordinates": [[0, 0], [1, 0]]}}]})",
         "objects[0].geometry.texture_coordinates: one [u, v] a vertex, not 2"},
        {"texture coordinate with three numbers",
         R"("objects": [{"id": "m", "geometry": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
          "faces": [[0, 1, 2]], "texture_coordinates": [[0, 0], [1, 0], [0, 1, 5]]}}]})",
         "objects[0].geometry.texture_coordinates[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.json", head + c.body);
        EXPECT_EQ(Run("@open bad.json\n"), kamhost::kExitScriptError);
        const std::string transcript = Transcript();
        EXPECT_NE(transcript.find(c.message), std::string::npos) << transcript;
    }
}

TEST_F(SceneDisplayData, ViewDirectivesSetTheModeAndBackgroundThePassesDraw) {
    Write("scene.json", kScene);
    ASSERT_EQ(Run("@open scene.json\n@snapshot Top shaded.png\n"
                  "@view Top display wireframe\n@snapshot Top wire.png\n"
                  "@view Top background solid 10 20 30\n@snapshot Top solid.png\n"),
              kamhost::kExitOk)
        << Transcript();
    const CDisplayPipelineAttributes& a = *Top().DisplayPipeline().DisplayAttrs();
    EXPECT_EQ(ON_wString(a.Name()), ON_wString(L"Wireframe"));
    EXPECT_FALSE(a.m_bShadeSurface);
    EXPECT_EQ(a.m_eFillMode, CDisplayPipelineAttributes::fill_solid_colour);
    EXPECT_EQ(a.m_SolidColor, ON_Color(10, 20, 30));
    // Only Top changed: Front is still shaded with the default fill.
    const CDisplayPipelineAttributes& front = *RhinoApp().View(1)->DisplayPipeline().DisplayAttrs();
    EXPECT_TRUE(front.m_bShadeSurface);
    EXPECT_EQ(front.m_eFillMode, CDisplayPipelineAttributes::fill_default_colour);

    const std::array<int, 3> grey{kViewBackground[0], kViewBackground[1], kViewBackground[2]};
    // Shaded: the square's red inside it; wireframe: the background shows through it, its edges stay.
    EXPECT_NE(PngPixel("shaded.png", Column(1.5), Row(1.5)), grey);
    EXPECT_EQ(PngPixel("wire.png", Column(1.5), Row(1.5)), grey);
    EXPECT_EQ(PngPixel("wire.png", Column(0), Row(10)), (std::array<int, 3>{200, 0, 0}));
    // The solid fill: every pixel away from the objects.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 599}, std::pair{Column(1.5), Row(1.5)}})
        EXPECT_EQ(PngPixel("solid.png", x, y), (std::array<int, 3>{10, 20, 30})) << x << "," << y;
    EXPECT_EQ(PngPixel("solid.png", Column(0), Row(10)), (std::array<int, 3>{200, 0, 0}));

    // Gradients and bitmaps are kept for the program (the pass clears them to the default colour);
    // "mode" gives the mode's own background back.
    ASSERT_EQ(Run("@view Top background gradient4 1 2 3 4 5 6 7 8 9 10 11 12\n"), kamhost::kExitOk);
    const CDisplayPipelineAttributes& g = *Top().DisplayPipeline().DisplayAttrs();
    EXPECT_EQ(g.m_eFillMode, CDisplayPipelineAttributes::fill_gradient_4_colour);
    EXPECT_EQ(g.m_GradTopLeft, ON_Color(1, 2, 3));
    EXPECT_EQ(g.m_GradTopRight, ON_Color(4, 5, 6));
    EXPECT_EQ(g.m_GradBotLeft, ON_Color(7, 8, 9));
    EXPECT_EQ(g.m_GradBotRight, ON_Color(10, 11, 12));
    ASSERT_EQ(Run("@view Top background bitmap \"C:\\sky.png\"\n"), kamhost::kExitOk) << Transcript();
    EXPECT_EQ(Top().DisplayPipeline().DisplayAttrs()->m_eFillMode, CDisplayPipelineAttributes::fill_bitmap);
    EXPECT_EQ(Top().DisplayPipeline().DisplayAttrs()->m_sBitmapFileName, ON_wString(L"C:\\sky.png"));
    // The application's viewport colour is what the default fill clears to.
    RhinoApp().AppSettings().SetViewportBackgroundColor(ON_Color(50, 60, 70));
    ASSERT_EQ(Run("@view Top background mode\n@view Top display Shaded\n@snapshot Top back.png\n"), kamhost::kExitOk)
        << Transcript();
    RhinoApp().AppSettings().SetViewportBackgroundColor(
        ON_Color(kViewBackground[0], kViewBackground[1], kViewBackground[2]));
    EXPECT_EQ(Top().DisplayPipeline().DisplayAttrs()->m_eFillMode, CDisplayPipelineAttributes::fill_default_colour);
    EXPECT_TRUE(Top().DisplayPipeline().DisplayAttrs()->m_bShadeSurface);
    EXPECT_EQ(PngPixel("back.png", 0, 0), (std::array<int, 3>{50, 60, 70}));

    // A copy of the active view's attributes is independent of the view.
    CDisplayPipelineAttributes copy = *Top().DisplayPipeline().DisplayAttrs();
    copy.m_bShowCurves = false;
    copy.m_ModeMaterial.m_diffuse = ON_Color(1, 1, 1);
    EXPECT_TRUE(Top().DisplayPipeline().DisplayAttrs()->m_bShowCurves);

    const struct {
        const char* line;
        const char* message;
    } bad[] = {{"@view Top display Sketchy\n", "no display mode is called \"Sketchy\""},
               {"@view Nowhere display Shaded\n", "no view is called \"Nowhere\""},
               {"@view Top background solid 10 20 256\n", "colours are three whole numbers 0..255"},
               {"@view Top background solid 10 20\n", "@view V background default"},
               {"@view Top background gradient 1 2 3\n", "@view V background default"},
               {"@view Top background bitmap\n", "@view V background default"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        EXPECT_EQ(Run(b.line), kamhost::kExitScriptError);
        EXPECT_NE(Transcript().find(b.message), std::string::npos);
    }
}

TEST_F(SceneDisplayData, MeshTextureCoordinatesSurviveTheDumpAndReadBack) {
    Write("uv.json", R"({"format": "kamscene", "version": 1, "objects": [{"id": "m", "geometry": {"type": "mesh",
      "vertices": [[0, 0, 0], [2, 0, 0], [2, 1, 0], [0, 1, 0]], "faces": [[0, 1, 2, 3]],
      "texture_coordinates": [[0, 0], [0.75, 0], [0.75, 0.5], [0, 0.5]]}}]})");
    // The dump lands in the run folder; the second open reads it from there.
    const std::string again = (fs::path(m_session->RunFolder()) / "again.json").string();
    ASSERT_EQ(Run("@open uv.json\n@dump geometry m again.json\n@open " + again + "\n"), kamhost::kExitOk)
        << Transcript();
    const CRhinoObject* o = Named(L"m");
    ASSERT_NE(o, nullptr);
    const ON_Mesh* mesh = ON_Mesh::Cast(o->Geometry());
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->HasTextureCoordinates());
    const float expected[4][2] = {{0, 0}, {0.75f, 0}, {0.75f, 0.5f}, {0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh->m_T[i].x, expected[i][0]) << i;
        EXPECT_EQ(mesh->m_T[i].y, expected[i][1]) << i;
    }
}

}  // namespace
