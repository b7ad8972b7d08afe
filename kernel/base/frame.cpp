// KAM_Frame: validity and the coordinates of a point in the frame's axes.
#include "kernel/base/frame.h"

#include <cmath>

bool KAM_Frame::IsValid() const { return std::fabs(TripleProduct3d(xAxis, yAxis, zAxis)) > KAM_ZERO_TOLERANCE; }

void KAM_Frame::Coordinates(const KAM_Point3d& v, KAM_Point3d& result) const {
    const double det = TripleProduct3d(xAxis, yAxis, zAxis);
    if (!(std::fabs(det) > KAM_ZERO_TOLERANCE)) {
        result = KAM_UNSET_POINT;
        return;
    }
    const KAM_Point3d r(TripleProduct3d(v, yAxis, zAxis) / det, TripleProduct3d(xAxis, v, zAxis) / det,
                        TripleProduct3d(xAxis, yAxis, v) / det);
    result = r;
}
