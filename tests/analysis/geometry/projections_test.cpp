// Projection of points and polylines onto surfaces, trimmed faces, polysurfaces and meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/geometry/projections.h"
#include "analysis_fixtures.h"
#include "document/conversions/on_curve_on_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/support/host_face_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// A flat face over [0, 4] x [0, 3] at z = 0 (parameters equal to x and y): the rectangle
// [0.2, 3.8] x [0.2, 2.8] with a circular hole of radius 0.5 about (1.2, 1.5).
std::unique_ptr<ON_Brep> FlatFaceWithHole() {
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 4, 3);
    return host_face_fixtures::Tolerant(on_mesh_fixtures::FaceWithLoops(
        *patch,
        {on_mesh_fixtures::Rectangle2d(0.2, 0.2, 3.8, 2.8), {on_mesh_fixtures::Circle2d(1.2, 1.5, 0.5, true)}}));
}

// Signed distance to the face's border in the plane: positive inside.
double InsideDistance(double x, double y) {
    const double rect = std::fmin(std::fmin(x - 0.2, 3.8 - x), std::fmin(y - 0.2, 2.8 - y));
    const double hole = std::hypot(x - 1.2, y - 1.5) - 0.5;
    return std::fmin(rect, hole);
}

bool HasPointNear(const ON_SimpleArray<ON_3dPoint>& points, const ON_3dPoint& p, double tol) {
    for (int i = 0; i < points.Count(); ++i)
        if (points[i].DistanceTo(p) <= tol) return true;
    return false;
}

// Where the infinite line through p along d crosses triangle abc (Moeller-Trumbore), if it does.
bool LineTriangle(const ON_3dPoint& p, const ON_3dVector& d, const ON_3dPoint& a, const ON_3dPoint& b,
                  const ON_3dPoint& c, ON_3dPoint& hit) {
    const ON_3dVector e1 = b - a, e2 = c - a, h = ON_CrossProduct(d, e2);
    const double det = e1 * h;
    if (std::fabs(det) < 1e-14) return false;
    const ON_3dVector s = p - a;
    const double u = (s * h) / det;
    const ON_3dVector q = ON_CrossProduct(s, e1);
    const double v = (d * q) / det;
    if (u < 0.0 || v < 0.0 || u + v > 1.0) return false;
    hit = p + d * ((e2 * q) / det);
    return true;
}

void DeleteAll(ON_SimpleArray<ON_PolylineCurve*>& a) {
    for (int i = 0; i < a.Count(); ++i) delete a[i];
    a.Empty();
}

}  // namespace

TEST(ProjectPoints, OntoAPlanePatchWhereTheLineMeetsIt) {
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    std::mt19937 rng(1081);
    std::uniform_real_distribution<double> u(-0.3, 1.3), h(0.05, 2.0), dir(-1.0, 1.0);
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
        const ON_3dPoint P(u(rng), u(rng), h(rng));
        ON_3dVector D(dir(rng), dir(rng), -1.0 + 0.5 * dir(rng));
        const ON_3dPoint expected = P - D * (P.z / D.z);
        const bool inside = expected.x > 1e-6 && expected.x < 1 - 1e-6 && expected.y > 1e-6 && expected.y < 1 - 1e-6;
        const bool outside = expected.x < -1e-3 || expected.x > 1 + 1e-3 || expected.y < -1e-3 || expected.y > 1 + 1e-3;
        if (!inside && !outside) continue;
        const ON_SimpleArray<ON_3dPoint> r = ProjectPointsToSurfaceAlongVector(P, false, D, patch.get());
        if (inside) {
            ++hits;
            EXPECT_TRUE(HasPointNear(r, expected, 1e-7)) << k;
        } else {
            EXPECT_EQ(r.Count(), 0) << k;
        }
    }
    EXPECT_GT(hits, 50);
}

TEST(ProjectPoints, OntoACylinderAtTheRootsOfTheLine) {
    // A cylinder of radius 1 about z, 0 <= z <= 2; lines across it in the plane z = h.
    const auto cylinder = on_mesh_fixtures::Cylinder(1.0, 2.0);
    std::mt19937 rng(1082);
    std::uniform_real_distribution<double> a(0.0, 2.0 * on_mesh_fixtures::kPi), r(0.0, 0.95), z(0.1, 1.9);
    for (int k = 0; k < 60; ++k) {
        const double angle = a(rng), offset = r(rng);
        const ON_3dPoint P(3.0 * std::cos(angle) - offset * std::sin(angle),
                           3.0 * std::sin(angle) + offset * std::cos(angle), z(rng));
        const ON_3dVector D(-std::cos(angle), -std::sin(angle), 0.0);
        // The two roots of |P + s D|_xy = 1.
        const double b = P.x * D.x + P.y * D.y, c = P.x * P.x + P.y * P.y - 1.0, disc = std::sqrt(b * b - c);
        const ON_SimpleArray<ON_3dPoint> result = ProjectPointsToSurfaceAlongVector(P, false, D, cylinder.get());
        EXPECT_TRUE(HasPointNear(result, P + D * (-b - disc), 1e-6)) << k;
        EXPECT_TRUE(HasPointNear(result, P + D * (-b + disc), 1e-6)) << k;
        for (int i = 0; i < result.Count(); ++i) EXPECT_NEAR(std::hypot(result[i].x, result[i].y), 1.0, 1e-6);
    }
}

TEST(ProjectPoints, OntoATrimmedFaceDropsPointsBeyondTheTrims) {
    const auto brep = FlatFaceWithHole();
    const ON_BrepFace& face = brep->m_F[0];
    std::mt19937 rng(1083);
    std::uniform_real_distribution<double> x(-0.5, 4.5), y(-0.5, 3.5), h(0.1, 1.0), dir(-0.5, 0.5);
    int inside = 0, outside = 0;
    for (int k = 0; k < 600; ++k) {
        const ON_3dPoint P(x(rng), y(rng), h(rng));
        const ON_3dVector D(dir(rng), dir(rng), -1.0);
        const ON_3dPoint expected = P - D * (P.z / D.z);
        const double margin = InsideDistance(expected.x, expected.y);
        if (std::fabs(margin) < 1e-2) continue;  // the trims are chords of 64 a side
        const ON_SimpleArray<ON_3dPoint> r = ProjectPointsToSurfaceAlongVector(P, false, D, &face);
        if (margin > 0) {
            ++inside;
            EXPECT_TRUE(HasPointNear(r, expected, 1e-7)) << k;
        } else {
            ++outside;
            EXPECT_EQ(r.Count(), 0) << k;
        }
        // The polysurface answers the same through the host projection.
        const ON_SimpleArray<ON_3dPoint> b = ProjectPointsToBrepAlongVector(P, false, D, brep.get());
        EXPECT_EQ(b.Count() > 0, margin > 0) << k;
        if (margin > 0) EXPECT_TRUE(HasPointNear(b, expected, 1e-7)) << k;
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

TEST(ProjectPoints, NormalModeTakesANearClosestPoint) {
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    // Beside the patch: the normal line misses it, but the closest point lies within 0.1.
    ON_SimpleArray<ON_3dPoint> r =
        ProjectPointsToSurfaceAlongVector(ON_3dPoint(1.05, 0.5, 0.0), true, ON_3dVector(0, 0, 0), patch.get());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_LE(r[0].DistanceTo(ON_3dPoint(1, 0.5, 0)), 1e-9);
    r = ProjectPointsToSurfaceAlongVector(ON_3dPoint(1.5, 0.5, 0.0), true, ON_3dVector(0, 0, 0), patch.get());
    EXPECT_EQ(r.Count(), 0);
    // Above it: the closest point and the normal line's crossing, both the foot.
    r = ProjectPointsToSurfaceAlongVector(ON_3dPoint(0.3, 0.6, 2.0), true, ON_3dVector(1, 0, 0), patch.get());
    ASSERT_GE(r.Count(), 1);
    for (int i = 0; i < r.Count(); ++i) EXPECT_LE(r[i].DistanceTo(ON_3dPoint(0.3, 0.6, 0)), 1e-9);
    // The polysurface in normal mode: the closest point only.
    const auto brep = FlatFaceWithHole();
    r = ProjectPointsToBrepAlongVector(ON_3dPoint(1.2, 1.5, 0.7), true, ON_3dVector(0, 0, 1), brep.get());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_LE(r[0].DistanceTo(ON_3dPoint(1.2, 1.5, 0)), 1e-9);  // trims are not considered
}

TEST(ProjectPoints, OntoAMeshAsBruteForceOverAllTriangles) {
    // Differential: the tree's crossings against every triangle of a bumpy grid.
    const auto mesh = analysis_fixtures::GridMesh(
        24, 2.0, [](double x, double y) { return 0.3 * std::sin(2.0 * x) * std::cos(3.0 * y); });
    const double reach = 3.0 * mesh->BoundingBox().m_min.DistanceTo(mesh->BoundingBox().m_max);
    std::mt19937 rng(1084);
    std::uniform_real_distribution<double> xy(-0.3, 2.3), z(-1.0, 1.0), dir(-1.0, 1.0);
    int compared = 0;
    for (int k = 0; k < 1500; ++k) {
        const ON_3dPoint P(xy(rng), xy(rng), z(rng));
        ON_3dVector D(dir(rng), dir(rng), dir(rng));
        if (k % 5 == 0) D = ON_3dVector(0.02 * dir(rng), 0.02 * dir(rng), 1.0);  // steep, as a pick line
        ON_3dVector d = D;
        if (!d.Unitize()) continue;
        std::vector<ON_3dPoint> brute;
        for (int f = 0; f < mesh->FaceCount(); ++f) {
            const ON_MeshFace& face = mesh->m_F[f];
            ON_3dPoint hit;
            const auto corner = [&](int i) {
                const ON_3fPoint& v = mesh->m_V[face.vi[i]];
                return ON_3dPoint(v.x, v.y, v.z);
            };
            if (LineTriangle(P, d, corner(0), corner(1), corner(2), hit) && std::fabs((hit - P) * d) <= reach)
                brute.push_back(hit);
        }
        const ON_SimpleArray<ON_3dPoint> r = ProjectPointsToMeshAlongVector(P, false, D, mesh.get());
        if (brute.empty()) {
            // Only the marching fallback can answer, with a point near the mesh.
            ASSERT_LE(r.Count(), 1);
            if (r.Count() == 1) {
                ON_MESH_POINT mp;
                ASSERT_TRUE(mesh->GetClosestPoint(r[0], &mp));
                EXPECT_LE(r[0].DistanceTo(mp.m_P), 0.1 + 1e-12);
            }
            continue;
        }
        ++compared;
        for (const ON_3dPoint& b : brute) EXPECT_TRUE(HasPointNear(r, b, 1e-7)) << k;
        for (int i = 0; i < r.Count(); ++i) {
            bool near = false;
            for (const ON_3dPoint& b : brute) near = near || b.DistanceTo(r[i]) <= 1e-7;
            EXPECT_TRUE(near) << k;
        }
    }
    EXPECT_GT(compared, 500);
}

TEST(ProjectPoints, MeshNormalModeAndTheMarchingSearch) {
    const auto mesh = analysis_fixtures::FlatGridMesh(4, 1.0);
    // On the mesh: the point itself.
    ON_SimpleArray<ON_3dPoint> r =
        ProjectPointsToMeshAlongVector(ON_3dPoint(0.3, 0.4, 2e-5), true, ON_3dVector(1, 0, 0), mesh.get());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r[0], ON_3dPoint(0.3, 0.4, 2e-5));
    // Above it: straight down onto the foot.
    r = ProjectPointsToMeshAlongVector(ON_3dPoint(0.3, 0.4, 1.0), true, ON_3dVector(1, 0, 0), mesh.get());
    ASSERT_GE(r.Count(), 1);
    EXPECT_LE(r[0].DistanceTo(ON_3dPoint(0.3, 0.4, 0)), 1e-7);
    // A ray in the mesh's plane, which the tree sees as no crossing, is found by the march; a ray past
    // the mesh's box is not.
    ON_3dPoint out;
    EXPECT_TRUE(IntersectLineWithMesh(ON_3dPoint(0.5, -0.5, 0.0), ON_3dVector(0, 0.2, 0), mesh.get(), out));
    ON_MESH_POINT mp;
    ASSERT_TRUE(mesh->GetClosestPoint(out, &mp));
    EXPECT_LE(out.DistanceTo(mp.m_P), 0.1);
    EXPECT_FALSE(IntersectLineWithMesh(ON_3dPoint(1.05, -0.5, 0.0), ON_3dVector(0, 0.2, 0), mesh.get(), out));
    EXPECT_FALSE(
        IntersectLineWithMesh(ON_3dPoint(0.5, 0.5, 1.0), ON_3dVector(0, 0, 1), mesh.get(), out));  // box behind
}

TEST(ProjectPoints, RefusesBadInput) {
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    const auto mesh = analysis_fixtures::FlatGridMesh(2, 1.0);
    const ON_Mesh empty;
    const ON_3dPoint P(0.5, 0.5, 1.0);
    const ON_3dVector down(0, 0, -1), zero(0, 0, 0), nan(std::nan(""), 0, 0);
    EXPECT_EQ(ProjectPointsToSurfaceAlongVector(P, false, down, nullptr).Count(), 0);
    EXPECT_EQ(ProjectPointsToSurfaceAlongVector(P, false, zero, patch.get()).Count(), 0);
    EXPECT_EQ(ProjectPointsToSurfaceAlongVector(P, false, nan, patch.get()).Count(), 0);
    EXPECT_EQ(ProjectPointsToSurfaceAlongVector(ON_3dPoint(std::nan(""), 0, 0), false, down, patch.get()).Count(), 0);
    EXPECT_EQ(ProjectPointsToMeshAlongVector(P, false, down, nullptr).Count(), 0);
    EXPECT_EQ(ProjectPointsToMeshAlongVector(P, false, down, &empty).Count(), 0);
    EXPECT_EQ(ProjectPointsToMeshAlongVector(P, false, zero, mesh.get()).Count(), 0);
    EXPECT_EQ(ProjectPointsToBrepAlongVector(P, false, down, nullptr).Count(), 0);
    ON_3dPoint out;
    EXPECT_FALSE(IntersectLineWithMesh(P, down, &empty, out));
    EXPECT_EQ(ProjectPolylineToPlane(nullptr, ON_Plane()), nullptr);
    ON_3dPointArray pts;
    pts.Append(P);
    pts.Append(ON_3dPoint(0.6, 0.5, 1.0));
    const ON_PolylineCurve c(pts);
    EXPECT_EQ(ProjectPolylineToSurfaceAlongVector(&c, false, false, down, patch.get(), -1.0).Count(), 0);
    EXPECT_EQ(ProjectPolylineToMeshAlongVector(&c, false, false, nan, mesh.get(), 0.01).Count(), 0);
    EXPECT_EQ(ProjectPolylineToBrep(&c, down, nullptr, 0.01), nullptr);
    EXPECT_FALSE(FindProjectionBoundaryOnSurface(P, P, false, down, patch.get(), -1.0, out));
    double u = 0, v = 0;
    EXPECT_FALSE(FindFaceBoundaryCrossing(0, 0, 1, 1, nullptr, 0.01, u, v));
    EXPECT_EQ(SplitCurveOnSurfaceByFace(nullptr, patch.get(), 0.01).Count(), 0);
}

TEST(ProjectPolylines, OntoAPlaneVertexByVertex) {
    ON_3dPointArray pts;
    for (int i = 0; i < 5; ++i) pts.Append(ON_3dPoint(i, i * i, 3.0 - i));
    const ON_PolylineCurve c(pts);
    const ON_Plane plane(ON_3dPoint(0, 0, 1), ON_3dVector(1, 1, 1));
    std::unique_ptr<ON_PolylineCurve> p(ProjectPolylineToPlane(&c, plane));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LE(std::fabs(plane.DistanceTo(p->m_pline[i])), 1e-12);
        // The move is along the normal only.
        EXPECT_LE(ON_CrossProduct(c.m_pline[i] - p->m_pline[i], plane.zaxis).Length(), 1e-12);
    }
}

TEST(ProjectPolylines, ALineOverAHoleGivesTwoPiecesEndingOnTheBorder) {
    const auto brep = FlatFaceWithHole();
    const ON_BrepFace& face = brep->m_F[0];
    const auto grid = analysis_fixtures::FlatGridMesh(1, 1.0);
    // Across the hole at y = 1.5, from outside the face to inside it: outside, in, hole, in, outside.
    ON_3dPointArray pts;
    for (int i = 0; i <= 40; ++i) pts.Append(ON_3dPoint(-0.1 + 4.2 * i / 40.0, 1.5, 0.5));
    const ON_PolylineCurve line(pts);
    const double tol = 1e-3;
    ON_SimpleArray<ON_PolylineCurve*> pieces =
        ProjectPolylineToSurfaceAlongVector(&line, false, false, ON_3dVector(0, 0, -1), &face, tol);
    ASSERT_EQ(pieces.Count(), 2);
    const double ends[2][2] = {{0.2, 0.7}, {1.7, 3.8}};
    for (int k = 0; k < 2; ++k) {
        const ON_PolylineCurve& p = *pieces[k];
        for (int i = 0; i < p.PointCount(); ++i) EXPECT_GE(InsideDistance(p.m_pline[i].x, p.m_pline[i].y), -tol);
        EXPECT_NEAR(p.m_pline[0].x, ends[k][0], tol) << k;
        EXPECT_NEAR(p.m_pline[p.PointCount() - 1].x, ends[k][1], tol) << k;
    }
    DeleteAll(pieces);
    pieces = ProjectPolylineToSurfaceAlongVector(&line, true, false, ON_3dVector(0, 0, -1), &face, tol);
    ASSERT_EQ(pieces.Count(), 1);
    EXPECT_TRUE(pieces[0]->IsValid());
    DeleteAll(pieces);
    // Missing the target altogether: no piece.
    ON_3dPointArray far;
    far.Append(ON_3dPoint(5, 5, 1));
    far.Append(ON_3dPoint(6, 5, 1));
    const ON_PolylineCurve away(far);
    EXPECT_EQ(ProjectPolylineToSurfaceAlongVector(&away, true, false, ON_3dVector(0, 0, -1), &face, tol).Count(), 0);
    EXPECT_EQ(ProjectPolylineToMeshAlongVector(&away, true, false, ON_3dVector(0, 0, -1), grid.get(), tol).Count(), 0);
}

TEST(ProjectPolylines, OntoAMeshCutWhereItLeaves) {
    const auto mesh = analysis_fixtures::FlatGridMesh(6, 1.0);
    ON_3dPointArray pts;
    for (int i = 0; i <= 20; ++i) pts.Append(ON_3dPoint(-0.5 + 2.0 * i / 20.0, 0.5, 0.4));
    const ON_PolylineCurve line(pts);
    ON_SimpleArray<ON_PolylineCurve*> pieces =
        ProjectPolylineToMeshAlongVector(&line, false, false, ON_3dVector(0, 0, -1), mesh.get(), 1e-3);
    ASSERT_EQ(pieces.Count(), 1);
    const ON_PolylineCurve& p = *pieces[0];
    // The ends lie within the marching search's reach of the mesh's sides.
    EXPECT_NEAR(p.m_pline[0].x, 0.0, 0.1);
    EXPECT_NEAR(p.m_pline[p.PointCount() - 1].x, 1.0, 0.1);
    for (int i = 1; i + 1 < p.PointCount(); ++i) EXPECT_NEAR(p.m_pline[i].z, 0.0, 1e-9);
    DeleteAll(pieces);
}

TEST(ProjectPolylines, OntoAPolysurfaceByClosestPoints) {
    const auto brep = FlatFaceWithHole();
    ON_3dPointArray pts;
    for (int i = 0; i < 6; ++i) pts.Append(ON_3dPoint(0.5 + 0.5 * i, 1.0, 0.3 * i));
    const ON_PolylineCurve c(pts);
    std::unique_ptr<ON_PolylineCurve> p(ProjectPolylineToBrep(&c, ON_3dVector(0, 0, 1), brep.get(), 0.01));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->PointCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_LE(p->m_pline[i].DistanceTo(ON_3dPoint(c.m_pline[i].x, 1.0, 0.0)), 1e-9);
}

TEST(SplitCurveOnSurface, PiecesInsideTheFaceEndOnItsBorder) {
    const auto brep = FlatFaceWithHole();
    const ON_BrepFace& face = brep->m_F[0];
    ON_3dPointArray uv;
    for (int i = 0; i <= 30; ++i) uv.Append(ON_3dPoint(0.5 + 1.5 * i / 30.0, 1.5, 0.0));  // into and out of the hole
    ON_PolylineCurve c2(uv);
    (void)c2.ChangeDimension(2);
    const KAM_ON_CurveOnSurface K(&c2, nullptr, &face);
    const double tol = 1e-3;
    ON_SimpleArray<ON_CurveOnSurface*> parts = SplitCurveOnSurfaceByFace(&K, &face, tol);
    ASSERT_EQ(parts.Count(), 2);
    for (int k = 0; k < parts.Count(); ++k) {
        ASSERT_TRUE(parts[k]->m_c2 && parts[k]->m_c3);
        ON_SimpleArray<ON_3dPoint> p;
        ASSERT_GE(parts[k]->m_c2->IsPolyline(&p), 2);
        // One end of each part lies on the hole's circle, and the space curve follows the face.
        const ON_3dPoint end = k == 0 ? *p.Last() : p[0];
        EXPECT_NEAR(std::hypot(end.x - 1.2, end.y - 1.5), 0.5, 1e-2);
        const ON_Interval d = parts[k]->Domain();
        for (int i = 0; i <= 10; ++i) {
            const double t = d.ParameterAt(i / 10.0);
            const ON_3dPoint a = parts[k]->PointAt(t), b = parts[k]->m_c3->PointAt(t);
            EXPECT_LE(a.DistanceTo(b), 1e-9);
        }
        delete parts[k];
    }
    // Not a brep face: one duplicate.
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 4, 3);
    parts = SplitCurveOnSurfaceByFace(&K, patch.get(), tol);
    ASSERT_EQ(parts.Count(), 1);
    EXPECT_TRUE(KAM_ON_CurveOnSurface::Cast(parts[0]));
    delete parts[0];
}
