// Surfaces of revolution, with the exact NURBS form and its parameter map.
#include "platform/opennurbs/on_rev_surface.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_nurbs_surface.h"

ON_OBJECT_IMPLEMENT(ON_RevSurface, ON_Surface, "b798872d-2350-4b1f-873a-bd00472d04ad")

namespace {
// The same segments as the arc curve's rational form: one per quarter turn or less.
int ArcSegments(double sweep) { return std::max(1, static_cast<int>(std::ceil(sweep / (0.5 * ON_PI) - 1e-12))); }
}  // namespace

ON_RevSurface::ON_RevSurface(const ON_RevSurface& other)
    : ON_Surface(other),
      m_curve(other.m_curve ? other.m_curve->DuplicateCurve() : nullptr),
      m_axis(other.m_axis),
      m_angle(other.m_angle),
      m_t(other.m_t),
      m_bTransposed(other.m_bTransposed) {}
ON_RevSurface& ON_RevSurface::operator=(const ON_RevSurface& other) {
    if (this == &other) return *this;
    ON_Curve* copy = other.m_curve ? other.m_curve->DuplicateCurve() : nullptr;
    Destroy();
    m_curve = copy;
    m_axis = other.m_axis;
    m_angle = other.m_angle;
    m_t = other.m_t;
    m_bTransposed = other.m_bTransposed;
    return *this;
}
ON_RevSurface::~ON_RevSurface() { Destroy(); }
void ON_RevSurface::Destroy() {
    delete m_curve;
    m_curve = nullptr;
}
bool ON_RevSurface::Create(const ON_Curve& profile, const ON_Line& axis, const ON_Interval& angles) {
    Destroy();
    m_curve = profile.DuplicateCurve();
    m_axis = axis;
    m_angle = angles;
    m_t = angles;
    m_bTransposed = false;
    return IsValid();
}
bool ON_RevSurface::IsValid() const {
    return m_curve && m_curve->IsValid() && m_curve->Dimension() <= 3 && m_axis.IsValid() && m_angle.IsIncreasing() &&
           m_angle.Length() <= 2.0 * ON_PI + ON_ZERO_TOLERANCE && m_t.IsIncreasing();
}
ON_Interval ON_RevSurface::Domain(int dir) const {
    const bool angle = (dir == 0) != m_bTransposed;
    return angle ? m_t : (m_curve ? m_curve->Domain() : ON_Interval());
}
bool ON_RevSurface::SetDomain(int dir, double t0, double t1) {
    if (!(t0 < t1) || !ON_IsValid(t0) || !ON_IsValid(t1)) return false;
    if ((dir == 0) != m_bTransposed) {
        m_t = ON_Interval(t0, t1);
        return true;
    }
    return m_curve && m_curve->SetDomain(t0, t1);
}
int ON_RevSurface::SpanCount(int dir) const {
    if ((dir == 0) != m_bTransposed) return ArcSegments(m_angle.Length());
    return m_curve ? m_curve->SpanCount() : 0;
}
bool ON_RevSurface::GetSpanVector(int dir, double* sv) const {
    if (!sv) return false;
    if ((dir == 0) != m_bTransposed) {
        const int n = ArcSegments(m_angle.Length());
        for (int i = 0; i <= n; ++i) sv[i] = i == n ? m_t[1] : m_t.ParameterAt(static_cast<double>(i) / n);
        return true;
    }
    return m_curve && m_curve->GetSpanVector(sv);
}
int ON_RevSurface::Degree(int dir) const {
    if ((dir == 0) != m_bTransposed) return 2;
    return m_curve ? m_curve->Degree() : 0;
}

bool ON_RevSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant, int*) const {
    if (!IsValid() || !v || der_count < 0 || der_count > on_nurbs::kSmallDerivative || v_stride < 3) return false;
    const bool first_side_left = quadrant == 2 || quadrant == 3, second_side_left = quadrant == 3 || quadrant == 4;
    const double ap = m_bTransposed ? t : s, cp = m_bTransposed ? s : t;
    const int curve_side = (m_bTransposed ? first_side_left : second_side_left) ? -1 : 1;
    const int dim = m_curve->Dimension();
    double c[(on_nurbs::kSmallDerivative + 1) * 3] = {};
    double raw[(on_nurbs::kSmallDerivative + 1) * on_nurbs::kMaxDimension];
    if (!m_curve->Evaluate(cp, der_count, dim, raw, curve_side)) return false;
    for (int k = 0; k <= der_count; ++k)
        for (int i = 0; i < dim; ++i) c[k * 3 + i] = raw[k * dim + i];
    const ON_3dVector u = m_axis.Tangent();
    const double rate = m_angle.Length() / m_t.Length();
    const double a = m_angle.ParameterAt(m_t.NormalizedParameterAt(ap));
    for (int n = 0; n <= der_count; ++n)
        for (int j = 0; j <= n; ++j) {
            const int i = n - j;  // i along the first parameter, j along the second
            const int k = m_bTransposed ? j : i, l = m_bTransposed ? i : j;  // k turns, l runs along the profile
            ON_3dVector x(c[l * 3], c[l * 3 + 1], c[l * 3 + 2]);
            if (l == 0) x = x - ON_3dVector(m_axis.from);
            const ON_3dVector par = u * (x * u), perp = x - par;
            const ON_3dVector side = ON_CrossProduct(u, perp);
            const double phase = a + k * 0.5 * ON_PI;
            ON_3dVector r = perp * std::cos(phase) + side * std::sin(phase);
            if (k == 0) r = r + par;
            r = r * std::pow(rate, k);
            if (k == 0 && l == 0) r = r + ON_3dVector(m_axis.from);
            double* o = v + on_nurbs::PartialIndex(i, j) * v_stride;
            o[0] = r.x;
            o[1] = r.y;
            o[2] = r.z;
        }
    return true;
}

bool ON_RevSurface::GetBBox(double* box_min, double* box_max, bool grow) const {
    // The NURBS form's CV box holds the surface.
    ON_NurbsSurface n;
    return GetNurbForm(n) > 0 && n.GetBBox(box_min, box_max, grow);
}
bool ON_RevSurface::Transform(const ON_Xform& xform) {
    if (!IsValid() || !m_curve->Transform(xform)) return false;
    return m_axis.Transform(xform) && m_axis.IsValid();
}

double ON_RevSurface::ArcParameter(double angle_parameter) const {
    // Within a segment of sweep phi, angle beta from its start sits at u = T / (sin psi + T (1 - cos psi))
    // of the rational quadratic (psi = phi / 2, T = tan(beta / 2)).
    const int n = ArcSegments(m_angle.Length());
    const double phi = m_angle.Length() / n, psi = 0.5 * phi;
    const double alpha = m_angle.ParameterAt(m_t.NormalizedParameterAt(angle_parameter)) - m_angle[0];
    const int k = std::clamp(static_cast<int>(std::floor(alpha / phi)), 0, n - 1);
    const double beta = alpha - k * phi;
    const double tan_half = std::tan(0.5 * beta);
    const double local = tan_half / (std::sin(psi) + tan_half * (1.0 - std::cos(psi)));
    const double k0 = m_t.ParameterAt(static_cast<double>(k) / n),
                 k1 = k + 1 == n ? m_t[1] : m_t.ParameterAt(static_cast<double>(k + 1) / n);
    return k0 + local * (k1 - k0);
}

bool ON_RevSurface::GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s,
                                                             double* nurbs_t) const {
    if (!IsValid()) return false;
    // The profile's own parameters pass through only when its NURBS form keeps them.
    if (m_curve->HasNurbForm() != 1) return false;
    const double ap = m_bTransposed ? t : s;
    const double mapped = ArcParameter(ap);
    if (nurbs_s) *nurbs_s = m_bTransposed ? s : mapped;
    if (nurbs_t) *nurbs_t = m_bTransposed ? mapped : t;
    return true;
}

int ON_RevSurface::GetNurbForm(ON_NurbsSurface& nurbs, double) const {
    if (!IsValid()) return 0;
    ON_NurbsCurve profile, arc;
    if (m_curve->GetNurbForm(profile) <= 0 || !profile.ChangeDimension(3)) return 0;
    // The unit arc in the world xy frame gives the turning coordinates and weights.
    if (ON_ArcCurve(ON_Arc(ON_Circle(ON_Plane(), 1.0), m_angle), m_t[0], m_t[1]).GetNurbForm(arc) <= 0) return 0;
    const ON_3dVector u = m_axis.Tangent();
    const int na = arc.CVCount(), np = profile.CVCount();
    const bool tr = m_bTransposed;
    if (!nurbs.Create(3, true, tr ? profile.Order() : 3, tr ? 3 : profile.Order(), tr ? np : na, tr ? na : np))
        return 0;
    nurbs.m_knot[tr ? 1 : 0] = arc.m_knot;
    nurbs.m_knot[tr ? 0 : 1] = profile.m_knot;
    for (int i = 0; i < np; ++i) {
        ON_3dPoint p;
        if (!profile.GetCV(i, p)) return 0;
        const double w = profile.Weight(i);
        const ON_3dVector x = p - m_axis.from;
        const double h = x * u;
        const ON_3dVector perp = x - u * h, side = ON_CrossProduct(u, perp);
        for (int j = 0; j < na; ++j) {
            ON_4dPoint q;
            if (!arc.GetCV(j, q)) return 0;
            const double omega = q.w;
            const ON_3dPoint e = m_axis.from + u * h + perp * (q.x / omega) + side * (q.y / omega);
            const double ww = omega * w;
            if (!(tr ? nurbs.SetCV(i, j, ON_4dPoint(e.x * ww, e.y * ww, e.z * ww, ww))
                     : nurbs.SetCV(j, i, ON_4dPoint(e.x * ww, e.y * ww, e.z * ww, ww))))
                return 0;
        }
    }
    return 2;
}

bool ON_RevSurface::Write(ON_BinaryArchive& ar) const {
    // Whatever was read writes again, valid or not; only a missing profile cannot be written.
    if (!m_curve) return false;
    return ar.WriteObject(m_curve) && ar.WritePoint(m_axis.from) && ar.WritePoint(m_axis.to) &&
           ar.WriteInterval(m_angle) && ar.WriteInterval(m_t) && ar.WriteBool(m_bTransposed);
}
bool ON_RevSurface::Read(ON_BinaryArchive& ar) {
    ON_Object* part = nullptr;
    if (ar.ReadObject(&part) != ON_BinaryArchive::kReadObject) return false;
    std::unique_ptr<ON_Object> owned(part);
    ON_RevSurface r;
    if (!ON_Curve::Cast(part) || !ar.ReadPoint(r.m_axis.from) || !ar.ReadPoint(r.m_axis.to) ||
        !ar.ReadInterval(r.m_angle) || !ar.ReadInterval(r.m_t) || !ar.ReadBool(&r.m_bTransposed))
        return false;
    r.m_curve = ON_Curve::Cast(owned.release());
    *this = r;
    return true;
}
