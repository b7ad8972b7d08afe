// Mesh–mesh intersection: triangle pairs found through a box tree over the second mesh, cut, and the
// cuts chained; coplanar pairs give polygons whose shared edges cancel, leaving the overlap outlines.
#include "platform/opennurbs/on_intersect_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_intersect_util.h"

namespace {

using Triangle = std::array<ON_3dPoint, 3>;

void Triangles(const ON_Mesh& mesh, std::vector<Triangle>& out) {
    const auto v = [&](int i) { return ON_3dPoint(mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z); };
    for (int f = 0; f < mesh.FaceCount(); ++f) {
        const ON_MeshFace& face = mesh.m_F[f];
        out.push_back({v(face.vi[0]), v(face.vi[1]), v(face.vi[2])});
        if (face.IsQuad()) out.push_back({v(face.vi[0]), v(face.vi[2]), v(face.vi[3])});
    }
}

void ToPolylines(const std::vector<ON_3dPoint>& ends, double tolerance, ON_ClassArray<ON_Polyline>& out) {
    std::vector<std::vector<int>> chains;
    on_intersect::ChainSegments(ends, tolerance, chains);
    for (const std::vector<int>& chain : chains) {
        ON_Polyline& pl = out.AppendNew();
        for (int i : chain) pl.Append(ends[static_cast<size_t>(i)]);
    }
}

}  // namespace

bool ON_MeshMeshIntersect(const ON_Mesh* meshA, const ON_Mesh* meshB, ON_ClassArray<ON_Polyline>& x,
                          ON_ClassArray<ON_Polyline>& overlap_x, double intersection_tolerance,
                          double overlap_tolerance) {
    x.Empty();
    overlap_x.Empty();
    if (!meshA || !meshB || !meshA->IsValid() || !meshB->IsValid()) return false;
    const double tol = intersection_tolerance > 0.0 && std::isfinite(intersection_tolerance) ? intersection_tolerance
                                                                                             : ON_ZERO_TOLERANCE;
    const double otol =
        overlap_tolerance > 0.0 && std::isfinite(overlap_tolerance) ? overlap_tolerance : ON_ZERO_TOLERANCE;
    const double snap = std::max(tol, otol);
    std::vector<Triangle> ta, tb;
    Triangles(*meshA, ta);
    Triangles(*meshB, tb);
    std::vector<ON_BoundingBox> boxes;
    boxes.reserve(tb.size());
    for (const Triangle& t : tb) boxes.push_back(on_intersect::TriangleBox(t[0], t[1], t[2], snap));
    on_intersect::BoxTree tree;
    tree.Build(boxes);

    std::vector<ON_3dPoint> cuts, edges;  // segment ends, two a segment
    std::vector<int> found;
    std::vector<ON_3dPoint> polygon;
    for (const Triangle& a : ta) {
        found.clear();
        tree.Query(on_intersect::TriangleBox(a[0], a[1], a[2], snap), found);
        for (int k : found) {
            ON_3dPoint seg[2];
            const int kind =
                on_intersect::IntersectTriangles(a.data(), tb[static_cast<size_t>(k)].data(), snap, seg, &polygon);
            if (kind == 1) {
                cuts.push_back(seg[0]);
                cuts.push_back(seg[1]);
            } else if (kind == 2) {
                for (size_t i = 0; i < polygon.size(); ++i) {
                    edges.push_back(polygon[i]);
                    edges.push_back(polygon[(i + 1) % polygon.size()]);
                }
            }
        }
    }
    ToPolylines(cuts, tol, x);
    if (!edges.empty()) {
        // Edges that two polygons share run both ways and cancel: the rest outline the overlap.
        std::vector<int> node_of, node_point;
        on_intersect::WeldPoints(edges, tol, node_of, node_point);
        std::map<std::pair<int, int>, int> count;
        for (size_t i = 0; i + 1 < edges.size(); i += 2) ++count[{node_of[i], node_of[i + 1]}];
        std::vector<ON_3dPoint> outline;
        for (size_t i = 0; i + 1 < edges.size(); i += 2) {
            const auto back = count.find({node_of[i + 1], node_of[i]});
            if (back != count.end() && back->second > 0) continue;
            outline.push_back(edges[i]);
            outline.push_back(edges[i + 1]);
        }
        ToPolylines(outline, tol, overlap_x);
    }
    return true;
}
