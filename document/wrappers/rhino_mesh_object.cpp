// KAM_Rhino_Mesh_Object: the mesh copy with normals, its render mesh and topology queries.
#include "document/wrappers/rhino_mesh_object.h"

#include "document/conversions/render_mesh_conversion.h"
#include "document/wrappers/wrapper_render_data.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"

KAM_Rhino_Mesh_Object::KAM_Rhino_Mesh_Object(CRhinoObject* host) {
    m_kindMask = kKindFeature | kKindMesh;
    if (host) {
        SetHostObject(host);
        m_objectType = ON::mesh_object;
    }
}

KAM_Rhino_Mesh_Object::KAM_Rhino_Mesh_Object(CRhinoObject* host, ON_Geometry* geometry) : KAM_Rhino_Mesh_Object(host) {
    if (geometry && geometry != OwnGeometry()) SetONGeometry(geometry);
}

KAM_Rhino_Mesh_Object::KAM_Rhino_Mesh_Object(ON_Geometry* geometry) {
    m_kindMask = kKindFeature | kKindMesh;
    if (const ON_Mesh* mesh = ON_Mesh::Cast(geometry)) {
        m_objectType = ON::mesh_object;
        SetOwnGeometry(geometry, true);
        m_copy = mesh->Duplicate();
        EnsureNormals();
        m_copyOwned = true;
        m_attached = false;
    }
}

KAM_Rhino_Mesh_Object::~KAM_Rhino_Mesh_Object() {
    ReleaseCopy();
    SetOwnGeometry(nullptr, false);
    ClearHostReference();
}

void KAM_Rhino_Mesh_Object::ReleaseCopy() {
    if (m_copyOwned && m_copy) {
        ForgetOwnGeometryIf(m_copy);
        delete m_copy;
    }
    m_copy = nullptr;
    m_copyOwned = false;
}

int KAM_Rhino_Mesh_Object::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Write(writer);
    return n <= 0 ? kBodyFailed : n;
}

int KAM_Rhino_Mesh_Object::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int n = KAM_Rhino_Object::Read(reader);
    // The copy SetONGeometry made is the own geometry now, released as such.
    if (n > 0 && m_copy && m_copy == OwnGeometry()) {
        m_copyOwned = false;
        SetOwnGeometry(m_copy, true);
    }
    return n <= 0 ? kBodyFailed : n;
}

void KAM_Rhino_Mesh_Object::ReleaseOwnGeometry(bool) { ReleaseCopy(); }

bool KAM_Rhino_Mesh_Object::RefreshGeometry() {
    if (!m_host) return false;
    const ON_Mesh* mesh = CRhinoObjRef(m_host).Mesh();
    // A copy made before stays owned: dropping the flag would lose it.
    if (!mesh || !mesh->IsValid()) return false;
    ReleaseCopy();
    m_copy = mesh->Duplicate();
    SetOwnGeometry(m_copy, false, false);
    EnsureNormals();
    m_copyOwned = true;
    m_objectType = ON::mesh_object;
    m_attached = true;
    return true;
}

bool KAM_Rhino_Mesh_Object::SetONGeometry(ON_Geometry* geometry) {
    const ON_Mesh* mesh = ON_Mesh::Cast(geometry);
    if (!mesh) return RefreshGeometry();
    ReleaseCopy();
    m_attached = false;
    m_copy = mesh->Duplicate();
    m_copyOwned = true;
    m_objectType = ON::mesh_object;
    SetOwnGeometry(m_copy, false, false);
    EnsureNormals();
    // The copy stands in for the given mesh, which is consumed unless only referred to.
    ConsumeGiven(geometry);
    return true;
}

void KAM_Rhino_Mesh_Object::GetHostBoundingBox(ON_BoundingBox& box) const {
    if (m_attached && m_host) {
        box = m_host->BoundingBox();
        return;
    }
    if (m_copy)
        box = m_copy->BoundingBox();
    else if (OwnGeometry())
        box = OwnGeometry()->BoundingBox();
}

ON_Geometry* KAM_Rhino_Mesh_Object::DuplicateONGeometry() const {
    const ON_Mesh* mesh = m_copy ? m_copy : ON_Mesh::Cast(GetONGeometry());
    return mesh ? mesh->Duplicate() : nullptr;
}

bool KAM_Rhino_Mesh_Object::BuildRenderData(KAM_ObjectRenderData_ptr& holder) {
    const KAM_SurfaceRenderData_ptr data = SurfaceRenderDataOf(holder);
    if (!m_copy) return true;
    KAM_RenderMesh_ptr rm = data->GetRenderMesh(0);
    if (!rm) {
        rm = KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh);
        data->GetRenderMeshes().Append(rm);
    }
    return ConvertONMeshToRenderMesh(*m_copy, *rm);
}

void KAM_Rhino_Mesh_Object::EnsureNormals() {
    if (!m_copy) return;
    if (!m_copy->HasVertexNormals()) (void)m_copy->ComputeVertexNormals();
    if (!m_copy->HasFaceNormals()) (void)m_copy->ComputeFaceNormals();
}

int KAM_Rhino_Mesh_Object::GetMeshTopologyEdges(int f, int n, ON_3dPoint points[4]) const {
    if (f >= n || !m_copy) return -1;
    const ON_MeshTopology& top = m_copy->Topology();
    int v[4];
    if (!top.GetTopFaceVertices(f, v)) return -1;
    for (int k = 0; k < 3; ++k) points[k] = ON_3dPoint(top.TopVertexPoint(v[k]));
    const bool triangle = v[2] == v[3];
    points[3] = ON_3dPoint(top.TopVertexPoint(triangle ? v[2] : v[3]));
    return triangle ? 3 : 4;
}

bool GetMeshBoundary(const ON_Mesh& mesh, int f, int n, ON_3dPoint& point) {
    if (f >= n) return false;
    const ON_MeshTopology& top = mesh.Topology();
    int v[4];
    if (!top.GetTopFaceVertices(f, v)) return false;
    const int corners = v[2] == v[3] ? 3 : 4;
    ON_3dPoint sum(0, 0, 0);
    for (int k = 0; k < corners; ++k) {
        const ON_3dPoint c(top.TopVertexPoint(v[k]));
        sum = ON_3dPoint(sum.x + c.x, sum.y + c.y, sum.z + c.z);
    }
    point = ON_3dPoint(sum.x / corners, sum.y / corners, sum.z / corners);
    return true;
}

int KAM_Rhino_Mesh_Object::GetMeshVertexNeighbours(int f, KAM_Array<int>& list, int n) const {
    if (f >= n || f < 0 || !m_copy) return -1;
    const ON_MeshTopology& top = m_copy->Topology();
    if (f >= top.TopFaceCount()) return -1;
    const ON_MeshTopologyFace& face = top.m_topf[f];
    const int edges = face.IsQuad() ? 4 : 3;
    int appended = 0;
    for (int k = 0; k < edges; ++k) {
        const int e = face.m_topei[k];
        if (e < 0 || e >= top.TopEdgeCount()) continue;
        const ON_MeshTopologyEdge& edge = top.m_tope[e];
        for (int i = 0; i < edge.m_topf_count; ++i) {
            if (edge.m_topfi[i] == f) continue;
            list.Append(edge.m_topfi[i]);
            ++appended;
        }
    }
    return appended;
}
