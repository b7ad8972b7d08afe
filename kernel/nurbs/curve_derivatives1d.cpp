// KAM_CurveDerivatives1d::ComputeTangentDirection.
#include "kernel/nurbs/curve_derivatives1d.h"

#include "kernel/base/kernel_constants.h"

void KAM_CurveDerivatives1d::ComputeTangentDirection() {
    const double ds[4] = {d1, d2, d3, d4};
    for (double d : ds) {
        if (d * d >= KAM_ZERO_TOLERANCE) {
            tangentSign = d > 0.0 ? 1.0 : -1.0;
            return;
        }
    }
    tangentSign = KAM_UNSET_VALUE;
}
