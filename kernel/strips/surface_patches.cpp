// Patch grids, kink splits, boundary samples and moving a surface side, for the layers above.
#include "kernel/strips/surface_patches.h"

#include <algorithm>

#include "kernel/base/kernel_constants.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

// Splits and trims keep knots within the parameter tolerance of the requested value.
constexpr double kSplitTolerance = KAM_PARAMETER_TOLERANCE;
// Steps between the samples of one side or trim.
constexpr int kSampleSteps = KAM_BOUNDARY_SAMPLE_COUNT - 1;
// Knots below this continuity order are kinks.
constexpr int kKinkContinuity = 1;

// Splits the surface held in `from` at t of `direction`: the lower part stays in `from`'s object,
// the upper part goes into `to` as a new surface.
bool SplitCell(KAM_NurbsSurface_ptr& from, KAM_NurbsSurface_ptr& to, int direction, double t) {
    if (!from) return false;
    KAM_NurbsSurface_ptr upper;
    upper = new KAM_NurbsSurface();
    if (!from->Split(direction, t, *from, *upper, kSplitTolerance)) return false;
    to = upper;
    return true;
}

}  // namespace

bool SplitSurfaceIntoPatches(KAM_Matrix<KAM_NurbsSurface_ptr>& patches, const KAM_NurbsSurface_ptr& surface,
                             const KAM_Array<double>& u, const KAM_Array<double>& v) {
    if (!surface || !surface->IsValid()) return false;
    const int nu = u.GetCount(), nv = v.GetCount();
    if (!patches.SetSize(nu + 1, nv + 1)) return false;
    patches(0, 0) = surface->Duplicate();
    if (!patches(0, 0)) return false;
    for (int i = 0; i < nu; ++i)
        if (!SplitCell(patches(i, 0), patches(i + 1, 0), 0, u[i])) return false;
    for (int a = 0; a <= nu; ++a)
        for (int j = 0; j < nv; ++j)
            if (!SplitCell(patches(a, j), patches(a, j + 1), 1, v[j])) return false;
    return true;
}

bool SplitSurfaceAtKinks(KAM_Matrix<KAM_NurbsSurface_ptr>& patches, const KAM_NurbsSurface_ptr& surface) {
    if (!surface || !surface->IsValid()) return false;
    KAM_Array<double> u, v;
    if (!surface->Knots(0).GetKnotsBelowContinuity(u, kKinkContinuity) ||
        !surface->Knots(1).GetKnotsBelowContinuity(v, kKinkContinuity))
        return false;
    return SplitSurfaceIntoPatches(patches, surface, u, v);
}

bool SampleSurfaceBoundary(KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Surface_ptr& surface, int side) {
    if (side < 1 || side > 4 || !surface || !surface->IsValid()) return false;
    const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
    if (!du.IsSet() || !dv.IsSet()) return false;
    const double umin = std::min(du.t0, du.t1), umax = std::max(du.t0, du.t1);
    const double vmin = std::min(dv.t0, dv.t1), vmax = std::max(dv.t0, dv.t1);
    // Side 1 u = umin, 2 v = vmax, 3 u = umax, 4 v = vmin; 1 and 3 run along v, 2 and 4 along u.
    const bool alongV = side == 1 || side == 3;
    const double fixed = side == 1 ? umin : side == 2 ? vmax : side == 3 ? umax : vmin;
    const double lo = alongV ? vmin : umin, hi = alongV ? vmax : umax;
    const double step = (hi - lo) / kSampleSteps;
    const int first = points.GetCount();
    for (int k = 0; k < KAM_BOUNDARY_SAMPLE_COUNT; ++k) {
        // The last sample is the end itself, not the sum of the steps.
        const double t = k == kSampleSteps ? hi : lo + k * step;
        KAM_Point3d p;
        const bool ok = alongV ? surface->EvPoint(fixed, t, p, 0, 0) : surface->EvPoint(t, fixed, p, 0, 0);
        if (!ok) {
            points.SetCount(first);
            return false;
        }
        points.Append(p);
    }
    return true;
}

bool MoveSurfaceSideToPoint(const KAM_NurbsSurface_ptr& surface, int dir, int side, const KAM_Point3d& point) {
    if (side < 0 || (dir != 0 && dir != 1) || !surface || !surface->IsValid()) return false;
    KAM_Point3d foot;
    KAM_Point2d uv;
    ProjectPointOnSurface(point, KAM_Surface_ptr(surface), foot, &uv);
    const double t = dir == 1 ? uv.y : uv.x;
    if (!foot.IsSet() || KAM_IsUnset(t)) return false;
    const KAM_Interval domain = surface->Domain(dir);
    if (!domain.IsSet()) return false;
    const double a = domain.Min(), b = domain.Max(), mid = (a + b) / 2;
    double lo = a, hi = b;
    if (t <= mid) {
        if (side == 0) lo = t;
    } else if (side >= 1) {
        hi = t;
    }
    // Exact comparisons meant: an end that did not move needs no edit.
    if (lo == a && hi == b) return true;
    const KAM_Interval target(lo, hi);
    if (lo < a || hi > b) return surface->Extend(dir, target);
    return surface->Trim(dir, target, kSplitTolerance);
}
