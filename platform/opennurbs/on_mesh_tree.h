// A box tree over a mesh's faces (quads as their two triangles (0,1,2) and (0,2,3)): closest points
// and line intersections visit only the boxes that can matter. Made by ON_Mesh::MeshTree and owned
// by the mesh; the nodes point into the tree's own storage.
#pragma once

#include <vector>

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh.h"

// A line crossing a mesh: at a point (m_M[0], line parameter m_a[0]) or along a face lying in the
// line's plane from m_M[0] to m_M[1] (parameters m_a[0] < m_a[1]).
class KAM_PLATFORM_API ON_CMX_EVENT {
public:
    enum TYPE : int { no_cmx_event = 0, cmx_point = 1, cmx_overlap = 2 };
    TYPE m_type = no_cmx_event;
    double m_a[2] = {0.0, 0.0};
    ON_MESH_POINT m_M[2];
};

class ON_MeshTree;

class KAM_PLATFORM_API ON_MeshTreeNode {
public:
    // The events of the segment from line.from (parameter 0) to line.to (1) with the faces below
    // this node, appended in increasing parameter; crossings of one point through shared edges and
    // corners are one event. Faces within tolerance of the segment's plane count as lying in it
    // (0: a tolerance from the mesh's size). The count appended.
    int IntersectLine(const ON_Line& line, ON_SimpleArray<ON_CMX_EVENT>& events, double tolerance = 0.0) const;

    ON_BoundingBox m_bbox;
    const ON_MeshTreeNode* m_down[2] = {nullptr, nullptr};
    int m_fcount = 0;  // a leaf's triangles: face index * 2 + half (0 or 1)
    const int* m_fi = nullptr;
    const ON_MeshTree* m_tree = nullptr;

private:
    void CollectLine(const ON_Line& line, double tolerance, ON_SimpleArray<ON_CMX_EVENT>& events) const;
};

class KAM_PLATFORM_API ON_MeshTree : public ON_MeshTreeNode {
public:
    explicit ON_MeshTree(const ON_Mesh& mesh);
    ON_MeshTree(const ON_MeshTree&) = delete;
    ON_MeshTree& operator=(const ON_MeshTree&) = delete;

    bool IsEmpty() const { return m_triangle_count == 0; }
    // As ON_Mesh::GetClosestPoint.
    bool GetClosestPoint(const ON_3dPoint& point, ON_MESH_POINT* mesh_point, double maximum_distance = 0.0) const;

    const ON_Mesh* m_mesh;
    // The mesh's own box (of every vertex, as ON_Mesh::BoundingBox gives it) when the tree was made.
    ON_BoundingBox m_vertex_bbox;

private:
    friend class ON_MeshTreeNode;
    static constexpr int kLeafSize = 8;
    struct BuildItem {
        int id = -1;
        double lo[3], hi[3], center[3];
    };
    const ON_MeshTreeNode* Build(int begin, int end, std::vector<BuildItem>& items, std::vector<int>& first);
    std::vector<ON_MeshTreeNode> m_nodes;
    std::vector<int> m_triangles;  // face * 2 + half, in leaf order
    int m_triangle_count = 0;
};
