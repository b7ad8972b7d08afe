// KAM_Circle: angle of a point, closest point, distance; the circle queries are in circle_cone_queries.cpp.
#include "kernel/base/circle.h"

#include <cmath>

bool KAM_Circle::AngleOf(const KAM_Point3d& p, double& angle) const {
    const KAM_Point3d w = p - plane.origin;
    double x = DotProduct3d(w, plane.xAxis), y = DotProduct3d(w, plane.yAxis);
    if (std::fabs(x) < KAM_ZERO_TOLERANCE && std::fabs(y) < KAM_ZERO_TOLERANCE) x = 1.0, y = 0.0;
    angle = std::atan2(y, x);
    // atan2 gives -pi for (-1, -0.0); the range is (-pi, pi].
    if (angle == -KAM_PI) angle = KAM_PI;
    return true;
}

bool KAM_Circle::ClosestPoint(const KAM_Point3d& p, KAM_Point3d& result) const {
    double t = 0.0;
    AngleOf(p, t);
    result = plane.origin + radius * (std::cos(t) * plane.xAxis + std::sin(t) * plane.yAxis);
    return true;
}

double KAM_Circle::DistanceTo(const KAM_Point3d& p) const {
    KAM_Point3d q;
    ClosestPoint(p, q);
    const KAM_Point3d diff = q - p;
    // A NaN input has no distance; 0 would pass for a point on the circle.
    if (std::isnan(diff.SquaredLength())) return KAM_UNSET_VALUE;
    return diff.Length();
}
