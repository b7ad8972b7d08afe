// Closest points on segments, polylines, triangles, grid cells and sample grids.
#include "kernel/queries/closest_point_primitives.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

// Lengths that keep a NaN a NaN, so that bad input never looks like a perfect hit.
double Norm(const KAM_Point3d& v) { return std::sqrt(v.SquaredLength()); }
double Norm(const KAM_Point2d& v) { return std::sqrt(v.SquaredLength()); }
double Dot(const KAM_Point3d& a, const KAM_Point3d& b) { return DotProduct3d(a, b); }
double Dot(const KAM_Point2d& a, const KAM_Point2d& b) { return DotProduct2d(a, b); }

template <class P>
void SegmentProjection(const P& p, const P& a, const P& b, P& q, double& f) {
    const P ab = b - a;
    const double length = Norm(ab);
    const P e = length > 0.0 ? (1.0 / length) * ab : ab;
    const double o = Dot(p - a, e);
    if (!(length > 0.0) || o < 0.0) {
        q = a;
        f = 0.0;
    } else if (o > length) {
        q = b;
        f = 1.0;
    } else {
        f = o / length;
        q = (1.0 - f) * a + f * b;
    }
}

// The scan with pruning: a segment whose ends both lie at squared distance at least |segment|^2 + e^2
// from p holds no point nearer than e, the best distance so far.
template <class P, class Vertex>
void PolylineScan(const P& p, int n, Vertex vertex, P& q, double* index, double* distance) {
    P best = vertex(0);
    double e = Norm(p - best);
    double at = 0.0;
    double slot[2] = {e * e, 0.0};
    P previous = best;
    for (int i = 1; i < n; ++i) {
        const P current = vertex(i);
        slot[i % 2] = (p - current).SquaredLength();
        const double reach = (previous - current).SquaredLength() + e * e;
        if (reach > slot[0] || reach > slot[1]) {
            P foot;
            double f = 0.0;
            SegmentProjection(p, previous, current, foot, f);
            const double d = Norm(p - foot);
            if (d < e) {
                e = d;
                best = foot;
                at = (i - 1) + f;
            }
        }
        previous = current;
    }
    q = best;
    if (index) *index = at;
    if (distance) *distance = e;
}

template <class P, class Vertex>
void Polyline(const P& p, int n, Vertex vertex, P& q, double* index, double* distance, const P& unset) {
    if (n <= 0) {
        q = unset;
        if (index) *index = KAM_UNSET_VALUE;
        if (distance) *distance = KAM_UNSET_VALUE;
    } else if (n == 1) {
        q = vertex(0);
        if (index) *index = 0.0;
        if (distance) *distance = Norm(p - q);
    } else if (n == 2) {
        double f = 0.0;
        SegmentProjection(p, vertex(0), vertex(1), q, f);
        if (index) *index = f;
        if (distance) *distance = Norm(p - q);
    } else {
        PolylineScan(p, n, vertex, q, index, distance);
    }
}

const KAM_Point2d kUnsetPoint2d{KAM_UNSET_VALUE, KAM_UNSET_VALUE};

// Squared distance below which two grid points coincide (a repeated seam row or column).
constexpr double kCoincidentSquared = KAM_ZERO_TOLERANCE;

}  // namespace

void ClosestPointOnSegment1d(double y, double a, double b, double& value, double* fraction, double* distance) {
    double f = 0.0;
    if (std::fabs(b - a) > 0.0) {
        f = (y - a) / (b - a);
        if (f < 0.0) {
            f = 0.0;
            value = a;
        } else if (f > 1.0) {
            f = 1.0;
            value = b;
        } else {
            value = y;
        }
    } else {
        value = a;
    }
    if (fraction) *fraction = f;
    if (distance) *distance = std::fabs(y - value);
}

void ClosestPointOnSegment2d(const KAM_Point2d& p, const KAM_Point2d& a, const KAM_Point2d& b, KAM_Point2d& q,
                             double* fraction, double* distance) {
    double f = 0.0;
    SegmentProjection(p, a, b, q, f);
    if (fraction) *fraction = f;
    if (distance) *distance = Norm(p - q);
}

void ClosestPointOnSegment3d(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, KAM_Point3d& q,
                             double* fraction, double* distance) {
    double f = 0.0;
    SegmentProjection(p, a, b, q, f);
    if (fraction) *fraction = f;
    if (distance) *distance = Norm(p - q);
}

void ClosestPointOnPolyline1d(double y, const KAM_Array<double>& values, double& value, double* index) {
    const int n = values.GetCount();
    const double* v = values.GetData();
    if (n <= 0) {
        value = KAM_UNSET_VALUE;
        if (index) *index = KAM_UNSET_VALUE;
        return;
    }
    if (n == 1) {
        value = v[0];
        if (index) *index = 0.0;
        return;
    }
    if (n == 2) {
        ClosestPointOnSegment1d(y, v[0], v[1], value, index, nullptr);
        return;
    }
    double best = v[0], e = std::fabs(y - v[0]), at = 0.0;
    double slot[2] = {e * e, 0.0};
    for (int i = 1; i < n; ++i) {
        slot[i % 2] = (y - v[i]) * (y - v[i]);
        const double reach = (v[i - 1] - v[i]) * (v[i - 1] - v[i]) + e * e;
        if (reach > slot[0] || reach > slot[1]) {
            double foot = 0.0, f = 0.0, d = 0.0;
            ClosestPointOnSegment1d(y, v[i - 1], v[i], foot, &f, &d);
            if (d < e) {
                e = d;
                best = foot;
                at = (i - 1) + f;
            }
        }
    }
    value = best;
    if (index) *index = at;
}

void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Point2d* points, int count, KAM_Point2d& q, double* index,
                              double* distance) {
    Polyline(
        p, points ? count : 0, [points](int i) { return points[i]; }, q, index, distance, kUnsetPoint2d);
}

void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Array<KAM_Point2d>& points, KAM_Point2d& q, double* index,
                              double* distance) {
    ClosestPointOnPolyline2d(p, points.GetData(), points.GetCount(), q, index, distance);
}

void ClosestPointOnPolyline2d(const KAM_Point2d& p, const KAM_Polyline2d& polyline, KAM_Point2d& q, double* index) {
    const auto& points = polyline.Points();
    ClosestPointOnPolyline2d(p, points.GetData(), points.GetCount(), q, index, nullptr);
}

void ClosestPointOnPolyline3d(const KAM_Point3d& p, const KAM_Point3d* points, int count, KAM_Point3d& q, double* index,
                              double* distance) {
    Polyline(
        p, points ? count : 0, [points](int i) { return points[i]; }, q, index, distance, KAM_UNSET_POINT);
}

void ClosestPointOnPolyline3d(const KAM_Point3d& p, const KAM_Array<KAM_Point3d>& points, KAM_Point3d& q, double* index,
                              double* distance) {
    ClosestPointOnPolyline3d(p, points.GetData(), points.GetCount(), q, index, distance);
}

namespace {

// Barycentric weights of the nearest point. Each vertex region is bounded by the perpendicular
// planes of its two edges, each edge region by its end planes and the face side; all tests are on
// dot products of the edge vectors, so an obtuse corner cannot capture a point of its edge's region.
void TriangleWeights(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                     double w[3]) {
    const KAM_Point3d ab = b - a, ac = c - a;
    const KAM_Point3d ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        w[0] = 1.0, w[1] = 0.0, w[2] = 0.0;
        return;
    }
    const KAM_Point3d bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) {
        w[0] = 0.0, w[1] = 1.0, w[2] = 0.0;
        return;
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        const double g = d1 / (d1 - d3);
        w[0] = 1.0 - g, w[1] = g, w[2] = 0.0;
        return;
    }
    const KAM_Point3d cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) {
        w[0] = 0.0, w[1] = 0.0, w[2] = 1.0;
        return;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double g = d2 / (d2 - d6);
        w[0] = 1.0 - g, w[1] = 0.0, w[2] = g;
        return;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        const double g = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        w[0] = 0.0, w[1] = 1.0 - g, w[2] = g;
        return;
    }
    const double sum = va + vb + vc;
    const double v = vb / sum, u = vc / sum;
    w[0] = 1.0 - v - u, w[1] = v, w[2] = u;
}

}  // namespace

void ClosestPointOnTriangle(const KAM_Point3d& p, const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c,
                            KAM_Point3d& q, double weights[3], double* distance) {
    double w[3] = {1.0, 0.0, 0.0};
    const KAM_Point3d normal = CrossProduct3d(c - b, a - c);
    if (normal.SquaredLength() > 0.0) {
        TriangleWeights(p, a, b, c, w);
        q = w[0] * a + w[1] * b + w[2] * c;
    } else {
        // No area: the longest edge stands for the triangle.
        const double la = Norm(b - c), lb = Norm(c - a), lc = Norm(a - b);
        double f = 0.0;
        if (la >= lb && la >= lc) {
            SegmentProjection(p, b, c, q, f);
            w[0] = 0.0, w[1] = 1.0 - f, w[2] = f;
        } else if (lb >= lc && lb >= la) {
            SegmentProjection(p, c, a, q, f);
            w[0] = f, w[1] = 0.0, w[2] = 1.0 - f;
        } else if (lc >= la && lc >= lb) {
            SegmentProjection(p, a, b, q, f);
            w[0] = 1.0 - f, w[1] = f, w[2] = 0.0;
        } else {
            q = a;
        }
    }
    if (weights) weights[0] = w[0], weights[1] = w[1], weights[2] = w[2];
    if (distance) *distance = Norm(p - q);
}

void ClosestPointOnGridCell(const KAM_Point3d& p, const KAM_Point3d& c00, const KAM_Point3d& c01,
                            const KAM_Point3d& c10, const KAM_Point3d& c11, KAM_Point3d& q, double st[2],
                            double* distance) {
    const KAM_Point3d m = 0.25 * (c00 + c01 + c10 + c11);
    // Triangles around the mean, with the cell coordinates of their corners.
    const KAM_Point3d* corners[4][3] = {{&c00, &c10, &m}, {&c10, &c11, &m}, {&c11, &c01, &m}, {&c01, &c00, &m}};
    static constexpr double kCoordinates[4][3][2] = {{{0, 0}, {1, 0}, {0.5, 0.5}},
                                                     {{1, 0}, {1, 1}, {0.5, 0.5}},
                                                     {{1, 1}, {0, 1}, {0.5, 0.5}},
                                                     {{0, 1}, {0, 0}, {0.5, 0.5}}};
    KAM_Point3d foot[4];
    double w[4][3], d[4];
    for (int k = 0; k < 4; ++k)
        ClosestPointOnTriangle(p, *corners[k][0], *corners[k][1], *corners[k][2], foot[k], w[k], &d[k]);
    int winner = -1;
    for (int k = 0; k < 4 && winner < 0; ++k) {
        bool smallest = true;
        for (int j = 0; j < 4; ++j)
            if (!(d[k] <= d[j])) smallest = false;
        if (smallest) winner = k;
    }
    double s = 0.5, t = 0.5;
    if (winner < 0) {
        q = m;
        if (distance) *distance = Norm(p - m);
    } else {
        s = t = 0.0;
        for (int j = 0; j < 3; ++j) {
            s += w[winner][j] * kCoordinates[winner][j][0];
            t += w[winner][j] * kCoordinates[winner][j][1];
        }
        q = foot[winner];
        if (distance) *distance = d[winner];
    }
    if (st) {
        st[0] = std::clamp(s, 0.0, 1.0);
        st[1] = std::clamp(t, 0.0, 1.0);
    }
}

namespace {

bool RowsCoincide(const KAM_Matrix<KAM_Point3d>& g, int r0, int r1) {
    for (int j = 0; j < g.Columns(); ++j)
        if (!((g(r0, j) - g(r1, j)).SquaredLength() <= kCoincidentSquared)) return false;
    return true;
}

bool ColumnsCoincide(const KAM_Matrix<KAM_Point3d>& g, int c0, int c1) {
    for (int i = 0; i < g.Rows(); ++i)
        if (!((g(i, c0) - g(i, c1)).SquaredLength() <= kCoincidentSquared)) return false;
    return true;
}

// The neighbouring line pairs (o, l) of a nearest line: the one before it (across the seam when the
// grid is closed) and the one after it.
int LinePairs(int nearest, int distinct, int total, bool closed, int pairs[2][2]) {
    int o = nearest > 0 ? nearest - 1 : (closed ? distinct - 1 : 0);
    int l = (o + 1) % distinct;
    int count = 0;
    const int limit = std::min(total, nearest + 2);
    while (l < limit && count < 2) {
        pairs[count][0] = o;
        pairs[count][1] = l;
        ++count;
        o = l;
        l = l + 1;
    }
    return count;
}

}  // namespace

void ClosestPointOnSampleGrid(const KAM_Point3d& p, const KAM_Matrix<KAM_Point3d>& grid, KAM_Point3d& q,
                              double position[2], double* distance) {
    const int rows = grid.Rows(), columns = grid.Columns();
    auto write = [&](double r, double c, double d) {
        if (position) position[0] = r, position[1] = c;
        if (distance) *distance = d;
    };
    if (rows <= 0 || columns <= 0) {
        q = KAM_UNSET_POINT;
        write(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        return;
    }
    if (rows == 1 && columns == 1) {
        q = grid(0, 0);
        write(0.0, 0.0, Norm(p - q));
        return;
    }
    if (rows == 2 && columns == 2) {
        double st[2], found = 0.0;
        ClosestPointOnGridCell(p, grid(0, 0), grid(0, 1), grid(1, 0), grid(1, 1), q, st, &found);
        write(st[0], st[1], found);
        return;
    }
    if (rows == 1 || columns == 1) {
        double index = 0.0, found = 0.0;
        if (rows == 1) {
            ClosestPointOnPolyline3d(p, grid.Row(0), columns, q, &index, &found);
            write(0.0, index, found);
        } else {
            // A single column is contiguous too: one point per row.
            ClosestPointOnPolyline3d(p, grid.Data(), rows, q, &index, &found);
            write(index, 0.0, found);
        }
        return;
    }
    const bool closedRows = RowsCoincide(grid, 0, rows - 1);
    const bool closedColumns = ColumnsCoincide(grid, 0, columns - 1);
    const int distinctRows = closedRows ? rows - 1 : rows;
    const int distinctColumns = closedColumns ? columns - 1 : columns;
    int nearestRow = 0, nearestColumn = 0;
    double nearest = (p - grid(0, 0)).SquaredLength();
    for (int i = 0; i < distinctRows; ++i) {
        const KAM_Point3d* row = grid.Row(i);
        for (int j = 0; j < distinctColumns; ++j) {
            const double squared = (p - row[j]).SquaredLength();
            if (squared < nearest) nearest = squared, nearestRow = i, nearestColumn = j;
        }
    }
    q = grid(0, 0);
    double best = Norm(p - q), bestRow = 0.0, bestColumn = 0.0;
    int rowPairs[2][2], columnPairs[2][2];
    const int rowPairCount = LinePairs(nearestRow, distinctRows, rows, closedRows, rowPairs);
    const int columnPairCount = LinePairs(nearestColumn, distinctColumns, columns, closedColumns, columnPairs);
    for (int rowPair = 0; rowPair < rowPairCount; ++rowPair) {
        const int i0 = rowPairs[rowPair][0], i1 = rowPairs[rowPair][1];
        for (int columnPair = 0; columnPair < columnPairCount; ++columnPair) {
            const int j0 = columnPairs[columnPair][0], j1 = columnPairs[columnPair][1];
            KAM_Point3d foot;
            double st[2], cellDistance = 0.0;
            ClosestPointOnGridCell(p, grid(i0, j0), grid(i0, j1), grid(i1, j0), grid(i1, j1), foot, st, &cellDistance);
            if (cellDistance < best) best = cellDistance, q = foot, bestRow = i0 + st[0], bestColumn = j0 + st[1];
        }
    }
    write(bestRow, bestColumn, best);
}
