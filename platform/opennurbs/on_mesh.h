// Meshes: float vertices, faces of three or four corners, and optional per-vertex and per-face arrays.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"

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

class KAM_PLATFORM_API ON_Mesh : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Mesh);

public:
    ON_Mesh() = default;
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

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    ON_SimpleArray<ON_3fPoint> m_V;
    ON_SimpleArray<ON_MeshFace> m_F;
    ON_SimpleArray<ON_3fVector> m_N;
    ON_SimpleArray<ON_3fVector> m_FN;
    ON_SimpleArray<ON_2dPoint> m_S;
    ON_SimpleArray<ON_2fPoint> m_T;
    ON_SimpleArray<ON_Color> m_C;
};
