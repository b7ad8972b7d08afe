// Corner data of hole-filling patches: scalar Bezier functions from end data and the star point's
// projection onto reference geometry.
#pragma once

#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/nurbs_curve1d.h"

// Control values of a one-span function of degree 1 to 4 on [0, 1] that starts at A and takes at 1
// the value B and the derivatives B1 .. B(p-1). The x coordinates are used when component <= 0,
// else the y coordinates. Other degrees leave f unchanged; missing control values are skipped.
void SetBezierFunctionFromEndDerivatives(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& A,
                                         const KAM_Point2d& B, const KAM_Point2d& B1, const KAM_Point2d& B2,
                                         const KAM_Point2d& B3);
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
