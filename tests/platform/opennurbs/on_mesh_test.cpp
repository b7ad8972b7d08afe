// Meshes and materials: normals of a tessellated sphere against the sphere's own, normals that follow a
// transformation, validity and presence rules, building, and archive round trips that survive byte for
// byte and fail cleanly when cut short or damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/support/on_archive_checks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A latitude-longitude sphere about the origin: quads between rings, triangle fans at the poles.
ON_Mesh Sphere(double radius, int rings, int sectors) {
    ON_Mesh m;
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(0, 0, -radius)));
    for (int r = 1; r < rings; ++r) {
        const double phi = -kPi / 2 + kPi * r / rings;
        for (int s = 0; s < sectors; ++s) {
            const double theta = 2 * kPi * s / sectors;
            const ON_3dPoint p(radius * std::cos(phi) * std::cos(theta), radius * std::cos(phi) * std::sin(theta),
                               radius * std::sin(phi));
            EXPECT_TRUE(m.SetVertex(m.VertexCount(), p));
        }
    }
    const int top = m.VertexCount();
    EXPECT_TRUE(m.SetVertex(top, ON_3dPoint(0, 0, radius)));
    auto ring = [sectors](int r, int s) { return 1 + (r - 1) * sectors + (s % sectors); };
    for (int s = 0; s < sectors; ++s) EXPECT_TRUE(m.SetTriangle(m.FaceCount(), 0, ring(1, s + 1), ring(1, s)));
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < sectors; ++s)
            EXPECT_TRUE(m.SetQuad(m.FaceCount(), ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s)));
    for (int s = 0; s < sectors; ++s)
        EXPECT_TRUE(m.SetTriangle(m.FaceCount(), top, ring(rings - 1, s), ring(rings - 1, s + 1)));
    return m;
}

ON_3dVector D(const ON_3fVector& v) { return ON_3dVector(v.x, v.y, v.z); }
ON_3dVector D(const ON_3fPoint& p) { return ON_3dVector(p.x, p.y, p.z); }
double Dot(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const ON_3dVector& a) { return std::sqrt(Dot(a, a)); }

double MaxVertexNormalAngle(const ON_Mesh& m) {
    double worst = 0.0;
    for (int i = 0; i < m.VertexCount(); ++i) {
        const ON_3dVector p = D(m.m_V[i]);
        const ON_3dVector n = D(m.m_N[i]);
        const ON_3dVector c(n.y * p.z - n.z * p.y, n.z * p.x - n.x * p.z, n.x * p.y - n.y * p.x);
        worst = std::max(worst, std::atan2(Len(c), Dot(n, p)));
    }
    return worst;
}

TEST(OnMesh, SphereNormalsMatchTheSphere) {
    double previous = 1.0;
    for (int n : {8, 16, 32}) {
        SCOPED_TRACE(n);
        ON_Mesh m = Sphere(2.5, n, 2 * n);
        ASSERT_TRUE(m.IsValid());
        EXPECT_EQ(m.TriangleCount(), 4 * n);
        EXPECT_EQ(m.QuadCount(), 2 * n * (n - 2));
        EXPECT_FALSE(m.HasVertexNormals());
        ASSERT_TRUE(m.ComputeVertexNormals());
        ASSERT_TRUE(m.HasVertexNormals());
        ASSERT_TRUE(m.HasFaceNormals());
        // Every face is planar: its unit normal is square to each edge and points outward.
        for (int f = 0; f < m.FaceCount(); ++f) {
            const ON_MeshFace& face = m.m_F[f];
            const ON_3dVector fn = D(m.m_FN[f]);
            EXPECT_NEAR(Len(fn), 1.0, 1e-6);
            ON_3dVector centroid;
            const int corners = face.IsTriangle() ? 3 : 4;
            for (int k = 0; k < corners; ++k) {
                const ON_3dVector a = D(m.m_V[face.vi[k]]);
                const ON_3dVector b = D(m.m_V[face.vi[(k + 1) % corners]]);
                EXPECT_NEAR(Dot(fn, b - a) / Len(b - a), 0.0, 1e-5) << f;
                centroid = centroid + a;
            }
            EXPECT_GT(Dot(fn, centroid), 0.0) << f;
        }
        // Vertex normals approach the radial direction; by the mesh's symmetry the error falls as 1/n^4.
        const double angle = MaxVertexNormalAngle(m);
        EXPECT_LT(angle, 4.0 / std::pow(n, 4));
        EXPECT_LT(angle, previous / 8) << angle;
        previous = angle;
        for (int i = 0; i < m.VertexCount(); ++i) EXPECT_NEAR(Len(D(m.m_N[i])), 1.0, 1e-6);
    }
}

TEST(OnMesh, TransformedNormalsEqualRecomputedOnes) {
    ON_Mesh m = Sphere(1.0, 6, 9);
    ASSERT_TRUE(m.ComputeVertexNormals());
    ON_Xform x;
    x.Rotation(0.7, ON_3dVector(1, 2, -1), ON_3dPoint(0.5, 0, 1));
    ON_Xform stretch;  // non-uniform, so normals cannot simply follow the points
    stretch[0][0] = 3.0;
    stretch[1][1] = 0.5;
    stretch[2][3] = 4.0;
    x = stretch * x;
    ON_Mesh moved = m;
    ASSERT_TRUE(moved.Transform(x));
    ON_Mesh fresh = moved;
    ASSERT_TRUE(fresh.ComputeFaceNormals());
    for (int f = 0; f < m.FaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const double a = k == 0 ? moved.m_FN[f].x : k == 1 ? moved.m_FN[f].y : moved.m_FN[f].z;
            const double b = k == 0 ? fresh.m_FN[f].x : k == 1 ? fresh.m_FN[f].y : fresh.m_FN[f].z;
            EXPECT_NEAR(a, b, 1e-5) << f;
        }
    }
    for (int i = 0; i < m.VertexCount(); ++i) {
        const ON_3dPoint p = x * ON_3dPoint(m.m_V[i].x, m.m_V[i].y, m.m_V[i].z);
        EXPECT_NEAR(moved.m_V[i].x, p.x, 1e-5);
        EXPECT_NEAR(moved.m_V[i].y, p.y, 1e-5);
        EXPECT_NEAR(moved.m_V[i].z, p.z, 1e-5);
    }
    ON_Xform flat;  // singular: normals have no image and are dropped
    flat[2][2] = 0.0;
    ASSERT_TRUE(moved.Transform(flat));
    EXPECT_FALSE(moved.HasVertexNormals());
    EXPECT_FALSE(moved.HasFaceNormals());
}

ON_Mesh Square() {
    ON_Mesh m;
    EXPECT_TRUE(m.SetVertex(0, ON_3dPoint(0, 0, 0)));
    EXPECT_TRUE(m.SetVertex(1, ON_3dPoint(1, 0, 0)));
    EXPECT_TRUE(m.SetVertex(2, ON_3dPoint(1, 1, 0)));
    EXPECT_TRUE(m.SetVertex(3, ON_3dPoint(0, 1, 0)));
    EXPECT_TRUE(m.SetQuad(0, 0, 1, 2, 3));
    EXPECT_TRUE(m.SetTriangle(1, 0, 2, 3));
    return m;
}

// Against closed forms: a unit square as two triangles or one quad, a non-planar quad as its two
// triangles (0, 1, 2) and (0, 2, 3), a sphere approaching 4 pi r^2 from below; bad faces add nothing.
TEST(OnMesh, AreaSumsTrianglesAndQuadsAsTwo) {
    ON_Mesh empty;
    EXPECT_EQ(empty.Area(), 0.0);
    ON_Mesh square;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0), ON_3dPoint(2, 3, 0), ON_3dPoint(0, 3, 0)})
        ASSERT_TRUE(square.SetVertex(square.VertexCount(), p));
    ON_Mesh triangles = square;
    ASSERT_TRUE(square.SetQuad(0, 0, 1, 2, 3));
    EXPECT_NEAR(square.Area(), 6.0, 1e-12);
    ASSERT_TRUE(triangles.SetTriangle(0, 0, 1, 2));
    ASSERT_TRUE(triangles.SetTriangle(1, 0, 2, 3));
    EXPECT_NEAR(triangles.Area(), 6.0, 1e-12);
    ON_Mesh bent = square;
    ASSERT_TRUE(bent.SetVertex(2, ON_3dPoint(2, 3, 4)));  // |(2,0,0)x(2,3,4)| = 10, |(2,3,4)x(0,3,0)| = sqrt 180
    EXPECT_NEAR(bent.Area(), 5.0 + 0.5 * std::sqrt(180.0), 1e-6);
    bent.m_F[0].vi[3] = 7;  // out of range
    EXPECT_EQ(bent.Area(), 0.0);
    const ON_Mesh sphere = Sphere(2.0, 64, 128);
    EXPECT_LT(sphere.Area(), 4 * kPi * 4.0);
    EXPECT_GT(sphere.Area(), 4 * kPi * 4.0 * 0.998);
}

TEST(OnMesh, ValidityAndPresence) {
    const ON_Mesh good = Square();
    ASSERT_TRUE(good.IsValid());
    EXPECT_TRUE(good.m_F[1].IsTriangle());
    EXPECT_EQ(good.m_F[1].vi[3], good.m_F[1].vi[2]);
    EXPECT_TRUE(good.m_F[0].IsQuad());
    struct Case {
        const char* what;
        void (*damage)(ON_Mesh&);
    };
    const Case cases[] = {
        {"no faces", [](ON_Mesh& m) { m.m_F.Empty(); }},
        {"corner out of range", [](ON_Mesh& m) { m.m_F[0].vi[3] = 4; }},
        {"negative corner", [](ON_Mesh& m) { m.m_F[1].vi[0] = -1; }},
        {"repeated corner", [](ON_Mesh& m) { m.m_F[1].vi[1] = 0; }},
        {"quad folding back on its first corner", [](ON_Mesh& m) { m.m_F[0].vi[3] = 0; }},
        {"NaN vertex", [](ON_Mesh& m) { m.m_V[2].y = std::nanf(""); }},
        {"normals short", [](ON_Mesh& m) { m.m_N.SetCount(3); }},
        {"face normals short", [](ON_Mesh& m) { m.m_FN.SetCount(1); }},
        {"surface parameters long", [](ON_Mesh& m) { m.m_S.SetCount(5); }},
        {"infinite texture coordinate", [](ON_Mesh& m) { m.m_T[0].x = INFINITY; }},
        {"colours short", [](ON_Mesh& m) { m.m_C.SetCount(1); }},
    };
    ON_Mesh full = good;
    ASSERT_TRUE(full.ComputeVertexNormals());
    full.m_S.SetCount(4);
    full.m_T.SetCount(4);
    full.m_C.SetCount(4);
    ASSERT_TRUE(full.IsValid());
    EXPECT_TRUE(full.HasVertexNormals() && full.HasFaceNormals() && full.HasSurfaceParameters() &&
                full.HasTextureCoordinates() && full.HasVertexColors());
    EXPECT_FALSE(good.HasVertexNormals() || good.HasFaceNormals() || good.HasSurfaceParameters() ||
                 good.HasTextureCoordinates() || good.HasVertexColors());
    for (const Case& c : cases) {
        ON_Mesh m = full;
        c.damage(m);
        EXPECT_FALSE(m.IsValid()) << c.what;
    }
    ON_Mesh partial = full;
    partial.m_N.SetCount(3);
    EXPECT_FALSE(partial.HasVertexNormals());
}

TEST(OnMesh, BuildingAppendsOrReplacesAndRefusesGaps) {
    ON_Mesh m = Square();
    EXPECT_FALSE(m.SetVertex(5, ON_3dPoint(2, 2, 2)));
    EXPECT_FALSE(m.SetVertex(-1, ON_3dPoint(2, 2, 2)));
    EXPECT_FALSE(m.SetTriangle(3, 0, 1, 2));
    EXPECT_TRUE(m.SetVertex(1, ON_3dPoint(2, 0, 0)));
    EXPECT_EQ(m.m_V[1].x, 2.0f);
    EXPECT_TRUE(m.SetTriangle(0, 0, 1, 2));
    EXPECT_EQ(m.FaceCount(), 2);
    EXPECT_EQ(m.QuadCount(), 0);
    ON_BoundingBox box = m.BoundingBox();
    EXPECT_EQ(box.m_max, ON_3dPoint(2, 1, 0));
    EXPECT_EQ(box.m_min, ON_3dPoint(0, 0, 0));
    // A face of no area gets no direction; normals are not computed over corners out of range.
    ASSERT_TRUE(m.SetTriangle(2, 0, 1, 1));
    ASSERT_TRUE(m.ComputeFaceNormals());
    EXPECT_EQ(Len(D(m.m_FN[2])), 0.0);
    EXPECT_NEAR(m.m_FN[0].z, 1.0f, 1e-7);
    const ON_SimpleArray<ON_3fVector> before = m.m_FN;
    m.m_F[1].vi[2] = m.m_F[1].vi[3] = 9;
    EXPECT_FALSE(m.ComputeFaceNormals());
    EXPECT_EQ(m.m_FN.Count(), before.Count());
    EXPECT_FALSE(m.ComputeVertexNormals());
    EXPECT_FALSE(ON_Mesh().ComputeVertexNormals());
    EXPECT_FALSE(ON_Mesh().ComputeFaceNormals());
}

using on_archive::Patched;
using on_archive::Written;

ON_Mesh FullMesh() {
    ON_Mesh m = Sphere(1.5, 4, 5);
    EXPECT_TRUE(m.ComputeVertexNormals());
    for (int i = 0; i < m.VertexCount(); ++i) {
        m.m_S.Append(ON_2dPoint(0.1 * i, 1.0 / (i + 3)));
        m.m_T.Append(ON_2fPoint(0.25f * static_cast<float>(i), -1.0f / static_cast<float>(i + 7)));
        m.m_C.Append(ON_Color(i * 17 % 256, i * 31 % 256, i * 5 % 256, i % 2));
    }
    return m;
}

ON_Material FullMaterial() {
    ON_Material mat;
    mat.SetMaterialIndex(4);
    mat.SetDiffuse(ON_Color(0xFF0000u));
    mat.SetSpecular(ON_Color(0xFFFFFFu));
    mat.SetReflectivity(5.0);
    mat.SetShine(60.0);
    mat.SetTransparency(0.25);
    ON_Texture bump;
    bump.m_type = ON_Texture::TYPE::bump_texture;
    bump.m_filename = L"bump.png";
    bump.m_bOn = false;
    ON_Texture bitmap;
    bitmap.m_filename = L"Wood \u00e9.JPG";
    EXPECT_EQ(mat.AddTexture(bump), 0);
    EXPECT_EQ(mat.AddTexture(bitmap), 1);
    EXPECT_EQ(mat.AddTexture(bump), 2);
    return mat;
}

std::vector<std::unique_ptr<ON_Object>> Objects() {
    std::vector<std::unique_ptr<ON_Object>> out;
    out.push_back(std::make_unique<ON_Mesh>(FullMesh()));
    out.push_back(std::make_unique<ON_Mesh>(Square()));
    out.push_back(std::make_unique<ON_Mesh>());
    out.push_back(std::make_unique<ON_Material>(FullMaterial()));
    out.push_back(std::make_unique<ON_Material>());
    out.push_back(std::make_unique<ON_Texture>(FullMaterial().m_textures[0]));
    return out;
}

bool SameMesh(const ON_Mesh& a, const ON_Mesh& b) {
    auto same = [](const auto& x, const auto& y, size_t each) {
        return x.Count() == y.Count() && (x.Count() == 0 || std::memcmp(x.Array(), y.Array(), each * x.Count()) == 0);
    };
    return same(a.m_V, b.m_V, sizeof(ON_3fPoint)) && same(a.m_F, b.m_F, sizeof(ON_MeshFace)) &&
           same(a.m_N, b.m_N, sizeof(ON_3fVector)) && same(a.m_FN, b.m_FN, sizeof(ON_3fVector)) &&
           same(a.m_S, b.m_S, sizeof(ON_2dPoint)) && same(a.m_T, b.m_T, sizeof(ON_2fPoint)) &&
           same(a.m_C, b.m_C, sizeof(ON_Color));
}

bool SameMaterial(const ON_Material& a, const ON_Material& b) {
    if (a.MaterialIndex() != b.MaterialIndex() || a.Diffuse() != b.Diffuse() || a.Specular() != b.Specular() ||
        a.Reflectivity() != b.Reflectivity() || a.Shine() != b.Shine() || a.Transparency() != b.Transparency() ||
        a.m_textures.Count() != b.m_textures.Count())
        return false;
    for (int i = 0; i < a.m_textures.Count(); ++i) {
        const ON_Texture& s = a.m_textures[i];
        const ON_Texture& t = b.m_textures[i];
        if (s.m_filename != t.m_filename || s.m_type != t.m_type || s.m_bOn != t.m_bOn) return false;
    }
    return true;
}

TEST(OnMeshArchive, RoundTripsEqualAndRewritesTheSameBytes) {
    for (const auto& object : Objects()) {
        SCOPED_TRACE(object->ClassId()->ClassName());
        const std::vector<unsigned char> bytes = Written(*object);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(read->ClassId(), object->ClassId());
        EXPECT_EQ(Written(*read), bytes);
        if (const ON_Mesh* m = ON_Mesh::Cast(object.get())) {
            EXPECT_TRUE(SameMesh(*m, *ON_Mesh::Cast(read)));
        }
        if (const ON_Material* m = ON_Material::Cast(object.get())) {
            EXPECT_TRUE(SameMaterial(*m, *ON_Material::Cast(read)));
        }
        EXPECT_EQ(object->IsValid(), read->IsValid());
    }
}

TEST(OnMeshArchive, TruncationAtEveryLengthFailsWithTheOutputUnset) {
    for (const auto& object : Objects()) {
        SCOPED_TRACE(object->ClassId()->ClassName());
        on_archive::ExpectEveryTruncationFails(*object);
    }
}

TEST(OnMeshArchive, DamagedCountsFailBeforeSizingAnything) {
    const std::vector<unsigned char> mesh = Written(Square());
    const std::vector<unsigned char> material = Written(FullMaterial());
    const size_t payload = 20;  // class id and length
    // A material's texture count follows its index, two colours, three doubles, four more colours,
    // the index of refraction and its name (empty: a count of 0).
    const size_t textures = payload + 4 + 8 + 24 + 16 + 8 + 4;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"huge vertex count", Patched(mesh, payload, 1 << 27)},
        {"negative vertex count", Patched(mesh, payload, -4)},
        {"huge face count", Patched(mesh, payload + 4, 0x7FFFFFFF)},
        {"normal count past the end", Patched(mesh, payload + 8 + 4 * 12 + 2 * 16, 3)},
        {"texture count past the end", Patched(material, textures, 1 << 20)},
        {"negative texture count", Patched(material, textures, -1)},
        {"texture that is a mesh",
         [&] {
             std::vector<unsigned char> b = Patched(material, textures, 1);
             b.resize(textures + 4);
             b.insert(b.end(), mesh.begin(), mesh.end());
             return Patched(b, 16, static_cast<int32_t>(b.size() - payload));
         }()},
    };
    for (const Case& c : cases) {
        ON_MemoryArchive in(c.bytes.data(), c.bytes.size());
        ON_Object* read = nullptr;
        EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadFailed) << c.what;
        EXPECT_EQ(read, nullptr) << c.what;
    }
}

TEST(OnMaterial, FindTextureByTypeNameAndStart) {
    const ON_Material mat = FullMaterial();
    ASSERT_TRUE(mat.IsValid());
    using T = ON_Texture::TYPE;
    struct Case {
        const wchar_t* file;
        T type;
        int from;
        int expected;
    };
    const Case cases[] = {
        {nullptr, T::bitmap_texture, -1, 1},  {nullptr, T::bump_texture, -1, 0},
        {nullptr, T::bump_texture, 0, 2},     {nullptr, T::bump_texture, 2, -1},
        {L"", T::bump_texture, -1, 0},        {L"wood \u00e9.jpg", T::bitmap_texture, -1, 1},
        {L"BUMP.PNG", T::bump_texture, 0, 2}, {L"bump.png", T::bitmap_texture, -1, -1},
        {nullptr, T::no_texture_type, 0, 1},  {nullptr, T::transparency_texture, -1, -1},
        {nullptr, T::bitmap_texture, 7, -1},  {nullptr, T::bitmap_texture, -9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mat.FindTexture(c.file, c.type, c.from), c.expected) << static_cast<int>(c.type) << " " << c.from;
    EXPECT_FALSE(mat.m_textures[mat.FindTexture(nullptr, T::bump_texture, -1)].m_bOn);

    ON_Material bad = mat;
    bad.SetTransparency(1.5);
    EXPECT_FALSE(bad.IsValid());
    bad = mat;
    bad.SetShine(std::nan(""));
    EXPECT_FALSE(bad.IsValid());
    bad = mat;
    bad.m_textures[1].m_type = static_cast<T>(99u);
    EXPECT_FALSE(bad.IsValid());
}

}  // namespace
