// Line curves.
#include "platform/opennurbs/on_line_curve.h"

#include <algorithm>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"

ON_OBJECT_IMPLEMENT(ON_LineCurve, ON_Curve, "803cb279-a1a2-4df8-83c4-e887b83288cc")

bool ON_LineCurve::IsValid() const { return m_line.IsValid() && m_t.IsIncreasing() && (m_dim == 2 || m_dim == 3); }
bool ON_LineCurve::ChangeDimension(int desired_dimension) {
    if (desired_dimension != 2 && desired_dimension != 3) return false;
    if (desired_dimension == 2) m_line.from.z = m_line.to.z = 0.0;
    m_dim = desired_dimension;
    return true;
}
bool ON_LineCurve::SetDomain(double t0, double t1) {
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1)) return false;
    m_t = ON_Interval(t0, t1);
    return true;
}
bool ON_LineCurve::GetSpanVector(double* sv) const {
    if (!sv) return false;
    sv[0] = m_t[0];
    sv[1] = m_t[1];
    return true;
}
bool ON_LineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const {
    if (!v || der_count < 0 || v_stride < m_dim || !m_t.IsIncreasing() || !ON_IsValid(t)) return false;
    const double s = m_t.NormalizedParameterAt(t);
    const ON_3dPoint p = m_line.PointAt(s);
    const ON_3dVector d = m_line.Direction() / m_t.Length();
    for (int c = 0; c < m_dim; ++c) {
        v[c] = p[c];
        if (der_count >= 1) v[v_stride + c] = d[c];
        for (int k = 2; k <= der_count; ++k) v[k * v_stride + c] = 0.0;
    }
    return true;
}
bool ON_LineCurve::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!box_min || !box_max || !m_line.from.IsValid() || !m_line.to.IsValid()) return false;
    const bool have = grow && box_min[0] <= box_max[0];
    for (int c = 0; c < 3; ++c) {
        const double lo = std::min(m_line.from[c], m_line.to[c]), hi = std::max(m_line.from[c], m_line.to[c]);
        box_min[c] = have ? std::min(box_min[c], lo) : lo;
        box_max[c] = have ? std::max(box_max[c], hi) : hi;
    }
    return true;
}
bool ON_LineCurve::Transform(const ON_Xform& xform) { return m_line.Transform(xform); }
bool ON_LineCurve::IsLinear(double) const { return IsValid(); }
int ON_LineCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points, ON_SimpleArray<double>* parameters) const {
    if (!IsValid()) return 0;
    if (points) {
        points->Empty();
        points->Append(m_line.from);
        points->Append(m_line.to);
    }
    if (parameters) {
        parameters->Empty();
        parameters->Append(m_t[0]);
        parameters->Append(m_t[1]);
    }
    return 2;
}
bool ON_LineCurve::Reverse() {
    if (!m_t.IsIncreasing()) return false;
    m_line.Reverse();
    m_t.Reverse();
    return true;
}
int ON_LineCurve::GetNurbForm(ON_NurbsCurve& nurbs, double, const ON_Interval* sub_domain) const {
    if (!IsValid() || !nurbs.Create(m_dim, false, 2, 2)) return 0;
    (void)nurbs.SetCV(0, m_line.from);  // the indices exist: the curve was just made with two CVs
    (void)nurbs.SetCV(1, m_line.to);
    (void)nurbs.SetKnot(0, m_t[0]);
    (void)nurbs.SetKnot(1, m_t[1]);
    if (sub_domain && *sub_domain != m_t && !nurbs.Trim(*sub_domain)) return 0;
    return 1;
}
bool ON_LineCurve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                   const ON_Interval* sub_domain) const {
    ON_Interval d = sub_domain ? ON_Interval(sub_domain->Min(), sub_domain->Max()) : m_t;
    if (!IsValid() || !t || !point.IsValid() || !d.IsValid() || d.Min() < m_t[0] || d.Max() > m_t[1]) return false;
    double s = 0.0;
    if (!m_line.ClosestPointTo(point, &s)) return false;
    const double tt = std::clamp(m_t.ParameterAt(s), d[0], d[1]);
    if (maximum_distance > 0.0 && PointAt(tt).DistanceTo(point) > maximum_distance) return false;
    *t = tt;
    return true;
}
bool ON_LineCurve::Trim(const ON_Interval& interval) {
    if (!IsValid() || !interval.IsIncreasing() || interval[0] < m_t[0] || interval[1] > m_t[1]) return false;
    const ON_3dPoint a = PointAt(interval[0]), b = PointAt(interval[1]);
    m_line = ON_Line(a, b);
    m_t = interval;
    return true;
}
bool ON_LineCurve::Extend(const ON_Interval& interval) {
    if (!IsValid() || !interval.IsValid()) return false;
    const ON_Interval d(std::min(interval.Min(), m_t[0]), std::max(interval.Max(), m_t[1]));
    const ON_3dPoint a = PointAt(d[0]), b = PointAt(d[1]);
    m_line = ON_Line(a, b);
    m_t = d;
    return true;
}
bool ON_LineCurve::Write(ON_BinaryArchive& ar) const {
    return ar.WritePoint(m_line.from) && ar.WritePoint(m_line.to) && ar.WriteInterval(m_t) && ar.WriteInt(m_dim);
}
bool ON_LineCurve::Read(ON_BinaryArchive& ar) {
    ON_LineCurve c;
    if (!ar.ReadPoint(c.m_line.from) || !ar.ReadPoint(c.m_line.to) || !ar.ReadInterval(c.m_t) || !ar.ReadInt(&c.m_dim))
        return false;
    *this = c;
    return true;
}
