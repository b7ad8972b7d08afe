// Mesh topology: vertices at the same location are one topology vertex; topology edges join two
// topology vertices and list the faces along them; topology faces list their edges. Made by
// ON_Mesh::Topology and owned by the mesh; the lists point into the topology's own storage.
#pragma once

#include <vector>

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_Mesh;

class KAM_PLATFORM_API ON_MeshTopologyVertex {
public:
    int m_v_count = 0;  // the mesh vertices at this location, increasing
    const int* m_vi = nullptr;
    int m_tope_count = 0;  // the edges that end here, in edge order
    const int* m_topei = nullptr;
};

class KAM_PLATFORM_API ON_MeshTopologyEdge {
public:
    int m_topvi[2] = {-1, -1};  // the lower index first
    int m_topf_count = 0;       // the faces along the edge, in face order
    const int* m_topfi = nullptr;
};

// Edge k joins corners k and k+1 of the face (a triangle's third edge joins corners 2 and 0, and
// m_topei[3] repeats m_topei[2]); m_reve[k] is set when the edge runs from corner k+1 to corner k.
// A side whose corners are one topology vertex, or a face with a corner out of range, has -1.
class KAM_PLATFORM_API ON_MeshTopologyFace {
public:
    bool IsTriangle() const { return m_topei[2] == m_topei[3]; }
    bool IsQuad() const { return m_topei[2] != m_topei[3]; }
    int m_topei[4] = {-1, -1, -1, -1};
    bool m_reve[4] = {false, false, false, false};
};

class KAM_PLATFORM_API ON_MeshTopology {
public:
    explicit ON_MeshTopology(const ON_Mesh& mesh);
    ON_MeshTopology(const ON_MeshTopology&) = delete;
    ON_MeshTopology& operator=(const ON_MeshTopology&) = delete;

    int TopVertexCount() const { return m_topv.Count(); }
    int TopEdgeCount() const { return m_tope.Count(); }
    int TopFaceCount() const { return m_topf.Count(); }
    // The location of a topology vertex; the unset point outside the range.
    ON_3fPoint TopVertexPoint(int topvi) const;
    // The edge joining two topology vertices (either order), -1 when there is none.
    int TopEdge(int topvi0, int topvi1) const;
    // The topology vertices of the face's corners (a triangle repeats the third); false for a face
    // out of range or with a corner out of range.
    bool GetTopFaceVertices(int topfi, int topvi[4]) const;

    const ON_Mesh* m_mesh;
    ON_SimpleArray<int> m_topv_map;  // mesh vertex -> topology vertex
    ON_SimpleArray<ON_MeshTopologyVertex> m_topv;
    ON_SimpleArray<ON_MeshTopologyEdge> m_tope;
    ON_SimpleArray<ON_MeshTopologyFace> m_topf;

private:
    std::vector<int> m_vi_storage, m_topei_storage, m_topfi_storage;
};
