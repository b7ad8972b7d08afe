// Tests of the curve network: splitting at crossings, node merging, pruning and the holes, each hole
// checked against the input curves by the test's own chaining of end points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/queries/curve_network_graph.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double kTol = 0.1;

struct Segment {
    KAM_Point3d a, b;
};

// A straight cubic from a to b with uneven control spacing, so parameter and arc length differ.
KAM_Curve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) {
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {a, a + 0.2 * (b - a), a + 0.7 * (b - a), b}));
}

// A cubic arc from a to b through the bulge's side.
KAM_Curve3d_ptr Arc(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& bulge) {
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {a, a + bulge, b + bulge, b}));
}

double SegmentDistance(const KAM_Point3d& p, const Segment& s) {
    const KAM_Point3d d = s.b - s.a;
    const double len2 = d.SquaredLength();
    double t = len2 > 0 ? ((p - s.a).x * d.x + (p - s.a).y * d.y + (p - s.a).z * d.z) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Dist(p, s.a + t * d);
}

// The 3 x 3 grid (or n x n): n parallel lines crossed by n others, ends on the outer crossings.
std::vector<Segment> Grid(int n) {
    std::vector<Segment> s;
    for (int i = 0; i < n; ++i) s.push_back({{0, double(i), 0}, {double(n - 1), double(i), 0}});
    for (int i = 0; i < n; ++i) s.push_back({{double(i), 0, 0}, {double(i), double(n - 1), 0}});
    return s;
}

std::vector<Segment> Square() {
    return {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}}};
}

KAM_ObjectArray<KAM_Curve3d_ptr> Curves(const std::vector<Segment>& segments) {
    KAM_ObjectArray<KAM_Curve3d_ptr> c;
    for (const Segment& s : segments) c.Append(Line(s.a, s.b));
    return c;
}

struct Network {
    KAM_CurveNetworkGraph graph;
    KAM_ObjectArray<KAM_CurveNetworkHole> holes;
    int pieces = 0;
    bool splitOk = false, buildOk = false;
};

// The operator's order of calls.
void RunNetwork(KAM_ObjectArray<KAM_Curve3d_ptr> curves, Network& net, int maximalSize,
                const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference = {}) {
    net.splitOk = SplitCurvesAtIntersections(curves, kTol);
    net.pieces = curves.GetCount();
    net.buildOk = BuildCurveNetworkGraph(curves, net.graph, kTol);
    net.graph.PruneDanglingEdges();
    EXPECT_TRUE(SelectCurveNetworkHoles(net.graph, net.holes, reference, maximalSize));
    AddClosedCurveHoles(net.graph, net.holes);
}

// Every hole must be a closed chain of distinct curve pieces joined end to end within the tolerance,
// each piece lying on an input curve (sampled; the inputs are straight or given as samples), and no
// piece may border more than two holes. Answers the perimeter of each hole from the pieces' samples.
std::vector<double> CheckHoles(const Network& net, const std::vector<std::vector<KAM_Point3d>>& inputs,
                               const std::string& name) {
    std::map<const KAM_CurveNetworkEdge*, int> uses;
    std::vector<double> perimeters;
    for (int h = 0; h < net.holes.GetCount(); ++h) {
        const KAM_CurveNetworkHole& hole = net.holes[h];
        const int k = hole.GetCount();
        double perimeter = 0;
        std::vector<const KAM_CurveNetworkEdge*> seen;
        for (int i = 0; i < k; ++i) {
            const KAM_CurveNetworkEdge* e = hole[i];
            if (!e) {
                ADD_FAILURE() << name << " hole " << h << " has an empty piece";
                return perimeters;
            }
            EXPECT_EQ(std::count(seen.begin(), seen.end(), e), 0) << name << " hole " << h << " repeats a piece";
            seen.push_back(e);
            ++uses[e];
            const KAM_Interval d = e->m_curve->Domain();
            KAM_Point3d prev = e->m_curve->PointAtStart();
            for (int s = 1; s <= 64; ++s) {
                const KAM_Point3d p = e->m_curve->PointAt(d.ParameterAt(s / 64.0), 0);
                perimeter += Dist(p, prev);
                prev = p;
                double best = 1e300;
                for (const auto& poly : inputs)
                    for (std::size_t j = 0; j + 1 < poly.size(); ++j)
                        best = std::min(best, SegmentDistance(p, {poly[j], poly[j + 1]}));
                EXPECT_LT(best, 1e-3) << name << " hole " << h << " piece off the input";
            }
        }
        perimeters.push_back(perimeter);
        if (k == 1) {
            EXPECT_LE(Dist(hole[0]->m_curve->PointAtStart(), hole[0]->m_curve->PointAtEnd()), kTol) << name;
            continue;
        }
        // Chain: each piece shares an end with the next, the last with the first, and the ends used
        // alternate (the walk enters at one end and leaves at the other).
        const auto ends = [](const KAM_CurveNetworkEdge* e) {
            return std::pair{e->m_curve->PointAtStart(), e->m_curve->PointAtEnd()};
        };
        auto [s0, e0] = ends(hole[0]);
        auto [s1, e1] = ends(hole[1]);
        KAM_Point3d at = (std::min(Dist(e0, s1), Dist(e0, e1)) <= kTol) ? e0 : s0;
        const KAM_Point3d first = at == e0 ? s0 : e0;
        for (int i = 1; i < k; ++i) {
            auto [s, e] = ends(hole[i]);
            if (Dist(at, s) <= kTol)
                at = e;
            else if (Dist(at, e) <= kTol)
                at = s;
            else
                ADD_FAILURE() << name << " hole " << h << " breaks after piece " << i - 1;
        }
        EXPECT_LE(Dist(at, first), kTol) << name << " hole " << h << " does not close";
    }
    for (const auto& [e, n] : uses) EXPECT_LE(n, 2) << name;
    return perimeters;
}

std::vector<std::vector<KAM_Point3d>> Polys(const std::vector<Segment>& s) {
    std::vector<std::vector<KAM_Point3d>> p;
    for (const Segment& g : s) p.push_back({g.a, g.b});
    return p;
}

// Pieces bordering exactly two holes.
int UsedTwice(const Network& net) {
    std::map<const KAM_CurveNetworkEdge*, int> uses;
    for (int h = 0; h < net.holes.GetCount(); ++h)
        for (int i = 0; i < net.holes[h].GetCount(); ++i) ++uses[net.holes[h][i]];
    return int(std::count_if(uses.begin(), uses.end(), [](const auto& u) { return u.second == 2; }));
}

std::vector<int> HoleSizes(const Network& net) {
    std::vector<int> s;
    for (int h = 0; h < net.holes.GetCount(); ++h) s.push_back(net.holes[h].GetCount());
    return s;
}

// Area of a planar (z = 0) hole from its chained end points (shoelace).
double HoleArea(const KAM_CurveNetworkHole& hole) {
    std::vector<KAM_Point3d> corners;
    const int k = hole.GetCount();
    for (int i = 0; i < k; ++i) {
        const KAM_CurveNetworkEdge* e = hole[i];
        const KAM_CurveNetworkEdge* next = hole[(i + 1) % k];
        const KAM_Point3d s = e->m_curve->PointAtStart(), en = e->m_curve->PointAtEnd();
        const KAM_Point3d ns = next->m_curve->PointAtStart(), ne = next->m_curve->PointAtEnd();
        corners.push_back(std::min(Dist(en, ns), Dist(en, ne)) <= std::min(Dist(s, ns), Dist(s, ne)) ? en : s);
    }
    double a = 0;
    for (int i = 0; i < k; ++i) a += corners[i].x * corners[(i + 1) % k].y - corners[(i + 1) % k].x * corners[i].y;
    return std::abs(a) / 2;
}

struct NetCase {
    std::string name;
    std::vector<Segment> lines;
    std::vector<std::pair<std::vector<KAM_Point3d>, KAM_Point3d>> arcs;  // (ends, bulge)
    int maximalSize;
    int pieces;                 // after splitting
    std::vector<int> sizes;     // hole sizes in output order
    int usedTwice;              // pieces bordering two holes
    std::vector<double> areas;  // of the planar holes in output order; empty: not checked
};

TEST(CurveNetworkGraph, EdgeCaseTable) {
    const KAM_Point3d up{0, 0.5, 0}, down{0, -0.5, 0};
    std::vector<Segment> quadDiagonal = Square();
    quadDiagonal.push_back({{0, 0, 0}, {1, 1, 0}});
    std::vector<Segment> squareWithSpur = Square();
    squareWithSpur.push_back({{1, 1, 0}, {2, 2, 0}});  // dangling: pruned
    squareWithSpur.push_back({{2, 2, 0}, {3, 2, 0}});  // a chain of two
    const std::vector<NetCase> cases = {
        {"X", {{{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}}, {}, 6, 4, {}, 0, {}},
        {"T", {{{-1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}}, {}, 6, 3, {}, 0, {}},
        // The crossing lies 0.05 from the first line's start: only the second line is split.
        {"near-end crossing", {{{0, 0, 0}, {2, 0, 0}}, {{0.05, -1, 0}, {0.05, 1, 0}}}, {}, 6, 3, {}, 0, {}},
        {"quadrilateral", Square(), {}, 6, 4, {4}, 0, {1.0}},
        {"quadrilateral with diagonal", quadDiagonal, {}, 6, 5, {3, 3}, 1, {0.5, 0.5}},
        {"square with a dangling chain", squareWithSpur, {}, 6, 6, {4}, 0, {1.0}},
        {"3x3 grid, size 6", Grid(3), {}, 6, 12, {4, 4, 4, 4}, 4, {1, 1, 1, 1}},
        {"3x3 grid, size 8", Grid(3), {}, 8, 12, {4, 4, 4, 4, 8}, 12, {1, 1, 1, 1, 4}},
        {"lens", {}, {{{{0, 0, 0}, {2, 0, 0}}, up}, {{{0, 0, 0}, {2, 0, 0}}, down}}, 6, 2, {}, 0, {}},
        {"size 3 on a square", Square(), {}, 3, 4, {}, 0, {}},
        // A piece shorter than the tolerance closes on one node.
        {"short piece", {{{0, 0, 0}, {0.05, 0, 0}}}, {}, 6, 1, {1}, 0, {}},
    };
    for (const NetCase& c : cases) {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves = Curves(c.lines);
        std::vector<std::vector<KAM_Point3d>> inputs = Polys(c.lines);
        for (const auto& [ends, bulge] : c.arcs) {
            const KAM_Curve3d_ptr arc = Arc(ends[0], ends[1], bulge);
            curves.Append(arc);
            std::vector<KAM_Point3d> samples;
            for (int s = 0; s <= 2000; ++s) samples.push_back(arc->PointAt(s / 2000.0, 0));
            inputs.push_back(samples);
        }
        Network net;
        RunNetwork(curves, net, c.maximalSize);
        EXPECT_TRUE(net.splitOk) << c.name;
        EXPECT_TRUE(net.buildOk) << c.name;
        EXPECT_EQ(net.pieces, c.pieces) << c.name;
        EXPECT_EQ(HoleSizes(net), c.sizes) << c.name;
        EXPECT_EQ(UsedTwice(net), c.usedTwice) << c.name;
        CheckHoles(net, inputs, c.name);
        if (!c.areas.empty() && int(c.areas.size()) == net.holes.GetCount())
            for (int h = 0; h < net.holes.GetCount(); ++h)
                EXPECT_NEAR(HoleArea(net.holes[h]), c.areas[h], 1e-9) << c.name << " hole " << h;
        // A net of dangling pieces only keeps no edge after pruning.
        if (c.name == "X" || c.name == "T" || c.name == "near-end crossing")
            EXPECT_TRUE(net.graph.Edges().empty()) << c.name;
        else
            EXPECT_FALSE(net.graph.Edges().empty()) << c.name;
    }
}

TEST(CurveNetworkGraph, SplittingAndMerging) {
    // The T: the crossed line splits at the meeting point, and the stem's end joins that node.
    {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves = Curves({{{-1, 0, 0}, {1, 0, 0}}, {{0.3, 0, 0}, {0.3, 1, 0}}});
        ASSERT_TRUE(SplitCurvesAtIntersections(curves, kTol));
        ASSERT_EQ(curves.GetCount(), 3);
        EXPECT_LT(Dist(curves[0]->PointAtEnd(), {0.3, 0, 0}), 1e-6);
        EXPECT_LT(Dist(curves[1]->PointAtStart(), {0.3, 0, 0}), 1e-6);
        KAM_CurveNetworkGraph graph;
        ASSERT_TRUE(BuildCurveNetworkGraph(curves, graph, kTol));
        EXPECT_EQ(graph.Nodes().size(), 4u);
        int junctions = 0;
        for (const KAM_CurveNetworkNode& n : graph.Nodes())
            if (n.Degree() == 3) {
                ++junctions;
                EXPECT_LT(Dist(n.m_position, {0.3, 0, 0}), 1e-6);
            }
        EXPECT_EQ(junctions, 1);
    }
    // A line of length 10 on [0, 1]: crossings 0.15 apart along it (below twice the tolerance) give
    // one split, at the first; a crossing 1.0 further on (0.1 in parameter) splits again.
    {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {10, 0, 0}})));
        curves.Append(Line({4.0, -1, 0}, {4.0, 1, 0}));
        curves.Append(Line({4.15, -1, 0}, {4.15, 1, 0}));
        curves.Append(Line({5.0, -1, 0}, {5.0, 1, 0}));
        ASSERT_TRUE(SplitCurvesAtIntersections(curves, kTol));
        ASSERT_EQ(curves.GetCount(), 3 + 2 + 2 + 2);
        EXPECT_NEAR(curves[0]->PointAtEnd().x, 4.0, 1e-6);
        EXPECT_NEAR(curves[1]->PointAtEnd().x, 5.0, 1e-6);
        EXPECT_NEAR(curves[2]->PointAtEnd().x, 10.0, 1e-12);
    }
    // An end within the tolerance of two nodes joins the later one, even when the earlier is nearer.
    {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves;
        curves.Append(Line({0.15, 0, 0}, {0.15, -1, 0}));  // node 0 at (0.15, 0)
        curves.Append(Line({0, 0, 0}, {-1, 0, 0}));        // node 2 at (0, 0), 0.15 from node 0
        curves.Append(Line({0.09, 0, 0}, {0.09, 1, 0}));   // 0.06 from node 0, 0.09 from node 2
        KAM_CurveNetworkGraph graph;
        ASSERT_TRUE(BuildCurveNetworkGraph(curves, graph, kTol));
        const KAM_CurveNetworkEdge& last = graph.Edges().back();
        EXPECT_EQ(last.m_start->m_position.x, 0.0);
        EXPECT_GT(last.m_start->m_serial, graph.Edges().front().m_start->m_serial);
        EXPECT_EQ(last.m_start->Degree(), 2);
        // The node keeps the point that made it.
        EXPECT_EQ(last.m_start->m_position.y, 0.0);
    }
    // An empty curve cannot become an edge.
    {
        KAM_ObjectArray<KAM_Curve3d_ptr> curves = Curves(Square());
        curves.Append(KAM_Curve3d_ptr());
        KAM_CurveNetworkGraph graph;
        EXPECT_FALSE(BuildCurveNetworkGraph(curves, graph, kTol));
    }
}

TEST(CurveNetworkGraph, ClosedCurvesAndPruning) {
    // A closed loop whose seam touches a square's corner: the square and the loop are holes, the loop
    // last, and its seam node keeps the square's cycle.
    KAM_ObjectArray<KAM_Curve3d_ptr> curves = Curves(Square());
    const KAM_Curve3d_ptr loop(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{1, 1, 0}, {4, 1, 0}, {1, 4, 0}, {1, 1, 0}}));
    curves.Append(loop);
    std::vector<KAM_Point3d> loopSamples;
    for (int s = 0; s <= 4000; ++s) loopSamples.push_back(loop->PointAt(s / 4000.0, 0));
    std::vector<std::vector<KAM_Point3d>> inputs = Polys(Square());
    inputs.push_back(loopSamples);
    Network net;
    RunNetwork(curves, net, 6);
    EXPECT_EQ(HoleSizes(net), (std::vector<int>{4, 1}));
    CheckHoles(net, inputs, "square and loop");
    ASSERT_EQ(net.holes.GetCount(), 2);
    EXPECT_EQ(net.holes[1][0]->m_curve.Get(), loop.Get());
    // Closed-curve holes consult no usage counts.
    EXPECT_EQ(net.holes[1][0]->m_usageCount, 0);

    // An isolated curve: the peeled end goes, the far end stays without edges.
    KAM_CurveNetworkGraph graph;
    ASSERT_TRUE(BuildCurveNetworkGraph(Curves({{{0, 0, 0}, {1, 0, 0}}}), graph, kTol));
    graph.PruneDanglingEdges();
    EXPECT_TRUE(graph.Edges().empty());
    ASSERT_EQ(graph.Nodes().size(), 1u);
    EXPECT_EQ(graph.Nodes().front().m_position.x, 1.0);
    EXPECT_EQ(graph.Nodes().front().Degree(), 0);
}

TEST(CurveNetworkGraph, RemoveEdgeKeepsOtherIncidences) {
    KAM_CurveNetworkGraph graph;
    KAM_CurveNetworkNode* a = graph.AddNode({0, 0, 0});
    KAM_CurveNetworkNode* b = graph.AddNode({1, 0, 0});
    KAM_CurveNetworkEdge* first = graph.AddEdge(a, b);
    KAM_CurveNetworkEdge* loop = graph.AddEdge(a, a);
    KAM_CurveNetworkEdge* second = graph.AddEdge(b, a);
    ASSERT_EQ(a->Degree(), 4);  // the loop counts twice
    graph.RemoveEdge(loop);
    ASSERT_EQ(a->Degree(), 2);
    EXPECT_EQ(a->m_edges[0], first);
    EXPECT_EQ(a->m_edges[1], second);
    EXPECT_EQ(b->Degree(), 2);
    EXPECT_EQ(graph.Edges().size(), 2u);
    // Two nodes joined twice make no cycle (a lens).
    EXPECT_EQ(FindCurveNetworkCycles(graph.Nodes(), 6).GetCount(), 0);
    // The earliest of parallel edges is the one collected.
    KAM_Array<const KAM_CurveNetworkNode*> path;
    path.Append(a);
    path.Append(b);
    const KAM_CurveNetworkHole edges = CollectCycleEdges(path);
    ASSERT_EQ(edges.GetCount(), 2);
    EXPECT_EQ(edges[0], first);
    EXPECT_EQ(edges[1], first);
}

// Three quadrilaterals share one edge in three planes through it; the edge can border only two, so
// the two shortest win without reference geometry, and with it the discovery order decides.
TEST(CurveNetworkGraph, SharedEdgeGoesToTheShortestCycles) {
    const double heights[3] = {3, 1, 2};
    const double angles[3] = {0, 2.0943951023931953, 4.1887902047863905};
    std::vector<Segment> s = {{{0, 0, 0}, {1, 0, 0}}};
    for (int i = 0; i < 3; ++i) {
        const KAM_Point3d off{0, heights[i] * std::cos(angles[i]), heights[i] * std::sin(angles[i])};
        s.push_back({{0, 0, 0}, off});
        s.push_back({off, KAM_Point3d{1, 0, 0} + off});
        s.push_back({KAM_Point3d{1, 0, 0} + off, {1, 0, 0}});
    }
    Network net;
    RunNetwork(Curves(s), net, 6);
    ASSERT_EQ(HoleSizes(net), (std::vector<int>{4, 4}));
    std::vector<double> p = CheckHoles(net, Polys(s), "three quads");
    std::sort(p.begin(), p.end());
    EXPECT_NEAR(p[0], 4.0, 1e-6);
    EXPECT_NEAR(p[1], 6.0, 1e-6);

    // Reference geometry ranks every cycle alike: still two of the three, the shared edge full.
    KAM_ObjectArray<KAM_Geometry3d_ptr> reference;
    reference.Append(KAM_Geometry3d_ptr(Line({0, 0, 5}, {1, 0, 5})));
    Network ranked;
    RunNetwork(Curves(s), ranked, 6, reference);
    EXPECT_EQ(HoleSizes(ranked), (std::vector<int>{4, 4}));
    CheckHoles(ranked, Polys(s), "three quads, reference");
}

// Cycle search against an independent enumeration: every simple cycle of a random small graph found
// by brute force over node subsets and orders, kept when it has no chord.
TEST(CurveNetworkGraph, CycleSearchMatchesBruteForce) {
    std::mt19937 rng(96);
    for (int trial = 0; trial < 30; ++trial) {
        const int n = 5 + trial % 4;
        KAM_CurveNetworkGraph graph;
        std::vector<KAM_CurveNetworkNode*> nodes;
        for (int i = 0; i < n; ++i) nodes.push_back(graph.AddNode({double(i), 0, 0}));
        std::vector<std::vector<int>> adj(n, std::vector<int>(n, 0));
        std::bernoulli_distribution coin(0.45);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (coin(rng)) {
                    graph.AddEdge(nodes[i], nodes[j]);
                    adj[i][j] = adj[j][i] = 1;
                }
        const int m = 3 + trial % 5;
        // Brute force: canonical cycles (smallest node first, second < last) as node sets' sequences.
        std::set<std::vector<int>> expected;
        std::vector<int> perm;
        for (int mask = 0; mask < (1 << n); ++mask) {
            perm.clear();
            for (int i = 0; i < n; ++i)
                if (mask >> i & 1) perm.push_back(i);
            const int k = int(perm.size());
            if (k < 3 || k > m) continue;
            do {
                if (perm[1] > perm[k - 1]) continue;
                bool cycle = true, chordless = true;
                for (int i = 0; i < k && cycle; ++i) cycle = adj[perm[i]][perm[(i + 1) % k]];
                for (int i = 0; i < k && cycle && chordless; ++i)
                    for (int j = i + 2; j < k && chordless; ++j)
                        if (!(i == 0 && j == k - 1) && adj[perm[i]][perm[j]]) chordless = false;
                if (cycle && chordless) expected.insert(perm);
            } while (std::next_permutation(perm.begin() + 1, perm.end()));
        }
        // Found cycles as canonical node sequences from their edges.
        std::set<std::vector<int>> found;
        const KAM_ObjectArray<KAM_CurveNetworkHole> cycles = FindCurveNetworkCycles(graph.Nodes(), m);
        for (int c = 0; c < cycles.GetCount(); ++c) {
            const KAM_CurveNetworkHole& e = cycles[c];
            std::vector<int> seq;
            // Walk: the node shared by the last and first edges starts it.
            const KAM_CurveNetworkNode* at =
                (e[0]->m_start == e[e.GetCount() - 1]->m_start || e[0]->m_start == e[e.GetCount() - 1]->m_end)
                    ? e[0]->m_start
                    : e[0]->m_end;
            for (int i = 0; i < e.GetCount(); ++i) {
                seq.push_back(int(at->m_position.x));
                at = e[i]->OtherEnd(at);
            }
            EXPECT_EQ(at->m_position.x, seq[0]) << "trial " << trial;
            const auto lo = std::min_element(seq.begin(), seq.end());
            std::rotate(seq.begin(), lo, seq.end());
            if (seq[1] > seq.back()) std::reverse(seq.begin() + 1, seq.end());
            EXPECT_TRUE(found.insert(seq).second) << "trial " << trial << " found a cycle twice";
        }
        EXPECT_EQ(found, expected) << "trial " << trial;
    }
}

// Large nets (the 200-curve grid is timed in the benchmarks) end with every cell a hole (the bigger chordless cycles
// all run over full edges), the outer ring too where the size allows it.
TEST(CurveNetworkGraph, LargeGrids) {
    struct Big {
        int n, size, holes;
    } cases[] = {{16, 8, 15 * 15}, {10, 16, 81}, {6, 32, 26}};
    for (const Big& c : cases) {
        Network net;
        RunNetwork(Curves(Grid(c.n)), net, c.size);
        EXPECT_TRUE(net.splitOk);
        EXPECT_EQ(net.holes.GetCount(), c.holes) << c.n << " x " << c.n;
        int squares = 0;
        for (int h = 0; h < net.holes.GetCount(); ++h)
            if (net.holes[h].GetCount() == 4 && std::abs(HoleArea(net.holes[h]) - 1.0) < 1e-9) ++squares;
        EXPECT_EQ(squares, (c.n - 1) * (c.n - 1)) << c.n << " x " << c.n;
    }
}

}  // namespace
