// KAM_ON_MeshAdapter: the closest point on a host mesh, its face normal and the box.
#include "document/conversions/on_mesh_adapter.h"

#include <cmath>

#include "platform/opennurbs/on_bounding_box.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec At(const ON_Mesh& mesh, int i) {
    const ON_3fPoint& v = mesh.m_V[i];
    return {v.x, v.y, v.z};
}

}  // namespace

bool GetMeshClosestPoint(const ON_Mesh& mesh, const ON_3dPoint& point, KAM_ON_MeshPoint& out) {
    out = KAM_ON_MeshPoint();
    out.m_mesh = &mesh;
    // The host's search through its face tree (kept by the mesh, made once, safe across threads).
    ON_MESH_POINT found;
    if (!mesh.GetClosestPoint(point, &found) || found.m_face_index < 0 || found.m_face_index >= mesh.FaceCount())
        return false;
    out.m_faceIndex = found.m_face_index;
    for (int k = 0; k < 4; ++k) out.m_t[k] = found.m_t[k];
    out.m_P = found.m_P;
    return true;
}

KAM_Point3d KAM_ON_MeshAdapterPoint::GetPoint() const { return {m_record.m_P.x, m_record.m_P.y, m_record.m_P.z}; }

KAM_Point3d KAM_ON_MeshAdapterPoint::GetNormal() const {
    const ON_Mesh* mesh = m_record.m_mesh;
    const int f = m_record.m_faceIndex;
    if (!mesh || f < 0 || f >= mesh->FaceCount()) return {0, 0, 0};
    if (mesh->HasFaceNormals()) {
        const ON_3fVector& n = mesh->m_FN[f];
        return {n.x, n.y, n.z};
    }
    const ON_MeshFace& face = mesh->m_F[f];
    for (int k = 0; k < 4; ++k)
        if (face.vi[k] < 0 || face.vi[k] >= mesh->VertexCount()) return {0, 0, 0};
    // By the diagonals, which serves triangles (whose fourth corner repeats the third) and quads.
    const Vec n =
        Cross(Sub(At(*mesh, face.vi[2]), At(*mesh, face.vi[0])), Sub(At(*mesh, face.vi[3]), At(*mesh, face.vi[1])));
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 0)) return {0, 0, 0};
    // Single precision, as the host keeps its face normals.
    return {static_cast<float>(n.x / length), static_cast<float>(n.y / length), static_cast<float>(n.z / length)};
}

bool KAM_ON_MeshAdapter::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!m_mesh) return false;
    ON_BoundingBox hostBox;
    const bool ok = m_mesh->GetBoundingBox(hostBox, false);
    box.m_min = KAM_Point3d(hostBox.m_min.x, hostBox.m_min.y, hostBox.m_min.z);
    box.m_max = KAM_Point3d(hostBox.m_max.x, hostBox.m_max.y, hostBox.m_max.z);
    return ok;
}

KAM_MeshAdapterPoint_ptr KAM_ON_MeshAdapter::GetClosestPoint(const KAM_Point3d& p) const {
    KAM_ON_MeshPoint record;
    if (m_mesh)
        (void)GetMeshClosestPoint(*m_mesh, ON_3dPoint(p.x, p.y, p.z), record);  // the host's success is not tested
    return KAM_MeshAdapterPoint_ptr::Adopt(new KAM_ON_MeshAdapterPoint(record));
}
