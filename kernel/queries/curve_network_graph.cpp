// KAM_CurveNetworkGraph: splitting, node merging, pruning, the chordless cycle search and the hole
// choice.
#include "kernel/queries/curve_network_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "kernel/base/bounding_box.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/queries/closest_points_between_curves.h"

namespace {

constexpr double kSplitTolerance = 1.0 / 8388608.0;  // 2^-23

double PointDistance(const KAM_Point3d& a, const KAM_Point3d& b) { return std::sqrt((a - b).SquaredLength()); }

// Boxes grown by the tolerance that do not meet cannot hold a crossing within it. A box that cannot
// be given never excludes.
bool BoxesMayMeet(const KAM_BoundingBox& a, bool aOk, const KAM_BoundingBox& b, bool bOk, double t) {
    if (!aOk || !bOk || a.IsEmpty() || b.IsEmpty()) return true;
    return !(a.m_min.x - t > b.m_max.x || b.m_min.x - t > a.m_max.x || a.m_min.y - t > b.m_max.y ||
             b.m_min.y - t > a.m_max.y || a.m_min.z - t > b.m_max.z || b.m_min.z - t > a.m_max.z);
}

// Appends with doubling growth: the arrays' own step is fixed, which would make long lists quadratic.
template <class T>
void AppendGrowing(KAM_ObjectArray<T>& list, const T& value) {
    if (list.GetCount() == list.GetCapacity()) list.Reserve(std::max(16, 2 * list.GetCount()));
    list.Append(value);
}

void RemoveFirst(KAM_Array<KAM_CurveNetworkEdge*>& list, const KAM_CurveNetworkEdge* edge) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == edge) {
            list.Remove(i);
            return;
        }
}

// Cells of the tolerance's size, so that the nodes within the tolerance of a point lie in the 27
// cells around it.
struct NodeGrid {
    double cell;
    std::unordered_map<std::uint64_t, std::vector<KAM_CurveNetworkNode*>> cells;

    static std::int64_t Index(double v, double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }
    static std::uint64_t Key(std::int64_t i, std::int64_t j, std::int64_t k) {
        const auto h = [](std::int64_t v) { return static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull; };
        return h(i) ^ (h(j) >> 1) ^ (h(k) << 1) ^ (static_cast<std::uint64_t>(k) * 0xC2B2AE3D27D4EB4Full);
    }
};

}  // namespace

bool KAM_CurveNetworkNode::IsAdjacentTo(const KAM_CurveNetworkNode* other) const {
    for (int i = 0; i < m_edges.GetCount(); ++i)
        if (m_edges[i]->OtherEnd(this) == other) return true;
    return false;
}

double KAM_CurveNetworkCycle::Perimeter() {
    if (m_perimeter == 0.0)
        for (int i = 0; i < m_edges.GetCount(); ++i) m_perimeter += m_edges[i]->m_length;
    return m_perimeter;
}

KAM_CurveNetworkNode* KAM_CurveNetworkGraph::AddNode(const KAM_Point3d& point) {
    m_nodes.emplace_back();
    KAM_CurveNetworkNode& node = m_nodes.back();
    node.m_position = point;
    node.m_self = std::prev(m_nodes.end());
    node.m_serial = m_nextSerial++;
    return &node;
}

KAM_CurveNetworkEdge* KAM_CurveNetworkGraph::AddEdge(KAM_CurveNetworkNode* start, KAM_CurveNetworkNode* end) {
    if (!start || !end) return nullptr;
    m_edges.emplace_back();
    KAM_CurveNetworkEdge& edge = m_edges.back();
    edge.m_self = std::prev(m_edges.end());
    edge.m_start = start;
    edge.m_end = end;
    start->m_edges.Append(&edge);
    end->m_edges.Append(&edge);
    return &edge;
}

void KAM_CurveNetworkGraph::RemoveEdge(KAM_CurveNetworkEdge* edge) {
    if (!edge) return;
    RemoveFirst(edge->m_start->m_edges, edge);
    RemoveFirst(edge->m_end->m_edges, edge);
    edge->m_curve = KAM_Curve3d_ptr();
    m_edges.erase(edge->m_self);
}

void KAM_CurveNetworkGraph::PruneDanglingEdges() {
    // The degree-1 nodes by list rank; the first is always the one the list walk would find.
    std::set<std::pair<long long, KAM_CurveNetworkNode*>> leaves;
    for (KAM_CurveNetworkNode& n : m_nodes)
        if (n.Degree() == 1) leaves.insert({n.m_serial, &n});
    while (!leaves.empty()) {
        KAM_CurveNetworkNode* leaf = leaves.begin()->second;
        leaves.erase(leaves.begin());
        KAM_CurveNetworkEdge* edge = leaf->m_edges[0];
        KAM_CurveNetworkNode* other = edge->OtherEnd(leaf);
        const int before = other->Degree();
        RemoveEdge(edge);
        if (other != leaf) {
            if (before == 1) leaves.erase({other->m_serial, other});
            if (other->Degree() == 1) leaves.insert({other->m_serial, other});
        }
        if (leaf->Degree() == 0) m_nodes.erase(leaf->m_self);
    }
}

bool SplitCurvesAtIntersections(KAM_ObjectArray<KAM_Curve3d_ptr>& curves, double tolerance) {
    const double t = tolerance;
    const int n = curves.GetCount();
    std::vector<KAM_BoundingBox> boxes(static_cast<std::size_t>(n));
    std::vector<char> boxOk(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) boxOk[i] = curves[i] && curves[i]->GetBoundingBox(boxes[i]);

    KAM_ObjectArray<KAM_Curve3d_ptr> out;
    bool ok = true;
    KAM_Array<double> distances, params;
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < n; ++i) {
        const KAM_Curve3d_ptr& c = curves[i];
        if (!c) {
            AppendGrowing(out, c);
            continue;
        }
        const KAM_Point3d s = c->PointAtStart(), e = c->PointAtEnd();
        std::vector<double> kept;
        for (int j = 0; j < n; ++j) {
            if (j == i || !curves[j] || !BoxesMayMeet(boxes[i], boxOk[i], boxes[j], boxOk[j], t)) continue;
            const int count = IntersectCurves3d(c, curves[j], distances, &points, nullptr, &params, nullptr);
            for (int k = 0; k < count; ++k) {
                if (!(distances[k] <= t)) continue;
                if (!(PointDistance(points[k], s) > t) || !(PointDistance(points[k], e) > t)) continue;
                kept.push_back(params[k]);
            }
        }
        std::sort(kept.begin(), kept.end());
        // Crossings closer than twice the tolerance along the curve are one. Measured by arc length,
        // not in parameter units: a curve's domain says nothing of its size, and a long curve on
        // [0, 1] would otherwise lose true crossings.
        std::vector<double> cuts;
        for (double p : kept) {
            if (!cuts.empty()) {
                const KAM_Interval between(cuts.back(), p);
                if (p - cuts.back() <= 0.0 || CurveLength3d(c, &between) < 2.0 * t) continue;
            }
            cuts.push_back(p);
        }

        KAM_Curve3d_ptr current = c;
        for (double p : cuts) {
            KAM_Curve3d_ptr left(current->Duplicate()), right(current->Duplicate());
            if (left && right && current->Split(p, left.Get(), right.Get(), kSplitTolerance)) {
                AppendGrowing(out, left);
                current = right;
            } else {
                ok = false;
            }
        }
        AppendGrowing(out, current);
    }
    curves = out;
    return ok;
}

bool BuildCurveNetworkGraph(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, KAM_CurveNetworkGraph& graph,
                            double tolerance) {
    const double t = tolerance;
    NodeGrid grid{t > 0.0 && std::isfinite(t) ? t : 0.0, {}};
    // With no usable cell size every node is a candidate.
    std::vector<KAM_CurveNetworkNode*> all;
    const auto match = [&](const KAM_Point3d& p) -> KAM_CurveNetworkNode* {
        KAM_CurveNetworkNode* best = nullptr;
        const auto consider = [&](KAM_CurveNetworkNode* node) {
            if (PointDistance(node->m_position, p) <= t && (!best || node->m_serial > best->m_serial)) best = node;
        };
        const bool cellsUsable = grid.cell > 0.0 && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                                 std::abs(p.x / grid.cell) < 1e15 && std::abs(p.y / grid.cell) < 1e15 &&
                                 std::abs(p.z / grid.cell) < 1e15;
        if (cellsUsable) {
            const std::int64_t i = NodeGrid::Index(p.x, grid.cell), j = NodeGrid::Index(p.y, grid.cell),
                               k = NodeGrid::Index(p.z, grid.cell);
            for (std::int64_t a = i - 1; a <= i + 1; ++a)
                for (std::int64_t b = j - 1; b <= j + 1; ++b)
                    for (std::int64_t c = k - 1; c <= k + 1; ++c) {
                        const auto it = grid.cells.find(NodeGrid::Key(a, b, c));
                        if (it == grid.cells.end()) continue;
                        for (KAM_CurveNetworkNode* node : it->second)
                            if (NodeGrid::Index(node->m_position.x, grid.cell) == a &&
                                NodeGrid::Index(node->m_position.y, grid.cell) == b &&
                                NodeGrid::Index(node->m_position.z, grid.cell) == c)
                                consider(node);
                    }
        }
        // Nodes outside the cells (unusable positions) are always checked.
        for (KAM_CurveNetworkNode* node : all) consider(node);
        if (best) return best;
        KAM_CurveNetworkNode* node = graph.AddNode(p);
        const KAM_Point3d& q = node->m_position;
        const bool cellOk = grid.cell > 0.0 && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                            std::abs(q.x / grid.cell) < 1e15 && std::abs(q.y / grid.cell) < 1e15 &&
                            std::abs(q.z / grid.cell) < 1e15;
        if (cellOk)
            grid.cells[NodeGrid::Key(NodeGrid::Index(q.x, grid.cell), NodeGrid::Index(q.y, grid.cell),
                                     NodeGrid::Index(q.z, grid.cell))]
                .push_back(node);
        else
            all.push_back(node);
        return node;
    };
    for (int i = 0; i < curves.GetCount(); ++i) {
        const KAM_Curve3d_ptr& curve = curves[i];
        if (!curve) return false;
        KAM_CurveNetworkNode* start = match(curve->PointAtStart());
        KAM_CurveNetworkNode* end = match(curve->PointAtEnd());
        KAM_CurveNetworkEdge* edge = graph.AddEdge(start, end);
        if (!edge) return false;
        edge->m_usageCount = 0;
        edge->m_curve = curve;
        edge->m_length = CurveLength3d(curve);
    }
    return true;
}

KAM_CurveNetworkHole CollectCycleEdges(const KAM_Array<const KAM_CurveNetworkNode*>& path) {
    KAM_CurveNetworkHole edges;
    const int k = path.GetCount();
    const auto between = [](const KAM_CurveNetworkNode* from, const KAM_CurveNetworkNode* to) {
        for (int i = 0; i < from->m_edges.GetCount(); ++i) {
            KAM_CurveNetworkEdge* e = from->m_edges[i];
            if (e->m_start == to || e->m_end == to) return e;
        }
        return static_cast<KAM_CurveNetworkEdge*>(nullptr);
    };
    if (k < 2) return edges;
    for (int i = 1; i < k; ++i) edges.Append(between(path[i - 1], path[i]));
    edges.Append(between(path[0], path[k - 1]));
    return edges;
}

KAM_ObjectArray<KAM_CurveNetworkHole> FindCurveNetworkCycles(const std::list<KAM_CurveNetworkNode>& nodes,
                                                             int maximalSize) {
    KAM_ObjectArray<KAM_CurveNetworkHole> result;
    if (maximalSize < 3) return result;

    // Nodes by list rank, each with its neighbours' ranks ascending: the visiting order of a scan of
    // the node list, without the scan.
    std::vector<const KAM_CurveNetworkNode*> order;
    std::unordered_map<const KAM_CurveNetworkNode*, int> rank;
    for (const KAM_CurveNetworkNode& n : nodes) {
        rank[&n] = static_cast<int>(order.size());
        order.push_back(&n);
    }
    const int count = static_cast<int>(order.size());
    std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const KAM_CurveNetworkNode* n = order[i];
        for (int e = 0; e < n->m_edges.GetCount(); ++e) {
            const auto it = rank.find(n->m_edges[e]->OtherEnd(n));
            if (it != rank.end()) neighbours[i].push_back(it->second);
        }
        std::sort(neighbours[i].begin(), neighbours[i].end());
        neighbours[i].erase(std::unique(neighbours[i].begin(), neighbours[i].end()), neighbours[i].end());
    }
    const auto adjacent = [&](int a, int b) {
        const std::vector<int>& list = neighbours[a];
        return std::binary_search(list.begin(), list.end(), b);
    };

    // Paths as a tree of entries: node, parent entry, node count.
    struct Entry {
        int node;
        int parent;
        int size;
    };
    std::vector<Entry> pool;
    KAM_Array<const KAM_CurveNetworkNode*> path;
    const auto emit = [&](int last) {
        std::vector<int> reversed;
        for (int at = last; at >= 0; at = pool[at].parent) reversed.push_back(pool[at].node);
        path.SetCount(0);
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) path.Append(order[*it]);
        AppendGrowing(result, CollectCycleEdges(path));
    };

    // Steps from c over nodes after the anchor, up to the size limit: a path whose end is farther
    // from c than its remaining nodes allow can never close, so it is not grown. This changes no
    // result, only the work.
    std::vector<int> distance(static_cast<std::size_t>(count), 0), stamp(static_cast<std::size_t>(count), -1);
    std::vector<int> frontier;
    int run = 0;
    const auto measureFrom = [&](int a, int c) {
        ++run;
        frontier.assign(1, c);
        stamp[c] = run;
        distance[c] = 0;
        for (std::size_t i = 0; i < frontier.size(); ++i) {
            const int v = frontier[i];
            if (distance[v] >= maximalSize) continue;
            for (int w : neighbours[v])
                if (w > a && stamp[w] != run) {
                    stamp[w] = run;
                    distance[w] = distance[v] + 1;
                    frontier.push_back(w);
                }
        }
    };
    // Fewest steps still needed from x back to c, beyond reach when unmeasured.
    const auto stepsToClose = [&](int x) { return stamp[x] == run ? distance[x] : maximalSize + 1; };

    for (int a = 0; a < count; ++a) {
        for (int c : neighbours[a]) {
            if (c <= a) continue;
            measureFrom(a, c);
            pool.clear();
            for (int d : neighbours[a]) {
                if (d <= c) continue;
                pool.push_back({c, -1, 1});
                pool.push_back({a, static_cast<int>(pool.size()) - 1, 2});
                pool.push_back({d, static_cast<int>(pool.size()) - 1, 3});
                if (adjacent(c, d)) {
                    emit(static_cast<int>(pool.size()) - 1);
                    pool.resize(pool.size() - 3);
                }
            }
            // The queue is the pool itself from its front; every entry of size 3 or more is a path end.
            for (std::size_t front = 0; front < pool.size(); ++front) {
                const Entry p = pool[front];
                if (p.size < 3) continue;
                if (p.size >= maximalSize) continue;
                const int last = p.node;
                for (int x : neighbours[last]) {
                    if (x <= a) continue;
                    bool skip = false;
                    for (int at = static_cast<int>(front); at >= 0 && !skip; at = pool[at].parent) {
                        const int q = pool[at].node;
                        if (q == x) skip = true;
                        // Interior nodes (the anchor included) may not touch x: no chords.
                        else if (at != static_cast<int>(front) && pool[at].parent >= 0 && adjacent(q, x))
                            skip = true;
                    }
                    if (skip) continue;
                    if (adjacent(x, c)) {
                        pool.push_back({x, static_cast<int>(front), p.size + 1});
                        emit(static_cast<int>(pool.size()) - 1);
                        pool.pop_back();
                        continue;
                    }
                    // The new path has p.size + 1 nodes; closing needs stepsToClose(x) - 1 more.
                    if (p.size + 1 + stepsToClose(x) - 1 > maximalSize) continue;
                    pool.push_back({x, static_cast<int>(front), p.size + 1});
                }
            }
        }
    }
    return result;
}

bool CompareCycleSize(const KAM_CurveNetworkCycle& a, const KAM_CurveNetworkCycle& b) {
    return a.m_edges.GetCount() < b.m_edges.GetCount();
}

double CycleRankingValue(const KAM_CurveNetworkCycle&, const KAM_ObjectArray<KAM_Geometry3d_ptr>&) { return 0.0; }

void SelectHolesOfSize(KAM_CurveNetworkCycle* cycles, int count, KAM_ObjectArray<KAM_CurveNetworkHole>& holes,
                       const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference) {
    const auto usage = [](const KAM_CurveNetworkCycle& cycle) {
        int sum = 0;
        for (int i = 0; i < cycle.m_edges.GetCount(); ++i) sum += cycle.m_edges[i]->m_usageCount;
        return sum;
    };
    for (int i = 0; i < count; ++i)
        cycles[i].m_rankingValue =
            reference.IsEmpty() ? cycles[i].Perimeter() : CycleRankingValue(cycles[i], reference);
    // Least usage, then least ranking, then the earlier one. Usage sums only grow, so a stale entry
    // is put back with its present sum and the first fresh one popped is the true minimum.
    using Key = std::tuple<int, double, int>;
    std::priority_queue<Key, std::vector<Key>, std::greater<Key>> queue;
    for (int i = 0; i < count; ++i) queue.push({usage(cycles[i]), cycles[i].m_rankingValue, i});
    while (!queue.empty()) {
        const auto [u, r, i] = queue.top();
        queue.pop();
        const int now = usage(cycles[i]);
        if (now != u) {
            queue.push({now, r, i});
            continue;
        }
        const KAM_CurveNetworkHole& edges = cycles[i].m_edges;
        bool free = true;
        for (int e = 0; e < edges.GetCount() && free; ++e) free = edges[e]->m_usageCount < 2;
        if (!free) continue;
        for (int e = 0; e < edges.GetCount(); ++e) ++edges[e]->m_usageCount;
        AppendGrowing(holes, edges);
    }
}

bool SelectCurveNetworkHoles(KAM_CurveNetworkGraph& graph, KAM_ObjectArray<KAM_CurveNetworkHole>& holes,
                             const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference, int maximalSize) {
    const KAM_ObjectArray<KAM_CurveNetworkHole> found = FindCurveNetworkCycles(graph.Nodes(), maximalSize);
    std::vector<KAM_CurveNetworkCycle> cycles(static_cast<std::size_t>(found.GetCount()));
    for (int i = 0; i < found.GetCount(); ++i) cycles[i].m_edges = found[i];
    std::stable_sort(cycles.begin(), cycles.end(), CompareCycleSize);
    for (std::size_t begin = 0; begin < cycles.size();) {
        std::size_t end = begin;
        while (end < cycles.size() && cycles[end].m_edges.GetCount() == cycles[begin].m_edges.GetCount()) ++end;
        SelectHolesOfSize(cycles.data() + begin, static_cast<int>(end - begin), holes, reference);
        begin = end;
    }
    return true;
}

KAM_CurveNetworkHole CollectClosedCurveEdges(KAM_CurveNetworkGraph& graph) {
    KAM_CurveNetworkHole edges;
    for (KAM_CurveNetworkEdge& e : graph.Edges())
        if (e.IsClosed()) edges.Append(&e);
    return edges;
}

void AddClosedCurveHoles(KAM_CurveNetworkGraph& graph, KAM_ObjectArray<KAM_CurveNetworkHole>& holes) {
    const KAM_CurveNetworkHole closed = CollectClosedCurveEdges(graph);
    for (int i = 0; i < closed.GetCount(); ++i) {
        KAM_CurveNetworkHole one;
        one.Append(closed[i]);
        AppendGrowing(holes, one);
    }
}
