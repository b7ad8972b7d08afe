// The mesh adapter: closest points against an independent search, normals, box and its kinds.
#include "document/conversions/on_mesh_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "core/binary_writer.h"
#include "kernel/base/xform.h"
#include "tests/document/conversions/mesh_fixtures.h"

namespace {

struct P {
    double x, y, z;
};
P operator-(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P operator+(const P& a, const P& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P operator*(double s, const P& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P Cross(const P& a, const P& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

double SegmentDistance(const P& p, const P& a, const P& b) {
    const P d = b - a;
    const double t = std::clamp(Dot(p - a, d) / Dot(d, d), 0.0, 1.0);
    const P q = a + t * d - p;
    return std::sqrt(Dot(q, q));
}

// The reference: the foot of the perpendicular on the triangle's plane when it lies inside (by the
// signs of the three edge cross products), else the nearest of the three edges.
double TriangleDistance(const P& p, const P& a, const P& b, const P& c) {
    const P n = Cross(b - a, c - a);
    const double nn = Dot(n, n);
    const P foot = p - (Dot(p - a, n) / nn) * n;
    const bool inside = Dot(Cross(b - a, foot - a), n) >= 0 && Dot(Cross(c - b, foot - b), n) >= 0 &&
                        Dot(Cross(a - c, foot - c), n) >= 0;
    if (inside) return std::abs(Dot(p - a, n)) / std::sqrt(nn);
    return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

double ReferenceDistance(const ON_Mesh& mesh, const P& p) {
    auto at = [&](int i) { return P{mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z}; };
    double best = 1e300;
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const int* vi = mesh.m_F[f].vi;
        best = std::min(best, TriangleDistance(p, at(vi[0]), at(vi[1]), at(vi[2])));
        if (vi[2] != vi[3]) best = std::min(best, TriangleDistance(p, at(vi[0]), at(vi[2]), at(vi[3])));
    }
    return best;
}

// Points near and far, inside and outside the sphere, on its vertices and edges, past the poles.
std::vector<P> Probes(const ON_Mesh& mesh, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, mesh.VertexCount() - 1);
    std::vector<P> probes;
    for (int i = 0; i < n; ++i) {
        const int kind = i % 4;
        const double x = unit(rng);
        const double y = unit(rng);
        const double z = unit(rng);
        const double scale = kind == 0 ? 0.3 : kind == 1 ? 2.0 : kind == 2 ? 40.0 : 1e-3;
        P p{scale * x, scale * y, scale * z};
        if (kind == 3) {  // just off a vertex or an edge midpoint
            const int a = pick(rng);
            const int b = pick(rng);
            const ON_3fPoint& va = mesh.m_V[a];
            const ON_3fPoint& vb = mesh.m_V[i % 8 == 3 ? a : b];
            p = p + 0.5 * P{va.x + vb.x, va.y + vb.y, va.z + vb.z};
        }
        probes.push_back(p);
    }
    probes.push_back({0, 0, -5});  // beyond a pole
    probes.push_back({0, 0, 0});   // the centre, at the same distance from many faces
    return probes;
}

}  // namespace

TEST(ONMeshAdapter, ClosestPointsAgreeWithAnIndependentSearch) {
    const ON_Mesh sphere = MakeSphereMesh(1.5, 9, 14);
    const KAM_ON_MeshAdapter adapter(&sphere);
    for (const P& p : Probes(sphere, 3000, 7)) {
        const KAM_MeshAdapterPoint_ptr found = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z));
        ASSERT_TRUE(found);
        const KAM_Point3d q = found->Point();
        const P d{q.x - p.x, q.y - p.y, q.z - p.z};
        const double distance = std::sqrt(Dot(d, d));
        const double expected = ReferenceDistance(sphere, p);
        ASSERT_NEAR(distance, expected, 1e-12 * (1 + expected)) << p.x << " " << p.y << " " << p.z;
        // The point lies on the face it names, by its corner weights.
        const auto* record = KAM_KindCast<KAM_ON_MeshAdapterPoint>(found.RawObject());
        ASSERT_NE(record, nullptr);
        const KAM_ON_MeshPoint& r = record->GetRecord();
        ASSERT_GE(r.m_faceIndex, 0);
        P rebuilt{0, 0, 0};
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            const ON_3fPoint& v = sphere.m_V[sphere.m_F[r.m_faceIndex].vi[k]];
            rebuilt = rebuilt + r.m_t[k] * P{v.x, v.y, v.z};
            sum += r.m_t[k];
            EXPECT_GE(r.m_t[k], -1e-15);
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(rebuilt.x, q.x, 1e-12);
        EXPECT_NEAR(rebuilt.z, q.z, 1e-12);
    }
}

// Open meshes, where each edge and corner belongs to one face only, so that no neighbour hides a wrong
// region of the triangle: random single triangles and skewed quads, probed beyond every corner and edge.
TEST(ONMeshAdapter, ClosestPointsOnOpenFacesAgreeWithAnIndependentSearch) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        ON_Mesh mesh;
        const int corners = trial % 2 == 0 ? 3 : 4;
        for (int i = 0; i < corners; ++i) {
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            // A quad stays near a plane so that its two triangles are a fair quad.
            ASSERT_TRUE(mesh.SetVertex(
                i, ON_3dPoint(x + (i == 1 || i == 2) * 2, y + (i >= 2) * 2, corners == 4 ? 0.2 * z : z)));
        }
        ASSERT_TRUE(corners == 3 ? mesh.SetTriangle(0, 0, 1, 2) : mesh.SetQuad(0, 0, 1, 2, 3));
        const KAM_ON_MeshAdapter adapter(&mesh);
        for (int k = 0; k < 20; ++k) {
            const double x = unit(rng);
            const double y = unit(rng);
            const double z = unit(rng);
            const P p{4 * x + 1, 4 * y + 1, 3 * z};
            const KAM_Point3d q = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z))->Point();
            const P d{q.x - p.x, q.y - p.y, q.z - p.z};
            const double expected = ReferenceDistance(mesh, p);
            ASSERT_NEAR(std::sqrt(Dot(d, d)), expected, 1e-12 * (1 + expected)) << trial << " " << k;
        }
    }
}

TEST(ONMeshAdapter, NormalIsTheFaceNormalWithOrWithoutStoredNormals) {
    ON_Mesh sphere = MakeSphereMesh(2.0, 6, 8);
    const KAM_ON_MeshAdapter adapter(&sphere);
    // Without stored face normals: the unit normal of the face's corners, pointing outwards here.
    for (const P& p : {P{3, 0.2, 0.1}, P{0, 0, 5}, P{-1, -4, 0.3}}) {
        const KAM_MeshAdapterPoint_ptr found = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z));
        const KAM_Point3d n = found->Normal();
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-6);
        EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.0);
    }
    ASSERT_TRUE(sphere.ComputeFaceNormals());
    const KAM_MeshAdapterPoint_ptr found = adapter.GetClosestPoint(KAM_Point3d(0.1, 0.2, 5));
    const int face = KAM_KindCast<KAM_ON_MeshAdapterPoint>(found.RawObject())->GetRecord().m_faceIndex;
    const KAM_Point3d n = found->Normal();
    EXPECT_EQ(n.x, static_cast<double>(sphere.m_FN[face].x));
    EXPECT_EQ(n.z, static_cast<double>(sphere.m_FN[face].z));
}

TEST(ONMeshAdapter, KindsBoxAndWhatAnAdapterDoesNotDo) {
    const ON_Mesh sphere = MakeSphereMesh(1.0, 4, 6);
    KAM_ON_MeshAdapter_ptr adapter = KAM_ON_MeshAdapter_ptr::Adopt(new KAM_ON_MeshAdapter(&sphere));
    EXPECT_TRUE(adapter->IsKindOf("KAM_Geometry3d"));
    EXPECT_TRUE(adapter->IsKindOf("KAM_MeshAdapter"));
    EXPECT_TRUE(adapter->IsKindOf("KAM_Geometry"));
    EXPECT_FALSE(adapter->IsKindOf("KAM_Curve3d"));
    EXPECT_TRUE(adapter->IsValid());
    EXPECT_FALSE(adapter->Duplicate());
    EXPECT_FALSE(adapter->Transform(KAM_Xform()));
    EXPECT_EQ(adapter->GetClassId(), 2147483646);
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(adapter->Write(writer), 0);
    EXPECT_TRUE(out.str().empty());
    KAM_BoundingBox box;
    ASSERT_TRUE(adapter->GetBoundingBox(box));
    EXPECT_NEAR(box.m_min.z, -1.0, 1e-7);
    EXPECT_NEAR(box.m_max.z, 1.0, 1e-7);
    EXPECT_NEAR(box.m_max.x, 1.0, 1e-7);

    const ON_Mesh empty;
    const KAM_ON_MeshAdapter none(&empty);
    EXPECT_FALSE(none.IsValid());
    const KAM_MeshAdapterPoint_ptr nothing = none.GetClosestPoint(KAM_Point3d(1, 2, 3));
    ASSERT_TRUE(nothing);  // the host's default record
    EXPECT_EQ(nothing->Normal().x, 0.0);
}

TEST(ONMeshAdapter, WorkerThreadsShareOneMeshAndAgree) {
    const ON_Mesh sphere = MakeSphereMesh(1.0, 8, 10);
    const KAM_ON_MeshAdapter adapter(&sphere);
    const std::vector<P> probes = Probes(sphere, 400, 3);
    std::vector<double> serial;
    for (const P& p : probes) {
        const KAM_Point3d q = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z))->Point();
        serial.push_back(q.x + 3 * q.y + 7 * q.z);
    }
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (std::size_t i = 0; i < probes.size(); ++i) {
                const P& p = probes[i];
                const KAM_Point3d q = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z))->Point();
                if (q.x + 3 * q.y + 7 * q.z != serial[i]) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& w : workers) w.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}

// A crumpled sheet of thousands of faces (quads and triangles mixed, folded over itself so that far
// faces lie near the probes too): the adapter's answer is the nearest over every triangle by brute
// force, and it is the record the host's tree search gives, face and weights alike.
TEST(ONMeshAdapter, LargeFoldedSheetAgreesWithBruteForceAndTheHostSearch) {
    constexpr int n = 40;
    std::mt19937 rng(68);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    ON_Mesh sheet;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n, t = double(j) / n;
            // Rolled about the y axis a turn and a half, with a jitter below the face size.
            const double angle = 3.0 * std::acos(-1.0) * s, radius = 0.3 + 0.5 * s;
            ASSERT_TRUE(sheet.SetVertex(
                j * (n + 1) + i, ON_3dPoint(radius * std::cos(angle) + 0.004 * unit(rng), 2.0 * t + 0.004 * unit(rng),
                                            radius * std::sin(angle) + 0.004 * unit(rng))));
        }
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            if ((i + j) % 3 == 0) {
                ASSERT_TRUE(sheet.SetTriangle(f++, a, b, c));
                ASSERT_TRUE(sheet.SetTriangle(f++, a, c, d));
            } else {
                ASSERT_TRUE(sheet.SetQuad(f++, a, b, c, d));
            }
        }
    const KAM_ON_MeshAdapter adapter(&sheet);
    int wrong = 0;
    for (int k = 0; k < 300; ++k) {
        const P p{1.2 * unit(rng), 1.0 + 1.3 * unit(rng), 1.2 * unit(rng)};
        const KAM_MeshAdapterPoint_ptr found = adapter.GetClosestPoint(KAM_Point3d(p.x, p.y, p.z));
        ASSERT_TRUE(found);
        const KAM_Point3d q = found->Point();
        const P d{q.x - p.x, q.y - p.y, q.z - p.z};
        const double distance = std::sqrt(Dot(d, d)), expected = ReferenceDistance(sheet, p);
        if (!(std::fabs(distance - expected) <= 1e-12 * (1 + expected)) && ++wrong <= 5)
            ADD_FAILURE() << k << ": " << distance << " against " << expected;
        ON_MESH_POINT host;
        ASSERT_TRUE(sheet.GetClosestPoint(ON_3dPoint(p.x, p.y, p.z), &host));
        const KAM_ON_MeshPoint& r = KAM_KindCast<KAM_ON_MeshAdapterPoint>(found.RawObject())->GetRecord();
        EXPECT_EQ(r.m_faceIndex, host.m_face_index);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(r.m_t[c], host.m_t[c]);
        EXPECT_EQ(r.m_P.x, host.m_P.x);
    }
    EXPECT_EQ(wrong, 0);
}
