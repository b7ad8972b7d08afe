// KAM_CurveOnSurfaceStrip: the strip frame from the surface, exact along iso lines.
#include "kernel/strips/curve_on_surface_strip.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/strip_calculus.h"
#include "kernel/strips/sum_surface.h"

namespace {

// Knot and trim tolerance of the cuts to the strip: the parameter tolerance 2^-23.
constexpr double kCutTolerance = KAM_PARAMETER_TOLERANCE;

double Coordinate(const KAM_Point2d& p, int d) { return d == 0 ? p.x : p.y; }

bool SameInterval(const KAM_Interval& a, double e, double f) { return a.t0 == e && a.t1 == f; }

// The knot vector of a profile or generating curve by its kind; false when the kind gives none.
bool CurveKnots(const KAM_Curve3d_ptr& curve, KAM_KnotVector& out) {
    if (!curve) return false;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) {
        out = nurbs->Engine().Knots();
        return true;
    }
    if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(curve)) {
        KAM_Array<double> parameters;
        if (!polyline->GetParameters(parameters)) return false;
        out = KAM_KnotVector(1, parameters, false);
        return true;
    }
    KAM_NurbsCurve3d_ptr nurbs;
    if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(curve))
        nurbs = ellipse->ToNurbsCurve();
    else if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(curve))
        nurbs = composite->ToNurbsCurve();
    if (!nurbs) return false;
    out = nurbs->Engine().Knots();
    return true;
}

int CurveDegree(const KAM_Curve3d_ptr& curve) {
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) return nurbs->Degree();
    return 1;
}

bool IsNurbsOrPolyline(const KAM_Curve3d_ptr& curve) {
    return KAM_KindCast<KAM_NurbsCurve3d>(curve) || KAM_KindCast<KAM_PolylineCurve3d>(curve);
}

// The generating curve of a sum surface along direction d: curve 1 when d equals the flag.
KAM_Curve3d_ptr SumCurveAlong(const KAM_SumSurface& surface, int d) {
    return d == int(surface.m_transposed) ? surface.GetCurve1() : surface.GetCurve2();
}

}  // namespace

KAM_CurveOnSurfaceStrip::KAM_CurveOnSurfaceStrip(int side, const KAM_Surface_ptr& surface) : KAM_Strip(4) {
    m_curve = new KAM_CurveOnSurface(side, surface);
}

KAM_CurveOnSurfaceStrip::KAM_CurveOnSurfaceStrip(const KAM_CurveOnSurface_ptr& curve) : KAM_Strip(4), m_curve(curve) {}

KAM_CurveOnSurfaceStrip::KAM_CurveOnSurfaceStrip(const KAM_CurveOnSurfaceStrip& other)
    : KAM_Strip(other), m_generalFrame(other.m_generalFrame) {
    if (other.m_curve) m_curve = KAM_CurveOnSurface_ptr(other.m_curve->Duplicate());
}

KAM_CurveOnSurfaceStrip::~KAM_CurveOnSurfaceStrip() = default;

int KAM_CurveOnSurfaceStrip::BoundarySide() const {
    return m_curve && m_curve->IsValid() ? m_curve->BoundarySide() : KAM_CurveOnSurface::kNone;
}

int KAM_CurveOnSurfaceStrip::IsoDirection() const {
    return m_curve && m_curve->IsValid() ? m_curve->IsoDirection() : KAM_CurveOnSurface::kNone;
}

int KAM_CurveOnSurfaceStrip::ExactIsoDirection() const {
    return IsValid() ? m_curve->IsoDirection() : KAM_CurveOnSurface::kNone;
}

int KAM_CurveOnSurfaceStrip::RunningDirection() const {
    if (!IsValid()) return KAM_CurveOnSurface::kNone;
    const int fixed = m_curve->NearIsoConstantDirection();
    if (fixed == 0) return 1;
    if (fixed == 1) return 0;
    return m_curve->IsoDirection();
}

bool KAM_CurveOnSurfaceStrip::EndCoordinates(int d, double& e, double& f) const {
    const KAM_Curve2d_ptr c = m_curve ? m_curve->Curve2d() : KAM_Curve2d_ptr();
    if (!c || (d != 0 && d != 1)) return false;
    const KAM_Interval domain = c->Domain();
    const KAM_Point2d p = c->PointAt(domain.t0, 1), q = c->PointAt(domain.t1, 0);
    e = Coordinate(p, d);
    f = Coordinate(q, d);
    return KAM_IsSet(e) && KAM_IsSet(f);
}

// Geometry

bool KAM_CurveOnSurfaceStrip::IsValid() const { return KAM_Strip::IsValid() && m_curve && m_curve->IsValid(); }

KAM_Geometry_ptr KAM_CurveOnSurfaceStrip::Duplicate() const {
    KAM_Geometry_ptr copy;
    copy = new KAM_CurveOnSurfaceStrip(*this);
    return copy;
}

bool KAM_CurveOnSurfaceStrip::GetBoundingBox(KAM_BoundingBox& box) const {
    return IsValid() && m_curve->GetBoundingBox(box);
}

bool KAM_CurveOnSurfaceStrip::Transform(const KAM_Xform& xform) {
    return IsValid() && KAM_Strip::Transform(xform) && m_curve->Transform(xform);
}

// Curve

bool KAM_CurveOnSurfaceStrip::IsPeriodic() const { return IsValid() && m_curve->IsPeriodic(); }

KAM_Interval KAM_CurveOnSurfaceStrip::Domain() const { return IsValid() ? m_curve->Domain() : KAM_Interval(); }

bool KAM_CurveOnSurfaceStrip::SetDomain(const KAM_Interval& domain) {
    return IsValid() && KAM_Strip::SetDomain(domain) && m_curve->SetDomain(domain);
}

KAM_Point3d KAM_CurveOnSurfaceStrip::PointAt(double t, int side) const {
    return IsValid() ? m_curve->PointAt(t, side) : KAM_Point3d{0, 0, 0};
}

KAM_CurveDerivatives KAM_CurveOnSurfaceStrip::DerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_CurveDerivatives();
    return m_curve->DerivativesAt(t, n, side);
}

bool KAM_CurveOnSurfaceStrip::Evaluate(double t, double* values, int n, int side) const {
    return IsValid() && n >= 0 && m_curve->Evaluate(t, values, n, side);
}

bool KAM_CurveOnSurfaceStrip::Reverse() { return IsValid() && KAM_Strip::Reverse() && m_curve->Reverse(); }

bool KAM_CurveOnSurfaceStrip::Trim(const KAM_Interval& domain, double tolerance) {
    return IsValid() && KAM_Strip::Trim(domain, tolerance) && m_curve->Trim(domain, tolerance);
}

// Strip

int KAM_CurveOnSurfaceStrip::ClosedContinuity() const {
    return IsValid() ? m_curve->PeriodicContinuity() : KAM_KnotVector::kNotPeriodic;
}

bool KAM_CurveOnSurfaceStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    return m_curve->SetPeriodicContinuity(order) || std::max(order, 0) >= ClosedContinuity();
}

bool KAM_CurveOnSurfaceStrip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    if (!IsValid() || !m_curve->ChangeSeam(t, toNearestKnot, fraction)) return false;
    // The curve on surface keeps one period and the parameters of the points it keeps, so the
    // samples the move put beyond an end go round by one period, which the strip part does.
    return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
}

bool KAM_CurveOnSurfaceStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    KAM_Array<double> localOld, localNew;
    KAM_Array<double>* before = oldKinks ? oldKinks : &localOld;
    KAM_Array<double>* after = newKinks ? newKinks : &localNew;
    const bool ok = m_curve->MatchSpeedAtKinks(before, after);
    if (ok && SampleCount() > 0 && !MapSampleParameters(*before, *after)) return false;
    return ok;
}

bool KAM_CurveOnSurfaceStrip::Prepare() {
    if (!IsValid()) return false;
    ResetCache();
    return m_curve->RemoveRedundantKnots();
}

bool KAM_CurveOnSurfaceStrip::Extend(const KAM_Interval& domain) {
    return IsValid() && KAM_Strip::Extend(domain) && m_curve->Extend(domain);
}

KAM_KnotVector KAM_CurveOnSurfaceStrip::GetKnotVector() const {
    if (!IsValid()) return KAM_KnotVector();
    const KAM_Surface_ptr surface = m_curve->Surface();
    const int d = RunningDirection();
    if (d < 0) {
        const KAM_Curve2d_ptr c = m_curve->Curve2d();
        const KAM_NurbsCurve2d* nurbs2d = KAM_KindCast<KAM_NurbsCurve2d>(c);
        if (!nurbs2d) return KAM_KnotVector();
        KAM_KnotVector k = nurbs2d->Engine().Knots();
        int du = 1, dv = 1;
        if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface)) {
            du = nurbs->Degree(0);
            dv = nurbs->Degree(1);
        } else if (const KAM_RevolutionSurface* revolution = KAM_KindCast<KAM_RevolutionSurface>(surface)) {
            const KAM_RevolutionSurface& s = *revolution;
            int degrees[2] = {1, 1};
            degrees[s.AngleDirection()] = 2;
            if (KAM_KindCast<KAM_NurbsCurve3d>(s.m_profile)) degrees[s.ProfileDirection()] = CurveDegree(s.m_profile);
            du = degrees[0];
            dv = degrees[1];
        } else if (const KAM_HelixSurface* helix = KAM_KindCast<KAM_HelixSurface>(surface)) {
            int degrees[2] = {1, 1};
            degrees[helix->AngleDirection()] = 3;
            if (KAM_KindCast<KAM_NurbsCurve3d>(helix->m_profile))
                degrees[helix->ProfileDirection()] = CurveDegree(helix->m_profile);
            du = degrees[0];
            dv = degrees[1];
        } else if (const KAM_SumSurface* sum = KAM_KindCast<KAM_SumSurface>(surface)) {
            du = CurveDegree(SumCurveAlong(*sum, 0));
            dv = CurveDegree(SumCurveAlong(*sum, 1));
        } else if (!surface || !surface->IsoCurveDegrees(du, dv)) {
            return k;
        }
        if (du > k.Degree() && !k.IncreaseDegree(du)) return KAM_KnotVector();
        if (dv > k.Degree() && !k.IncreaseDegree(dv)) return KAM_KnotVector();
        return k;
    }

    double e, f;
    if (!EndCoordinates(d, e, f)) return KAM_KnotVector();
    const bool swapped = e > f;
    if (swapped) std::swap(e, f);
    KAM_KnotVector k;
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface)) {
        k = nurbs->Knots(d);
    } else if (const KAM_RevolutionSurface* revolution = KAM_KindCast<KAM_RevolutionSurface>(surface)) {
        const KAM_RevolutionSurface& s = *revolution;
        if (d != s.ProfileDirection() || !CurveKnots(s.m_profile, k)) {
            const KAM_NurbsSurface_ptr converted = s.ToNurbsSurface();
            if (!converted) return KAM_KnotVector();
            k = converted->Knots(d);
        }
    } else if (const KAM_HelixSurface* helix = KAM_KindCast<KAM_HelixSurface>(surface)) {
        if (d != helix->ProfileDirection() || !CurveKnots(helix->m_profile, k)) return KAM_KnotVector();
    } else if (const KAM_SumSurface* sum = KAM_KindCast<KAM_SumSurface>(surface)) {
        if (!CurveKnots(SumCurveAlong(*sum, d), k)) return KAM_KnotVector();
    } else if (!surface || !surface->IsoCurveKnots(d, k)) {
        return KAM_KnotVector();
    }
    if (!SameInterval(k.Domain(), e, f) && !k.Trim(KAM_Interval(e, f), kCutTolerance)) return KAM_KnotVector();
    if (swapped && !k.Reverse()) return KAM_KnotVector();
    const KAM_Interval domain = Domain();
    if (k.Domain() != domain && domain.IsSet() && k.Degree() > 0 && !k.SetDomain(domain.Min(), domain.Max()))
        return KAM_KnotVector();
    return k;
}

bool KAM_CurveOnSurfaceStrip::HasNurbsForm() const {
    const int d = ExactIsoDirection();
    if (d < 0) return false;
    const KAM_Surface_ptr surface = m_curve->Surface();
    if (KAM_KindCast<KAM_NurbsSurface>(surface)) return true;
    if (const KAM_RevolutionSurface* revolution = KAM_KindCast<KAM_RevolutionSurface>(surface))
        return d == revolution->ProfileDirection() && IsNurbsOrPolyline(revolution->m_profile);
    if (const KAM_HelixSurface* helix = KAM_KindCast<KAM_HelixSurface>(surface))
        return d == helix->ProfileDirection() && IsNurbsOrPolyline(helix->m_profile);
    if (const KAM_SumSurface* sum = KAM_KindCast<KAM_SumSurface>(surface))
        return IsNurbsOrPolyline(SumCurveAlong(*sum, d));
    return surface && surface->HasNurbsIsoCurves(d);
}

KAM_NurbsCurve3d_ptr KAM_CurveOnSurfaceStrip::GetNurbsCurve() const {
    if (!HasNurbsForm()) return KAM_NurbsCurve3d_ptr();
    const int d = ExactIsoDirection();
    double e, f;
    if (!EndCoordinates(d, e, f)) return KAM_NurbsCurve3d_ptr();
    const bool reversed = m_curve->IsReversed();
    if (e > f) std::swap(e, f);
    const KAM_Curve2d_ptr c = m_curve->Curve2d();
    const KAM_Point2d start = c->PointAt(c->Domain().t0, 1);
    KAM_NurbsCurve3d_ptr iso;
    // The iso curve with the other direction's parameter fixed runs along d.
    if (!m_curve->Surface()->IsoCurveAsNurbs(1 - d, Coordinate(start, 1 - d), iso) || !iso)
        return KAM_NurbsCurve3d_ptr();
    if (!SameInterval(iso->Domain(), e, f) && !iso->Trim(KAM_Interval(e, f), kCutTolerance))
        return KAM_NurbsCurve3d_ptr();
    if (reversed && !iso->Reverse()) return KAM_NurbsCurve3d_ptr();
    const KAM_Interval domain = Domain();
    if (iso->Domain() != domain && !iso->SetDomain(domain)) return KAM_NurbsCurve3d_ptr();
    return iso;
}

KAM_NurbsSurface_ptr KAM_CurveOnSurfaceStrip::NurbsSurface() const {
    if (!HasNurbsForm() || !KAM_KindCast<KAM_NurbsSurface>(m_curve->Surface())) return KAM_NurbsSurface_ptr();
    const int d = ExactIsoDirection();
    double e, f;
    if (!EndCoordinates(d, e, f)) return KAM_NurbsSurface_ptr();
    if (e > f) std::swap(e, f);
    KAM_NurbsSurface_ptr copy(m_curve->Surface()->Duplicate());
    if (!copy) return copy;
    if (!SameInterval(copy->Domain(d), e, f) && !copy->Trim(d, KAM_Interval(e, f), kCutTolerance))
        return KAM_NurbsSurface_ptr();
    if (m_curve->IsReversed() && !copy->Reverse(d)) return KAM_NurbsSurface_ptr();
    const KAM_Interval domain = Domain();
    if (copy->Domain(d) != domain && !copy->SetDomain(d, domain)) return KAM_NurbsSurface_ptr();
    return copy;
}

void KAM_CurveOnSurfaceStrip::ConvertCurveToNurbs() {
    if (!IsValid()) return;
    const KAM_Surface_ptr surface = m_curve->Surface();
    KAM_RevolutionSurface* const revolved = KAM_KindCast<KAM_RevolutionSurface>(surface);
    if (!revolved) return;
    KAM_RevolutionSurface& revolution = *revolved;
    const int d = ExactIsoDirection();
    if (d < 0) return;
    if (d == revolution.ProfileDirection()) {
        const KAM_Curve3d_ptr profile = revolution.m_profile;
        KAM_NurbsCurve3d_ptr nurbs;
        if (const KAM_Ellipse3d* ellipse = KAM_KindCast<KAM_Ellipse3d>(profile))
            nurbs = ellipse->ToNurbsCurve();
        else if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(profile))
            nurbs = polyline->ToNurbsCurve();
        else if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(profile))
            nurbs = composite->ToNurbsCurve();
        if (nurbs) revolution.m_profile = KAM_Curve3d_ptr(nurbs);
        return;
    }
    const KAM_NurbsSurface_ptr form = revolution.ToNurbsSurface();
    if (!form) return;
    const KAM_KnotVector& knots = form->Knots(d);
    const int spanCount = knots.SpanCount();
    const double halfSpanAngle = revolution.m_angles.Length() / (2.0 * spanCount),
                 tanQuarterSpan = std::tan(halfSpanAngle / 2.0);
    // Angle parameter to the parameter of the rational quadratic arcs.
    auto convert = [&](double x) {
        const KAM_Interval span = spanCount == 1 ? knots.Domain() : knots.SpanInterval(knots.SpanNumber(x));
        if (!span.IsSet() || !(span.Min() < x && x < span.Max())) return x;
        const double mid = span.Mid(), u1 = span.Max();
        const double fraction = (x - mid) / (u1 - mid);
        return mid + (u1 - mid) * std::tan(fraction * halfSpanAngle / 2.0) / tanQuarterSpan;
    };
    double startCoord, endCoord;
    if (!EndCoordinates(d, startCoord, endCoord)) return;
    const KAM_Point2d start = m_curve->Curve2d()->PointAt(m_curve->Curve2d()->Domain().t0, 1);
    const double isoStart = convert(startCoord), isoEnd = convert(endCoord);
    KAM_CurveOnSurface_ptr iso;
    iso = new KAM_CurveOnSurface(1 - d, Coordinate(start, 1 - d), KAM_Surface_ptr(form));
    if (!iso->IsValid()) return;
    const KAM_Interval domain = iso->Domain();
    if (std::fabs(domain.t0 - std::min(isoStart, isoEnd)) > KAM_ZERO_TOLERANCE ||
        std::fabs(domain.t1 - std::max(isoStart, isoEnd)) > KAM_ZERO_TOLERANCE) {
        if (!iso->Trim(KAM_Interval(std::min(isoStart, isoEnd), std::max(isoStart, isoEnd)), kCutTolerance)) return;
    }
    if (isoEnd < isoStart) iso->Reverse();
    m_curve = iso;
}

KAM_SurfaceDerivatives KAM_CurveOnSurfaceStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    return m_curve->SurfaceDerivativesAt(t, n, side);
}

KAM_SurfaceDerivatives KAM_CurveOnSurfaceStrip::StripDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    if (n == 0) return SurfaceDerivativesAt(t, 0, side);
    const int d = m_generalFrame ? KAM_CurveOnSurface::kNone : m_curve->IsoDirection();
    KAM_SurfaceDerivatives r = SurfaceDerivativesAt(t, n, side);
    if (r.order < 0) return r;
    if (d == 0 || d == 1) {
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
    KAM_Point3d across = CrossProduct3d(tangent, r.normal);
    across.Normalize();
    r.ComputeDualBasis();
    KAM_Point2d a{DotProduct3d(r.dualU, across), DotProduct3d(r.dualV, across)};
    const int fixed = m_curve->NearIsoConstantDirection();
    if (fixed == 0) a = KAM_Point2d{a.x > 0 ? 1.0 : -1.0, 0.0};
    if (fixed == 1) a = KAM_Point2d{0.0, a.y > 0 ? 1.0 : -1.0};
    const KAM_Point2d b{DotProduct3d(r.dualU, tangent), DotProduct3d(r.dualV, tangent)};
    StripLinearReparametrize(r, a, b);
    return r;
}

bool KAM_CurveOnSurfaceStrip::FrameTurnAt(double, int n, int, const KAM_SurfaceDerivatives& frame,
                                          const KAM_CurveDerivatives2d& c, KAM_StripFrameTurn& turn) const {
    if (!IsValid()) return false;
    const int d = m_generalFrame ? KAM_CurveOnSurface::kNone : m_curve->IsoDirection();
    if (d == 0 || d == 1) return false;
    const int fixed = m_curve->NearIsoConstantDirection();
    return StripUnitFrameTurn(frame, c, fixed == 0 || fixed == 1, n, turn);
}

bool KAM_CurveOnSurfaceStrip::Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) {
    if (!IsValid() || !other) return false;
    const KAM_CurveOnSurfaceStrip_ptr joined(other);
    if (!joined || !joined->m_curve) return false;
    const KAM_Interval before = Domain();
    if (!m_curve->Append(joined->m_curve, atStart, tolerance)) return false;
    m_generalFrame = m_generalFrame || joined->m_generalFrame;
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
