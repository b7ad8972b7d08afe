// Objects of every geometry kind through the engine's adds and replacements: a scene's objects, the
// same objects moved, and the scene's objects saved to .k3dm and opened again each keep their object
// class, and each box is the scene's own, shifted by the move.
#include "platform/rhino/host/document_objects.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Dumped {
    std::string object_class;
    std::array<double, 6> box{};
};

// The dumped objects by name.
std::map<std::string, Dumped> ReadDump(const fs::path& file) {
    std::map<std::string, Dumped> out;
    const KAM_TestDump doc = KAM_TestDump::Parse(KAM_TestFolder::ReadBytes(file.string()).value_or(""));
    for (const KAM_TestDump& o : doc.at("objects")) {
        Dumped d;
        d.object_class = o.at("class").get<std::string>();
        for (int corner = 0; corner < 2; ++corner)
            for (int k = 0; k < 3; ++k) d.box[size_t(3 * corner + k)] = o.at("box").at(corner).at(k).get<double>();
        out[o.at("name").get<std::string>()] = d;
    }
    return out;
}

// The kinds in an order that would catch a surface asked before an extrusion, a curve taken for a
// point and so on: each name with the object class its geometry must get.
struct Kind {
    const char* name;
    const char* geometry;
    const char* object_class;
};
const Kind kKinds[] = {
    {"p", R"({"type": "point", "point": [1.5, 1.5, 3]})", "CRhinoPointObject"},
    {"c", R"({"type": "polyline", "points": [[0, 5, 0], [1, 6, 0], [2, 5, 0]]})", "CRhinoCurveObject"},
    {"s", R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
              "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 1]]]})",
     "CRhinoSurfaceObject"},
    {"m", R"({"type": "mesh", "vertices": [[6, 0, 0], [7, 0, 0], [7, 1, 0], [6, 1, 0]], "faces": [[0, 1, 2, 3]]})",
     "CRhinoMeshObject"},
    {"b", R"({"type": "brep", "from_surface": {"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
              "points": [[[2, 0, 0], [2, 1, 0]], [[3, 0, 0], [3, 1, 2]]]}})",
     "CRhinoBrepObject"},
    {"e", R"({"type": "extrusion", "caps": true, "path": [[0, 0, 0], [0, 0, 2]],
              "profile": {"type": "polyline", "points": [[3, 0, 0], [4, 0, 0], [4, 1, 0], [3, 1, 0], [3, 0, 0]]}})",
     "CRhinoExtrusionObject"},
};

// Runs the script after opening a scene of every kind, then reads the two dumps it names: the one
// right after the scene opened and the one it wrote last.
void RunOnEveryKind(const std::string& steps, const std::string& last_dump, std::map<std::string, Dumped>& added,
                    std::map<std::string, Dumped>& last) {
    KAM_TestFolder folder;
    const fs::path scene = fs::path(folder.Sub("kinds.json"));
    {
        std::ofstream out(scene);
        out << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [\n";
        for (size_t i = 0; i < std::size(kKinds); ++i)
            out << (i ? ",\n" : "") << "{\"id\": \"" << kKinds[i].name << "\", \"geometry\": " << kKinds[i].geometry
                << "}";
        out << "]}\n";
    }
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    kamhost::Session session(options);
    ASSERT_EQ(session.Start(), kamhost::kExitOk);
    const std::string script = "@open " + scene.string() + "\n@dump doc added.json\n" + steps;
    ASSERT_EQ(session.RunScriptText(script, "t.kam", folder.Sub("run")), kamhost::kExitOk) << session.CommandWindow();
    EXPECT_EQ(session.Finish(), kamhost::kExitOk);
    added = ReadDump(fs::path(options.run_dir) / "added.json");
    last = ReadDump(fs::path(options.run_dir) / last_dump);
    ASSERT_EQ(added.size(), std::size(kKinds));
    ASSERT_EQ(last.size(), std::size(kKinds));
}

TEST(DocumentObjects, EveryKindKeepsItsClassThroughAnAddAndAMove) {
    std::map<std::string, Dumped> added, moved;
    ASSERT_NO_FATAL_FAILURE(
        RunOnEveryKind("@move p c s m b e 0.5,-2,1\n@dump doc moved.json\n", "moved.json", added, moved));
    const double shift[3] = {0.5, -2.0, 1.0};
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(added.at(k.name).object_class, k.object_class);
        EXPECT_EQ(moved.at(k.name).object_class, k.object_class);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(moved.at(k.name).box[i], added.at(k.name).box[i] + shift[i % 3], 1e-12) << "corner value " << i;
    }
}

TEST(DocumentObjects, EveryKindKeepsItsClassThroughASaveAndAnOpen) {
    std::map<std::string, Dumped> added, opened;
    ASSERT_NO_FATAL_FAILURE(
        RunOnEveryKind("@save kinds.k3dm\n@open kinds.k3dm\n@dump doc opened.json\n", "opened.json", added, opened));
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(opened.at(k.name).object_class, k.object_class);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(opened.at(k.name).box[i], added.at(k.name).box[i]) << "corner value " << i;
    }
}

}  // namespace
