// Arc curves and their exact rational form.
#include "platform/opennurbs/on_arc_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_closest_point_domain.h"

ON_OBJECT_IMPLEMENT(ON_ArcCurve, ON_Curve, "77c1a382-f299-4538-9c0f-d1bb70cdfb50")

ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc) : m_arc(arc), m_t(arc.m_angle) {}
ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle) : m_arc(circle, 2.0 * ON_PI), m_t(0.0, 2.0 * ON_PI) {}

bool ON_ArcCurve::IsValid() const { return m_arc.IsValid() && m_t.IsIncreasing() && (m_dim == 2 || m_dim == 3); }
bool ON_ArcCurve::ChangeDimension(int desired_dimension) {
    if (desired_dimension == m_dim) return true;
    // Flattening is exact only for an arc in a plane parallel to the world xy plane.
    if (desired_dimension == 2 && std::fabs(m_arc.plane.zaxis.z) == 1.0) {
        m_arc.plane.origin.z = 0.0;
        m_arc.plane.UpdateEquation();
        m_dim = 2;
        return true;
    }
    if (desired_dimension == 3) {
        m_dim = 3;
        return true;
    }
    return false;
}
bool ON_ArcCurve::SetDomain(double t0, double t1) {
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1)) return false;
    m_t = ON_Interval(t0, t1);
    return true;
}
bool ON_ArcCurve::GetSpanVector(double* sv) const {
    if (!sv) return false;
    sv[0] = m_t[0];
    sv[1] = m_t[1];
    return true;
}
bool ON_ArcCurve::Evaluate(double t, int der_count, int v_stride, double* v, int, int*) const {
    if (!v || der_count < 0 || v_stride < m_dim || !m_t.IsIncreasing() || !ON_IsValid(t)) return false;
    const double rate = m_arc.m_angle.Length() / m_t.Length();
    const double a = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(t));
    double scale = 1.0;
    for (int k = 0; k <= der_count; ++k) {
        const ON_3dVector d = k == 0 ? ON_3dVector(m_arc.PointAt(a)) : m_arc.DerivativeAt(k, a) * scale;
        for (int c = 0; c < m_dim; ++c) v[k * v_stride + c] = d[c];
        scale *= rate;
        if (k == 0) scale = rate;
    }
    return true;
}
bool ON_ArcCurve::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!box_min || !box_max || !m_arc.IsValid()) return false;
    ON_BoundingBox box = m_arc.BoundingBox();
    if (grow && box_min[0] <= box_max[0]) box.Union(ON_BoundingBox(ON_3dPoint(box_min), ON_3dPoint(box_max)));
    for (int c = 0; c < 3; ++c) {
        box_min[c] = box.m_min[c];
        box_max[c] = box.m_max[c];
    }
    return true;
}
bool ON_ArcCurve::Transform(const ON_Xform& xform) {
    // Only similarities keep an arc an arc: the axes must stay orthogonal and of one length.
    ON_3dPoint o = m_arc.plane.origin, px = o + m_arc.plane.xaxis, py = o + m_arc.plane.yaxis;
    o.Transform(xform);
    px.Transform(xform);
    py.Transform(xform);
    const ON_3dVector x = px - o, y = py - o;
    const double sx = x.Length(), sy = y.Length();
    if (!(sx > 0.0) || std::fabs(sx - sy) > ON_ZERO_TOLERANCE * sx || std::fabs(x * y) > ON_ZERO_TOLERANCE * sx * sy)
        return false;
    ON_Plane p;
    if (!p.CreateFromFrame(o, x, y)) return false;
    m_arc.plane = p;
    m_arc.radius *= sx;
    return true;
}
bool ON_ArcCurve::IsArc(const ON_Plane* plane, ON_Arc* arc, double tolerance) const {
    if (!IsValid()) return false;
    ON_Arc a = m_arc;
    if (plane) {
        if (std::fabs(plane->DistanceTo(a.Center())) > tolerance || a.Normal().IsParallelTo(plane->zaxis) == 0)
            return false;
        if (a.Normal() * plane->zaxis < 0.0 && !a.Reverse()) return false;
    }
    if (arc) *arc = a;
    return true;
}
bool ON_ArcCurve::Reverse() {
    if (!m_arc.Reverse()) return false;
    m_t.Reverse();
    return true;
}
int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& nurbs, double, const ON_Interval* sub_domain) const {
    if (!IsValid()) return 0;
    // One rational quadratic segment per quarter turn (or less), middle weight cos(half angle).
    const double sweep = m_arc.AngleRadians();
    const int segments = std::max(1, static_cast<int>(std::ceil(sweep / (0.5 * ON_PI) - 1e-12)));
    const double step = sweep / segments;
    const double w = std::cos(0.5 * step);
    if (!nurbs.Create(m_dim, true, 3, 2 * segments + 1)) return 0;
    for (int s = 0; s <= segments; ++s) {
        const double a = m_arc.m_angle[0] + s * step;
        (void)nurbs.SetCV(2 * s, m_arc.PointAt(s == segments ? m_arc.m_angle[1] : a));  // indices within the count made
        if (s < segments) {
            const ON_3dPoint mid = m_arc.plane.origin + (m_arc.PointAt(a + 0.5 * step) - m_arc.plane.origin) / w;
            (void)nurbs.SetCV(2 * s + 1, ON_4dPoint(mid.x * w, mid.y * w, mid.z * w, w));
        }
    }
    for (int s = 0; s <= segments; ++s) {
        const double k = s == segments ? m_t[1] : m_t.ParameterAt(static_cast<double>(s) / segments);
        (void)nurbs.SetKnot(2 * s, k);  // each segment end is a double knot: 2 * segments + 2 knots
        (void)nurbs.SetKnot(2 * s + 1, k);
    }
    if (sub_domain && *sub_domain != m_t && !nurbs.Trim(*sub_domain)) return 0;
    return 2;
}
bool ON_ArcCurve::Trim(const ON_Interval& interval) {
    if (!IsValid() || !interval.IsIncreasing() || interval[0] < m_t[0] || interval[1] > m_t[1]) return false;
    const ON_Interval angles(m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(interval[0])),
                             m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(interval[1])));
    m_arc.m_angle = angles;
    m_t = interval;
    return true;
}
bool ON_ArcCurve::Extend(const ON_Interval& interval) {
    if (!IsValid() || !interval.IsValid()) return false;
    const ON_Interval d(std::min(interval.Min(), m_t[0]), std::max(interval.Max(), m_t[1]));
    const ON_Interval angles(m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(d[0])),
                             m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(d[1])));
    if (angles.Length() > 2.0 * ON_PI + ON_ZERO_TOLERANCE) return false;
    m_arc.m_angle = angles;
    m_t = d;
    return true;
}
bool ON_ArcCurve::Write(ON_BinaryArchive& ar) const {
    return ar.WritePlane(m_arc.plane) && ar.WriteDouble(m_arc.radius) && ar.WriteInterval(m_arc.m_angle) &&
           ar.WriteInterval(m_t) && ar.WriteInt(m_dim);
}
bool ON_ArcCurve::Read(ON_BinaryArchive& ar) {
    ON_ArcCurve c;
    if (!ar.ReadPlane(c.m_arc.plane) || !ar.ReadDouble(&c.m_arc.radius) || !ar.ReadInterval(c.m_arc.m_angle) ||
        !ar.ReadInterval(c.m_t) || !ar.ReadInt(&c.m_dim))
        return false;
    *this = c;
    return true;
}

bool ON_ArcCurve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                  const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (!IsValid() || !d.IsValid() || !point.IsValid() || !t) return false;
    // The angles of the domain's ends, in increasing order as the domain is.
    const double a0 = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(d[0]));
    const double a1 = m_arc.m_angle.ParameterAt(m_t.NormalizedParameterAt(d[1]));
    double best_t = d[0], best_d = PointAt(d[0]).DistanceTo(point);
    auto consider = [&](double s) {
        s = std::clamp(s, d[0], d[1]);
        const double ds = PointAt(s).DistanceTo(point);
        if (ds < best_d) best_d = ds, best_t = s;
    };
    consider(d[1]);
    const ON_3dVector q = point - m_arc.plane.origin;
    const double x = q * m_arc.plane.xaxis, y = q * m_arc.plane.yaxis;
    if (x != 0.0 || y != 0.0) {
        // The foot's angle taken into [a0, a0 + 2 pi): inside the arc when not past a1.
        const double two_pi = 2.0 * ON_PI;
        double angle = std::atan2(y, x);
        angle = a0 + std::fmod(std::fmod(angle - a0, two_pi) + two_pi, two_pi);
        if (angle <= a1) consider(m_t.ParameterAt(m_arc.m_angle.NormalizedParameterAt(angle)));
    }
    if (maximum_distance > 0.0 && best_d > maximum_distance) return false;
    *t = best_t;
    return true;
}
