// The nearest pair, every local closest pair and the crossings of two curves.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/curve2d.h"

// The nearest pair of points of two curves A and B, and every local closest pair (the crossings
// among them). All point and parameter outputs may be null. Either curve invalid: unset outputs and
// the unset distance (or no pairs).

// Joint Newton refinement of (a, b) from (a0, b0) inside two windows (in-out: an unset window, or
// one not holding its seed, becomes the smooth span at the seed): each step lowers the distance
// (damped where the full step does not, projected into the windows), and the pair is refined to
// convergence, relative to the windows and the curves' size there. Returns the distance of the
// final pair.
double RefineClosestPairOnCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, double a0, double b0,
                                   KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point3d* pointA,
                                   KAM_Point3d* pointB, double* a, double* b);
double RefineClosestPairOnCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, double a0, double b0,
                                   KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point2d* pointA,
                                   KAM_Point2d* pointB, double* a, double* b);

// The nearest pair from the sample lists of both curves: the nearest vertex-to-polyline pair seeds
// the refinement (of equal distances the first vertex of A, then of B, wins); every other local
// closest pair of the samples that could hide a nearer pair is refined as well; a pair in a valley
// (curves running side by side) is minimised along the valley's floor. Two NURBS curves are then
// searched over pairs of their Bezier pieces, nearest bound first, so that no pair of their points
// is nearer than the answer by more than the fine tolerance (a ten-billionth of the curves' extent,
// within a budget of piece pairs).
double ClosestPointsBetweenCurvesFromPolylines(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                               const KAM_Array<double>& paramsA,
                                               const KAM_ObjectArray<KAM_Point3d>& pointsA,
                                               const KAM_Array<double>& paramsB,
                                               const KAM_ObjectArray<KAM_Point3d>& pointsB, KAM_Point3d* pointA,
                                               KAM_Point3d* pointB, double* a, double* b);
double ClosestPointsBetweenCurves(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB, KAM_Point3d* pointA,
                                  KAM_Point3d* pointB, double* a, double* b);
// The distance of the nearest pair from the tessellations of both curves (KAM_Curve3d::Tessellate,
// started at the sample rule's density and refined by turning angle), their nearest vertex pairs
// refined as above. The unset distance when either curve is missing, invalid or fails to tessellate.
double ClosestPointsBetweenCurves3dTessellated(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB);

// Every local minimum of the distance between the curves as a refined pair, without tolerance: a
// caller keeps the pairs within its own. Two seeds give one pair only when they refine to the same
// pair, so crossings a fraction of a sample apart stay apart. The outputs are emptied first, then hold one entry per
// pair. Returns the number of pairs.
int IntersectCurves3d(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB, KAM_Array<double>& distances,
                      KAM_ObjectArray<KAM_Point3d>* pointsA, KAM_ObjectArray<KAM_Point3d>* pointsB,
                      KAM_Array<double>* paramsA, KAM_Array<double>* paramsB);
int IntersectCurves2d(const KAM_Curve2d_ptr& curveA, const KAM_Curve2d_ptr& curveB, KAM_Array<double>& distances,
                      KAM_Array<double>* paramsA);
