#include "kernel/base/polyline_curve3d.h"

#include <algorithm>
#include <cmath>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

bool StrictlyIncreasing(const double* p, int n) {
    for (int i = 1; i < n; ++i)
        if (!(p[i] > p[i - 1])) return false;  // also refuses NaN
    return true;
}

void FillIndexParameters(KAM_Array<double>& parameters, int n) {
    parameters.SetCount(n);
    for (int i = 0; i < n; ++i) parameters[i] = i;
}

}  // namespace

KAM_PolylineCurve3d::KAM_PolylineCurve3d() : m_parameters(10) {}

KAM_PolylineCurve3d::KAM_PolylineCurve3d(const KAM_ObjectArray<KAM_Point3d>& points) : m_parameters(10) {
    m_polyline.Points() = points;
    FillIndexParameters(m_parameters, points.GetCount());
}

KAM_PolylineCurve3d::KAM_PolylineCurve3d(const KAM_ObjectArray<KAM_Point3d>& points,
                                         const KAM_Array<double>& parameters)
    : m_parameters(10) {
    m_polyline.Points() = points;
    if (parameters.GetCount() == points.GetCount() && StrictlyIncreasing(parameters.GetData(), parameters.GetCount()))
        m_parameters = parameters;
    else
        FillIndexParameters(m_parameters, points.GetCount());
}

KAM_PolylineCurve3d::KAM_PolylineCurve3d(const KAM_PolylineCurve3d& other)
    : KAM_Curve3d(other), m_polyline(other.m_polyline), m_parameters(other.m_parameters),
      m_snapTolerance(other.m_snapTolerance) {}

KAM_PolylineCurve3d& KAM_PolylineCurve3d::operator=(const KAM_PolylineCurve3d& other) {
    if (this != &other) {
        m_polyline = other.m_polyline;
        m_parameters = other.m_parameters;
        m_snapTolerance = other.m_snapTolerance;
    }
    return *this;
}

int KAM_PolylineCurve3d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return -1;
    int total = m_polyline.Write(writer);
    if (total < 0) return total;
    const int bytes = writer.WriteDouble(m_snapTolerance);
    if (bytes < 0) return -2;
    total += bytes;
    const int n = m_polyline.PointCount();
    for (int i = 0; i < n; ++i) {
        if (i >= m_parameters.GetCount() || KAM_IsUnset(m_parameters[i])) return -4;
        const int b = writer.WriteDouble(m_parameters[i]);
        if (b < 0) return -4;
        total += b;
    }
    return total;
}

int KAM_PolylineCurve3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return -1;
    int total = m_polyline.Read(reader);
    if (total < 0) return total;
    double snap = 0.0;
    const int bytes = reader.ReadDouble(snap);
    if (bytes < 0) return -2;
    m_snapTolerance = snap;
    total += bytes;
    const int n = m_polyline.PointCount();
    KAM_Array<double> read(std::min(n, 1024));
    for (int i = 0; i < n; ++i) {
        double t = 0.0;
        const int b = reader.ReadDouble(t);
        if (b < 0) return -4;
        // An unset parameter could not be written again; the spacing rule lets it through at the end.
        if (KAM_IsUnset(t)) return -12;
        read.Append(t);
        total += b;
    }
    if (!SetParameters(read)) return -12;
    return total;
}

bool KAM_PolylineCurve3d::ParametersIncrease() const {
    return StrictlyIncreasing(m_parameters.GetData(), m_parameters.GetCount());
}

bool KAM_PolylineCurve3d::IsValid() const {
    return m_polyline.IsValid(KAM_PARAMETER_TOLERANCE) && m_parameters.GetCount() == m_polyline.PointCount() &&
           ParametersIncrease();
}

KAM_Geometry_ptr KAM_PolylineCurve3d::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_PolylineCurve3d(*this));
}

bool KAM_PolylineCurve3d::GetBoundingBox(KAM_BoundingBox& box) const { return m_polyline.GetBoundingBox(box); }

bool KAM_PolylineCurve3d::Transform(const KAM_Xform& xform) { return m_polyline.Transform(xform); }

bool KAM_PolylineCurve3d::IsClosed(double tolerance) const { return m_polyline.IsClosed(tolerance); }

bool KAM_PolylineCurve3d::IsLinear(double distanceTolerance, double angleTolerance) const {
    return m_polyline.IsLinear(distanceTolerance, angleTolerance);
}

KAM_Interval KAM_PolylineCurve3d::Domain() const {
    const int n = m_parameters.GetCount();
    if (n < 2) return KAM_Interval();
    return KAM_Interval(m_parameters[0], m_parameters[n - 1]);
}

bool KAM_PolylineCurve3d::SetDomain(const KAM_Interval& domain) {
    const int n = m_parameters.GetCount();
    const double a = domain.t0, b = domain.t1;
    if (n < 2 || !domain.IsSet() || !(a < b)) return false;
    double* p = m_parameters.GetData();
    const double span = std::fabs(p[n - 1] - p[0]);
    if (!(span > 0.0)) return false;
    if (m_snapTolerance > 0.0) {
        const double r = (b - a) / span;
        if (r < 1.0) {
            double gap = p[1] - p[0];
            for (int i = 2; i < n; ++i) gap = std::min(gap, p[i] - p[i - 1]);
            if (2.0 * m_snapTolerance > gap * r) return false;
        }
    }
    if (a == p[0] && b == p[n - 1]) return true;
    const double p0 = p[0], p1 = p[n - 1];
    for (int i = 1; i < n - 1; ++i) {
        const double f = (p[i] - p0) / (p1 - p0);
        p[i] = (1.0 - f) * a + f * b;
    }
    p[0] = a;
    p[n - 1] = b;
    return true;
}

int KAM_PolylineCurve3d::FindSegment(double t) const {
    const int n = m_parameters.GetCount();
    if (n == 0 || !(t >= m_parameters[0]) || !(t < m_parameters[n - 1])) return kNoSegment;
    const double* p = m_parameters.GetData();
    return static_cast<int>(std::upper_bound(p, p + n, t) - p);
}

bool KAM_PolylineCurve3d::Evaluate(double t, double* values, int n, int side) const {
    if (!values || n < 0 || !IsValid()) return false;
    const int count = m_parameters.GetCount();
    const double* p = m_parameters.GetData();
    if (m_snapTolerance > 0.0) {
        // Parameters increase, so the first one within the tolerance is the first at or above t - s.
        const double* q = std::lower_bound(p, p + count, t - m_snapTolerance);
        if (q != p + count && std::fabs(t - *q) <= m_snapTolerance) t = *q;
    }
    if (t == p[0])
        side = 1;
    else if (t == p[count - 1])
        side = 0;
    else if (!(t > p[0] && t < p[count - 1]))
        return false;  // outside the domain, or NaN

    const KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    const int j = FindSegment(t);
    int a, b;
    KAM_Point3d point;
    if (j == kNoSegment) {
        point = points[count - 1];
        a = count - 2;
        b = count - 1;
    } else if (t > p[j - 1]) {
        const double f = (t - p[j - 1]) / (p[j] - p[j - 1]);
        point = (1.0 - f) * points[j - 1] + f * points[j];
        a = j - 1;
        b = j;
    } else {
        point = points[j - 1];
        if (side != 0 || j - 1 == 0) {
            a = j - 1;
            b = j;
        } else {
            a = j - 2;
            b = j - 1;
        }
    }
    values[0] = point.x;
    values[1] = point.y;
    values[2] = point.z;
    if (n > 0) {
        const KAM_Point3d d = (points[b] - points[a]) * (1.0 / (p[b] - p[a]));
        values[3] = d.x;
        values[4] = d.y;
        values[5] = d.z;
        std::fill(values + 6, values + 3 * (n + 1), 0.0);
    }
    return true;
}

bool KAM_PolylineCurve3d::Reverse() {
    if (!IsValid()) return false;
    double* p = m_parameters.GetData();
    const int n = m_parameters.GetCount();
    std::reverse(p, p + n);
    for (int i = 0; i < n; ++i) p[i] = -p[i];
    return m_polyline.Reverse();
}

bool KAM_PolylineCurve3d::Trim(const KAM_Interval& domain, double tolerance) {
    const KAM_Interval whole = Domain();
    const double a = domain.t0, b = domain.t1;
    if (!whole.IsSet() || !domain.IsSet() || a == b) return false;
    if (!whole.Includes(a) || !whole.Includes(b)) return false;
    const int n = m_polyline.PointCount();
    if (n < 2 || m_parameters.GetCount() != n) return false;
    if (a == whole.t0 && b == whole.t1) return true;
    // A decreasing interval would turn the curve around; callers pass increasing ones.
    if (!(a < b)) return false;
    tolerance = KAM_EDIT_TOLERANCE_RULE.Apply(tolerance);

    const double* p = m_parameters.GetData();
    int start = -1, end = -1;
    bool startMoves = false, endMoves = false;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(a - p[i]) < tolerance) {
            start = i;
            break;
        }
        if (p[i] > a) {
            start = i - 1;
            startMoves = true;
            break;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        if (std::fabs(b - p[i]) < tolerance) {
            end = i;
            break;
        }
        if (p[i] < b) {
            end = i + 1;
            endMoves = true;
            break;
        }
    }
    // Both ends snapped onto one vertex, or their new parameters would not increase: nothing usable.
    if (start < 0 || end < 0 || end >= n || !(start < end)) return false;
    if ((start + 1 < end && !(a < p[start + 1])) || (end - 1 > start && !(p[end - 1] < b))) return false;

    KAM_Point3d startPoint, endPoint;
    if (startMoves && !EvPoint(a, startPoint, 1)) return false;
    if (endMoves && !EvPoint(b, endPoint, 0)) return false;

    KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    if (startMoves) points[start] = startPoint;
    if (endMoves) points[end] = endPoint;
    m_parameters[start] = a;
    m_parameters[end] = b;
    const int kept = end - start + 1;
    for (int i = 0; i < kept; ++i) {
        points[i] = points[start + i];
        m_parameters[i] = m_parameters[start + i];
    }
    points.SetCount(kept);
    m_parameters.SetCount(kept);
    return true;
}

void KAM_PolylineCurve3d::Dump(KAM_String& text, bool append) const {
    if (!append) text = "";
    text += "Parameter snap tolerance = ";
    text += KAM_String(m_snapTolerance);
    text += "\n";
    const int n = m_polyline.PointCount();
    text += "Number of Vertices of Polyline Curve = ";
    text += KAM_String(n);
    text += "\n";
    const KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    for (int i = 0; i < n; ++i) {
        text += "\t";
        text += KAM_String(i);
        text += "\t";
        text += KAM_String(i < m_parameters.GetCount() ? m_parameters[i] : KAM_UNSET_VALUE);
        text += "\t";
        AppendPoint3dText(points[i], text);
        text += "\n";
    }
}

bool KAM_PolylineCurve3d::GetParameters(KAM_Array<double>& out) const {
    out.SetCount(0);
    if (m_parameters.GetCount() < 2) return false;
    out = m_parameters;
    return true;
}

bool KAM_PolylineCurve3d::SetParameters(const KAM_Array<double>& parameters) {
    const int n = parameters.GetCount();
    if (n != m_polyline.PointCount()) return false;
    for (int i = 1; i < n; ++i)
        if (!(parameters[i] - parameters[i - 1] > 2.0 * m_snapTolerance)) return false;
    m_parameters = parameters;
    return true;
}

KAM_NurbsCurve3d_ptr KAM_PolylineCurve3d::ToNurbsCurve() const {
    KAM_NurbsCurve3d_ptr result;
    if (!IsValid()) return result;
    const int n = m_polyline.PointCount();
    KAM_NurbsCurve3d_ptr curve = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(1, n, false));
    KAM_NurbsCurveBase& engine = curve->Engine();
    // A degree-1 curve of n control points has exactly n knots, one per vertex.
    if (!engine.Knots().SetKnots(m_parameters.GetData(), n)) return result;
    engine.InvalidateCache();
    const KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    for (int i = 0; i < n; ++i)
        if (!curve->SetCV(i, points[i])) return result;
    return curve;
}

bool KAM_PolylineCurve3d::AppendPoint(const KAM_Point3d& point) {
    const int m = m_parameters.GetCount();
    double t = 0.0;
    if (m == 1)
        t = m_parameters[0] + 1.0;
    else if (m >= 2)
        t = m_parameters[m - 1] + (m_parameters[m - 1] - m_parameters[m - 2]);
    m_polyline.AppendPoint(point);
    m_parameters.Append(t);
    return true;
}

bool KAM_PolylineCurve3d::Append(double t, const KAM_Point3d& point) {
    const int m = m_parameters.GetCount();
    if (std::isnan(t) || (m > 0 && !(t - m_parameters[m - 1] > 2.0 * m_snapTolerance))) return false;
    m_polyline.AppendPoint(point);
    m_parameters.Append(t);
    return true;
}

bool KAM_PolylineCurve3d::Insert(int index, double t, const KAM_Point3d& point) {
    const int m = m_parameters.GetCount();
    const int b = index < 0 ? 0 : std::min(index, m);
    if (std::isnan(t)) return false;
    if (b > 0 && !(t - m_parameters[b - 1] > 2.0 * m_snapTolerance)) return false;
    if (b < m && !(m_parameters[b] - t > 2.0 * m_snapTolerance)) return false;
    KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    points.Insert(std::min(b, points.GetCount()), point);
    m_parameters.Insert(b, t);
    return true;
}

bool KAM_PolylineCurve3d::Remove(int index) {
    KAM_ObjectArray<KAM_Point3d>& points = m_polyline.Points();
    if (index < 0 || index >= points.GetCount()) return false;
    points.RemoveAt(index);
    m_parameters.Remove(index);
    return true;
}

void KAM_PolylineCurve3d::Empty() {
    m_polyline.Points().SetCount(0);
    m_parameters.SetCount(0);
}
