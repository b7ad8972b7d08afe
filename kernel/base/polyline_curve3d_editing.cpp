// Building polyline curves up and cleaning them.

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/polyline_curve_cleanup.h"
#include "kernel/base/polyline_curve_common.h"

bool KAM_PolylineCurve3d::SetPoints(const KAM_ObjectArray<KAM_Point3d>& points) {
    return polyline_curve::SetPoints(m_polyline.Points(), m_parameters, points);
}

int KAM_PolylineCurve3d::Append(const KAM_PolylineCurve3d& other) {
    if ((PointCount() > 0 && !IsValid()) || !other.IsValid() || &other == this) return 0;
    // The other's first vertex is taken to coincide with this curve's last.
    return polyline_curve::AppendCurve(m_polyline.Points(), m_parameters, m_snapTolerance, other, 1);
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
    KAM_Array<double> chords(n);
    chords.Append(t0);
    for (int i = 1; i < n; ++i) chords.Append(chords[i - 1] + (points[i] - points[i - 1]).Length());
    return polyline_curve::SetParameters(m_parameters, n, m_snapTolerance, chords);
}
