// Scene files: what a valid scene builds (checked on the geometry), and every refusal naming the
// file and line with nothing kept.
#include "platform/rhino/host/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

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
    const std::string text = Scene(Join({kArc, ",\n", kPatch,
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
        const char* message;   // the start of the error, "s.json:LINE: ..."
    };
    const Case cases[] = {
        {"not JSON", "{\"format\": \"kamscene\",\n\"version\": 1,\n  oops}", "s.json:3: not JSON"},
        {"empty", "", "s.json:1: not JSON"},
        {"wrong format", "{\"format\": \"other\", \"version\": 1, \"objects\": []}", "s.json:1: \"format\" must be"},
        {"wrong version", "{\"format\": \"kamscene\", \"version\": 2, \"objects\": []}", "s.json:1: \"version\" must be 1"},
        {"unknown member", "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [], \"extra\": 1}", "s.json:1: unknown member"},
        {"unknown type", Scene("{\"id\": \"a\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
                               "{\"id\": \"b\", \"geometry\": {\"type\": \"blob\"}}"),
         "s.json:5: objects[1].geometry: unknown geometry type \"blob\""},
        {"brep without its surface", Scene("{\"id\": \"b\", \"geometry\": {\"type\": \"brep\"}}"), "s.json:4: objects[0].geometry: missing \"from_surface\""},
        {"brep of a curve", Scene("{\"id\": \"b\", \"geometry\": {\"type\": \"brep\", \"from_surface\": {\"type\": \"line\", \"points\": [[0,0,0],[1,0,0]]}}}"),
         "s.json:4: objects[0].geometry.from_surface must be a surface"},
        {"caps on an open profile", Scene("{\"id\": \"e\", \"geometry\": {\"type\": \"extrusion\", \"profile\": {\"type\": \"line\", \"points\": [[0,0,0],[1,0,0]]},"
                                          " \"path\": [[0,0,0],[0,0,1]], \"caps\": true}}"),
         "s.json:4: objects[0].geometry.caps: the profile is not closed and planar"},
        {"knot count", Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 2, \"knots\": [0, 1],"
                             " \"points\": [[0,0,0],[1,0,0],[2,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: 2 knots where order + count - 2 = 4"},
        {"knots decrease", Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 1, \"knots\": [1, 0],"
                                 " \"points\": [[0,0,0],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry.knots: knots decrease"},
        {"ragged rows", Scene("{\"id\": \"s\", \"geometry\": {\"type\": \"nurbs_surface\", \"degree\": [1,1], \"knots\": [[0,1],[0,1]],"
                              " \"points\": [[[0,0,0],[0,1,0]], [[1,0,0]]]}}"),
         "s.json:4: objects[0].geometry.points[1]: 1 points where row 0 has 2"},
        {"overflowing number", Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0, 1e999, 0]}}"),
         "s.json:4: not readable"},
        {"NaN is not JSON", Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0, NaN, 0]}}"), "s.json:4: not JSON"},
        {"weight", Scene("{\"id\": \"c\", \"geometry\": {\"type\": \"nurbs_curve\", \"degree\": 1, \"knots\": [0, 1],"
                         " \"points\": [[0,0,0,-1],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry.points[0]: the weight must be positive"},
        {"face index", Scene("{\"id\": \"m\", \"geometry\": {\"type\": \"mesh\", \"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
                             " \"faces\": [[0,1,3]]}}"),
         "s.json:4: objects[0].geometry.faces[0][2] must lie in 0..2"},
        {"line of no length", Scene("{\"id\": \"l\", \"geometry\": {\"type\": \"line\", \"points\": [[1,0,0],[1,0,0]]}}"),
         "s.json:4: objects[0].geometry: the geometry is not valid"},
        {"degenerate face", Scene("{\"id\": \"m\", \"geometry\": {\"type\": \"mesh\", \"vertices\": [[0,0,0],[1,0,0],[0,1,0]],"
                                  " \"faces\": [[0,1,1]]}}"),
         "s.json:4: objects[0].geometry"},
        {"duplicate id", Scene("{\"id\": \"ok\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}},\n"
                               "{\"id\": \"ok\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:5: objects[1]: the id \"ok\" is used twice"},
        {"unknown layer", Scene("{\"id\": \"p\", \"layer\": \"Z\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0].layer must name a layer"},
        {"bad id", Scene("{\"id\": \"a b\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"), "s.json:4: objects[0]: the id"},
        {"nested instance", Scene("{\"id\": \"i\", \"geometry\": {\"type\": \"instance\", \"parts\": [{\"type\": \"instance\", \"parts\": []}]}}"),
         "s.json:4: objects[0].geometry.parts[0]: instances do not nest"},
        {"negative tolerance", "{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": -1, \"objects\": []}", "s.json:1: \"tolerance\""},
        // What the layer table refuses, refused here with the member and the reason, objects on the
        // layer or not.
        {"layer Default", Layers("{\"name\": \"A\"}, {\"name\": \"default\"}", kOnB),
         "s.json:2: layers[1]: layer \"default\" is the document's first layer \"Default\""},
        {"layer names differing in case", Layers("{\"name\": \"abc\"},\n{\"name\": \"ABC\"}", kOnB),
         "s.json:3: layers[1]: layer \"ABC\" differs from layer \"abc\" only in case"},
        {"layer name twice", Layers("{\"name\": \"B\"}, {\"name\": \"B\"}", kOnB), "s.json:2: layers[1]: layer \"B\" twice"},
        {"layer name with U+0000", Layers("{\"name\": \"B\"}, {\"name\": \"x\\u0000y\"}", kOnB),
         "s.json:2: layers[1].name holds the character U+0000"},
        {"refused layer without objects", Layers("{\"name\": \"Default\"}", "[]"), "s.json:2: layers[0]: layer \"Default\""},
        // Unknown members at every level, by name.
        {"unknown layer member", Layers("{\"name\": \"B\", \"visble\": false}", kOnB), "s.json:2: layers[0]: unknown member \"visble\""},
        {"unknown object member", Scene("{\"id\": \"p\", \"visble\": false, \"geometry\": {\"type\": \"point\", \"point\": [0,0,0]}}"),
         "s.json:4: objects[0]: unknown member \"visble\""},
        {"unknown geometry member", Scene("{\"id\": \"p\", \"geometry\": {\"type\": \"point\", \"point\": [0,0,0], \"colour\": 1}}"),
         "s.json:4: objects[0].geometry: unknown member \"colour\""},
        {"unknown part member", Scene("{\"id\": \"i\", \"geometry\": {\"type\": \"instance\", \"parts\": [{\"type\": \"line\", "
                                      "\"points\": [[0,0,0],[1,0,0]], \"degree\": 1}]}}"),
         "s.json:4: objects[0].geometry.parts[0]: unknown member \"degree\""},
        // Lines counted at CR, LF and CR LF alike; bytes that are not UTF-8 shown escaped.
        {"CR line ends", "{\"format\": \"kamscene\",\r\"version\": 1,\r\n\r  oops}", "s.json:4: not JSON"},
        {"Latin-1 text", "{\"format\": \"kamscene\", \"version\": 1,\n \"layers\": [{\"name\": \"caf\xE9\"}], \"objects\": []}",
         "s.json:2: not JSON"},
        {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), "s.json:1: not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kamhost::Scene scene;
        scene.layers.push_back({"stale", true, 0});
        std::string error;
        EXPECT_FALSE(kamhost::ReadScene(c.text, "s.json", scene, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_TRUE(scene.objects.empty() && scene.layers.empty()) << "nothing half-read";
        EXPECT_EQ(kamhost::FindInvalidUtf8(error), std::string::npos) << "the message is UTF-8";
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
    ASSERT_TRUE(kamhost::ReadScene("{\"format\": \"kamscene\", \"version\": 1, \"tolerance\": null, \"objects\": []}", "s.json",
                                   scene, error))
        << error;
    EXPECT_FALSE(scene.has_tolerance);
}

}  // namespace
