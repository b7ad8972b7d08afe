// Mesh queries: topology of welded and unwelded boxes, welding and compaction that keep the shape,
// the tree's closest point against brute force over every face, line events against brute-force
// triangle crossings, texture mappings, and bad meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_mesh_tree.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

ON_3dPoint P(const ON_3fPoint& p) { return ON_3dPoint(p.x, p.y, p.z); }

// A box of six quads, each with its own four vertices (24 in all), outward.
ON_Mesh UnweldedBox(double x, double y, double z, int skip_face = -1) {
    const ON_3dPoint c[8] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    ON_Mesh m;
    for (int f = 0; f < 6; ++f) {
        if (f == skip_face) continue;
        const int base = m.VertexCount();
        for (int k = 0; k < 4; ++k) m.SetVertex(base + k, c[quads[f][k]]);
        m.SetQuad(m.FaceCount(), base, base + 1, base + 2, base + 3);
    }
    return m;
}

double Area(const ON_Mesh& m) {
    double a = 0.0;
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        const ON_3dPoint p0 = P(m.m_V[face.vi[0]]), p1 = P(m.m_V[face.vi[1]]), p2 = P(m.m_V[face.vi[2]]),
                         p3 = P(m.m_V[face.vi[3]]);
        a += 0.5 * ON_CrossProduct(p1 - p0, p2 - p0).Length();
        if (face.IsQuad()) a += 0.5 * ON_CrossProduct(p2 - p0, p3 - p0).Length();
    }
    return a;
}

TEST(OnMeshTopology, BoxesWeldedByLocation) {
    const ON_Mesh box = UnweldedBox(1, 2, 3);
    const ON_MeshTopology& top = box.Topology();
    EXPECT_EQ(top.TopVertexCount(), 8);
    EXPECT_EQ(top.TopEdgeCount(), 12);
    EXPECT_EQ(top.TopFaceCount(), 6);
    EXPECT_TRUE(box.IsClosed());
    for (int e = 0; e < top.TopEdgeCount(); ++e) {
        EXPECT_EQ(top.m_tope[e].m_topf_count, 2);
        EXPECT_EQ(top.TopEdge(top.m_tope[e].m_topvi[1], top.m_tope[e].m_topvi[0]), e);
    }
    // Vertices of a topology vertex sit at its point; each mesh vertex maps to the one holding it.
    for (int t = 0; t < top.TopVertexCount(); ++t) {
        EXPECT_EQ(top.m_topv[t].m_v_count, 3);
        EXPECT_EQ(top.m_topv[t].m_tope_count, 3);
        for (int k = 0; k < top.m_topv[t].m_v_count; ++k) {
            EXPECT_EQ(box.m_V[top.m_topv[t].m_vi[k]], top.TopVertexPoint(t));
            EXPECT_EQ(top.m_topv_map[top.m_topv[t].m_vi[k]], t);
        }
    }
    // A face's edges join its corners in order.
    for (int f = 0; f < top.TopFaceCount(); ++f) {
        int tv[4];
        ASSERT_TRUE(top.GetTopFaceVertices(f, tv));
        EXPECT_TRUE(top.m_topf[f].IsQuad());
        for (int k = 0; k < 4; ++k) {
            const int e = top.m_topf[f].m_topei[k];
            EXPECT_EQ(e, top.TopEdge(tv[k], tv[(k + 1) % 4]));
            EXPECT_EQ(top.m_tope[e].m_topvi[top.m_topf[f].m_reve[k] ? 1 : 0], tv[k]);
            const ON_MeshTopologyEdge& te = top.m_tope[e];
            EXPECT_NE(std::find(te.m_topfi, te.m_topfi + te.m_topf_count, f), te.m_topfi + te.m_topf_count);
        }
    }
    EXPECT_FALSE(top.GetTopFaceVertices(6, nullptr));
    EXPECT_EQ(top.TopEdge(0, 0), -1);
    EXPECT_FALSE(top.TopVertexPoint(8) == top.TopVertexPoint(0));

    // Without its top: four naked edges with one face each.
    const ON_Mesh open = UnweldedBox(1, 2, 3, 1);
    EXPECT_FALSE(open.IsClosed());
    int naked = 0;
    for (int e = 0; e < open.Topology().TopEdgeCount(); ++e) naked += open.Topology().m_tope[e].m_topf_count == 1;
    EXPECT_EQ(naked, 4);
}

TEST(OnMeshTopology, WeldingAndCompactionKeepTheShape) {
    ON_Mesh box = UnweldedBox(1, 2, 3);
    ASSERT_TRUE(box.ComputeVertexNormals());
    const double area = Area(box);
    const ON_BoundingBox bbox = box.BoundingBox();
    // The normals differ at each corner: kept apart unless ignored.
    EXPECT_FALSE(box.CombineIdenticalVertices(false, false));
    EXPECT_EQ(box.VertexCount(), 24);
    ASSERT_TRUE(box.CombineIdenticalVertices(true, true));
    EXPECT_EQ(box.VertexCount(), 8);
    EXPECT_EQ(box.m_N.Count(), 8);
    EXPECT_TRUE(box.IsValid());
    EXPECT_TRUE(box.IsClosed());
    EXPECT_NEAR(Area(box), area, 1e-12);
    EXPECT_EQ(box.BoundingBox(), bbox);
    // Unused vertices and a broken face go; the rest is unchanged.
    box.SetVertex(8, ON_3dPoint(9, 9, 9));
    box.m_N.Append(ON_3fVector(0, 0, 1));
    box.SetTriangle(box.FaceCount(), 0, 0, 1);
    ASSERT_TRUE(box.Compact());
    EXPECT_EQ(box.VertexCount(), 8);
    EXPECT_EQ(box.FaceCount(), 6);
    EXPECT_NEAR(Area(box), area, 1e-12);
    EXPECT_EQ(box.BoundingBox(), bbox);
    EXPECT_TRUE(box.IsClosed());
    // A mesher's mesh of a closed surface welds into a closed mesh.
    std::unique_ptr<ON_Mesh> torus(on_mesh_fixtures::Torus()->CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(torus);
    const double torus_area = Area(*torus);
    EXPECT_TRUE(torus->IsClosed());
    ASSERT_TRUE(torus->CombineIdenticalVertices(true, true));
    EXPECT_TRUE(torus->IsClosed());
    EXPECT_NEAR(Area(*torus), torus_area, 1e-9 * torus_area);
    const ON_MeshTopology& top = torus->Topology();
    EXPECT_EQ(top.TopVertexCount(), torus->VertexCount());
    EXPECT_EQ(top.TopVertexCount() - top.TopEdgeCount() + top.TopFaceCount(), 0);
    // A copy has its own topology.
    const ON_Mesh copy = *torus;
    EXPECT_NE(&copy.Topology(), &torus->Topology());
    std::unique_ptr<ON_Mesh> dup(torus->Duplicate());
    EXPECT_EQ(dup->Topology().TopEdgeCount(), top.TopEdgeCount());
}

// Brute force: the nearest point of a triangle by its plane and its three sides.
ON_3dPoint NearestOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c) {
    const ON_3dVector e0 = b - a, e1 = c - a, w = p - a;
    const double a00 = e0 * e0, a01 = e0 * e1, a11 = e1 * e1, b0 = w * e0, b1 = w * e1;
    const double det = a00 * a11 - a01 * a01;
    if (det > 0.0) {
        const double s = (a11 * b0 - a01 * b1) / det, t = (a00 * b1 - a01 * b0) / det;
        if (s >= 0.0 && t >= 0.0 && s + t <= 1.0) return a + e0 * s + e1 * t;
    }
    ON_3dPoint best = a;
    const ON_3dPoint ends[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& seg : ends) {
        const ON_Line line(seg[0], seg[1]);
        const ON_3dPoint q = line.ClosestPointTo(p);
        if (q.DistanceTo(p) < best.DistanceTo(p)) best = q;
    }
    return best;
}

double BruteDistance(const ON_Mesh& m, const ON_3dPoint& p) {
    double best = std::numeric_limits<double>::infinity();
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        best = std::min(
            best, NearestOnTriangle(p, P(m.m_V[face.vi[0]]), P(m.m_V[face.vi[1]]), P(m.m_V[face.vi[2]])).DistanceTo(p));
        if (face.IsQuad())
            best = std::min(
                best,
                NearestOnTriangle(p, P(m.m_V[face.vi[0]]), P(m.m_V[face.vi[2]]), P(m.m_V[face.vi[3]])).DistanceTo(p));
    }
    return best;
}

TEST(OnMeshTree, ClosestPointAgreesWithBruteForce) {
    std::unique_ptr<ON_Mesh> sphere(on_mesh_fixtures::Sphere(2.0)->CreateMesh(ON_MeshParameters::QualityRenderMesh));
    ASSERT_TRUE(sphere);
    std::mt19937 rng(39);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), radius(0.0, 3.0);
    for (int k = 0; k < 2000; ++k) {
        ON_3dVector d(unit(rng), unit(rng), unit(rng));
        if (!d.Unitize()) continue;
        // Mostly near the surface, some at the centre and far out.
        const double r = k % 10 == 0 ? radius(rng) * 4.0 : 2.0 + 0.2 * unit(rng);
        const ON_3dPoint p = ON_3dPoint::Origin + d * r;
        ON_MESH_POINT mp;
        ASSERT_TRUE(sphere->GetClosestPoint(p, &mp));
        ASSERT_TRUE(mp.IsValid());
        EXPECT_EQ(mp.m_mesh, sphere.get());
        EXPECT_NEAR(mp.m_P.DistanceTo(p), BruteDistance(*sphere, p), 1e-9);
        // The weights give the point back from the face's corners.
        const ON_MeshFace& face = sphere->m_F[mp.m_face_index];
        ON_3dVector sum(0, 0, 0);
        double total = 0.0;
        for (int c = 0; c < 4; ++c) {
            EXPECT_GE(mp.m_t[c], -1e-12);
            total += mp.m_t[c];
            sum += ON_3dVector(P(sphere->m_V[face.vi[c]])) * mp.m_t[c];
        }
        if (face.IsTriangle()) {
            EXPECT_EQ(mp.m_t[3], 0.0);
        }
        EXPECT_NEAR(total, 1.0, 1e-12);
        EXPECT_LT(ON_3dPoint(sum).DistanceTo(mp.m_P), 1e-9);
        // A limit below the distance finds nothing; one above finds the same.
        const double dist = mp.m_P.DistanceTo(p);
        if (dist > 1e-6) {
            ON_MESH_POINT limited;
            EXPECT_FALSE(sphere->GetClosestPoint(p, &limited, 0.5 * dist));
            ASSERT_TRUE(sphere->GetClosestPoint(p, &limited, 2.0 * dist));
            EXPECT_NEAR(limited.m_P.DistanceTo(p), dist, 1e-12);
        }
    }
}

// Brute force: the parameters of the segment where it crosses each triangle's plane inside it.
std::vector<double> BruteCrossings(const ON_Mesh& m, const ON_Line& line) {
    std::vector<double> ts;
    for (int f = 0; f < m.FaceCount(); ++f) {
        const ON_MeshFace& face = m.m_F[f];
        for (int half = 0; half < (face.IsQuad() ? 2 : 1); ++half) {
            const ON_3dPoint a = P(m.m_V[face.vi[0]]), b = P(m.m_V[face.vi[half ? 2 : 1]]),
                             c = P(m.m_V[face.vi[half ? 3 : 2]]);
            const ON_3dVector n = ON_CrossProduct(b - a, c - a);
            const double h0 = (line.from - a) * n, h1 = (line.to - a) * n;
            if ((h0 > 0) == (h1 > 0) || h0 == h1) continue;
            const double t = h0 / (h0 - h1);
            const ON_3dPoint x = line.PointAt(t);
            if (NearestOnTriangle(x, a, b, c).DistanceTo(x) < 1e-9) ts.push_back(t);
        }
    }
    std::sort(ts.begin(), ts.end());
    std::vector<double> unique;
    for (double t : ts)
        if (unique.empty() || t - unique.back() > 1e-7) unique.push_back(t);
    return unique;
}

TEST(OnMeshTree, LineEventsAgreeWithBruteForceCrossings) {
    std::unique_ptr<ON_Mesh> sphere(on_mesh_fixtures::Sphere(2.0)->CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(sphere);
    const ON_MeshTree* tree = sphere->MeshTree();
    ASSERT_TRUE(tree);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-3.0, 3.0);
    for (int k = 0; k < 300; ++k) {
        const ON_Line line(ON_3dPoint(unit(rng), unit(rng), unit(rng)), ON_3dPoint(unit(rng), unit(rng), unit(rng)));
        ON_SimpleArray<ON_CMX_EVENT> events;
        const int n = tree->IntersectLine(line, events);
        const std::vector<double> expected = BruteCrossings(*sphere, line);
        ASSERT_EQ(n, static_cast<int>(expected.size())) << k;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(events[i].m_type, ON_CMX_EVENT::cmx_point);
            EXPECT_NEAR(events[i].m_a[0], expected[static_cast<size_t>(i)], 1e-7);
            EXPECT_LT(events[i].m_M[0].m_P.DistanceTo(line.PointAt(events[i].m_a[0])), 1e-6);
        }
    }
    // A segment lying in a face overlaps it; one lying across the box's top crosses two faces' worth
    // of its top in one overlap.
    ON_Mesh box = UnweldedBox(2, 2, 2);
    ON_SimpleArray<ON_CMX_EVENT> events;
    ASSERT_EQ(box.MeshTree()->IntersectLine(ON_Line(ON_3dPoint(-1, 1, 2), ON_3dPoint(3, 1, 2)), events), 1);
    EXPECT_EQ(events[0].m_type, ON_CMX_EVENT::cmx_overlap);
    EXPECT_NEAR(events[0].m_a[0], 0.25, 1e-9);
    EXPECT_NEAR(events[0].m_a[1], 0.75, 1e-9);
    EXPECT_LT(events[0].m_M[0].m_P.DistanceTo(ON_3dPoint(0, 1, 2)), 1e-9);
    EXPECT_LT(events[0].m_M[1].m_P.DistanceTo(ON_3dPoint(2, 1, 2)), 1e-9);
    events.Empty();
    EXPECT_EQ(box.MeshTree()->IntersectLine(ON_Line(ON_3dPoint(5, 5, 5), ON_3dPoint(6, 6, 6)), events), 0);
}

TEST(OnMesh, TextureMappingsFromPointsAndParameters) {
    std::unique_ptr<ON_Mesh> dome(on_mesh_fixtures::Dome(2, 2)->CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(dome);
    ON_TextureMapping planar;
    ASSERT_TRUE(ON_CreateUuid(planar.m_mapping_id));
    const ON_Plane plane(ON_3dPoint(1, 0, 0), ON_3dVector(0, 0, 1));
    ASSERT_TRUE(planar.SetPlaneMapping(plane, ON_Interval(0, 4), ON_Interval(-1, 2), ON_Interval(0, 1)));
    ASSERT_TRUE(dome->SetTextureCoordinates(planar));
    ASSERT_TRUE(dome->HasTextureCoordinates());
    for (int i = 0; i < dome->VertexCount(); ++i) {
        double s = 0.0, t = 0.0;
        ASSERT_TRUE(plane.ClosestPointTo(P(dome->m_V[i]), &s, &t));
        EXPECT_NEAR(dome->m_T[i].x, s / 4.0, 1e-6);
        EXPECT_NEAR(dome->m_T[i].y, (t + 1.0) / 3.0, 1e-6);
    }
    // Through the mesh's transformation: a translation by (4, 0, 0) moves u by one.
    const ON_Xform shift = ON_Xform::Translation(ON_3dVector(4, 0, 0));
    const float u0 = dome->m_T[0].x;
    ASSERT_TRUE(dome->SetTextureCoordinates(planar, &shift, false));
    EXPECT_NEAR(dome->m_T[0].x, u0 + 1.0f, 1e-6);
    ON_TextureMapping surface;
    ASSERT_TRUE(surface.SetSurfaceParameterMapping());
    ASSERT_TRUE(dome->SetTextureCoordinates(surface));
    for (int i = 0; i < dome->VertexCount(); ++i) {
        EXPECT_NEAR(dome->m_T[i].x, dome->m_S[i].x, 1e-6);
        EXPECT_NEAR(dome->m_T[i].y, dome->m_S[i].y, 1e-6);
    }
    // No mapping, and a surface mapping on a mesh without parameters, leave the coordinates.
    ON_TextureMapping none;
    none.m_type = ON_TextureMapping::no_mapping;
    EXPECT_FALSE(dome->SetTextureCoordinates(none));
    ON_Mesh box = UnweldedBox(1, 1, 1);
    EXPECT_FALSE(box.SetTextureCoordinates(surface));
    EXPECT_FALSE(box.HasTextureCoordinates());
    EXPECT_FALSE(planar.SetPlaneMapping(plane, ON_Interval(1, 1), ON_Interval(0, 1), ON_Interval(0, 1)));
}

TEST(OnMesh, BadMeshesFailCleanly) {
    // Empty: no tree, no point, not closed, an empty topology.
    ON_Mesh empty;
    ON_MESH_POINT mp;
    EXPECT_EQ(empty.MeshTree(), nullptr);
    EXPECT_FALSE(empty.GetClosestPoint(ON_3dPoint(0, 0, 0), &mp));
    EXPECT_FALSE(empty.IsClosed());
    EXPECT_EQ(empty.Topology().TopVertexCount(), 0);
    EXPECT_FALSE(empty.CombineIdenticalVertices());
    EXPECT_TRUE(empty.Compact());
    // Faces beyond the vertices are skipped by the queries and dropped by compaction.
    ON_Mesh broken = UnweldedBox(1, 1, 1);
    broken.SetQuad(broken.FaceCount(), 0, 1, 50, 2);
    broken.SetTriangle(broken.FaceCount(), -3, 1, 2);
    EXPECT_FALSE(broken.IsValid());
    ASSERT_TRUE(broken.GetClosestPoint(ON_3dPoint(0.5, 0.5, 3), &mp));
    EXPECT_NEAR(mp.m_P.z, 1.0, 1e-12);
    EXPECT_EQ(broken.Topology().TopFaceCount(), 8);
    EXPECT_EQ(broken.Topology().m_topf[6].m_topei[0], -1);
    int tv[4];
    EXPECT_FALSE(broken.Topology().GetTopFaceVertices(6, tv));
    EXPECT_TRUE(broken.IsClosed());
    EXPECT_FALSE(broken.GetClosestPoint(ON_3dPoint(std::nan(""), 0, 0), &mp));
    EXPECT_FALSE(broken.GetClosestPoint(ON_3dPoint(0, 0, 0), nullptr));
    ASSERT_TRUE(broken.Compact());
    EXPECT_TRUE(broken.IsValid());
    EXPECT_EQ(broken.FaceCount(), 6);
    // An optional array of the wrong count refuses compaction.
    broken.m_N.SetCount(3);
    EXPECT_FALSE(broken.Compact());
}

}  // namespace
