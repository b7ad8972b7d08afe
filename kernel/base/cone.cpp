// KAM_Cone: the point over an apex-plane point and the closest point; cone queries in circle_cone_queries.cpp.
#include "kernel/base/cone.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {
// Below this |tan| (2^-52) the cone has opened into its apex plane.
constexpr double kFlatTangent = KAM_DOUBLE_EPSILON;
}  // namespace

KAM_Point3d& KAM_Cone::PointAt(double a, double b, KAM_Point3d& result) const {
    const KAM_Point3d v = a * plane.xAxis + b * plane.yAxis;
    const double rho = v.Length();
    const double t = std::tan(halfAngle);
    const double h = std::fabs(t) < kFlatTangent ? 0.0 : rho / t;
    result = plane.origin + v + h * plane.zAxis;
    return result;
}

bool KAM_Cone::ClosestPoint(const KAM_Point3d& p, KAM_Point3d& result) const {
    const KAM_Point3d w = p - plane.origin;
    double a = DotProduct3d(w, plane.xAxis), b = DotProduct3d(w, plane.yAxis);
    if (std::fabs(a) < KAM_ZERO_TOLERANCE && std::fabs(b) < KAM_ZERO_TOLERANCE) a = 1.0, b = 0.0;
    KAM_Point3d q;
    PointAt(a, b, q);
    KAM_Point3d u = q - plane.origin;
    u.Normalize();
    const double s = DotProduct3d(u, w);
    result = s <= 0.0 ? plane.origin : plane.origin + s * u;
    return true;
}
