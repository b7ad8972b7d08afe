// Meshes: the runtime caches (topology, tree), closest point, welding, compaction and closure.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_mesh_tree.h"

bool ON_MESH_POINT::IsValid() const {
    return m_mesh && m_face_index >= 0 && m_face_index < m_mesh->m_F.Count() && m_P.IsValid();
}

const ON_MeshTopology& ON_Mesh::Topology() const {
    std::lock_guard<std::mutex> lock(m_cache_mutex);
    if (m_top && (m_top->m_topv_map.Count() != m_V.Count() || m_top->m_topf.Count() != m_F.Count())) m_top.reset();
    if (!m_top) m_top = std::make_unique<ON_MeshTopology>(*this);
    return *m_top;
}

void ON_Mesh::DestroyTopology() {
    std::lock_guard<std::mutex> lock(m_cache_mutex);
    m_top.reset();
}

const ON_MeshTree* ON_Mesh::MeshTree() const {
    std::lock_guard<std::mutex> lock(m_cache_mutex);
    if (!m_tree) m_tree = std::make_unique<ON_MeshTree>(*this);
    return m_tree->IsEmpty() ? nullptr : m_tree.get();
}

void ON_Mesh::DestroyTree() {
    std::lock_guard<std::mutex> lock(m_cache_mutex);
    m_tree.reset();
}

bool ON_Mesh::GetClosestPoint(const ON_3dPoint& point, ON_MESH_POINT* mesh_point, double maximum_distance) const {
    const ON_MeshTree* tree = MeshTree();
    return tree && tree->GetClosestPoint(point, mesh_point, maximum_distance);
}

namespace {
// Remaps the corners; a face with equal neighbouring corners loses one, and with fewer than three
// distinct corners it goes. Answers the faces kept.
void RemapFaces(ON_SimpleArray<ON_MeshFace>& faces, const std::vector<int>& map) {
    ON_SimpleArray<ON_MeshFace> kept;
    kept.Reserve(faces.Count());
    for (int f = 0; f < faces.Count(); ++f) {
        const ON_MeshFace& face = faces[f];
        const int n = face.IsTriangle() ? 3 : 4;
        int c[4], m = 0;
        bool in_range = true;
        for (int k = 0; k < n; ++k) {
            const int v = face.vi[k];
            if (v < 0 || v >= static_cast<int>(map.size())) {
                in_range = false;
                break;
            }
            c[m++] = map[static_cast<size_t>(v)];
        }
        if (!in_range) {
            kept.Append(face);
            continue;
        }
        int d[4], md = 0;
        for (int k = 0; k < m; ++k)
            if (md == 0 || c[k] != d[md - 1]) d[md++] = c[k];
        if (md > 1 && d[md - 1] == d[0]) --md;
        if (md < 3) continue;
        ON_MeshFace g;
        g.vi[0] = d[0];
        g.vi[1] = d[1];
        g.vi[2] = d[2];
        g.vi[3] = md == 4 ? d[3] : d[2];
        if (md == 4 && (d[0] == d[2] || d[1] == d[3])) continue;
        kept.Append(g);
    }
    faces = kept;
}

template <class T>
void KeepVertices(ON_SimpleArray<T>& a, int vertex_count, const std::vector<int>& kept) {
    if (a.Count() != vertex_count) return;
    ON_SimpleArray<T> b;
    b.Reserve(static_cast<int>(kept.size()));
    for (int v : kept) b.Append(a[v]);
    a = b;
}
}  // namespace

bool ON_Mesh::CombineIdenticalVertices(bool ignore_vertex_normals, bool ignore_texture_coordinates) {
    const int nv = m_V.Count();
    if (nv < 2) return false;
    const bool normals = !ignore_vertex_normals && HasVertexNormals();
    const bool textures = !ignore_texture_coordinates && HasTextureCoordinates();
    const bool colours = HasVertexColors();
    auto less = [&](int a, int b) {
        const ON_3fPoint &p = m_V[a], &q = m_V[b];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        if (p.z != q.z) return p.z < q.z;
        if (normals) {
            const ON_3fVector &n = m_N[a], &o = m_N[b];
            if (n.x != o.x) return n.x < o.x;
            if (n.y != o.y) return n.y < o.y;
            if (n.z != o.z) return n.z < o.z;
        }
        if (textures) {
            if (m_T[a].x != m_T[b].x) return m_T[a].x < m_T[b].x;
            if (m_T[a].y != m_T[b].y) return m_T[a].y < m_T[b].y;
        }
        if (colours && static_cast<uint32_t>(m_C[a]) != static_cast<uint32_t>(m_C[b]))
            return static_cast<uint32_t>(m_C[a]) < static_cast<uint32_t>(m_C[b]);
        return false;
    };
    std::vector<int> order(static_cast<size_t>(nv));
    std::iota(order.begin(), order.end(), 0);
    // The index breaks ties: one order, and no temporary buffer.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return less(a, b) || (!less(b, a) && a < b); });
    // Each vertex maps to the first of its group; the groups keep the order of their first vertex.
    std::vector<int> first(static_cast<size_t>(nv));
    bool merged = false;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && !less(order[k - 1], order[k])) {
            first[static_cast<size_t>(order[k])] = first[static_cast<size_t>(order[k - 1])];
            merged = true;
        } else {
            first[static_cast<size_t>(order[k])] = order[k];
        }
    }
    if (!merged) return false;
    std::vector<int> map(static_cast<size_t>(nv), -1), kept;
    for (int v = 0; v < nv; ++v)
        if (first[static_cast<size_t>(v)] == v) {
            map[static_cast<size_t>(v)] = static_cast<int>(kept.size());
            kept.push_back(v);
        }
    for (int v = 0; v < nv; ++v) map[static_cast<size_t>(v)] = map[static_cast<size_t>(first[static_cast<size_t>(v)])];
    DestroyRuntimeCache();
    const int face_count = m_F.Count();
    RemapFaces(m_F, map);
    if (m_F.Count() != face_count) m_FN.Empty();
    KeepVertices(m_N, nv, kept);
    KeepVertices(m_S, nv, kept);
    KeepVertices(m_T, nv, kept);
    KeepVertices(m_C, nv, kept);
    KeepVertices(m_V, nv, kept);
    return true;
}

bool ON_Mesh::Compact() {
    const int nv = m_V.Count();
    auto counted = [nv](int count) { return count == 0 || count == nv; };
    if (!counted(m_N.Count()) || !counted(m_S.Count()) || !counted(m_T.Count()) || !counted(m_C.Count())) return false;
    DestroyRuntimeCache();
    ON_SimpleArray<ON_MeshFace> faces;
    ON_SimpleArray<ON_3fVector> face_normals;
    const bool fn = m_FN.Count() == m_F.Count();
    std::vector<char> used(static_cast<size_t>(nv), 0);
    for (int f = 0; f < m_F.Count(); ++f) {
        if (!m_F[f].IsValid(nv)) continue;
        faces.Append(m_F[f]);
        if (fn) face_normals.Append(m_FN[f]);
        for (int v : m_F[f].vi) used[static_cast<size_t>(v)] = 1;
    }
    std::vector<int> map(static_cast<size_t>(nv), -1), kept;
    for (int v = 0; v < nv; ++v)
        if (used[static_cast<size_t>(v)]) {
            map[static_cast<size_t>(v)] = static_cast<int>(kept.size());
            kept.push_back(v);
        }
    for (int f = 0; f < faces.Count(); ++f)
        for (int& v : faces[f].vi) v = map[static_cast<size_t>(v)];
    m_F = faces;
    if (fn)
        m_FN = face_normals;
    else
        m_FN.Empty();
    KeepVertices(m_N, nv, kept);
    KeepVertices(m_S, nv, kept);
    KeepVertices(m_T, nv, kept);
    KeepVertices(m_C, nv, kept);
    KeepVertices(m_V, nv, kept);
    return true;
}

int ON_Mesh::CullUnusedVertices() {
    const int nv = m_V.Count();
    std::vector<char> used(static_cast<size_t>(nv), 0);
    for (int f = 0; f < m_F.Count(); ++f)
        for (int v : m_F[f].vi)
            if (v >= 0 && v < nv) used[static_cast<size_t>(v)] = 1;
    std::vector<int> map(static_cast<size_t>(nv), -1), kept;
    for (int v = 0; v < nv; ++v)
        if (used[static_cast<size_t>(v)]) {
            map[static_cast<size_t>(v)] = static_cast<int>(kept.size());
            kept.push_back(v);
        }
    const int dropped = nv - static_cast<int>(kept.size());
    if (dropped == 0) return 0;
    DestroyRuntimeCache();
    for (int f = 0; f < m_F.Count(); ++f)
        for (int& v : m_F[f].vi)
            if (v >= 0 && v < nv) v = map[static_cast<size_t>(v)];
    KeepVertices(m_N, nv, kept);
    KeepVertices(m_S, nv, kept);
    KeepVertices(m_T, nv, kept);
    KeepVertices(m_C, nv, kept);
    KeepVertices(m_V, nv, kept);
    return dropped;
}

int ON_Mesh::CullDegenerateFaces() {
    const int nv = m_V.Count();
    const bool fn = m_FN.Count() == m_F.Count();
    ON_SimpleArray<ON_MeshFace> faces;
    ON_SimpleArray<ON_3fVector> normals;
    faces.Reserve(m_F.Count());
    int culled = 0;
    for (int f = 0; f < m_F.Count(); ++f) {
        const ON_MeshFace& face = m_F[f];
        if (face.IsValid(nv)) {
            faces.Append(face);
            if (fn) normals.Append(m_FN[f]);
            continue;
        }
        ++culled;
        bool in_range = true;
        for (int v : face.vi) in_range = in_range && v >= 0 && v < nv;
        if (!in_range) continue;
        int d[4], m = 0;
        for (int k = 0; k < 4; ++k) {
            bool seen = false;
            for (int j = 0; j < m; ++j) seen = seen || d[j] == face.vi[k];
            if (!seen) d[m++] = face.vi[k];
        }
        if (m != 3) continue;
        ON_MeshFace g;
        g.vi[0] = d[0];
        g.vi[1] = d[1];
        g.vi[2] = g.vi[3] = d[2];
        faces.Append(g);
        if (fn) normals.Append(m_FN[f]);
    }
    if (culled == 0) return 0;
    DestroyRuntimeCache();
    m_F = faces;
    if (fn) m_FN = normals;
    return culled;
}

bool ON_Mesh::IsClosed() const {
    if (m_F.Count() == 0) return false;
    const ON_MeshTopology& top = Topology();
    if (top.TopEdgeCount() == 0) return false;
    for (int e = 0; e < top.TopEdgeCount(); ++e)
        if (top.m_tope[e].m_topf_count < 2) return false;
    return true;
}
