// KAM_ON_MeshAdapter: the closest point on a host mesh, its face normal and the box.
#include "document/conversions/on_mesh_adapter.h"

#include <cmath>
#include <limits>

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

// Barycentric weights (wa, wb, wc) of the point of triangle abc nearest to p, by the Voronoi
// regions of its corners and edges.
void ClosestOnTriangle(const Vec& p, const Vec& a, const Vec& b, const Vec& c, double w[3]) {
    const Vec ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        w[0] = 1, w[1] = 0, w[2] = 0;
        return;
    }
    const Vec bp = Sub(p, b);
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        w[0] = 0, w[1] = 1, w[2] = 0;
        return;
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double t = d1 / (d1 - d3);
        w[0] = 1 - t, w[1] = t, w[2] = 0;
        return;
    }
    const Vec cp = Sub(p, c);
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        w[0] = 0, w[1] = 0, w[2] = 1;
        return;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double t = d2 / (d2 - d6);
        w[0] = 1 - t, w[1] = 0, w[2] = t;
        return;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        w[0] = 0, w[1] = 1 - t, w[2] = t;
        return;
    }
    const double sum = va + vb + vc;
    if (!(sum > 0)) {  // a triangle of no area: its nearest corner
        const double da = Dot(ap, ap), db = Dot(bp, bp), dc = Dot(cp, cp);
        w[0] = da <= db && da <= dc, w[1] = db < da && db <= dc, w[2] = dc < da && dc < db;
        return;
    }
    w[1] = vb / sum, w[2] = vc / sum, w[0] = 1 - w[1] - w[2];
}

}  // namespace

bool GetMeshClosestPoint(const ON_Mesh& mesh, const ON_3dPoint& point, KAM_ON_MeshPoint& out) {
    out = KAM_ON_MeshPoint();
    out.m_mesh = &mesh;
    const Vec p{point.x, point.y, point.z};
    const int vertexCount = mesh.VertexCount();
    double best = std::numeric_limits<double>::infinity();
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        bool inside = true;
        for (int k = 0; k < 4; ++k) inside = inside && face.vi[k] >= 0 && face.vi[k] < vertexCount;
        if (!inside) continue;
        // A quad as the triangles (0, 1, 2) and (0, 2, 3).
        const int triangles = face.IsQuad() ? 2 : 1;
        for (int t = 0; t < triangles; ++t) {
            const int corner[3] = {0, t == 0 ? 1 : 2, t == 0 ? 2 : 3};
            const Vec a = At(mesh, face.vi[corner[0]]), b = At(mesh, face.vi[corner[1]]), c = At(mesh, face.vi[corner[2]]);
            double w[3];
            ClosestOnTriangle(p, a, b, c, w);
            const Vec q{w[0] * a.x + w[1] * b.x + w[2] * c.x, w[0] * a.y + w[1] * b.y + w[2] * c.y,
                        w[0] * a.z + w[1] * b.z + w[2] * c.z};
            const Vec d = Sub(q, p);
            const double distance = Dot(d, d);
            if (distance < best) {
                best = distance;
                out.m_faceIndex = f;
                for (double& weight : out.m_t) weight = 0;
                for (int k = 0; k < 3; ++k) out.m_t[corner[k]] = w[k];
                out.m_P = ON_3dPoint(q.x, q.y, q.z);
            }
        }
    }
    return out.m_faceIndex >= 0;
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
    const Vec n = Cross(Sub(At(*mesh, face.vi[2]), At(*mesh, face.vi[0])), Sub(At(*mesh, face.vi[3]), At(*mesh, face.vi[1])));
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
    if (m_mesh) (void)GetMeshClosestPoint(*m_mesh, ON_3dPoint(p.x, p.y, p.z), record);  // the host's success is not tested
    return KAM_MeshAdapterPoint_ptr::Adopt(new KAM_ON_MeshAdapterPoint(record));
}
