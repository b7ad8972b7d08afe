// KAM_Ellipse3d: binary form, evaluation, trim, circle test and exact rational NURBS form.
#include "kernel/nurbs/ellipse3d.h"

#include <cmath>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

int WriteInterval(KAM_BinaryWriter& writer, const KAM_Interval& interval) {
    const int a = writer.WriteDouble(interval.t0);
    if (a < 0) return a;
    const int b = writer.WriteDouble(interval.t1);
    if (b < 0) return b;
    return a + b;
}

int ReadInterval(KAM_BinaryReader& reader, KAM_Interval& interval) {
    KAM_Interval read;
    const int a = reader.ReadDouble(read.t0);
    if (a < 0) return a;
    const int b = reader.ReadDouble(read.t1);
    if (b < 0) return b;
    interval = read;
    return a + b;
}

int ReadPoint(KAM_BinaryReader& reader, KAM_Point3d& point) {
    KAM_Point3d read;
    const int n = reader.ReadPoint3d(read);
    if (n >= 0) point = read;
    return n;
}

}  // namespace

int KAM_Ellipse3d::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = 0;
    int n = writer.WritePoint3d(m_centre);
    if (n < 0) return kCentreFailed;
    total += n;
    if ((n = writer.WritePoint3d(m_firstAxis)) < 0) return kFirstAxisFailed;
    total += n;
    if ((n = writer.WritePoint3d(m_secondAxis)) < 0) return kSecondAxisFailed;
    total += n;
    if ((n = WriteInterval(writer, m_angles)) < 0) return kAnglesFailed;
    total += n;
    if ((n = WriteInterval(writer, m_domain)) < 0) return kDomainFailed;
    return total + n;
}

int KAM_Ellipse3d::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = 0;
    int n = ReadPoint(reader, m_centre);
    if (n < 0) return kCentreFailed;
    total += n;
    if ((n = ReadPoint(reader, m_firstAxis)) < 0) return kFirstAxisFailed;
    total += n;
    if ((n = ReadPoint(reader, m_secondAxis)) < 0) return kSecondAxisFailed;
    total += n;
    if ((n = ReadInterval(reader, m_angles)) < 0) return kAnglesFailed;
    total += n;
    if ((n = ReadInterval(reader, m_domain)) < 0) return kDomainFailed;
    return total + n;
}

bool KAM_Ellipse3d::IsValid() const {
    // A NaN anywhere fails these comparisons and so makes the ellipse invalid.
    if (!(m_firstAxis.SquaredLength() > KAM_ZERO_TOLERANCE) || !(m_secondAxis.SquaredLength() > KAM_ZERO_TOLERANCE))
        return false;
    if (m_angles.IsSet() && !(std::fabs(m_angles.t0 - m_angles.t1) > KAM_ZERO_TOLERANCE)) return false;
    if (!m_domain.IsSet()) return false;
    return std::fabs(m_domain.t0 - m_domain.t1) > KAM_ZERO_TOLERANCE && m_domain.t0 < m_domain.t1;
}

KAM_Geometry_ptr KAM_Ellipse3d::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Ellipse3d(*this)); }

bool KAM_Ellipse3d::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!IsValid()) return false;
    // Each coordinate of cos(a) A + sin(a) B swings by the length of (A_i, B_i): the axes' ends alone
    // fall short of the extremes when the axes are turned against the coordinate axes.
    const KAM_Point3d reach(std::hypot(m_firstAxis.x, m_secondAxis.x), std::hypot(m_firstAxis.y, m_secondAxis.y),
                            std::hypot(m_firstAxis.z, m_secondAxis.z));
    box.Union(m_centre - reach);
    box.Union(m_centre + reach);
    return true;
}

bool KAM_Ellipse3d::Transform(const KAM_Xform& xform) {
    if (!IsValid()) return false;
    xform.TransformPoint(m_centre, m_centre);
    xform.TransformVector(m_firstAxis, m_firstAxis);
    xform.TransformVector(m_secondAxis, m_secondAxis);
    return true;
}

bool KAM_Ellipse3d::IsPeriodic() const { return IsClosed(KAM_ZERO_TOLERANCE); }

bool KAM_Ellipse3d::SetDomain(const KAM_Interval& domain) {
    if (!domain.IsSet() || KAM_IsExactly(domain.t0, domain.t1)) return false;
    m_domain = domain;
    return true;
}

double KAM_Ellipse3d::AngleAt(double t) const {
    if (m_domain == m_angles) return t;  // exact: the parameter is the angle
    const double s = m_domain.NormalizedParameterAt(t);
    if (!m_angles.IsSet() || KAM_IsUnset(s)) return KAM_UNSET_VALUE;
    return (1.0 - s) * m_angles.t0 + s * m_angles.t1;
}

KAM_Point3d KAM_Ellipse3d::PointAt(double t, int) const {
    const double a = AngleAt(t);
    if (KAM_IsUnset(a)) return KAM_UNSET_POINT;
    return m_centre + std::cos(a) * m_firstAxis + std::sin(a) * m_secondAxis;
}

bool KAM_Ellipse3d::Evaluate(double t, double* values, int n, int) const {
    if (!IsValid()) return false;
    if (n < 0) return true;
    if (!values) return false;
    const double lo = m_domain.Min(), hi = m_domain.Max();
    if (std::fabs(t - lo) <= KAM_PARAMETER_TOLERANCE)
        t = lo;
    else if (std::fabs(t - hi) <= KAM_PARAMETER_TOLERANCE)
        t = hi;
    else if (!(t >= lo && t <= hi))
        return false;
    const double angle = AngleAt(t);
    if (KAM_IsUnset(angle)) return false;
    const double rate = m_domain == m_angles ? 1.0 : (m_angles.t1 - m_angles.t0) / (m_domain.t1 - m_domain.t0);
    const double cosine = std::cos(angle), sine = std::sin(angle);
    // Derivative k of (cos, sin) is (cos, sin) turned by k quarter turns.
    const double cs[4] = {cosine, -sine, -cosine, sine};
    const double sn[4] = {sine, cosine, -sine, -cosine};
    // The point as PointAt forms it, so that both agree to the last bit.
    const KAM_Point3d point = m_centre + cosine * m_firstAxis + sine * m_secondAxis;
    values[0] = point.x;
    values[1] = point.y;
    values[2] = point.z;
    double scale = 1.0;
    for (int k = 1; k <= n; ++k) {
        scale *= rate;
        const KAM_Point3d derivative = (cs[k % 4] * scale) * m_firstAxis + (sn[k % 4] * scale) * m_secondAxis;
        values[3 * k] = derivative.x;
        values[3 * k + 1] = derivative.y;
        values[3 * k + 2] = derivative.z;
    }
    return true;
}

bool KAM_Ellipse3d::Reverse() {
    if (!IsValid()) return false;
    m_angles = KAM_Interval(m_angles.t1, m_angles.t0);
    m_domain = KAM_Interval(-m_domain.t1, -m_domain.t0);
    return true;
}

bool KAM_Ellipse3d::Trim(const KAM_Interval& domain, double tolerance) {
    const double a = domain.t0, b = domain.t1;
    if (!domain.IsSet() || a == b || !m_domain.IsSet()) return false;
    if (!m_domain.Includes(a) || !m_domain.Includes(b)) return false;
    const double t0 = m_domain.t0, t1 = m_domain.t1;
    if (std::fabs(a - t0) <= tolerance && std::fabs(b - t1) <= tolerance) return true;
    // A decreasing interval would leave a decreasing domain, which no ellipse is valid with.
    if (!(a < b)) return false;
    KAM_Interval angles = m_angles;
    if (std::fabs(a - t0) > tolerance) angles.t0 = AngleAt(a);
    if (std::fabs(b - t1) > tolerance) angles.t1 = AngleAt(b);
    m_angles = angles;
    m_domain = KAM_Interval(a, b);
    return true;
}

bool KAM_Ellipse3d::IsCircle() const {
    if (!IsValid()) return false;
    if (!AreOrthogonal3d(m_firstAxis, m_secondAxis, kCircleAngleTolerance)) return false;
    return std::fabs(m_firstAxis.Length() - m_secondAxis.Length()) <= kCircleLengthTolerance;
}

KAM_NurbsCurve3d_ptr KAM_Ellipse3d::ToNurbsCurve() const {
    KAM_NurbsCurve3d_ptr result;
    if (!IsValid() || !m_angles.IsSet()) return result;
    const double a0 = m_angles.t0, a1 = m_angles.t1;
    const double delta = a1 - a0;
    const double turns = std::fabs(delta) / kMaximumPieceAngle;
    // More pieces than the knot vector can hold are no ellipse anyone draws.
    if (!(turns < 1e6)) return result;
    const int pieceCount = 1 + static_cast<int>(turns);
    const double halfStep = delta / (2.0 * pieceCount);
    const double halfCosine = std::cos(halfStep);
    result = new KAM_NurbsCurve3d(2, 2 * pieceCount + 1, true);
    KAM_NurbsCurveBase& engine = result->Engine();
    if (!engine.IsRational() || engine.Count() != 2 * pieceCount + 1) return result;
    KAM_Array<double> knots(2 * pieceCount + 2);
    for (int i = 0; i <= pieceCount; ++i) {
        knots.Append(i);
        knots.Append(i);
    }
    if (!engine.Knots().SetKnots(knots)) return result;
    if (!result->SetDomain(m_domain)) return result;
    auto store = [&](int index, const KAM_Point3d& point, double weight) {
        const double xyz[3] = {point.x, point.y, point.z};
        return engine.SetCV(index, xyz) && engine.SetWeight(index, weight);
    };
    for (int i = 0; i < pieceCount; ++i) {
        const double theta = a0 + i * delta / pieceCount;
        const KAM_Point3d onArc = m_centre + std::cos(theta) * m_firstAxis + std::sin(theta) * m_secondAxis;
        if (!store(2 * i, onArc, 1.0)) return result;
        const KAM_Point3d apex = m_centre + (std::cos(theta + halfStep) / halfCosine) * m_firstAxis +
                                 (std::sin(theta + halfStep) / halfCosine) * m_secondAxis;
        if (!store(2 * i + 1, apex, halfCosine)) return result;
    }
    store(2 * pieceCount, m_centre + std::cos(a1) * m_firstAxis + std::sin(a1) * m_secondAxis, 1.0);
    return result;
}
