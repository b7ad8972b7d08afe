// The mesh tree: median splits of the triangle centres along the longest side, eight triangles a
// leaf; closest points by nearest box first, line events by the boxes the segment meets.
#include "platform/opennurbs/on_mesh_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
struct Triangle {
    ON_3dPoint p[3];
    int corner[3];  // the face corners the three points are
};

bool TriangleOf(const ON_Mesh& mesh, int id, Triangle& tri) {
    const int f = id / 2, half = id % 2;
    const ON_MeshFace& face = mesh.m_F[f];
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int k = 0; k < 3; ++k) {
        tri.corner[k] = kCorners[half][k];
        const ON_3fPoint& v = mesh.m_V[face.vi[tri.corner[k]]];
        tri.p[k] = ON_3dPoint(v.x, v.y, v.z);
    }
    return true;
}

double BoxDistance2(const ON_BoundingBox& box, const ON_3dPoint& p) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = std::max({box.m_min[k] - p[k], 0.0, p[k] - box.m_max[k]});
        d2 += d * d;
    }
    return d2;
}

double TriangleBoxDistance2(const Triangle& tri, const ON_3dPoint& p) {
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double lo = std::min({tri.p[0][k], tri.p[1][k], tri.p[2][k]});
        const double hi = std::max({tri.p[0][k], tri.p[1][k], tri.p[2][k]});
        const double d = std::max({lo - p[k], 0.0, p[k] - hi});
        d2 += d * d;
    }
    return d2;
}

// The closest point of a segment, as the weight of its end.
double SegmentParameter(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& p) {
    const ON_3dVector ab = b - a;
    const double l2 = ab * ab;
    return l2 > 0.0 ? std::clamp(((p - a) * ab) / l2, 0.0, 1.0) : 0.0;
}

// Barycentric weights of the closest point of the triangle (Voronoi regions of its corners, sides
// and inside); a triangle of no area falls back to its sides.
void ClosestOnTriangle(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                       double w[3]) {
    const ON_3dVector ab = b - a, ac = c - a;
    const ON_3dVector n = ON_CrossProduct(ab, ac);
    const double n2 = n * n;
    const double scale = std::max(ab * ab, ac * ac);
    if (n2 > 1e-24 * scale * scale && n2 > 0.0) {
        // Inside when the projection has positive weights.
        const double wa = (ON_CrossProduct(b - p, c - p) * n) / n2;
        const double wb = (ON_CrossProduct(c - p, a - p) * n) / n2;
        const double wc = 1.0 - wa - wb;
        if (wa >= 0.0 && wb >= 0.0 && wc >= 0.0) {
            w[0] = wa;
            w[1] = wb;
            w[2] = wc;
            return;
        }
    }
    const ON_3dPoint* q[3] = {&a, &b, &c};
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        const ON_3dPoint& s0 = *q[k];
        const ON_3dPoint& s1 = *q[(k + 1) % 3];
        const double t = SegmentParameter(s0, s1, p);
        const ON_3dPoint x = s0 + (s1 - s0) * t;
        const double d = (x - p) * (x - p);
        if (d < best) {
            best = d;
            w[0] = w[1] = w[2] = 0.0;
            w[k] = 1.0 - t;
            w[(k + 1) % 3] = t;
        }
    }
}

void FillPoint(const ON_Mesh& mesh, int id, const Triangle& tri, const double w[3], ON_MESH_POINT& mp) {
    mp.m_mesh = &mesh;
    mp.m_face_index = id / 2;
    for (double& t : mp.m_t) t = 0.0;
    for (int k = 0; k < 3; ++k) mp.m_t[tri.corner[k]] += w[k];
    mp.m_P = ON_3dPoint(tri.p[0] * w[0] + tri.p[1] * w[1] + tri.p[2] * w[2]);
}
}  // namespace

ON_MeshTree::ON_MeshTree(const ON_Mesh& mesh) : m_mesh(&mesh), m_vertex_bbox(mesh.BoundingBox()) {
    m_tree = this;
    const int nv = mesh.m_V.Count();
    std::vector<BuildItem> items;
    for (int f = 0; f < mesh.m_F.Count(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        bool ok = true;
        for (int k = 0; k < 4; ++k) ok = ok && face.vi[k] >= 0 && face.vi[k] < nv;
        if (!ok) continue;
        for (int half = 0; half < (face.IsTriangle() ? 1 : 2); ++half) {
            Triangle tri;
            TriangleOf(mesh, f * 2 + half, tri);
            if (!tri.p[0].IsValid() || !tri.p[1].IsValid() || !tri.p[2].IsValid()) continue;
            BuildItem item;
            item.id = f * 2 + half;
            for (int a = 0; a < 3; ++a) {
                item.lo[a] = std::min({tri.p[0][a], tri.p[1][a], tri.p[2][a]});
                item.hi[a] = std::max({tri.p[0][a], tri.p[1][a], tri.p[2][a]});
                item.center[a] = (tri.p[0][a] + tri.p[1][a] + tri.p[2][a]) / 3.0;
            }
            items.push_back(item);
        }
    }
    m_triangle_count = static_cast<int>(items.size());
    if (m_triangle_count == 0) return;
    m_nodes.reserve(static_cast<size_t>(m_triangle_count) * 2 + 1);
    std::vector<int> first;  // each node's first item
    const ON_MeshTreeNode* root = Build(0, m_triangle_count, items, first);
    m_triangles.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) m_triangles[k] = items[k].id;
    // Leaves point into m_triangles, filled only now.
    for (size_t k = 0; k < m_nodes.size(); ++k)
        if (m_nodes[k].m_fcount > 0) m_nodes[k].m_fi = m_triangles.data() + first[k];
    m_bbox = root->m_bbox;
    m_down[0] = root->m_down[0];
    m_down[1] = root->m_down[1];
    m_fcount = root->m_fcount;
    m_fi = root->m_fi;
}

const ON_MeshTreeNode* ON_MeshTree::Build(int begin, int end, std::vector<BuildItem>& items, std::vector<int>& first) {
    m_nodes.emplace_back();
    first.push_back(begin);
    ON_MeshTreeNode* node = &m_nodes.back();
    node->m_tree = this;
    // Plain sums of the items' boxes: this runs over every item at every level.
    double lo[3], hi[3], clo[3], chi[3];
    for (int a = 0; a < 3; ++a) lo[a] = clo[a] = std::numeric_limits<double>::infinity(), hi[a] = chi[a] = -lo[a];
    for (int i = begin; i < end; ++i) {
        const BuildItem& item = items[static_cast<size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], item.lo[a]);
            hi[a] = std::max(hi[a], item.hi[a]);
            clo[a] = std::min(clo[a], item.center[a]);
            chi[a] = std::max(chi[a], item.center[a]);
        }
    }
    node->m_bbox = ON_BoundingBox(ON_3dPoint(lo[0], lo[1], lo[2]), ON_3dPoint(hi[0], hi[1], hi[2]));
    if (end - begin <= kLeafSize) {
        node->m_fcount = end - begin;
        return node;
    }
    const ON_3dVector diag(chi[0] - clo[0], chi[1] - clo[1], chi[2] - clo[2]);
    const int axis = diag.x >= diag.y && diag.x >= diag.z ? 0 : (diag.y >= diag.z ? 1 : 2);
    const int mid = begin + (end - begin) / 2;
    std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end,
                     [axis](const BuildItem& a, const BuildItem& b) { return a.center[axis] < b.center[axis]; });
    node->m_down[0] = Build(begin, mid, items, first);
    node->m_down[1] = Build(mid, end, items, first);
    return node;
}

bool ON_MeshTree::GetClosestPoint(const ON_3dPoint& point, ON_MESH_POINT* mesh_point, double maximum_distance) const {
    if (!mesh_point || !point.IsValid() || IsEmpty() || !(maximum_distance >= 0.0)) return false;
    double best2 =
        maximum_distance > 0.0 ? maximum_distance * maximum_distance : std::numeric_limits<double>::infinity();
    int best_id = -1;
    double best_w[3] = {0.0, 0.0, 0.0};
    Triangle best_tri;
    // Depth-first, nearer box first, skipping boxes beyond the best so far.
    std::vector<const ON_MeshTreeNode*> stack;
    stack.reserve(64);
    stack.push_back(this);
    while (!stack.empty()) {
        const ON_MeshTreeNode* node = stack.back();
        stack.pop_back();
        if (BoxDistance2(node->m_bbox, point) > best2) continue;
        if (node->m_fcount > 0) {
            for (int k = 0; k < node->m_fcount; ++k) {
                Triangle tri;
                TriangleOf(*m_mesh, node->m_fi[k], tri);
                // A triangle whose box lies beyond the best cannot win: no point of it is nearer (a
                // margin above rounding, so that ties are still decided as before).
                if (TriangleBoxDistance2(tri, point) > best2 * (1.0 + 1e-9)) continue;
                double w[3];
                ClosestOnTriangle(point, tri.p[0], tri.p[1], tri.p[2], w);
                const ON_3dPoint x(tri.p[0] * w[0] + tri.p[1] * w[1] + tri.p[2] * w[2]);
                const double d2 = (x - point) * (x - point);
                if (d2 <= best2 && (best_id < 0 || d2 < best2 || node->m_fi[k] < best_id)) {
                    best2 = d2;
                    best_id = node->m_fi[k];
                    best_tri = tri;
                    std::copy(w, w + 3, best_w);
                }
            }
            continue;
        }
        const ON_MeshTreeNode* a = node->m_down[0];
        const ON_MeshTreeNode* b = node->m_down[1];
        if (BoxDistance2(a->m_bbox, point) < BoxDistance2(b->m_bbox, point)) std::swap(a, b);
        stack.push_back(a);  // the farther one waits
        stack.push_back(b);
    }
    if (best_id < 0) return false;
    FillPoint(*m_mesh, best_id, best_tri, best_w, *mesh_point);
    return true;
}

int ON_MeshTreeNode::IntersectLine(const ON_Line& line, ON_SimpleArray<ON_CMX_EVENT>& events, double tolerance) const {
    if (!m_tree || m_tree->IsEmpty() || !line.IsValid() || !(tolerance >= 0.0)) return 0;
    if (tolerance == 0.0) tolerance = 1e-7 * std::max(1.0, m_tree->m_bbox.Diagonal().Length());
    ON_SimpleArray<ON_CMX_EVENT> found;
    CollectLine(line, tolerance, found);
    std::vector<ON_CMX_EVENT> list(found.Array(), found.Array() + found.Count());
    std::sort(list.begin(), list.end(), [](const ON_CMX_EVENT& a, const ON_CMX_EVENT& b) {
        if (a.m_a[0] != b.m_a[0]) return a.m_a[0] < b.m_a[0];
        return a.m_M[0].m_face_index < b.m_M[0].m_face_index;
    });
    // One event per crossing: overlaps unite, points inside an overlap or at one place go.
    const double dt = tolerance / line.Length();
    std::vector<ON_CMX_EVENT> merged;
    for (const ON_CMX_EVENT& e : list) {
        if (!merged.empty()) {
            ON_CMX_EVENT& last = merged.back();
            const double last_end = last.m_type == ON_CMX_EVENT::cmx_overlap ? last.m_a[1] : last.m_a[0];
            if (e.m_a[0] <= last_end + dt) {
                const double e_end = e.m_type == ON_CMX_EVENT::cmx_overlap ? e.m_a[1] : e.m_a[0];
                if (e_end > last_end + dt &&
                    (e.m_type == ON_CMX_EVENT::cmx_overlap || last.m_type == ON_CMX_EVENT::cmx_overlap)) {
                    if (last.m_type == ON_CMX_EVENT::cmx_point) last.m_type = ON_CMX_EVENT::cmx_overlap;
                    last.m_a[1] = e_end;
                    last.m_M[1] = e.m_type == ON_CMX_EVENT::cmx_overlap ? e.m_M[1] : e.m_M[0];
                    continue;
                }
                if (e_end <= last_end + dt) continue;
            }
        }
        merged.push_back(e);
    }
    for (const ON_CMX_EVENT& e : merged) events.Append(e);
    return static_cast<int>(merged.size());
}

void ON_MeshTreeNode::CollectLine(const ON_Line& line, double tolerance, ON_SimpleArray<ON_CMX_EVENT>& events) const {
    ON_BoundingBox box = m_bbox;
    box.Expand(ON_3dVector(tolerance, tolerance, tolerance));
    // Skip the box when the segment misses it (slabs).
    const ON_3dVector d = line.Direction();
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-300) {
            if (line.from[k] < box.m_min[k] || line.from[k] > box.m_max[k]) return;
            continue;
        }
        double a = (box.m_min[k] - line.from[k]) / d[k], b = (box.m_max[k] - line.from[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return;
    }
    if (m_fcount == 0) {
        for (const ON_MeshTreeNode* child : m_down)
            if (child) child->CollectLine(line, tolerance, events);
        return;
    }
    const ON_Mesh& mesh = *m_tree->m_mesh;
    const double length = line.Length();
    for (int k = 0; k < m_fcount; ++k) {
        Triangle tri;
        TriangleOf(mesh, m_fi[k], tri);
        const ON_3dVector e1 = tri.p[1] - tri.p[0], e2 = tri.p[2] - tri.p[0];
        const ON_3dVector n = ON_CrossProduct(e1, e2);
        const double nl = n.Length();
        if (!(nl > 0.0)) continue;
        const ON_3dVector un = n / nl;
        const double h0 = (line.from - tri.p[0]) * un, h1 = (line.to - tri.p[0]) * un;
        const bool in_plane = std::fabs(h0) <= tolerance && std::fabs(h1) <= tolerance;
        if (in_plane) {
            // Clip the segment by the three sides' half-planes in the face's plane.
            double a = 0.0, b = 1.0;
            bool empty = false;
            for (int s = 0; s < 3 && !empty; ++s) {
                const ON_3dPoint& p0 = tri.p[s];
                const ON_3dPoint& p1 = tri.p[(s + 1) % 3];
                ON_3dVector inward = ON_CrossProduct(un, p1 - p0);
                if (!inward.Unitize()) {
                    empty = true;
                    break;
                }
                // Exact clipping; a segment outside by no more than the tolerance still touches.
                const double f0 = (line.from - p0) * inward;
                const double f1 = (line.to - p0) * inward;
                if (f0 < -tolerance && f1 < -tolerance)
                    empty = true;
                else if (f0 < 0.0 && f1 > 0.0)
                    a = std::max(a, f0 / (f0 - f1));
                else if (f1 < 0.0 && f0 > 0.0)
                    b = std::min(b, f0 / (f0 - f1));
            }
            if (empty) continue;
            if (a > b) {
                if ((a - b) * length > tolerance) continue;
                a = b = 0.5 * (a + b);
            }
            ON_CMX_EVENT e;
            e.m_type = (b - a) * length > tolerance ? ON_CMX_EVENT::cmx_overlap : ON_CMX_EVENT::cmx_point;
            e.m_a[0] = a;
            e.m_a[1] = e.m_type == ON_CMX_EVENT::cmx_overlap ? b : a;
            for (int end = 0; end < 2; ++end) {
                double w[3];
                ClosestOnTriangle(line.PointAt(e.m_a[end]), tri.p[0], tri.p[1], tri.p[2], w);
                FillPoint(mesh, m_fi[k], tri, w, e.m_M[end]);
            }
            events.Append(e);
            continue;
        }
        if ((h0 > tolerance && h1 > tolerance) || (h0 < -tolerance && h1 < -tolerance)) continue;
        // Crossing the plane: the crossing point, then whether it lies in the face (within tolerance).
        const double denom = h0 - h1;
        if (!(std::fabs(denom) > 0.0)) continue;
        const double t = std::clamp(h0 / denom, 0.0, 1.0);
        const ON_3dPoint x = line.PointAt(t);
        // Beyond the face's box by more than the tolerance (twice, against rounding) it is farther
        // than the tolerance from the face: no event, and no closest-point test.
        bool beyond = false;
        for (int a = 0; a < 3 && !beyond; ++a)
            beyond = x[a] < std::min({tri.p[0][a], tri.p[1][a], tri.p[2][a]}) - 2.0 * tolerance ||
                     x[a] > std::max({tri.p[0][a], tri.p[1][a], tri.p[2][a]}) + 2.0 * tolerance;
        if (beyond) continue;
        double w[3];
        ClosestOnTriangle(x, tri.p[0], tri.p[1], tri.p[2], w);
        const ON_3dPoint y(tri.p[0] * w[0] + tri.p[1] * w[1] + tri.p[2] * w[2]);
        if (x.DistanceTo(y) > tolerance) continue;
        ON_CMX_EVENT e;
        e.m_type = ON_CMX_EVENT::cmx_point;
        e.m_a[0] = e.m_a[1] = t;
        FillPoint(mesh, m_fi[k], tri, w, e.m_M[0]);
        e.m_M[1] = e.m_M[0];
        events.Append(e);
    }
}
