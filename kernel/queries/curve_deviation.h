// The largest distance between two curves, optionally through a domain map.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/curve2d.h"

// The largest distance from a point of either of two curves A and B to the other, refined to a
// pair of points facing each other across the gap. pA, PA and pB, PB are sample parameters and
// points of the curves (as SampleCurve3d gives them). Point and parameter outputs may be null. Either
// curve invalid, or no sample pair to seed on: unset outputs and the unset deviation.

// From seeds (a0, b0) in two windows (in-out, replaced by the smooth spans when they do not hold
// their seeds): the largest of the two seed projections and the facing pair reached by a joint
// iteration.
double RefineDeviationPointsBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, double a0, double b0,
                                            KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point3d* pointA,
                                            KAM_Point3d* pointB, double* a, double* b);
double RefineDeviationPointsBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, double a0, double b0,
                                            KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point2d* pointA,
                                            KAM_Point2d* pointB, double* a, double* b);

// No correspondence, the two-sided largest gap: every interval between samples of either curve
// (with a NURBS curve's knots between them added as samples) whose bound (the samples' distances
// to the other polyline and both curves' sags, or the gap's change with the point's motion where
// the nearest point jumps between branches) can beat the best gap found is searched for a peak,
// each gap measured to the global closest point.
double MaxDeviationBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point3d>& PA,
                                   const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA, KAM_Point3d* pointB,
                                   double* a, double* b);
double MaxDeviationBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point2d>& PA,
                                   const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA, KAM_Point2d* pointB,
                                   double* a, double* b);
// Both curves sampled, the deviation alone.
double MaxDeviationBetweenCurves(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB);

// By normalised parameter: the sample at fraction s of one curve's sample range is projected onto
// the other within 0.05 of the fraction s of its range; projections onto an end of the other curve
// do not count.
double MaxDeviationBetweenCurvesByDomainMap3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point3d>& PA,
                                              const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                              KAM_Point3d* pointB, double* a, double* b);
double MaxDeviationBetweenCurvesByDomainMap2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point2d>& PA,
                                              const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                              KAM_Point2d* pointB, double* a, double* b);

// Both curves sampled at the common parameters p (a point list of another length is skipped); each
// sample is projected onto the other curve from its own parameter, as in the domain-map form.
double MaxDeviationBetweenCurvesOnCommonParameters3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                                     const KAM_Array<double>& p, const KAM_ObjectArray<KAM_Point3d>& PA,
                                                     const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                                     KAM_Point3d* pointB, double* a, double* b);
double MaxDeviationBetweenCurvesOnCommonParameters2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                                     const KAM_Array<double>& p, const KAM_ObjectArray<KAM_Point2d>& PA,
                                                     const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                                     KAM_Point2d* pointB, double* a, double* b);
