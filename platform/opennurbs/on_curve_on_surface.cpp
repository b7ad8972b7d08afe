// Curves on surfaces.
#include "platform/opennurbs/on_curve_on_surface.h"

#include <memory>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"

ON_OBJECT_IMPLEMENT(ON_CurveOnSurface, ON_Curve, "4e9b2c61-7d3a-4f85-b1e0-6a2c8d5f9e17")

namespace {
template <class T>
T* Copy(const T* p) {
    if (!p) return nullptr;
    ON_Object* o = p->Duplicate();
    T* t = T::Cast(o);
    if (!t) delete o;
    return t;
}
}  // namespace

ON_CurveOnSurface::ON_CurveOnSurface(ON_Curve* curve_2d, ON_Curve* curve_3d, ON_Surface* surface)
    : m_c2(curve_2d), m_c3(curve_3d), m_s(surface) {}
ON_CurveOnSurface::ON_CurveOnSurface(const ON_CurveOnSurface& other) : ON_Curve(other) { *this = other; }
ON_CurveOnSurface& ON_CurveOnSurface::operator=(const ON_CurveOnSurface& other) {
    if (this == &other) return *this;
    Destroy();
    m_c2 = Copy(other.m_c2);
    m_c3 = Copy(other.m_c3);
    m_s = Copy(other.m_s);
    return *this;
}
ON_CurveOnSurface::~ON_CurveOnSurface() { Destroy(); }
void ON_CurveOnSurface::Destroy() {
    delete m_c2;
    delete m_c3;
    delete m_s;
    m_c2 = m_c3 = nullptr;
    m_s = nullptr;
}

bool ON_CurveOnSurface::IsValid() const {
    return m_c2 && m_s && m_c2->Dimension() == 2 && m_c2->IsValid() && m_s->IsValid() && (!m_c3 || m_c3->IsValid());
}
ON_Interval ON_CurveOnSurface::Domain() const { return m_c2 ? m_c2->Domain() : ON_Interval(); }
bool ON_CurveOnSurface::SetDomain(double t0, double t1) {
    if (!m_c2) return false;
    if (m_c3 && !m_c3->SetDomain(t0, t1)) return false;
    return m_c2->SetDomain(t0, t1);
}
int ON_CurveOnSurface::SpanCount() const { return m_c2 ? m_c2->SpanCount() : 0; }
bool ON_CurveOnSurface::GetSpanVector(double* sv) const { return m_c2 && m_c2->GetSpanVector(sv); }
int ON_CurveOnSurface::Degree() const { return m_c3 ? m_c3->Degree() : m_c2 ? m_c2->Degree() : 0; }
double ON_CurveOnSurface::SpaceParameter(double t) const {
    const ON_Interval d2 = m_c2->Domain();
    const ON_Interval d3 = m_c3->Domain();
    if (d2 == d3) return t;
    return d3.ParameterAt(d2.NormalizedParameterAt(t));
}

bool ON_CurveOnSurface::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    if (!m_c2 || !v || der_count < 0 || v_stride < 3) return false;
    if (m_c3) {
        if (!m_c3->Evaluate(SpaceParameter(t), der_count, v_stride, v, side, hint)) return false;
        const double rate = m_c3->Domain().Length() / m_c2->Domain().Length();
        double f = 1.0;
        for (int k = 1; k <= der_count; ++k) {
            f *= rate;
            for (int c = 0; c < 3; ++c) v[k * v_stride + c] *= f;
        }
        return true;
    }
    if (!m_s || der_count > 2) return false;
    double uv[9];
    if (!m_c2->Evaluate(t, der_count, 3, uv, side, hint)) return false;
    // The quadrant follows the direction the parameter curve leaves in.
    const double du = der_count > 0 ? uv[3] : 0.0, dv = der_count > 0 ? uv[4] : 0.0;
    const double ahead = side < 0 ? -1.0 : 1.0;
    const int quadrant = ahead * du >= 0 ? (ahead * dv >= 0 ? 1 : 4) : (ahead * dv >= 0 ? 2 : 3);
    double s[18];
    if (!m_s->Evaluate(uv[0], uv[1], der_count, 3, s, der_count > 0 ? quadrant : 0)) return false;
    // s holds P, Su, Sv, Suu, Suv, Svv.
    for (int c = 0; c < 3; ++c) v[c] = s[c];
    if (der_count >= 1)
        for (int c = 0; c < 3; ++c) v[v_stride + c] = s[3 + c] * du + s[6 + c] * dv;
    if (der_count >= 2)
        for (int c = 0; c < 3; ++c)
            v[2 * v_stride + c] = s[9 + c] * du * du + 2 * s[12 + c] * du * dv + s[15 + c] * dv * dv +
                                  s[3 + c] * uv[6] + s[6 + c] * uv[7];
    return true;
}

bool ON_CurveOnSurface::GetBBox(double* box_min, double* box_max, bool grow) const {
    // Without a space curve the surface's box holds the curve.
    if (m_c3) return m_c3->GetBBox(box_min, box_max, grow);
    return m_s && m_s->GetBBox(box_min, box_max, grow);
}
bool ON_CurveOnSurface::Transform(const ON_Xform& xform) {
    if (!m_s || !m_s->Transform(xform)) return false;
    return !m_c3 || m_c3->Transform(xform);
}
bool ON_CurveOnSurface::Reverse() {
    if (!m_c2 || !m_c2->Reverse()) return false;
    return !m_c3 || m_c3->Reverse();
}
int ON_CurveOnSurface::HasNurbForm() const { return m_c3 && m_c2 ? m_c3->HasNurbForm() : 0; }
int ON_CurveOnSurface::GetNurbForm(ON_NurbsCurve& nurbs, double tolerance, const ON_Interval* sub_domain) const {
    if (!m_c3 || !m_c2) return 0;
    ON_Interval sub3;
    if (sub_domain) sub3 = ON_Interval(SpaceParameter((*sub_domain)[0]), SpaceParameter((*sub_domain)[1]));
    const int rc = m_c3->GetNurbForm(nurbs, tolerance, sub_domain ? &sub3 : nullptr);
    const ON_Interval d = sub_domain ? *sub_domain : m_c2->Domain();
    if (rc == 0 || !nurbs.SetDomain(d[0], d[1])) return 0;
    return rc;
}
bool ON_CurveOnSurface::Trim(const ON_Interval& interval) {
    if (!m_c2) return false;
    std::unique_ptr<ON_Curve> c2(Copy(m_c2));
    std::unique_ptr<ON_Curve> c3(Copy(m_c3));
    if (!c2 || (m_c3 && !c3)) return false;
    if (!c2->Trim(interval)) return false;
    if (c3 && !c3->Trim(ON_Interval(SpaceParameter(interval[0]), SpaceParameter(interval[1])))) return false;
    delete m_c2;
    delete m_c3;
    m_c2 = c2.release();
    m_c3 = c3.release();
    return true;
}

bool ON_CurveOnSurface::Write(ON_BinaryArchive& ar) const {
    if (!m_c2 || !m_s) return false;
    if (!ar.WriteObject(m_c2) || !ar.WriteBool(m_c3 != nullptr)) return false;
    if (m_c3 && !ar.WriteObject(m_c3)) return false;
    return ar.WriteObject(m_s);
}
bool ON_CurveOnSurface::Read(ON_BinaryArchive& ar) {
    ON_Object* o = nullptr;
    if (ar.ReadObject(&o) != ON_BinaryArchive::kReadObject) return false;
    std::unique_ptr<ON_Object> c2(o);
    bool has_c3 = false;
    if (!ON_Curve::Cast(o) || !ar.ReadBool(&has_c3)) return false;
    std::unique_ptr<ON_Object> c3;
    if (has_c3) {
        o = nullptr;
        if (ar.ReadObject(&o) != ON_BinaryArchive::kReadObject) return false;
        c3.reset(o);
        if (!ON_Curve::Cast(o)) return false;
    }
    o = nullptr;
    if (ar.ReadObject(&o) != ON_BinaryArchive::kReadObject) return false;
    std::unique_ptr<ON_Object> s(o);
    if (!ON_Surface::Cast(o)) return false;
    Destroy();
    m_c2 = ON_Curve::Cast(c2.release());
    m_c3 = ON_Curve::Cast(c3.release());
    m_s = ON_Surface::Cast(s.release());
    return true;
}
