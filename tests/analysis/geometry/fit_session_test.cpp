// The fit and projection routines in the host, run by the test plug-in's commands beside the main
// plug-in: a surface fitted to an open height-field mesh, measured on a 50 x 50 grid against the
// mesh's exact height after the document was saved and opened again, and undone to the document it
// started from; then a circle projected onto a cylinder, measured against its closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/rhino/host/geometry_dump.h"
#include "platform/rhino/host/scene_reader.h"
#include "platform/rhino/host/session.h"
#include "tests/support/dump_value.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr int kCells = 24;
constexpr double kSize = 4.0;

double Field(double x, double y) {
    const double a = x / 4.0, b = y / 3.0;
    return 1.2 * a * a * (1.5 - a) + 0.9 * b * (1 - b) * (1 + a) + 0.6 * a * b * b * b;
}

// The mesh's height at (x, y): the plane of its triangle (cells split along (i, j)-(i+1, j+1), as
// GridMesh makes them); false outside the square.
bool MeshHeight(const ON_Mesh& mesh, double x, double y, double& z) {
    const double h = kSize / kCells;
    if (x < -1e-9 || y < -1e-9 || x > kSize + 1e-9 || y > kSize + 1e-9) return false;
    const int i = std::min(kCells - 1, std::max(0, int(x / h))), j = std::min(kCells - 1, std::max(0, int(y / h)));
    const double u = x / h - i, v = y / h - j;
    auto Z = [&](int a, int b) { return double(mesh.m_V[b * (kCells + 1) + a].z); };
    const double z00 = Z(i, j), z10 = Z(i + 1, j), z11 = Z(i + 1, j + 1), z01 = Z(i, j + 1);
    z = u >= v ? z00 + u * (z10 - z00) + v * (z11 - z10) : z00 + v * (z01 - z00) + u * (z11 - z01);
    return true;
}

struct FitRun {
    kamhost::Options options;
    std::unique_ptr<kamhost::Session> session;
    std::string folder;
    explicit FitRun(const KAM_TestFolder& f) : folder(f.Path()) {
        options.run_dir = f.Sub("run");
        options.echo = false;
        options.gl = false;
        options.plugins = {KAM_PLYRA_PLUGIN, KAM_FIT_PLUGIN};
    }
    int Start() {
        session = std::make_unique<kamhost::Session>(options);
        return session->Start();
    }
    int Script(const std::string& text) { return session->RunScriptText(text, "t.kam", folder); }
    std::string ReadRun(const std::string& name) const {
        std::ifstream in(fs::path(session->RunFolder()) / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The geometry of the one object of a dumped scene.
    std::unique_ptr<ON_Geometry> DumpedGeometry(const std::string& name) const {
        kamhost::Scene scene;
        std::string error;
        if (!kamhost::ReadScene(ReadRun(name), name, scene, error) || scene.objects.size() != 1) {
            ADD_FAILURE() << name << ": " << error;
            return nullptr;
        }
        return std::move(scene.objects[0].geometry);
    }
};

// The document's objects as `@dump doc` lists them (ids, serials, kinds, names, layers, boxes),
// without the selection, which the command's pick changed and undo leaves.
KAM_TestDump ObjectTable(const std::string& text) {
    KAM_TestDump doc = KAM_TestDump::Parse(text);
    if (!doc.is_object() || !doc.contains("objects")) return KAM_TestDump();
    KAM_TestDump objects = doc["objects"];
    for (KAM_TestDump& o : objects) o.erase("selected");
    return objects;
}

}  // namespace

TEST(FitSession, SurfaceFromAMeshAndCurvesProjectedOntoACylinder) {
    KAM_TestFolder folder;
    const auto mesh = analysis_fixtures::GridMesh(kCells, kSize, Field);
    const double rho = 1.5, r = 2.5, tolerance = 0.01;
    ON_ArcCurve arc(ON_Circle(ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(0, 0, 1)), rho));
    ON_NurbsCurve circle;
    ASSERT_GT(arc.GetNurbForm(circle), 0);
    ON_RevSurface rev;
    const ON_LineCurve profile(ON_3dPoint(-4, 0, -r), ON_3dPoint(4, 0, -r));
    ASSERT_TRUE(rev.Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), ON_Interval(0.0, 2 * kPi)));
    ON_NurbsSurface cylinder;
    ASSERT_GT(rev.GetNurbForm(cylinder), 0);
    std::string scene, why;
    ASSERT_TRUE(kamhost::GeometrySceneText({{"field", mesh.get()}, {"circle", &circle}, {"cylinder", &cylinder}}, 0.001,
                                           scene, why))
        << why;
    std::ofstream(folder.Sub("scene.json")) << scene;

    FitRun run(folder);
    ASSERT_EQ(run.Start(), kamhost::kExitOk) << run.session->CommandWindow();
    // Maximum degree 5, no extrapolation, smoothing 0: one surface in one undo record, saved; then
    // undone in the document the command ran in, whose object table is then the one before the
    // command; the saved surface is measured from the file.
    ASSERT_EQ(run.Script("@open scene.json\n@dump doc before.json\n"
                         "TestSurfaceFromMesh\n@pick field\n5\n0\n0\n@expect result success\n"
                         "@expect objects 4\n@expect undo \"Surface from mesh\"\n@save fitted.k3dm\n"
                         "@undo\n@dump doc undone.json\n@expect objects 3\n"
                         "@open fitted.k3dm\n@dump geometry Fitted surface.json\n"),
              0)
        << run.session->CommandWindow();
    const KAM_TestDump before = ObjectTable(run.ReadRun("before.json")),
                       undone = ObjectTable(run.ReadRun("undone.json"));
    ASSERT_FALSE(before.is_null());
    EXPECT_EQ(before, undone);
    const std::unique_ptr<ON_Geometry> fitted = run.DumpedGeometry("surface.json");
    const ON_Surface* surface = ON_Surface::Cast(fitted.get());
    ASSERT_NE(surface, nullptr);
    double worst = 0.0;
    int outside = 0;
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 50; ++b) {
            const ON_3dPoint p =
                surface->PointAt(surface->Domain(0).ParameterAt(a / 49.0), surface->Domain(1).ParameterAt(b / 49.0));
            double z;
            if (!MeshHeight(*mesh, p.x, p.y, z)) {
                ++outside;
                continue;
            }
            worst = std::max(worst, std::fabs(p.z - z));
        }
    EXPECT_LE(worst, 0.15);
    EXPECT_LE(outside, 50);

    // The circle along -z onto the cylinder (one span up to degree 24 meets the tolerance): every
    // sample on the cylinder within the tolerance and over the circle.
    ASSERT_EQ(run.Script("@open scene.json\nTestProjectCurve\n@pick circle\n@pick cylinder\n0\n0\n24\n10\n"
                         "@expect result success\n@expect printed \"projected curves 1\"\n@save projected.k3dm\n@open "
                         "projected.k3dm\n"
                         "@dump geometry Projected1 projected.json\n"),
              0)
        << run.session->CommandWindow();
    const std::unique_ptr<ON_Geometry> projected = run.DumpedGeometry("projected.json");
    const ON_Curve* curve = ON_Curve::Cast(projected.get());
    ASSERT_NE(curve, nullptr);
    double off_cylinder = 0.0, off_circle = 0.0;
    for (int k = 0; k <= 400; ++k) {
        const ON_3dPoint p = curve->PointAt(curve->Domain().ParameterAt(k / 400.0));
        off_cylinder = std::max(off_cylinder, std::fabs(std::hypot(p.y, p.z) - r));
        off_circle = std::max(off_circle, std::fabs(std::hypot(p.x, p.y) - rho));
    }
    EXPECT_LE(off_cylinder, tolerance);
    EXPECT_LE(off_circle, tolerance);
    EXPECT_EQ(run.session->Finish(), 0) << run.session->CommandWindow();
}
