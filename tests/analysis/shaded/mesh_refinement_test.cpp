// Value meshes and their refinement along the levels of a colour range, checked against the values
// themselves: iso points on their levels, pieces that tile their faces with the areas of the closed
// form, pieces on the side of the levels their region says, chains that are valid polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/shaded/mesh_refinement.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/analysis/shaded/shaded_fixtures.h"

namespace {

using shaded_fixtures::Grid;
using shaded_fixtures::WithValues;

// The point of a corner key.
ON_3dPoint CornerPoint(const KAM_ON_MeshRefinement& r, const KAM_ON_RefinementKey& k) {
    if (k.m_kind == 1) {
        const KAM_ON_EdgePoint* e = r.FindEdgePoint(k.EdgePointKey());
        return e ? ON_3dPoint(e->m_point) : ON_3dPoint::UnsetPoint;
    }
    return ON_3dPoint(r.m_valueMesh->m_mesh->Topology().TopVertexPoint(k.m_index));
}

// The value at a corner key: a vertex's own, an iso point's level.
double CornerValue(const KAM_ON_MeshRefinement& r, const KAM_ON_RefinementKey& k) {
    if (k.m_kind == 1) return k.m_level == -1 ? r.m_lower : r.m_upper;
    return r.m_valueMesh->m_values[static_cast<size_t>(k.m_index)];
}

// Signed area in the xy plane.
double Area(const std::vector<ON_3dPoint>& p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const ON_3dPoint &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * a;
}

std::vector<ON_3dPoint> Corners(const KAM_ON_MeshRefinement& r, const KAM_ON_RefinedPolygon& poly) {
    std::vector<ON_3dPoint> out;
    for (int i = 0; i < (poly.IsTriangle() ? 3 : 4); ++i) out.push_back(CornerPoint(r, poly.m_corners[i]));
    return out;
}

std::vector<ON_3dPoint> FacePoints(const ON_Mesh& mesh, int face) {
    const ON_MeshFace& f = mesh.m_F[face];
    std::vector<ON_3dPoint> out;
    for (int i = 0; i < (f.IsQuad() ? 4 : 3); ++i) out.push_back(ON_3dPoint(mesh.m_V[f.vi[i]]));
    return out;
}

// Every refined face is tiled by its pieces (positive areas summing to the face's), and every corner of
// a piece lies on the side of the levels that its region says.
void ExpectPiecesTileAndAgree(const KAM_ON_MeshRefinement& r, double slack) {
    const ON_Mesh& mesh = *r.m_valueMesh->m_mesh;
    for (const auto& [index, face] : r.m_refinedFaces) {
        ASSERT_EQ(face.m_faceIndex, index);
        ASSERT_FALSE(face.m_polygons.empty()) << "face " << index;
        double sum = 0.0;
        for (const KAM_ON_RefinedPolygon& poly : face.m_polygons) {
            const double a = Area(Corners(r, poly));
            EXPECT_GT(a, 0.0) << "face " << index << ": a piece turned round or flat";
            sum += a;
            for (int i = 0; i < (poly.IsTriangle() ? 3 : 4); ++i) {
                const double v = CornerValue(r, poly.m_corners[i]);
                if (poly.m_region == -1) EXPECT_LE(v, r.m_lower + slack) << "face " << index;
                if (poly.m_region == 1) EXPECT_GE(v, r.m_upper - slack) << "face " << index;
                if (poly.m_region == 0) {
                    EXPECT_GE(v, r.m_lower - slack) << "face " << index;
                    EXPECT_LE(v, r.m_upper + slack) << "face " << index;
                }
            }
        }
        EXPECT_NEAR(sum, Area(FacePoints(mesh, index)), 1e-6) << "face " << index;
    }
}

// Area per region over the whole mesh: refined pieces by their region, other faces by their corners.
void RegionAreas(const KAM_ON_MeshRefinement& r, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
    const ON_Mesh& mesh = *r.m_valueMesh->m_mesh;
    for (int i = 0; i < mesh.FaceCount(); ++i) {
        auto it = r.m_refinedFaces.find(i);
        if (it != r.m_refinedFaces.end()) {
            for (const KAM_ON_RefinedPolygon& poly : it->second.m_polygons)
                out[poly.m_region + 1] += Area(Corners(r, poly));
            continue;
        }
        const double v = r.m_valueMesh->m_values[static_cast<size_t>(mesh.Topology().m_topv_map[mesh.m_F[i].vi[0]])];
        out[v < r.m_lower ? 0 : (v > r.m_upper ? 2 : 1)] += Area(FacePoints(mesh, i));
    }
}

TEST(ValueMesh, OneValuePerTopologyVertexAndStrictExtremes) {
    ON_Mesh mesh = Grid(2, true);
    // A second copy of vertex 4 (the middle) makes one topology vertex of two mesh vertices.
    mesh.m_V.Append(mesh.m_V[4]);
    mesh.m_N.Append(mesh.m_N[4]);
    mesh.m_S.Append(mesh.m_S[4]);
    mesh.m_F[3].vi[0] = 9;
    mesh.DestroyTopology();
    KAM_ON_ValueMesh vm(mesh);
    EXPECT_EQ(vm.m_count, 9);
    EXPECT_EQ(vm.m_minimum, kValueUnset);
    EXPECT_EQ(vm.m_maximum, -kValueUnset);
    EXPECT_EQ(vm.m_minimumIndex, -1);
    const double values[9] = {2, 1, 5, kValueUnset, 1, 5, NAN, 3, 4};
    for (int i = 0; i < 9; ++i) vm.SetValue(i, values[i]);
    EXPECT_EQ(vm.m_minimum, 1);
    EXPECT_EQ(vm.m_minimumIndex, 1) << "a tie keeps the first vertex";
    EXPECT_EQ(vm.m_maximum, 5);
    EXPECT_EQ(vm.m_maximumIndex, 2);
    EXPECT_EQ(vm.m_values[3], kValueUnset);
}

TEST(ValueMesh, FromSurfaceMeshesItOrGivesNoVertices) {
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 1.0);
    (void)plane.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    KAM_ON_ValueMesh vm(plane);
    EXPECT_GT(vm.m_count, 3);
    EXPECT_TRUE(vm.m_mesh->HasSurfaceParameters());
    ON_MeshParameters broken;
    broken.m_tolerance = -1.0;  // the mesher makes nothing
    KAM_ON_ValueMesh none(plane, &broken);
    EXPECT_EQ(none.m_count, 0);
    EXPECT_EQ(none.m_mesh->VertexCount(), 0);
}

TEST(MeshRefinement, LinearFieldOverASquare) {
    for (bool quads : {false, true}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        const KAM_ON_ValueMesh_ptr vm = WithValues(Grid(10, quads), [](const ON_3dPoint& p) { return p.x; });
        const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(vm, 0.25, 0.75, 0.0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->m_refinedFaces.size(), quads ? 20u : 40u) << "only the faces across x = 0.25 and 0.75";
        // Every iso point on its level line, to a millionth of the cell side (float storage).
        ASSERT_FALSE(r->m_edgePoints.empty());
        for (const auto& [key, point] : r->m_edgePoints) {
            EXPECT_NEAR(point.m_point.x, key.m_level == -1 ? 0.25 : 0.75, 1e-6 * 0.1);
            EXPECT_NEAR(point.m_surfaceParameter.x, key.m_level == -1 ? 0.25 : 0.75, 1e-6 * 0.1);
            EXPECT_EQ(point.m_normal, ON_3fVector(0, 0, 1));
        }
        ExpectPiecesTileAndAgree(*r, 1e-12);
        // No cracks: the areas per region are the closed form's.
        double areas[3];
        RegionAreas(*r, areas);
        EXPECT_NEAR(areas[0], 0.25, 1e-6);
        EXPECT_NEAR(areas[1], 0.5, 1e-6);
        EXPECT_NEAR(areas[2], 0.25, 1e-6);
        // One open polyline per level across the square, every point on the level.
        for (int level : {-1, 1}) {
            const ON_SimpleArray<ON_Polyline*>& lines = level == -1 ? r->m_lowerPolylines : r->m_upperPolylines;
            ASSERT_EQ(lines.Count(), 1);
            const ON_Polyline& p = *lines[0];
            EXPECT_TRUE(p.IsValid(0.0));
            EXPECT_FALSE(p.IsClosed(0.0));
            for (int i = 0; i < p.Count(); ++i) EXPECT_NEAR(p[i].x, level == -1 ? 0.25 : 0.75, 1e-7);
            EXPECT_NEAR(std::fabs(p[0].y - p[p.Count() - 1].y), 1.0, 1e-7) << "from one side to the other";
        }
    }
}

TEST(MeshRefinement, ClosedIsoLineInside) {
    const KAM_ON_ValueMesh_ptr vm = WithValues(
        Grid(16, false), [](const ON_3dPoint& p) { return (p.x - 0.5) * (p.x - 0.5) + (p.y - 0.47) * (p.y - 0.47); });
    const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(vm, 0.04, 0.09, 0.0);
    ExpectPiecesTileAndAgree(*r, 1e-12);
    for (int level : {-1, 1}) {
        const ON_SimpleArray<ON_Polyline*>& lines = level == -1 ? r->m_lowerPolylines : r->m_upperPolylines;
        ASSERT_EQ(lines.Count(), 1) << level;
        const ON_Polyline& p = *lines[0];
        EXPECT_TRUE(p.IsClosed(0.0));
        EXPECT_EQ(p[0], p[p.Count() - 1]);
        // The chain's area is the area the mesh's linear interpolant encloses: near pi r^2.
        std::vector<ON_3dPoint> pts(p.Count() - 1);
        for (int i = 0; i + 1 < p.Count(); ++i) pts[static_cast<size_t>(i)] = p[i];
        const double radius = std::sqrt(level == -1 ? 0.04 : 0.09);
        EXPECT_NEAR(std::fabs(Area(pts)), M_PI * radius * radius, 0.01);
    }
    // Both faces of an edge name the same iso point: every kind-1 key of a piece is stored.
    for (const auto& [index, face] : r->m_refinedFaces)
        for (const KAM_ON_RefinedPolygon& poly : face.m_polygons)
            for (const KAM_ON_RefinementKey& k : poly.m_corners)
                if (k.m_kind == 1) EXPECT_NE(r->FindEdgePoint(k.EdgePointKey()), nullptr);
}

// Every pattern of corner sides on one quad and one triangle: the table of divisions read through
// the geometry it makes.
TEST(MeshRefinement, EveryCornerPatternOfOneFace) {
    const double valueOfSide[3] = {0.0, 0.5, 1.0};
    for (int corners : {3, 4}) {
        ON_Mesh mesh;
        const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const float tri[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < corners; ++i) {
            const float* p = corners == 4 ? xy[i] : tri[i];
            mesh.m_V.Append(ON_3fPoint(p[0], p[1], 0));
        }
        mesh.m_F.Append(corners == 4 ? ON_MeshFace{{0, 1, 2, 3}} : ON_MeshFace{{0, 1, 2, 2}});
        int patterns = 1;
        for (int i = 0; i < corners; ++i) patterns *= 3;
        for (int pattern = 0; pattern < patterns; ++pattern) {
            auto vm = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(mesh));
            int side[4], p = pattern;
            bool same = true;
            for (int i = 0; i < corners; ++i, p /= 3) {
                side[i] = p % 3 - 1;
                vm->SetValue(vm->m_mesh->Topology().m_topv_map[i], valueOfSide[side[i] + 1]);
                same = same && side[i] == side[0];
            }
            SCOPED_TRACE(::testing::Message() << corners << " corners, sides " << side[0] << side[1] << side[2]
                                              << (corners == 4 ? side[3] : 9));
            const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(vm, 0.25, 0.75, 0.0);
            EXPECT_EQ(r->m_refinedFaces.size(), same ? 0u : 1u);
            ExpectPiecesTileAndAgree(*r, 1e-12);
            // Segments chain into valid open polylines on each level.
            for (const ON_SimpleArray<ON_Polyline*>* lines : {&r->m_lowerPolylines, &r->m_upperPolylines})
                for (int i = 0; i < lines->Count(); ++i) {
                    EXPECT_TRUE((*lines)[i]->IsValid(0.0));
                    EXPECT_FALSE((*lines)[i]->IsClosed(0.0));
                }
        }
    }
}

TEST(MeshRefinement, AlternatingQuadHasSevenPiecesJoiningCornersOneAndThree) {
    ON_Mesh mesh = Grid(1, true);
    // Corners 0..3 of the face: below, above, below, above.
    const double v[4] = {0.0, 1.0, 0.0, 1.0};
    auto vm = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(mesh));
    const ON_MeshFace& f = vm->m_mesh->m_F[0];
    for (int k = 0; k < 4; ++k) vm->SetValue(vm->m_mesh->Topology().m_topv_map[f.vi[k]], v[k]);
    const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(vm, 0.25, 0.75, 0.0);
    ASSERT_EQ(r->m_refinedFaces.size(), 1u);
    const std::vector<KAM_ON_RefinedPolygon>& pieces = r->m_refinedFaces.begin()->second.m_polygons;
    ASSERT_EQ(pieces.size(), 7u);
    // The fifth piece joins the above corners 1 and 3 through the middle; the last two lie within.
    EXPECT_EQ(pieces[4].m_region, 1);
    EXPECT_EQ(pieces[5].m_region, 0);
    EXPECT_EQ(pieces[6].m_region, 0);
    double areas[3];
    RegionAreas(*r, areas);
    EXPECT_NEAR(areas[0] + areas[1] + areas[2], 1.0, 1e-9);
    EXPECT_EQ(r->m_lowerPolylines.Count(), 2);
    EXPECT_EQ(r->m_upperPolylines.Count(), 2);
}

TEST(MeshRefinement, TolerancesAndDegenerateInput) {
    const KAM_ON_ValueMesh_ptr vm = WithValues(Grid(4, false), [](const ON_3dPoint& p) { return p.x; });
    struct Case {
        double given, kept;
    };
    for (const Case& c : {Case{-1, 0.0001}, Case{1e-9, 1e-6}, Case{0.5, 0.1}, Case{0, 0}, Case{0.01, 0.01}})
        EXPECT_EQ(KAM_ON_MeshRefinement::Create(vm, 0.3, 0.6, c.given)->m_tolerance, c.kept) << c.given;

    // Lower above upper, an empty pointer and a mesh of no vertices give empty refinements.
    const ON_Mesh nothing;
    for (const KAM_ON_MeshRefinement_ptr& r :
         {KAM_ON_MeshRefinement::Create(vm, 0.6, 0.3, 0.0),
          KAM_ON_MeshRefinement::Create(KAM_ON_ValueMesh_ptr(), 0, 1, 0),
          KAM_ON_MeshRefinement::Create(KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(nothing)), 0, 1, 0)}) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->m_refinedFaces.empty());
        EXPECT_TRUE(r->m_edgePoints.empty());
        EXPECT_EQ(r->m_lowerPolylines.Count() + r->m_upperPolylines.Count(), 0);
    }

    // Near the levels: a vertex less than the tolerance past a level counts as within; an iso point stays
    // the tolerance away from the corners (as a fraction of its edge).
    const KAM_ON_ValueMesh_ptr near = WithValues(Grid(4, false), [](const ON_3dPoint& p) { return p.x; });
    // x = 0.25 lies 0.005 below the lower level 0.255, within the tolerance 0.01: the iso line runs in the
    // column before it, a tolerance short of those vertices, not at 0.255.
    for (double lower : {0.255, 0.2501}) {
        const KAM_ON_MeshRefinement_ptr r = KAM_ON_MeshRefinement::Create(near, lower, 0.5, 0.01);
        ASSERT_FALSE(r->m_edgePoints.empty());
        for (const auto& [key, e] : r->m_edgePoints)
            if (key.m_level == -1) EXPECT_NEAR(e.m_point.x, 0.25 * (1.0 - 0.01), 1e-7) << lower;
        ExpectPiecesTileAndAgree(*r, 0.01);
    }

    // Lower == upper: two sides, one crossing an edge at the lower level, no upper polylines.
    const KAM_ON_MeshRefinement_ptr one = KAM_ON_MeshRefinement::Create(vm, 0.6, 0.6, 0.0);
    ASSERT_FALSE(one->m_edgePoints.empty());
    for (const auto& [key, e] : one->m_edgePoints) {
        EXPECT_EQ(key.m_level, -1);
        EXPECT_NEAR(e.m_point.x, 0.6, 1e-7);
    }
    EXPECT_EQ(one->m_lowerPolylines.Count(), 1);
    EXPECT_EQ(one->m_upperPolylines.Count(), 0);
    ExpectPiecesTileAndAgree(*one, 1e-12);
}

TEST(BorderLine, JoinsChainsAsTheSegmentsMeet) {
    auto iso = [](int edge) { return KAM_ON_RefinementKey{1, edge, 1}; };
    KAM_ON_MeshRefinementBorderLine line(1);
    EXPECT_FALSE(line.AddSegment(iso(1), iso(1)));
    EXPECT_FALSE(line.AddSegment(iso(1), KAM_ON_RefinementKey{1, 2, -1})) << "another level";
    KAM_ON_MeshRefinementBorderLine none(kRefinementNone);
    EXPECT_FALSE(none.AddSegment(iso(1), iso(2)));
    // Two chains 1-2 and 4-3, then 2-3 joins tail to tail: 1 2 3 4.
    EXPECT_TRUE(line.AddSegment(iso(1), iso(2)));
    EXPECT_TRUE(line.AddSegment(iso(4), iso(3)));
    EXPECT_TRUE(line.AddSegment(iso(2), iso(3)));
    ASSERT_EQ(line.m_heads.size(), 1u);
    ASSERT_EQ(line.m_tails.size(), 1u);
    std::vector<int> order;
    for (KAM_ON_VertexChainLink_ptr at = line.m_heads.begin()->second; at; at = at->m_next)
        order.push_back(at->m_key.m_index);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    // 0-1 in front, 4-0 closes it: only the head stays.
    EXPECT_TRUE(line.AddSegment(iso(0), iso(1)));
    EXPECT_TRUE(line.AddSegment(iso(4), iso(0)));
    ASSERT_EQ(line.m_heads.size(), 1u);
    EXPECT_TRUE(line.m_tails.empty());
    const KAM_ON_VertexChainLink_ptr head = line.m_heads.begin()->second;
    EXPECT_TRUE(head->m_previous) << "closed";
    EXPECT_EQ(ChainFirst(head).Get(), head.Get());
    int n = 0;
    KAM_ON_VertexChainLink_ptr at = head;
    do {
        ++n;
        at = at->m_next;
    } while (at && at.Get() != head.Get() && n < 10);
    EXPECT_EQ(n, 5);
    // Head to head: 7-6 and 7-8 give 8 7 6 ... by reversing the second.
    KAM_ON_MeshRefinementBorderLine heads(1);
    EXPECT_TRUE(heads.AddSegment(iso(6), iso(5)));
    EXPECT_TRUE(heads.AddSegment(iso(7), iso(8)));
    EXPECT_TRUE(heads.AddSegment(iso(6), iso(7)));
    ASSERT_EQ(heads.m_heads.size(), 1u);
    order.clear();
    for (KAM_ON_VertexChainLink_ptr l = heads.m_heads.begin()->second; l; l = l->m_next)
        order.push_back(l->m_key.m_index);
    EXPECT_EQ(order, (std::vector<int>{8, 7, 6, 5}));
}

}  // namespace
