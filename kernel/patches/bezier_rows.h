// Operations on one Bezier control row in space: degree elevation and reduction to the end data;
// and the normals of single-span Bezier patches from their nets, for measuring seams.
#pragma once

#include "core/object_array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/triangular_point_net.h"

// The row P0 .. P(n-1) is a Bezier curve of degree n - 1 on [0, 1].

// Raises the degree by one in place, keeping the curve: the row grows by one point. False, and
// nothing changes, only for an empty row.
bool ElevateBezierDegree(KAM_ObjectArray<KAM_Point3d>& row);

// Replaces the interior of the row by the lowest-degree curve (degree a + b - 1) that keeps the
// position and derivatives up to order a - 1 at the start and b - 1 at the end, raised back to the
// row's degree; the first a and last b points stay. Unchanged, and true, when a + b is at least the
// point count. False, and nothing changes, when a or b lies outside 1 .. 4 or a point is not finite.
[[nodiscard]] bool ReduceToHermiteRow(KAM_ObjectArray<KAM_Point3d>& row, int a, int b);

// Su x Sv (not normalised) of the tensor Bezier patch of degree p with the (p + 1) x (p + 1) net n
// (n(i, j): i along u, j along v) on an edge at t: 0 at v = 0, 1 at u = 1, 2 at v = 1, 3 at u = 0;
// t runs along u on edges 0 and 2 and along v on 1 and 3. Only the two rows next to the edge take
// part. p at most 32.
KAM_Point3d BezierPatchEdgeNormal(const KAM_Matrix<KAM_Point3d>& n, int p, int edge, double t);

// The normal (not normalised) of the triangular Bezier patch with the net t (row r, position j is
// the point with indices (r - j, j, rows - 1 - r)) at the barycentric point (a, b, 1 - a - b):
// (B - A) x (C - A) for the last de Casteljau points A, B, C. At most 33 rows.
KAM_Point3d TriangleBezierNormal(const KAM_TriangularPointNet& t, double a, double b);
