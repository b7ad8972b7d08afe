// Render-mesh conversion: every host array copied (colours scaled, textures as one set), refusals,
// and the converted mesh written and read back.
#include "document/conversions/render_mesh_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/document/conversions/mesh_fixtures.h"
#include "tests/support/archive_streams.h"
#include "tests/support/render_data_fixtures.h"

namespace {

// Four vertices, two triangles, coloured and textured.
ON_Mesh MakeStrip(bool colours, bool textures) {
    ON_Mesh mesh;
    const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mesh.SetVertex(i, ON_3dPoint(xyz[i][0], xyz[i][1], xyz[i][2])));
    EXPECT_TRUE(mesh.SetTriangle(0, 0, 1, 2));
    EXPECT_TRUE(mesh.SetTriangle(1, 0, 2, 3));
    for (int i = 0; i < 4 && colours; ++i) mesh.m_C.Append(ON_Color(255, 0, 0, 17 * i));
    for (int i = 0; i < 4 && textures; ++i) mesh.m_T.Append(ON_2fPoint(0.25f * i, 1.0f - 0.5f * i));
    EXPECT_TRUE(mesh.IsValid());
    return mesh;
}

}  // namespace

TEST(RenderMeshConversion, CopiesEveryHostArray) {
    ON_Mesh sphere = MakeSphereMesh(1.0, 5, 7);
    ASSERT_TRUE(sphere.ComputeFaceNormals());
    KAM_RenderMesh out;
    ASSERT_TRUE(ConvertONMeshToRenderMesh(sphere, out));
    const KAM_OwningRenderMesh& m = *out.GetOwningMesh();
    ASSERT_EQ(m.GetVertexCount(), sphere.VertexCount());
    ASSERT_EQ(m.GetFaceCount(), sphere.FaceCount());
    for (int i = 0; i < sphere.VertexCount(); ++i) {
        EXPECT_EQ(m.GetVertices()[3 * i + 2], sphere.m_V[i].z);
        EXPECT_EQ(m.GetVertexNormals()[3 * i + 1], sphere.m_N[i].y);
        EXPECT_EQ(m.GetSurfaceParameters()[2 * i], sphere.m_S[i].x);
        EXPECT_EQ(m.GetSurfaceParameters()[2 * i + 1], sphere.m_S[i].y);
    }
    for (int f = 0; f < sphere.FaceCount(); ++f) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.GetFaces()[4 * f + k], sphere.m_F[f].vi[k]);
        EXPECT_EQ(m.GetFaceNormals()[3 * f + 2], sphere.m_FN[f].z);
    }
    EXPECT_FALSE(m.HasVertexColors());
    EXPECT_FALSE(m.HasTextureCoordinates());

    // The converted mesh is a stored render mesh like any other.
    int result = 0;
    const std::string bytes = Written(out, &result);
    ASSERT_EQ(result, static_cast<int>(bytes.size()));
    KAM_RenderMesh back;
    ASSERT_EQ(ReadFrom(back, bytes, false), result);
    ExpectSameMesh(m, *back.GetOwningMesh());
}

TEST(RenderMeshConversion, ColoursAndTexturesAndRefusals) {
    KAM_RenderMesh out;
    ASSERT_TRUE(ConvertONMeshToRenderMesh(MakeStrip(true, true), out));
    const KAM_OwningRenderMesh& m = *out.GetOwningMesh();
    ASSERT_TRUE(m.HasVertexColors());
    for (int i = 0; i < 4; ++i) {
        const float* c = m.GetVertexColors() + 4 * i;
        EXPECT_EQ(c[0], 1.0f);
        EXPECT_EQ(c[1], 0.0f);
        EXPECT_EQ(c[2], 0.0f);
        EXPECT_EQ(c[3], 17.0f * i / 255.0f);
    }
    ASSERT_TRUE(m.HasTextureCoordinates());
    EXPECT_EQ(m.GetTextureSetCount(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.GetTextureCoordinates()[2 * i], 0.25f * i);
        EXPECT_EQ(m.GetTextureCoordinates()[2 * i + 1], 1.0f - 0.5f * i);
    }

    // A refill from a plainer mesh leaves no array of the first one behind.
    ASSERT_TRUE(ConvertONMeshToRenderMesh(MakeStrip(false, false), out));
    EXPECT_FALSE(out.GetOwningMesh()->HasVertexColors());
    EXPECT_FALSE(out.GetOwningMesh()->HasTextureCoordinates());

    // A referring mesh is replaced by an owning copy.
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int f[4] = {0, 1, 2, 2};
    KAM_RenderMesh referring;
    ASSERT_TRUE(referring.SetMesh(3, v, 1, f, false));
    ASSERT_TRUE(ConvertONMeshToRenderMesh(MakeStrip(true, false), referring));
    EXPECT_EQ(referring.GetReferingMesh(), nullptr);
    EXPECT_EQ(referring.GetOwningMesh()->GetVertexCount(), 4);

    ON_Mesh noFaces;
    ASSERT_TRUE(noFaces.SetVertex(0, ON_3dPoint(0, 0, 0)));
    EXPECT_FALSE(ConvertONMeshToRenderMesh(noFaces, out));
    ON_Mesh badCorner = MakeStrip(false, false);
    badCorner.m_F[1].vi[2] = 9;  // beyond the vertices: invalid
    EXPECT_FALSE(ConvertONMeshToRenderMesh(badCorner, out));
    EXPECT_FALSE(ConvertONMeshToRenderMesh(ON_Mesh(), out));
}

TEST(RenderMeshConversion, WorkerThreadsConvertOneSharedMesh) {
    ON_Mesh sphere = MakeSphereMesh(1.0, 6, 9);
    ASSERT_TRUE(sphere.ComputeFaceNormals());
    KAM_RenderMesh reference;
    ASSERT_TRUE(ConvertONMeshToRenderMesh(sphere, reference));
    const std::string expected = Written(reference);
    std::vector<int> failures(4, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                KAM_RenderMesh out;
                if (!ConvertONMeshToRenderMesh(sphere, out) || Written(out) != expected)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& w : workers) w.join();
    for (int n : failures) EXPECT_EQ(n, 0);
}
