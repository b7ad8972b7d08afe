// @dump geometry read back by the scene reader: every kind evaluates as the document's object did at
// 200 parameters (rational and trimmed cases included); results without a scene id are named new1,
// new2, ... and keep their names through replacement and undo; bad names and files are script errors.
#include "platform/rhino/host/geometry_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/host/scene_reader.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unit square with a square hole; the hole's last trim is a rational quadratic.
const char* const kTrimmedScene =
    R"({"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": [{"id": "sq", "geometry":
{"type": "brep",
  "surfaces": [{"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
                "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 0]]]}],
  "curves3d": [{"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}, {"type": "line", "points": [[1, 0, 0], [1, 1, 0]]},
               {"type": "line", "points": [[0, 1, 0], [1, 1, 0]]}, {"type": "line", "points": [[0, 1, 0], [0, 0, 0]]},
               {"type": "line", "points": [[0.25, 0.25, 0], [0.25, 0.75, 0]]},
               {"type": "line", "points": [[0.25, 0.75, 0], [0.75, 0.75, 0]]},
               {"type": "polyline", "points": [[0.75, 0.75, 0], [0.75, 0.5, 0], [0.75, 0.25, 0]]},
               {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], "points": [[0.75, 0.25, 0], [0.5, 0.25, 0], [0.25, 0.25, 0]]}],
  "curves2d": [{"type": "line", "points": [[0, 0], [1, 0]]}, {"type": "line", "points": [[1, 0], [1, 1]]},
               {"type": "line", "points": [[1, 1], [0, 1]]}, {"type": "line", "points": [[0, 1], [0, 0]]},
               {"type": "line", "points": [[0.25, 0.25], [0.25, 0.75]]}, {"type": "line", "points": [[0.25, 0.75], [0.75, 0.75]]},
               {"type": "polyline", "points": [[0.75, 0.75], [0.75, 0.5], [0.75, 0.25]]},
               {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], "points": [[0.75, 0.25], [0.5, 0.25, 2], [0.25, 0.25]]}],
  "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0]}, {"point": [1, 1, 0], "tolerance": 1e-9}, {"point": [0, 1, 0]},
               {"point": [0.25, 0.25, 0]}, {"point": [0.25, 0.75, 0]}, {"point": [0.75, 0.75, 0]}, {"point": [0.75, 0.25, 0]}],
  "edges": [{"vertices": [0, 1], "curve": 0}, {"vertices": [1, 2], "curve": 1, "tolerance": 1e-9},
            {"vertices": [3, 2], "curve": 2}, {"vertices": [3, 0], "curve": 3}, {"vertices": [4, 5], "curve": 4},
            {"vertices": [5, 6], "curve": 5}, {"vertices": [6, 7], "curve": 6}, {"vertices": [7, 4], "curve": 7}],
  "faces": [{"surface": 0, "loops": [{"type": "outer", "trims": [
    {"edge": 0, "curve": 0}, {"edge": 1, "curve": 1}, {"edge": 2, "reversed": true, "curve": 2}, {"edge": 3, "curve": 3}]},
    {"type": "inner", "trims": [{"edge": 4, "curve": 4}, {"edge": 5, "curve": 5}, {"edge": 6, "curve": 6}, {"edge": 7, "curve": 7}]}]}]}}]}
)";

// A rational quadratic quarter circle of radius 2 followed by a polynomial span: weights kept.
ON_NurbsCurve RationalCurve() {
    ON_NurbsCurve c(3, true, 3, 4);
    const double k[] = {0, 0, 1, 2, 2};
    for (int i = 0; i < 5; ++i) (void)c.SetKnot(i, k[i]);
    const double w = std::sqrt(0.5);
    (void)c.SetCV(0, ON_4dPoint(2, 0, 0, 1));
    (void)c.SetCV(1, ON_4dPoint(2 * w, 2 * w, 0.3 * w, w));
    (void)c.SetCV(2, ON_4dPoint(0, 2, 1, 1));
    (void)c.SetCV(3, ON_4dPoint(-1, 3, 0, 1));
    return c;
}

// A bicubic-by-quadratic rational patch over [0, 2] x [-1, 1] with an interior u knot.
ON_NurbsSurface RationalSurface() {
    ON_NurbsSurface s(3, true, 4, 3, 5, 3);
    const double ku[] = {0, 0, 0, 1, 2, 2, 2}, kv[] = {-1, -1, 1, 1};
    for (int i = 0; i < 7; ++i) (void)s.SetKnot(0, i, ku[i]);
    for (int i = 0; i < 4; ++i) (void)s.SetKnot(1, i, kv[i]);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) {
            const double w = 1.0 + 0.25 * ((i + j) % 3);
            (void)s.SetCV(i, j, ON_4dPoint(i * w, j * w, std::sin(i + 2.0 * j) * w, w));
        }
    return s;
}

double CurveGap(const ON_Curve& a, const ON_Curve& b) {
    const ON_Interval d = a.Domain();
    EXPECT_LT(std::fabs(d[0] - b.Domain()[0]) + std::fabs(d[1] - b.Domain()[1]), 1e-15);
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double t = d.ParameterAt(i / 199.0);
        ON_3dPoint pa, pb;
        ON_3dVector da, db;
        EXPECT_TRUE(a.Ev1Der(t, pa, da) && b.Ev1Der(t, pb, db));
        worst = std::max({worst, pa.DistanceTo(pb), (da - db).Length()});
    }
    return worst;
}

double SurfaceGap(const ON_Surface& a, const ON_Surface& b) {
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        // A lattice-free walk over the domain: 200 distinct (u, v) pairs.
        const double u = a.Domain(0).ParameterAt(i / 199.0), v = a.Domain(1).ParameterAt(std::fmod(i * 0.618034, 1.0));
        ON_3dPoint pa, pb;
        ON_3dVector ua, va, ub, vb;
        EXPECT_TRUE(a.Ev1Der(u, v, pa, ua, va) && b.Ev1Der(u, v, pb, ub, vb));
        worst = std::max({worst, pa.DistanceTo(pb), (ua - ub).Length(), (va - vb).Length()});
    }
    return worst;
}

double BrepGap(const ON_Brep& a, const ON_Brep& b) {
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(a.m_F.Count(), b.m_F.Count());
    EXPECT_EQ(a.m_T.Count(), b.m_T.Count());
    EXPECT_EQ(a.m_E.Count(), b.m_E.Count());
    EXPECT_EQ(a.m_L.Count(), b.m_L.Count());
    if (a.m_F.Count() != b.m_F.Count() || a.m_T.Count() != b.m_T.Count() || a.m_E.Count() != b.m_E.Count()) return 1e9;
    double worst = 0.0;
    for (int i = 0; i < a.m_F.Count(); ++i) {
        worst = std::max(worst, SurfaceGap(a.m_F[i], b.m_F[i]));
        EXPECT_EQ(a.m_F[i].m_bRev, b.m_F[i].m_bRev);
    }
    for (int i = 0; i < a.m_T.Count(); ++i) {
        worst = std::max(worst, CurveGap(a.m_T[i], b.m_T[i]));
        EXPECT_EQ(a.m_T[i].m_type, b.m_T[i].m_type) << i;
        EXPECT_EQ(a.m_T[i].m_iso, b.m_T[i].m_iso) << i;
        EXPECT_EQ(a.m_T[i].m_bRev3d, b.m_T[i].m_bRev3d) << i;
    }
    for (int i = 0; i < a.m_E.Count(); ++i) {
        worst = std::max(worst, CurveGap(a.m_E[i], b.m_E[i]));
        EXPECT_EQ(a.m_E[i].m_tolerance == ON_UNSET_VALUE, b.m_E[i].m_tolerance == ON_UNSET_VALUE) << i;
    }
    for (int i = 0; i < a.m_L.Count(); ++i) EXPECT_EQ(a.m_L[i].m_type, b.m_L[i].m_type);
    return worst;
}

class DumpSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder.Sub("scene.json")) << kTrimmedScene;
        kamhost::Options options;
        options.run_dir = folder.Sub("run");
        options.echo = false;
        session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(session->Start(), kamhost::kExitOk);
    }
    void TearDown() override { (void)session->Finish(); }
    int Run(const std::string& text) { return session->RunScriptText(text, "t.kam", folder.Path()); }
    CRhinoDoc& Doc() { return *RhinoApp().ActiveDoc(); }
    KAM_TestFolder folder;
    std::unique_ptr<kamhost::Session> session;
};

TEST_F(DumpSession, EveryKindReadsBackAsTheSameGeometry) {
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk) << session->CommandWindow();
    // Results of no scene: new1 ... in the order they are added.
    CRhinoDoc& doc = Doc();
    const ON_NurbsCurve rational = RationalCurve();
    ON_3dPointArray corners;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 2, 0), ON_3dPoint(0, 0, 3)})
        corners.Append(p);
    const ON_PolylineCurve polyline(corners);
    const ON_LineCurve line(ON_3dPoint(1, 2, 3), ON_3dPoint(-4, 5, 6));
    const ON_NurbsSurface surface = RationalSurface();
    ON_Mesh mesh;
    for (const ON_3dPoint& p :
         {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0.5), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 1, 0.25), ON_3dPoint(2, 0, 1)})
        (void)mesh.SetVertex(mesh.VertexCount(), p);
    (void)mesh.SetQuad(0, 0, 1, 2, 3);
    (void)mesh.SetTriangle(1, 1, 4, 2);
    ASSERT_TRUE(mesh.ComputeVertexNormals());
    ON_Extrusion extrusion;
    ASSERT_TRUE(extrusion.Create(rational, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2))));
    ASSERT_TRUE(doc.AddCurveObject(rational));
    ASSERT_TRUE(doc.AddCurveObject(polyline));
    ASSERT_TRUE(doc.AddCurveObject(line));
    ASSERT_TRUE(doc.AddSurfaceObject(surface));
    ASSERT_TRUE(doc.AddMeshObject(mesh));
    ASSERT_TRUE(doc.AddPointObject(ON_3dPoint(0.1, 0.2, 0.3)));
    ASSERT_TRUE(doc.AddExtrusionObject(extrusion));
    ASSERT_EQ(Run("@dump geometry sq new1 new2 new3 new4 new5 new6 new7 out.json\n"), kamhost::kExitOk)
        << session->CommandWindow();

    kamhost::Scene scene;
    std::string error;
    ASSERT_TRUE(kamhost::ReadScene(Slurp(fs::path(folder.Sub("run")) / "out.json"), "out.json", scene, error)) << error;
    ASSERT_EQ(scene.objects.size(), 8u);
    EXPECT_EQ(scene.objects[0].id, "sq");
    EXPECT_EQ(scene.objects[7].id, "new7");
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    const CRhinoObject* sq = it.First();
    ASSERT_TRUE(sq);
    const ON_Brep& listed = *ON_Brep::Cast(sq->Geometry());
    const ON_Geometry* back[8];
    for (int i = 0; i < 8; ++i) back[i] = scene.objects[static_cast<size_t>(i)].geometry.get();
    const ON_Brep* trimmed = ON_Brep::Cast(back[0]);
    ASSERT_TRUE(trimmed);
    EXPECT_LT(BrepGap(listed, *trimmed), 1e-14);
    const ON_Curve* c1 = ON_Curve::Cast(back[1]);
    ASSERT_TRUE(c1);
    EXPECT_TRUE(ON_NurbsCurve::Cast(c1) && ON_NurbsCurve::Cast(c1)->IsRational());
    EXPECT_LT(CurveGap(rational, *c1), 1e-14);
    EXPECT_LT(CurveGap(polyline, *ON_Curve::Cast(back[2])), 1e-14);
    EXPECT_LT(CurveGap(line, *ON_Curve::Cast(back[3])), 1e-14);
    ASSERT_TRUE(ON_Surface::Cast(back[4]));
    EXPECT_LT(SurfaceGap(surface, *ON_Surface::Cast(back[4])), 1e-13);
    const ON_Mesh* m = ON_Mesh::Cast(back[5]);
    ASSERT_TRUE(m && m->HasVertexNormals());
    ASSERT_EQ(m->VertexCount(), mesh.VertexCount());
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        EXPECT_EQ(m->m_V[i].x, mesh.m_V[i].x);
        EXPECT_EQ(m->m_V[i].z, mesh.m_V[i].z);
        EXPECT_EQ(m->m_N[i].x, mesh.m_N[i].x);
        EXPECT_EQ(m->m_N[i].z, mesh.m_N[i].z);
    }
    ASSERT_EQ(m->FaceCount(), 2);
    EXPECT_TRUE(m->m_F[0].IsQuad() && m->m_F[1].IsTriangle());
    EXPECT_EQ(m->m_F[1].vi[1], 4);
    ASSERT_TRUE(ON_Point::Cast(back[6]));
    EXPECT_EQ(ON_Point::Cast(back[6])->point, ON_3dPoint(0.1, 0.2, 0.3));
    std::unique_ptr<ON_Brep> extruded(extrusion.BrepForm());
    ASSERT_TRUE(extruded && ON_Brep::Cast(back[7]));
    EXPECT_LT(BrepGap(*extruded, *ON_Brep::Cast(back[7])), 1e-13);
}

TEST_F(DumpSession, ResultsAreNamedInOrderAndKeepTheirNames) {
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk);
    ON_LineCurve a(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), b(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 1, 0));
    {
        const unsigned int record = Doc().BeginUndoRecord(L"Add");
        ASSERT_TRUE(Doc().AddCurveObject(a));
        ASSERT_TRUE(Doc().AddCurveObject(b));
        ASSERT_TRUE(Doc().EndUndoRecord(record));
    }
    // A move replaces new1: the name follows the replacement; undo and redo bring both back by name.
    EXPECT_EQ(Run("@expect box new2 0,0,0 0,1,0\n@move new1 0,0,2\n@expect box new1 0,0,2 1,0,2\n"
                  "@undo\n@expect box new1 0,0,0 1,0,0\n@undo\n@expect missing new1\n@expect missing new2\n"
                  "@redo\n@expect box new2 0,0,0 0,1,0\n@expect objects 3\n"),
              kamhost::kExitOk)
        << session->CommandWindow();
    ASSERT_EQ(session->Finish(), kamhost::kExitOk);
    const std::string transcript = Slurp(fs::path(folder.Sub("run")) / "transcript.jsonl");
    EXPECT_NE(transcript.find(R"("kind":"name","name":"new1")"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(R"("kind":"name","name":"new2")"), std::string::npos);
    EXPECT_EQ(transcript.find(R"("name":"new3")"), std::string::npos) << "a replacement or undo named anew";
}

TEST_F(DumpSession, RefusesWhatItCannotDump) {
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk);
    fs::create_directories(fs::path(folder.Sub("run")) / "afolder");
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"@dump geometry nothing out.json\n", "no object is called \"nothing\""},
        {"@delete sq\n@dump geometry sq out.json\n", "\"sq\" is deleted"},
        {"@undo\n@dump geometry sq afolder\n", "cannot write"},
        {"@dump geometry sq missing/out.json\n", "cannot write"},
        {"@dump geometry out.json\n", "@dump geometry O... F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), kamhost::kExitScriptError) << c.script;
        EXPECT_NE(session->CommandWindow().find(c.message), std::string::npos) << c.script << session->CommandWindow();
    }
}

TEST(GeometryDump, ANotFiniteControlPointIsWrittenNullAndRefusedOnReading) {
    ON_NurbsCurve c = RationalCurve();
    (void)c.SetCV(2, ON_4dPoint(std::numeric_limits<double>::quiet_NaN(), 2, 1, 1));
    std::string text, why;
    ASSERT_TRUE(kamhost::GeometrySceneText({{"bad", &c}}, 0.01, text, why));
    EXPECT_NE(text.find("null"), std::string::npos) << text;
    kamhost::Scene scene;
    EXPECT_FALSE(kamhost::ReadScene(text, "bad.json", scene, why));
}

}  // namespace

namespace {

TEST_F(DumpSession, UndoRecordNamesSurviveUndoAndRedo) {
    ASSERT_EQ(Run("@open scene.json\n@move sq 0,0,1\n"), kamhost::kExitOk) << session->CommandWindow();
    {
        const unsigned int record = Doc().BeginUndoRecordEx(L"TQModeling");
        ASSERT_NE(record, 0u);
        ASSERT_TRUE(Doc().AddPointObject(ON_3dPoint(1, 2, 3)));
        ASSERT_TRUE(Doc().EndUndoRecord(record));
    }
    EXPECT_EQ(Run("@expect undo \"TQModeling\"\n@undo\n@expect redo \"TQModeling\"\n@expect undo \"Move\"\n@undo\n"
                  "@expect undo no\n@redo\n@redo\n@expect undo \"TQModeling\"\n@dump doc d.json\n"),
              kamhost::kExitOk)
        << session->CommandWindow();
    const std::string doc = Slurp(fs::path(folder.Sub("run")) / "d.json");
    EXPECT_NE(doc.find("\"undo_record\": \"TQModeling\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("\"redo_record\": null"), std::string::npos) << doc;
    // A wrong name fails the expectation; with no record it is reported as such.
    EXPECT_EQ(Run("@expect undo \"Move\"\n"), kamhost::kExitFault);
    EXPECT_NE(session->CommandWindow().find("found \"TQModeling\""), std::string::npos);
    EXPECT_EQ(Run("@expect redo \"Move\"\n"), kamhost::kExitFault);
    EXPECT_NE(session->CommandWindow().find("found no record"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DumpSession, NamedConstructionPlanesAreDeletedByIndexAndByName) {
    CRhinoDocProperties& p = Doc().Properties();
    for (const wchar_t* name : {L"Front wall", L"Roof", L"Floor"}) {
        ON_3dmConstructionPlane c;
        c.m_name = name;
        ASSERT_GE(p.AddNamedConstructionPlane(c), 0);
    }
    EXPECT_EQ(p.FindNamedConstructionPlane(L"roof"), 1);
    EXPECT_FALSE(p.DeleteNamedConstructionPlane(3));
    EXPECT_FALSE(p.DeleteNamedConstructionPlane(-1));
    ASSERT_TRUE(p.DeleteNamedConstructionPlane(0));
    EXPECT_EQ(p.NamedConstructionPlaneCount(), 2);
    EXPECT_EQ(p.FindNamedConstructionPlane(L"Floor"), 1);
    EXPECT_EQ(Run("@expect cplane Roof\n@cplane delete ROOF\n@expect cplane Floor\n"), kamhost::kExitOk)
        << session->CommandWindow();
    EXPECT_EQ(p.NamedConstructionPlaneCount(), 1);
    EXPECT_EQ(Run("@expect cplane Roof\n"), kamhost::kExitFault);
    EXPECT_EQ(Run("@cplane delete Roof\n"), kamhost::kExitScriptError);
    EXPECT_NE(session->CommandWindow().find("no construction plane called \"Roof\""), std::string::npos);
    EXPECT_EQ(Run("@cplane remove Floor\n"), kamhost::kExitScriptError);
    EXPECT_EQ(p.NamedConstructionPlaneCount(), 1);
}

}  // namespace

namespace {

// The document texts a scene sets, and the title the host keeps: empty for the new document, the
// opened file's name after; a scene without them leaves the next document's empty.
TEST_F(DumpSession, AScenesDocumentTextsAndTheFileNameReachTheDocument) {
    EXPECT_STREQ(Doc().GetTitle().Array(), L"");
    std::ofstream(folder.Sub("caf\xC3\xA9 model.json"))
        << "{\"format\": \"kamscene\", \"version\": 1, \"objects\": [], \"document\": {\"notes\": \"first\\nsecond "
           "\\u20ac\", \"notes_visible\": true, \"created_by\": \"A. Maker\"}}";
    ASSERT_EQ(Run("@open \"caf\xC3\xA9 model.json\"\n"), kamhost::kExitOk) << session->CommandWindow();
    EXPECT_STREQ(Doc().GetTitle().Array(), L"caf\u00e9 model.json");
    EXPECT_STREQ(Doc().Properties().Notes().m_notes.Array(), L"first\nsecond \u20ac");
    EXPECT_TRUE(Doc().Properties().Notes().m_bVisible);
    EXPECT_STREQ(Doc().Properties().RevisionHistory().m_sCreatedBy.Array(), L"A. Maker");
    ASSERT_EQ(Run("@open scene.json\n"), kamhost::kExitOk) << session->CommandWindow();
    EXPECT_STREQ(Doc().GetTitle().Array(), L"scene.json");
    EXPECT_STREQ(Doc().Properties().Notes().m_notes.Array(), L"");
    EXPECT_FALSE(Doc().Properties().Notes().m_bVisible);
    EXPECT_STREQ(Doc().Properties().RevisionHistory().m_sCreatedBy.Array(), L"");
}

}  // namespace
