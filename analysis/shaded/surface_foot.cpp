// The foot of a point on a surface from a nearby start: Newton steps, then a search; see surface_foot.h.
#include "analysis/shaded/surface_foot.h"

#include <cmath>

#include "platform/opennurbs/on_surface.h"

bool LocalSurfaceFoot(const ON_Surface& surface, const ON_3dPoint& point, double& u, double& v) {
    const ON_Interval du = surface.Domain(0), dv = surface.Domain(1);
    if (!du.Includes(u) || !dv.Includes(v)) return false;
    const double stepTolerance = 1e-13 * (du.Length() + dv.Length());
    for (int iteration = 0; iteration < 12; ++iteration) {
        ON_3dPoint p;
        ON_3dVector su, sv, suu, suv, svv;
        if (!surface.Ev2Der(u, v, p, su, sv, suu, suv, svv)) return false;
        const ON_3dVector d = p - point;
        const double fu = d * su, fv = d * sv;
        const double a = su * su + d * suu, b = su * sv + d * suv, c = sv * sv + d * svv;
        const double det = a * c - b * b;
        if (!(det > 0.0) || !(a > 0.0)) return false;
        const double stepU = (c * fu - b * fv) / det, stepV = (a * fv - b * fu) / det;
        u -= stepU;
        v -= stepV;
        if (!du.Includes(u) || !dv.Includes(v)) return false;
        if (std::fabs(stepU) + std::fabs(stepV) <= stepTolerance) return true;
    }
    return false;
}

bool SurfaceFootFrom(const ON_Surface& surface, const ON_3dPoint& point, double& u, double& v) {
    const double u0 = u, v0 = v;
    if (LocalSurfaceFoot(surface, point, u, v)) return true;
    u = u0;
    v = v0;
    return surface.GetClosestPoint(point, &u, &v);
}
