// Curves on surfaces both ways on NURBS, revolution and sum surfaces, checked by evaluating each side
// with its own evaluator; the NURBS-form remap, the iso space curve, the partial failure to the host;
// edges of breps to kernel curves on surfaces, views and the boundary trims of a brep.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/conversions/curve_conversions.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "kernel/base/line.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/helix_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "tests/document/conversions/conversion_test_util.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/forwarding_surface.h"

namespace {

using conversion_test::Distance;

ON_NurbsCurve* ParameterCurve(int order, const std::vector<ON_2dPoint>& cvs) {
    auto* c = new ON_NurbsCurve(2, false, order, static_cast<int>(cvs.size()));
    (void)c->MakeClampedUniformKnotVector(1.0);  // counts set above
    for (int i = 0; i < static_cast<int>(cvs.size()); ++i)
        (void)c->SetCV(i, ON_3dPoint(cvs[static_cast<size_t>(i)].x, cvs[static_cast<size_t>(i)].y, 0.0));
    return c;
}

// Points of the host parameter curve inside the domain box, as fractions of it.
ON_NurbsCurve* CurveIn(const ON_Surface& s, const std::vector<ON_2dPoint>& fractions, int order = 4) {
    std::vector<ON_2dPoint> cvs;
    for (const ON_2dPoint& f : fractions) cvs.emplace_back(s.Domain(0).ParameterAt(f.x), s.Domain(1).ParameterAt(f.y));
    return ParameterCurve(order, cvs);
}

struct Fixture {
    const char* name;
    std::unique_ptr<ON_Surface> surface;
};

std::vector<Fixture> Surfaces() {
    std::mt19937 rng(9183);
    std::vector<Fixture> out;
    out.push_back({"rational bicubic", on_test::RandomBicubic(rng, 3, 0.6, true)});
    out.push_back({"torus", on_test::Torus(3.0, 1.0)});
    out.push_back({"sphere", on_test::Sphere(2.0)});
    auto sum = std::make_unique<ON_SumSurface>();
    (void)sum->Create(on_test::RandomCurve(rng, 3, true, 4, {1, 2}), on_test::RandomCurve(rng, 3, false, 3, {1}));
    out.push_back({"sum surface", std::move(sum)});
    return out;
}

// The largest distance, at 200 parameters, between the kernel curve and the host surface at the host
// parameter curve.
double MaxDistance(const KAM_CurveOnSurface& k, const ON_Curve& c2, const ON_Surface& s) {
    const ON_Interval d = c2.Domain();
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double t = d.ParameterAt(i / 199.0);
        const ON_3dPoint uv = c2.PointAt(t);
        KAM_Point3d q;
        if (!k.EvPoint(t, q, 1)) return INFINITY;
        worst = std::fmax(worst, Distance(s.PointAt(uv.x, uv.y), q));
    }
    return worst;
}

TEST(CurveOnSurfaceConversions, BothWaysKeepThePointsOnEveryKind) {
    const std::vector<ON_2dPoint> path = {{0.1, 0.2}, {0.4, 0.9}, {0.6, 0.1}, {0.8, 0.5}, {0.95, 0.7}};
    for (const Fixture& f : Surfaces()) {
        SCOPED_TRACE(f.name);
        const double box = conversion_test::BoxSize(*f.surface);
        ON_CurveOnSurface host(CurveIn(*f.surface, path), nullptr, f.surface->DuplicateSurface());
        ASSERT_TRUE(host.IsValid());
        KAM_CurveOnSurface kernel;
        ASSERT_TRUE(ConvertONCurveOnSurfaceToCurveOnSurface(host, kernel));
        EXPECT_LE(MaxDistance(kernel, *host.m_c2, *f.surface), 1e-9 * box);

        // Back to the host, into a curve on surface that held parts of its own.
        ON_CurveOnSurface back(CurveIn(*f.surface, {{0.5, 0.5}, {0.6, 0.6}}, 2), new ON_LineCurve(),
                               f.surface->DuplicateSurface());
        ASSERT_TRUE(ConvertCurveOnSurfaceToONCurveOnSurface(kernel, back));
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(back.m_c3, nullptr) << "not an iso line";
        EXPECT_LE(MaxDistance(kernel, *back.m_c2, *back.m_s), 1e-9 * box);
        // The dispatchers take the same roads.
        KAM_Curve3d_ptr dispatched;
        ASSERT_TRUE(ConvertONCurveToCurve3d(&host, dispatched));
        ASSERT_TRUE(dispatched.PointeeIsKindOf("KAM_CurveOnSurface"));
        ON_Curve* host_again = nullptr;
        ASSERT_TRUE(ConvertCurve3dToONCurve(dispatched, host_again));
        std::unique_ptr<ON_Curve> owned(host_again);
        ASSERT_NE(ON_CurveOnSurface::Cast(host_again), nullptr);
        EXPECT_LE(conversion_test::MaxDistance(*host_again, *dispatched), 1e-9 * box);
    }
}

TEST(CurveOnSurfaceConversions, ANurbsFormOfAnotherParameterisationGetsTheControlPointsMapped) {
    // On a cylinder the map between angle and NURBS parameter is the identity on the profile
    // parameter: a line of constant angle stays exact, a line along the angle stays on its circle.
    const auto cyl = on_test::Cylinder(2.0, 3.0);
    ASSERT_EQ(cyl->HasNurbForm(), 2);
    struct Case {
        const char* name;
        std::vector<ON_2dPoint> cvs;
    };
    const Case cases[] = {{"constant angle", {{1.1, 0.3}, {1.1, 2.6}}}, {"constant height", {{0.4, 1.7}, {4.9, 1.7}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_CurveOnSurface host(ParameterCurve(2, c.cvs), nullptr, new ForwardingSurface(cyl.get()));
        KAM_CurveOnSurface kernel;
        ASSERT_TRUE(ConvertONCurveOnSurfaceToCurveOnSurface(host, kernel));
        ASSERT_TRUE(kernel.Surface().PointeeIsKindOf("KAM_NurbsSurface"));
        const KAM_NurbsCurve2d* k2 = KAM_KindCast<KAM_NurbsCurve2d>(kernel.Curve2d());
        ASSERT_NE(k2, nullptr);
        for (int i = 0; i < 2; ++i) {
            KAM_Point2d p;
            ASSERT_TRUE(k2->GetCV(i, p));
            double s = 0, t = 0;
            ASSERT_TRUE(cyl->GetNurbFormParameterFromSurfaceParameter(c.cvs[i].x, c.cvs[i].y, &s, &t));
            EXPECT_NEAR(p.x, s, 1e-12);
            EXPECT_NEAR(p.y, t, 1e-12);
            EXPECT_EQ(k2->Engine().Knots().Knot(i), host.m_c2->Domain()[i]) << "the knots stay";
        }
        for (int i = 0; i <= 50; ++i) {
            KAM_Point3d q;
            ASSERT_TRUE(kernel.EvPoint(kernel.Domain().ParameterAt(i / 50.0), q, 1));
            EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-9) << "on the cylinder";
        }
        KAM_Point3d end;
        ASSERT_TRUE(kernel.EvPoint(kernel.Domain().t1, end, -1));
        EXPECT_LE(Distance(cyl->PointAt(c.cvs[1].x, c.cvs[1].y), end), 1e-9);
    }
}

TEST(CurveOnSurfaceConversions, AStraightIsoParameterCurveGetsItsIsoSpaceCurve) {
    std::mt19937 rng(3);
    const auto s = on_test::RandomBicubic(rng, 2, 0.5);
    KAM_NurbsSurface_ptr ks = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface());
    ASSERT_TRUE(ConvertONNurbsSurfaceToNurbsSurface(*s, *ks));
    struct Case {
        const char* name;
        KAM_Point2d from, to;
        bool iso;
    };
    const Case cases[] = {{"whole u = 0.5", {0.5, 0.0}, {0.5, 2.0}, true},
                          {"part of v = 1.2, backwards", {1.7, 1.2}, {0.3, 1.2}, true},
                          {"diagonal", {0.2, 0.2}, {1.8, 1.5}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ObjectArray<KAM_Point2d> pts;
        pts.Append(c.from);
        pts.Append(c.to);
        const KAM_CurveOnSurface k(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(pts)), KAM_Surface_ptr(ks), false,
                                   false);
        ON_CurveOnSurface host;
        ASSERT_TRUE(ConvertCurveOnSurfaceToONCurveOnSurface(k, host));
        ASSERT_EQ(host.m_c3 != nullptr, c.iso);
        if (!c.iso) continue;
        // The space curve runs with the parameter curve: the base evaluates through it.
        for (int i = 0; i <= 20; ++i) {
            const double t = host.Domain().ParameterAt(i / 20.0);
            KAM_Point3d q;
            ASSERT_TRUE(k.EvPoint(t, q, 1));
            EXPECT_LE(Distance(host.PointAt(t), q), 1e-9);
        }
    }
}

TEST(CurveOnSurfaceConversions, TheHostLosesItsPartsWhenASurfaceDoesNotConvert) {
    // A helix surface has no host kind: out keeps only its new parameter curve.
    KAM_ObjectArray<KAM_Point3d> profile_points;
    profile_points.Append(KAM_Point3d(2, 0, 0));
    profile_points.Append(KAM_Point3d(3, 0, 1));
    const KAM_Curve3d_ptr profile =
        KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(profile_points, KAM_Array<double>()));
    const KAM_Surface_ptr helix = KAM_Surface_ptr::Adopt(
        new KAM_HelixSurface(profile, KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)), 0.5, 0.0, 3.0));
    ASSERT_TRUE(helix && helix->IsValid());
    KAM_ObjectArray<KAM_Point2d> pts;
    pts.Append(KAM_Point2d(helix->Domain(0).ParameterAt(0.2), helix->Domain(1).ParameterAt(0.3)));
    pts.Append(KAM_Point2d(helix->Domain(0).ParameterAt(0.7), helix->Domain(1).ParameterAt(0.6)));
    const KAM_CurveOnSurface k(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(pts)), helix, false, false);
    ASSERT_TRUE(k.IsValid());
    std::mt19937 rng(1);
    ON_CurveOnSurface out(ParameterCurve(2, {{0, 0}, {1, 1}}), new ON_LineCurve(),
                          on_test::RandomBicubic(rng, 1, 0.1).release());
    const ON_Curve* old_c2 = out.m_c2;
    EXPECT_FALSE(ConvertCurveOnSurfaceToONCurveOnSurface(k, out));
    ASSERT_NE(out.m_c2, nullptr);
    EXPECT_NE(out.m_c2, old_c2);
    EXPECT_EQ(out.m_c3, nullptr);
    EXPECT_EQ(out.m_s, nullptr);
    // An invalid kernel curve on surface changes nothing.
    const KAM_CurveOnSurface empty;
    const ON_Curve* kept = out.m_c2;
    EXPECT_FALSE(ConvertCurveOnSurfaceToONCurveOnSurface(empty, out));
    EXPECT_EQ(out.m_c2, kept);
}

TEST(BrepEdgeConversions, EdgesBecomeCurvesOnTheirFaces) {
    for (const Fixture& f : Surfaces()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<ON_Brep> brep(f.surface->BrepForm());
        ASSERT_TRUE(brep && brep->IsValid());
        const double box = conversion_test::BoxSize(*brep);
        for (int i = 0; i < brep->m_E.Count(); ++i) {
            SCOPED_TRACE(i);
            const ON_BrepEdge& e = brep->m_E[i];
            KAM_CurveOnSurface_ptr k;
            ASSERT_EQ(ConvertONBrepEdgeToCurveOnSurface(e, k, true), e.TrimCount());
            ASSERT_TRUE(k);
            const ON_BrepTrim* trim = e.Trim(0);
            EXPECT_LE(MaxDistance(*k, *trim->TrimCurveOf(), *trim->Face()), 1e-9 * box);
        }
        // Every boundary trim gives one curve on surface of proxies, on its face.
        ON_SimpleArray<ON_Curve*> curves;
        CollectBrepTrimCurvesOnSurface(*brep, curves);
        int boundary = 0;
        for (int i = 0; i < brep->m_T.Count(); ++i) boundary += brep->m_T[i].m_type == ON_BrepTrim::boundary;
        EXPECT_EQ(curves.Count(), boundary);
        for (int i = 0; i < curves.Count(); ++i) {
            const ON_CurveOnSurface* c = ON_CurveOnSurface::Cast(curves[i]);
            ASSERT_NE(c, nullptr);
            const ON_3dPoint uv = c->m_c2->PointAt(c->m_c2->Domain().ParameterAt(0.3));
            const ON_3dPoint on_face = c->m_s->PointAt(uv.x, uv.y);
            double t = 0;
            ASSERT_TRUE(c->m_c3->GetClosestPoint(on_face, &t));
            EXPECT_LE(on_face.DistanceTo(c->m_c3->PointAt(t)), 1e-6 * box);
            delete curves[i];
        }
    }
    // A closed brep (a torus: seams only) has no boundary trims.
    std::unique_ptr<ON_Brep> torus(on_test::Torus(3.0, 1.0)->BrepForm());
    ON_SimpleArray<ON_Curve*> none;
    CollectBrepTrimCurvesOnSurface(*torus, none);
    EXPECT_EQ(none.Count(), 0);
}

TEST(BrepEdgeConversions, ViewsBorrowTheTrimAndTheFace) {
    std::unique_ptr<ON_Brep> cylinder(on_test::Cylinder(2.0, 3.0)->BrepForm());
    ASSERT_TRUE(cylinder && cylinder->IsValid());
    const ON_BrepEdge* seam = nullptr;
    const ON_BrepEdge* naked = nullptr;
    for (int i = 0; i < cylinder->m_E.Count(); ++i)
        (cylinder->m_E[i].TrimCount() == 2 ? seam : naked) = &cylinder->m_E[i];
    ASSERT_NE(seam, nullptr);
    ASSERT_NE(naked, nullptr);

    ON_CurveOnSurface a, b;
    EXPECT_FALSE(GetEdgeCurveOnSurfaceViews(*naked, a, b));
    EXPECT_EQ(a.m_c2, nullptr);
    EXPECT_EQ(a.m_c3, nullptr);
    ASSERT_TRUE(GetEdgeCurveOnSurfaceViews(*seam, a, b));
    EXPECT_EQ(a.m_c2, seam->Trim(0));
    EXPECT_EQ(b.m_c2, seam->Trim(1));
    EXPECT_EQ(a.m_s, seam->Trim(0)->Face());
    ASSERT_NE(a.m_c3, nullptr);
    EXPECT_EQ(a.m_c3->PointAtStart(), seam->PointAtStart());
    ON_CurveOnSurface single;
    EXPECT_EQ(GetEdgeCurveOnSurfaceView(*naked, single), 1);
    EXPECT_EQ(single.m_c2, naked->Trim(0));
    for (ON_CurveOnSurface* v : {&a, &b, &single}) {  // the brep's parts are not ours to delete
        v->m_c2 = nullptr;
        v->m_s = nullptr;
    }

    // The curve on surface of proxies evaluates on the face and goes through the edge.
    ON_CurveOnSurface out;
    ASSERT_EQ(GetEdgeCurveOnSurface(*naked, out), 1);
    for (double f : {0.0, 0.4, 1.0}) {
        const double t = out.Domain().ParameterAt(f);
        const ON_3dPoint uv = out.m_c2->PointAt(t);
        const ON_3dPoint p = out.m_s->PointAt(uv.x, uv.y);
        double e = 0;
        ASSERT_TRUE(naked->GetClosestPoint(p, &e));
        EXPECT_LE(p.DistanceTo(naked->PointAt(e)), 1e-7);
    }
}

// A 2D NURBS curve of the kernel through the control points, clamped uniform over [0, 1].
KAM_Curve2d_ptr KernelCurve(int degree, const std::vector<KAM_Point2d>& cvs) {
    ON_NurbsCurve* host = ParameterCurve(degree + 1, [&] {
        std::vector<ON_2dPoint> p;
        for (const KAM_Point2d& q : cvs) p.emplace_back(q.x, q.y);
        return p;
    }());
    std::unique_ptr<ON_NurbsCurve> owned(host);
    auto k = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d());
    EXPECT_TRUE(ConvertONNurbsCurveToNurbsCurve2d(*host, *k));
    return KAM_Curve2d_ptr(k);
}

TEST(BrepEdgeConversions, AdjacencyGivesTheNeighboursDerivativesAtTheEdgesEnds) {
    // A face bounded by four curved cubic trims: every edge has a neighbour at each end, whose
    // derivatives at the shared corner must match one-sided finite differences of its own curve.
    std::mt19937 rng(186);
    const auto s = on_test::RandomBicubic(rng, 3, 0.5);
    KAM_Surface_ptr ks;
    ASSERT_TRUE(ConvertONSurfaceToSurface(*s, ks, false));
    KAM_Face face(ks, 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> outer;
    const std::vector<std::vector<KAM_Point2d>> sides = {{{0.2, 0.3}, {1.0, 0.0}, {1.7, 0.6}, {2.8, 0.2}},
                                                         {{2.8, 0.2}, {2.4, 1.2}, {3.0, 2.0}, {2.7, 2.8}},
                                                         {{2.7, 2.8}, {2.0, 2.2}, {1.0, 2.9}, {0.3, 2.9}},
                                                         {{0.3, 2.9}, {0.6, 2.0}, {0.1, 1.0}, {0.2, 0.3}}};
    for (const auto& side : sides) outer.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KernelCurve(3, side))));
    ASSERT_TRUE(face.AddOuterLoop(outer));
    ON_Brep brep;
    ASSERT_TRUE(ConvertFaceToONBrep(face, brep, FaceEdgeTessellationSettings(0.005)));
    const double h = 1e-4;
    for (int i = 0; i < brep.m_E.Count(); ++i) {
        SCOPED_TRACE(i);
        const ON_BrepEdge& e = brep.m_E[i];
        KAM_CurveDerivatives2d out[2];
        ASSERT_EQ(GetEdgeAdjacency(e, out), 1);
        const ON_BrepTrim* trim = e.Trim(0);
        const ON_BrepLoop* loop = trim->Loop();
        const int n = loop->TrimCount();
        int at = 0;
        while (loop->Trim(at) != trim) ++at;
        // The trim before ends at this one's start, the one after starts at its end.
        const ON_Curve* before = brep.m_C2[loop->Trim((at + n - 1) % n)->m_c2i];
        const ON_Curve* after = brep.m_C2[loop->Trim((at + 1) % n)->m_c2i];
        struct Side {
            const ON_Curve* curve;
            double t, step;  // step into the curve from the end
            const KAM_CurveDerivatives2d& record;
        };
        for (const Side& side :
             {Side{before, before->Domain()[1], -h, out[0]}, Side{after, after->Domain()[0], h, out[1]}}) {
            ASSERT_EQ(side.record.order, 4);
            double v[3][15];
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(side.curve->Evaluate(side.t + k * side.step, 4, 3, v[k], side.step < 0 ? -1 : 1));
            EXPECT_LE(std::hypot(side.record.point.x - v[0][0], side.record.point.y - v[0][1]), 1e-12);
            const KAM_Point2d d[4] = {side.record.d1, side.record.d2, side.record.d3, side.record.d4};
            for (int k = 1; k <= 3; ++k) {
                // Second-order one-sided difference of the derivative below.
                double fd[2];
                for (int c = 0; c < 2; ++c)
                    fd[c] = (-3 * v[0][3 * (k - 1) + c] + 4 * v[1][3 * (k - 1) + c] - v[2][3 * (k - 1) + c]) /
                            (2 * side.step);
                const double scale =
                    1.0 + std::hypot(d[k - 1].x, d[k - 1].y) + std::hypot(v[0][3 * (k - 1)], v[0][3 * (k - 1) + 1]);
                EXPECT_LE(std::hypot(fd[0] - d[k - 1].x, fd[1] - d[k - 1].y), 1e-4 * scale) << "order " << k;
            }
            EXPECT_EQ(d[3].x, 0.0) << "a cubic";
        }
    }
}

}  // namespace
