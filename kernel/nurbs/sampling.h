// Sample parameters and points of any curve or surface, following its structure.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/curve2d.h"

// Sample parameters and sample points of any curve or surface, following the structure of the
// geometry: the knots of NURBS geometry, the vertices of polylines, an equal division of the domain
// for other kinds; kinds above this layer answer through GetSampleParameters of their interface
// (strips sample their knot vector, with 3 more values per span when they have no NURBS form). The
// limits are minimum count, values per span and maximum count (0 or less: no requirement); an
// interval, when given, restricts the sampling, else the domain is sampled. Parameter lists ascend.
// An empty pointer or invalid geometry leaves every output as it was.

// NURBS curves of degree 1 with at least `minimum` control points and no values per span: the
// knots, clipped and closed to an interval that differs from the domain; other NURBS curves: the
// knot vector's sample parameters. Polyline curves: the vertex parameters (limits not applied).
void GetCurve2dSampleParameters(const KAM_Curve2d_ptr& curve, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum);
void GetCurve3dSampleParameters(const KAM_Curve3d_ptr& curve, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum);
// The rule of NURBS geometry for one knot vector with the given domain.
void KnotSampleParameters(const KAM_KnotVector& knots, const KAM_Interval& domain, const KAM_Interval* interval,
                          int minimum, int perSpan, int maximum, KAM_Array<double>& out);
// The parameters of one direction (0 u, 1 v; others change nothing); NURBS surfaces follow the
// rule of NURBS curves with the direction's knots.
void GetSurfaceSampleParameters(int direction, const KAM_Surface_ptr& surface, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum);

// Parameters and points together. Scalar and space curves take the limits 30, 0, 0; degree-1 NURBS
// geometry with enough control points gives its knots and control points without evaluation.
void SampleCurve1d(const KAM_Curve1d_ptr& curve, KAM_Array<double>& parameters, KAM_Array<double>& values);
void SampleCurve2d(const KAM_Curve2d_ptr& curve, KAM_Array<double>& parameters, KAM_ObjectArray<KAM_Point2d>& points,
                   int minimum, int perSpan, int maximum);
void SampleCurve3d(const KAM_Curve3d_ptr& curve, KAM_Array<double>& parameters, KAM_ObjectArray<KAM_Point3d>& points);
// u and v parameters and the grid of points, one row per u and one column per v.
void SampleSurface(const KAM_Surface_ptr& surface, KAM_Array<double>& us, KAM_Array<double>& vs,
                   KAM_Matrix<KAM_Point3d>& grid, const KAM_Interval* uInterval, const KAM_Interval* vInterval,
                   int minimumU, int minimumV, int perSpanU, int perSpanV, int maximumU, int maximumV);
