// Evaluation of whole parameter lists (points, derivatives, basis matrices) of curves and surfaces.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/knot_vector.h"

// Evaluation of whole parameter lists. NURBS geometry computes each parameter's basis functions
// once and combines the control points with them directly (a surface reuses the basis of each u and
// each v for the whole grid); other kinds are evaluated point by point. Every parameter is taken
// from below (side 0), and, as in the point evaluators, one within the geometry's tolerance of a
// domain end or a knot is evaluated there. A parameter that does not evaluate (farther outside the
// domain, unset or NaN, or a failing kind) gives unset values. An empty pointer leaves the outputs
// as they were; otherwise they are sized to the parameter counts first.

// Row i of basis holds the degree + 1 basis values at parameter i (knot vector's EvaluateBasis, from
// below) of control points first[i] .. first[i] + degree. A parameter outside the domain, unset or
// NaN gives a zero row with first[i] = 0, so that the row can still be applied to the control points.
// An unusable knot vector leaves both outputs as they were.
void EvaluateBasisMatrix(const KAM_KnotVector& knots, const KAM_Array<double>& parameters, KAM_Array<int>& first,
                         KAM_Matrix<double>& basis);
// With derivatives up to the order (0 or more): row i holds order + 1 blocks of degree + 1 values,
// block k the k-th derivatives (zero above the degree). Writes the knot vector's basis cache.
void EvaluateBasisMatrix(KAM_KnotVector& knots, const KAM_Array<double>& parameters, int order, KAM_Array<int>& first,
                         KAM_Matrix<double>& basis);

// Points, one per parameter.
void EvaluateCurve1dValues(const KAM_Curve1d_ptr& curve, const KAM_Array<double>& parameters,
                           KAM_Array<double>& values);
void EvaluateCurve2dPoints(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters,
                           KAM_ObjectArray<KAM_Point2d>& points);
void EvaluateCurvePoints(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                         KAM_ObjectArray<KAM_Point3d>& points);
// grid(i, j) is the point at (us[i], vs[j]).
void EvaluateSurfacePoints(const KAM_Surface_ptr& surface, const KAM_Array<double>& us, const KAM_Array<double>& vs,
                           KAM_Matrix<KAM_Point3d>& grid);

// Points and derivatives up to the order, in the curve evaluation layout: parameter i fills
// (order + 1) x dimension doubles from i (order + 1) dimension on. A negative order leaves the output
// as it was.
void EvaluateCurve1dDerivatives(const KAM_Curve1d_ptr& curve, const KAM_Array<double>& parameters, int order,
                                KAM_Array<double>& values);
void EvaluateCurve2dDerivatives(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters, int order,
                                KAM_Array<double>& values);
void EvaluateCurveDerivatives(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters, int order,
                              KAM_Array<double>& values);
// The partials up to total order in the surface evaluation layout, (order + 1)(order + 2) / 2 vectors
// of three doubles per grid point, grid point (i, j) at index i x (v count) + j.
void EvaluateSurfaceDerivatives(const KAM_Surface_ptr& surface, const KAM_Array<double>& us,
                                const KAM_Array<double>& vs, int order, KAM_Array<double>& values);
