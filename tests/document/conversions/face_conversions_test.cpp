// Faces kernel -> host -> kernel as a table of degenerate kinds: seams, poles, holes and a loop that
// does not close in space. Each brep must pass the host's validity test with its edges within the
// chord tolerance of the trims, and the face read back must classify a dense parameter grid like the
// original, with a brute-force polygon test of the dense trims as third opinion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/base/line.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/helix_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/polygon_runs.h"

namespace {

using face_fixtures::Nurbs;
using face_fixtures::Polyline;
using face_fixtures::Trims;

constexpr double kChord = 0.005;
// The kernel classifies against loop polygons of its own, which leave curved trims by up to a few
// thousandths on these fixtures: points nearer than this are not asked of the brute-force test.
constexpr double kNearLoop = 0.01;

KAM_Surface_ptr KernelSurface(const ON_Surface& host) {
    KAM_Surface_ptr out;
    EXPECT_TRUE(ConvertONSurfaceToSurface(host, out, false));
    return out;
}

// Dense polygons of every loop of the face, in loop direction.
std::vector<std::vector<KAM_Point2d>> LoopPolygons(const KAM_Face& face) {
    std::vector<std::vector<KAM_Point2d>> out;
    for (int i = 0; i < face.LoopCount(); ++i) {
        out.emplace_back();
        for (const KAM_FaceTrim_ptr& t : face.Loop(i)->Trims()) {
            const KAM_NurbsCurve2d_ptr c = t->ToNurbsCurve();
            const KAM_Interval d = c->Domain();
            for (int k = 0; k < 400; ++k) out.back().push_back(c->PointAt(d.ParameterAt(k / 400.0), 1));
        }
    }
    return out;
}

// One dense loop polygon with the boxes of runs of its sides, for the brute-force tests of many
// points: the answers of a walk over every side, by the same formulas.
struct DensePolygon {
    std::vector<KAM_Point2d> p;
    kam_test::PolygonRuns<KAM_Point2d> runs;
    explicit DensePolygon(std::vector<KAM_Point2d> points) : p(std::move(points)), runs({p}) {}

    // Whether q is nearer than reach to a side.
    bool Near(const KAM_Point2d& q, double reach) const {
        bool near = false;
        runs.SidesWithin(q.x, q.y, reach, [&](size_t, size_t i) {
            const KAM_Point2d a = p[i], b = p[(i + 1) % p.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double s = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
            near = near || std::hypot(a.x + s * dx - q.x, a.y + s * dy - q.y) < reach;
        });
        return near;
    }

    // Even-odd, with a ray along +x.
    bool Inside(const KAM_Point2d& q) const {
        bool in = false;
        runs.SidesAcross(q.y, [&](size_t, size_t k) {
            const KAM_Point2d &pi = p[(k + 1) % p.size()], &pj = p[k];
            if ((pi.y > q.y) != (pj.y > q.y) && q.x < (pj.x - pi.x) * (q.y - pi.y) / (pj.y - pi.y) + pi.x) in = !in;
        });
        return in;
    }
};

// Inside the face (on a loop counts as inside) for a 200 x 200 grid over the surface's domain.
std::vector<bool> Classify(const KAM_Face& face) {
    const KAM_Interval du = face.Surface()->Domain(0), dv = face.Surface()->Domain(1);
    KAM_ObjectArray<KAM_Point2d> grid(200 * 200);
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j)
            grid.Append(KAM_Point2d(du.ParameterAt((i + 0.37) / 200.0), dv.ParameterAt((j + 0.61) / 200.0)));
    KAM_Array<int> codes;
    KAM_Array<unsigned char> flags;
    EXPECT_TRUE(face.ClassifyPoints(grid, codes, flags, 0));
    std::vector<bool> in;
    for (int i = 0; i < grid.GetCount(); ++i) in.push_back(codes[i] < 0);
    return in;
}

struct Case {
    const char* name;
    KAM_Face_ptr face;
    bool valid;
    int edges, boundary, seam, singular;
    std::vector<ON_Surface::ISO> singular_isos;
};

std::vector<Case> Cases() {
    std::vector<Case> out;
    {
        // The natural boundary of a closed surface: both u sides run along the seam between the same
        // corners, in opposite directions.
        const auto cyl = on_test::Cylinder(2.0, 3.0);
        out.push_back(
            {"closed surface", KAM_Face_ptr::Adopt(new KAM_Face(KernelSurface(*cyl), 1e-6)), true, 3, 3, 1, 0, {}});
    }
    {
        // A sphere's natural boundary: the v sides collapse to the poles.
        const auto sphere = on_test::Sphere(2.0);
        out.push_back({"poles",
                       KAM_Face_ptr::Adopt(new KAM_Face(KernelSurface(*sphere), 1e-6)),
                       true,
                       1,
                       1,
                       1,
                       2,
                       {ON_Surface::S_iso, ON_Surface::N_iso}});
    }
    {
        std::mt19937 rng(40185);
        const auto s = on_test::RandomBicubic(rng, 3, 0.5);  // [0, 3]^2
        KAM_Face_ptr face = KAM_Face_ptr::Adopt(new KAM_Face(KernelSurface(*s), 1e-6));
        EXPECT_TRUE(face->AddOuterLoop(Trims(
            {KAM_Curve2d_ptr(Nurbs(3, {{0.2, 0.3}, {1.0, 0.1}, {2.0, 0.5}, {2.8, 0.2}}, 0, 1)),
             Polyline({{2.8, 0.2}, {2.7, 2.8}}), KAM_Curve2d_ptr(Nurbs(2, {{2.7, 2.8}, {1.5, 2.2}, {0.3, 2.9}}, 0, 2)),
             Polyline({{0.3, 2.9}, {0.2, 0.3}})})));
        EXPECT_TRUE(face->AddInnerLoop(Trims({Polyline({{1.0, 1.0}, {1.2, 2.0}}),
                                              KAM_Curve2d_ptr(Nurbs(2, {{1.2, 2.0}, {2.0, 1.6}, {2.1, 1.1}}, 0, 1)),
                                              Polyline({{2.1, 1.1}, {1.0, 1.0}})})));
        out.push_back({"four trims and a hole of three", face, true, 7, 7, 0, 0, {}});
    }
    {
        // A plane 1000 units across whose loop is 5e-5 open in parameters: the kernel face takes that
        // within its tolerance, but in space the gap is 0.05, beyond the host's.
        const auto plane = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1000, 0, 0), ON_3dVector(0, 1000, 0));
        KAM_Face_ptr face = KAM_Face_ptr::Adopt(new KAM_Face(KernelSurface(*plane), 1e-4));
        EXPECT_TRUE(face->AddOuterLoop(Trims({Polyline({{0.1, 0.1}, {0.9, 0.1}}), Polyline({{0.9, 0.1}, {0.5, 0.9}}),
                                              Polyline({{0.5, 0.9 + 5e-5}, {0.1, 0.1}})})));
        out.push_back({"a loop open in space", face, false, 0, 0, 0, 0, {}});
    }
    return out;
}

TEST(FaceConversions, RoundTripsOfDegenerateKinds) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.face && c.face->IsValid());
        ON_Brep brep;
        ASSERT_EQ(ConvertFaceToONBrep(*c.face, brep, FaceEdgeTessellationSettings(kChord)), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(brep.IsValid()) << "the host refuses it";
            continue;
        }
        ASSERT_EQ(brep.m_F.Count(), 1);
        EXPECT_EQ(brep.m_E.Count(), c.edges);
        int count[5] = {0, 0, 0, 0, 0};
        std::vector<ON_Surface::ISO> isos;
        for (int i = 0; i < brep.m_T.Count(); ++i) {
            ++count[brep.m_T[i].m_type];
            if (brep.m_T[i].m_type == ON_BrepTrim::singular) isos.push_back(brep.m_T[i].m_iso);
        }
        EXPECT_EQ(count[ON_BrepTrim::boundary], c.boundary);
        EXPECT_EQ(count[ON_BrepTrim::seam], c.seam);
        EXPECT_EQ(count[ON_BrepTrim::singular], c.singular);
        EXPECT_EQ(isos, c.singular_isos);

        // Edge curves within the chord tolerance of their trims on the surface.
        const ON_Surface& surface = *brep.m_S[0];
        for (int i = 0; i < brep.m_T.Count(); ++i) {
            const ON_BrepTrim& t = brep.m_T[i];
            if (t.m_ei < 0) continue;
            const ON_BrepEdge& e = brep.m_E[t.m_ei];
            for (int k = 0; k <= 50; ++k) {
                const ON_3dPoint uv = t.PointAt(t.Domain().ParameterAt(k / 50.0));
                const ON_3dPoint p = surface.PointAt(uv.x, uv.y);
                double s = 0;
                ASSERT_TRUE(e.GetClosestPoint(p, &s));
                EXPECT_LE(e.PointAt(s).DistanceTo(p), kChord * 1.01) << "trim " << i;
            }
        }

        // Read back: the same classification, and that of the dense loop polygons away from them.
        KAM_Face_ptr back;
        ASSERT_TRUE(ConvertONBrepFaceToFace(brep.m_F[0], back, 1e-6));
        ASSERT_TRUE(back && back->IsValid());
        ASSERT_EQ(back->LoopCount(), c.face->LoopCount());
        for (int i = 0; i < back->LoopCount(); ++i) EXPECT_EQ(back->Loop(i)->TrimCount(), c.face->Loop(i)->TrimCount());
        const std::vector<bool> before = Classify(*c.face), after = Classify(*back);
        std::vector<DensePolygon> polygons;
        for (std::vector<KAM_Point2d>& loop : LoopPolygons(*c.face)) polygons.emplace_back(std::move(loop));
        const KAM_Interval du = c.face->Surface()->Domain(0), dv = c.face->Surface()->Domain(1);
        int disagreements = 0, brute_disagreements = 0;
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 200; ++j) {
                const size_t at = static_cast<size_t>(i) * 200 + static_cast<size_t>(j);
                disagreements += before[at] != after[at];
                const KAM_Point2d q(du.ParameterAt((i + 0.37) / 200.0), dv.ParameterAt((j + 0.61) / 200.0));
                bool in = polygons[0].Inside(q);
                for (size_t l = 1; l < polygons.size(); ++l) in = in && !polygons[l].Inside(q);
                if (in == after[at]) continue;
                bool near = false;
                for (const DensePolygon& polygon : polygons) near = near || polygon.Near(q, kNearLoop);
                brute_disagreements += !near;
            }
        EXPECT_EQ(disagreements, 0);
        EXPECT_EQ(brute_disagreements, 0);
    }
}

TEST(FaceConversions, WithoutADocumentEdgesTakeTheDefaultChordTolerance) {
    const std::vector<Case> cases = Cases();
    const Case& holed = cases[2];
    ON_Brep by_document, by_settings;
    ASSERT_TRUE(ConvertFaceToONBrep(*holed.face, by_document));
    ASSERT_TRUE(ConvertFaceToONBrep(*holed.face, by_settings, FaceEdgeTessellationSettings(0.005)));
    ASSERT_EQ(by_document.m_C3.Count(), by_settings.m_C3.Count());
    for (int i = 0; i < by_document.m_C3.Count(); ++i)
        EXPECT_EQ(ON_NurbsCurve::Cast(by_document.m_C3[i])->m_cv, ON_NurbsCurve::Cast(by_settings.m_C3[i])->m_cv);
}

TEST(FaceConversions, RefusedKindsLeaveAnEmptyBrep) {
    std::mt19937 rng(2);
    ON_Brep brep;
    // A trim kind without a NURBS form.
    const auto plane = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(4, 0, 0), ON_3dVector(0, 4, 0));
    KAM_Face circle(KernelSurface(*plane), 1e-6);
    ASSERT_TRUE(circle.AddInnerLoop(Trims({KAM_Curve2d_ptr::Adopt(
        new face_fixtures::CircleCurve2d(KAM_Point2d(0.5, 0.5), 0.2, KAM_Interval(0.0, 2 * KAM_PI)))})));
    ASSERT_TRUE(circle.IsValid());
    EXPECT_FALSE(ConvertFaceToONBrep(circle, brep, FaceEdgeTessellationSettings(kChord)));
    EXPECT_EQ(brep.m_F.Count(), 0);
    EXPECT_EQ(brep.m_S.Count(), 0);
    // A helix surface has no host kind.
    KAM_ObjectArray<KAM_Point3d> pts;
    pts.Append(KAM_Point3d(2, 0, 0));
    pts.Append(KAM_Point3d(3, 0, 1));
    const KAM_Surface_ptr helix = KAM_Surface_ptr::Adopt(
        new KAM_HelixSurface(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(pts, KAM_Array<double>())),
                             KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)), 0.5, 0.0, 3.0));
    const KAM_Face on_helix(helix, 1e-6);
    ASSERT_TRUE(on_helix.IsValid());
    EXPECT_FALSE(ConvertFaceToONBrep(on_helix, brep, FaceEdgeTessellationSettings(kChord)));
    EXPECT_EQ(brep.m_S.Count(), 0);
    EXPECT_FALSE(ConvertFaceToONBrep(KAM_Face(), brep, FaceEdgeTessellationSettings(kChord)));
}

TEST(FaceConversions, HostFacesTakeTheirToleranceAndEveryFaceOfABrep) {
    std::mt19937 rng(5);
    std::unique_ptr<ON_Brep> brep(on_test::RandomBicubic(rng, 2, 0.4)->BrepForm());
    ASSERT_TRUE(brep && brep->IsValid());
    struct Tol {
        double asked, got;
    };
    for (const Tol& t : {Tol{-1.0, 1e-6}, Tol{0.5, 0.01}, Tol{0.003, 0.003}}) {
        KAM_Face_ptr face;
        ASSERT_TRUE(ConvertONBrepFaceToFace(brep->m_F[0], face, t.asked));
        EXPECT_EQ(face->Tolerance(), t.got);
        EXPECT_EQ(face->LoopCount(), 1);
        EXPECT_TRUE(face->HasNaturalBoundary());
    }
    KAM_ObjectArray<KAM_Face_ptr> faces;
    ASSERT_TRUE(ConvertONBrepToFaces(*brep, faces, true));
    ASSERT_EQ(faces.GetCount(), 1);
    EXPECT_TRUE(faces[0] && faces[0]->IsValid());
    EXPECT_FALSE(ConvertONBrepToFaces(*brep, faces, false)) << "go on false converts nothing";
    EXPECT_EQ(faces.GetCount(), 1);
    EXPECT_FALSE(faces[0]);
}

}  // namespace
