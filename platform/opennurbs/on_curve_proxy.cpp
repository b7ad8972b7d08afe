// Curve proxies: parameter maps onto the shown curve.
#include "platform/opennurbs/on_curve_proxy.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_closest_point_domain.h"

ON_OBJECT_IMPLEMENT(ON_CurveProxy, ON_Curve, "af88d8fa-a8e3-43e2-bd7b-89bd92fc71d6")

ON_CurveProxy::ON_CurveProxy(const ON_Curve* curve) { (void)SetProxyCurve(curve); }  // a refused curve shows nothing
ON_CurveProxy::ON_CurveProxy(const ON_Curve* curve, const ON_Interval& sub_domain) {
    (void)SetProxyCurve(curve, sub_domain);  // likewise
}
bool ON_CurveProxy::SetProxyCurve(const ON_Curve* curve) {
    return curve ? SetProxyCurve(curve, curve->Domain()) : SetProxyCurve(nullptr, ON_Interval());
}
bool ON_CurveProxy::SetProxyCurve(const ON_Curve* curve, const ON_Interval& sub_domain) {
    m_real_curve = nullptr;
    m_real_curve_domain = ON_Interval();
    m_this_domain = ON_Interval();
    m_bReversed = false;
    if (!curve || !sub_domain.IsIncreasing()) return false;
    const ON_Interval d = curve->Domain();
    if (sub_domain[0] < d[0] || sub_domain[1] > d[1]) return false;
    m_real_curve = curve;
    m_real_curve_domain = sub_domain;
    m_this_domain = sub_domain;
    CacheKnots();
    return true;
}
void ON_CurveProxy::CacheKnots() {
    m_real_knots.clear();
    if (!m_real_curve) return;
    std::vector<double> sv(static_cast<size_t>(std::max(m_real_curve->SpanCount(), 0)) + 1);
    if (!m_real_curve->GetSpanVector(sv.data())) return;
    for (double k : sv)
        if (k > m_real_curve_domain[0] && k < m_real_curve_domain[1]) m_real_knots.push_back(k);
}
double ON_CurveProxy::RealCurveParameter(double t) const {
    double s = m_this_domain.NormalizedParameterAt(t);
    if (m_bReversed) s = 1.0 - s;
    // The ends map exactly.
    if (t == m_this_domain[0]) return m_bReversed ? m_real_curve_domain[1] : m_real_curve_domain[0];
    if (t == m_this_domain[1]) return m_bReversed ? m_real_curve_domain[0] : m_real_curve_domain[1];
    const double rt = m_real_curve_domain.ParameterAt(s);
    // A few roundings of the two linear maps.
    const double snap = 16.0 * ON_EPSILON * std::max({1.0, std::fabs(rt), m_real_curve_domain.Length()});
    const auto k = std::lower_bound(m_real_knots.begin(), m_real_knots.end(), rt - snap);
    if (k != m_real_knots.end() && std::fabs(*k - rt) <= snap) return *k;
    return rt;
}
bool ON_CurveProxy::IsValid() const {
    return m_real_curve && m_real_curve->IsValid() && m_real_curve_domain.IsIncreasing() &&
           m_this_domain.IsIncreasing() && m_real_curve->Domain().Includes(m_real_curve_domain);
}
bool ON_CurveProxy::SetDomain(double t0, double t1) {
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1)) return false;
    m_this_domain = ON_Interval(t0, t1);
    return true;
}
int ON_CurveProxy::SpanCount() const {
    if (!m_real_curve) return 0;
    std::vector<double> sv(static_cast<size_t>(m_real_curve->SpanCount()) + 1);
    if (!m_real_curve->GetSpanVector(sv.data())) return 0;
    int n = 1;
    for (double k : sv)
        if (k > m_real_curve_domain[0] && k < m_real_curve_domain[1]) ++n;
    return n;
}
bool ON_CurveProxy::GetSpanVector(double* out) const {
    if (!m_real_curve || !out) return false;
    std::vector<double> sv(static_cast<size_t>(m_real_curve->SpanCount()) + 1);
    if (!m_real_curve->GetSpanVector(sv.data())) return false;
    std::vector<double> mine{m_this_domain[0]};
    for (double k : sv)
        if (k > m_real_curve_domain[0] && k < m_real_curve_domain[1]) {
            double s = m_real_curve_domain.NormalizedParameterAt(k);
            if (m_bReversed) s = 1.0 - s;
            mine.push_back(m_this_domain.ParameterAt(s));
        }
    mine.push_back(m_this_domain[1]);
    std::sort(mine.begin(), mine.end());
    std::copy(mine.begin(), mine.end(), out);
    return true;
}
bool ON_CurveProxy::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (!m_real_curve || !m_this_domain.IsIncreasing() || !v || der_count < 0) return false;
    const double rt = RealCurveParameter(t);
    // Reversed, the side from which a span end is approached flips too.
    const int real_side = m_bReversed ? (side < 0 ? 1 : -1) : side;
    if (!m_real_curve->Evaluate(rt, der_count, v_stride, v, real_side, hint)) return false;
    // Chain rule of the linear map (negative when reversed).
    const double rate = (m_bReversed ? -1.0 : 1.0) * m_real_curve_domain.Length() / m_this_domain.Length();
    double f = 1.0;
    const int dim = m_real_curve->Dimension();
    for (int k = 1; k <= der_count; ++k) {
        f *= rate;
        for (int c = 0; c < dim; ++c) v[k * v_stride + c] *= f;
    }
    return true;
}
bool ON_CurveProxy::GetBBox(double* box_min, double* box_max, bool grow) const {
    ON_NurbsCurve n;
    return GetNurbForm(n) > 0 && n.GetBBox(box_min, box_max, grow);
}
bool ON_CurveProxy::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                    const ON_Interval* sub_domain) const {
    ON_Interval d;
    if (!ClosestPointSearchDomain(m_this_domain, sub_domain, &d)) return false;
    if (!m_real_curve || !m_this_domain.IsIncreasing() || !d.IsValid() || !point.IsValid() || !t) return false;
    double r0 = RealCurveParameter(d[0]), r1 = RealCurveParameter(d[1]);
    if (r0 > r1) std::swap(r0, r1);
    r0 = std::max(r0, m_real_curve_domain[0]);
    r1 = std::min(r1, m_real_curve_domain[1]);
    if (!(r0 < r1)) return ON_Curve::GetClosestPoint(point, t, maximum_distance, sub_domain);
    const ON_Interval real(r0, r1);
    double rt = 0.0;
    if (!m_real_curve->GetClosestPoint(point, &rt, maximum_distance, &real)) return false;
    // Back through the linear map; the shown part's ends map exactly.
    double own = 0.0;
    if (rt == r0)
        own = m_bReversed ? d[1] : d[0];
    else if (rt == r1)
        own = m_bReversed ? d[0] : d[1];
    else {
        double s = m_real_curve_domain.NormalizedParameterAt(rt);
        if (m_bReversed) s = 1.0 - s;
        own = m_this_domain.ParameterAt(s);
    }
    *t = std::clamp(own, d[0], d[1]);
    return true;
}
bool ON_CurveProxy::Transform(const ON_Xform&) { return false; }
bool ON_CurveProxy::Reverse() {
    if (!m_this_domain.IsIncreasing()) return false;
    m_bReversed = !m_bReversed;
    m_this_domain.Reverse();
    return true;
}
int ON_CurveProxy::IsPolyline(ON_SimpleArray<ON_3dPoint>* points, ON_SimpleArray<double>* parameters) const {
    ON_SimpleArray<ON_3dPoint> real_points;
    ON_SimpleArray<double> real_parameters;
    if (!m_real_curve || m_real_curve->IsPolyline(&real_points, &real_parameters) < 2) return 0;
    const ON_Interval d = m_real_curve_domain;
    // The own parameter of a shown one: the same place along the domains, mirrored when reversed.
    auto own = [&](double s) {
        const double n = d.NormalizedParameterAt(s);
        return m_this_domain.ParameterAt(m_bReversed ? 1.0 - n : n);
    };
    ON_SimpleArray<ON_3dPoint> p;
    ON_SimpleArray<double> t;
    auto add = [&](const ON_3dPoint& q, double s) {
        p.Append(q);
        t.Append(own(s));
    };
    // The shown part's ends, and the vertices strictly between them: a vertex on an end is that end.
    add(m_real_curve->PointAt(d[0]), d[0]);
    for (int i = 0; i < real_points.Count(); ++i)
        if (real_parameters[i] > d[0] && real_parameters[i] < d[1]) add(real_points[i], real_parameters[i]);
    add(m_real_curve->PointAt(d[1]), d[1]);
    if (p.Count() < 2) return 0;
    if (m_bReversed) {
        p.Reverse();
        t.Reverse();
    }
    if (points) *points = p;
    if (parameters) *parameters = t;
    return p.Count();
}
int ON_CurveProxy::GetNurbForm(ON_NurbsCurve& nurbs, double tolerance, const ON_Interval* sub_domain) const {
    if (!IsValid()) return 0;
    const int code = m_real_curve->GetNurbForm(nurbs, tolerance, &m_real_curve_domain);
    if (code <= 0) return 0;
    if (m_bReversed && !nurbs.Reverse()) return 0;
    if (!nurbs.SetDomain(m_this_domain[0], m_this_domain[1])) return 0;
    if (sub_domain && *sub_domain != m_this_domain && !nurbs.Trim(*sub_domain)) return 0;
    return code;
}
bool ON_CurveProxy::Trim(const ON_Interval& interval) {
    if (!IsValid() || !interval.IsIncreasing() || interval[0] < m_this_domain[0] || interval[1] > m_this_domain[1])
        return false;
    const double a = RealCurveParameter(interval[0]), b = RealCurveParameter(interval[1]);
    m_real_curve_domain = ON_Interval(std::min(a, b), std::max(a, b));
    m_this_domain = interval;
    CacheKnots();
    return true;
}
