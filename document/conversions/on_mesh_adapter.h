// KAM_ON_MeshAdapter and KAM_ON_MeshAdapterPoint: a host mesh behind the kernel's mesh interface.
#pragma once

#include "kernel/base/mesh_adapter.h"
#include "platform/opennurbs/on_mesh.h"

// The closest point found on a host mesh: the mesh, the face, the corner weights and the point.
struct KAM_ON_MeshPoint {
    const ON_Mesh* m_mesh = nullptr;
    int m_faceIndex = -1;          // -1 when nothing was found
    double m_t[4] = {0, 0, 0, 0};  // weights of the face's corners
    ON_3dPoint m_P;
};

// The point of the mesh nearest to p over every face (a quad as its two triangles), with no
// distance limit, found by the host's ON_Mesh::GetClosestPoint through the mesh's face tree; false,
// the record left with face -1, for a mesh without usable faces.
bool GetMeshClosestPoint(const ON_Mesh& mesh, const ON_3dPoint& p, KAM_ON_MeshPoint& out);

// A copy of the host's closest-point record; it still names the mesh, which must outlive it.
class KAM_ON_MeshAdapterPoint : public KAM_MeshAdapterPoint {
    KAM_DECLARE_KIND(KAM_ON_MeshAdapterPoint, "KAM_MeshAdapterPoint")
public:
    explicit KAM_ON_MeshAdapterPoint(const KAM_ON_MeshPoint& record) : m_record(record) {}

    KAM_Point3d GetPoint() const;
    // The face normal at the point: the mesh's face normal, or, when the mesh has none, the unit
    // normal of the face's corners; the zero vector without a face.
    KAM_Point3d GetNormal() const;
    KAM_Point3d Point() const override { return GetPoint(); }
    KAM_Point3d Normal() const override { return GetNormal(); }

    const KAM_ON_MeshPoint& GetRecord() const { return m_record; }

private:
    KAM_ON_MeshPoint m_record;
};
KAM_DECLARE_PTR(KAM_ON_MeshAdapterPoint);

// A borrowed host mesh (neither copied nor deleted) for kernel queries; it must not outlive the
// mesh. Keeps no state, so it may be queried from worker threads while the mesh is not changed.
class KAM_ON_MeshAdapter : public KAM_MeshAdapter {
    KAM_DECLARE_KIND(KAM_ON_MeshAdapter, "KAM_MeshAdapter", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    explicit KAM_ON_MeshAdapter(const ON_Mesh* mesh) : m_mesh(mesh) {}

    bool IsValid() const override { return m_mesh && m_mesh->IsValid(); }
    // An adapter is not duplicated: empty.
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr(); }
    // The host mesh's box; the host's answer.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // The mesh is not transformed: false.
    [[nodiscard]] bool Transform(const KAM_Xform&) override { return false; }

    // A new point record for p (a record without a face when the search finds nothing).
    KAM_MeshAdapterPoint_ptr GetClosestPoint(const KAM_Point3d& p) const;
    KAM_MeshAdapterPoint_ptr ClosestPoint(const KAM_Point3d& p) const override { return GetClosestPoint(p); }

    const ON_Mesh* GetMesh() const { return m_mesh; }

private:
    const ON_Mesh* m_mesh;
};
KAM_DECLARE_PTR(KAM_ON_MeshAdapter);
