// Conversions and face queries from several threads on shared read-only sources, as the analyses
// call them: every thread gets the results a single thread gets. Run under ThreadSanitizer to see
// that nothing is written in the shared sources.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/face_queries.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/host_services.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/face.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/support/host_face_fixtures.h"

namespace {

struct Sources {
    ON_NurbsCurve curve;
    ON_PolyCurve chain;
    ON_NurbsSurface surface;
    ON_RevSurface revolution;
    ON_SumSurface sum;
    KAM_Curve3d_ptr kernel_curve;
    KAM_Curve3d_ptr kernel_chain;
    KAM_NurbsSurface kernel_surface;
    KAM_RevolutionSurface kernel_revolution;
    KAM_SumSurface kernel_sum;
    // Curves on surfaces, a trimmed face and its brep.
    std::unique_ptr<ON_CurveOnSurface> on_surface;
    KAM_CurveOnSurface_ptr kernel_on_surface;
    KAM_Face_ptr face;
    ON_Brep brep;
};

// The results of one pass, compared exactly between threads.
struct Results {
    std::vector<double> knots, cvs, surface_cvs, points;
    bool ok = true;
    bool operator==(const Results& o) const = default;
};

Results Pass(const Sources& s) {
    Results r;
    KAM_Curve3d_ptr curve, chain;
    r.ok = r.ok && ConvertONCurveToCurve3d(&s.curve, curve) && ConvertONCurveToCurve3d(&s.chain, chain);
    ON_Curve* host_curve = nullptr;
    ON_Curve* host_chain = nullptr;
    r.ok = r.ok && ConvertCurve3dToONCurve(s.kernel_curve, host_curve) &&
           ConvertCurve3dToONCurve(s.kernel_chain, host_chain);
    std::unique_ptr<ON_Curve> own_curve(host_curve), own_chain(host_chain);
    KAM_NurbsSurface surface;
    ON_NurbsSurface host_surface;
    KAM_RevolutionSurface revolution;
    ON_RevSurface host_revolution;
    KAM_SumSurface sum;
    ON_SumSurface host_sum;
    r.ok = r.ok && ConvertONNurbsSurfaceToNurbsSurface(s.surface, surface) &&
           ConvertNurbsSurfaceToONNurbsSurface(s.kernel_surface, host_surface) &&
           ConvertONRevSurfaceToRevolutionSurface(s.revolution, revolution) &&
           ConvertRevolutionSurfaceToONRevSurface(s.kernel_revolution, host_revolution) &&
           ConvertONSumSurfaceToSumSurface(s.sum, sum) && ConvertSumSurfaceToONSumSurface(s.kernel_sum, host_sum);
    KAM_CurveOnSurface on_surface;
    ON_CurveOnSurface host_on_surface;
    KAM_CurveOnSurface_ptr edge;
    KAM_CurveDerivatives2d neighbours[2];
    ON_Brep brep;
    KAM_Face_ptr face;
    r.ok = r.ok && ConvertONCurveOnSurfaceToCurveOnSurface(*s.on_surface, on_surface) &&
           ConvertCurveOnSurfaceToONCurveOnSurface(*s.kernel_on_surface, host_on_surface) &&
           ConvertONBrepEdgeToCurveOnSurface(s.brep.m_E[0], edge, true) > 0 &&
           GetEdgeAdjacency(s.brep.m_E[0], neighbours) > 0 &&
           ConvertFaceToONBrep(*s.face, brep, FaceEdgeTessellationSettings(0.005)) &&
           ConvertONBrepFaceToFace(s.brep.m_F[0], face, 1e-6);
    if (!r.ok) return r;
    for (int i = 0; i < brep.m_C3.Count(); ++i) {
        const ON_NurbsCurve* n = ON_NurbsCurve::Cast(brep.m_C3[i]);
        if (n) r.cvs.insert(r.cvs.end(), n->m_cv.begin(), n->m_cv.end());
    }
    for (const KAM_CurveDerivatives2d& d : neighbours)
        for (double v : {d.point.x, d.point.y, d.d1.x, d.d1.y, d.d4.x, d.d4.y}) r.points.push_back(v);
    for (int i = 0; i <= 8; ++i) {
        const double f = i / 8.0;
        const KAM_Point3d a = on_surface.PointAt(on_surface.Domain().ParameterAt(f), 1);
        const ON_3dPoint b = host_on_surface.PointAt(host_on_surface.Domain().ParameterAt(f));
        const KAM_Point3d c = edge->PointAt(edge->Domain().ParameterAt(f), 1);
        for (double v : {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z}) r.points.push_back(v);
    }
    for (const KAM_FaceLoop_ptr& loop : face->Loops())
        for (const KAM_FaceTrim_ptr& t : loop->Trims()) {
            r.points.push_back(t->StartPoint().x);
            r.points.push_back(t->StartPoint().y);
        }
    if (const ON_NurbsCurve* n = ON_NurbsCurve::Cast(host_curve)) {
        r.knots = n->m_knot;
        r.cvs = n->m_cv;
    }
    r.surface_cvs = host_surface.m_cv;
    for (int i = 0; i <= 8; ++i) {
        const double f = i / 8.0;
        const KAM_Point3d p = curve->PointAt(curve->Domain().ParameterAt(f), 1);
        const KAM_Point3d q = chain->PointAt(chain->Domain().ParameterAt(f), 1);
        const ON_3dPoint h = host_chain->PointAt(host_chain->Domain().ParameterAt(f));
        const KAM_Point3d a =
            revolution.PointAt(revolution.Domain(0).ParameterAt(f), revolution.Domain(1).ParameterAt(f), 1, 1);
        const KAM_Point3d b = sum.PointAt(sum.Domain(0).ParameterAt(f), sum.Domain(1).ParameterAt(1 - f), 1, 1);
        const ON_3dPoint c =
            host_revolution.PointAt(host_revolution.Domain(0).ParameterAt(f), host_revolution.Domain(1).ParameterAt(f));
        const ON_3dPoint d = host_sum.PointAt(host_sum.Domain(0).ParameterAt(f), host_sum.Domain(1).ParameterAt(f));
        for (double v :
             {p.x, p.y, p.z, q.x, q.y, q.z, h.x, h.y, h.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z})
            r.points.push_back(v);
    }
    return r;
}

TEST(ConversionThreads, FourThreadsOnSharedSourcesAgreeWithOne) {
    std::mt19937 rng(2231);
    Sources s;
    s.curve = on_test::RandomCurve(rng, 3, true, 4, {1, 2, 1});
    const ON_3dPoint end = s.curve.PointAtEnd();
    ASSERT_TRUE(s.chain.Append(new ON_NurbsCurve(s.curve)));
    ASSERT_TRUE(s.chain.Append(new ON_LineCurve(ON_Line(end, end + ON_3dVector(1, 1, 0)), 0.0, 2.0)));
    ON_NurbsSurface host(3, true, 4, 4, 6, 5);
    for (int dir = 0; dir < 2; ++dir) ASSERT_TRUE(host.MakeClampedUniformKnotVector(dir, 0.5));
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) {
            const double z = coord(rng);
            ASSERT_TRUE(host.SetCV(i, j, ON_4dPoint(i, j, z, 1.0 + 0.1 * i)));
        }
    s.surface = host;
    ASSERT_TRUE(s.revolution.Create(s.curve, ON_Line(ON_3dPoint(-2, 0, 0), ON_3dPoint(-2, 0, 1)), ON_Interval(0, 3)));
    ASSERT_TRUE(s.sum.Create(s.curve, ON_ArcCurve(ON_Arc(ON_Circle(ON_Plane(), 1.0), ON_Interval(0, 2)), 0.0, 1.0)));
    ASSERT_TRUE(ConvertONCurveToCurve3d(&s.curve, s.kernel_curve));
    ASSERT_TRUE(ConvertONCurveToCurve3d(&s.chain, s.kernel_chain));
    ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(s.surface, s.kernel_surface));
    ASSERT_TRUE(ConvertONRevSurfaceToRevolutionSurface(s.revolution, s.kernel_revolution));
    ASSERT_TRUE(ConvertONSumSurfaceToSumSurface(s.sum, s.kernel_sum));
    auto* c2 = new ON_NurbsCurve(2, false, 3, 4);
    ASSERT_TRUE(c2->MakeClampedUniformKnotVector(1.0));
    const ON_3dPoint uv[4] = {{0.2, 0.3, 0}, {1.0, 1.5, 0}, {1.8, 0.4, 0}, {2.2, 1.8, 0}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c2->SetCV(i, uv[i]));
    s.on_surface = std::make_unique<ON_CurveOnSurface>(c2, nullptr, new ON_RevSurface(s.revolution));
    KAM_ObjectArray<KAM_Point2d> line;
    line.Append(KAM_Point2d(0.3, 0.1));
    line.Append(KAM_Point2d(0.3, 0.9));
    s.kernel_on_surface = KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(line)),
                               KAM_Surface_ptr(s.kernel_surface.Duplicate()), false, false));
    // A face of the NURBS surface ([0, 1.5] x [0, 1]) with a curved hole.
    s.face = KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(s.kernel_surface.Duplicate()), 1e-6));
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
    KAM_ObjectArray<KAM_Point2d> side;
    side.Append(KAM_Point2d(0.5, 0.3));
    side.Append(KAM_Point2d(0.6, 0.8));
    side.Append(KAM_Point2d(1.1, 0.5));
    side.Append(KAM_Point2d(0.5, 0.3));
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(side)))));
    ASSERT_TRUE(s.face->AddInnerLoop(hole));
    ASSERT_TRUE(ConvertFaceToONBrep(*s.face, s.brep, FaceEdgeTessellationSettings(0.005)));

    const Results reference = Pass(s);
    ASSERT_TRUE(reference.ok);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&] {
            for (int pass = 0; pass < 40; ++pass)
                if (!(Pass(s) == reference)) ++mismatches;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// The control points of a brep's edge curves, in order.
std::vector<double> EdgePoints(const ON_Brep& brep) {
    std::vector<double> out;
    for (int i = 0; i < brep.m_C3.Count(); ++i)
        if (const ON_NurbsCurve* n = ON_NurbsCurve::Cast(brep.m_C3[i]))
            out.insert(out.end(), n->m_cv.begin(), n->m_cv.end());
    return out;
}

// The conversion without settings reads the document's tolerance on the user-interface thread
// only: a worker converts as without a document, whatever the document holds.
TEST(ConversionThreads, AWorkerConvertsAFaceWithoutTheDocument) {
    ON_NurbsSurface host(3, false, 4, 4, 5, 5);
    for (int dir = 0; dir < 2; ++dir) ASSERT_TRUE(host.MakeClampedUniformKnotVector(dir, 0.5));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) ASSERT_TRUE(host.SetCV(i, j, ON_3dPoint(i, j, 0.3 * ((i * j) % 3))));
    KAM_NurbsSurface surface;
    ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(host, surface));
    KAM_Face face(KAM_Surface_ptr(surface.Duplicate()), 1e-6);
    KAM_ObjectArray<KAM_Point2d> loop;
    for (const KAM_Point2d& p :
         {KAM_Point2d(0.2, 0.2), KAM_Point2d(0.3, 0.8), KAM_Point2d(0.8, 0.5), KAM_Point2d(0.2, 0.2)})
        loop.Append(p);
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(loop)))));
    ASSERT_TRUE(face.AddInnerLoop(hole));

    CRhinoDoc* doc = RhinoApp().NewDocument();
    ON_3dmSettings settings;
    settings.m_ModelAbsoluteTolerance = 0.002;
    doc->Properties().SetCurrentSettings(settings);
    ON_Brep fine, plain, onUi, onWorker;
    const bool made = ConvertFaceToONBrep(face, fine, FaceEdgeTessellationSettings(0.001)) &&
                      ConvertFaceToONBrep(face, plain, FaceEdgeTessellationSettings(kNoDocumentChordTolerance));
    const bool madeOnUi = ConvertFaceToONBrep(face, onUi);
    bool converted = false;
    std::thread worker([&] { converted = ConvertFaceToONBrep(face, onWorker); });
    worker.join();
    RhinoApp().CloseDocument();
    ASSERT_TRUE(made);
    ASSERT_NE(EdgePoints(fine), EdgePoints(plain)) << "the fixture must tell the tolerances apart";
    EXPECT_TRUE(madeOnUi);
    EXPECT_EQ(EdgePoints(onUi), EdgePoints(fine));
    EXPECT_TRUE(converted);
    EXPECT_EQ(EdgePoints(onWorker), EdgePoints(plain));
}

// The face queries of one pass over a shared face: a grid of points in and out, the trims at them,
// and the inside intervals of a fan of 2D lines.
std::vector<double> FacePass(const ON_BrepFace& face) {
    std::vector<double> out;
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 8; ++b) {
            const ON_2dPoint p(4.0 * a / 10, 3.0 * b / 8);
            out.push_back(IsPointInFace(face, p, 1e-4));
            out.push_back(FindTrimAtFacePoint(face, p, 0.05));
        }
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<ON_Curve> line(on_mesh_fixtures::Line2d(0.0, 0.6 * k, 4.0, 3.0 - 0.8 * k));
        ON_SimpleArray<ON_Interval> inside;
        out.push_back(ClipCurveToFace(face, *line, inside, 1e-4));
        for (int i = 0; i < inside.Count(); ++i) out.insert(out.end(), {inside[i].Min(), inside[i].Max()});
    }
    return out;
}

TEST(ConversionThreads, FaceQueriesFromFourThreadsAgreeWithOne) {
    const auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace& face = brep->m_F[0];
    const std::vector<double> reference = FacePass(face);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&] {
            for (int pass = 0; pass < 2; ++pass)
                if (FacePass(face) != reference) ++mismatches;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
