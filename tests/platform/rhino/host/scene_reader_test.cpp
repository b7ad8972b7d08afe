// Scene files: what a valid scene builds (checked on the geometry), and every refusal naming the
// file and line with nothing kept.
#include "platform/rhino/host/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/input_text.h"

namespace {

// Built by appending: g++ 12 warns falsely on chains of string + (array-bounds).
std::string Scene(const std::string& objects) {
    std::string text = "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": 0.01,\n";
    text += " \"layers\": [{\"name\": \"A\"}],\n";
    text += " \"objects\": [\n";
    text += objects;
    text += "\n]}\n";
    return text;
}

std::string Join(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* p : parts) out += p;
    return out;
}

// A scene with the layers given and objects (a JSON array) on layer B.
std::string Layers(const std::string& layers, const std::string& objects) {
    std::string text = "{\"format\": \"kamscene\", \"version\": 1,\n \"layers\": [";
    text += layers;
    text += "],\n \"objects\": ";
    text += objects;
    text += "}\n";
    return text;
}
const char* const kOnB = "[{\"id\": \"p\", \"layer\": \"B\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}]";

const char* kArc =
    R"({"id": "arc", "layer": "A", "geometry": {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1],
        "points": [[1, 0, 0], [1, 1, 0, 0.7071067811865476], [0, 1, 0]]}})";
const char* kPatch =
    R"({"id": "patch", "geometry": {"type": "nurbs_surface", "degree": [1, 2], "knots": [[0, 1], [0, 0, 2, 2]],
        "points": [[[0, 0, 0], [0, 1, 1], [0, 2, 0]], [[1, 0, 0], [1, 1, 1], [1, 2, 0]]]}})";

TEST(SceneReader, BuildsTheGeometryItDescribes) {
    kamhost::Scene scene;
    std::string error;
    const std::string text =
        Scene(Join({kArc, ",\n", kPatch,
                    ",\n{\"id\": \"m\", \"visible\": false, \"geometry\": {\"type\": \"mesh\", "
                    "\"vertices\": [[0,0,0],[1,0,0],[0,1,0]], \"faces\": [[0,1,2]]}},\n"
                    "{\"id\": \"blk\", \"geometry\": {\"type\": \"instance\", \"translate\": [0,0,4], "
                    "\"parts\": [{\"type\": \"point\", \"point\": [1,2,3]}]}}"}));
    ASSERT_TRUE(kamhost::ReadScene(text, "s.json", scene, error)) << error;
    ASSERT_EQ(scene.objects.size(), 4u);
    EXPECT_TRUE(scene.has_tolerance);
    EXPECT_EQ(scene.tolerance, 0.01);
    EXPECT_EQ(scene.objects[0].layer, "A");
    EXPECT_FALSE(scene.objects[2].visible);
    // Euclidean points with a weight: the rational quadratic is a quarter of the unit circle.
    const ON_NurbsCurve* arc = ON_NurbsCurve::Cast(scene.objects[0].geometry.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->IsRational());
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
        const ON_3dPoint p = arc->PointAt(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14) << t;
    }
    // Rows run along u: the quadratic in v peaks at the middle of its domain.
    const ON_NurbsSurface* patch = ON_NurbsSurface::Cast(scene.objects[1].geometry.get());
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->CVCount(0), 2);
    EXPECT_EQ(patch->CVCount(1), 3);
    const ON_3dPoint mid = patch->PointAt(0.5, 1.0);
    EXPECT_NEAR(mid.x, 0.5, 1e-15);
    EXPECT_NEAR(mid.y, 1.0, 1e-15);
    EXPECT_NEAR(mid.z, 0.5, 1e-15);
    EXPECT_NE(ON_Mesh::Cast(scene.objects[2].geometry.get()), nullptr);
    EXPECT_EQ(scene.objects[3].geometry, nullptr);
    ASSERT_EQ(scene.objects[3].parts.size(), 1u);
    EXPECT_EQ(scene.objects[3].translate.z, 4.0);
}

TEST(SceneReader, RefusesBadScenesByFileAndLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // the start of the error, "s.json:LINE: ..."
    };
    const Case cases[] = {
        {"not JSON", "{\"format\": \"kamscene\",\n\"version\": 1,\n  oops}", "s.json:3: not JSON"},
        {"empty", "", "s.json:1: not JSON"},
        {"wrong format", "{\"format\": \"other\", \"version\": 1, \"objects\": []}", "s.json:1: \"format\" must be"},
        {"wrong version", "{\"format\": \"kamscene\", \"version\": 2, \"objects\": []}",
         "s.json:1: \"version\" must be 1"},
        {"unknown member", "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [], \"extra\": 1}",
         "s.json:1: unknown member"},
        {"unknown type",
         Scene("{\"id\": \"a\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
               "{\"id\": \"b\", \"geometry\": {\"type\": \"blob\"}}"),
         "s.json:5: objects[1].geometry: unknown geometry type \"blob\""},
        {"brep of nothing", Scene("{\"id\": \"b\", \"geometry\": {\"type\": \"brep\"}}"),
         "s.json:4: objects[0].geometry: missing \"surfaces\""},
        {"brep of a curve",
         Scene("{\"id\": \"b\", \"geometry\": {\"type\": \"brep\", \"from_surface\": {\"type\": \"line\", \"points\": "
               "[[0,0,0],[1,0,0]]}}}"),
         "s.json:4: objects[0].geometry.from_surface must be a surface"},
        {"caps on an open profile",
         Scene("{\"id\": \"e\", \"geometry\": {\"type\": \"extrusion\", \"profile\": {\"type\": \"line\", \"points\": "
               "[[0,0,0],[1,0,0]]},"
               " \"path\": [[0,0,0],[0,0,1]], \"caps\": true}}"),
         "s.json:4: objects[0].geometry.caps: the profile is not closed and planar"},
        {"knot count",
         Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 2, \"knots\": [0, 1],"
               " \"points\": [[0,0,0],[1,0,0],[2,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: 2 knots where order + count - 2 = 4"},
        {"knots decrease",
         Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 1, \"knots\": [1, 0],"
               " \"points\": [[0,0,0],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: knots decrease"},
        // Knots finite one by one whose span is not: the domain's length would overflow.
        {"knot span of a line",
         Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 1, \"knots\": [-1e308, 1e308],"
               " \"points\": [[0,0,0],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: the span from knot 0 to knot 1 is not a finite number"},
        {"knot span of a cubic",
         Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 3, \"knots\": [-9e307, -9e307,"
               " -9e307, 0, 9e307, 9e307, 9e307], \"points\": [[0,0,0],[1,0,0],[2,1,0],[3,1,0],[4,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: the span from knot 0 to knot 6 is not a finite number"},
        {"knot span of a surface",
         Scene("{\"id\": \"s\", \"geometry\": {\"type\": \"nurbs_surface\", \"degree\": [1,1], \"knots\": [[0,1],"
               "[-1.7e308, 1.7e308]], \"points\": [[[0,0,0],[0,1,0]], [[1,0,0],[1,1,0]]]}}"),
         "s.json:4: objects[0].geometry.knots[1]: the span from knot 0 to knot 1 is not a finite number"},
        {"ragged rows",
         Scene(
             "{\"id\": \"s\", \"geometry\": {\"type\": \"nurbs_surface\", \"degree\": [1,1], \"knots\": [[0,1],[0,1]],"
             " \"points\": [[[0,0,0],[0,1,0]], [[1,0,0]]]}}"),
         "s.json:4: objects[0].geometry.points[1]: 1 points where row 0 has 2"},
        {"overflowing number", Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0, 1e999, 0]}}"),
         "s.json:4: not readable"},
        {"NaN is not JSON", Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0, NaN, 0]}}"),
         "s.json:4: not JSON"},
        {"weight",
         Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 1, \"knots\": [0, 1],"
               " \"points\": [[0,0,0,-1],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry.points[0]: the weight must be positive"},
        {"face index",
         Scene("{\"id\": \"m\", \"geometry\": {\"type\": \"mesh\", \"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
               " \"faces\": [[0,1,3]]}}"),
         "s.json:4: objects[0].geometry.faces[0][2] must lie in 0..2"},
        {"line of no length",
         Scene("{\"id\": \"l\", \"geometry\": {\"type\": \"line\", \"points\": [[1,0,0],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry: the geometry is not valid"},
        {"degenerate face",
         Scene("{\"id\": \"m\", \"geometry\": {\"type\": \"mesh\", \"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
               " \"faces\": [[0,1,1]]}}"),
         "s.json:4: objects[0].geometry"},
        {"duplicate id",
         Scene("{\"id\": \"ok\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
               "{\"id\": \"ok\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:5: objects[1]: the id \"ok\" is used twice"},
        {"unknown layer",
         Scene("{\"id\": \"p\", \"layer\": \"Z\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0].layer must name a layer"},
        {"bad id", Scene("{\"id\": \"a b\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0]: the id"},
        {"nested instance",
         Scene("{\"id\": \"i\", \"geometry\": {\"type\": \"instance\", \"parts\": [{\"type\": \"instance\", \"parts\": "
               "[]}]}}"),
         "s.json:4: objects[0].geometry.parts[0]: instances do not nest"},
        {"negative tolerance", "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": -1, \"objects\": []}",
         "s.json:1: \"tolerance\""},
        // What the layer table refuses, refused here with the member and the reason, objects on the
        // layer or not.
        {"layer Default", Layers("{\"name\": \"A\"}, {\"name\": \"default\"}", kOnB),
         "s.json:2: layers[1]: layer \"default\" is the document's first layer \"Default\""},
        {"layer names differing in case", Layers("{\"name\": \"abc\"},\n{\"name\": \"ABC\"}", kOnB),
         "s.json:3: layers[1]: layer \"ABC\" differs from layer \"abc\" only in case"},
        {"layer name twice", Layers("{\"name\": \"B\"}, {\"name\": \"B\"}", kOnB),
         "s.json:2: layers[1]: layer \"B\" twice"},
        {"layer name with U+0000", Layers("{\"name\": \"B\"}, {\"name\": \"x\\u0000y\"}", kOnB),
         "s.json:2: layers[1].name holds the character U+0000"},
        {"refused layer without objects", Layers("{\"name\": \"Default\"}", "[]"),
         "s.json:2: layers[0]: layer \"Default\""},
        // Unknown members at every level, by name.
        {"unknown layer member", Layers("{\"name\": \"B\", \"visble\": false}", kOnB),
         "s.json:2: layers[0]: unknown member \"visble\""},
        {"unknown object member",
         Scene("{\"id\": \"p\", \"visble\": false, \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0]: unknown member \"visble\""},
        {"unknown geometry member",
         Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0], \"colour\": 1}}"),
         "s.json:4: objects[0].geometry: unknown member \"colour\""},
        {"unknown part member",
         Scene("{\"id\": \"i\", \"geometry\": {\"type\": \"instance\", \"parts\": [{\"type\": \"line\", "
               "\"points\": [[0,0,0],[1,0,0]], \"degree\": 1}]}}"),
         "s.json:4: objects[0].geometry.parts[0]: unknown member \"degree\""},
        // A member twice in one object, at any level, named by its path and the line of the second.
        {"member twice at the top", "{\"format\": \"kamscene\", \"version\": 1,\n\"version\": 1, \"objects\": []}",
         "s.json:2: member \"version\" twice"},
        {"id twice", Scene("{\"id\": \"p\", \"id\": \"q\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0]: member \"id\" twice"},
        {"point twice",
         Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0],\n\"point\": [1,1,1]}}"),
         "s.json:5: objects[0].geometry: member \"point\" twice"},
        {"member twice in a part",
         Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
               "{\"id\": \"i\", \"geometry\": {\"type\": \"instance\", \"parts\": [{\"type\": \"point\", "
               "\"point\": [0,0,0]}, {\"type\": \"line\", \"type\": \"point\"}]}}"),
         "s.json:5: objects[1].geometry.parts[1]: member \"type\" twice"},
        {"layer member twice", Layers("{\"name\": \"B\", \"visible\": true, \"visible\": false}", kOnB),
         "s.json:2: layers[0]: member \"visible\" twice"},
        // Lines counted at CR, LF and CR LF alike; bytes that are not UTF-8 shown escaped.
        {"CR line ends", "{\"format\": \"kamscene\",\r\"version\": 1,\r\n\r  oops}", "s.json:4: not JSON"},
        {"Latin-1 text",
         "{\"format\": \"kamscene\", \"version\": 1,\n \"layers\": [{\"name\": \"caf\xE9\"}], \"objects\": []}",
         "s.json:2: not JSON"},
        {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), "s.json:1: not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kamhost::Scene scene;
        scene.layers.push_back({"stale", true, 0, false, ON_Color()});
        std::string error;
        EXPECT_FALSE(kamhost::ReadScene(c.text, "s.json", scene, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_TRUE(scene.objects.empty() && scene.layers.empty()) << "nothing half-read";
        EXPECT_EQ(kamhost::FindInvalidUtf8(error), std::string::npos) << "the message is UTF-8";
    }
}

// The point limit holds while the file is read: an array of points or faces past it is refused at
// its limit, before the rest of the file (here a tail that is not JSON) is read, and an array at the
// limit reads on. Entries are counted whatever they hold, so cheap ones (numbers, empty arrays)
// stand for points here.
std::string Entries(size_t n, const char* entry) {
    std::string e;
    for (size_t i = 0; i < n; ++i) (e += i ? "," : "") += entry;
    return e;
}
std::string CutGeometry(const char* members) {
    std::string o = "{\"id\": \"g\", \"geometry\": {\"type\": ";
    o += members;
    return Scene(o + "] oops");
}
constexpr size_t kPointLimit = size_t(1) << 20;

void ExpectRefused(const std::string& text, const char* message) {
    kamhost::Scene scene;
    std::string error;
    EXPECT_FALSE(kamhost::ReadScene(text, "s.json", scene, error));
    EXPECT_EQ(error.rfind(message, 0), 0u) << error.substr(0, 200);
}

TEST(SceneReader, RefusesTooManyPointsOrFacesBeforeReadingTheRest) {
    ExpectRefused(CutGeometry(("\"polyline\", \"points\": [" + Entries(kPointLimit + 1, "0")).c_str()),
                  "s.json:4: objects[0].geometry.points: too many points (more than 1048576)");
    // Vertices at the limit read on; the faces past it are refused.
    ExpectRefused(CutGeometry(("\"mesh\", \"vertices\": [" + Entries(kPointLimit, "0") + "], \"faces\": [" +
                               Entries(kPointLimit + 1, "0"))
                                  .c_str()),
                  "s.json:4: objects[0].geometry.faces: too many faces (more than 1048576)");
}

TEST(SceneReader, CountsTheRowsOfASurfaceTogetherWhileReading) {
    const std::string row = "[" + Entries(1024, "[]") + "]";
    ExpectRefused(CutGeometry(("\"nurbs_surface\", \"points\": [" + Entries(1025, row.c_str())).c_str()),
                  "s.json:4: objects[0].geometry.points: too many points (more than 1048576)");
}

// The unit square of the plane z = 0 listed component by component: the outer loop S, E, N, W
// (the north edge's curve runs west to east, against its trim), and with hole a square hole of side
// 0.5 turning clockwise.
std::string ListedSquare(bool hole) {
    std::string g = R"({"type": "brep",
  "surfaces": [{"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
                "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 0]]]}],
  "curves3d": [{"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}, {"type": "line", "points": [[1, 0, 0], [1, 1, 0]]},
               {"type": "line", "points": [[0, 1, 0], [1, 1, 0]]}, {"type": "line", "points": [[0, 1, 0], [0, 0, 0]]})";
    if (hole)
        g += R"(, {"type": "line", "points": [[0.25, 0.25, 0], [0.25, 0.75, 0]]},
               {"type": "line", "points": [[0.25, 0.75, 0], [0.75, 0.75, 0]]},
               {"type": "polyline", "points": [[0.75, 0.75, 0], [0.75, 0.5, 0], [0.75, 0.25, 0]]},
               {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], "points": [[0.75, 0.25, 0], [0.5, 0.25, 0], [0.25, 0.25, 0]]})";
    g += R"(],
  "curves2d": [{"type": "line", "points": [[0, 0], [1, 0]]}, {"type": "line", "points": [[1, 0], [1, 1]]},
               {"type": "line", "points": [[1, 1], [0, 1]]}, {"type": "line", "points": [[0, 1], [0, 0]]})";
    if (hole)
        g +=
            R"(, {"type": "line", "points": [[0.25, 0.25], [0.25, 0.75]]}, {"type": "line", "points": [[0.25, 0.75], [0.75, 0.75]]},
               {"type": "polyline", "points": [[0.75, 0.75], [0.75, 0.5], [0.75, 0.25]]},
               {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], "points": [[0.75, 0.25], [0.5, 0.25, 2], [0.25, 0.25]]})";
    g += R"(],
  "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [1, 1, 0], "tolerance": 1e-9}, {"point": [0, 1, 0]})";
    if (hole)
        g +=
            R"(, {"point": [0.25, 0.25, 0]}, {"point": [0.25, 0.75, 0]}, {"point": [0.75, 0.75, 0]}, {"point": [0.75, 0.25, 0]})";
    g += R"(],
  "edges": [{"vertices": [0, 1], "curve": 0}, {"vertices": [1, 2], "curve": 1, "tolerance": 1e-9},
            {"vertices": [3, 2], "curve": 2}, {"vertices": [3, 0], "curve": 3, "domain": [0, 1]})";
    if (hole)
        g +=
            R"(, {"vertices": [4, 5], "curve": 4}, {"vertices": [5, 6], "curve": 5}, {"vertices": [6, 7], "curve": 6}, {"vertices": [7, 4], "curve": 7})";
    g += R"(],
  "faces": [{"surface": 0, "reversed": false, "loops": [{"type": "outer", "trims": [
    {"edge": 0, "curve": 0}, {"edge": 1, "curve": 1, "tolerance": [1e-9, 1e-9]}, {"edge": 2, "reversed": true, "curve": 2},
    {"edge": 3, "curve": 3}]})";
    if (hole)
        g += R"(, {"type": "inner", "trims": [{"edge": 4, "curve": 4}, {"edge": 5, "curve": 5}, {"edge": 6, "curve": 6},
    {"edge": 7, "curve": 7}]})";
    g += "]}]}";
    return g;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string ObjectOf(const std::string& geometry) {
    std::string o = "{\"id\": \"b\", \"geometry\": ";
    o += geometry;
    o += "}";
    return Scene(o);
}

TEST(SceneReader, BuildsAListedBrep) {
    for (bool hole : {false, true}) {
        SCOPED_TRACE(hole ? "with a hole" : "square");
        kamhost::Scene scene;
        std::string error;
        ASSERT_TRUE(kamhost::ReadScene(ObjectOf(ListedSquare(hole)), "s.json", scene, error)) << error;
        const ON_Brep* brep = ON_Brep::Cast(scene.objects[0].geometry.get());
        ASSERT_NE(brep, nullptr);
        EXPECT_TRUE(brep->IsValid());
        const int n = hole ? 8 : 4;
        EXPECT_EQ(brep->m_F.Count(), 1);
        EXPECT_EQ(brep->m_L.Count(), hole ? 2 : 1);
        EXPECT_EQ(brep->m_V.Count(), n);
        EXPECT_EQ(brep->m_E.Count(), n);
        ASSERT_EQ(brep->m_T.Count(), n);
        EXPECT_EQ(brep->m_V[2].m_tolerance, 1e-9);
        EXPECT_EQ(brep->m_T[1].m_tolerance[1], 1e-9);
        // Iso kinds from the curves: the sides, then lines of constant u and v inside.
        const ON_BrepTrim::ISO iso[8] = {ON_BrepTrim::S_iso, ON_BrepTrim::E_iso, ON_BrepTrim::N_iso,
                                         ON_BrepTrim::W_iso, ON_BrepTrim::x_iso, ON_BrepTrim::y_iso,
                                         ON_BrepTrim::x_iso, ON_BrepTrim::y_iso};
        for (int i = 0; i < n; ++i) {
            const ON_BrepTrim& t = brep->m_T[i];
            EXPECT_EQ(t.m_iso, iso[i]) << i;
            EXPECT_EQ(t.m_type, ON_BrepTrim::boundary) << i;
            EXPECT_EQ(t.m_bRev3d, i == 2) << i;
            // Each trim on the surface runs along its edge, in the edge's direction or against it.
            const ON_BrepEdge* e = t.Edge();
            ASSERT_NE(e, nullptr);
            for (int k = 0; k <= 20; ++k) {
                const ON_3dPoint uv = t.PointAt(t.Domain().ParameterAt(k / 20.0));
                const ON_3dPoint on = brep->m_S[0]->PointAt(uv.x, uv.y);
                double c = 0.0;
                ASSERT_TRUE(e->GetClosestPoint(on, &c));
                EXPECT_LT(e->PointAt(c).DistanceTo(on), 1e-12);
            }
            const ON_3dPoint start = brep->m_S[0]->PointAt(t.PointAtStart().x, t.PointAtStart().y);
            EXPECT_LT(start.DistanceTo(t.m_bRev3d ? e->PointAtEnd() : e->PointAtStart()), 1e-15) << i;
        }
        if (hole) {
            EXPECT_EQ(brep->m_L[1].m_type, ON_BrepLoop::inner);
        }
    }
}

TEST(SceneReader, RefusesListedBrepsBrokenOneWay) {
    const std::string good = ListedSquare(true);
    struct Case {
        const char* name;
        std::string geometry;
        const char* message;  // after "s.json:4: objects[0].geometry"
    };
    const Case cases[] = {
        {"trims that do not chain", Replaced(good, "[[1, 0], [1, 1]]", "[[1, 0.5], [1, 1]]"),
         ": faces[0].loops[0]: trims 0 and 1 do not chain (a gap of 0.5"},
        {"an inner loop that does not close",
         Replaced(good, "[[0.25, 0.75], [0.75, 0.75]]", "[[0.25, 0.75], [0.7, 0.75]]"),
         ": faces[0].loops[1]: trims 1 and 2 do not chain"},
        {"two outer loops", Replaced(good, "\"inner\"", "\"outer\""), ": the brep is not valid"},
        {"a vertex off its edge", Replaced(good, "{\"point\": [1, 0, 0]}", "{\"point\": [1, 0.1, 0]}"),
         ": the brep is not valid"},
        {"an edge off its trim",
         Replaced(good, "\"line\", \"points\": [[1, 0, 0], [1, 1, 0]]",
                  "\"polyline\", \"points\": [[1, 0, 0], [1.01, 0.5, 0], [1, 1, 0]]"),
         ": the brep is not valid"},
        {"an edge index out of range", Replaced(good, "{\"edge\": 3,", "{\"edge\": 8,"),
         ".faces[0].loops[0].trims[3].edge must lie in 0..7"},
        {"a vertex index out of range", Replaced(good, "[7, 4]", "[7, 9]"), ".edges[7].vertices[1] must lie in 0..7"},
        {"a curve index out of range", Replaced(good, "{\"edge\": 7, \"curve\": 7}", "{\"edge\": 7, \"curve\": 8}"),
         ".faces[0].loops[1].trims[3].curve must lie in 0..7"},
        {"a surface index out of range", Replaced(good, "\"surface\": 0", "\"surface\": 1"),
         ".faces[0].surface must lie in 0..0"},
        {"an edge no trim uses", Replaced(good, "{\"edge\": 3, \"curve\": 3}", "{\"edge\": 0, \"curve\": 3}"),
         ".edges[3]: no trim uses it"},
        {"a loop of zero trims",
         Replaced(good, "{\"type\": \"inner\", \"trims\": [",
                  "{\"type\": \"inner\", \"trims\": []}, {\"type\": \"inner\", \"trims\": ["),
         ".faces[0].loops[1].trims must be a non-empty array"},
        {"a trim curve in space", Replaced(good, "[[0, 0], [1, 0]]", "[[0, 0, 0], [1, 0, 0]]"),
         ".curves2d[0].points[0] must be [u, v]"},
        {"a 2D mesh", Replaced(good, "\"curves2d\": [", "\"curves2d\": [{\"type\": \"mesh\"}, "),
         ".curves2d[0]: a 2D curve is a line"},
        {"an edge domain beyond its curve", Replaced(good, "\"domain\": [0, 1]", "\"domain\": [0, 2]"),
         ".edges[3].domain must be an increasing part"},
        {"a curve for a surface",
         Replaced(good, "\"surfaces\": [", "\"surfaces\": [{\"type\": \"line\", \"points\": [[0, 0, 0], [1, 0, 0]]}, "),
         ".surfaces[0] must be a surface"},
        {"a trim of an edge and a vertex", Replaced(good, "{\"edge\": 0,", "{\"edge\": 0, \"vertex\": 0,"),
         ".faces[0].loops[0].trims[0] names an \"edge\""},
        {"a loop of another kind", Replaced(good, "\"inner\"", "\"hole\""),
         ".faces[0].loops[1].type must be \"outer\" or \"inner\""},
        {"a misspelt member", Replaced(good, "\"reversed\": true", "\"reverse\": true"),
         ".faces[0].loops[0].trims[2]: unknown member \"reverse\""},
        {"both forms", Replaced(good, "\"surfaces\"", "\"from_surface\": {}, \"surfaces\""),
         ": a brep is either \"from_surface\" or listed"},
        {"a negative tolerance", Replaced(good, "\"tolerance\": 1e-9}", "\"tolerance\": -1}"),
         ".vertices[2].tolerance must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kamhost::Scene scene;
        std::string error;
        EXPECT_FALSE(kamhost::ReadScene(ObjectOf(c.geometry), "s.json", scene, error));
        EXPECT_EQ(error.rfind(std::string("s.json:4: objects[0].geometry") + c.message, 0), 0u) << error;
        EXPECT_TRUE(scene.objects.empty());
    }
}

TEST(SceneReader, TakesLineEndsAndAByteOrderMarkAlike) {
    const std::string lf = Scene(Join({kArc, ",\n", kPatch}));
    std::string cr = lf, crlf;
    for (char& c : cr) c = c == '\n' ? '\r' : c;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, cr, crlf, "\xEF\xBB\xBF" + lf}) {
        kamhost::Scene scene;
        std::string error;
        ASSERT_TRUE(kamhost::ReadScene(text, "s.json", scene, error)) << error;
        ASSERT_EQ(scene.objects.size(), 2u);
        EXPECT_EQ(scene.objects[1].line, 6) << "the arc takes lines 4 and 5";
        EXPECT_EQ(scene.layers[0].line, 2);
    }
}

TEST(SceneReader, NullToleranceLeavesItUnset) {
    kamhost::Scene scene;
    std::string error;
    ASSERT_TRUE(kamhost::ReadScene("{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": null, \"objects\": []}",
                                   "s.json", scene, error))
        << error;
    EXPECT_FALSE(scene.has_tolerance);
}

// The document member: notes, their visibility and the creator's name, read as UTF-8; wrong kinds,
// unknown members and U+0000 refused, leaving nothing read.
TEST(SceneReader, ReadsTheDocumentTextsAndRefusesWrongOnes) {
    const std::string head = "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [], \"document\": ";
    kamhost::Scene scene;
    std::string error;
    ASSERT_TRUE(kamhost::ReadScene(head + "{\"notes\": \"line one\\nzw\u00f6lf \u20ac\", \"notes_visible\": true, "
                                          "\"created_by\": \"An Author\"}}",
                                   "s.json", scene, error))
        << error;
    EXPECT_EQ(scene.notes, "line one\nzw\xC3\xB6lf \xE2\x82\xAC");
    EXPECT_TRUE(scene.notes_visible);
    EXPECT_EQ(scene.created_by, "An Author");
    kamhost::Scene plain;
    ASSERT_TRUE(kamhost::ReadScene(head + "{}}", "s.json", plain, error)) << error;
    EXPECT_TRUE(plain.notes.empty() && plain.created_by.empty() && !plain.notes_visible);
    const std::pair<const char*, const char*> refused[] = {
        {"[]", "s.json:1: \"document\" must be an object"},
        {"{\"notes\": 3}", "s.json:1: document.notes must be a text"},
        {"{\"created_by\": null}", "s.json:1: document.created_by must be a text"},
        {"{\"notes_visible\": 1}", "s.json:1: document.notes_visible must be true or false"},
        {"{\"title\": \"t\"}", "s.json:1: document: unknown member \"title\""},
        {"{\"notes\": \"a\\u0000b\"}", "s.json:1: document.notes holds the character U+0000"},
    };
    for (const auto& [document, message] : refused) {
        SCOPED_TRACE(document);
        kamhost::Scene stale;
        stale.notes = "stale";
        EXPECT_FALSE(kamhost::ReadScene(head + document + "}", "s.json", stale, error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_TRUE(stale.notes.empty()) << "nothing half-read";
    }
}

}  // namespace
