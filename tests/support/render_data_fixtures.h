// Render meshes and render data with every optional array filled, and their comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/render/render_data.h"
#include "display/render/render_mesh.h"

// A quad strip of n quads (2n + 2 vertices) with every optional array, two texture sets included;
// the values differ with the seed so that meshes can be told apart.
inline KAM_RenderMesh_ptr MakeFullRenderMesh(int quads, float seed) {
    const int v = 2 * quads + 2;
    std::vector<float> vertices, normals, faceNormals, vectors, colors, textures;
    std::vector<int> faces;
    std::vector<double> parameters;
    for (int i = 0; i < v; ++i) {
        const float x = static_cast<float>(i / 2) + seed, y = static_cast<float>(i % 2);
        vertices.insert(vertices.end(), {x, y, seed * 0.5f});
        normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        vectors.insert(vectors.end(), {x, -y, 2.0f});
        colors.insert(colors.end(), {0.25f, 0.5f, seed / 10.0f, 1.0f});
        parameters.insert(parameters.end(), {x / 3.0, y + seed});
    }
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < v; ++i)
            textures.insert(textures.end(), {static_cast<float>(i) / v, static_cast<float>(set)});
    for (int q = 0; q < quads; ++q) {
        faces.insert(faces.end(), {2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1});
        faceNormals.insert(faceNormals.end(), {0.0f, static_cast<float>(q), 1.0f});
    }
    KAM_RenderMesh_ptr mesh = KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh);
    EXPECT_TRUE(mesh->SetMesh(v, vertices.data(), quads, faces.data(), true));
    KAM_OwningRenderMesh* owning = mesh->GetOwningMesh();
    EXPECT_TRUE(owning->SetVertexNormals(normals.data()));
    EXPECT_TRUE(owning->SetFaceNormals(faceNormals.data()));
    EXPECT_TRUE(owning->SetSurfaceParameters(parameters.data()));
    EXPECT_TRUE(owning->SetVertexColors(colors.data()));
    EXPECT_TRUE(owning->Resize(static_cast<int>(textures.size()), kRenderMeshTextureCoordinates));
    std::memcpy(owning->GetTextureCoordinates(), textures.data(), textures.size() * sizeof(float));
    owning->SetTextureSetCount(2);
    EXPECT_TRUE(owning->Resize(3 * v, kRenderMeshVectors));
    std::memcpy(owning->GetVectors(), vectors.data(), vectors.size() * sizeof(float));
    return mesh;
}

inline KAM_CurveRenderData_ptr MakeCurveRenderData(unsigned int points, float seed) {
    std::vector<float> values;
    for (unsigned int i = 0; i < points; ++i) values.insert(values.end(), {seed, static_cast<float>(i), -seed * i});
    KAM_CurveRenderData_ptr data = KAM_CurveRenderData_ptr::Adopt(new KAM_CurveRenderData);
    EXPECT_TRUE(data->CopyPoints(points, values.data()));
    return data;
}

template <class T>
bool SameValues(const T* a, const T* b, long long n) {
    if (n <= 0) return true;
    if (!a || !b) return false;
    return std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(T)) == 0;
}

// Every array that Write writes, compared bit for bit (absent and unset count as the same).
inline void ExpectSameMesh(const KAM_OwningRenderMesh& a, const KAM_OwningRenderMesh& b) {
    const int v = a.GetVertexCount(), f = a.GetFaceCount();
    ASSERT_EQ(v, b.GetVertexCount());
    ASSERT_EQ(f, b.GetFaceCount());
    EXPECT_TRUE(SameValues(a.GetVertices(), b.GetVertices(), 3LL * v));
    EXPECT_TRUE(SameValues(a.GetFaces(), b.GetFaces(), 4LL * f));
    ASSERT_EQ(a.HasVertexNormals(), b.HasVertexNormals());
    if (a.HasVertexNormals()) {
        EXPECT_TRUE(SameValues(a.GetVertexNormals(), b.GetVertexNormals(), 3LL * v));
    }
    ASSERT_EQ(a.HasFaceNormals(), b.HasFaceNormals());
    if (a.HasFaceNormals()) {
        EXPECT_TRUE(SameValues(a.GetFaceNormals(), b.GetFaceNormals(), 3LL * f));
    }
    ASSERT_EQ(a.HasSurfaceParameters(), b.HasSurfaceParameters());
    if (a.HasSurfaceParameters()) {
        EXPECT_TRUE(SameValues(a.GetSurfaceParameters(), b.GetSurfaceParameters(), 2LL * v));
    }
    ASSERT_EQ(a.HasTextureCoordinates(), b.HasTextureCoordinates());
    if (a.HasTextureCoordinates()) {
        ASSERT_EQ(a.GetTextureSetCount(), b.GetTextureSetCount());
        EXPECT_TRUE(SameValues(a.GetTextureCoordinates(), b.GetTextureCoordinates(), 2LL * v * a.GetTextureSetCount()));
    }
    ASSERT_EQ(a.HasVectors(), b.HasVectors());
    if (a.HasVectors()) {
        EXPECT_TRUE(SameValues(a.GetVectors(), b.GetVectors(), 3LL * v));
    }
    ASSERT_EQ(a.HasVertexColors(), b.HasVertexColors());
    if (a.HasVertexColors()) {
        EXPECT_TRUE(SameValues(a.GetVertexColors(), b.GetVertexColors(), 4LL * v));
    }
}

inline void ExpectSameCurveData(const KAM_CurveRenderData& a, const KAM_CurveRenderData& b) {
    ASSERT_EQ(a.GetPointCount(), b.GetPointCount());
    EXPECT_TRUE(SameValues(a.GetPoints(), b.GetPoints(), 3LL * a.GetPointCount()));
}

// Lists, kinds and contents of two surface render data.
inline void ExpectSameSurfaceData(const KAM_SurfaceRenderData& a, const KAM_SurfaceRenderData& b) {
    EXPECT_TRUE(a.GetUuid() == b.GetUuid());
    ASSERT_EQ(a.GetRenderMeshes().GetCount(), b.GetRenderMeshes().GetCount());
    for (int i = 0; i < a.GetRenderMeshes().GetCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(a.GetRenderMesh(i) && b.GetRenderMesh(i));
        ExpectSameMesh(*a.GetRenderMesh(i)->GetOwningMesh(), *b.GetRenderMesh(i)->GetOwningMesh());
    }
    ASSERT_EQ(a.GetObjectRenderData().GetCount(), b.GetObjectRenderData().GetCount());
    for (int i = 0; i < a.GetObjectRenderData().GetCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(a.GetCurveRenderData(i).IsEmpty(), b.GetCurveRenderData(i).IsEmpty());
        if (a.GetCurveRenderData(i)) {
            ExpectSameCurveData(*a.GetCurveRenderData(i), *b.GetCurveRenderData(i));
        }
    }
    EXPECT_EQ(a.GetSecondRenderData().GetCount(), b.GetSecondRenderData().GetCount());
}

// Surface render data with two full render meshes and three curve render data, one of them empty.
inline KAM_SurfaceRenderData_ptr MakeFullSurfaceRenderData() {
    KAM_SurfaceRenderData_ptr data = KAM_SurfaceRenderData_ptr::Adopt(new KAM_SurfaceRenderData);
    UUID id{0x12345678u, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    data->SetUuid(id);
    data->GetRenderMeshes().Append(MakeFullRenderMesh(3, 1.0f));
    data->GetRenderMeshes().Append(MakeFullRenderMesh(1, 2.0f));
    data->AddObjectRenderData(MakeCurveRenderData(5, 1.0f));
    data->AddObjectRenderData(MakeCurveRenderData(0, 0.0f));
    data->AddObjectRenderData(MakeCurveRenderData(2, 3.0f));
    return data;
}
