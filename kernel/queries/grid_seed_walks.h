// The sample-grid seeds shared by the line and circle queries: boundary walk and cell search.
#pragma once

#include <cmath>

#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"

// The sample-grid seeds shared by the line and circle queries: a walk over the grid's four boundary
// polylines for the point nearest to a target, and a search of the cells for the first one that the
// target meets. The target supplies the squared distance of a point and the step on one segment.

namespace kam_grid_seed {

inline bool IsFinitePoint(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Walks one boundary polyline of `count` vertices given by vertex(i). A segment is examined only when
// its squared length plus the squared best distance exceeds the squared distance of one of its ends:
// otherwise no point of it can be nearer than the best. setPosition(i - 1 + h) records a new best.
template <class Target, class Vertex, class SetPosition>
void WalkBoundary(const Target& target, int count, Vertex vertex, double& best, KAM_Point3d& q,
                  SetPosition setPosition) {
    double slots[2] = {best * best, 0.0};
    for (int i = 1; i < count; ++i) {
        const KAM_Point3d& a = vertex(i - 1);
        const KAM_Point3d& b = vertex(i);
        slots[i % 2] = target.SquaredDistance(b);
        const double reach = (a - b).SquaredLength() + best * best;
        if (!(reach > slots[0] || reach > slots[1])) continue;
        KAM_Point3d p;
        double h = 0.0, d = 0.0;
        target.SegmentStep(a, b, p, h, d);
        if (d < best) {
            best = d;
            q = p;
            setPosition(i - 1 + h);
        }
    }
}

// Point of the four boundary polylines nearest to the target: first and last column, then first and
// last row. position receives (row position, column position).
template <class Target>
void NearestOnGridBoundary(const Target& target, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                           double position[2]) {
    const int rows = grid.Rows(), columns = grid.Columns();
    double best = std::sqrt(target.SquaredDistance(grid(0, 0)));
    q = grid(0, 0);
    double row = 0.0, column = 0.0;
    const int lastColumn = columns - 1, lastRow = rows - 1;
    for (int c : {0, lastColumn})
        WalkBoundary(
            target, rows, [&](int i) -> const KAM_Point3d& { return grid(i, c); }, best, q,
            [&](double s) { row = s, column = c; });
    for (int r : {0, lastRow})
        WalkBoundary(
            target, columns, [&](int j) -> const KAM_Point3d& { return grid(r, j); }, best, q,
            [&](double s) { row = r, column = s; });
    if (position) position[0] = row, position[1] = column;
}

// The cell A = (i, j), B = (i, j + 1), C = (i + 1, j), D = (i + 1, j + 1) as four triangles around
// the corners' mean, tried in the order (A, C, M), (C, D, M), (D, B, M), (B, A, M). offsets receive
// the hit's (row offset, column offset), or (0.5, 0.5) when nothing is hit.
template <class Target>
[[nodiscard]] bool MeetGridCell(const Target& target, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                                const KAM_Point3d& d, KAM_Point3d& q, double offsets[2]) {
    const KAM_Point3d m = 0.25 * (a + b + c + d);
    struct Corner {
        const KAM_Point3d* p;
        double r, s;
    };
    const Corner ca{&a, 0, 0}, cb{&b, 0, 1}, cc{&c, 1, 0}, cd{&d, 1, 1}, cm{&m, 0.5, 0.5};
    const Corner triangles[4][3] = {{ca, cc, cm}, {cc, cd, cm}, {cd, cb, cm}, {cb, ca, cm}};
    for (const auto& t : triangles) {
        double w[3];
        if (!target.MeetTriangle(*t[0].p, *t[1].p, *t[2].p, q, w)) continue;
        if (offsets) {
            offsets[0] = w[0] * t[0].r + w[1] * t[1].r + w[2] * t[2].r;
            offsets[1] = w[0] * t[0].s + w[1] * t[1].s + w[2] * t[2].s;
        }
        return true;
    }
    if (offsets) offsets[0] = offsets[1] = 0.5;
    return false;
}

// The first cell hit in row order; position receives (row + offset, column + offset).
template <class Target>
[[nodiscard]] bool MeetSampleGrid(const Target& target, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                                  double position[2]) {
    const int rows = grid.Rows(), columns = grid.Columns();
    if (rows < 2 || columns < 2) return false;
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j + 1 < columns; ++j) {
            double offsets[2];
            if (!MeetGridCell(target, grid(i, j), grid(i, j + 1), grid(i + 1, j), grid(i + 1, j + 1), q, offsets))
                continue;
            if (position) position[0] = i + offsets[0], position[1] = j + offsets[1];
            return true;
        }
    return false;
}

}  // namespace kam_grid_seed
