// Moving one side of a NURBS surface to a point's projection.
#include "kernel/queries/surface_extension.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/queries/surface_closest_point.h"

bool ExtendSurfaceToPoint(KAM_NurbsSurface_ptr surface, int direction, int side, const KAM_Point3d& point) {
    if (side < 0) return false;
    if (!surface || (direction != 0 && direction != 1)) return true;
    KAM_Point3d foot;
    KAM_Point2d uv(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    ProjectPointOnSurface(point, KAM_Surface_ptr(surface), foot, &uv);
    const double c = direction == 0 ? uv.x : uv.y;
    if (!KAM_IsSet(c) || !std::isfinite(c)) return true;
    const KAM_Interval domain = surface->Domain(direction);
    const double a = domain.Min(), b = domain.Max(), m = 0.5 * (a + b);
    KAM_Interval wanted(a, b);
    if (c <= m && side < 1) {
        wanted = KAM_Interval(c, b);
    } else if (c > m && side >= 1) {
        wanted = KAM_Interval(a, c);
    } else {
        return true;
    }
    if (wanted.t0 < a || wanted.t1 > b) {
        (void)surface->Extend(direction, KAM_Interval(std::fmin(wanted.t0, a), std::fmax(wanted.t1, b)));
    } else if (wanted.t0 > a || wanted.t1 < b) {
        (void)surface->Trim(direction, wanted, KAM_PARAMETER_TOLERANCE);
    }
    return true;
}
