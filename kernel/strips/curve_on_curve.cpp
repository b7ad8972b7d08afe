// KAM_CurveOnCurve3d: evaluation by the chain rule through the parameter map, trim and reversal.
#include "kernel/strips/curve_on_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/strips/map_chain_rule.h"

KAM_CurveOnCurve3d::KAM_CurveOnCurve3d(const KAM_Curve1d_ptr& map, const KAM_Curve3d_ptr& baseCurve)
    : m_map(map), m_curve(baseCurve) {}

KAM_CurveOnCurve3d::KAM_CurveOnCurve3d(const KAM_CurveOnCurve3d& other)
    : KAM_Curve3d(other), m_map(other.m_map), m_curve(other.m_curve) {}

KAM_CurveOnCurve3d& KAM_CurveOnCurve3d::operator=(const KAM_CurveOnCurve3d& other) {
    if (this == &other) return *this;
    m_map = other.m_map;
    m_curve = other.m_curve;
    return *this;
}

bool KAM_CurveOnCurve3d::IsValid() const {
    if (!m_map || !m_curve || !m_map->IsValid() || !m_curve->IsValid()) return false;
    const KAM_Interval domain = m_curve->Domain();
    if (!domain.IsSet()) return false;
    const double margin = std::fabs(domain.t1 - domain.t0) * KAM_ZERO_TOLERANCE;
    const double lo = domain.Min() - margin, hi = domain.Max() + margin;
    const double a = m_map->PointAtStart(), b = m_map->PointAtEnd();
    // Written so that a NaN end fails too.
    return KAM_IsSet(a) && KAM_IsSet(b) && a >= lo && a <= hi && b >= lo && b <= hi;
}

KAM_Geometry_ptr KAM_CurveOnCurve3d::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_CurveOnCurve3d(*this));
}

bool KAM_CurveOnCurve3d::GetBoundingBox(KAM_BoundingBox& box) const { return m_curve && m_curve->GetBoundingBox(box); }

bool KAM_CurveOnCurve3d::Transform(const KAM_Xform& xform) { return m_curve && m_curve->Transform(xform); }

bool KAM_CurveOnCurve3d::IsLinear(double distanceTolerance, double angleTolerance) const {
    return IsValid() && m_curve->IsLinear(distanceTolerance, angleTolerance);
}

KAM_Interval KAM_CurveOnCurve3d::Domain() const { return m_map ? m_map->Domain() : KAM_Interval(); }

bool KAM_CurveOnCurve3d::SetDomain(const KAM_Interval& domain) { return m_map && m_map->SetDomain(domain); }

bool KAM_CurveOnCurve3d::Evaluate(double t, double* values, int n, int side) const {
    if (!values || n < 0 || !IsValid()) return false;
    const int mapOrder = std::max(n, 1);
    // Map derivatives (mapOrder + 1), base curve vectors (n + 1) and the Bell table (n + 1)^2.
    const int need = (mapOrder + 1) + 3 * (n + 1) + (n + 1) * (n + 1);
    double onStack[(kStackOrder + 2) + 3 * (kStackOrder + 1) + (kStackOrder + 1) * (kStackOrder + 1)];
    std::vector<double> onHeap;
    double* scratch = onStack;
    if (n > kStackOrder) {
        onHeap.resize(need);
        scratch = onHeap.data();
    }
    double* mapDerivatives = scratch;
    double* baseDerivatives = mapDerivatives + (mapOrder + 1);
    double* bell = baseDerivatives + 3 * (n + 1);

    if (!m_map->Evaluate(t, mapDerivatives, mapOrder, side)) return false;
    const int baseSide = mapDerivatives[1] >= 0.0 ? side : (side == 1 ? 0 : 1);
    if (!m_curve->Evaluate(mapDerivatives[0], baseDerivatives, n, baseSide)) return false;
    return ComposeThroughMap(3, n, mapDerivatives, baseDerivatives, values, bell);
}

bool KAM_CurveOnCurve3d::Reverse() { return m_map && m_map->IsValid() && m_map->Reverse(); }

bool KAM_CurveOnCurve3d::Trim(const KAM_Interval& domain, double tolerance) {
    return m_map && m_map->IsValid() && m_map->Trim(domain, tolerance);
}
