// KAM_RenderMesh and its two mesh kinds: the owning mesh with its binary form, and the referring mesh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_array.h"
#include "core/serializable.h"

// The marks of an unset array: its first value (for colours, all four floats of the first colour).
constexpr float KAM_RenderMeshUnsetFloat = 1.234321e38f;
constexpr double KAM_RenderMeshUnsetDouble = 1.23432101234321e308;
constexpr int KAM_RenderMeshUnsetIndex = 2147483646;

// The arrays of a mesh, by the kind number Resize takes.
enum KAM_RenderMeshArray {
    kRenderMeshVertices = 0,            // floats, 3 a vertex
    kRenderMeshFaces = 1,               // ints, 4 a face
    kRenderMeshVertexNormals = 2,       // floats, 3 a vertex
    kRenderMeshFaceNormals = 3,         // floats, 3 a face
    kRenderMeshSurfaceParameters = 4,   // doubles, 2 a vertex
    kRenderMeshTextureCoordinates = 5,  // floats, 2 a vertex for each set
    kRenderMeshVectors = 6,             // floats, 3 a vertex
    kRenderMeshColors = 7,              // 4-float records (red, green, blue, alpha), 1 a vertex
    kRenderMeshArrayCount = 8
};

// A mesh that owns every array (malloc'ed, grown with realloc) and keeps the buffers between
// refills. It carries the binary form of a render mesh, but is never written as an element itself.
KAM_DECLARE_BUILDER(KAM_OwningRenderMesh);
class KAM_OwningRenderMesh : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_OwningRenderMesh, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_OwningRenderMesh, 501, 1)
public:
    KAM_OwningRenderMesh() = default;
    ~KAM_OwningRenderMesh() override;
    KAM_OwningRenderMesh(const KAM_OwningRenderMesh&) = delete;
    KAM_OwningRenderMesh& operator=(const KAM_OwningRenderMesh&) = delete;

    // The id names the render mesh element: registering the owning kind under it would make every
    // reader of that id build an owning mesh instead of a render mesh, so the render mesh's builder
    // is the one entered.
    bool Register(bool replace) const override;

    // Edits
    // False when a count is not above 0 or an array is missing; else Clear(false), then copies.
    [[nodiscard]] bool SetData(int vertexCount, const float* vertices, int faceCount, const int* faces);
    // With an array: sized to 3V floats, 3F floats, 2V doubles or 4V floats and copied; without one,
    // the array is marked unset. False only when memory runs out.
    [[nodiscard]] bool SetVertexNormals(const float* normals);
    [[nodiscard]] bool SetFaceNormals(const float* normals);
    [[nodiscard]] bool SetSurfaceParameters(const double* parameters);
    [[nodiscard]] bool SetVertexColors(const float* colors);
    // The array of the kind holds at least count elements (floats, ints, doubles or colour
    // records); false, capacity 0, when memory runs out or the kind is unknown.
    [[nodiscard]] bool Resize(int count, int which);
    // The number of texture coordinate sets the texture array holds (0: none).
    void SetTextureSetCount(int count) { m_textureSetCount = count; }
    // With free: every array released and every count 0. Without: buffers kept, each present array
    // marked unset, vertex and face counts 0.
    void Clear(bool free);

    // Queries; an array is null when absent
    int GetVertexCount() const { return m_vertexCount; }
    int GetFaceCount() const { return m_faceCount; }
    int GetTextureSetCount() const { return m_textureSetCount; }
    const float* GetVertices() const { return m_vertices; }
    const int* GetFaces() const { return m_faces; }
    const float* GetVertexNormals() const { return m_vertexNormals; }
    const float* GetFaceNormals() const { return m_faceNormals; }
    const double* GetSurfaceParameters() const { return m_surfaceParameters; }
    float* GetTextureCoordinates() { return m_textureCoordinates; }
    const float* GetTextureCoordinates() const { return m_textureCoordinates; }
    float* GetVectors() { return m_vectors; }
    const float* GetVectors() const { return m_vectors; }
    const float* GetVertexColors() const { return m_colors; }
    int GetCapacity(int which) const;
    // Present, not marked unset and as long as the counts ask: what Write writes with the flag "1".
    bool HasVertexNormals() const {
        return Holds(kRenderMeshVertexNormals, int64_t{3} * m_vertexCount) &&
               m_vertexNormals[0] != KAM_RenderMeshUnsetFloat;
    }
    bool HasFaceNormals() const {
        return Holds(kRenderMeshFaceNormals, int64_t{3} * m_faceCount) && m_faceNormals[0] != KAM_RenderMeshUnsetFloat;
    }
    bool HasSurfaceParameters() const {
        return Holds(kRenderMeshSurfaceParameters, int64_t{2} * m_vertexCount) &&
               m_surfaceParameters[0] != KAM_RenderMeshUnsetDouble;
    }
    bool HasTextureCoordinates() const {
        return m_textureSetCount > 0 &&
               Holds(kRenderMeshTextureCoordinates, int64_t{2} * m_textureSetCount * m_vertexCount) &&
               m_textureCoordinates[0] != KAM_RenderMeshUnsetFloat;
    }
    bool HasVectors() const {
        return Holds(kRenderMeshVectors, int64_t{3} * m_vertexCount) && m_vectors[0] != KAM_RenderMeshUnsetFloat;
    }
    bool HasVertexColors() const {
        return Holds(kRenderMeshColors, m_vertexCount) && m_colors[3] != KAM_RenderMeshUnsetFloat;
    }

    // Binary form: the bytes (a flag counted as one), or the code of the failing field.
    static constexpr int kWriteVertexCount = -2;
    static constexpr int kWriteVertices = -3;
    static constexpr int kWriteFaceCount = -4;
    static constexpr int kWriteFaces = -5;
    static constexpr int kWriteVertexNormals = -7;
    static constexpr int kWriteFaceNormals = -9;
    static constexpr int kWriteSurfaceParameters = -11;
    static constexpr int kWriteTextureSetCount = -13;
    static constexpr int kWriteTextureCoordinates = -14;
    static constexpr int kWriteVectors = -16;
    static constexpr int kWriteColors = -18;
    static constexpr int kWriteFlag = -19;  // a flag character could not be written
    int Write(KAM_BinaryWriter& writer) const override;

    static constexpr int kReadVertexCount = -2;  // also a count not above 0, or one the bytes cannot hold
    static constexpr int kVerticesNotAllocated = -3;
    static constexpr int kReadVertices = -4;  // also a coordinate that is not finite
    static constexpr int kReadFaceCount = -5;
    static constexpr int kFacesNotAllocated = -6;
    static constexpr int kReadFaces = -7;  // also a corner outside the vertices
    static constexpr int kReadVertexNormalsFlag = -8;
    static constexpr int kVertexNormalsNotAllocated = -9;
    static constexpr int kReadVertexNormals = -10;
    static constexpr int kReadFaceNormalsFlag = -11;
    static constexpr int kFaceNormalsNotAllocated = -12;
    static constexpr int kReadFaceNormals = -13;
    static constexpr int kReadSurfaceParametersFlag = -14;
    static constexpr int kSurfaceParametersNotAllocated = -15;
    static constexpr int kReadSurfaceParameters = -16;
    static constexpr int kReadTextureFlag = -17;
    static constexpr int kReadTextureSetCount = -18;
    static constexpr int kTextureCoordinatesNotAllocated = -19;
    static constexpr int kReadTextureCoordinates = -20;
    static constexpr int kReadVectorsFlag = -21;
    static constexpr int kVectorsNotAllocated = -22;
    static constexpr int kReadVectors = -23;
    static constexpr int kReadColorsFlag = -24;
    static constexpr int kColorsNotAllocated = -25;
    static constexpr int kReadColors = -26;
    // Starts with Clear(false) and stops at the first failure.
    int Read(KAM_BinaryReader& reader) override;

private:
    // The array is present with room for n elements (at least one).
    bool Holds(int which, int64_t n) const { return ArrayOf(which) && m_capacity[which] >= (n > 1 ? n : 1); }
    void* ArrayOf(int which) const;
    void MarkUnset(int which);
    // Reads n values of the kind into its array, growing it only as bytes arrive.
    int ReadValues(KAM_BinaryReader& reader, int which, int64_t n, int allocationCode, int readCode);
    template <class T>
    bool CopyInto(int which, const T* source, int64_t n);

    int m_vertexCount = 0;
    int m_faceCount = 0;
    int m_textureSetCount = 0;
    float* m_vertices = nullptr;
    int* m_faces = nullptr;
    float* m_vertexNormals = nullptr;
    float* m_faceNormals = nullptr;
    double* m_surfaceParameters = nullptr;
    float* m_textureCoordinates = nullptr;
    float* m_vectors = nullptr;
    float* m_colors = nullptr;
    int m_capacity[kRenderMeshArrayCount] = {};
};
KAM_DECLARE_PTR(KAM_OwningRenderMesh);

// A mesh that only points into arrays someone else owns; valid while they live.
class KAM_ReferingRenderMesh : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ReferingRenderMesh)
public:
    void Clear();

    int m_vertexCount = 0;
    int m_faceCount = 0;
    int m_textureSetCount = 0;
    const float* m_vertices = nullptr;
    const int* m_faces = nullptr;
    const float* m_vertexNormals = nullptr;
    const float* m_faceNormals = nullptr;
    const double* m_surfaceParameters = nullptr;
    const float* m_textureCoordinates = nullptr;
    const float* m_vectors = nullptr;
    const float* m_colors = nullptr;
};
KAM_DECLARE_PTR(KAM_ReferingRenderMesh);

// The render mesh element (class id 501): holds an owning or a referring mesh, at most one.
KAM_DECLARE_BUILDER(KAM_RenderMesh);
class KAM_RenderMesh : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_RenderMesh, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_RenderMesh, 501, 1)
public:
    // An empty owning mesh.
    KAM_RenderMesh();

    // With own: an owning mesh (any referring one dropped) copies vertices and faces. Without: a
    // referring mesh (any owning one dropped) stores the counts and pointers after clearing them.
    // False when a count is not above 0 or an array is missing.
    [[nodiscard]] bool SetMesh(int vertexCount, const float* vertices, int faceCount, const int* faces, bool own);

    KAM_OwningRenderMesh* GetOwningMesh() const { return m_owning.Get(); }
    KAM_ReferingRenderMesh* GetReferingMesh() const { return m_refering.Get(); }

    static constexpr int kNoOwningMesh = -2;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

private:
    KAM_ReferingRenderMesh_ptr m_refering;
    KAM_OwningRenderMesh_ptr m_owning;
};
KAM_DECLARE_PTR(KAM_RenderMesh);

using KAM_RenderMeshList = KAM_ObjectArray<KAM_RenderMesh_ptr>;
