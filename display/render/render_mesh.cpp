// KAM_OwningRenderMesh (arrays and binary form), KAM_ReferingRenderMesh and KAM_RenderMesh.
#include "display/render/render_mesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

// Bytes of one element of each array kind.
constexpr std::size_t kElementSize[kRenderMeshArrayCount] = {sizeof(float), sizeof(int),      sizeof(float),
                                                             sizeof(float), sizeof(double),   sizeof(float),
                                                             sizeof(float), 4 * sizeof(float)};

// Without a known end of stream, an array grows by at most this many elements beyond those read.
constexpr int64_t kReadChunk = 1 << 14;

bool FitsInt(int64_t n) { return n >= 0 && n <= INT_MAX; }

}  // namespace

KAM_OwningRenderMesh::~KAM_OwningRenderMesh() { Clear(true); }

bool KAM_OwningRenderMesh::Register(bool replace) const {
    auto* builder = new KAM_RenderMeshBuilder;
    if (RegisterSerializableBuilder(GetClassId(), builder, replace)) return true;
    delete builder;
    return false;
}

void* KAM_OwningRenderMesh::ArrayOf(int which) const {
    switch (which) {
        case kRenderMeshVertices: return m_vertices;
        case kRenderMeshFaces: return m_faces;
        case kRenderMeshVertexNormals: return m_vertexNormals;
        case kRenderMeshFaceNormals: return m_faceNormals;
        case kRenderMeshSurfaceParameters: return m_surfaceParameters;
        case kRenderMeshTextureCoordinates: return m_textureCoordinates;
        case kRenderMeshVectors: return m_vectors;
        case kRenderMeshColors: return m_colors;
        default: return nullptr;
    }
}

int KAM_OwningRenderMesh::GetCapacity(int which) const {
    return which >= 0 && which < kRenderMeshArrayCount ? m_capacity[which] : 0;
}

bool KAM_OwningRenderMesh::Resize(int count, int which) {
    if (which < 0 || which >= kRenderMeshArrayCount || count < 0) return false;
    if (count <= m_capacity[which] && ArrayOf(which)) return true;
    void* old = ArrayOf(which);
    void* grown = std::realloc(old, std::max<std::size_t>(1, static_cast<std::size_t>(count) * kElementSize[which]));
    if (!grown) {
        // The old buffer stays valid after a failed realloc; it is released so that the array is
        // absent rather than shorter than its capacity says.
        std::free(old);
        grown = nullptr;
    }
    switch (which) {
        case kRenderMeshVertices: m_vertices = static_cast<float*>(grown); break;
        case kRenderMeshFaces: m_faces = static_cast<int*>(grown); break;
        case kRenderMeshVertexNormals: m_vertexNormals = static_cast<float*>(grown); break;
        case kRenderMeshFaceNormals: m_faceNormals = static_cast<float*>(grown); break;
        case kRenderMeshSurfaceParameters: m_surfaceParameters = static_cast<double*>(grown); break;
        case kRenderMeshTextureCoordinates: m_textureCoordinates = static_cast<float*>(grown); break;
        case kRenderMeshVectors: m_vectors = static_cast<float*>(grown); break;
        case kRenderMeshColors: m_colors = static_cast<float*>(grown); break;
        default: break;
    }
    m_capacity[which] = grown ? count : 0;
    return grown != nullptr;
}

void KAM_OwningRenderMesh::MarkUnset(int which) {
    if (!ArrayOf(which) || m_capacity[which] <= 0) return;
    switch (which) {
        case kRenderMeshVertices: m_vertices[0] = KAM_RenderMeshUnsetFloat; break;
        case kRenderMeshFaces: m_faces[0] = KAM_RenderMeshUnsetIndex; break;
        case kRenderMeshVertexNormals: m_vertexNormals[0] = KAM_RenderMeshUnsetFloat; break;
        case kRenderMeshFaceNormals: m_faceNormals[0] = KAM_RenderMeshUnsetFloat; break;
        case kRenderMeshSurfaceParameters: m_surfaceParameters[0] = KAM_RenderMeshUnsetDouble; break;
        case kRenderMeshTextureCoordinates: m_textureCoordinates[0] = KAM_RenderMeshUnsetFloat; break;
        case kRenderMeshVectors: m_vectors[0] = KAM_RenderMeshUnsetFloat; break;
        case kRenderMeshColors:
            for (int i = 0; i < 4; ++i) m_colors[i] = KAM_RenderMeshUnsetFloat;
            break;
        default: break;
    }
}

void KAM_OwningRenderMesh::Clear(bool free) {
    for (int which = 0; which < kRenderMeshArrayCount; ++which) {
        if (free) {
            std::free(ArrayOf(which));
            m_capacity[which] = 0;
        } else {
            MarkUnset(which);
        }
    }
    if (free) {
        m_vertices = nullptr;
        m_faces = nullptr;
        m_vertexNormals = m_faceNormals = m_textureCoordinates = m_vectors = m_colors = nullptr;
        m_surfaceParameters = nullptr;
        m_textureSetCount = 0;
    }
    m_vertexCount = 0;
    m_faceCount = 0;
}

template <class T>
bool KAM_OwningRenderMesh::CopyInto(int which, const T* source, int64_t n) {
    if (!FitsInt(n)) return false;
    if (!Resize(static_cast<int>(std::max<int64_t>(n, 1)), which)) return false;
    if (n > 0) std::memcpy(ArrayOf(which), source, static_cast<std::size_t>(n) * sizeof(T));
    return true;
}

bool KAM_OwningRenderMesh::SetData(int vertexCount, const float* vertices, int faceCount, const int* faces) {
    if (vertexCount <= 0 || faceCount <= 0 || !vertices || !faces) return false;
    Clear(false);
    if (!CopyInto(kRenderMeshVertices, vertices, int64_t{3} * vertexCount)) return false;
    if (!CopyInto(kRenderMeshFaces, faces, int64_t{4} * faceCount)) return false;
    m_vertexCount = vertexCount;
    m_faceCount = faceCount;
    return true;
}

bool KAM_OwningRenderMesh::SetVertexNormals(const float* normals) {
    if (!normals) {
        if (!m_vertexNormals && !Resize(1, kRenderMeshVertexNormals)) return false;
        MarkUnset(kRenderMeshVertexNormals);
        return true;
    }
    return CopyInto(kRenderMeshVertexNormals, normals, int64_t{3} * m_vertexCount);
}

bool KAM_OwningRenderMesh::SetFaceNormals(const float* normals) {
    if (!normals) {
        if (!m_faceNormals && !Resize(1, kRenderMeshFaceNormals)) return false;
        MarkUnset(kRenderMeshFaceNormals);
        return true;
    }
    return CopyInto(kRenderMeshFaceNormals, normals, int64_t{3} * m_faceCount);
}

bool KAM_OwningRenderMesh::SetSurfaceParameters(const double* parameters) {
    if (!parameters) {
        if (!m_surfaceParameters && !Resize(1, kRenderMeshSurfaceParameters)) return false;
        MarkUnset(kRenderMeshSurfaceParameters);
        return true;
    }
    return CopyInto(kRenderMeshSurfaceParameters, parameters, int64_t{2} * m_vertexCount);
}

bool KAM_OwningRenderMesh::SetVertexColors(const float* colors) {
    if (!colors) {
        if (!m_colors && !Resize(1, kRenderMeshColors)) return false;
        MarkUnset(kRenderMeshColors);
        return true;
    }
    // One record a vertex: V records of 4 floats.
    if (!Resize(std::max(m_vertexCount, 1), kRenderMeshColors)) return false;
    std::memcpy(m_colors, colors, static_cast<std::size_t>(m_vertexCount) * 4 * sizeof(float));
    return true;
}

int KAM_OwningRenderMesh::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    auto add = [&total](int n) { total += n; };
    auto flag = [&](bool on) -> bool {
        if (writer.WriteBool(on) != 1) return false;
        add(1);
        return true;
    };
    int n = writer.WriteInt(m_vertexCount);
    if (n < 0) return kWriteVertexCount;
    add(n);
    if (m_vertexCount > 0) {
        if (!m_vertices || !FitsInt(int64_t{3} * m_vertexCount * 4)) return kWriteVertices;
        if ((n = writer.WriteFloats(3 * m_vertexCount, m_vertices)) < 0) return kWriteVertices;
        add(n);
    }
    if ((n = writer.WriteInt(m_faceCount)) < 0) return kWriteFaceCount;
    add(n);
    if (m_faceCount > 0) {
        if (!m_faces || !FitsInt(int64_t{4} * m_faceCount * 4)) return kWriteFaces;
        if ((n = writer.WriteInts(4 * m_faceCount, m_faces)) < 0) return kWriteFaces;
        add(n);
    }
    const bool vertexNormals = HasVertexNormals() && m_vertexCount > 0;
    if (!flag(vertexNormals)) return kWriteFlag;
    if (vertexNormals) {
        if ((n = writer.WriteFloats(3 * m_vertexCount, m_vertexNormals)) < 0) return kWriteVertexNormals;
        add(n);
    }
    const bool faceNormals = HasFaceNormals() && m_faceCount > 0;
    if (!flag(faceNormals)) return kWriteFlag;
    if (faceNormals) {
        if ((n = writer.WriteFloats(3 * m_faceCount, m_faceNormals)) < 0) return kWriteFaceNormals;
        add(n);
    }
    const bool parameters = HasSurfaceParameters() && m_vertexCount > 0;
    if (!flag(parameters)) return kWriteFlag;
    if (parameters) {
        if ((n = writer.WriteDoubles(2 * m_vertexCount, m_surfaceParameters)) < 0) return kWriteSurfaceParameters;
        add(n);
    }
    const bool textures = HasTextureCoordinates() && m_vertexCount > 0;
    if (!flag(textures)) return kWriteFlag;
    if (textures) {
        const int64_t floats = int64_t{m_textureSetCount} * m_vertexCount * 2;
        if ((n = writer.WriteInt(m_textureSetCount)) < 0) return kWriteTextureSetCount;
        add(n);
        if (!FitsInt(floats * 4)) return kWriteTextureCoordinates;
        if ((n = writer.WriteFloats(static_cast<int>(floats), m_textureCoordinates)) < 0)
            return kWriteTextureCoordinates;
        add(n);
    }
    const bool vectors = HasVectors() && m_vertexCount > 0;
    if (!flag(vectors)) return kWriteFlag;
    if (vectors) {
        if ((n = writer.WriteFloats(3 * m_vertexCount, m_vectors)) < 0) return kWriteVectors;
        add(n);
    }
    const bool colors = HasVertexColors() && m_vertexCount > 0;
    if (!flag(colors)) return kWriteFlag;
    if (colors) {
        if (!FitsInt(int64_t{16} * m_vertexCount)) return kWriteColors;
        if ((n = writer.WriteFloats(4 * m_vertexCount, m_colors)) < 0) return kWriteColors;
        add(n);
    }
    return FitsInt(total) ? static_cast<int>(total) : kWriteFlag;
}

int KAM_OwningRenderMesh::ReadValues(KAM_BinaryReader& reader, int which, int64_t n, int allocationCode, int readCode) {
    const std::size_t size = kElementSize[which];
    // Colour records are read as their floats.
    const int64_t values = which == kRenderMeshColors ? 4 * n : n;
    const std::size_t valueSize = which == kRenderMeshColors ? sizeof(float) : size;
    if (!FitsInt(values * static_cast<int64_t>(valueSize))) return readCode;
    const int64_t remaining = reader.RemainingBytes();
    if (remaining >= 0 && remaining < values * static_cast<int64_t>(valueSize)) return readCode;
    int64_t done = 0;
    while (done < values) {
        const int64_t step = remaining >= 0 ? values - done : std::min(values - done, kReadChunk);
        const int64_t need = done + step;
        const int64_t elements = which == kRenderMeshColors ? (need + 3) / 4 : need;
        if (!Resize(static_cast<int>(elements), which)) return allocationCode;
        void* base = ArrayOf(which);
        int got = 0;
        if (which == kRenderMeshFaces)
            got = reader.ReadInts(static_cast<int>(step), static_cast<int*>(base) + done);
        else if (which == kRenderMeshSurfaceParameters)
            got = reader.ReadDoubles(static_cast<int>(step), static_cast<double*>(base) + done);
        else
            got = reader.ReadFloats(static_cast<int>(step), static_cast<float*>(base) + done);
        if (got < 0) return readCode;
        done = need;
    }
    return static_cast<int>(values * static_cast<int64_t>(valueSize));
}

int KAM_OwningRenderMesh::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    Clear(false);
    int64_t total = 0;
    bool flag = false;
    auto readFlag = [&](int code) -> int {
        if (reader.ReadBool(flag) < 0) return code;
        total += 1;
        return 0;
    };
    int vertexCount = 0;
    int n = reader.ReadInt(vertexCount);
    if (n < 0 || vertexCount <= 0) return kReadVertexCount;
    total += n;
    if ((n = ReadValues(reader, kRenderMeshVertices, int64_t{3} * vertexCount, kVerticesNotAllocated, kReadVertices)) <
        0)
        return n;
    total += n;
    for (int64_t i = 0; i < int64_t{3} * vertexCount; ++i)
        if (!std::isfinite(m_vertices[i])) return kReadVertices;
    m_vertexCount = vertexCount;

    int faceCount = 0;
    if ((n = reader.ReadInt(faceCount)) < 0 || faceCount <= 0) return kReadFaceCount;
    total += n;
    if ((n = ReadValues(reader, kRenderMeshFaces, int64_t{4} * faceCount, kFacesNotAllocated, kReadFaces)) < 0)
        return n;
    total += n;
    for (int64_t i = 0; i < int64_t{4} * faceCount; ++i)
        if (m_faces[i] < 0 || m_faces[i] >= vertexCount) return kReadFaces;
    m_faceCount = faceCount;

    if ((n = readFlag(kReadVertexNormalsFlag)) < 0) return n;
    if (flag) {
        if ((n = ReadValues(reader, kRenderMeshVertexNormals, int64_t{3} * vertexCount, kVertexNormalsNotAllocated,
                            kReadVertexNormals)) < 0)
            return n;
        total += n;
    }
    if ((n = readFlag(kReadFaceNormalsFlag)) < 0) return n;
    if (flag) {
        if ((n = ReadValues(reader, kRenderMeshFaceNormals, int64_t{3} * faceCount, kFaceNormalsNotAllocated,
                            kReadFaceNormals)) < 0)
            return n;
        total += n;
    }
    if ((n = readFlag(kReadSurfaceParametersFlag)) < 0) return n;
    if (flag) {
        if ((n = ReadValues(reader, kRenderMeshSurfaceParameters, int64_t{2} * vertexCount,
                            kSurfaceParametersNotAllocated, kReadSurfaceParameters)) < 0)
            return n;
        total += n;
    }
    if ((n = readFlag(kReadTextureFlag)) < 0) return n;
    if (flag) {
        int sets = 0;
        if ((n = reader.ReadInt(sets)) < 0 || sets <= 0) return kReadTextureSetCount;
        total += n;
        if ((n = ReadValues(reader, kRenderMeshTextureCoordinates, int64_t{sets} * vertexCount * 2,
                            kTextureCoordinatesNotAllocated, kReadTextureCoordinates)) < 0)
            return n;
        total += n;
        m_textureSetCount = sets;
    }
    if ((n = readFlag(kReadVectorsFlag)) < 0) return n;
    if (flag) {
        if ((n = ReadValues(reader, kRenderMeshVectors, int64_t{3} * vertexCount, kVectorsNotAllocated, kReadVectors)) <
            0)
            return n;
        total += n;
    }
    if ((n = readFlag(kReadColorsFlag)) < 0) return n;
    if (flag) {
        if ((n = ReadValues(reader, kRenderMeshColors, vertexCount, kColorsNotAllocated, kReadColors)) < 0) return n;
        total += n;
    }
    return FitsInt(total) ? static_cast<int>(total) : kReadColors;
}

void KAM_ReferingRenderMesh::Clear() {
    m_vertexCount = m_faceCount = m_textureSetCount = 0;
    m_vertices = m_vertexNormals = m_faceNormals = m_textureCoordinates = m_vectors = m_colors = nullptr;
    m_faces = nullptr;
    m_surfaceParameters = nullptr;
}

KAM_RenderMesh::KAM_RenderMesh() { m_owning = new KAM_OwningRenderMesh; }

bool KAM_RenderMesh::SetMesh(int vertexCount, const float* vertices, int faceCount, const int* faces, bool own) {
    if (own) {
        m_refering.Reset();
        if (!m_owning) m_owning = new KAM_OwningRenderMesh;
        return m_owning->SetData(vertexCount, vertices, faceCount, faces);
    }
    m_owning.Reset();
    if (!m_refering) m_refering = new KAM_ReferingRenderMesh;
    if (vertexCount <= 0 || faceCount <= 0 || !vertices || !faces) return false;
    m_refering->Clear();
    m_refering->m_vertexCount = vertexCount;
    m_refering->m_vertices = vertices;
    m_refering->m_faceCount = faceCount;
    m_refering->m_faces = faces;
    return true;
}

int KAM_RenderMesh::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_owning) return kNoOwningMesh;
    return m_owning->Write(writer);
}

int KAM_RenderMesh::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_owning) return kNoOwningMesh;
    return m_owning->Read(reader);
}
