// Curve end alignment steps: orders 0 to 4 rewrite the control rows at both ends of a curve so that
// each end meets its target point, derivatives or symmetry plane; the curve alignment operator calls them.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/base/point3d.h"

class KAM_KnotVector;
struct KAM_Plane;

// Rows of an end: row k of the start is P_k, row k of the end is P_(n-1-k). Their derivative
// formulas (alignment_rows.h) run along a parameter growing from the end into the curve; targets
// may be given in either sense.
inline constexpr int kMaxCurveEndRows = 5;

// The steps, called in increasing order on the same points: each rewrites the row of its order at
// every end whose row count reaches it (targets of that order or a plane where the order has a plane
// rule, enough control points and degree), holds the lower rows, and hands both ends to
// ApplyCurveEndRows. targets[e].order is the end's continuity (-1: free or a plane end); planes may
// hold null. factor is the spread factor; the per-end factors scale the leg (order 1) or the
// tangential part of the derivative (orders 2 to 4), 0 leaving the natural one.
//
// Each answers false, with the points unchanged, when the inputs do not fit together (knot count,
// weights, a plane that is not valid, a factor that is not finite), when a target end that the step
// rewrites has a degenerate first derivative, when a new row is not finite, or when ApplyCurveEndRows
// fails.
[[nodiscard]] bool AlignCurveEndOrder0(KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
                                       const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2],
                                       double factor);
[[nodiscard]] bool AlignCurveEndOrder1(KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots,
                                       const KAM_CurveDerivatives targets[2], const KAM_Plane* const planes[2],
                                       double factor, const double tangentFactors[2]);
[[nodiscard]] bool AlignCurveEndOrder2(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                                       const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                                       const KAM_Plane* const planes[2], double factor,
                                       const double curvatureFactors[2]);
[[nodiscard]] bool AlignCurveEndOrder3(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                                       const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                                       const KAM_Plane* const planes[2], double factor,
                                       const double curvatureFactors[2]);
[[nodiscard]] bool AlignCurveEndOrder4(KAM_ObjectArray<KAM_Point3d>& points, const KAM_Array<double>& weights,
                                       const KAM_KnotVector& knots, const KAM_CurveDerivatives targets[2],
                                       const KAM_Plane* const planes[2], double factor,
                                       const double curvatureFactors[2]);

// Writes rows[e][k] for k < the end's count into the points. factor 0: the rows alone, true.
// Otherwise their displacement is relaxed over a displacement curve on the knot vector and added in
// full to the given rows and times the factor to the rest; false, with the points unchanged, when
// the knot vector is not clamped at both ends (unless the rows cover every point) or the relaxation
// fails. Also false, unchanged, for counts outside 0 .. min(n, 5), counts that together exceed n,
// a knot count other than the point count, or a row that is not finite.
[[nodiscard]] bool ApplyCurveEndRows(int startCount, int endCount, const KAM_Point3d rows[2][kMaxCurveEndRows],
                                     KAM_ObjectArray<KAM_Point3d>& points, const KAM_KnotVector& knots, double factor);
