// Building polyline curves up and cleaning them.

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/polyline_curve_cleanup.h"
#include "kernel/base/polyline_curve_common.h"

bool KAM_PolylineCurve2d::SetPoints(const KAM_ObjectArray<KAM_Point2d>& points) {
    return polyline_curve::SetPoints(m_polyline.Points(), m_parameters, points);
}

int KAM_PolylineCurve2d::Append(const KAM_PolylineCurve2d& other, int start) {
    if ((PointCount() > 0 && !IsValid()) || !other.IsValid() || &other == this) return 0;
    const int i0 = start >= 0 && start < other.PointCount() ? start : 0;
    return polyline_curve::AppendCurve(m_polyline.Points(), m_parameters, m_snapTolerance, other, i0);
}

int KAM_PolylineCurve2d::RemoveShortSegments(double tolerance) {
    if (m_parameters.GetCount() < 2) return 0;
    return polyline_cleanup::RemoveShortSegments(m_polyline.Points(), m_parameters,
                                                 NormalizePolylineTolerance(tolerance));
}

int KAM_PolylineCurve2d::Simplify(double tolerance) {
    const int removed = RemoveShortSegments(tolerance);
    return removed + polyline_cleanup::RemoveEndsOnCurveAndHairpins(*this, m_polyline.Points(), tolerance);
}
