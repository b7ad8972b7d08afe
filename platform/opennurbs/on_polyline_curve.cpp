// Polyline curves.
#include "platform/opennurbs/on_polyline_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_closest_point_domain.h"

ON_OBJECT_IMPLEMENT(ON_PolylineCurve, ON_Curve, "a095d143-eccd-4b93-80f9-f72f24989b95")

ON_PolylineCurve::ON_PolylineCurve(const ON_3dPointArray& points) { *this = points; }
ON_PolylineCurve& ON_PolylineCurve::operator=(const ON_3dPointArray& points) {
    m_pline = ON_Polyline(points);
    m_t.SetCount(points.Count());
    for (int i = 0; i < points.Count(); ++i) m_t[i] = i;
    return *this;
}
bool ON_PolylineCurve::IsValid() const {
    if (m_dim != 2 && m_dim != 3) return false;
    if (m_pline.Count() < 2 || m_t.Count() != m_pline.Count()) return false;
    for (int i = 0; i < m_t.Count(); ++i)
        if (!ON_IsValid(m_t[i]) || (i > 0 && !(m_t[i] > m_t[i - 1]))) return false;
    return m_pline.IsValid(0.0);
}
bool ON_PolylineCurve::ChangeDimension(int desired_dimension) {
    if (desired_dimension != 2 && desired_dimension != 3) return false;
    if (desired_dimension == 2)
        for (int i = 0; i < m_pline.Count(); ++i) m_pline[i].z = 0.0;
    m_dim = desired_dimension;
    return true;
}
ON_Interval ON_PolylineCurve::Domain() const {
    if (m_t.Count() < 2) return ON_Interval();
    return ON_Interval(m_t[0], m_t[m_t.Count() - 1]);
}
bool ON_PolylineCurve::SetDomain(double t0, double t1) {
    const ON_Interval d = Domain();
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1) || !d.IsIncreasing()) return false;
    const int n = m_t.Count();
    for (int i = 1; i + 1 < n; ++i) m_t[i] = t0 + (m_t[i] - d[0]) * ((t1 - t0) / d.Length());
    m_t[0] = t0;
    m_t[n - 1] = t1;
    return true;
}
bool ON_PolylineCurve::GetSpanVector(double* sv) const {
    if (!sv || m_t.Count() < 2) return false;
    std::copy(m_t.Array(), m_t.Array() + m_t.Count(), sv);
    return true;
}
int ON_PolylineCurve::Segment(double t, int side) const {
    const int n = m_t.Count();
    const double* b = m_t.Array();
    int i = side < 0 ? static_cast<int>(std::lower_bound(b, b + n, t) - b) - 1
                     : static_cast<int>(std::upper_bound(b, b + n, t) - b) - 1;
    return std::clamp(i, 0, n - 2);
}
bool ON_PolylineCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (!v || der_count < 0 || v_stride < m_dim || m_pline.Count() < 2 || m_t.Count() != m_pline.Count() ||
        !ON_IsValid(t))
        return false;
    const int i = Segment(t, side);
    const double len = m_t[i + 1] - m_t[i];
    if (!(len > 0.0)) return false;
    if (hint) *hint = i;
    const double s = (t - m_t[i]) / len;
    const ON_3dPoint& a = m_pline[i];
    const ON_3dPoint& b = m_pline[i + 1];
    const ON_3dPoint p = s <= 0.5 ? a + (b - a) * s : b - (b - a) * (1.0 - s);
    const ON_3dVector d = (b - a) / len;
    for (int c = 0; c < m_dim; ++c) {
        v[c] = p[c];
        if (der_count >= 1) v[v_stride + c] = d[c];
        for (int k = 2; k <= der_count; ++k) v[k * v_stride + c] = 0.0;
    }
    return true;
}
bool ON_PolylineCurve::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!box_min || !box_max || m_pline.Count() < 1) return false;
    ON_BoundingBox box;
    if (grow && box_min[0] <= box_max[0]) box = ON_BoundingBox(ON_3dPoint(box_min), ON_3dPoint(box_max));
    if (!box.Set(m_pline, true)) return false;
    for (int c = 0; c < 3; ++c) {
        box_min[c] = box.m_min[c];
        box_max[c] = box.m_max[c];
    }
    return true;
}
bool ON_PolylineCurve::Transform(const ON_Xform& xform) {
    for (int i = 0; i < m_pline.Count(); ++i) m_pline[i].Transform(xform);
    return true;
}
int ON_PolylineCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points, ON_SimpleArray<double>* parameters) const {
    if (m_pline.Count() < 2 || m_t.Count() != m_pline.Count()) return 0;
    if (points) *points = m_pline;
    if (parameters) *parameters = m_t;
    return m_pline.Count();
}
bool ON_PolylineCurve::Reverse() {
    if (m_t.Count() != m_pline.Count()) return false;
    m_pline.Reverse();
    m_t.Reverse();
    for (int i = 0; i < m_t.Count(); ++i) m_t[i] = -m_t[i];
    return true;
}
bool ON_PolylineCurve::Append(const ON_PolylineCurve& other) {
    const int m = other.m_pline.Count();
    if (m == 0) return false;
    const bool other_parameters = other.m_t.Count() == m;
    const int n = m_pline.Count();
    double t = other_parameters ? other.m_t[0] : 0.0;
    if (n == 0 || other.m_pline[0] != m_pline[n - 1]) {
        if (n > 0) t = (m_t.Count() == n ? m_t[n - 1] : n - 1.0) + 1.0;
        m_pline.Append(other.m_pline[0]);
        m_t.Append(t);
    } else {
        t = m_t.Count() == n ? m_t[n - 1] : n - 1.0;
    }
    for (int k = 1; k < m; ++k) {
        t += other_parameters ? other.m_t[k] - other.m_t[k - 1] : 1.0;
        m_pline.Append(other.m_pline[k]);
        m_t.Append(t);
    }
    return true;
}
bool ON_PolylineCurve::RemoveShortSegments(double tolerance) {
    const int n = m_pline.Count();
    if (n < 2) return false;
    const bool has_parameters = m_t.Count() == n;
    ON_Polyline points;
    ON_SimpleArray<double> ts;
    points.Append(m_pline[0]);
    ts.Append(has_parameters ? m_t[0] : 0.0);
    bool removed = false;
    for (int i = 1; i < n; ++i) {
        const double t = has_parameters ? m_t[i] : i;
        if (m_pline[i].DistanceTo(*points.Last()) > tolerance) {
            points.Append(m_pline[i]);
            ts.Append(t);
            continue;
        }
        removed = true;
        if (i == n - 1 && points.Count() > 1) {
            *points.Last() = m_pline[i];
            *ts.Last() = t;
        }
    }
    if (!removed) return false;
    m_pline = points;
    m_t = ts;
    return true;
}
int ON_PolylineCurve::GetNurbForm(ON_NurbsCurve& nurbs, double, const ON_Interval* sub_domain) const {
    const int n = m_pline.Count();
    if (n < 2 || m_t.Count() != n || !nurbs.Create(m_dim, false, 2, n)) return 0;
    for (int i = 0; i < n; ++i) {
        (void)nurbs.SetCV(i, m_pline[i]);  // i < n, the count just made
        (void)nurbs.SetKnot(i, m_t[i]);
    }
    if (!nurbs.IsValid()) return 0;
    if (sub_domain && *sub_domain != Domain() && !nurbs.Trim(*sub_domain)) return 0;
    return 1;
}
bool ON_PolylineCurve::Trim(const ON_Interval& interval) {
    const ON_Interval d = Domain();
    if (!IsValid() || !interval.IsIncreasing() || interval[0] < d[0] || interval[1] > d[1]) return false;
    const ON_3dPoint a = PointAt(interval[0]), b = PointAt(interval[1]);
    ON_Polyline pl;
    ON_SimpleArray<double> t;
    pl.Append(a);
    t.Append(interval[0]);
    for (int i = 0; i < m_t.Count(); ++i)
        if (m_t[i] > interval[0] && m_t[i] < interval[1]) {
            pl.Append(m_pline[i]);
            t.Append(m_t[i]);
        }
    pl.Append(b);
    t.Append(interval[1]);
    m_pline = pl;
    m_t = t;
    return true;
}
bool ON_PolylineCurve::Extend(const ON_Interval& interval) {
    const ON_Interval d = Domain();
    if (!IsValid() || !interval.IsValid()) return false;
    const int n = m_t.Count();
    if (interval.Min() < d[0]) {
        m_pline[0] = PointAt(interval.Min());
        m_t[0] = interval.Min();
    }
    if (interval.Max() > d[1]) {
        m_pline[n - 1] = PointAt(interval.Max());
        m_t[n - 1] = interval.Max();
    }
    return true;
}
bool ON_PolylineCurve::Write(ON_BinaryArchive& ar) const {
    return ar.WriteInt(m_dim) && ar.WriteArray(m_pline) && ar.WriteArray(m_t);
}
bool ON_PolylineCurve::Read(ON_BinaryArchive& ar) {
    ON_PolylineCurve c;
    if (!ar.ReadInt(&c.m_dim) || !ar.ReadArray(c.m_pline) || !ar.ReadArray(c.m_t)) return false;
    *this = std::move(c);
    return true;
}

bool ON_PolylineCurve::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                       const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(Domain(), sub_domain, &d)) return false;
    if (!IsValid() || !d.IsValid() || !point.IsValid() || !t) return false;
    double best_t = d[0], best_d = PointAt(d[0]).DistanceTo(point);
    for (int i = 0; i + 1 < m_pline.Count(); ++i) {
        const double lo = std::max(m_t[i], d[0]), hi = std::min(m_t[i + 1], d[1]);
        if (!(lo <= hi)) continue;
        // The segment's part over [lo, hi] is straight: the foot on its chord, clamped to it.
        const ON_3dPoint a = PointAt(lo), b = PointAt(hi);
        const ON_3dVector ab = b - a;
        const double ll = ab * ab;
        const double s = ll > 0.0 ? std::clamp(((point - a) * ab) / ll, 0.0, 1.0) : 0.0;
        const double ts = s == 1.0 ? hi : std::clamp(lo + s * (hi - lo), lo, hi);
        const double ds = PointAt(ts).DistanceTo(point);
        if (ds < best_d) best_d = ds, best_t = ts;
    }
    if (maximum_distance > 0.0 && best_d > maximum_distance) return false;
    *t = best_t;
    return true;
}
