// Surface from mesh: results measured by the test through the mesh's own height field, read exactly
// inside each grid cell.
#include "analysis/geometry/surface_from_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "analysis/geometry/surface_deviation.h"
#include "analysis_fixtures.h"
#include "document/geometry/surface_cv_editing.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

using analysis_fixtures::GridMesh;

double Field(double x, double y) {
    const double a = x / 4.0, b = y / 3.0;
    return 1.2 * a * a * (1.5 - a) + 0.9 * b * (1 - b) * (1 + a) + 0.6 * a * b * b * b;
}

// An n x n grid over [0, size]^2 of the field, its cells split along (i, j)-(i+1, j+1), as GridMesh.
struct HeightMesh {
    int n;
    double size;
    std::unique_ptr<ON_Mesh> mesh;
    // The mesh's height at (x, y): the plane of its triangle; false outside the square.
    bool HeightAt(double x, double y, double& z) const {
        const double h = size / n;
        if (x < -1e-9 || y < -1e-9 || x > size + 1e-9 || y > size + 1e-9) return false;
        const int i = std::min(n - 1, std::max(0, int(x / h))), j = std::min(n - 1, std::max(0, int(y / h)));
        const double u = x / h - i, v = y / h - j;
        auto Z = [&](int a, int b) { return double(mesh->m_V[b * (n + 1) + a].z); };
        const double z00 = Z(i, j), z10 = Z(i + 1, j), z11 = Z(i + 1, j + 1), z01 = Z(i, j + 1);
        z = u >= v ? z00 + u * (z10 - z00) + v * (z11 - z10) : z00 + v * (z01 - z00) + u * (z11 - z01);
        return true;
    }
};

HeightMesh MakeHeightMesh(int n, double size, double (*f)(double, double)) { return {n, size, GridMesh(n, size, f)}; }

// The worst vertical distance of a 50 x 50 grid of the surface from the mesh (an upper bound of the
// distance), and how many samples fell outside the mesh's square.
double WorstVertical(const ON_Surface& s, const HeightMesh& m, int& outside) {
    double worst = 0.0;
    outside = 0;
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 50; ++b) {
            const ON_3dPoint p = s.PointAt(s.Domain(0).ParameterAt(a / 49.0), s.Domain(1).ParameterAt(b / 49.0));
            double z;
            if (!m.HeightAt(p.x, p.y, z)) {
                ++outside;
                continue;
            }
            worst = std::max(worst, std::fabs(p.z - z));
        }
    return worst;
}

}  // namespace

TEST(SurfaceFromMesh, RecoversAGentleHeightField) {
    const HeightMesh m = MakeHeightMesh(24, 4.0, Field);
    std::unique_ptr<ON_Surface> s(CreateSurfaceFromMesh(m.mesh.get(), 5, false, 0.0));
    ASSERT_TRUE(s);
    int outside = 0;
    EXPECT_LE(WorstVertical(*s, m, outside), 0.15);
    EXPECT_LE(outside, 50);
    // Extrapolate off: the patch corners lie on the mesh.
    const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(s.get());
    ASSERT_TRUE(nurbs);
    EXPECT_GT(nurbs->Degree(0), 1);  // the bilinear patch alone is off by more than 0.1
    for (int i : {0, nurbs->CVCount(0) - 1})
        for (int j : {0, nurbs->CVCount(1) - 1}) {
            ON_3dPoint p;
            (void)nurbs->GetCV(i, j, p);
            ON_MESH_POINT mp;
            ASSERT_TRUE(m.mesh->GetClosestPoint(p, &mp));
            EXPECT_LT(p.DistanceTo(mp.m_P), 0.05);
        }
}

TEST(SurfaceFromMesh, PlanarRegionsDegreeOneAndBadInput) {
    // A planar region: the bilinear patch, no degree raised, on the plane.
    const auto flat = analysis_fixtures::FlatGridMesh(6, 3.0, 0.5);
    std::unique_ptr<ON_Surface> s(CreateSurfaceFromMesh(flat.get(), 5, false, 0.0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Degree(0), 1);
    EXPECT_EQ(s->Degree(1), 1);
    for (double a : {0.0, 0.3, 1.0})
        for (double b : {0.0, 0.6, 1.0})
            EXPECT_NEAR(s->PointAt(s->Domain(0).ParameterAt(a), s->Domain(1).ParameterAt(b)).z, 0.5, 1e-6);

    // Maximum degree 1: the bilinear patch without fitting.
    const HeightMesh m = MakeHeightMesh(12, 4.0, Field);
    std::unique_ptr<ON_Surface> bilinear(CreateSurfaceFromMesh(m.mesh.get(), 1, false, 0.0));
    ASSERT_TRUE(bilinear);
    EXPECT_EQ(bilinear->Degree(0), 1);

    // A region whose normal lies along x: the same field stood up; the result lies on it.
    auto standing = std::make_unique<ON_Mesh>(*m.mesh);
    for (int k = 0; k < standing->VertexCount(); ++k) {
        const ON_3fPoint p = standing->m_V[k];
        standing->m_V[k] = ON_3fPoint(p.z + 7.0f, p.x, p.y);
    }
    standing->m_FN.Empty();
    std::unique_ptr<ON_Surface> side(CreateSurfaceFromMesh(standing.get(), 3, false, 0.0));
    ASSERT_TRUE(side);
    for (double a : {0.1, 0.5, 0.9}) {
        const ON_3dPoint p = side->PointAt(side->Domain(0).ParameterAt(a), side->Domain(1).ParameterAt(a));
        double z;
        ASSERT_TRUE(m.HeightAt(p.y, p.z, z));
        EXPECT_NEAR(p.x, z + 7.0, 0.2);
    }

    // A closed mesh (an octahedron), no faces, a mesh along a line, bad degrees: null.
    ON_Mesh octa;
    const ON_3dPoint v[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const ON_3dPoint& p : v) (void)octa.SetVertex(octa.VertexCount(), p);
    const int f[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& t : f) (void)octa.SetTriangle(octa.FaceCount(), t[0], t[1], t[2]);
    EXPECT_EQ(CreateSurfaceFromMesh(&octa, 3, false, 0.0), nullptr);
    ON_Mesh no_faces;
    (void)no_faces.SetVertex(0, ON_3dPoint(0, 0, 0));
    EXPECT_EQ(CreateSurfaceFromMesh(&no_faces, 3, false, 0.0), nullptr);
    ON_Mesh line;
    for (int k = 0; k < 3; ++k) (void)line.SetVertex(k, ON_3dPoint(k, 0, 0));
    (void)line.SetTriangle(0, 0, 1, 2);
    EXPECT_EQ(CreateSurfaceFromMesh(&line, 3, false, 0.0), nullptr);
    EXPECT_EQ(CreateSurfaceFromMesh(nullptr, 3, false, 0.0), nullptr);
    EXPECT_EQ(CreateSurfaceFromMesh(flat.get(), 0, false, 0.0), nullptr);
    EXPECT_EQ(CreateSurfaceFromMesh(flat.get(), 33, false, 0.0), nullptr);
    EXPECT_EQ(FitPatchToMesh(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0), ON_3dPoint(0, 1, 0), false,
                             flat.get(), 0),
              nullptr);
}

TEST(SurfaceFromMesh, ExtrapolatedResultCoversTheBox) {
    const HeightMesh m = MakeHeightMesh(12, 4.0, Field);
    std::unique_ptr<ON_Surface> s(CreateSurfaceFromMesh(m.mesh.get(), 3, true, 0.0));
    ASSERT_TRUE(s);
    ON_BoundingBox box;
    ASSERT_TRUE(s->GetBoundingBox(box));
    EXPECT_LE(box.m_min.x, 0.05);
    EXPECT_LE(box.m_min.y, 0.05);
    EXPECT_GE(box.m_max.x, 3.95);
    EXPECT_GE(box.m_max.y, 3.95);
}

// Corners and areas as one table; the mended case of fewer than four distinct nearest vertices.
TEST(SurfaceFromMesh, PatchCornersAndQuadrilateralAreas) {
    struct AreaCase {
        ON_3dPoint p[4];
        double area;
    };
    const AreaCase areas[] = {
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 2.0},
        // Distances to the diagonals are to the segments: the dart's P0 and P2 lie beyond (2, 1)-(2, 3).
        {{{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}}, 2.0 * std::sqrt(5.0)},
        // A bow-tie: 6 along P0-P2; along P1-P3, 0.5 sqrt 17 (1 + 8 / sqrt 17) = 6.06.
        {{{0, 0, 0}, {4, 2, 0}, {4, 0, 0}, {0, 1, 0}}, 6.0},
        {{{0, 0, 0}, ON_3dPoint::UnsetPoint, {1, 1, 0}, {0, 1, 0}}, 0.0},
    };
    for (const AreaCase& c : areas) EXPECT_NEAR(QuadrilateralArea(c.p[0], c.p[1], c.p[2], c.p[3]), c.area, 1e-12);

    // A square boundary of 4 points per side: its corners, ascending.
    ON_3dPointArray square;
    for (int k = 0; k < 16; ++k) {
        const int side = k / 4, t = k % 4;
        const double s = t / 4.0;
        const ON_3dPoint p = side == 0   ? ON_3dPoint(s, 0, 0)
                             : side == 1 ? ON_3dPoint(1, s, 0)
                             : side == 2 ? ON_3dPoint(1 - s, 1, 0)
                                         : ON_3dPoint(0, 1 - s, 0);
        square.Append(p);
    }
    square.Append(square[0]);
    const ON_PolylineCurve boundary(square);
    const ON_BoundingBox box(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0.1));
    const ON_SimpleArray<int> corners = FindPatchCorners(0, box, &boundary, 1.0);
    ASSERT_EQ(corners.Count(), 4);
    EXPECT_EQ(corners[0], 0);
    EXPECT_EQ(corners[1], 4);
    EXPECT_EQ(corners[2], 8);
    EXPECT_EQ(corners[3], 12);
    // Two distinct vertices only: the shorter list.
    ON_3dPointArray two;
    two.Append(ON_3dPoint(0.5, 0, 0));
    two.Append(ON_3dPoint(0.5, 1, 0));
    const ON_PolylineCurve pair(two);
    const ON_SimpleArray<int> few = FindPatchCorners(0, box, &pair, 1.0);
    EXPECT_EQ(few.Count(), 2);
    EXPECT_EQ(FindPatchCorners(0, box, nullptr, 1.0).Count(), 0);
    EXPECT_EQ(FindPatchCorners(0, ON_BoundingBox(), &boundary, 1.0).Count(), 0);
}

// TryCornerOffset keeps a move only when the sum does not grow and the boundary stays within 1.3 r.
TEST(SurfaceFromMesh, CornerOffsetRestoresFailedTrials) {
    const auto flat = analysis_fixtures::FlatGridMesh(6, 3.0, 0.0);
    auto s = analysis_fixtures::FlatPatch(0, 0, 3, 3, 0.0);
    ON_3dPointArray corner_pts;
    corner_pts.Append(ON_3dPoint(0, 0, 0));
    corner_pts.Append(ON_3dPoint(3, 0, 0));
    const ON_PolylineCurve L(corner_pts);
    ON_3dPoint P;
    (void)s->GetCV(0, 0, P);
    // Away from a flat mesh: the sum grows, the move is undone.
    double sum = 0.0, r = 10.0;
    TryCornerOffset(0, 1.0, P, flat.get(), &L, sum, r, 0, 0, s.get());
    ON_3dPoint after;
    (void)s->GetCV(0, 0, after);
    EXPECT_TRUE(after == P);
    EXPECT_EQ(r, 10.0);
    // Sum allowed, boundary distance 1 > 1.3 * 0.5: undone.
    sum = 1e300, r = 0.5;
    TryCornerOffset(0, 1.0, P, flat.get(), &L, sum, r, 0, 0, s.get());
    (void)s->GetCV(0, 0, after);
    EXPECT_TRUE(after == P);
    // Both allowed: kept, with the new distance.
    sum = 1e300, r = 1.0;
    TryCornerOffset(0, 1.0, P, flat.get(), &L, sum, r, 0, 0, s.get());
    (void)s->GetCV(0, 0, after);
    EXPECT_NEAR(after.z, 1.0, 1e-12);
    EXPECT_NEAR(r, 1.0, 1e-12);
    EXPECT_LT(sum, 1e300);
}

TEST(SurfaceFromMesh, AverageNormalOfAPlanarMesh) {
    auto mesh = analysis_fixtures::FlatGridMesh(3, 2.0);
    ON_Xform turn;
    turn.Rotation(0.6, ON_3dVector(1, 2, 0), ON_3dPoint(0, 0, 0));
    ASSERT_TRUE(mesh->Transform(turn));
    mesh->m_FN.Empty();
    ON_3dVector n;
    ASSERT_TRUE(GetMeshAverageNormal(*mesh, n));
    ON_3dPoint tip(0, 0, 1);
    tip.Transform(turn);
    EXPECT_NEAR(n.x, tip.x, 1e-6);
    EXPECT_NEAR(n.y, tip.y, 1e-6);
    EXPECT_NEAR(n.z, tip.z, 1e-6);
    ON_Mesh empty;
    EXPECT_FALSE(GetMeshAverageNormal(empty, n));
}

// The routine's own measure, recomputed as it takes it (10 x 10 iso-lines along the surface's normals
// onto the mesh, overlap mode), is within the target the fit aims at.
TEST(SurfaceFromMesh, TheRoutinesOwnMeasureMeetsItsTarget) {
    const HeightMesh m = MakeHeightMesh(24, 4.0, Field);
    std::unique_ptr<ON_Surface> s(CreateSurfaceFromMesh(m.mesh.get(), 5, false, 0.0));
    const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(s.get());
    ASSERT_TRUE(nurbs);
    KAM_SurfaceDeviation d;
    d.OverlapMode = true;
    ASSERT_TRUE(d.ComputeSurfaceToGeometry(nurbs, 10, 10, m.mesh.get()));
    ASSERT_TRUE(d.Valid);
    EXPECT_LE(d.MaxDeviation, kMeshFitTarget);
}

// A pass whose deviation sum grows still becomes the surface and ends the fit. The fixture: a flat
// bicubic fitted to a creased height field, then fitted again from where the first fit ended (its
// own measure handed in); that second fit's pass overshoots the crease and its sum grows. The surface
// handed back is that pass's: its own measure is the grown sum, above the one handed in.
TEST(SurfaceFromMesh, APassWhoseSumGrowsStillBecomesTheSurface) {
    const HeightMesh m = MakeHeightMesh(24, 4.0, [](double x, double y) { return std::fabs(x - 2.0) + 0.3 * y; });
    auto measure = [&](const ON_NurbsSurface& s, double& maximum, double& sum) {
        KAM_SurfaceDeviation d;
        d.OverlapMode = true;
        ASSERT_TRUE(d.ComputeSurfaceToGeometry(&s, 10, 10, m.mesh.get()));
        maximum = d.MaxDeviation;
        sum = d.DeviationSum;
    };
    auto s = analysis_fixtures::FlatPatch(0.2, 0.2, 3.8, 3.8, 0.3);
    ASSERT_TRUE(s->IncreaseDegree(0, 3));
    ASSERT_TRUE(s->IncreaseDegree(1, 3));
    double e = 0.0, sum = 0.0;
    measure(*s, e, sum);
    FitSurfaceControlPointsToMesh(e, sum, m.mesh.get(), nullptr, false, *s);
    measure(*s, e, sum);
    const double handed_in = sum;
    const ON_NurbsSurface first(*s);
    FitSurfaceControlPointsToMesh(e, sum, m.mesh.get(), nullptr, false, *s);
    ASSERT_GT(sum, handed_in);  // the fixture shows the case
    double own_maximum, own_sum;
    measure(*s, own_maximum, own_sum);
    EXPECT_NEAR(own_sum, sum, 1e-9 * sum);
    EXPECT_NEAR(own_maximum, e, 1e-12);
    bool moved = false;
    for (int i = 0; i < s->CVCount(0); ++i)
        for (int j = 0; j < s->CVCount(1); ++j) {
            ON_3dPoint p, q;
            (void)s->GetCV(i, j, p);
            (void)first.GetCV(i, j, q);
            moved = moved || !(p == q);
        }
    EXPECT_TRUE(moved);
}
