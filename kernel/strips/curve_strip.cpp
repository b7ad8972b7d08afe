// KAM_CurveStrip: a plain curve as an order-0 strip, and its NURBS conversion.
#include "kernel/strips/curve_strip.h"

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

KAM_CurveStrip::KAM_CurveStrip(const KAM_Curve3d_ptr& curve) : KAM_Strip(0), m_curve(curve) {}

KAM_CurveStrip::KAM_CurveStrip(const KAM_Curve3d_ptr& curve, int order) : KAM_Strip(order), m_curve(curve) {}

KAM_CurveStrip::KAM_CurveStrip(const KAM_CurveStrip& other) : KAM_Strip(other) {
    if (other.m_curve) m_curve = other.m_curve->Duplicate();
}

KAM_CurveStrip::~KAM_CurveStrip() = default;

KAM_NurbsCurve3d* KAM_CurveStrip::Nurbs() const { return KAM_KindCast<KAM_NurbsCurve3d>(m_curve); }

bool KAM_CurveStrip::IsValid() const { return KAM_Strip::IsValid() && m_curve && m_curve->IsValid(); }

KAM_Geometry_ptr KAM_CurveStrip::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_CurveStrip(*this)); }

bool KAM_CurveStrip::GetBoundingBox(KAM_BoundingBox& box) const { return IsValid() && m_curve->GetBoundingBox(box); }

bool KAM_CurveStrip::Transform(const KAM_Xform& xform) {
    return IsValid() && KAM_Strip::Transform(xform) && m_curve->Transform(xform);
}

bool KAM_CurveStrip::IsPeriodic() const { return IsValid() && m_curve->IsPeriodic(); }

KAM_Interval KAM_CurveStrip::Domain() const { return IsValid() ? m_curve->Domain() : KAM_Interval(); }

bool KAM_CurveStrip::SetDomain(const KAM_Interval& domain) {
    return IsValid() && KAM_Strip::SetDomain(domain) && m_curve->SetDomain(domain);
}

KAM_Point3d KAM_CurveStrip::PointAt(double t, int side) const {
    return IsValid() ? m_curve->PointAt(t, side) : KAM_Point3d(0, 0, 0);
}

bool KAM_CurveStrip::Evaluate(double t, double* values, int n, int side) const {
    return IsValid() && m_curve->Evaluate(t, values, n, side);
}

bool KAM_CurveStrip::Reverse() { return IsValid() && KAM_Strip::Reverse() && m_curve->Reverse(); }

bool KAM_CurveStrip::Trim(const KAM_Interval& domain, double tolerance) {
    return KAM_Strip::Trim(domain, tolerance) && m_curve->Trim(domain, tolerance);
}

bool KAM_CurveStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    if (KAM_NurbsCurve3d* nurbs = Nurbs()) return nurbs->Engine().SetPeriodicContinuity(order);
    return KAM_Strip::SetClosedContinuity(order);
}

bool KAM_CurveStrip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    if (!IsValid()) return false;
    KAM_NurbsCurve3d* nurbs = Nurbs();
    if (!nurbs || !nurbs->Engine().ChangeSeam(t, toNearestKnot, fraction)) return false;
    return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
}

bool KAM_CurveStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    KAM_Array<double> before(10), after(10);
    bool done = false;
    if (KAM_NurbsCurve3d* nurbs = Nurbs()) {
        done = KAM_NurbsCurveBase::MatchSpeedAtKinks(nurbs->Engine(), &before, &after);
        if (done && SampleCount() > 0) done = MapSampleParameters(before, after);
    }
    if (oldKinks) *oldKinks = before;
    if (newKinks) *newKinks = after;
    return done;
}

bool KAM_CurveStrip::Prepare() {
    ResetCache();
    KAM_NurbsCurve3d* nurbs = IsValid() ? Nurbs() : nullptr;
    return nurbs && nurbs->Engine().RemoveRedundantKnots();
}

bool KAM_CurveStrip::Extend(const KAM_Interval& interval) {
    if (!KAM_Strip::Extend(interval)) return false;
    KAM_NurbsCurve3d* nurbs = Nurbs();
    return nurbs && nurbs->Engine().Extend(interval);
}

KAM_KnotVector KAM_CurveStrip::GetKnotVector() const {
    const KAM_NurbsCurve3d* nurbs = IsValid() ? Nurbs() : nullptr;
    return nurbs ? nurbs->Engine().Knots() : KAM_KnotVector();
}

bool KAM_CurveStrip::HasNurbsForm() const { return IsValid() && Nurbs() != nullptr; }

KAM_NurbsCurve3d_ptr KAM_CurveStrip::GetNurbsCurve() const {
    KAM_NurbsCurve3d_ptr nurbs;
    if (HasNurbsForm()) nurbs = m_curve;
    return nurbs;
}

void KAM_CurveStrip::ConvertCurveToNurbs() {
    if (!IsValid()) return;
    KAM_NurbsCurve3d_ptr converted;
    if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(m_curve))
        converted = ellipse->ToNurbsCurve();
    else if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(m_curve))
        converted = polyline->ToNurbsCurve();
    else if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(m_curve))
        converted = composite->ToNurbsCurve();
    if (converted && converted->IsValid()) m_curve = converted;
}

KAM_SurfaceDerivatives KAM_CurveStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    return KAM_SurfaceDerivatives(PointAt(t, side));
}

KAM_SurfaceDerivatives KAM_CurveStrip::StripDerivativesAt(double t, int n, int side) const {
    return SurfaceDerivativesAt(t, n, side);
}

bool KAM_CurveStrip::Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) {
    KAM_CurveStrip* const appended = KAM_KindCast<KAM_CurveStrip>(other);
    if (!IsValid() || !appended) return false;
    KAM_CurveStrip& strip = *appended;
    if (&strip == this) return false;
    const KAM_Interval original = Domain();
    KAM_NurbsCurve3d* nurbs = Nurbs();
    KAM_NurbsCurve3d* otherNurbs = strip.IsValid() ? strip.Nurbs() : nullptr;
    if (!nurbs || !otherNurbs) return false;
    if (!nurbs->Engine().Append(otherNurbs->Engine(), atStart, tolerance)) return false;
    ResetCache();
    LowerOrderForJoin(strip.Order());
    const KAM_Interval joined = Domain();
    if (atStart) {
        // The ends come from the join that just succeeded, so the interval increases.
        (void)strip.SetDomain(KAM_Interval(joined.Min(), original.Min()));
        PrependSamples(strip);
    } else {
        (void)strip.SetDomain(KAM_Interval(original.Max(), joined.Max()));
        AppendSamples(strip);
    }
    return true;
}
