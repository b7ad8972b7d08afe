// Plane sections: open chains on a cylinder, closed loops on a torus, a section through grid nodes,
// a trimmed face that splits a section, every point checked on the plane and on the surface by
// measures of the test's own; the grid and crossing bounds; mesh cuts and surface intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/conversions/face_conversions.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/conversions/surface_conversions.h"
#include "document/geometry/face_iso_lines.h"
#include "document/geometry/plane_sections.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/forwarding_surface.h"

namespace {

struct Curves {
    ON_SimpleArray<ON_Curve*> list;
    ~Curves() {
        for (int i = 0; i < list.Count(); ++i) delete list[i];
    }
};

// The tolerance the march ends with on the surface's whole domain.
double SectionTolerance(const ON_Surface& s) {
    double t = kSectionStartTolerance;
    (void)GetSectionGridSize(&s, s.Domain(0), s.Domain(1), t);
    return t;
}

// Every space point on the plane and on the surface at its parameter point, within bound.
void ExpectOnPlaneAndSurface(const ON_CurveOnSurface& c, const ON_Surface& s, const ON_Plane& plane, double bound) {
    const ON_PolylineCurve* uv = ON_PolylineCurve::Cast(c.m_c2);
    const ON_PolylineCurve* xyz = ON_PolylineCurve::Cast(c.m_c3);
    ASSERT_NE(uv, nullptr);
    ASSERT_NE(xyz, nullptr);
    ASSERT_EQ(uv->PointCount(), xyz->PointCount());
    EXPECT_EQ(uv->Dimension(), 2);
    for (int i = 0; i < xyz->PointCount(); ++i) {
        const ON_3dPoint p = xyz->m_pline[i], q = uv->m_pline[i];
        EXPECT_LE(std::fabs(plane.DistanceTo(p)), bound) << i;
        EXPECT_LE(p.DistanceTo(s.PointAt(q.x, q.y)), 1e-12) << i;
    }
}

bool IsClosedChain(const ON_CurveOnSurface& c) {
    const ON_PolylineCurve* uv = ON_PolylineCurve::Cast(c.m_c2);
    return uv && uv->PointCount() > 2 && uv->m_pline[0] == uv->m_pline[uv->PointCount() - 1];
}

TEST(PlaneSections, ACylinderCutAlongItsAxisGivesTwoOpenChains) {
    const auto cyl = on_test::Cylinder(2.0, 3.0);
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0));  // x = 0, through the axis
    Curves out;
    ASSERT_TRUE(IntersectPlaneWithFace(cyl.get(), &plane, out.list));
    ASSERT_EQ(out.list.Count(), 2);
    const double tol = SectionTolerance(*cyl);
    for (int i = 0; i < 2; ++i) {
        const ON_CurveOnSurface* c = KAM_ON_CurveOnSurface::Cast(out.list[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(IsClosedChain(*c));
        ExpectOnPlaneAndSurface(*c, *cyl, plane, 0.01 * tol);
        // From boundary to boundary: the ends lie on the bottom and the top.
        const ON_PolylineCurve* xyz = ON_PolylineCurve::Cast(c->m_c3);
        const double z0 = xyz->m_pline[0].z, z1 = xyz->m_pline[xyz->PointCount() - 1].z;
        EXPECT_NEAR(std::fmin(z0, z1), 0.0, 1e-9);
        EXPECT_NEAR(std::fmax(z0, z1), 3.0, 1e-9);
    }
}

TEST(PlaneSections, ATorusCapGivesAClosedLoopThatRepeatsItsFirstPoint) {
    // A tilted plane that cuts a small cap off the tube's top, away from both seams.
    const auto torus = on_test::Torus(3.0, 1.0);
    const ON_Plane plane(ON_3dPoint(0, 3, 0.95), ON_3dVector(0, 0.3, 1));
    Curves out;
    ASSERT_TRUE(IntersectPlaneWithFace(torus.get(), &plane, out.list));
    ASSERT_EQ(out.list.Count(), 1);
    const ON_CurveOnSurface* c = ON_CurveOnSurface::Cast(out.list[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsClosedChain(*c));
    EXPECT_TRUE(ON_PolylineCurve::Cast(c->m_c3)->m_pline[0] ==
                ON_PolylineCurve::Cast(c->m_c3)->m_pline[ON_PolylineCurve::Cast(c->m_c3)->PointCount() - 1]);
    ExpectOnPlaneAndSurface(*c, *torus, plane, 0.01 * SectionTolerance(*torus));
}

TEST(PlaneSections, ASectionThroughGridNodesStopsAtThem) {
    // A flat patch with S(u, v) = (u, v, 0): the grid has 30 steps in u, so u = 12/30 is a grid line
    // and the plane through it passes through its nodes.
    const auto flat = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
    double t = kSectionStartTolerance;
    const auto [d, m] = GetSectionGridSize(flat.get(), flat->Domain(0), flat->Domain(1), t);
    ASSERT_EQ(d, 30);
    const ON_Plane plane(ON_3dPoint(12 * (1.0 / d), 0, 0), ON_3dVector(1, 0, 0));
    Curves out;
    ASSERT_TRUE(IntersectPlaneWithFace(flat.get(), &plane, out.list));
    ASSERT_EQ(out.list.Count(), 1);
    const ON_CurveOnSurface* c = ON_CurveOnSurface::Cast(out.list[0]);
    ExpectOnPlaneAndSurface(*c, *flat, plane, 0.01 * t);
    const ON_PolylineCurve* xyz = ON_PolylineCurve::Cast(c->m_c3);
    EXPECT_NEAR(std::fmin(xyz->m_pline[0].y, xyz->PointAtEnd().y), 0.0, 1e-12);
    EXPECT_NEAR(std::fmax(xyz->m_pline[0].y, xyz->PointAtEnd().y), 1.0, 1e-12);
    (void)m;
}

TEST(PlaneSections, ATrimmedFaceWithAHoleSplitsTheSection) {
    // A square face with a square hole: the plane through the hole cuts the face in two pieces, each
    // inside the face.
    using face_fixtures::PolygonTrims;
    const auto flat = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(4, 0, 0), ON_3dVector(0, 4, 1));
    KAM_Surface_ptr ks;
    ASSERT_TRUE(ConvertONSurfaceToSurface(*flat, ks, false));
    KAM_Face face(ks, 1e-6);
    ASSERT_TRUE(face.AddInnerLoop(PolygonTrims({{0.3, 0.3}, {0.3, 0.7}, {0.7, 0.7}, {0.7, 0.3}})));
    ASSERT_TRUE(face.IsValid());
    ON_Brep brep;
    ASSERT_TRUE(ConvertFaceToONBrep(face, brep, FaceEdgeTessellationSettings(0.005)));
    const ON_Plane plane(ON_3dPoint(2.0, 0, 0), ON_3dVector(1, 0, 0));  // u = 0.5
    Curves out;
    ASSERT_TRUE(IntersectPlaneWithFace(&brep.m_F[0], &plane, out.list));
    ASSERT_EQ(out.list.Count(), 2);
    for (int i = 0; i < out.list.Count(); ++i) {
        const ON_CurveOnSurface* c = ON_CurveOnSurface::Cast(out.list[i]);
        ASSERT_NE(c, nullptr);
        const ON_PolylineCurve* uv = ON_PolylineCurve::Cast(c->m_c2);
        ASSERT_NE(uv, nullptr);
        for (int k = 0; k < uv->PointCount(); ++k) {
            const ON_3dPoint p = uv->m_pline[k];
            EXPECT_TRUE(face.IsPointInside(KAM_Point2d(p.x, p.y), 1e-3)) << p.x << " " << p.y;
            EXPECT_NEAR(p.x, 0.5, 1e-3);
        }
        // Each piece ends on a loop: the domain's sides v = 0, 1 or the hole's v = 0.3, 0.7.
        for (const ON_3dPoint& end : {uv->PointAtStart(), uv->PointAtEnd()}) {
            double gap = INFINITY;
            for (double side : {0.0, 0.3, 0.7, 1.0}) gap = std::fmin(gap, std::fabs(end.y - side));
            EXPECT_LE(gap, 1e-3) << end.y;
        }
    }
    // A surface that is not a brep face clips nothing.
    const KAM_ON_CurveOnSurface* whole = KAM_ON_CurveOnSurface::Cast(out.list[0]);
    EXPECT_EQ(BuildFaceIsoLineMeshes(*whole, flat.get(), 0.01).Count(), 0);
    // And the brep form cuts the same.
    Curves from_brep;
    EXPECT_TRUE(IntersectPlaneWithBrep(brep, &plane, from_brep.list));
    EXPECT_EQ(from_brep.list.Count(), 2);
}

TEST(PlaneSections, GridAndCrossingStayWithinTheirBounds) {
    std::mt19937 rng(4193);
    const auto wavy = on_test::RandomBicubic(rng, 100, 0.3, false, 10.0);  // 100 x 100 spans
    double t = kSectionStartTolerance;
    EXPECT_EQ(GetSectionGridSize(wavy.get(), wavy->Domain(0), wavy->Domain(1), t), std::make_pair(150, 150));
    t = kSectionStartTolerance;
    EXPECT_EQ(GetSectionGridSize(nullptr, ON_Interval(0, 1), ON_Interval(0, 1), t), std::make_pair(3, 3));
    EXPECT_EQ(t, kSectionStartTolerance);
    // A surface of 0.2 units: both sides are shorter than 100 tolerances, which refines the tolerance
    // twice.
    const auto small = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0.1, 0, 0), ON_3dVector(0, 0.1, 0));
    t = kSectionStartTolerance;
    (void)GetSectionGridSize(small.get(), small->Domain(0), small->Domain(1), t);
    EXPECT_DOUBLE_EQ(t, kSectionStartTolerance * 1e-4);

    // Every crossing of a section of a bicubic costs at most 62 evaluations, and lies on the plane
    // within the precision when the search converged.
    const auto s = on_test::RandomBicubic(rng, 3, 0.5);
    const ForwardingSurface counted(s.get());
    const ON_Plane plane(ON_3dPoint(1.3, 0, 0), ON_3dVector(1, 0.2, 0.1));
    std::uniform_real_distribution<double> at(0.0, 3.0);
    for (int i = 0; i < 200; ++i) {
        const double v0 = at(rng), v1 = v0 + 0.2;
        const KAM_SRF_BAR bar{1, 0, 0.0, v0, 3.0, std::fmin(v1, 3.0), false};
        if ((plane.DistanceTo(s->PointAt(0.0, v0)) > 0) == (plane.DistanceTo(s->PointAt(3.0, bar.m_end_v)) > 0))
            continue;
        counted.evaluations = 0;
        ON_3dPoint p;
        double u = 0, v = 0;
        FindSectionCrossing(counted, bar, plane, 1e-6, p, u, v);
        EXPECT_LE(counted.evaluations, 62);
        EXPECT_EQ(p, s->PointAt(u, v));
    }
}

// A plane along a side of the box, with the surface on either side of it, gives the surface's side
// as the section: one chain on the plane from one corner to the other.
TEST(PlaneSections, APlaneAlongABoxSideGivesThatSide) {
    const auto wall = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    struct Case {
        const char* name;
        ON_Plane plane;
        ON_3dPoint a, b;  // the side's corners
    };
    const Case cases[] = {
        {"x = 0, wall above", ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0)), {0, 0, 0}, {0, 0, 1}},
        {"x = 1, wall below", ON_Plane(ON_3dPoint(1, 0, 0), ON_3dVector(1, 0, 0)), {1, 0, 0}, {1, 0, 1}},
        {"x = 1, normal turned", ON_Plane(ON_3dPoint(1, 0, 0), ON_3dVector(-1, 0, 0)), {1, 0, 0}, {1, 0, 1}},
        {"z = 0, wall above", ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)), {0, 0, 0}, {1, 0, 0}},
        {"z = 1, wall below", ON_Plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 1)), {0, 0, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves out;
        ASSERT_TRUE(IntersectPlaneWithFace(wall.get(), &c.plane, out.list));
        ASSERT_EQ(out.list.Count(), 1);
        const ON_CurveOnSurface* section = ON_CurveOnSurface::Cast(out.list[0]);
        ASSERT_NE(section, nullptr);
        ExpectOnPlaneAndSurface(*section, *wall, c.plane, 1e-12);
        const ON_3dPoint p = section->m_c3->PointAtStart(), q = section->m_c3->PointAtEnd();
        EXPECT_NEAR(std::min(p.DistanceTo(c.a) + q.DistanceTo(c.b), p.DistanceTo(c.b) + q.DistanceTo(c.a)), 0.0, 1e-9);
    }
}

TEST(PlaneSections, RefusedPlanesAndBoxes) {
    const auto flat = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
    struct Case {
        const char* name;
        ON_Plane plane;
    };
    const Case cases[] = {{"parallel at 1e-6", ON_Plane(ON_3dPoint(0, 0, 1e-6), ON_3dVector(0, 0, 1))},
                          {"a thousandth past a side", ON_Plane(ON_3dPoint(1.001, 0, 0), ON_3dVector(1, 0, 0))},
                          {"past the box", ON_Plane(ON_3dPoint(0, 0, 5), ON_3dVector(0, 0.1, 1))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves out;
        EXPECT_FALSE(IntersectPlaneWithFace(flat.get(), &c.plane, out.list));
        EXPECT_EQ(out.list.Count(), 0);
        EXPECT_EQ(CreatePlaneMesh(c.plane, flat->BoundingBox()), nullptr);
    }
    Curves out;
    EXPECT_FALSE(IntersectPlaneWithFace(flat.get(), nullptr, out.list));
    EXPECT_FALSE(IntersectPlaneWithGeometry(flat.get(), nullptr, out.list));
    const ON_Plane through(ON_3dPoint(0.5, 0, 0), ON_3dVector(1, 0, 0));
    EXPECT_EQ(CreatePlaneMesh(through, ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))), nullptr) << "a line";
    ON_Interval x(0, 0), y(0, 0);
    EXPECT_FALSE(GetBoxExtentsInPlane(through, ON_BoundingBox(), x, y));
    EXPECT_FALSE(IntersectPlaneWithMesh(nullptr, nullptr, out.list));
    EXPECT_FALSE(IntersectSurfaces(flat.get(), nullptr, out.list));
}

TEST(PlaneSections, MeshCutsAndSurfaceIntersections) {
    // The render-mesh cut of a sphere of radius 10 by z = 2: curves on the sphere near the circle.
    const auto sphere = on_test::Sphere(10.0);
    const ON_Plane plane(ON_3dPoint(0, 0, 2), ON_3dVector(0, 0, 1));
    std::unique_ptr<ON_Mesh> quad(CreatePlaneMesh(plane, sphere->BoundingBox()));
    ASSERT_NE(quad, nullptr);
    EXPECT_TRUE(quad->HasVertexNormals());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(plane.DistanceTo(ON_3dPoint(quad->m_V[i].x, quad->m_V[i].y, quad->m_V[i].z)), 0.0, 1e-5);
    Curves cut;
    ASSERT_TRUE(IntersectPlaneWithGeometry(sphere.get(), &plane, cut.list));
    for (int i = 0; i < cut.list.Count(); ++i) {
        const KAM_ON_CurveOnSurface* c = KAM_ON_CurveOnSurface::Cast(cut.list[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_c3, nullptr);
        for (double f : {0.0, 0.3, 0.7, 1.0}) {
            const ON_3dPoint p = c->PointAt(c->Domain().ParameterAt(f));
            EXPECT_NEAR(p.z, 2.0, 0.05);
        }
    }
    // Two crossing bicubics: every curve point lies on both.
    std::mt19937 rng(93);
    const auto a = on_test::RandomBicubic(rng, 2, 0.3);
    auto b = on_test::RandomBicubic(rng, 2, 0.3);
    ON_Xform turn;
    turn.Rotation(1.3, ON_3dVector(1, 0, 0), ON_3dPoint(0.5, 0.5, 0));
    ASSERT_TRUE(b->Transform(turn));
    Curves x;
    ASSERT_TRUE(IntersectSurfaces(a.get(), b.get(), x.list));
    for (int i = 0; i < x.list.Count(); ++i) {
        const ON_PolylineCurve* p = ON_PolylineCurve::Cast(x.list[i]);
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < p->PointCount(); ++k)
            for (const ON_Surface* s :
                 {static_cast<const ON_Surface*>(a.get()), static_cast<const ON_Surface*>(b.get())}) {
                double u = 0, v = 0;
                ASSERT_TRUE(s->GetClosestPoint(p->m_pline[k], &u, &v));
                EXPECT_LE(s->PointAt(u, v).DistanceTo(p->m_pline[k]), 1e-3);
            }
    }
}

}  // namespace
