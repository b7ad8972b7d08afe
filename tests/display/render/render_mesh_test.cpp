// Render meshes: the two mesh kinds, buffer reuse, and the owning mesh's binary form.
#include "display/render/render_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "tests/support/archive_streams.h"
#include "tests/support/render_data_fixtures.h"

namespace {

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const int kTriangleFace[4] = {0, 1, 2, 2};

// Little-endian bytes of the binary format, for hand-made streams.
std::string Int(int v) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(writer.WriteInt(v), 4);
    return out.str();
}
std::string Floats(std::initializer_list<float> values) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    for (float f : values) EXPECT_EQ(writer.WriteFloat(f), 4);
    return out.str();
}
std::string TriangleHead() {
    return Int(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Int(1) + Int(0) + Int(1) + Int(2) + Int(2);
}

}  // namespace

TEST(RenderMesh, BareTriangleWritesCountsArraysAndSixOffFlags) {
    KAM_RenderMesh mesh;
    ASSERT_TRUE(mesh.SetMesh(3, kTriangle, 1, kTriangleFace, true));
    int result = 0;
    const std::string bytes = Written(mesh, &result);
    EXPECT_EQ(bytes, TriangleHead() + "000000");
    EXPECT_EQ(result, static_cast<int>(bytes.size()));

    KAM_RenderMesh back;
    ASSERT_EQ(ReadFrom(back, bytes, false), result);
    const KAM_OwningRenderMesh& read = *back.GetOwningMesh();
    EXPECT_EQ(read.GetVertexCount(), 3);
    EXPECT_EQ(read.GetFaceCount(), 1);
    EXPECT_FALSE(read.HasVertexNormals() || read.HasFaceNormals() || read.HasSurfaceParameters() ||
                 read.HasTextureCoordinates() || read.HasVectors() || read.HasVertexColors());
}

TEST(RenderMesh, EveryOptionalArrayRoundTripsThroughSeekableAndPipedStreams) {
    const KAM_RenderMesh_ptr mesh = MakeFullRenderMesh(4, 1.5f);
    int result = 0;
    const std::string bytes = Written(*mesh, &result);
    ASSERT_EQ(result, static_cast<int>(bytes.size()));
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "seekable");
        KAM_RenderMesh back;
        ASSERT_EQ(ReadFrom(back, bytes, pipe), result);
        ExpectSameMesh(*mesh->GetOwningMesh(), *back.GetOwningMesh());
        // Written again, the read mesh gives the same bytes.
        EXPECT_EQ(Written(back), bytes);
    }
}

TEST(RenderMesh, ReadingRefusesDamagedStreamsWithTheFieldsCode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    const std::string head = TriangleHead();
    const Case cases[] = {
        {"no vertices", Int(0) + Int(1) + Int(0) + Int(1) + Int(2) + Int(2) + "000000",
         KAM_OwningRenderMesh::kReadVertexCount},
        {"negative vertex count", Int(-5), KAM_OwningRenderMesh::kReadVertexCount},
        {"huge vertex count", Int(100000) + Floats({1, 2, 3}), KAM_OwningRenderMesh::kReadVertices},
        {"vertex count beyond an int of floats", Int(2147483647), KAM_OwningRenderMesh::kReadVertices},
        {"NaN coordinate", Int(3) + Floats({0, 0, nan, 1, 0, 0, 0, 1, 0}) + Int(1) + Int(0) + Int(1) + Int(2) + Int(2),
         KAM_OwningRenderMesh::kReadVertices},
        {"no faces", Int(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Int(0) + "000000",
         KAM_OwningRenderMesh::kReadFaceCount},
        {"corner beyond the vertices",
         Int(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Int(1) + Int(0) + Int(1) + Int(3) + Int(3) + "000000",
         KAM_OwningRenderMesh::kReadFaces},
        {"negative corner",
         Int(3) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Int(1) + Int(-1) + Int(1) + Int(2) + Int(2) + "000000",
         KAM_OwningRenderMesh::kReadFaces},
        {"texture set count 0", head + "000" + "1" + Int(0), KAM_OwningRenderMesh::kReadTextureSetCount},
        {"huge texture set count", head + "000" + "1" + Int(1 << 30), KAM_OwningRenderMesh::kReadTextureCoordinates},
        {"vertex normals cut short", head + "1" + Floats({0, 0, 1}), KAM_OwningRenderMesh::kReadVertexNormals},
        {"colours cut short", head + "00000" + "1" + Floats({1, 1}), KAM_OwningRenderMesh::kReadColors},
        {"no colour flag", head + "00000", KAM_OwningRenderMesh::kReadColorsFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pipe : {false, true}) {
            KAM_RenderMesh mesh;
            EXPECT_EQ(ReadFrom(mesh, c.bytes, pipe), c.code);
            // Nothing is allocated beyond what the bytes could hold.
            for (int which = 0; which < kRenderMeshArrayCount; ++which)
                EXPECT_LE(mesh.GetOwningMesh()->GetCapacity(which), (1 << 14) + 16);
        }
    }
}

TEST(RenderMesh, EveryCutOfAFullStreamFails) {
    const std::string bytes = Written(*MakeFullRenderMesh(2, 1.0f));
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        KAM_RenderMesh mesh;
        EXPECT_LT(ReadFrom(mesh, bytes.substr(0, n), n % 2 == 1), 0) << n;
    }
}

TEST(RenderMesh, SetMeshSwitchesKindsAndRefusesEmptyInput) {
    KAM_RenderMesh mesh;
    EXPECT_FALSE(mesh.SetMesh(3, kTriangle, 0, kTriangleFace, true));
    EXPECT_FALSE(mesh.SetMesh(0, kTriangle, 1, kTriangleFace, true));
    EXPECT_FALSE(mesh.SetMesh(3, nullptr, 1, kTriangleFace, true));

    ASSERT_TRUE(mesh.SetMesh(3, kTriangle, 1, kTriangleFace, false));
    ASSERT_EQ(mesh.GetOwningMesh(), nullptr);
    ASSERT_NE(mesh.GetReferingMesh(), nullptr);
    EXPECT_EQ(mesh.GetReferingMesh()->m_vertices, kTriangle);  // pointed to, not copied
    EXPECT_EQ(Written(mesh).size(), 0u);
    int result = 0;
    (void)Written(mesh, &result);
    EXPECT_EQ(result, KAM_RenderMesh::kNoOwningMesh);
    EXPECT_FALSE(mesh.SetMesh(3, kTriangle, 0, kTriangleFace, false));

    ASSERT_TRUE(mesh.SetMesh(3, kTriangle, 1, kTriangleFace, true));
    EXPECT_EQ(mesh.GetReferingMesh(), nullptr);
    ASSERT_NE(mesh.GetOwningMesh(), nullptr);
    EXPECT_NE(mesh.GetOwningMesh()->GetVertices(), kTriangle);
    EXPECT_TRUE(SameValues(mesh.GetOwningMesh()->GetVertices(), kTriangle, 9));
}

TEST(RenderMesh, ClearKeepsBuffersMarkedUnsetAndResizeOnlyGrows) {
    const KAM_RenderMesh_ptr mesh = MakeFullRenderMesh(2, 1.0f);
    KAM_OwningRenderMesh& owning = *mesh->GetOwningMesh();
    // More texture sets than the buffer holds are not written, rather than read past its end.
    owning.SetTextureSetCount(5);
    EXPECT_FALSE(owning.HasTextureCoordinates());
    KAM_RenderMesh back;
    ASSERT_GT(ReadFrom(back, Written(*mesh), false), 0);
    EXPECT_FALSE(back.GetOwningMesh()->HasTextureCoordinates());
    owning.SetTextureSetCount(2);
    const float* normals = owning.GetVertexNormals();
    const int capacity = owning.GetCapacity(kRenderMeshVertexNormals);
    owning.Clear(false);
    EXPECT_EQ(owning.GetVertexNormals(), normals);
    EXPECT_EQ(owning.GetCapacity(kRenderMeshVertexNormals), capacity);
    EXPECT_FALSE(owning.HasVertexNormals() || owning.HasFaceNormals() || owning.HasSurfaceParameters() ||
                 owning.HasTextureCoordinates() || owning.HasVectors() || owning.HasVertexColors());
    EXPECT_EQ(owning.GetVertexCount(), 0);

    // Refilled with a smaller mesh, the buffers stay where they are.
    ASSERT_TRUE(owning.SetData(3, kTriangle, 1, kTriangleFace));
    const float unitNormals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    ASSERT_TRUE(owning.SetVertexNormals(unitNormals));
    EXPECT_EQ(owning.GetVertexNormals(), normals);
    ASSERT_TRUE(owning.SetVertexNormals(nullptr));
    EXPECT_FALSE(owning.HasVertexNormals());

    ASSERT_TRUE(owning.Resize(5, kRenderMeshSurfaceParameters));
    EXPECT_GE(owning.GetCapacity(kRenderMeshSurfaceParameters), 5);
    ASSERT_TRUE(owning.Resize(500, kRenderMeshSurfaceParameters));
    EXPECT_EQ(owning.GetCapacity(kRenderMeshSurfaceParameters), 500);
    EXPECT_FALSE(owning.Resize(5, 8));

    owning.Clear(true);
    for (int which = 0; which < kRenderMeshArrayCount; ++which) EXPECT_EQ(owning.GetCapacity(which), 0);
    EXPECT_EQ(owning.GetVertices(), nullptr);
}

TEST(RenderMesh, TheOwningKindRegistersTheRenderMeshUnderTheSharedId) {
    KAM_OwningRenderMesh owning;
    ASSERT_TRUE(owning.SetData(3, kTriangle, 1, kTriangleFace));
    (void)Written(owning);
    const KAM_Serializable_ptr made = KAM_Serializable::CreateByClassId(KAM_RenderMesh::kClassId);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf("KAM_RenderMesh"));
}
