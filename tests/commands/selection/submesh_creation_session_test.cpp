// The Submesh Creation command in the host with the main plug-in, on a triangulated cylinder band of
// 36 columns 10 degrees apart (3 rows, 216 triangles, outward vertex normals): each mode's result
// meshes are read back from `@dump geometry` and measured by the test: the faces of complement and
// region partition the band's exactly, the region is the test's own region of the picked face, the
// complement keeps the band's normals; dialog states from `@dump dialog`.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/opennurbs/on_mesh.h"
#include "platform/rhino/host/session.h"
#include "tests/commands/selection/mesh_fixtures.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace region_fixtures;

const std::string kScripts = std::string(KAM_SOURCE_DIR) + "/tests/commands/selection/scripts";
constexpr double kDegree = kPi / 180.0;

struct HostRun {
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    explicit HostRun(const std::string& runDir) {
        options.run_dir = runDir;
        options.echo = false;
        options.gl = false;
        options.strict = true;
        options.plugins = {KAM_PLYRA_PLUGIN};
        session = std::make_unique<kamhost::Session>(options);
        started = session->Start();
    }
    int started = -1;
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", kScripts); }
    int File(const std::string& name) { return session->RunScriptFile(kScripts + "/" + name); }
    KAM_TestDump Read(const std::string& name) const {
        std::ifstream in(fs::path(options.run_dir) / name);
        return KAM_TestDump::Parse(in);
    }
    std::string Window() const { return session->CommandWindow(); }
};

ON_Mesh MeshOf(const KAM_TestDump& geometry) {
    ON_Mesh m;
    const KAM_TestDump& v = geometry["vertices"];
    for (size_t i = 0; i < v.size(); ++i)
        (void)m.SetVertex(static_cast<int>(i),
                          ON_3dPoint(v[i][0].get<double>(), v[i][1].get<double>(), v[i][2].get<double>()));
    const KAM_TestDump& f = geometry["faces"];
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i].size() == 3)
            (void)m.SetTriangle(static_cast<int>(i), f[i][0], f[i][1], f[i][2]);
        else
            (void)m.SetQuad(static_cast<int>(i), f[i][0], f[i][1], f[i][2], f[i][3]);
    }
    if (geometry.contains("normals"))
        for (const KAM_TestDump& n : geometry["normals"])
            m.m_N.Append(ON_3fVector(n[0].get<float>(), n[1].get<float>(), n[2].get<float>()));
    return m;
}

std::map<std::string, ON_Mesh> Meshes(const KAM_TestDump& scene) {
    std::map<std::string, ON_Mesh> out;
    for (const KAM_TestDump& o : scene["objects"])
        if (o["geometry"]["type"] == "mesh") out[o["id"].get<std::string>()] = MeshOf(o["geometry"]);
    return out;
}

using Corners = std::set<std::tuple<float, float, float>>;
std::multiset<Corners> FaceSets(const ON_Mesh& m, const std::set<int>* only = nullptr) {
    std::multiset<Corners> out;
    for (int f = 0; f < m.FaceCount(); ++f) {
        if (only && !only->count(f)) continue;
        Corners c;
        const int n = m.m_F[f].IsTriangle() ? 3 : 4;
        for (int k = 0; k < n; ++k) {
            const ON_3fPoint& p = m.m_V[m.m_F[f].vi[k]];
            c.insert({p.x, p.y, p.z});
        }
        out.insert(c);
    }
    return out;
}

// The band as the scene holds it, and the test's region of the face under a point.
ON_Mesh Band() {
    std::ifstream in(kScripts + "/cylinder_band.json");
    return MeshOf(KAM_TestDump::Parse(in)["objects"][0]["geometry"]);
}

int FaceNear(const ON_Mesh& m, double x, double y, double z) {
    int best = -1;
    double d = 1e300;
    for (int f = 0; f < m.FaceCount(); ++f) {
        double cx = 0, cy = 0, cz = 0;
        for (int k = 0; k < 3; ++k) {
            const Vec c = Corner(m, f, k);
            cx += c.x / 3;
            cy += c.y / 3;
            cz += c.z / 3;
        }
        const double e = (cx - x) * (cx - x) + (cy - y) * (cy - y) + (cz - z) * (cz - z);
        if (e < d) {
            d = e;
            best = f;
        }
    }
    return best;
}

// The widget of that text or key in a dialog dump.
const KAM_TestDump* Find(const KAM_TestDump& w, const std::string& text) {
    if (w.value("text", std::string()) == text || w.value("key", std::string()) == text) return &w;
    if (w.contains("children"))
        for (const KAM_TestDump& c : w["children"])
            if (const KAM_TestDump* f = Find(c, text)) return f;
    return nullptr;
}

const char* kPickBand = R"(@open cylinder_band.json
TQSubmeshCreation
@pick band
@dlg "Submesh Creation" set key:SubmeshCreation_AddAngleTol 15
9.99,0.4,1.5
)";

TEST(SubmeshCreationSession, SplitWritesComplementAndRegionThatPartitionTheMesh) {
    KAM_TestFolder folder;
    HostRun run(folder.Sub("run"));
    ASSERT_EQ(run.started, kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.File("submesh_split.kam"), kamhost::kExitOk) << run.Window();
    const ON_Mesh band = Band();
    auto split = Meshes(run.Read("split.json"));
    ASSERT_EQ(split.size(), 2u);
    const ON_Mesh &complement = split["band"], &region = split["new1"];

    // The region is the test's own: faces reached from the picked face within 15 degrees.
    const int seed = FaceNear(band, 9.99, 0.4, 1.5);
    const std::set<int> expected = ReferenceRegion(band, seed, 15 * kDegree);
    EXPECT_EQ(expected.size(), 18u);
    EXPECT_EQ(FaceSets(region), FaceSets(band, &expected));
    std::set<int> rest;
    for (int f = 0; f < band.FaceCount(); ++f)
        if (!expected.count(f)) rest.insert(f);
    EXPECT_EQ(FaceSets(complement), FaceSets(band, &rest));

    // The complement's normals are the band's at the same vertices: radial, z = 0.
    ASSERT_EQ(complement.m_N.Count(), complement.VertexCount());
    for (int v = 0; v < complement.VertexCount(); ++v) {
        const ON_3fPoint& p = complement.m_V[v];
        const double r = std::hypot(p.x, p.y);
        EXPECT_NEAR(complement.m_N[v].x, p.x / r, 1e-5);
        EXPECT_NEAR(complement.m_N[v].y, p.y / r, 1e-5);
        EXPECT_EQ(complement.m_N[v].z, 0.0f);
    }

    // Undo restores the band whole.
    auto undone = Meshes(run.Read("undone.json"));
    EXPECT_EQ(FaceSets(undone["band"]), FaceSets(band));
}

TEST(SubmeshCreationSession, ModesTrimAddAndBoundary) {
    const ON_Mesh band = Band();
    const std::set<int> region = ReferenceRegion(band, FaceNear(band, 9.99, 0.4, 1.5), 15 * kDegree);
    const struct {
        const char* mode;
        const char* boundary;  // the "Boundary Curve" box
        int objects;
        const char* names;  // the objects dumped (names go on counting through the run)
        bool bandKept;
        bool curve;
    } cases[] = {
        {"Trim Mesh", "off", 1, "band", false, false},
        {"Add new Mesh", "off", 2, "band new1", true, false},
        {"Add new Mesh", "on", 3, "band new2 new3", true, true},
        {"Just Boundary", "off", 2, "band new4", true, true},
    };
    // One host for the cases: the plug-in is loaded once per process (its class records of the
    // openNURBS stand-in do not survive an unload and a second load).
    KAM_TestFolder folder;
    HostRun run(folder.Sub("run"));
    ASSERT_EQ(run.started, kamhost::kExitOk) << run.Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.boundary);
        std::string script = kPickBand;
        if (std::string(c.mode) != "Just Boundary")
            script += std::string("@dlg \"Submesh Creation\" check \"Boundary Curve\" ") + c.boundary + "\n";
        script += std::string("@dlg \"Submesh Creation\" check \"") + c.mode + "\" on\n";
        script += "@dump dialog \"Submesh Creation\" dialog.json\n";
        script += "@dlg \"Submesh Creation\" click \"Ok\"\n";
        script += "@expect objects " + std::to_string(c.objects) + "\n";
        script += std::string("@dump geometry ") + c.names + " out.json\n";
        ASSERT_EQ(run.Script(script), kamhost::kExitOk) << run.Window();

        const KAM_TestDump dialog = run.Read("dialog.json");
        const KAM_TestDump* check = Find(dialog, "Boundary Curve");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ((*check)["enabled"].get<bool>(), std::string(c.mode) != "Just Boundary");

        const KAM_TestDump scene = run.Read("out.json");
        auto meshes = Meshes(scene);
        if (c.bandKept) {
            EXPECT_EQ(FaceSets(meshes["band"]), FaceSets(band));
        }
        const ON_Mesh& result = c.bandKept ? meshes[std::string(c.names).substr(5, 4)] : meshes["band"];
        if (std::string(c.mode) != "Just Boundary") EXPECT_EQ(FaceSets(result), FaceSets(band, &region));
        if (!c.curve) continue;
        // The region's outline: two vertical sides of 3 edges and two chains of 3 edges round the
        // band, every point a corner of the region's border.
        const KAM_TestDump* curve = nullptr;
        for (const KAM_TestDump& o : scene["objects"])
            if (o["geometry"]["type"] != "mesh") curve = &o["geometry"];
        ASSERT_NE(curve, nullptr);
        const KAM_TestDump& points = (*curve)["points"];
        ASSERT_EQ(points.size(), 13u);
        EXPECT_EQ(points.front(), points.back());
        for (const KAM_TestDump& p : points) {
            const double angle = std::atan2(p[1].get<double>(), p[0].get<double>()) / kDegree;
            const double z = p[2].get<double>();
            EXPECT_TRUE(std::abs(angle + 10) < 1e-3 || std::abs(angle - 20) < 1e-3 || z == 0 || z == 3)
                << "point off the outline at " << angle << " degrees, z " << z;
        }
    }
}

TEST(SubmeshCreationSession, EnableRulesSettingsOfTheNextRunAndUndoInsideTheRun) {
    KAM_TestFolder folder;
    HostRun run(folder.Sub("run"));
    ASSERT_EQ(run.started, kamhost::kExitOk) << run.Window();
    // Before a mesh is picked "Mesh Point" is disabled; Reduce switches the two tolerances over.
    ASSERT_EQ(run.Script(R"(@open cylinder_band.json
TQSubmeshCreation
@dump dialog "Submesh Creation" start.json
@pick band
@dlg "Submesh Creation" check "Reduce" on
@dump dialog "Submesh Creation" reduce.json
@dlg "Submesh Creation" check "Add" on
@dlg "Submesh Creation" set key:SubmeshCreation_AddAngleTol 15
9.99,0.4,1.5
-9.99,0.4,1.5
@dump dialog "Submesh Creation" picked.json
)"),
              kamhost::kExitOk)
        << run.Window();
    const KAM_TestDump start = run.Read("start.json"), reduce = run.Read("reduce.json"),
                       picked = run.Read("picked.json");
    EXPECT_FALSE((*Find(start, "Mesh Point"))["enabled"].get<bool>());
    EXPECT_TRUE((*Find(reduce, "Mesh Point"))["enabled"].get<bool>());
    EXPECT_FALSE((*Find(reduce, "SubmeshCreation_AddAngleTol"))["enabled"].get<bool>());
    EXPECT_TRUE((*Find(reduce, "SubmeshCreation_ReduceAngleTol"))["enabled"].get<bool>());
    EXPECT_TRUE((*Find(picked, "SubmeshCreation_AddAngleTol"))["enabled"].get<bool>());
    EXPECT_FALSE((*Find(picked, "SubmeshCreation_ReduceAngleTol"))["enabled"].get<bool>());

    // Two picks in Add: 36 faces; Undo steps back to the first pick's 18, which OK writes.
    const KAM_TestDump* undo = nullptr;
    for (const KAM_TestDump& c : picked["children"])
        if (c.value("tip", std::string()) == "Undo") undo = &c;
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE((*undo)["enabled"].get<bool>());
    const std::string undoId = "#" + std::to_string((*undo)["id"].get<int>());
    ASSERT_EQ(run.Script("@dlg \"Submesh Creation\" click " + undoId + R"(
@dlg "Submesh Creation" check "Reduce" on
@dlg "Submesh Creation" check "Split Mesh" on
@dlg "Submesh Creation" click "Ok"
@expect objects 2
@dump geometry band new1 out.json
)"),
              kamhost::kExitOk)
        << run.Window();
    const ON_Mesh band = Band();
    auto meshes = Meshes(run.Read("out.json"));
    const std::set<int> first = ReferenceRegion(band, FaceNear(band, 9.99, 0.4, 1.5), 15 * kDegree);
    EXPECT_EQ(FaceSets(meshes["new1"]), FaceSets(band, &first));

    // The next run shows the stored tolerance and mode; the region mode starts at Add again.
    // Cancelled inside its first get, the run ends before its host command returns: cancel.
    ASSERT_EQ(run.Script(R"(TQSubmeshCreation
@dump dialog "Submesh Creation" next.json
@dlg "Submesh Creation" click "Cancel"
@expect result cancel
)"),
              kamhost::kExitOk)
        << run.Window();
    const KAM_TestDump next = run.Read("next.json");
    EXPECT_EQ((*Find(next, "SubmeshCreation_AddAngleTol"))["text"], "15.0");
    EXPECT_EQ((*Find(next, "Split Mesh"))["checked"], 1);
    EXPECT_EQ((*Find(next, "Add"))["checked"], 1);
    EXPECT_EQ((*Find(next, "Reduce"))["checked"], 0);
}

// Picking the reference mesh again ("Mesh", then the band) empties the point, the region and every
// result list: OK then writes nothing, where the same run without the second pick adds the region.
TEST(SubmeshCreationSession, ASecondReferenceMeshEmptiesTheRegion) {
    KAM_TestFolder folder;
    HostRun run(folder.Sub("run"));
    ASSERT_EQ(run.started, kamhost::kExitOk) << run.Window();
    ASSERT_EQ(run.Script(std::string(kPickBand) + R"(@dlg "Submesh Creation" check "Add new Mesh" on
@dlg "Submesh Creation" click "Mesh"
@pick band
@dlg "Submesh Creation" click "Ok"
@expect objects 1
)"),
              kamhost::kExitOk)
        << run.Window();
}

}  // namespace
