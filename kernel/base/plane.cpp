// KAM_Plane: construction, distance, projection, transformation; crossings in plane_curve_intersection.cpp.
#include "kernel/base/plane.h"

#include <cmath>

#include "core/object_array.h"
#include "kernel/base/xform.h"

namespace {

// |1 - |v|^2| within the zero tolerance; false for NaN.
bool IsUnitSquared(const KAM_Point3d& v) { return std::fabs(1.0 - v.SquaredLength()) <= KAM_ZERO_TOLERANCE; }

}  // namespace

bool KAM_Plane::CreateFromNormal(const KAM_Point3d& o, const KAM_Point3d& normal) {
    origin = o;
    zAxis = normal;
    d = KAM_UNSET_VALUE;
    if (!(zAxis.UnitizeAndGetLength() > 0.0)) return false;
    xAxis = PerpendicularVector3d(zAxis);
    if (!(xAxis.UnitizeAndGetLength() > 0.0)) return false;
    yAxis = CrossProduct3d(zAxis, xAxis);
    if (!(yAxis.UnitizeAndGetLength() > 0.0)) return false;
    d = -DotProduct3d(origin, zAxis);
    // A non-finite origin or normal leaves no plane to speak of.
    if (!std::isfinite(d) || !IsUnitSquared(zAxis)) {
        d = KAM_UNSET_VALUE;
        return false;
    }
    return true;
}

bool KAM_Plane::CreateFromFrame(const KAM_Point3d& o, const KAM_Point3d& xDir, const KAM_Point3d& second) {
    origin = o;
    xAxis = xDir;
    d = KAM_UNSET_VALUE;
    if (!(xAxis.UnitizeAndGetLength() > 0.0)) return false;
    yAxis = second - DotProduct3d(second, xAxis) * xAxis;
    if (!(yAxis.UnitizeAndGetLength() > 0.0)) return false;
    zAxis = CrossProduct3d(xAxis, yAxis);
    if (!IsUnitSquared(zAxis)) return false;
    d = -DotProduct3d(origin, zAxis);
    if (!std::isfinite(d)) {
        d = KAM_UNSET_VALUE;
        return false;
    }
    return true;
}

bool KAM_Plane::IsValid() const {
    if (!IsUnitSquared(zAxis) || !IsUnitSquared(xAxis) || !IsUnitSquared(yAxis)) return false;
    const double t = TripleProduct3d(xAxis, yAxis, zAxis);
    return t > 0.0 && std::fabs(1.0 - t) <= KAM_ZERO_TOLERANCE && KAM_IsSet(d);
}

double KAM_Plane::DistanceTo(const KAM_Point3d& p) const {
    if (KAM_IsUnset(d) || !IsUnitSquared(zAxis)) return KAM_UNSET_VALUE;
    return DotProduct3d(zAxis, p) + d;
}

void KAM_Plane::CountCrossings(const KAM_ObjectArray<KAM_Point3d>& points, int& count) const {
    count = 0;
    const int n = points.GetCount();
    if (n == 0) return;
    double next = DistanceTo(points[n - 1]);
    for (int j = n - 1; j > 0; --j) {
        const double here = DistanceTo(points[j - 1]);
        if (next == 0.0 || next * here < 0.0) ++count;
        next = here;
    }
    if (next == 0.0) ++count;
}

bool KAM_Plane::ClosestPointTo(const KAM_Point3d& p, KAM_Point3d& result) const {
    const KAM_Point3d w = p - origin;
    result = origin + DotProduct3d(w, xAxis) * xAxis + DotProduct3d(w, yAxis) * yAxis;
    return true;
}

bool KAM_Plane::Transform(const KAM_Xform& xform) {
    const KAM_Point3d o = xform.TransformPoint(origin);
    const KAM_Point3d x = xform.TransformVector(xAxis);
    const KAM_Point3d y = xform.TransformVector(yAxis);
    return CreateFromFrame(o, x, y);
}

bool KAM_Plane::Flip() {
    if (!IsUnitSquared(zAxis)) return false;
    const KAM_Point3d x = xAxis;
    xAxis = yAxis;
    yAxis = x;
    zAxis = -zAxis;
    if (KAM_IsSet(d)) d = -d;
    return true;
}
