// ConvertONMeshToRenderMesh: vertices, faces, normals, surface parameters, textures and colours.
#include "document/conversions/render_mesh_conversion.h"

#include <vector>

bool ConvertONMeshToRenderMesh(const ON_Mesh& mesh, KAM_RenderMesh& out) {
    const int v = mesh.VertexCount(), f = mesh.FaceCount();
    if (!mesh.IsValid() || v < 1 || f < 1) return false;
    // One scratch buffer of floats for every float array in turn, and one of ints for the faces.
    std::vector<float> floats(static_cast<std::size_t>(v) * 4);
    std::vector<int> faces(static_cast<std::size_t>(f) * 4);
    for (int i = 0; i < v; ++i) {
        const ON_3fPoint& p = mesh.m_V[i];
        floats[3 * i] = p.x, floats[3 * i + 1] = p.y, floats[3 * i + 2] = p.z;
    }
    for (int i = 0; i < f; ++i)
        for (int k = 0; k < 4; ++k) faces[4 * i + k] = mesh.m_F[i].vi[k];
    if (!out.SetMesh(v, floats.data(), f, faces.data(), true)) return false;
    KAM_OwningRenderMesh& owning = *out.GetOwningMesh();

    if (mesh.HasVertexNormals()) {
        for (int i = 0; i < v; ++i) {
            const ON_3fVector& n = mesh.m_N[i];
            floats[3 * i] = n.x, floats[3 * i + 1] = n.y, floats[3 * i + 2] = n.z;
        }
        if (!owning.SetVertexNormals(floats.data())) return false;
    }
    if (mesh.HasFaceNormals()) {
        std::vector<float> normals(static_cast<std::size_t>(f) * 3);
        for (int i = 0; i < f; ++i) {
            const ON_3fVector& n = mesh.m_FN[i];
            normals[3 * i] = n.x, normals[3 * i + 1] = n.y, normals[3 * i + 2] = n.z;
        }
        if (!owning.SetFaceNormals(normals.data())) return false;
    }
    if (mesh.HasSurfaceParameters()) {
        std::vector<double> parameters(static_cast<std::size_t>(v) * 2);
        for (int i = 0; i < v; ++i) parameters[2 * i] = mesh.m_S[i].x, parameters[2 * i + 1] = mesh.m_S[i].y;
        if (!owning.SetSurfaceParameters(parameters.data())) return false;
    }
    if (mesh.HasTextureCoordinates()) {
        if (!owning.Resize(2 * v, kRenderMeshTextureCoordinates)) return false;
        float* textures = owning.GetTextureCoordinates();
        for (int i = 0; i < v; ++i) textures[2 * i] = mesh.m_T[i].x, textures[2 * i + 1] = mesh.m_T[i].y;
        owning.SetTextureSetCount(1);
    }
    if (mesh.HasVertexColors()) {
        for (int i = 0; i < v; ++i) {
            const ON_Color& c = mesh.m_C[i];
            floats[4 * i] = static_cast<float>(c.Red()) / 255.0f;
            floats[4 * i + 1] = static_cast<float>(c.Green()) / 255.0f;
            floats[4 * i + 2] = static_cast<float>(c.Blue()) / 255.0f;
            floats[4 * i + 3] = static_cast<float>(c.Alpha()) / 255.0f;
        }
        if (!owning.SetVertexColors(floats.data())) return false;
    }
    return true;
}
