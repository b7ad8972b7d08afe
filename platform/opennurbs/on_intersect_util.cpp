// Seed triangulations, the triangle box tree, the triangle–triangle cut, segment chaining and the
// dense solver that the intersections share.
#include "platform/opennurbs/on_intersect_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_surface.h"

namespace on_intersect {

namespace {

// Span ends and interior samples of one direction, inside the sub-domain.
bool GridLine(const ON_Surface& surface, int dir, const ON_Interval& d, std::vector<double>& out) {
    const int n = surface.SpanCount(dir);
    if (n < 1 || n > 100000) return false;
    std::vector<double> sv(static_cast<size_t>(n) + 1);
    if (!surface.GetSpanVector(dir, sv.data())) return false;
    const int per = surface.Degree(dir) <= 1 ? 1 : kSeedSamplesPerSpan;
    out.assign(1, d[0]);
    for (int i = 0; i < n; ++i) {
        const double a = std::max(sv[static_cast<size_t>(i)], d[0]);
        const double b = std::min(sv[static_cast<size_t>(i) + 1], d[1]);
        if (!(b > a)) continue;
        for (int k = 1; k <= per; ++k) {
            const double x = k == per ? b : a + (b - a) * k / per;
            if (x > out.back()) out.push_back(x);
        }
    }
    if (out.back() < d[1]) out.push_back(d[1]);
    if (out.size() > static_cast<size_t>(kSeedMaxSamples)) {
        std::vector<double> thin;
        const size_t m = out.size() - 1;
        for (int k = 0; k < kSeedMaxSamples; ++k)
            thin.push_back(out[m * static_cast<size_t>(k) / static_cast<size_t>(kSeedMaxSamples - 1)]);
        out.swap(thin);
    }
    return out.size() >= 2;
}

double Angle(const ON_3dVector& a, const ON_3dVector& b) {
    if (a.IsZero() || b.IsZero()) return 0.0;
    return std::atan2(ON_CrossProduct(a, b).Length(), a * b);
}

bool EvaluateGrid(const ON_Surface& surface, const std::vector<double>& us, const std::vector<double>& vs,
                  std::vector<ON_3dPoint>& p, std::vector<ON_3dVector>& n) {
    p.resize(us.size() * vs.size());
    n.resize(p.size());
    size_t k = 0;
    for (double u : us)
        for (double v : vs) {
            ON_3dVector normal;
            if (!surface.EvNormal(u, v, p[k], normal)) {
                // A pole or a crease: the point is still good, the normal takes no part in refining.
                p[k] = surface.PointAt(u, v);
                normal = ON_3dVector::ZeroVector;
            }
            if (!p[k].IsValid()) return false;
            n[k++] = normal;
        }
    return true;
}

// Splits the intervals of one grid direction across which the normals turn by more than kSeedTurn.
void Refine(std::vector<double>& line, const std::vector<ON_3dVector>& n, size_t other_count, bool first_dir) {
    std::vector<double> out(1, line[0]);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        double turn = 0.0;
        for (size_t j = 0; j < other_count; ++j) {
            const size_t a = first_dir ? i * other_count + j : j * line.size() + i;
            const size_t b = first_dir ? a + other_count : a + 1;
            turn = std::max(turn, Angle(n[a], n[b]));
        }
        const int pieces = std::min(8, std::max(1, static_cast<int>(std::ceil(turn / kSeedTurn))));
        for (int k = 1; k <= pieces; ++k)
            out.push_back(k == pieces ? line[i + 1] : line[i] + (line[i + 1] - line[i]) * k / pieces);
    }
    if (out.size() <= static_cast<size_t>(kSeedMaxSamples)) line.swap(out);
}

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    size_t operator()(const CellKey& k) const {
        return static_cast<size_t>(k.x * 73856093LL) ^ static_cast<size_t>(k.y * 19349663LL) ^
               static_cast<size_t>(k.z * 83492791LL);
    }
};

}  // namespace

bool TriangulateSurface(const ON_Surface& surface, const ON_Interval& s_domain, const ON_Interval& t_domain,
                        SeedMesh& out) {
    out = SeedMesh();
    if (!s_domain.IsIncreasing() || !t_domain.IsIncreasing()) return false;
    std::vector<double> us, vs;
    if (!GridLine(surface, 0, s_domain, us) || !GridLine(surface, 1, t_domain, vs)) return false;
    std::vector<ON_3dPoint> p;
    std::vector<ON_3dVector> n;
    if (!EvaluateGrid(surface, us, vs, p, n)) return false;
    std::vector<double> us2 = us, vs2 = vs;
    Refine(us2, n, vs.size(), true);
    Refine(vs2, n, us.size(), false);
    if (us2.size() != us.size() || vs2.size() != vs.size()) {
        us.swap(us2);
        vs.swap(vs2);
        if (!EvaluateGrid(surface, us, vs, p, n)) return false;
    }
    out.p = p;
    out.uv.reserve(p.size());
    for (double u : us)
        for (double v : vs) out.uv.emplace_back(u, v);
    const int nv = static_cast<int>(vs.size());
    for (int i = 0; i + 1 < static_cast<int>(us.size()); ++i)
        for (int j = 0; j + 1 < nv; ++j) {
            const int a = i * nv + j, b = a + nv, c = b + 1, d = a + 1;
            out.tri.push_back({a, b, c});
            out.tri.push_back({a, c, d});
        }
    return true;
}

bool SurfacePatch::Set(const ON_Surface& s, const ON_Interval* s_domain, const ON_Interval* t_domain) {
    surface = &s;
    const ON_Interval* given[2] = {s_domain, t_domain};
    for (int dir = 0; dir < 2; ++dir) {
        const ON_Interval whole = s.Domain(dir);
        domain[dir] = given[dir] ? *given[dir] : whole;
        if (!domain[dir].IsIncreasing() || !whole.IsIncreasing()) return false;
        closed[dir] = domain[dir] == whole && s.IsClosed(dir);
    }
    return true;
}

double SurfacePatch::Wrap(int dir, double x) const {
    if (!closed[dir] || domain[dir].Includes(x)) return x;
    const double period = domain[dir].Length();
    double y = x - period * std::floor((x - domain[dir][0]) / period);
    if (y > domain[dir][1]) y = domain[dir][1];
    return y;
}

bool SurfacePatch::Inside(int dir, double x, double margin) const {
    return closed[dir] || (x >= domain[dir][0] - margin && x <= domain[dir][1] + margin);
}

double SurfacePatch::Clamp(int dir, double x) const {
    return closed[dir] ? x : std::clamp(x, domain[dir][0], domain[dir][1]);
}

bool SurfacePatch::Ev1(double s, double t, ON_3dPoint& p, ON_3dVector& ds, ON_3dVector& dt) const {
    return surface->Ev1Der(Wrap(0, s), Wrap(1, t), p, ds, dt) && p.IsValid() && ds.IsValid() && dt.IsValid();
}

bool SurfacePatch::Ev2(double s, double t, ON_3dPoint& p, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss,
                       ON_3dVector& dst, ON_3dVector& dtt) const {
    return surface->Ev2Der(Wrap(0, s), Wrap(1, t), p, ds, dt, dss, dst, dtt) && p.IsValid() && ds.IsValid() &&
           dt.IsValid() && dss.IsValid() && dst.IsValid() && dtt.IsValid();
}

bool SeedMeshFromMesh(const ON_Mesh& mesh, SeedMesh& out) {
    out = SeedMesh();
    if (!mesh.HasSurfaceParameters()) return false;
    const int n = mesh.VertexCount();
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint p(mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z);
        if (!p.IsValid() || !mesh.m_S[i].IsValid()) return false;
        out.p.push_back(p);
        out.uv.push_back(mesh.m_S[i]);
    }
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        for (int k = 0; k < 4; ++k)
            if (face.vi[k] < 0 || face.vi[k] >= n) return false;
        out.tri.push_back({face.vi[0], face.vi[1], face.vi[2]});
        if (face.IsQuad()) out.tri.push_back({face.vi[0], face.vi[2], face.vi[3]});
    }
    return true;
}

ON_BoundingBox TriangleBox(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, double pad) {
    ON_BoundingBox box;
    box.m_min =
        ON_3dPoint(std::min({a.x, b.x, c.x}) - pad, std::min({a.y, b.y, c.y}) - pad, std::min({a.z, b.z, c.z}) - pad);
    box.m_max =
        ON_3dPoint(std::max({a.x, b.x, c.x}) + pad, std::max({a.y, b.y, c.y}) + pad, std::max({a.z, b.z, c.z}) + pad);
    return box;
}

namespace {
bool BoxesMeet(const ON_BoundingBox& a, const ON_BoundingBox& b) {
    return a.m_min.x <= b.m_max.x && b.m_min.x <= a.m_max.x && a.m_min.y <= b.m_max.y && b.m_min.y <= a.m_max.y &&
           a.m_min.z <= b.m_max.z && b.m_min.z <= a.m_max.z;
}
constexpr int kLeafSize = 4;
constexpr int kMaxTreeDepth = 64;
}  // namespace

void BoxTree::Build(const std::vector<ON_BoundingBox>& boxes) {
    m_boxes = boxes;
    // Twice the centre along each axis, the key the halving sorts by, taken once per box.
    m_key.resize(3 * boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        for (int k = 0; k < 3; ++k) m_key[3 * i + size_t(k)] = boxes[i].m_min[k] + boxes[i].m_max[k];
    m_index.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) m_index[i] = static_cast<int>(i);
    m_nodes.clear();
    if (!boxes.empty()) BuildNode(0, static_cast<int>(boxes.size()), 0);
}

int BoxTree::BuildNode(int first, int count, int depth) {
    const int id = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    ON_BoundingBox box = m_boxes[static_cast<size_t>(m_index[static_cast<size_t>(first)])];
    for (int i = first + 1; i < first + count; ++i) {
        const ON_BoundingBox& b = m_boxes[static_cast<size_t>(m_index[static_cast<size_t>(i)])];
        for (int k = 0; k < 3; ++k) {
            box.m_min[k] = std::min(box.m_min[k], b.m_min[k]);
            box.m_max[k] = std::max(box.m_max[k], b.m_max[k]);
        }
    }
    m_nodes[static_cast<size_t>(id)].box = box;
    m_nodes[static_cast<size_t>(id)].first = first;
    m_nodes[static_cast<size_t>(id)].count = count;
    if (count <= kLeafSize || depth >= kMaxTreeDepth) return id;
    const ON_3dVector size = box.m_max - box.m_min;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const auto mid = m_index.begin() + first + count / 2;
    const double* key = m_key.data() + axis;
    std::nth_element(m_index.begin() + first, mid, m_index.begin() + first + count,
                     [key](int a, int b) { return key[3 * a] < key[3 * b]; });
    const int left = BuildNode(first, count / 2, depth + 1);
    const int right = BuildNode(first + count / 2, count - count / 2, depth + 1);
    m_nodes[static_cast<size_t>(id)].left = left;
    m_nodes[static_cast<size_t>(id)].right = right;
    return id;
}

void BoxTree::Query(const ON_BoundingBox& box, std::vector<int>& hits) const {
    if (m_nodes.empty()) return;
    int stack[2 * kMaxTreeDepth + 4];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_nodes[static_cast<size_t>(stack[--top])];
        if (!BoxesMeet(node.box, box)) continue;
        if (node.left < 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const int k = m_index[static_cast<size_t>(i)];
                if (BoxesMeet(m_boxes[static_cast<size_t>(k)], box)) hits.push_back(k);
            }
        } else {
            stack[top++] = node.left;
            stack[top++] = node.right;
        }
    }
}

bool Barycentric(const ON_3dPoint t[3], const ON_3dPoint& p, double w[3]) {
    const ON_3dVector e1 = t[1] - t[0], e2 = t[2] - t[0], r = p - t[0];
    const double a = e1 * e1, b = e1 * e2, c = e2 * e2, d = r * e1, e = r * e2;
    const double det = a * c - b * b;
    if (!(det > ON_EPSILON * a * c) || !std::isfinite(det)) return false;
    w[1] = (c * d - b * e) / det;
    w[2] = (a * e - b * d) / det;
    w[0] = 1.0 - w[1] - w[2];
    return true;
}

namespace {

// The stretch of triangle t in the plane where the signed distances d vanish: 0 points (apart), 1
// (a touching corner) or 2.
int CutByPlane(const ON_3dPoint t[3], const double d[3], ON_3dPoint out[2]) {
    int n = 0;
    for (int i = 0; i < 3 && n < 2; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] == 0.0) out[n++] = t[i];  // snapped to the plane
        if (n < 2 && d[i] * d[j] < 0.0) out[n++] = t[i] + (t[j] - t[i]) * (d[i] / (d[i] - d[j]));
    }
    return n;
}

// Sutherland–Hodgman: the part of poly on the left of each edge of the counter-clockwise triangle c
// (about the normal n).
void ClipByTriangle(std::vector<ON_3dPoint>& poly, const ON_3dPoint c[3], const ON_3dVector& n) {
    for (int e = 0; e < 3 && !poly.empty(); ++e) {
        const ON_3dPoint& p0 = c[e];
        const ON_3dVector edge = c[(e + 1) % 3] - p0;
        const ON_3dVector inward = ON_CrossProduct(n, edge);
        std::vector<ON_3dPoint> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const ON_3dPoint& a = poly[i];
            const ON_3dPoint& b = poly[(i + 1) % poly.size()];
            const double da = (a - p0) * inward, db = (b - p0) * inward;
            if (da >= 0.0) out.push_back(a);
            if ((da >= 0.0) != (db >= 0.0)) out.push_back(a + (b - a) * (da / (da - db)));
        }
        poly.swap(out);
    }
}

double PolygonArea(const std::vector<ON_3dPoint>& poly, const ON_3dVector& n) {
    ON_3dVector sum;
    for (size_t i = 1; i + 1 < poly.size(); ++i) sum += ON_CrossProduct(poly[i] - poly[0], poly[i + 1] - poly[0]);
    return 0.5 * (sum * n);
}

}  // namespace

int IntersectTriangles(const ON_3dPoint a[3], const ON_3dPoint b[3], double tolerance, ON_3dPoint seg[2],
                       std::vector<ON_3dPoint>* overlap) {
    ON_3dVector na = ON_CrossProduct(a[1] - a[0], a[2] - a[0]);
    ON_3dVector nb = ON_CrossProduct(b[1] - b[0], b[2] - b[0]);
    if (!na.Unitize() || !nb.Unitize()) return 0;
    double da[3], db[3];
    int sa = 0, sb = 0, za = 0, zb = 0;
    for (int i = 0; i < 3; ++i) {
        da[i] = (a[i] - b[0]) * nb;
        db[i] = (b[i] - a[0]) * na;
        if (!std::isfinite(da[i]) || !std::isfinite(db[i])) return 0;
        if (std::fabs(da[i]) <= tolerance) da[i] = 0.0;
        if (std::fabs(db[i]) <= tolerance) db[i] = 0.0;
        sa += da[i] > 0.0 ? 1 : (da[i] < 0.0 ? -1 : 0);
        sb += db[i] > 0.0 ? 1 : (db[i] < 0.0 ? -1 : 0);
        za += da[i] == 0.0;
        zb += db[i] == 0.0;
    }
    if (sa == 3 || sa == -3 || sb == 3 || sb == -3) return 0;
    if (za == 3 || zb == 3) {
        if (!overlap) return 0;
        std::vector<ON_3dPoint> poly(a, a + 3);
        ON_3dPoint c[3] = {b[0], b[1], b[2]};
        if (na * nb < 0.0) std::swap(c[1], c[2]);
        ClipByTriangle(poly, c, na);
        if (poly.size() < 3 || !(PolygonArea(poly, na) > tolerance * tolerance)) return 0;
        overlap->swap(poly);
        return 2;
    }
    ON_3dPoint pa[2], pb[2];
    const int ka = CutByPlane(a, da, pa), kb = CutByPlane(b, db, pb);
    if (ka == 0 || kb == 0) return 0;
    if (ka == 1) pa[1] = pa[0];
    if (kb == 1) pb[1] = pb[0];
    ON_3dVector dir = ON_CrossProduct(na, nb);
    if (!dir.Unitize()) {
        dir = pa[1] - pa[0];
        if (!dir.Unitize()) {
            dir = pb[1] - pb[0];
            if (!dir.Unitize()) {
                if (pa[0].DistanceTo(pb[0]) > tolerance) return 0;
                seg[0] = seg[1] = pa[0];
                return 1;
            }
        }
    }
    double ta0 = ON_3dVector(pa[0]) * dir, ta1 = ON_3dVector(pa[1]) * dir;
    double tb0 = ON_3dVector(pb[0]) * dir, tb1 = ON_3dVector(pb[1]) * dir;
    if (ta0 > ta1) {
        std::swap(ta0, ta1);
        std::swap(pa[0], pa[1]);
    }
    if (tb0 > tb1) std::swap(tb0, tb1);
    const double lo = std::max(ta0, tb0), hi = std::min(ta1, tb1);
    if (lo > hi + tolerance) return 0;
    const double span = ta1 - ta0;
    const auto at = [&](double t) {
        if (!(span > 0.0)) return pa[0];
        return pa[0] + (pa[1] - pa[0]) * std::clamp((t - ta0) / span, 0.0, 1.0);
    };
    seg[0] = at(lo);
    seg[1] = at(std::max(lo, hi));
    return 1;
}

int WeldPoints(const std::vector<ON_3dPoint>& points, double tolerance, std::vector<int>& node_of,
               std::vector<int>& node_point) {
    const double cell = std::max(tolerance, ON_ZERO_TOLERANCE);
    std::unordered_map<CellKey, std::vector<int>, CellHash> grid;
    node_of.assign(points.size(), -1);
    node_point.clear();
    const auto key = [&](const ON_3dPoint& p) {
        return CellKey{static_cast<int64_t>(std::floor(p.x / cell)), static_cast<int64_t>(std::floor(p.y / cell)),
                       static_cast<int64_t>(std::floor(p.z / cell))};
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const ON_3dPoint& p = points[i];
        if (!p.IsValid()) continue;
        const CellKey k = key(p);
        int found = -1;
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    const auto it = grid.find(CellKey{k.x + dx, k.y + dy, k.z + dz});
                    if (it == grid.end()) continue;
                    for (int node : it->second)
                        if (points[static_cast<size_t>(node_point[static_cast<size_t>(node)])].DistanceTo(p) <=
                            tolerance) {
                            found = node;
                            break;
                        }
                }
        if (found < 0) {
            found = static_cast<int>(node_point.size());
            node_point.push_back(static_cast<int>(i));
            grid[k].push_back(found);
        }
        node_of[i] = found;
    }
    return static_cast<int>(node_point.size());
}

void ChainSegments(const std::vector<ON_3dPoint>& ends, double tolerance, std::vector<std::vector<int>>& chains) {
    chains.clear();
    std::vector<int> node_of, node_end;  // node -> a representative end
    WeldPoints(ends, tolerance, node_of, node_end);
    // Edges between distinct nodes, each pair once.
    struct Edge {
        int n0, n1;
    };
    std::vector<Edge> edges;
    std::unordered_set<uint64_t> seen;
    for (size_t s = 0; s + 1 < ends.size(); s += 2) {
        const int n0 = node_of[s], n1 = node_of[s + 1];
        if (n0 < 0 || n1 < 0 || n0 == n1) continue;
        const uint64_t k = (static_cast<uint64_t>(std::min(n0, n1)) << 32) | static_cast<uint32_t>(std::max(n0, n1));
        if (seen.insert(k).second) edges.push_back({n0, n1});
    }
    std::vector<std::vector<int>> adj(node_end.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        adj[static_cast<size_t>(edges[e].n0)].push_back(static_cast<int>(e));
        adj[static_cast<size_t>(edges[e].n1)].push_back(static_cast<int>(e));
    }
    std::vector<char> used(edges.size(), 0);
    const auto walk = [&](int start, int first_edge) {
        std::vector<int> chain(1, node_end[static_cast<size_t>(start)]);
        int node = start, e = first_edge;
        while (e >= 0) {
            used[static_cast<size_t>(e)] = 1;
            node = edges[static_cast<size_t>(e)].n0 == node ? edges[static_cast<size_t>(e)].n1
                                                            : edges[static_cast<size_t>(e)].n0;
            chain.push_back(node_end[static_cast<size_t>(node)]);
            e = -1;
            if (adj[static_cast<size_t>(node)].size() == 2)
                for (int next : adj[static_cast<size_t>(node)])
                    if (!used[static_cast<size_t>(next)]) e = next;
        }
        chains.push_back(std::move(chain));
    };
    for (size_t n = 0; n < adj.size(); ++n)
        if (adj[n].size() != 2)
            for (int e : adj[n])
                if (!used[static_cast<size_t>(e)]) walk(static_cast<int>(n), e);
    for (size_t e = 0; e < edges.size(); ++e)
        if (!used[e]) walk(edges[e].n0, static_cast<int>(e));
}

bool SolveLinear(int n, double* a, double* b) {
    double scale = 0.0;
    for (int i = 0; i < n * n; ++i) scale = std::max(scale, std::fabs(a[i]));
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    const double tiny = scale * 1e-14;  // rounding of the entries, a little above the machine epsilon
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
        if (!(std::fabs(a[piv * n + c]) > tiny)) return false;
        if (piv != c) {
            for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[piv * n + k]);
            std::swap(b[c], b[piv]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k) s -= a[r * n + k] * b[k];
        b[r] = s / a[r * n + r];
    }
    return true;
}

}  // namespace on_intersect

namespace on_intersect {

namespace {

thread_local SeedCache* t_seed_cache = nullptr;

std::shared_ptr<const SeedEntry> BuildSeeds(const ON_Surface& surface, const ON_Interval& s_domain,
                                            const ON_Interval& t_domain) {
    auto e = std::make_shared<SeedEntry>();
    e->surface = &surface;
    e->domain[0] = s_domain;
    e->domain[1] = t_domain;
    e->ok = TriangulateSurface(surface, s_domain, t_domain, e->mesh);
    if (!e->ok) return e;
    e->normal.resize(e->mesh.tri.size());
    e->normal_ok.resize(e->mesh.tri.size());
    for (size_t k = 0; k < e->mesh.tri.size(); ++k) {
        const auto& tri = e->mesh.tri[k];
        const ON_3dPoint& a = e->mesh.p[static_cast<size_t>(tri[0])];
        ON_3dVector n =
            ON_CrossProduct(e->mesh.p[static_cast<size_t>(tri[1])] - a, e->mesh.p[static_cast<size_t>(tri[2])] - a);
        e->normal_ok[k] = n.Unitize() ? 1 : 0;
        e->normal[k] = n;
    }
    return e;
}

}  // namespace

std::shared_ptr<const SeedEntry> Seeds(const ON_Surface& surface, const ON_Interval& s_domain,
                                       const ON_Interval& t_domain) {
    SeedCache* cache = t_seed_cache;
    if (cache) {
        for (const auto& e : cache->entries)
            if (e->surface == &surface && e->domain[0][0] == s_domain[0] && e->domain[0][1] == s_domain[1] &&
                e->domain[1][0] == t_domain[0] && e->domain[1][1] == t_domain[1])
                return e->ok ? e : nullptr;
    }
    std::shared_ptr<const SeedEntry> e = BuildSeeds(surface, s_domain, t_domain);
    if (cache) {
        if (cache->entries.size() < SeedCache::kCapacity) {
            cache->entries.push_back(e);
        } else {
            cache->entries[cache->next] = e;
            cache->next = (cache->next + 1) % SeedCache::kCapacity;
        }
    }
    return e->ok ? e : nullptr;
}

}  // namespace on_intersect

ON_IntersectionCacheScope::ON_IntersectionCacheScope()
    : m_cache(std::make_unique<on_intersect::SeedCache>()), m_outer(on_intersect::t_seed_cache) {
    on_intersect::t_seed_cache = m_cache.get();
}

ON_IntersectionCacheScope::~ON_IntersectionCacheScope() { on_intersect::t_seed_cache = m_outer; }

on_intersect::SeedCache* ON_IntersectionCacheScope::Current() { return on_intersect::t_seed_cache; }
