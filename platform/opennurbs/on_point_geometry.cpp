// ON_Point: box, transform and archive payload.
#include "platform/opennurbs/on_point_geometry.h"

#include <algorithm>

#include "platform/opennurbs/on_binary_archive.h"

ON_OBJECT_IMPLEMENT(ON_Point, ON_Geometry, "6f3c2a81-4b9d-4e57-a1d0-8c2e5b7f9a13")

bool ON_Point::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!point.IsValid()) return false;
    grow = grow && box_min[0] <= box_max[0] && box_min[1] <= box_max[1] && box_min[2] <= box_max[2];
    for (int i = 0; i < 3; ++i) {
        box_min[i] = grow ? std::min(box_min[i], point[i]) : point[i];
        box_max[i] = grow ? std::max(box_max[i], point[i]) : point[i];
    }
    return true;
}

bool ON_Point::Transform(const ON_Xform& xform) {
    point.Transform(xform);
    return point.IsValid();
}

bool ON_Point::Write(ON_BinaryArchive& archive) const { return archive.WritePoint(point); }

bool ON_Point::Read(ON_BinaryArchive& archive) {
    ON_3dPoint p;
    if (!archive.ReadPoint(p)) return false;
    point = p;
    return true;
}
