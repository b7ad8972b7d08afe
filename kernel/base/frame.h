// KAM_Frame: a point with three independent axes of any lengths and angles.
#pragma once

#include "kernel/base/point3d.h"

// A point with three axes of any lengths and angles; usable when the axes are independent.
struct KAM_Frame {
    KAM_Point3d origin{0, 0, 0};
    KAM_Point3d xAxis{1, 0, 0};
    KAM_Point3d yAxis{0, 1, 0};
    KAM_Point3d zAxis{0, 0, 1};

    // |x . (y x z)| above the zero tolerance.
    bool IsValid() const;
    // The components (a, b, c) with a x + b y + c z = v; the unset point when the axes are dependent.
    void Coordinates(const KAM_Point3d& v, KAM_Point3d& result) const;
};
