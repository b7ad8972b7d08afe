// KAM_AverageStrip: sampling two strips into five mean NURBS curves, evaluation and edits.
#include "kernel/strips/average_strip.h"

#include <algorithm>
#include <utility>

#include "core/array_holder.h"
#include "kernel/base/curve_derivatives.h"
#include "kernel/nurbs/curve_fit.h"

namespace {

// Weights of the control-curve fits: open results hold their end samples ten times harder.
constexpr double kEndSampleWeight = 10.0;
constexpr double kInteriorSampleWeight = 1.0;
constexpr double kConstraintEndWeight = 1.0;
constexpr double kConstraintInteriorWeight = 0.1;
// Closure test of ChangeSeam.
constexpr double kClosedTolerance = 0.001;

double Normalized(double v, double lo, double hi) {
    if (!KAM_IsSet(lo) || !KAM_IsSet(hi) || !KAM_IsSet(v)) return KAM_UNSET_VALUE;
    if (lo == hi) return lo;
    if (v == lo) return 0.0;
    if (v == hi) return 1.0;
    return (v - lo) / (hi - lo);
}

double Denormalized(double s, double lo, double hi) {
    if (!KAM_IsSet(lo) || !KAM_IsSet(hi) || !KAM_IsSet(s)) return KAM_UNSET_VALUE;
    return (1.0 - s) * lo + s * hi;
}

// The cross curve of a strip surface record: its first parameter runs across.
KAM_CurveDerivatives CrossCurve(const KAM_SurfaceDerivatives& r) {
    if (r.order < 0) return KAM_CurveDerivatives();
    KAM_CurveDerivatives c(r.point);
    c.order = r.order;
    c.d1 = r.su;
    c.d2 = r.suu;
    c.d3 = r.suuu;
    c.d4 = r.suuuu;
    return c;
}

// Bernstein control point k of the quartic Taylor polynomial of the record, derivatives above its
// order taken as zero.
KAM_Point3d TaylorControlPoint(const KAM_CurveDerivatives& c, int k) {
    const KAM_Point3d zero{0, 0, 0};
    const KAM_Point3d& d1 = c.order >= 1 ? c.d1 : zero;
    const KAM_Point3d& d2 = c.order >= 2 ? c.d2 : zero;
    const KAM_Point3d& d3 = c.order >= 3 ? c.d3 : zero;
    const KAM_Point3d& d4 = c.order >= 4 ? c.d4 : zero;
    switch (k) {
        case 0: return c.point;
        case 1: return c.point + 0.25 * d1;
        case 2: return c.point + 0.5 * d1 + (1.0 / 12.0) * d2;
        case 3: return c.point + 0.75 * d1 + 0.25 * d2 + (1.0 / 24.0) * d3;
        default: return c.point + d1 + 0.5 * d2 + (1.0 / 6.0) * d3 + (1.0 / 24.0) * d4;
    }
}

int CommonOrder(const KAM_Strip_ptr& first, const KAM_Strip_ptr& second) {
    if (!first || !second || !first->IsValid() || !second->IsValid()) return KAM_Strip::kInvalidOrder;
    return std::min(std::min(first->Order(), second->Order()), KAM_Strip::kMaxOrder);
}

}  // namespace

KAM_AverageStrip::KAM_AverageStrip(const KAM_Strip_ptr& first, const KAM_Strip_ptr& second, int blendKind,
                                   bool mergeKnots)
    : KAM_Strip(CommonOrder(first, second)) {
    // The active order is left to the users.
    SetActiveOrder(-1);
    const int order = Order();
    if (order < 0) return;

    KAM_ObjectArray<KAM_KnotVector> vectors;
    vectors.Append(first->GetKnotVector());
    vectors.Append(second->GetKnotVector());
    const int closure = std::min(first->ClosedContinuity(), second->ClosedContinuity());
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    KAM_ObjectArray<KAM_Array<double>> maps;
    KAM_KnotVector knots = mergeKnots ? KAM_KnotVector(vectors, KAM_ObjectArray<KAM_Array<double>>(), closure, values,
                                                       multiplicities, maps, nullptr, kMergeFraction, 0.0, 0)
                                      : KAM_KnotVector(vectors, closure, values, multiplicities, maps, kMergeFraction);
    const KAM_Interval firstDomain = first->Domain(), secondDomain = second->Domain();
    // Refused only for an invalid vector or an empty domain, which the next test clears.
    if (knots.Domain() != firstDomain && firstDomain.IsSet() && knots.Degree() >= 1)
        (void)knots.SetDomain(firstDomain.Min(), firstDomain.Max());
    KAM_Array<double> parameters;
    if (!knots.IsValid(false) || !firstDomain.IsSet() || firstDomain.t0 == firstDomain.t1) {
        Clear();
        return;
    }
    knots.GetSpanParameters(parameters, closure, 2);
    const int sampleCount = parameters.GetCount();

    KAM_ArrayHolder<KAM_Point3d> columns[kCurveCount];
    for (int k = 0; k <= order; ++k) columns[k].SetCount(0);
    for (int i = 0; i < sampleCount; ++i) {
        const double u = parameters[i];
        const double v = Denormalized(Normalized(u, firstDomain.t0, firstDomain.t1), secondDomain.t0, secondDomain.t1);
        const KAM_CurveDerivatives firstCross = CrossCurve(first->SurfaceDerivatives(u, order, 0));
        const KAM_CurveDerivatives secondCross = CrossCurve(second->SurfaceDerivatives(v, order, 0));
        const KAM_CurveDerivatives average = AverageCurveDerivatives(firstCross, secondCross, blendKind);
        for (int k = 0; k <= order; ++k) columns[k].Append(TaylorControlPoint(average, k));
    }
    for (int k = 0; k <= order; ++k) {
        KAM_ArrayHolder<KAM_Point3d> controlPoints;
        controlPoints.SetCount(knots.Count());
        const bool fitted =
            SolveCurveFit(sampleCount > 0 ? 3 : 0, columns[k], parameters, KAM_ArrayHolder<KAM_Point3d>(),
                          KAM_Array<double>(), knots, closure, nullptr, controlPoints, 0.0, 0.0, 0.0, kEndSampleWeight,
                          kInteriorSampleWeight, kConstraintEndWeight, kConstraintInteriorWeight);
        if (!fitted) {
            Clear();
            return;
        }
        KAM_Array<KAM_Point3d> points(controlPoints.GetCount());
        for (int i = 0; i < controlPoints.GetCount(); ++i) points.Append(controlPoints[i]);
        KAM_NurbsCurve3d_ptr curve;
        curve = new KAM_NurbsCurve3d(knots, &points, nullptr);
        m_curves[k] = curve;
    }
}

KAM_AverageStrip::KAM_AverageStrip(const KAM_AverageStrip& other) : KAM_Strip(other) {
    for (int k = 0; k < kCurveCount; ++k)
        if (other.m_curves[k]) m_curves[k] = CopyNurbsCurve3d(*other.m_curves[k]);
}

KAM_AverageStrip::~KAM_AverageStrip() = default;

void KAM_AverageStrip::Clear() {
    for (KAM_NurbsCurve3d_ptr& c : m_curves) c = KAM_NurbsCurve3d_ptr();
    LowerOrderForJoin(-1);
    SetActiveOrder(-1);
}

KAM_NurbsCurve3d_ptr KAM_AverageStrip::ControlCurve(int k) const {
    return k >= 0 && k < kCurveCount ? m_curves[k] : KAM_NurbsCurve3d_ptr();
}

// Geometry

bool KAM_AverageStrip::IsValid() const { return KAM_Strip::IsValid() && m_curves[0] && m_curves[0]->IsValid(); }

KAM_Geometry_ptr KAM_AverageStrip::Duplicate() const {
    KAM_Geometry_ptr copy;
    copy = new KAM_AverageStrip(*this);
    return copy;
}

bool KAM_AverageStrip::GetBoundingBox(KAM_BoundingBox& box) const {
    return IsValid() && m_curves[0]->GetBoundingBox(box);
}

bool KAM_AverageStrip::Transform(const KAM_Xform& xform) {
    if (!IsValid() || !KAM_Strip::Transform(xform)) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Transform(xform)) return false;
    return true;
}

// Curve

bool KAM_AverageStrip::IsPeriodic() const { return IsValid() && m_curves[0]->IsPeriodic(); }

KAM_Interval KAM_AverageStrip::Domain() const { return IsValid() ? m_curves[0]->Domain() : KAM_Interval(); }

bool KAM_AverageStrip::SetDomain(const KAM_Interval& domain) {
    if (!IsValid() || !KAM_Strip::SetDomain(domain)) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->SetDomain(domain)) return false;
    return true;
}

KAM_Point3d KAM_AverageStrip::PointAt(double t, int side) const {
    return IsValid() ? m_curves[0]->PointAt(t, side) : KAM_Point3d{0, 0, 0};
}

KAM_CurveDerivatives KAM_AverageStrip::DerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_CurveDerivatives();
    return m_curves[0]->DerivativesAt(t, n, side);
}

bool KAM_AverageStrip::Evaluate(double t, double* values, int n, int side) const {
    return IsValid() && n >= 0 && m_curves[0]->Evaluate(t, values, n, side);
}

bool KAM_AverageStrip::Reverse() {
    if (!IsValid() || !KAM_Strip::Reverse()) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Reverse()) return false;
    return true;
}

bool KAM_AverageStrip::Trim(const KAM_Interval& domain, double tolerance) {
    if (!KAM_Strip::Trim(domain, tolerance)) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Trim(domain, tolerance)) return false;
    return true;
}

// Strip

bool KAM_AverageStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Engine().SetPeriodicContinuity(order)) return false;
    return true;
}

bool KAM_AverageStrip::ChangeSeam(double t, bool toNearestKnot, double fraction) {
    if (!IsValid() || !IsClosed(kClosedTolerance)) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Engine().ChangeSeam(t, toNearestKnot, fraction)) return false;
    return KAM_Strip::ChangeSeam(t, toNearestKnot, fraction);
}

bool KAM_AverageStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    KAM_Array<double> before, after;
    bool ok = KAM_NurbsCurveBase::MatchSpeedAtKinks(m_curves[0]->Engine(), &before, &after);
    for (int k = 1; ok && k < kCurveCount; ++k) {
        if (!m_curves[k]) continue;
        ok = KAM_NurbsCurveBase::MatchSpeedAtKinks(m_curves[k]->Engine(), nullptr, nullptr);
        if (ok) ok = m_curves[k]->SetDomain(m_curves[0]->Domain());
    }
    if (ok && SampleCount() > 0) ok = MapSampleParameters(before, after);
    if (oldKinks) *oldKinks = before;
    if (newKinks) *newKinks = after;
    return ok;
}

bool KAM_AverageStrip::Prepare() {
    ResetCache();
    bool ok = IsValid();
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (ok && c) ok = c->Engine().RemoveRedundantKnots();
    return ok;
}

bool KAM_AverageStrip::Extend(const KAM_Interval& domain) {
    if (!KAM_Strip::Extend(domain)) return false;
    for (KAM_NurbsCurve3d_ptr& c : m_curves)
        if (c && !c->Engine().Extend(domain)) return false;
    return true;
}

KAM_KnotVector KAM_AverageStrip::GetKnotVector() const {
    return IsValid() ? std::as_const(*m_curves[0]).Engine().Knots() : KAM_KnotVector();
}

bool KAM_AverageStrip::HasNurbsForm() const { return IsValid(); }

KAM_NurbsCurve3d_ptr KAM_AverageStrip::GetNurbsCurve() const {
    return IsValid() ? m_curves[0] : KAM_NurbsCurve3d_ptr();
}

KAM_SurfaceDerivatives KAM_AverageStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives();
    n = std::min(n, Order());
    // c[k][j]: derivative j along the strip of curve k.
    KAM_Point3d c[kCurveCount][kCurveCount] = {};
    for (int k = 0; k <= n; ++k) {
        if (!m_curves[k]) return KAM_SurfaceDerivatives();
        const KAM_CurveDerivatives r = m_curves[k]->DerivativesAt(t, n - k, side);
        if (r.order < n - k) return KAM_SurfaceDerivatives();
        const KAM_Point3d* d[kCurveCount] = {&r.point, &r.d1, &r.d2, &r.d3, &r.d4};
        for (int j = 0; j <= n - k; ++j) c[k][j] = *d[j];
    }
    KAM_SurfaceDerivatives s(n);
    s.point = c[0][0];
    if (n >= 1) {
        s.su = 4.0 * (c[1][0] - c[0][0]);
        s.sv = c[0][1];
    }
    if (n >= 2) {
        s.suu = 12.0 * (c[0][0] - 2.0 * c[1][0] + c[2][0]);
        s.suv = 4.0 * (c[1][1] - c[0][1]);
        s.svv = c[0][2];
    }
    if (n >= 3) {
        s.suuu = 24.0 * (c[3][0] - 3.0 * c[2][0] + 3.0 * c[1][0] - c[0][0]);
        s.suuv = 12.0 * (c[0][1] - 2.0 * c[1][1] + c[2][1]);
        s.suvv = 4.0 * (c[1][2] - c[0][2]);
        s.svvv = c[0][3];
    }
    if (n >= 4) {
        s.suuuu = 24.0 * (c[0][0] - 4.0 * c[1][0] + 6.0 * c[2][0] - 4.0 * c[3][0] + c[4][0]);
        s.suuuv = 24.0 * (c[3][1] - 3.0 * c[2][1] + 3.0 * c[1][1] - c[0][1]);
        s.suuvv = 12.0 * (c[2][2] - 2.0 * c[1][2] + c[0][2]);
        s.suvvv = 4.0 * (c[1][3] - c[0][3]);
        s.svvvv = c[0][4];
    }
    return s;
}

KAM_SurfaceDerivatives KAM_AverageStrip::StripDerivativesAt(double t, int n, int side) const {
    return SurfaceDerivativesAt(t, n, side);
}
