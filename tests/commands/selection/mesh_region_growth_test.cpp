// Mesh region growth: each region is measured by the test (normals from the vertices, adjacency by
// its own walk over welded corners), the merges of Add and Reduce by their face order, the region and
// complement meshes by their faces and kept vertex data, the boundary by its points.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "commands/selection/mesh_subset_creator.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/commands/selection/mesh_fixtures.h"

namespace {

using namespace region_fixtures;

constexpr double kDegree = kPi / 180.0;

KAM_FeatureObj_ptr Wrap(const ON_Mesh& mesh) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(new ON_Mesh(mesh));
    return f;
}

ON_3dPoint Centre(const ON_Mesh& m, int f) {
    const int n = m.m_F[f].IsTriangle() ? 3 : 4;
    double x = 0, y = 0, z = 0;
    for (int k = 0; k < n; ++k) {
        const Vec c = Corner(m, f, k);
        x += c.x;
        y += c.y;
        z += c.z;
    }
    return ON_3dPoint(x / n, y / n, z / n);
}

// A worker over the mesh, its reference point at the centre of face `at`.
std::unique_ptr<KAM_MeshSubsetCreatorOpImpl> Worker(const ON_Mesh& mesh, int at, double tolerance) {
    auto w = std::make_unique<KAM_MeshSubsetCreatorOpImpl>();
    w->m_InputObjects.Append(Wrap(mesh));
    const ON_3dPoint p = Centre(mesh, at);
    w->m_ReferencePoint[0] = p.x;
    w->m_ReferencePoint[1] = p.y;
    w->m_ReferencePoint[2] = p.z;
    w->m_GrowAngleTolerance = tolerance;
    w->m_ReduceAngleTolerance = tolerance;
    w->m_AddToRegion = false;
    return w;
}

std::vector<int> Faces(const KAM_Array<int>& a) { return std::vector<int>(a.begin(), a.end()); }

// What the growth must deliver, by the test's own measures: the seed first, each face once, each
// within the tolerance of the seed's normal, all reached from the seed across edges inside the
// region, and every face across the region's border outside the tolerance (slack for the float
// normals the code reads).
void ExpectRegion(const ON_Mesh& m, int seed, double tolerance, const std::vector<int>& region) {
    constexpr double kSlack = 1e-6;
    ASSERT_FALSE(region.empty());
    EXPECT_EQ(region[0], seed);
    const std::set<int> in(region.begin(), region.end());
    EXPECT_EQ(in.size(), region.size()) << "a face twice";
    const Vec s = FaceNormal(m, seed);
    for (int f : region) EXPECT_LE(AngleBetween(s, FaceNormal(m, f)), tolerance + kSlack) << "face " << f;
    const auto adjacent = EdgeAdjacency(m);
    std::set<int> reached{seed};
    std::vector<int> stack{seed};
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        for (int g : adjacent[static_cast<size_t>(f)])
            if (in.count(g) && reached.insert(g).second) stack.push_back(g);
    }
    EXPECT_EQ(reached.size(), in.size()) << "faces not edge-connected to the seed";
    for (int f : region)
        for (int g : adjacent[static_cast<size_t>(f)])
            if (!in.count(g)) EXPECT_GT(AngleBetween(s, FaceNormal(m, g)), tolerance - kSlack) << "border face " << g;
}

// The corner positions of each face, as sets, to compare faces of different meshes.
std::multiset<std::set<std::tuple<float, float, float>>> FaceCornerSets(const ON_Mesh& m, const std::set<int>* only) {
    std::multiset<std::set<std::tuple<float, float, float>>> out;
    for (int f = 0; f < m.FaceCount(); ++f) {
        if (only && !only->count(f)) continue;
        std::set<std::tuple<float, float, float>> c;
        for (int v : m.m_F[f].vi) c.insert({m.m_V[v].x, m.m_V[v].y, m.m_V[v].z});
        out.insert(c);
    }
    return out;
}

TEST(MeshFaceQueries, NeighboursAcrossWeldedEdgesOnlyAndCornersInFaceOrder) {
    // Two quads of the band share an edge through duplicated vertices; a triangle touching the grid
    // at one vertex is no neighbour.
    const ON_Mesh band = Band(8, 1);
    for (int f = 0; f < band.FaceCount(); ++f) {
        ON_SimpleArray<int> n;
        ASSERT_EQ(GetMeshFaceNeighbours(band, f, n), 2);
        const std::set<int> got(n.Array(), n.Array() + n.Count());
        EXPECT_EQ(got, (std::set<int>{(f + 7) % 8, (f + 1) % 8}));
        ON_3dPoint c[4];
        ASSERT_EQ(GetMeshFaceCorners(band, f, c), 4);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(c[k], ON_3dPoint(band.m_V[band.m_F[f].vi[k]]));
    }
    ON_Mesh grid = Grid(1, 1);
    const int v = grid.VertexCount();
    (void)grid.SetVertex(v, ON_3dPoint(2, 2, 0));
    (void)grid.SetVertex(v + 1, ON_3dPoint(2, 1.5, 0));
    (void)grid.SetTriangle(2, 2, v, v + 1);  // touches corner (1, 1) only
    ON_SimpleArray<int> n;
    EXPECT_EQ(GetMeshFaceNeighbours(grid, 2, n), 0);
    ON_3dPoint c[4];
    ASSERT_EQ(GetMeshFaceCorners(grid, 2, c), 3);
    EXPECT_EQ(c[3], c[2]);
    for (int bad : {-1, 3, 100}) {
        EXPECT_EQ(GetMeshFaceNeighbours(grid, bad, n), -1);
        EXPECT_EQ(GetMeshFaceCorners(grid, bad, c), -1);
    }
    EXPECT_EQ(n.Count(), 0);
}

// The edge cases as one table: the mesh, the seed face, the tolerance and what the region must be.
TEST(MeshRegionGrowth, RegionsMeetTheTestsOwnMeasure) {
    ON_Mesh touching = Grid(4, 4);
    {
        // Two triangles hanging off the grid's corners at one vertex each, coplanar with it.
        const int v = touching.VertexCount();
        (void)touching.SetVertex(v, ON_3dPoint(5, 5, 0));
        (void)touching.SetVertex(v + 1, ON_3dPoint(4, 5, 0.0));
        (void)touching.SetVertex(v + 2, ON_3dPoint(-1, -1, 0));
        (void)touching.SetVertex(v + 3, ON_3dPoint(-1, 0, 0));
        const int corner = 4 * 5 + 4, origin = 0;
        (void)touching.SetTriangle(touching.FaceCount(), corner, v, v + 1);
        (void)touching.SetTriangle(touching.FaceCount(), origin, v + 3, v + 2);
    }
    const ON_Mesh band = Band(180, 3);  // 2 degrees between neighbouring columns
    const struct {
        const char* name;
        ON_Mesh mesh;
        int seed;
        double tolerance;
        int expectedCount;  // -1: measured only
    } cases[] = {
        {"flat at tolerance 0", Grid(6, 5), 17, 0.0, 60},
        {"vertex touch not added", touching, 5, 0.0, 32},
        {"band stops at 5 degrees", band, 181, 5 * kDegree, 15},
        {"band at 1 degree is one column", band, 181, 1 * kDegree, 3},
        {"band without limit is everything", band, 0, KAM_MeshSubsetCreatorOpImpl::kInitialGrowTolerance, 540},
        {"dome at 10 degrees",
         Grid(12, 12, [](double x, double y) { return 0.04 * ((x - 6) * (x - 6) + (y - 6) * (y - 6)); }),
         2 * (6 * 12 + 6), 10 * kDegree, -1},
        {"negative tolerance is the seed alone", Grid(3, 3), 4, -0.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Worker(c.mesh, c.seed, c.tolerance);
        const bool grown = w->GrowRegion();
        if (c.tolerance < 0) {
            // The seed itself fails an angle test of its own below 0, but is the region's start.
            ASSERT_TRUE(grown);
            EXPECT_EQ(Faces(w->m_RegionFaces), std::vector<int>{c.seed});
            continue;
        }
        ASSERT_TRUE(grown);
        const std::vector<int> region = Faces(w->m_RegionFaces);
        ExpectRegion(c.mesh, c.seed, c.tolerance, region);
        if (c.expectedCount >= 0) EXPECT_EQ(static_cast<int>(region.size()), c.expectedCount);
        const std::set<int> reference = ReferenceRegion(c.mesh, c.seed, c.tolerance);
        EXPECT_EQ(std::set<int>(region.begin(), region.end()), reference);
    }
}

// Seeded bumpy height fields with random tolerances, against the test's reference region.
TEST(MeshRegionGrowth, SeededHeightFieldsAgainstTheReference) {
    for (unsigned seed : {11u, 23u, 37u, 41u, 59u, 67u, 73u, 89u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> amp(0.05, 0.6), freq(0.2, 1.3), tol(1.0, 40.0);
        const double a = amp(rng), fx = freq(rng), fy = freq(rng);
        const ON_Mesh m = Grid(14, 11, [&](double x, double y) { return a * std::sin(fx * x) * std::cos(fy * y); });
        const int start = static_cast<int>(rng() % static_cast<unsigned>(m.FaceCount()));
        const double t = tol(rng) * kDegree;
        auto w = Worker(m, start, t);
        ASSERT_TRUE(w->GrowRegion());
        ExpectRegion(m, start, t, Faces(w->m_RegionFaces));
    }
}

TEST(MeshRegionGrowth, CoplanarFloatNormalsWhoseDotRoundsAboveOnePassAtZero) {
    // A float unit vector whose square, widened to double, exceeds 1: without a clamp its arc
    // cosine is NaN and the coplanar neighbour fails at tolerance 0.
    std::mt19937 rng(5);
    std::normal_distribution<double> g;
    ON_3fVector n;
    for (;;) {
        double x = g(rng), y = g(rng), z = std::abs(g(rng)) + 0.1;
        const double l = std::sqrt(x * x + y * y + z * z);
        n = ON_3fVector(static_cast<float>(x / l), static_cast<float>(y / l), static_cast<float>(z / l));
        if (static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y + static_cast<double>(n.z) * n.z > 1.0)
            break;
    }
    ON_Mesh m = Grid(2, 1);
    m.m_FN.SetCount(0);
    for (int f = 0; f < m.FaceCount(); ++f) m.m_FN.Append(n);
    auto w = Worker(m, 0, 0.0);
    // The wrapper's copy keeps the given face normals.
    ASSERT_EQ(GetFeatureONMesh(w->m_InputObjects[0])->m_FN[1].x, n.x);
    ASSERT_TRUE(w->GrowRegion());
    EXPECT_EQ(w->m_RegionFaces.GetCount(), 4);
    EXPECT_TRUE(w->IsWithinAngleTolerance(0, 3));
    EXPECT_FALSE(w->IsWithinAngleTolerance(0, 4));
    EXPECT_FALSE(w->IsWithinAngleTolerance(-1, 0));
}

TEST(MeshRegionGrowth, MeshWithoutFaceNormalsGrowsOnACopy) {
    const ON_Mesh m = Grid(3, 3);
    auto w = Worker(m, 4, 0.0);
    // The reference as the document would hand it: no face normals.
    auto* reference = const_cast<ON_Mesh*>(GetFeatureONMesh(w->m_InputObjects[0]));
    reference->m_FN.SetCount(0);
    ASSERT_TRUE(w->GrowRegion());
    EXPECT_EQ(w->m_RegionFaces.GetCount(), 18);
    EXPECT_EQ(reference->m_FN.Count(), 0) << "the reference mesh was written";
}

TEST(MeshRegionGrowth, SeedIsTheFaceNearestTheViewer) {
    const ON_Mesh box = Box();
    const struct {
        ON_Line line;
        ON_3dPoint point;
        int face;
    } cases[] = {
        {ON_Line(ON_3dPoint(0.5, 0.4, 10), ON_3dPoint(0.5, 0.4, -10)), ON_3dPoint(0.5, 0.4, 0.5), 5},
        {ON_Line(ON_3dPoint(0.5, 0.4, -10), ON_3dPoint(0.5, 0.4, 10)), ON_3dPoint(0.5, 0.4, 0.5), 4},
        {ON_Line(ON_3dPoint(10, 0.3, 0.6), ON_3dPoint(-10, 0.3, 0.6)), ON_3dPoint(0.5, 0.3, 0.6), 1},
        // A line that misses: the face closest to the point.
        {ON_Line(ON_3dPoint(5, 5, 10), ON_3dPoint(5, 5, -10)), ON_3dPoint(0.5, -0.2, 0.5), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KAM_MeshSubsetCreatorOpImpl::FindSeedFace(box, c.point, c.line), c.face);
}

// A roof: flat for x < 6, then rising at 30 degrees; the two halves are one region each at 5 degrees.
ON_Mesh Roof() {
    return Grid(10, 4, [](double x, double) { return x <= 6 ? 0.0 : (x - 6) * std::tan(30 * kDegree); });
}

TEST(MeshRegionGrowth, AddAndReduceMergeInTheirFaceOrder) {
    const ON_Mesh roof = Roof();
    const int left = 2 * (1 * 10 + 2), right = 2 * (2 * 10 + 8);
    auto grow = [&](int at, bool add, bool reduce, const std::vector<int>& previous, double tol = 5 * kDegree) {
        auto w = Worker(roof, at, tol);
        w->m_AddToRegion = add;
        w->m_ReduceRegion = reduce;
        for (int f : previous) w->m_RegionFaces.Append(f);
        return w;
    };
    auto newLeft = grow(left, false, false, {});
    auto newRight = grow(right, false, false, {});
    ASSERT_TRUE(newLeft->GrowRegion());
    ASSERT_TRUE(newRight->GrowRegion());
    const std::vector<int> L = Faces(newLeft->m_RegionFaces), R = Faces(newRight->m_RegionFaces);
    ASSERT_EQ(L.size(), 48u);
    ASSERT_EQ(R.size(), 32u);

    // Add of the right half to the left: the grown faces first, then the previous ones.
    auto add = grow(right, true, false, L);
    ASSERT_TRUE(add->GrowRegion());
    std::vector<int> expected = R;
    expected.insert(expected.end(), L.begin(), L.end());
    EXPECT_EQ(Faces(add->m_RegionFaces), expected);
    EXPECT_EQ(GetFeatureONMesh(add->m_ResultObjects[0])->FaceCount(), 80);

    // Add of a previous region inside the grown one: the grown list and its mesh.
    auto inside = grow(left, true, false, {L[5], L[3], L[40]});
    ASSERT_TRUE(inside->GrowRegion());
    EXPECT_EQ(Faces(inside->m_RegionFaces), L);
    EXPECT_EQ(GetFeatureONMesh(inside->m_ResultObjects[0])->FaceCount(), 48);

    // Reduce of everything by the left half: the right half in the previous order.
    std::vector<int> all = R;
    all.insert(all.end(), L.begin(), L.end());
    auto reduce = grow(left, false, true, all);
    ASSERT_TRUE(reduce->GrowRegion());
    EXPECT_EQ(Faces(reduce->m_RegionFaces), R);
    EXPECT_EQ(GetFeatureONMesh(reduce->m_ResultObjects[0])->FaceCount(), 32);

    // Reduce takes its own tolerance: at 90 degrees it removes the whole mesh.
    auto everything = grow(left, false, true, all);
    everything->m_GrowAngleTolerance = 1 * kDegree;
    everything->m_ReduceAngleTolerance = 90 * kDegree;
    EXPECT_FALSE(everything->GrowRegion());
    EXPECT_EQ(everything->m_ResultObjects.GetCount(), 0);
    EXPECT_TRUE(everything->m_RegionFaces.IsEmpty());
}

TEST(MeshRegionGrowth, RegionMeshHasTheRegionsFacesInListOrderAndNothingOfTheReference) {
    ON_Mesh roof = Roof();
    (void)roof.ComputeVertexNormals();
    for (int v = 0; v < roof.VertexCount(); ++v) roof.m_T.Append(ON_2fPoint(0.1f * v, 0.2f));
    auto w = Worker(roof, 2 * 12, 5 * kDegree);
    ASSERT_TRUE(w->GrowRegion());
    const std::vector<int> region = Faces(w->m_RegionFaces);
    const ON_Mesh* r = GetFeatureONMesh(w->m_ResultObjects[0]);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->FaceCount(), static_cast<int>(region.size()));
    for (size_t i = 0; i < region.size(); ++i) {
        const std::set<int> one{region[i]};
        std::set<std::tuple<float, float, float>> c;
        for (int v : r->m_F[static_cast<int>(i)].vi) c.insert({r->m_V[v].x, r->m_V[v].y, r->m_V[v].z});
        EXPECT_EQ(*FaceCornerSets(roof, &one).begin(), c) << "region face " << i;
    }
    // Shared corners combined: the 7 x 5 grid points of the flat half.
    EXPECT_EQ(r->VertexCount(), 35);
    EXPECT_FALSE(r->HasTextureCoordinates());

    // Faces that give no corners are skipped without a number; a list of none builds nothing.
    KAM_Array<int> odd(10);
    for (int f : {-3, region[0], 9999, region[1]}) odd.Append(f);
    std::unique_ptr<ON_Mesh> two(w->BuildRegionMesh(odd));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->FaceCount(), 2);
    EXPECT_EQ(std::unique_ptr<ON_Mesh>(w->BuildRegionMesh(KAM_Array<int>(10))), nullptr);
}

TEST(MeshRegionGrowth, ComplementKeepsTheReferencesVertexDataAndIsMissingForTheWholeMesh) {
    ON_Mesh roof = Roof();
    (void)roof.ComputeVertexNormals();
    for (int v = 0; v < roof.VertexCount(); ++v)
        roof.m_T.Append(ON_2fPoint(static_cast<float>(roof.m_V[v].x / 10), static_cast<float>(roof.m_V[v].y / 4)));
    auto w = Worker(roof, 2 * 12, 5 * kDegree);
    ASSERT_TRUE(w->GrowRegion());
    const std::set<int> region(w->m_RegionFaces.begin(), w->m_RegionFaces.end());
    const KAM_Rhino_Object_ptr inverse = w->BuildInverseMesh();
    KAM_FeatureObj_ptr f;
    f = inverse;
    const ON_Mesh* c = GetFeatureONMesh(f);
    ASSERT_NE(c, nullptr);
    std::set<int> rest;
    for (int k = 0; k < roof.FaceCount(); ++k)
        if (!region.count(k)) rest.insert(k);
    EXPECT_EQ(FaceCornerSets(*c, nullptr), FaceCornerSets(roof, &rest));
    ASSERT_TRUE(c->HasTextureCoordinates());
    ASSERT_TRUE(c->HasVertexNormals());
    for (int v = 0; v < c->VertexCount(); ++v) {
        EXPECT_FLOAT_EQ(c->m_T[v].x, c->m_V[v].x / 10);
        EXPECT_FLOAT_EQ(c->m_T[v].y, c->m_V[v].y / 4);
        // The reference's normal of the same vertex: inner vertices of the slope point up the slope.
        int same = -1;
        for (int u = 0; u < roof.VertexCount() && same < 0; ++u)
            if (roof.m_V[u].x == c->m_V[v].x && roof.m_V[u].y == c->m_V[v].y && roof.m_V[u].z == c->m_V[v].z) same = u;
        ASSERT_GE(same, 0);
        EXPECT_EQ(c->m_N[v].x, roof.m_N[same].x);
        EXPECT_EQ(c->m_N[v].z, roof.m_N[same].z);
    }

    auto whole = Worker(roof, 0, KAM_MeshSubsetCreatorOpImpl::kInitialGrowTolerance);
    ASSERT_TRUE(whole->GrowRegion());
    EXPECT_EQ(whole->m_RegionFaces.GetCount(), roof.FaceCount());
    EXPECT_FALSE(whole->BuildInverseMesh());
}

TEST(MeshRegionGrowth, BoundaryOfARegionWithAHoleIsItsLongestPolyline) {
    // A 6 x 6 grid without its middle 2 x 2 cells: outer loop of 24 edges, hole of 8.
    const ON_Mesh full = Grid(6, 6);
    ON_Mesh holed;
    holed.m_V = full.m_V;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            if (!(i >= 2 && i < 4 && j >= 2 && j < 4))
                for (int t = 0; t < 2; ++t) holed.m_F.Append(full.m_F[2 * (j * 6 + i) + t]);
    auto w = Worker(holed, 0, 0.0);
    ASSERT_TRUE(w->GrowRegion());
    ASSERT_EQ(w->m_RegionFaces.GetCount(), 64);
    KAM_FeatureObj_ptr f;
    f = w->GetBoundaryCurve();
    const auto* curve = ON_PolylineCurve::Cast(GetFeatureONCurve(f));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->PointCount(), 25);
    EXPECT_EQ(curve->m_pline[0], curve->m_pline[24]);
    for (int i = 0; i < curve->PointCount(); ++i) {
        const ON_3dPoint& p = curve->m_pline[i];
        EXPECT_TRUE(p.x == 0 || p.x == 6 || p.y == 0 || p.y == 6) << "point " << i << " off the outer loop";
    }
    KAM_MeshSubsetCreatorOpImpl none;
    EXPECT_FALSE(none.GetBoundaryCurve());
}

TEST(MeshRegionGrowth, BadInputWritesNothing) {
    ON_Mesh noFaces;
    (void)noFaces.SetVertex(0, ON_3dPoint(0, 0, 0));
    ON_Mesh outOfRange = Grid(2, 2);
    outOfRange.m_F[3].vi[1] = 500;
    const struct {
        const char* name;
        ON_Mesh mesh;
        ON_3dPoint point;
    } cases[] = {
        {"no faces", noFaces, ON_3dPoint(0, 0, 0)},
        {"a face out of range", outOfRange, ON_3dPoint(0.5, 0.5, 0)},
        {"a point off the mesh", Grid(2, 2), ON_3dPoint(0, 0, 2e5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_MeshSubsetCreatorOpImpl w;
        w.m_InputObjects.Append(Wrap(c.mesh));
        w.m_ReferencePoint[0] = c.point.x;
        w.m_ReferencePoint[1] = c.point.y;
        w.m_ReferencePoint[2] = c.point.z;
        w.m_RegionFaces.Append(1);
        EXPECT_FALSE(w.GrowRegion());
        EXPECT_EQ(w.m_ResultObjects.GetCount(), 0);
        EXPECT_EQ(Faces(w.m_RegionFaces), std::vector<int>{1});
    }
    KAM_MeshSubsetCreatorOpImpl empty;
    EXPECT_FALSE(empty.GrowRegion());
}

}  // namespace
