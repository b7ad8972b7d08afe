// Meshes: float vertices, faces of three or four corners, and optional per-vertex and per-face arrays.
#pragma once

#include <memory>
#include <mutex>

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_uuid.h"

// Corner indices; a triangle repeats its third corner in vi[3].
struct KAM_PLATFORM_API ON_MeshFace {
    int vi[4] = {0, 0, 0, 0};

    bool IsTriangle() const { return vi[2] == vi[3]; }
    bool IsQuad() const { return vi[2] != vi[3]; }
    // Corners inside 0..vertex_count-1 and no two distinct corners equal.
    bool IsValid(int vertex_count) const;
    bool operator==(const ON_MeshFace& f) const {
        return vi[0] == f.vi[0] && vi[1] == f.vi[1] && vi[2] == f.vi[2] && vi[3] == f.vi[3];
    }
};

class ON_Mesh;
class ON_MeshTopology;
class ON_MeshTree;
class ON_TextureMapping;

// A point on a mesh: the face and the weights of its corners (m_t[3] is 0 on a triangle), so that
// m_P = sum of m_t[i] * corner i.
class KAM_PLATFORM_API ON_MESH_POINT {
public:
    bool IsValid() const;  // a mesh, a face of it and a finite point
    const ON_Mesh* m_mesh = nullptr;
    int m_face_index = -1;
    double m_t[4] = {0.0, 0.0, 0.0, 0.0};
    ON_3dPoint m_P{ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE};
};

class KAM_PLATFORM_API ON_Mesh : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Mesh);

public:
    ON_Mesh();
    // Copies the arrays; the topology and the tree are made again when asked for.
    ON_Mesh(const ON_Mesh& other);
    ON_Mesh& operator=(const ON_Mesh& other);
    ON_Mesh(ON_Mesh&& other) noexcept;
    ON_Mesh& operator=(ON_Mesh&& other) noexcept;
    ~ON_Mesh() override;
    // Reserves room for the counts; the arrays stay empty.
    ON_Mesh(int initial_face_capacity, int initial_vertex_capacity, bool has_vertex_normals,
            bool has_texture_coordinates);

    ON::object_type ObjectType() const override { return ON::mesh_object; }
    int Dimension() const override { return 3; }
    // At least one face, every face valid, finite vertices, and each optional array empty or of its
    // full count.
    bool IsValid() const override;
    bool GetBBox(double* box_min, double* box_max, bool grow = false) const override;
    // Moves vertices; normals follow the inverse transpose and are unitized again.
    bool Transform(const ON_Xform& xform) override;

    int VertexCount() const { return m_V.Count(); }
    int FaceCount() const { return m_F.Count(); }
    int TriangleCount() const;
    int QuadCount() const;

    // Building: an index equal to the count appends, one below it replaces; others fail.
    bool SetVertex(int vertex_index, const ON_3dPoint& point);
    bool SetVertexNormal(int vertex_index, const ON_3dVector& normal);
    bool SetTriangle(int face_index, int a, int b, int c);
    bool SetQuad(int face_index, int a, int b, int c, int d);

    bool HasVertexNormals() const { return m_V.Count() > 0 && m_N.Count() == m_V.Count(); }
    bool HasFaceNormals() const { return m_F.Count() > 0 && m_FN.Count() == m_F.Count(); }
    bool HasSurfaceParameters() const { return m_V.Count() > 0 && m_S.Count() == m_V.Count(); }
    bool HasTextureCoordinates() const { return m_V.Count() > 0 && m_T.Count() == m_V.Count(); }
    bool HasVertexColors() const { return m_V.Count() > 0 && m_C.Count() == m_V.Count(); }

    // Unit normals by the right hand over the corners (a quad by its diagonals). A face of no area gets
    // the zero vector. False, with the normals left as they were, when a face corner is out of range.
    bool ComputeFaceNormals();
    // Unit mean of the unit normals of the faces around each vertex; a vertex in no face (or whose
    // faces cancel) gets the zero vector. Face normals are computed first when missing.
    bool ComputeVertexNormals();
    // Sum of the face areas, a quad as the triangles (0, 1, 2) and (0, 2, 3); faces with a corner out
    // of range add nothing.
    double Area() const;

    // Topology (on_mesh_topology.h): made at the first request and kept until an edit of this class
    // or DestroyTopology; a caller that edits the arrays directly destroys it.
    const ON_MeshTopology& Topology() const;
    void DestroyTopology();
    // The box tree over the faces (on_mesh_tree.h), kept like the topology; null without a valid face.
    const ON_MeshTree* MeshTree() const;
    void DestroyTree();
    void DestroyRuntimeCache() {
        DestroyTopology();
        DestroyTree();
    }

    // The closest point of the faces, through the tree; false without a valid face or when none lies
    // within maximum_distance (0: no limit).
    bool GetClosestPoint(const ON_3dPoint& point, ON_MESH_POINT* mesh_point, double maximum_distance = 0.0) const;
    // Vertices at the same location (and with the same normal and texture coordinates unless
    // ignored, and the same colour) become one, the first; faces follow, and a face left with two
    // equal neighbouring corners loses one (fewer than three distinct corners: it goes). True when
    // vertices merged.
    bool CombineIdenticalVertices(bool ignore_vertex_normals = false, bool ignore_texture_coordinates = false);
    // Drops invalid faces and the vertices no face uses, with their optional values. False when an
    // optional array has a count that is neither 0 nor the vertex count.
    bool Compact();
    // Drops the vertices no face uses, with their optional values; faces with a corner out of range
    // stay as they are. The number of vertices dropped.
    int CullUnusedVertices();
    // A quad with two equal corners becomes a triangle; a face with fewer than three distinct corners
    // or a corner out of range goes, with its face normal. The number of faces dropped or changed.
    int CullDegenerateFaces();
    // Faces, and every topology edge with at least two faces.
    bool IsClosed() const;
    // Texture coordinates of every vertex from the mapping (on_texture_mapping.cpp): planar from the
    // points (taken through mesh_xform when given), surface-parameter from m_S. False, with m_T as it
    // was, when the mapping is none, a surface mapping meets a mesh without surface parameters, or a
    // value is not finite; lazy keeps coordinates already made by the same mapping.
    bool SetTextureCoordinates(const ON_TextureMapping& mapping, const ON_Xform* mesh_xform = nullptr,
                               bool lazy = true);

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_SimpleArray<ON_3fPoint> m_V;
    ON_SimpleArray<ON_MeshFace> m_F;
    ON_SimpleArray<ON_3fVector> m_N;
    ON_SimpleArray<ON_3fVector> m_FN;
    ON_SimpleArray<ON_2dPoint> m_S;
    ON_SimpleArray<ON_2fPoint> m_T;
    ON_SimpleArray<ON_Color> m_C;
    // The id of the mapping m_T came from (nil when none did).
    ON_UUID m_Ttag_mapping_id;

private:
    mutable std::mutex m_cache_mutex;
    mutable std::unique_ptr<ON_MeshTopology> m_top;
    mutable std::unique_ptr<ON_MeshTree> m_tree;
};
