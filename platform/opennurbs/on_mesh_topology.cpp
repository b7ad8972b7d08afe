// Mesh topology: vertices grouped by location, edges by their pair of topology vertices.
#include "platform/opennurbs/on_mesh_topology.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/opennurbs/on_mesh.h"

namespace {
bool SameLocation(const ON_3fPoint& a, const ON_3fPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Before(const ON_3fPoint& a, const ON_3fPoint& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}
uint64_t EdgeKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}
}  // namespace

ON_MeshTopology::ON_MeshTopology(const ON_Mesh& mesh) : m_mesh(&mesh) {
    const int nv = mesh.m_V.Count();
    const int nf = mesh.m_F.Count();
    // Vertices: sorted by location, each group one topology vertex, numbered in the order of their
    // first mesh vertex.
    std::vector<int> order(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i) order[static_cast<size_t>(i)] = i;
    // The index breaks ties, so that a plain sort gives one order (and needs no temporary buffer).
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (Before(mesh.m_V[a], mesh.m_V[b])) return true;
        if (Before(mesh.m_V[b], mesh.m_V[a])) return false;
        return a < b;
    });
    std::vector<int> group_of(static_cast<size_t>(nv), -1);
    std::vector<int> group_first;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || !SameLocation(mesh.m_V[order[k]], mesh.m_V[order[k - 1]])) group_first.push_back(order[k]);
        group_of[static_cast<size_t>(order[k])] = static_cast<int>(group_first.size()) - 1;
    }
    std::vector<int> group_rank(group_first.size());
    {
        std::vector<int> by_first(group_first.size());
        for (size_t g = 0; g < by_first.size(); ++g) by_first[g] = static_cast<int>(g);
        std::sort(by_first.begin(), by_first.end(), [&](int a, int b) { return group_first[a] < group_first[b]; });
        for (size_t r = 0; r < by_first.size(); ++r) group_rank[static_cast<size_t>(by_first[r])] = static_cast<int>(r);
    }
    m_topv_map.SetCount(nv);
    std::vector<int> vcount(group_first.size() + 1, 0);
    for (int i = 0; i < nv; ++i) {
        m_topv_map[i] = group_rank[static_cast<size_t>(group_of[static_cast<size_t>(i)])];
        ++vcount[static_cast<size_t>(m_topv_map[i]) + 1];
    }
    for (size_t g = 1; g < vcount.size(); ++g) vcount[g] += vcount[g - 1];
    m_vi_storage.resize(static_cast<size_t>(nv));
    {
        std::vector<int> fill(vcount.begin(), vcount.end() - 1);
        for (int i = 0; i < nv; ++i) m_vi_storage[static_cast<size_t>(fill[static_cast<size_t>(m_topv_map[i])]++)] = i;
    }

    // Edges in the order the faces first meet them.
    std::unordered_map<uint64_t, int> edge_of;
    edge_of.reserve(static_cast<size_t>(nf) * 2);
    std::vector<std::vector<int>> edge_faces;
    m_topf.SetCount(nf);
    for (int f = 0; f < nf; ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        ON_MeshTopologyFace& tf = m_topf[f];
        bool in_range = true;
        for (int k = 0; k < 4; ++k) in_range = in_range && face.vi[k] >= 0 && face.vi[k] < nv;
        if (!in_range) continue;
        const int corners = face.IsTriangle() ? 3 : 4;
        for (int k = 0; k < corners; ++k) {
            const int a = m_topv_map[face.vi[k]], b = m_topv_map[face.vi[(k + 1) % corners]];
            if (a == b) continue;
            auto [it, added] = edge_of.emplace(EdgeKey(a, b), static_cast<int>(edge_faces.size()));
            if (added) {
                edge_faces.emplace_back();
                ON_MeshTopologyEdge& e = m_tope.AppendNew();
                e.m_topvi[0] = std::min(a, b);
                e.m_topvi[1] = std::max(a, b);
            }
            std::vector<int>& faces = edge_faces[static_cast<size_t>(it->second)];
            if (faces.empty() || faces.back() != f) faces.push_back(f);
            tf.m_topei[k] = it->second;
            tf.m_reve[k] = a > b;
        }
        if (corners == 3) {
            tf.m_topei[3] = tf.m_topei[2];
            tf.m_reve[3] = tf.m_reve[2];
        }
    }
    size_t total = 0;
    for (const std::vector<int>& faces : edge_faces) total += faces.size();
    m_topfi_storage.reserve(total);
    std::vector<size_t> start(edge_faces.size());
    for (size_t e = 0; e < edge_faces.size(); ++e) {
        start[e] = m_topfi_storage.size();
        m_topfi_storage.insert(m_topfi_storage.end(), edge_faces[e].begin(), edge_faces[e].end());
    }
    for (size_t e = 0; e < edge_faces.size(); ++e) {
        ON_MeshTopologyEdge& te = m_tope[static_cast<int>(e)];
        te.m_topf_count = static_cast<int>(edge_faces[e].size());
        te.m_topfi = te.m_topf_count ? m_topfi_storage.data() + start[e] : nullptr;
    }

    // Each vertex's edges, in edge order.
    const int ntv = static_cast<int>(group_first.size());
    std::vector<int> ecount(static_cast<size_t>(ntv) + 1, 0);
    for (int e = 0; e < m_tope.Count(); ++e) {
        ++ecount[static_cast<size_t>(m_tope[e].m_topvi[0]) + 1];
        ++ecount[static_cast<size_t>(m_tope[e].m_topvi[1]) + 1];
    }
    for (size_t g = 1; g < ecount.size(); ++g) ecount[g] += ecount[g - 1];
    m_topei_storage.resize(static_cast<size_t>(ecount.back()));
    {
        std::vector<int> fill(ecount.begin(), ecount.end() - 1);
        for (int e = 0; e < m_tope.Count(); ++e)
            for (int end = 0; end < 2; ++end)
                m_topei_storage[static_cast<size_t>(fill[static_cast<size_t>(m_tope[e].m_topvi[end])]++)] = e;
    }
    m_topv.SetCount(ntv);
    for (int t = 0; t < ntv; ++t) {
        ON_MeshTopologyVertex& tv = m_topv[t];
        tv.m_v_count = vcount[static_cast<size_t>(t) + 1] - vcount[static_cast<size_t>(t)];
        tv.m_vi = tv.m_v_count ? m_vi_storage.data() + vcount[static_cast<size_t>(t)] : nullptr;
        tv.m_tope_count = ecount[static_cast<size_t>(t) + 1] - ecount[static_cast<size_t>(t)];
        tv.m_topei = tv.m_tope_count ? m_topei_storage.data() + ecount[static_cast<size_t>(t)] : nullptr;
    }
}

ON_3fPoint ON_MeshTopology::TopVertexPoint(int topvi) const {
    if (topvi < 0 || topvi >= TopVertexCount() || m_topv[topvi].m_v_count < 1) {
        const float unset = static_cast<float>(ON_UNSET_VALUE);
        return ON_3fPoint(unset, unset, unset);
    }
    return m_mesh->m_V[m_topv[topvi].m_vi[0]];
}

int ON_MeshTopology::TopEdge(int topvi0, int topvi1) const {
    if (topvi0 < 0 || topvi0 >= TopVertexCount() || topvi1 < 0 || topvi1 >= TopVertexCount()) return -1;
    const ON_MeshTopologyVertex& v = m_topv[topvi0];
    for (int k = 0; k < v.m_tope_count; ++k) {
        const ON_MeshTopologyEdge& e = m_tope[v.m_topei[k]];
        if ((e.m_topvi[0] == topvi0 && e.m_topvi[1] == topvi1) || (e.m_topvi[0] == topvi1 && e.m_topvi[1] == topvi0))
            return v.m_topei[k];
    }
    return -1;
}

bool ON_MeshTopology::GetTopFaceVertices(int topfi, int topvi[4]) const {
    if (!topvi || topfi < 0 || topfi >= m_mesh->m_F.Count() || topfi >= TopFaceCount()) return false;
    const ON_MeshFace& f = m_mesh->m_F[topfi];
    for (int k = 0; k < 4; ++k)
        if (f.vi[k] < 0 || f.vi[k] >= m_topv_map.Count()) return false;
    for (int k = 0; k < 4; ++k) topvi[k] = m_topv_map[f.vi[k]];
    return true;
}
