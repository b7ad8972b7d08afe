// KAM_CurveNetworkGraph: curves split at their crossings, joined at their ends, and the holes of
// the resulting network as chordless cycles.
#pragma once

#include <list>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point3d.h"

struct KAM_CurveNetworkEdge;

// A junction of curve ends. The position is the end point that created the node; later ends merged
// into it do not move it. An edge with both ends here is listed twice.
struct KAM_CurveNetworkNode {
    KAM_Point3d m_position;
    KAM_Array<KAM_CurveNetworkEdge*> m_edges;  // incident edges in the order they were added
    long long m_serial = 0;                    // creation rank: list order without a walk

    int Degree() const { return m_edges.GetCount(); }
    bool IsAdjacentTo(const KAM_CurveNetworkNode* other) const;

private:
    friend class KAM_CurveNetworkGraph;
    std::list<KAM_CurveNetworkNode>::iterator m_self;
};

// One curve piece between two nodes (the same node for a closed piece).
struct KAM_CurveNetworkEdge {
    int m_usageCount = 0;  // holes chosen so far that this edge borders, at most 2
    KAM_Curve3d_ptr m_curve;
    double m_length = 0.0;
    KAM_CurveNetworkNode* m_start = nullptr;
    KAM_CurveNetworkNode* m_end = nullptr;

    // The end that is not node; node itself for an edge closed at node.
    KAM_CurveNetworkNode* OtherEnd(const KAM_CurveNetworkNode* node) const { return node == m_start ? m_end : m_start; }
    bool IsClosed() const { return m_start == m_end; }

private:
    friend class KAM_CurveNetworkGraph;
    std::list<KAM_CurveNetworkEdge>::iterator m_self;
};

// Boundary edges of one hole in boundary order.
using KAM_CurveNetworkHole = KAM_Array<KAM_CurveNetworkEdge*>;

// Working record of the hole selection.
struct KAM_CurveNetworkCycle {
    double m_perimeter = 0.0;  // 0 until first asked for
    double m_rankingValue = 0.0;
    KAM_CurveNetworkHole m_edges;

    double Perimeter();
};

// Nodes and edges in creation order. Records keep their addresses while others come and go; the
// graph owns them, and its destruction releases every edge's curve.
class KAM_CurveNetworkGraph {
public:
    KAM_CurveNetworkGraph() = default;
    KAM_CurveNetworkGraph(const KAM_CurveNetworkGraph&) = delete;
    KAM_CurveNetworkGraph& operator=(const KAM_CurveNetworkGraph&) = delete;

    // Queries
    std::list<KAM_CurveNetworkNode>& Nodes() { return m_nodes; }
    const std::list<KAM_CurveNetworkNode>& Nodes() const { return m_nodes; }
    std::list<KAM_CurveNetworkEdge>& Edges() { return m_edges; }
    const std::list<KAM_CurveNetworkEdge>& Edges() const { return m_edges; }

    // Edits
    KAM_CurveNetworkNode* AddNode(const KAM_Point3d& point);
    // Appended to the edge list, then to the start node's and the end node's incident arrays.
    KAM_CurveNetworkEdge* AddEdge(KAM_CurveNetworkNode* start, KAM_CurveNetworkNode* end);
    // Takes the first occurrence out of each end's incident array, releases the curve and frees the
    // record.
    void RemoveEdge(KAM_CurveNetworkEdge* edge);
    // Peels off edges at nodes of degree 1, one at a time, until none is left; a peeled node left
    // without edges goes too.
    void PruneDanglingEdges();

private:
    long long m_nextSerial = 0;
    std::list<KAM_CurveNetworkNode> m_nodes;
    std::list<KAM_CurveNetworkEdge> m_edges;
};

// Splits every curve where another curve of the input crosses it within the tolerance, away from its
// own ends. The array is replaced by the pieces in every case; false when a split failed (the piece
// is then kept whole there).
[[nodiscard]] bool SplitCurvesAtIntersections(KAM_ObjectArray<KAM_Curve3d_ptr>& curves, double tolerance);
// One edge per curve; each end joins the last node within the tolerance or makes a new one. False
// when an edge cannot be made (an empty curve).
[[nodiscard]] bool BuildCurveNetworkGraph(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, KAM_CurveNetworkGraph& graph,
                                          double tolerance);

// Every chordless cycle of 3 to maximalSize nodes, each once, as its edges.
KAM_ObjectArray<KAM_CurveNetworkHole> FindCurveNetworkCycles(const std::list<KAM_CurveNetworkNode>& nodes,
                                                             int maximalSize);
// The edges of a closed node path: the earliest added edge between each pair, the closing one last.
KAM_CurveNetworkHole CollectCycleEdges(const KAM_Array<const KAM_CurveNetworkNode*>& path);
// True when a has fewer edges than b.
bool CompareCycleSize(const KAM_CurveNetworkCycle& a, const KAM_CurveNetworkCycle& b);
// The ranking of a cycle against reference geometry: no measure is defined, so every cycle ties.
double CycleRankingValue(const KAM_CurveNetworkCycle& cycle, const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference);
// Chooses from cycles of one size, least used then shortest first, those whose edges all border
// fewer than two chosen holes; appends them to holes.
void SelectHolesOfSize(KAM_CurveNetworkCycle* cycles, int count, KAM_ObjectArray<KAM_CurveNetworkHole>& holes,
                       const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference);
// The holes of the graph, smallest first; always true.
bool SelectCurveNetworkHoles(KAM_CurveNetworkGraph& graph, KAM_ObjectArray<KAM_CurveNetworkHole>& holes,
                             const KAM_ObjectArray<KAM_Geometry3d_ptr>& reference, int maximalSize);
// Edges closed at one node, in edge-list order.
KAM_CurveNetworkHole CollectClosedCurveEdges(KAM_CurveNetworkGraph& graph);
// Appends a one-edge hole per closed edge.
void AddClosedCurveHoles(KAM_CurveNetworkGraph& graph, KAM_ObjectArray<KAM_CurveNetworkHole>& holes);
