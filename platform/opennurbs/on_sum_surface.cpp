// Sum surfaces and their exact tensor-product NURBS form.
#include "platform/opennurbs/on_sum_surface.h"

#include <algorithm>
#include <memory>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_nurbs_surface.h"

ON_OBJECT_IMPLEMENT(ON_SumSurface, ON_Surface, "d5440c18-efbc-423c-be23-06a3d71ee5e5")

ON_SumSurface::ON_SumSurface(const ON_SumSurface& other)
    : ON_Surface(other), m_basepoint(other.m_basepoint), m_bbox(other.m_bbox) {
    for (int i = 0; i < 2; ++i) m_curve[i] = other.m_curve[i] ? other.m_curve[i]->DuplicateCurve() : nullptr;
}
ON_SumSurface& ON_SumSurface::operator=(const ON_SumSurface& other) {
    if (this == &other) return *this;
    ON_Curve* copies[2] = {other.m_curve[0] ? other.m_curve[0]->DuplicateCurve() : nullptr,
                           other.m_curve[1] ? other.m_curve[1]->DuplicateCurve() : nullptr};
    Destroy();
    m_curve[0] = copies[0];
    m_curve[1] = copies[1];
    m_basepoint = other.m_basepoint;
    m_bbox = other.m_bbox;
    return *this;
}
ON_SumSurface::~ON_SumSurface() { Destroy(); }
void ON_SumSurface::Destroy() {
    for (ON_Curve*& c : m_curve) {
        delete c;
        c = nullptr;
    }
    m_basepoint = ON_3dVector();
    m_bbox.Destroy();
}
bool ON_SumSurface::Create(const ON_Curve& a, const ON_Curve& b) {
    Destroy();
    if (!a.IsValid() || !b.IsValid()) return false;
    m_curve[0] = a.DuplicateCurve();
    m_curve[1] = b.DuplicateCurve();
    if (!m_curve[0] || !m_curve[1]) {
        Destroy();
        return false;
    }
    m_basepoint = -ON_3dVector(b.PointAtStart());
    m_bbox = BoundingBox();
    return true;
}
bool ON_SumSurface::IsValid() const {
    return m_curve[0] && m_curve[1] && m_curve[0]->IsValid() && m_curve[1]->IsValid() && m_basepoint.IsValid() &&
           m_curve[0]->Dimension() <= 3 && m_curve[1]->Dimension() <= 3;
}
ON_Interval ON_SumSurface::Domain(int dir) const {
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->Domain() : ON_Interval();
}
bool ON_SumSurface::SetDomain(int dir, double t0, double t1) {
    ON_Curve* c = m_curve[dir ? 1 : 0];
    return c && c->SetDomain(t0, t1);
}
int ON_SumSurface::SpanCount(int dir) const {
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->SpanCount() : 0;
}
bool ON_SumSurface::GetSpanVector(int dir, double* sv) const {
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c && c->GetSpanVector(sv);
}
int ON_SumSurface::Degree(int dir) const {
    const ON_Curve* c = m_curve[dir ? 1 : 0];
    return c ? c->Degree() : 0;
}
bool ON_SumSurface::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant, int*) const {
    if (!m_curve[0] || !m_curve[1] || !v || der_count < 0 || der_count > on_nurbs::kSmallDerivative || v_stride < 3)
        return false;
    const int side_s = (quadrant == 2 || quadrant == 3) ? -1 : 1;
    const int side_t = (quadrant == 3 || quadrant == 4) ? -1 : 1;
    double a[(on_nurbs::kSmallDerivative + 1) * 3] = {}, b[(on_nurbs::kSmallDerivative + 1) * 3] = {};
    const int da = m_curve[0]->Dimension(), db = m_curve[1]->Dimension();
    double wa[(on_nurbs::kSmallDerivative + 1) * on_nurbs::kMaxDimension],
        wb[(on_nurbs::kSmallDerivative + 1) * on_nurbs::kMaxDimension];
    if (da > 3 || db > 3 || !m_curve[0]->Evaluate(s, der_count, da, wa, side_s) ||
        !m_curve[1]->Evaluate(t, der_count, db, wb, side_t))
        return false;
    for (int k = 0; k <= der_count; ++k) {
        for (int c = 0; c < da; ++c) a[k * 3 + c] = wa[k * da + c];
        for (int c = 0; c < db; ++c) b[k * 3 + c] = wb[k * db + c];
    }
    // Pure partials come from one curve each; mixed ones vanish.
    for (int n = 0; n <= der_count; ++n)
        for (int l = 0; l <= n; ++l) {
            const int k = n - l;
            double* o = v + on_nurbs::PartialIndex(k, l) * v_stride;
            for (int c = 0; c < 3; ++c) {
                if (n == 0)
                    o[c] = a[c] + b[c] + m_basepoint[c];
                else if (l == 0)
                    o[c] = a[k * 3 + c];
                else if (k == 0)
                    o[c] = b[l * 3 + c];
                else
                    o[c] = 0.0;
            }
        }
    return true;
}
bool ON_SumSurface::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!IsValid() || !box_min || !box_max) return false;
    const ON_BoundingBox a = m_curve[0]->BoundingBox(), b = m_curve[1]->BoundingBox();
    if (!a.IsValid() || !b.IsValid()) return false;
    ON_BoundingBox box(a.m_min + ON_3dVector(b.m_min) + m_basepoint, a.m_max + ON_3dVector(b.m_max) + m_basepoint);
    if (grow && box_min[0] <= box_max[0]) box.Union(ON_BoundingBox(ON_3dPoint(box_min), ON_3dPoint(box_max)));
    for (int c = 0; c < 3; ++c) {
        box_min[c] = box.m_min[c];
        box_max[c] = box.m_max[c];
    }
    return true;
}
bool ON_SumSurface::Transform(const ON_Xform& xform) {
    // Affine maps only: the linear part moves both curves, the translation goes to the base point.
    if (!IsValid() || xform[3][0] != 0.0 || xform[3][1] != 0.0 || xform[3][2] != 0.0 || xform[3][3] != 1.0)
        return false;
    ON_Xform linear = xform;
    linear.m_xform[0][3] = linear.m_xform[1][3] = linear.m_xform[2][3] = 0.0;
    if (!m_curve[0]->Transform(linear) || !m_curve[1]->Transform(linear)) return false;
    m_basepoint.Transform(linear);
    m_basepoint = m_basepoint + ON_3dVector(xform[0][3], xform[1][3], xform[2][3]);
    m_bbox = BoundingBox();
    return true;
}
int ON_SumSurface::GetNurbForm(ON_NurbsSurface& nurbs, double) const {
    if (!IsValid()) return 0;
    ON_NurbsCurve a, b;
    // Each curve's form as it comes; a reparameterised one (an arc's) makes the surface's form 2.
    const int form_a = m_curve[0]->GetNurbForm(a);
    const int form_b = m_curve[1]->GetNurbForm(b);
    if (form_a <= 0 || form_b <= 0) return 0;
    if (!a.ChangeDimension(3) || !b.ChangeDimension(3)) return 0;
    // Homogeneous sum: (A0 w1 + A1 w0 + base w0 w1, w0 w1), exact for rational curves too.
    const bool rational = a.IsRational() || b.IsRational();
    if (!nurbs.Create(3, rational, a.Order(), b.Order(), a.CVCount(), b.CVCount())) return 0;
    nurbs.m_knot[0] = a.m_knot;
    nurbs.m_knot[1] = b.m_knot;
    for (int i = 0; i < a.CVCount(); ++i)
        for (int j = 0; j < b.CVCount(); ++j) {
            ON_4dPoint p, q;
            if (!a.GetCV(i, p) || !b.GetCV(j, q)) return 0;
            const ON_4dPoint h(p.x * q.w + q.x * p.w + m_basepoint.x * p.w * q.w,
                               p.y * q.w + q.y * p.w + m_basepoint.y * p.w * q.w,
                               p.z * q.w + q.z * p.w + m_basepoint.z * p.w * q.w, p.w * q.w);
            if (!nurbs.SetCV(i, j, h)) return 0;
        }
    return std::max(form_a, form_b);
}
int ON_SumSurface::HasNurbForm() const {
    if (!IsValid()) return 0;
    const int form_a = m_curve[0]->HasNurbForm();
    const int form_b = m_curve[1]->HasNurbForm();
    return form_a <= 0 || form_b <= 0 ? 0 : std::max(form_a, form_b);
}
bool ON_SumSurface::Write(ON_BinaryArchive& ar) const {
    // Whatever was read writes again, valid or not; only missing curves cannot be written.
    if (!m_curve[0] || !m_curve[1]) return false;
    return ar.WriteObject(m_curve[0]) && ar.WriteObject(m_curve[1]) && ar.WriteVector(m_basepoint);
}
bool ON_SumSurface::Read(ON_BinaryArchive& ar) {
    ON_Object* parts[2] = {nullptr, nullptr};
    std::unique_ptr<ON_Object> own0, own1;
    if (ar.ReadObject(&parts[0]) != ON_BinaryArchive::kReadObject) return false;
    own0.reset(parts[0]);
    if (ar.ReadObject(&parts[1]) != ON_BinaryArchive::kReadObject) return false;
    own1.reset(parts[1]);
    ON_3dVector base;
    if (!ON_Curve::Cast(parts[0]) || !ON_Curve::Cast(parts[1]) || !ar.ReadVector(base)) return false;
    Destroy();
    m_curve[0] = ON_Curve::Cast(own0.release());
    m_curve[1] = ON_Curve::Cast(own1.release());
    m_basepoint = base;
    m_bbox = BoundingBox();
    return true;
}
