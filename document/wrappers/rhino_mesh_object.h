// KAM_Rhino_Mesh_Object: the wrapper of a host mesh or a free mesh, held as an own copy with vertex
// and face normals, and the topology queries on that copy.
#pragma once

#include "core/array.h"
#include "document/wrappers/rhino_object.h"

class ON_Mesh;

KAM_DECLARE_BUILDER(KAM_Rhino_Mesh_Object);
class KAM_Rhino_Mesh_Object : public KAM_Rhino_Object {
    KAM_DECLARE_KIND(KAM_Rhino_Mesh_Object, "KAM_Rhino_Object", "KAM_FeatureObj", "KAM_DocElement", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Rhino_Mesh_Object, 2022, 1)
public:
    KAM_Rhino_Mesh_Object() : KAM_Rhino_Mesh_Object(static_cast<CRhinoObject*>(nullptr)) {}
    explicit KAM_Rhino_Mesh_Object(CRhinoObject* host);
    KAM_Rhino_Mesh_Object(CRhinoObject* host, ON_Geometry* geometry);
    // Free geometry: taken over when it is a mesh.
    explicit KAM_Rhino_Mesh_Object(ON_Geometry* geometry);
    ~KAM_Rhino_Mesh_Object() override;

    static constexpr int kNotRegistered = -1;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    using KAM_Rhino_Object::ReleaseOwnGeometry;
    void ReleaseOwnGeometry(bool deleteOwn) override;
    bool RefreshGeometry() override;
    bool SetONGeometry(ON_Geometry* geometry) override;
    void GetHostBoundingBox(ON_BoundingBox& box) const override;
    ON_Geometry* DuplicateONGeometry() const override;
    bool BuildRenderData(KAM_ObjectRenderData_ptr& holder) override;

    void EnsureNormals();
    const ON_Mesh* GetMesh() const { return m_copy; }
    // Corners of topology face f (of n): 3 for a triangle (the third repeated), 4 for a quad, -1.
    int GetMeshTopologyEdges(int f, int n, ON_3dPoint points[4]) const;
    // The faces sharing an edge with face f, appended: their count, -1 on failure.
    int GetMeshVertexNeighbours(int f, KAM_Array<int>& list, int n) const;

private:
    void ReleaseCopy();
    ON_Mesh* m_copy = nullptr;
    bool m_copyOwned = false;
};
KAM_DECLARE_PTR(KAM_Rhino_Mesh_Object);

// The centre of topology face f (of n) of the mesh; false when f >= n or the face has no corners.
bool GetMeshBoundary(const ON_Mesh& mesh, int f, int n, ON_3dPoint& point);
