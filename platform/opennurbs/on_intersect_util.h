// What the surface, curve–surface and mesh intersections share (on_intersect_util.cpp): seed
// triangulations of surfaces, a box tree over triangles, the triangle–triangle cut, chaining of
// segments into polylines and a small dense solver. Internal to the stand-in.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_point.h"

class ON_Mesh;
class ON_Surface;

namespace on_intersect {

// Triangles over a surface with each vertex's parameters. The intersections seed from it only, so
// any triangulation with parameters serves: the grid below, or a render mesh with m_S filled.
struct SeedMesh {
    std::vector<ON_3dPoint> p;
    std::vector<ON_2dPoint> uv;
    std::vector<std::array<int, 3>> tri;
};

// A parameter grid over the sub-domain: the spans' ends, a few samples inside each span of degree
// above 1, and more where the normal turns by more than kSeedTurn from one grid line to the next.
// False when a sub-domain does not increase or a point does not evaluate.
constexpr int kSeedSamplesPerSpan = 4;
constexpr double kSeedTurn = 0.25;    // radians between neighbouring grid normals
constexpr int kSeedMaxSamples = 600;  // per direction, so that the grid stays bounded
bool TriangulateSurface(const ON_Surface& surface, const ON_Interval& s_domain, const ON_Interval& t_domain,
                        SeedMesh& out);
// The triangles of a mesh that carries surface parameters (quads split); false without them, with a
// face index out of range or a vertex that is not finite.
bool SeedMeshFromMesh(const ON_Mesh& mesh, SeedMesh& out);

// A seed triangulation of a surface's sub-domain with each triangle's unit normal (ok false where the
// triangle is degenerate), as the curve–surface intersection seeds from it.
struct SeedEntry {
    const ON_Surface* surface = nullptr;
    ON_Interval domain[2];
    bool ok = false;  // whether the triangulation succeeded
    SeedMesh mesh;
    std::vector<ON_3dVector> normal;
    std::vector<char> normal_ok;
};

// The entries an ON_IntersectionCacheScope keeps, the oldest replaced first once it is full, so that
// its memory stays bounded however many sub-domains the lines meet.
struct SeedCache {
    static constexpr size_t kCapacity = 32;
    std::vector<std::shared_ptr<const SeedEntry>> entries;
    size_t next = 0;
};

// The seeds of the sub-domain: from the thread's innermost cache scope when it holds them, else built
// (and kept there when a scope lives). Null when the triangulation fails.
std::shared_ptr<const SeedEntry> Seeds(const ON_Surface& surface, const ON_Interval& s_domain,
                                       const ON_Interval& t_domain);

// A surface over a sub-domain. A direction counts as closed only over the whole domain of a closed
// surface: there parameters wrap by the period when evaluated.
struct SurfacePatch {
    // False when a sub-domain does not increase.
    bool Set(const ON_Surface& surface, const ON_Interval* s_domain, const ON_Interval* t_domain);
    double Wrap(int dir, double x) const;
    // Inside the sub-domain (closed directions always), within the margin.
    bool Inside(int dir, double x, double margin = 0.0) const;
    double Clamp(int dir, double x) const;
    bool Ev1(double s, double t, ON_3dPoint& p, ON_3dVector& ds, ON_3dVector& dt) const;
    bool Ev2(double s, double t, ON_3dPoint& p, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss, ON_3dVector& dst,
             ON_3dVector& dtt) const;

    const ON_Surface* surface = nullptr;
    ON_Interval domain[2];
    bool closed[2] = {false, false};
};

// A box tree over boxes (median splits, a few boxes a leaf).
class BoxTree {
public:
    void Build(const std::vector<ON_BoundingBox>& boxes);
    // Indices of the boxes that meet the box, appended to hits.
    void Query(const ON_BoundingBox& box, std::vector<int>& hits) const;

private:
    struct Node {
        ON_BoundingBox box;
        int first = 0, count = 0, left = -1, right = -1;
    };
    int BuildNode(int first, int count, int depth);
    std::vector<ON_BoundingBox> m_boxes;
    std::vector<double> m_key;  // per box, min + max along x, y and z
    std::vector<int> m_index;
    std::vector<Node> m_nodes;
};

ON_BoundingBox TriangleBox(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, double pad);

// Where two triangles meet. 0: apart; 1: a segment (seg[0], seg[1], possibly of zero length); 2: the
// triangles lie in one plane within the tolerance (overlap gets the outline of their common part, in
// order, counter-clockwise about a's normal). Degenerate triangles answer 0.
int IntersectTriangles(const ON_3dPoint a[3], const ON_3dPoint b[3], double tolerance, ON_3dPoint seg[2],
                       std::vector<ON_3dPoint>* overlap);
// Barycentric coordinates of the point's projection onto the triangle's plane; false when degenerate.
bool Barycentric(const ON_3dPoint t[3], const ON_3dPoint& p, double w[3]);

// Welds points within the tolerance of a first one into nodes: node_of[i] is point i's node (-1 for
// a point that is not finite), node_point[n] the first point of node n. Answers the node count.
int WeldPoints(const std::vector<ON_3dPoint>& points, double tolerance, std::vector<int>& node_of,
               std::vector<int>& node_point);
// Chains segments (ends 2i and 2i+1) whose ends meet within the tolerance. A chain runs through ends
// of exactly two segments and stops at ends of one or of three and more; repeated segments count once
// and segments shorter than the tolerance are dropped. Each chain lists end indices, one per vertex;
// a closed chain repeats its first vertex at the end.
void ChainSegments(const std::vector<ON_3dPoint>& ends, double tolerance, std::vector<std::vector<int>>& chains);

// Solves the n x n system (row-major a, right side b, solution into b) by Gaussian elimination with
// partial pivoting; false when a pivot falls below the largest entry times the rounding bound.
bool SolveLinear(int n, double* a, double* b);

}  // namespace on_intersect
