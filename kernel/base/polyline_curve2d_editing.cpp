// Building polyline curves up and cleaning them.

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve2d.h"
#include "kernel/base/polyline_curve_cleanup.h"

bool KAM_PolylineCurve2d::SetPoints(const KAM_ObjectArray<KAM_Point2d>& points) {
    KAM_ObjectArray<KAM_Point2d>& own = m_polyline.Points();
    if (&own == &points) {
        m_parameters.SetCount(0);
        for (int i = 0; i < own.GetCount(); ++i) m_parameters.Append(i);
        return true;
    }
    own.SetCount(0);
    m_parameters.SetCount(0);
    for (int i = 0; i < points.GetCount(); ++i) {
        own.Append(points[i]);
        m_parameters.Append(i);
    }
    return true;
}

int KAM_PolylineCurve2d::Append(const KAM_PolylineCurve2d& other, int start) {
    if ((PointCount() > 0 && !IsValid()) || !other.IsValid() || &other == this) return 0;
    const int m = m_parameters.GetCount();
    const int i0 = start >= 0 && start < other.PointCount() ? start : 0;
    const int k = other.PointCount() - i0;
    if (k <= 0) return 0;
    const KAM_Array<double>& q = other.m_parameters;
    double shift = 0.0;
    if (m == 1)
        shift = m_parameters[0] + 1.0 - q[i0];
    else if (m >= 2)
        shift = m_parameters[m - 1] + (m_parameters[m - 1] - m_parameters[m - 2]) - q[i0];
    const KAM_ObjectArray<KAM_Point2d>& points = other.m_polyline.Points();
    for (int i = i0; i < other.PointCount(); ++i) {
        m_polyline.Points().Append(points[i]);
        m_parameters.Append(q[i] + shift);
    }
    if (other.m_snapTolerance < m_snapTolerance) m_snapTolerance = other.m_snapTolerance;
    return k;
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
