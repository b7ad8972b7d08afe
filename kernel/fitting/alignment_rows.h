// Alignment row helpers: edge rows of control nets, their corners, writing them back, and the
// end-derivative coefficients of clamped rational B-splines.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"

class KAM_KnotVector;

// Edges of a control net (i along u, j along v): 0 is v minimum (row k = column j = k), 1 is u maximum
// (row i = count u - 1 - k), 2 is v maximum (column j = count v - 1 - k), 3 is u minimum (row i = k).
// Rows of edges 0 and 2 run in increasing u, rows of edges 1 and 3 in increasing v.
//
// One level of an edge row table: the rows of the four edges at one distance k from their edge.
// A table is an array of levels, rows[k][e].
using KAM_EdgeRowLevel = KAM_ObjectArray<KAM_Point3d>[4];

// Rows. Row k of edge e, resized to its length; false, with the output empty, for an edge outside
// 0..3 or a row outside the net.
[[nodiscard]] bool GetEdgeControlRow(int edge, int row, const KAM_Matrix<KAM_Point3d>& net,
                                     KAM_ObjectArray<KAM_Point3d>& out);
[[nodiscard]] bool GetEdgeWeightRow(int edge, int row, const KAM_Matrix<double>& weights, KAM_Array<double>& out);

// Corners. The entry of rows[a][e1] at position c from the corner shared with e2 and the entry of
// rows[c][e2] at position a from it are the same net point. Average sets both to their mean; Copy
// overwrites e2's with e1's. False, and nothing changes, when the edges are not neighbours or a
// position lies outside its row.
[[nodiscard]] bool AverageEdgeRowCorner(int e1, int a, int e2, int c, KAM_EdgeRowLevel* rows);
[[nodiscard]] bool CopyEdgeRowCorner(int e1, int a, int e2, int c, KAM_EdgeRowLevel* rows);

// Writes rows[k][e] for k < rowCounts[e] into the net; rows holds at least that many levels.
// factor 0: the rows alone, true. Otherwise the change of those rows is spread over the net by
// relaxing a displacement surface on the knot vectors: the given rows land exactly, the rest moves
// by the factor times the relaxed displacement; false, and the net unchanged, when neither knot
// vector is clamped at both ends or the relaxation fails. Also false, unchanged, when a count is
// negative or exceeds the net across its edge, a given row has the wrong length, or the knot counts
// differ from the net's.
[[nodiscard]] bool ApplyEdgeRows(const int rowCounts[4], const KAM_EdgeRowLevel* rows, KAM_Matrix<KAM_Point3d>& net,
                                 const KAM_KnotVector& knotsU, const KAM_KnotVector& knotsV, double factor);

// End-derivative coefficients. At a clamped end, with Delta_i = P_i - P_0 counted from that end,
// the derivatives of the rational curve along a parameter growing into the curve are
// D1 = p f0 r1 Delta_1, D2 = a1 Delta_1 + a2 Delta_2, D3 = b1 Delta_1 + .. + b3 Delta_3 and
// D4 = c1 Delta_1 + .. + c4 Delta_4, with r_i = w_i / w_0.
//
// Factors f_0 .. f_(count-1) of the knot spans at an end (0 start, 1 end): 1 / (k[p+i] - k[p-1])
// at the start and 1 / (k[n-1] - k[n-2-i]) at the end. False, with out untouched, for another end
// or a count outside 1 .. n - 1 (a knot outside the vector).
[[nodiscard]] bool EndKnotFactors(int end, const KAM_KnotVector& knots, int count, double* out);
// Each writes the coefficients of Delta_1 .. Delta_k and returns r_k, the ratio of the highest
// control point involved. f holds f_0 .. f_(k-1), w the weights w_0 .. w_k from that end.
double SecondDerivativeEndCoefficients(int degree, const double f[2], const double w[3], double out[2]);
double ThirdDerivativeEndCoefficients(int degree, const double f[3], const double w[4], double out[3]);
double FourthDerivativeEndCoefficients(int degree, const double f[4], const double w[5], double out[4]);
