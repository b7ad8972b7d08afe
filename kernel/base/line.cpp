// KAM_Line: validity, distance, closest point and transformation.
#include "kernel/base/line.h"

#include <cmath>

#include "kernel/base/xform.h"

bool KAM_Line::IsValid() const { return std::fabs(1.0 - direction.SquaredLength()) <= KAM_ZERO_TOLERANCE; }

double KAM_Line::DistanceTo(const KAM_Point3d& q) const {
    if (!IsValid()) return KAM_UNSET_VALUE;
    const double s = DotProduct3d(direction, q - origin);
    const KAM_Point3d diff = origin + s * direction - q;
    // A NaN input has no distance; 0 would pass for a point on the line.
    if (std::isnan(diff.SquaredLength())) return KAM_UNSET_VALUE;
    return diff.Length();
}

bool KAM_Line::ClosestPointTo(const KAM_Point3d& q, KAM_Point3d& result) const {
    if (!IsValid()) return false;
    result = origin + DotProduct3d(direction, q - origin) * direction;
    return true;
}

bool KAM_Line::Transform(const KAM_Xform& xform) {
    origin = xform.TransformPoint(origin);
    if (!IsValid()) return false;
    direction = xform.TransformVector(direction);
    return direction.UnitizeAndGetLength() > 0.0;
}
