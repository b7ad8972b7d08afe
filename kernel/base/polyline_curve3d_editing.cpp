// Building polyline curves up and cleaning them.

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/polyline_curve_cleanup.h"

bool KAM_PolylineCurve3d::SetPoints(const KAM_ObjectArray<KAM_Point3d>& points) {
    KAM_ObjectArray<KAM_Point3d>& own = m_polyline.Points();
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

int KAM_PolylineCurve3d::Append(const KAM_PolylineCurve3d& other) {
    if ((PointCount() > 0 && !IsValid()) || !other.IsValid() || &other == this) return 0;
    const int m = m_parameters.GetCount();
    const int i0 = 1;
    const int k = other.PointCount() - i0;
    if (k <= 0) return 0;
    const KAM_Array<double>& q = other.m_parameters;
    double shift = 0.0;
    if (m == 1)
        shift = m_parameters[0] + 1.0 - q[i0];
    else if (m >= 2)
        shift = m_parameters[m - 1] + (m_parameters[m - 1] - m_parameters[m - 2]) - q[i0];
    const KAM_ObjectArray<KAM_Point3d>& points = other.m_polyline.Points();
    for (int i = i0; i < other.PointCount(); ++i) {
        m_polyline.AppendPoint(points[i]);
        m_parameters.Append(q[i] + shift);
    }
    if (other.m_snapTolerance < m_snapTolerance) m_snapTolerance = other.m_snapTolerance;
    return k;
}

int KAM_PolylineCurve3d::RemoveShortSegments(double tolerance) {
    if (m_parameters.GetCount() < 2) return 0;
    return polyline_cleanup::RemoveShortSegments(m_polyline.Points(), m_parameters,
                                                 NormalizePolylineTolerance(tolerance));
}

int KAM_PolylineCurve3d::Simplify(double tolerance) {
    const int removed = RemoveShortSegments(tolerance);
    return removed + polyline_cleanup::RemoveEndsOnCurveAndHairpins(*this, m_polyline.Points(), tolerance);
}

bool KAM_PolylineCurve3d::SetChordLengthParameters(double t0) {
    const int n = PointCount();
    if (m_parameters.GetCount() != n) return false;
    if (n == 0) return true;
    const KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    m_parameters[0] = t0;
    for (int i = 1; i < n; ++i) m_parameters[i] = m_parameters[i - 1] + (points[i] - points[i - 1]).Length();
    return true;
}
