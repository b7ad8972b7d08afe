// The hole-filling patches' names for the corner table and the side-function fillers of
// patch_corner_data.h: the same operations, forwarded.
#pragma once

#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/patches/patch_corner_data.h"

// A corner table of n rows (one per strip) by 2 columns of default records; a negative n gives an
// empty table. It is a KAM_Matrix, so SampleQuadBoundaryDerivatives fills it directly.
class KAM_SurfaceDerivativesTable : public KAM_Matrix<KAM_SurfaceDerivatives> {
public:
    explicit KAM_SurfaceDerivativesTable(int n) : KAM_Matrix<KAM_SurfaceDerivatives>(n > 0 ? n : 0, 2) {}
};

// Control values of a one-span function of degree 1 to 4 on [0, 1] from the value y0 at 0 and the
// value y1 and derivatives d1, d2, d3 at 1 (x coordinates for component 0, y for 1).
inline void ComputeQuadCornerTwists(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& y0, const KAM_Point2d& y1,
                                    const KAM_Point2d& d1, const KAM_Point2d& d2, const KAM_Point2d& d3) {
    SetBezierFunctionFromEndDerivatives(component, f, y0, y1, d1, d2, d3);
}

// The Hermite function of degree 1, 3 or 5 with end values P0, P1, end first derivatives D0, D1 and
// (degree 5) end second derivatives S0, S1. Other degrees leave f unchanged.
inline void ComputeTriangleCornerTwists(int component, KAM_NurbsCurve1d& f, const KAM_Point2d& P0,
                                        const KAM_Point2d& P1, const KAM_Point2d& D0, const KAM_Point2d& D1,
                                        const KAM_Point2d& S0, const KAM_Point2d& S1) {
    SetHermiteBezierFunction(component, f, P0, P1, D0, D1, S0, S1);
}
