// KAM_CurveOverSurfaceStrip: the strip frame from the surface at the foot points.
#include "kernel/strips/curve_over_surface_strip.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip_calculus.h"

KAM_CurveOverSurfaceStrip::KAM_CurveOverSurfaceStrip(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                                     const char* endFlags, double maximumExtension,
                                                     double maximumDistance)
    : KAM_Strip(4) {
    const KAM_Point3d normal(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    m_curve = new KAM_CurveOverSurface(curve, surface, normal, endFlags, maximumExtension, maximumDistance);
}

KAM_CurveOverSurfaceStrip::KAM_CurveOverSurfaceStrip(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                                                     const KAM_CurveOnSurface_ptr& limitingCurve,
                                                     const KAM_PolylineCurve2d_ptr& limitingPolygon,
                                                     const char* endFlags, double maximumExtension,
                                                     double maximumDistance)
    : KAM_Strip(4) {
    m_curve = new KAM_CurveOverSurface(curve, surface, limitingCurve, limitingPolygon, endFlags, maximumExtension,
                                       maximumDistance);
}

KAM_CurveOverSurfaceStrip::KAM_CurveOverSurfaceStrip(const KAM_CurveOverSurfaceStrip& other)
    : KAM_Strip(other), m_forcePerpendicular(other.m_forcePerpendicular), m_useCurvePosition(other.m_useCurvePosition) {
    if (other.m_curve) m_curve = KAM_CurveOverSurface_ptr(other.m_curve->Duplicate());
}

KAM_CurveOverSurfaceStrip::~KAM_CurveOverSurfaceStrip() = default;

KAM_Surface_ptr KAM_CurveOverSurfaceStrip::Surface() const {
    return m_curve && m_curve->IsValid() ? m_curve->Surface() : KAM_Surface_ptr();
}

int KAM_CurveOverSurfaceStrip::IsoDirection() const {
    return m_curve && m_curve->IsValid() ? m_curve->IsoDirection() : -1;
}

// Geometry

bool KAM_CurveOverSurfaceStrip::IsValid() const { return KAM_Strip::IsValid() && m_curve && m_curve->IsValid(); }

KAM_Geometry_ptr KAM_CurveOverSurfaceStrip::Duplicate() const {
    KAM_Geometry_ptr copy;
    copy = new KAM_CurveOverSurfaceStrip(*this);
    return copy;
}

bool KAM_CurveOverSurfaceStrip::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    return m_useCurvePosition ? m_curve->Curve()->GetBoundingBox(box) : m_curve->GetBoundingBox(box);
}

bool KAM_CurveOverSurfaceStrip::Transform(const KAM_Xform& xform) {
    return IsValid() && KAM_Strip::Transform(xform) && m_curve->Transform(xform);
}

// Curve

bool KAM_CurveOverSurfaceStrip::IsPeriodic() const { return IsValid() && m_curve->IsPeriodic(); }

KAM_Interval KAM_CurveOverSurfaceStrip::Domain() const { return IsValid() ? m_curve->Domain() : KAM_Interval(); }

bool KAM_CurveOverSurfaceStrip::SetDomain(const KAM_Interval& domain) {
    return IsValid() && KAM_Strip::SetDomain(domain) && m_curve->SetDomain(domain);
}

KAM_Point3d KAM_CurveOverSurfaceStrip::PointAt(double t, int side) const {
    if (!IsValid()) return KAM_Point3d(0, 0, 0);
    return m_useCurvePosition ? m_curve->Curve()->PointAt(t, side) : m_curve->PointAt(t, side);
}

KAM_CurveDerivatives KAM_CurveOverSurfaceStrip::DerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_CurveDerivatives();
    KAM_CurveDerivatives r = m_curve->DerivativesAt(t, n, side);
    if (m_useCurvePosition && r.order >= 0) r.point = m_curve->Curve()->PointAt(t, side);
    return r;
}

bool KAM_CurveOverSurfaceStrip::Evaluate(double t, double* values, int n, int side) const {
    if (!IsValid() || n < 0 || !m_curve->Evaluate(t, values, n, side)) return false;
    return !m_useCurvePosition || m_curve->Curve()->Evaluate(t, values, 0, side);
}

bool KAM_CurveOverSurfaceStrip::Reverse() { return IsValid() && KAM_Strip::Reverse() && m_curve->Reverse(); }

bool KAM_CurveOverSurfaceStrip::Trim(const KAM_Interval& domain, double tolerance) {
    return IsValid() && KAM_Strip::Trim(domain, tolerance) && m_curve->Trim(domain, tolerance);
}

// Strip

int KAM_CurveOverSurfaceStrip::ClosedContinuity() const { return IsValid() ? m_curve->ClosedContinuity() : -1; }

bool KAM_CurveOverSurfaceStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    return m_curve->SetClosedContinuity(order) || ClosedContinuity() <= std::max(order, 0);
}

bool KAM_CurveOverSurfaceStrip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    if (!IsValid() || !m_curve->ChangeSeam(t, toNearestKnot, fraction)) return false;
    // The curve keeps one period and the parameters of the points it keeps: the strip part rotates
    // the samples the move put beyond an end.
    return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
}

bool KAM_CurveOverSurfaceStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    KAM_Array<double> localOld, localNew;
    KAM_Array<double>* before = oldKinks ? oldKinks : &localOld;
    KAM_Array<double>* after = newKinks ? newKinks : &localNew;
    if (!m_curve->MatchSpeedAtKinks(before, after)) return false;
    return SampleCount() == 0 || MapSampleParameters(*before, *after);
}

bool KAM_CurveOverSurfaceStrip::Prepare() {
    if (!IsValid()) return false;
    ResetCache();
    return IsValid() && m_curve->RemoveRedundantKnots();
}

bool KAM_CurveOverSurfaceStrip::Extend(const KAM_Interval& domain) {
    return IsValid() && KAM_Strip::Extend(domain) && m_curve->Extend(domain);
}

KAM_KnotVector KAM_CurveOverSurfaceStrip::GetKnotVector() const {
    if (!IsValid()) return KAM_KnotVector();
    const KAM_Curve3d_ptr curve = m_curve->Curve();
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) return nurbs->Engine().Knots();
    return KAM_KnotVector();
}

bool KAM_CurveOverSurfaceStrip::HasNurbsForm() const {
    if (!IsValid() || !m_useCurvePosition) return false;
    const KAM_Curve3d_ptr curve = m_curve->Curve();
    return KAM_KindCast<KAM_NurbsCurve3d>(curve) || KAM_KindCast<KAM_PolylineCurve3d>(curve);
}

KAM_NurbsCurve3d_ptr KAM_CurveOverSurfaceStrip::GetNurbsCurve() const {
    if (!HasNurbsForm()) return KAM_NurbsCurve3d_ptr();
    const KAM_Curve3d_ptr curve = m_curve->Curve();
    if (KAM_KindCast<KAM_NurbsCurve3d>(curve)) return KAM_NurbsCurve3d_ptr(curve);
    if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(curve)) return polyline->ToNurbsCurve();
    return KAM_NurbsCurve3d_ptr();
}

KAM_SurfaceDerivatives KAM_CurveOverSurfaceStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    KAM_SurfaceDerivatives r = m_curve->SurfaceDerivativesAt(t, n, side);
    if (m_useCurvePosition && r.order >= 0) r.point = m_curve->Curve()->PointAt(t, side);
    return r;
}

KAM_SurfaceDerivatives KAM_CurveOverSurfaceStrip::StripDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    if (n == 0) return SurfaceDerivativesAt(t, 0, side);
    KAM_SurfaceDerivatives r = SurfaceDerivativesAt(t, n, side);
    if (r.order < 0) return r;
    const int d = m_forcePerpendicular ? -1 : m_curve->IsoDirection();
    if (d == 0 || d == 1) {
        // The iso direction names the fixed parameter's other one: 1 runs along v, 0 along u.
        bool reversed = m_curve->IsReversed();
        if (reversed) r.Reverse(d);
        if (d == 0) {
            r.Transpose();
            reversed = !reversed;
        }
        if (reversed) r.Reverse(0);
        return r;
    }
    const KAM_Point3d tangent = TangentAt(t, side);
    if (!KAM_IsSet(tangent.x)) return KAM_SurfaceDerivatives();
    r.ComputeNormal();
    if (!KAM_IsSet(r.normal.x)) return KAM_SurfaceDerivatives();
    KAM_Point3d across = CrossProduct3d(tangent, r.normal);
    across.Normalize();
    r.ComputeDualBasis();
    KAM_Point2d a{DotProduct3d(r.dualU, across), DotProduct3d(r.dualV, across)};
    const int snap = m_curve->NearIsoDirection();
    if (snap == 0) a = KAM_Point2d{a.x > 0 ? 1.0 : -1.0, 0.0};
    if (snap == 1) a = KAM_Point2d{0.0, a.y > 0 ? 1.0 : -1.0};
    const KAM_Point2d b{DotProduct3d(r.dualU, tangent), DotProduct3d(r.dualV, tangent)};
    StripLinearReparametrize(r, a, b);
    return r;
}

bool KAM_CurveOverSurfaceStrip::Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) {
    if (!IsValid() || !other) return false;
    const KAM_CurveOverSurfaceStrip_ptr joined(other);
    if (!joined || !joined->m_curve || joined.Get() == this) return false;
    const KAM_Interval before = Domain();
    if (!m_curve->Append(*joined->m_curve, atStart, tolerance)) return false;
    m_forcePerpendicular = m_forcePerpendicular || joined->m_forcePerpendicular;
    ResetCache();
    LowerOrderForJoin(joined->Order());
    const KAM_Interval after = Domain();
    if (atStart) {
        // The ends come from the join that just succeeded, so the interval increases.
        (void)joined->SetDomain(KAM_Interval(after.t0, before.t0));
        PrependSamples(*joined);
    } else {
        (void)joined->SetDomain(KAM_Interval(before.t1, after.t1));
        AppendSamples(*joined);
    }
    return true;
}

void CreateCurveOverSurfaceStrips(const KAM_Curve3d_ptr& curve, const KAM_ObjectArray<KAM_Surface_ptr>& surfaces,
                                  KAM_ObjectArray<KAM_Strip_ptr>& strips, const char* endFlags, double maximumExtension,
                                  double maximumDistance) {
    if (!curve || !curve->IsValid()) return;
    const KAM_Interval whole = curve->Domain();
    const double c0 = whole.Min(), c1 = whole.Max();
    for (int i = 0; i < surfaces.GetCount(); ++i) {
        KAM_CurveOverSurfaceStrip_ptr strip;
        strip = new KAM_CurveOverSurfaceStrip(curve, surfaces[i], endFlags, maximumExtension, maximumDistance);
        if (!strip->IsValid()) continue;
        strips.Append(KAM_Strip_ptr(strip));
        double e = strip->Domain().Max();
        // Each remainder starts where the last strip ended and must end beyond it, so e increases.
        while (e < c1) {
            KAM_Curve3d_ptr rest(curve->Duplicate());
            if (!rest || !rest->Trim(KAM_Interval(e, c1), KAM_PARAMETER_TOLERANCE)) break;
            const KAM_Interval span = rest->Domain();
            const char flags[2] = {char(endFlags && endFlags[0] && span.Min() == c0),
                                   char(endFlags && endFlags[1] && span.Max() == c1)};
            KAM_CurveOverSurfaceStrip_ptr next;
            next = new KAM_CurveOverSurfaceStrip(rest, surfaces[i], flags, maximumExtension, maximumDistance);
            if (!next->IsValid()) break;
            strips.Append(KAM_Strip_ptr(next));
            const double end = next->Domain().Max();
            if (!(end > e)) break;
            e = end;
        }
    }
}
