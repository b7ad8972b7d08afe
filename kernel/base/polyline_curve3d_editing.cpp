// Building polyline curves up and cleaning them.

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline_curve3d.h"

namespace {

// A vertex where the chain turns back by less than this angle (degrees) is a hairpin.
constexpr double kHairpinDegrees = 0.1;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Distance from p to the polyline through the n points.
double DistanceToPolyline(const KAM_Point3d& p, const KAM_Point3d* points, int n) {
    double best = (p - points[0]).Length();
    for (int i = 1; i < n; ++i) {
        const KAM_Point3d s = points[i] - points[i - 1];
        const double ss = s.SquaredLength();
        double f = ss > 0.0 ? DotProduct3d(p - points[i - 1], s) / ss : 0.0;
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        const double d = (p - (points[i - 1] + f * s)).Length();
        if (d < best) best = d;
    }
    return best;
}

}  // namespace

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
    tolerance = NormalizePolylineTolerance(tolerance);
    KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    const int n = points.GetCount();
    const bool withParameters = m_parameters.GetCount() == n;
    // Each vertex is compared with its predecessor as the two stood before the walk, so a run of close
    // vertices collapses onto its first; the first vertex always stays.
    KAM_Point3d previous = points[0];
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        const KAM_Point3d current = points[i];
        if (!((current - previous).Length() <= tolerance)) {
            if (withParameters) m_parameters[kept] = m_parameters[i];
            points[kept++] = current;
        }
        previous = current;
    }
    points.SetCount(kept);
    if (withParameters) m_parameters.SetCount(kept);
    return n - kept;
}

int KAM_PolylineCurve3d::Simplify(double tolerance) {
    int removed = RemoveShortSegments(tolerance);
    int n = PointCount();
    if (n < 3) return removed;
    KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    if (n == 3) {
        if ((points[0] - points[2]).Length() < tolerance) {
            Remove(2);
            ++removed;
        }
        return removed;
    }
    // End vertices lying on the rest of the curve, both measured to the same inner part.
    KAM_ObjectArray<KAM_Point3d> innerPoints;
    KAM_Array<double> innerParameters;
    for (int i = 1; i + 1 < n; ++i) {
        innerPoints.Append(points[i]);
        if (i < m_parameters.GetCount()) innerParameters.Append(m_parameters[i]);
    }
    const KAM_PolylineCurve3d inner(innerPoints, innerParameters);
    auto distanceToInner = [&](const KAM_Point3d& p) {
        if (!inner.IsValid()) return KAM_UNSET_VALUE;
        return DistanceToPolyline(p, innerPoints.GetData(), innerPoints.GetCount());
    };
    const double last = distanceToInner(points[n - 1]), first = distanceToInner(points[0]);
    if (KAM_IsSet(last) && last < tolerance) {
        Remove(n - 1);
        ++removed;
    }
    if (KAM_IsSet(first) && first < tolerance) {
        Remove(0);
        ++removed;
    }
    // Hairpins: the chain doubles back at vertex i.
    for (int i = 1; i <= PointCount() - 2; ++i) {
        const KAM_Point3d u = points[i] - points[i - 1], w = points[i] - points[i + 1];
        const double uu = u.SquaredLength(), ww = w.SquaredLength();
        if (!(uu > KAM_ZERO_TOLERANCE && ww > KAM_ZERO_TOLERANCE)) continue;
        double c = DotProduct3d(u, w) / std::sqrt(uu * ww);
        c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
        if (std::acos(c) * kDegreesPerRadian < kHairpinDegrees) {
            Remove(i);
            ++removed;
        }
    }
    return removed;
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
