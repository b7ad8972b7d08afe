// KAM_CurveOnStrip: evaluation by the chain rule through the map, knots and parameters carried back.
#include "kernel/strips/curve_on_strip.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/map_chain_rule.h"

namespace {

KAM_NurbsCurve1d* NurbsMap(const KAM_Curve1d_ptr& map) { return KAM_KindCast<KAM_NurbsCurve1d>(map); }

int OtherSide(int side) { return side == 0 ? 1 : 0; }

}  // namespace

KAM_CurveOnStrip::KAM_CurveOnStrip(const KAM_Curve1d_ptr& map, const KAM_Strip_ptr& strip)
    : KAM_CurveOnStrip(map, KAM_Curve1d_ptr(), strip) {}

KAM_CurveOnStrip::KAM_CurveOnStrip(const KAM_Curve1d_ptr& map, const KAM_Curve1d_ptr& inverseMap,
                                   const KAM_Strip_ptr& strip)
    : KAM_Strip(strip.Get()), m_map(map), m_inverse(inverseMap), m_strip(strip) {}

KAM_CurveOnStrip::KAM_CurveOnStrip(const KAM_CurveOnStrip& other)
    : KAM_Strip(other), m_map(other.m_map), m_inverse(other.m_inverse), m_strip(other.m_strip) {}

KAM_CurveOnStrip::~KAM_CurveOnStrip() = default;

bool KAM_CurveOnStrip::IsValid() const {
    if (!KAM_Strip::IsValid() || !m_map || !m_strip || !m_map->IsValid() || !m_strip->IsValid()) return false;
    const KAM_Interval domain = m_strip->Domain();
    if (!domain.IsSet()) return false;
    const double margin = domain.Length() * KAM_ZERO_TOLERANCE;
    const double lo = domain.Min() - margin, hi = domain.Max() + margin;
    const double a = m_map->PointAtStart(), b = m_map->PointAtEnd();
    // Written so that a NaN end fails too.
    return KAM_IsSet(a) && KAM_IsSet(b) && a >= lo && a <= hi && b >= lo && b <= hi;
}

KAM_Geometry_ptr KAM_CurveOnStrip::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_CurveOnStrip(*this)); }

bool KAM_CurveOnStrip::GetBoundingBox(KAM_BoundingBox& box) const { return m_strip && m_strip->GetBoundingBox(box); }

bool KAM_CurveOnStrip::Transform(const KAM_Xform& xform) {
    return IsValid() && KAM_Strip::Transform(xform) && m_strip->Transform(xform);
}

KAM_Interval KAM_CurveOnStrip::Domain() const { return IsValid() ? m_map->Domain() : KAM_Interval(); }

bool KAM_CurveOnStrip::SetDomain(const KAM_Interval& domain) {
    m_inverse.Reset();
    return IsValid() && KAM_Strip::SetDomain(domain) && m_map->SetDomain(domain);
}

bool KAM_CurveOnStrip::Reverse() {
    m_inverse.Reset();
    return IsValid() && KAM_Strip::Reverse() && m_map->Reverse();
}

bool KAM_CurveOnStrip::Trim(const KAM_Interval& domain, double tolerance) {
    return KAM_Strip::Trim(domain, tolerance) && m_map->Trim(domain, tolerance);
}

bool KAM_CurveOnStrip::MapParameter(double t, int side, double& s, int& baseSide) const {
    double values[2];
    if (!m_map->Evaluate(t, values, 1, side)) return false;
    s = values[0];
    baseSide = values[1] >= 0.0 ? side : OtherSide(side);
    return true;
}

bool KAM_CurveOnStrip::Evaluate(double t, double* values, int n, int side) const {
    if (!values || n < 0 || n > KAM_MAP_CHAIN_RULE_MAX_ORDER || !IsValid()) return false;
    // The map is evaluated to first order at least: its slope decides the side.
    constexpr int kMax = KAM_MAP_CHAIN_RULE_MAX_ORDER + 1;
    double map[kMax + 1];
    double outer[3 * kMax];
    const int mapOrder = std::max(n, 1);
    if (!m_map->Evaluate(t, map, mapOrder, side)) return false;
    const int baseSide = map[1] >= 0.0 ? side : OtherSide(side);
    if (!m_strip->Evaluate(map[0], outer, n, baseSide)) return false;
    return ComposeThroughMap(3, n, map, outer, values);
}

KAM_SurfaceDerivatives KAM_CurveOnStrip::BaseRecord(double t, int n, int side, bool surface) const {
    double s = 0.0;
    int baseSide = side;
    if (n < 0 || !IsValid() || !MapParameter(t, side, s, baseSide)) return KAM_SurfaceDerivatives(-1);
    return surface ? m_strip->SurfaceDerivativesAt(s, n, baseSide) : m_strip->StripDerivativesAt(s, n, baseSide);
}

KAM_SurfaceDerivatives KAM_CurveOnStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    return BaseRecord(t, n, side, true);
}

KAM_SurfaceDerivatives KAM_CurveOnStrip::StripDerivativesAt(double t, int n, int side) const {
    return BaseRecord(t, n, side, false);
}

bool KAM_CurveOnStrip::FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame,
                                   const KAM_CurveDerivatives2d&, KAM_StripFrameTurn& turn) const {
    n = std::min(n, kMaxOrder);
    if (n < 2 || !IsValid()) return false;
    double map[kMaxOrder + 1];
    if (!m_map->Evaluate(t, map, n - 1, side)) return false;
    const int baseSide = map[1] >= 0.0 ? side : OtherSide(side);
    // The underlying strip's turn is in its own parameter: from its curve at s = m(t) in the frame.
    const KAM_CurveDerivatives2d c = StripParameterCurve(frame, m_strip->DerivativesAt(map[0], n, baseSide));
    KAM_StripFrameTurn baseTurn;
    if (!m_strip->FrameTurnAt(map[0], n, baseSide, frame, c, baseTurn)) return false;
    double outer[4 * kMaxOrder], out[4 * kMaxOrder];
    for (int l = 0; l < n; ++l) {
        outer[4 * l] = baseTurn.across[l].x;
        outer[4 * l + 1] = baseTurn.across[l].y;
        outer[4 * l + 2] = baseTurn.along[l].x;
        outer[4 * l + 3] = baseTurn.along[l].y;
    }
    if (!ComposeThroughMap(4, n - 1, map, outer, out)) return false;
    for (int l = 0; l < n; ++l) {
        turn.across[l] = KAM_Point2d(out[4 * l], out[4 * l + 1]);
        turn.along[l] = KAM_Point2d(out[4 * l + 2], out[4 * l + 3]);
    }
    return true;
}

double KAM_CurveOnStrip::CarryBack(double s) const {
    if (!IsValid() || !KAM_IsSet(s)) return KAM_UNSET_VALUE;
    if (m_inverse) return m_inverse->PointAt(s, 0);
    double value = KAM_UNSET_VALUE, t = KAM_UNSET_VALUE;
    ClosestPointOnCurve1d(s, m_map, value, &t);
    return t;
}

bool KAM_CurveOnStrip::GetDiscontinuities(KAM_Array<double>& out, int order, bool knotsOnly, bool geometric) const {
    if (!IsValid()) return false;
    KAM_Array<double> found;
    if (!m_strip->GetDiscontinuities(found, order, knotsOnly, geometric)) return false;
    out.SetCount(0);
    for (double s : found) out.Append(CarryBack(s));
    const int n = out.GetCount();
    if (n > 1 && out[0] > out[n - 1]) std::reverse(out.begin(), out.end());
    return true;
}

bool KAM_CurveOnStrip::SetClosedContinuity(int order) {
    if (!IsValid()) return false;
    if (KAM_NurbsCurve1d* map = NurbsMap(m_map)) return map->Engine().SetPeriodicContinuity(order);
    return std::max(order, 0) >= ClosedContinuity();
}

bool KAM_CurveOnStrip::ChangeSeam(double, bool, double) { return false; }

bool KAM_CurveOnStrip::MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) {
    if (!IsValid()) return false;
    ResetCache();
    KAM_NurbsCurve1d* map = NurbsMap(m_map);
    if (!map) return false;
    KAM_Array<double> before, after;
    if (!KAM_NurbsCurveBase::MatchSpeedAtKinks(map->Engine(), &before, &after)) return false;
    bool changed = before.GetCount() != after.GetCount();
    for (int i = 0; !changed && i < before.GetCount(); ++i)
        changed = std::fabs(before[i] - after[i]) > KAM_ZERO_TOLERANCE;
    bool done = true;
    if (changed) {
        if (SampleCount() > 0) done = MapSampleParameters(before, after);
        m_inverse.Reset();
    }
    if (oldKinks) *oldKinks = before;
    if (newKinks) *newKinks = after;
    return done;
}

bool KAM_CurveOnStrip::Prepare() {
    ResetCache();
    if (!IsValid()) return false;
    KAM_NurbsCurve1d* map = NurbsMap(m_map);
    return map && map->Engine().RemoveRedundantKnots();
}

bool KAM_CurveOnStrip::Extend(const KAM_Interval& interval) {
    if (!KAM_Strip::Extend(interval)) return false;
    KAM_NurbsCurve1d* map = NurbsMap(m_map);
    if (!map || !map->Engine().Extend(interval)) return false;
    m_inverse.Reset();
    const double a = m_map->PointAtStart(), b = m_map->PointAtEnd();
    if (!KAM_IsSet(a) || !KAM_IsSet(b)) return false;
    const double lo = std::min(a, b), hi = std::max(a, b);
    const KAM_Interval base = m_strip->Domain();
    if (base.IsSet() && base.Min() > lo && base.Min() < hi && base.Max() > lo && base.Max() < hi)
        return m_strip->Extend(KAM_Interval(lo, hi));
    return true;
}

KAM_KnotVector KAM_CurveOnStrip::GetKnotVector() const {
    if (!IsValid()) return KAM_KnotVector();
    KAM_KnotVector knots = m_strip->GetKnotVector();
    const int degree = knots.Degree();
    if (knots.KnotCount() == 0) return KAM_KnotVector();
    double lo = m_map->PointAtStart(), hi = m_map->PointAtEnd();
    const bool decreasing = KAM_IsSet(lo) && KAM_IsSet(hi) && hi < lo;
    if (decreasing) std::swap(lo, hi);
    const KAM_Interval image(lo, hi);
    if (knots.Domain() != image && !knots.Trim(image, KAM_PARAMETER_TOLERANCE)) return KAM_KnotVector();
    const int total = knots.KnotCount();
    if (knots.Degree() != degree || total < 2) return KAM_KnotVector();
    KAM_Array<double> s(total), t(total);
    for (int i = 0; i < total; ++i) s.Append(knots.Knot(i));
    if (decreasing) std::reverse(s.begin(), s.end());
    t.SetCount(total);
    const KAM_Interval domain = m_map->Domain();
    const int trimmedCount = knots.Count();
    for (int i = 0; i < total; ++i) {
        if (i < degree) {
            t[i] = domain.Min();
        } else if (i >= trimmedCount - 1) {
            t[i] = domain.Max();
        } else if (KAM_IsExactly(s[i], s[i - 1])) {
            t[i] = t[i - 1];  // a repeated knot keeps its multiplicity
        } else {
            t[i] = CarryBack(s[i]);
        }
    }
    if (!knots.SetKnots(t)) return KAM_KnotVector();
    return knots;
}
