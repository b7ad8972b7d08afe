// A polyline: a point array with polyline queries, parameterised by point index.
#pragma once

#include "platform/opennurbs/on_array.h"

class KAM_PLATFORM_API ON_Polyline : public ON_3dPointArray {
public:
    ON_Polyline() = default;
    ON_Polyline(const ON_3dPointArray& points) : ON_3dPointArray(points) {}

    int PointCount() const { return Count(); }
    int SegmentCount() const { return Count() > 0 ? Count() - 1 : 0; }
    // At least two points, all valid, no two consecutive within the tolerance.
    bool IsValid(double tolerance = 0.0) const;
    // Closed when it has at least four points and its ends agree within the tolerance.
    bool IsClosed(double tolerance = 0.0) const;
    double Length() const;
    // At parameter t: segment floor(t), clamped to the ends.
    ON_3dPoint PointAt(double t) const;
    ON_3dVector DerivativeAt(double t) const;
    // Removes points within the tolerance of the previous kept point (the last point is kept and the
    // one before it removed); answers the number removed.
    int Clean(double tolerance = 0.0);
};
