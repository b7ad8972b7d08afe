// Corner data of hole-filling patches: scalar Bezier functions from end data and the star point's
// projection onto reference geometry.
#pragma once

#include "core/array_holder.h"
#include "core/array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/strips/strip.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/nurbs_curve1d.h"

// The corner table of a hole bounded by a closed chain of strips: row k holds strip k's records at
// the lower (column 0) and upper (column 1) end of its interval, sampled to order c * c (c is 0, 1
// or 2) with v along the strip and u across it. A strip whose own order is below c * c has its
// missing partials completed from its neighbour at the corner: the pure cross derivatives from the
// neighbour's curve (or its record), the mixed ones zero. A negative own order counts as 0. The
// table is sized to n x 2 even for no strips; unset values of a strip propagate into its records.
void SampleQuadBoundaryDerivatives(int c, const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                   const KAM_ArrayHolder<KAM_Interval>& intervals, const KAM_Array<int>& stripOrders,
                                   KAM_Matrix<KAM_SurfaceDerivatives>& table);
// The end pair of one strip whose ends meet at a single corner: element 0 at the interval's lower
// end, element 1 at its upper end, completed against each other (the lower end first).
void SampleTriangleBoundaryDerivatives(int c, const KAM_Strip_ptr& strip, const KAM_Interval& interval, int stripOrder,
                                       KAM_ArrayHolder<KAM_SurfaceDerivatives>& ends);

// Control values of a one-span function of degree 1 to 4 on [0, 1] that starts at A and takes at 1
// the value B and the derivatives B1 .. B(p-1). The x coordinates are used when component <= 0,
// else the y coordinates. Other degrees leave f unchanged; missing control values are skipped.
void SetBezierFunctionFromEndDerivatives(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A, const KAM_Point2d& B,
                                         const KAM_Point2d& B1, const KAM_Point2d& B2, const KAM_Point2d& B3);
// The Hermite function of degree 1, 3 or 5 with values A, B and derivatives A1, B1 (and A2, B2 at
// degree 5) at 0 and 1. Other degrees leave f unchanged.
void SetHermiteBezierFunction(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A, const KAM_Point2d& B,
                              const KAM_Point2d& A1, const KAM_Point2d& B1, const KAM_Point2d& A2,
                              const KAM_Point2d& B2);

// The point of the surfaces, faces and mesh adapters among the references nearest to point (the
// first listed on ties) and the unit normal there. False, with both outputs unset, when no reference
// of those kinds gives a finite distance.
[[nodiscard]] bool ProjectStarPoint(const KAM_Point3d& point, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                    KAM_Point3d& projected, KAM_Point3d& normal);
