// KAM_CurveOnCurve3d: evaluation by the chain rule through the parameter map, trim and reversal.
#include "kernel/strips/curve_on_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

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

bool KAM_CurveOnCurve3d::GetBoundingBox(KAM_BoundingBox& box) const {
    return m_curve && m_curve->GetBoundingBox(box);
}

bool KAM_CurveOnCurve3d::Transform(const KAM_Xform& xform) {
    return m_curve && m_curve->Transform(xform);
}

bool KAM_CurveOnCurve3d::IsLinear(double distanceTolerance, double angleTolerance) const {
    return IsValid() && m_curve->IsLinear(distanceTolerance, angleTolerance);
}

KAM_Interval KAM_CurveOnCurve3d::Domain() const {
    return m_map ? m_map->Domain() : KAM_Interval();
}

bool KAM_CurveOnCurve3d::SetDomain(const KAM_Interval& domain) {
    return m_map && m_map->SetDomain(domain);
}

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

    values[0] = baseDerivatives[0];
    values[1] = baseDerivatives[1];
    values[2] = baseDerivatives[2];
    if (n == 0) return true;

    // Faa di Bruno with the partial Bell polynomials B(k, j) of the map's derivatives s', s'', ...:
    // (C o m)^(k) = sum_j C^(j) B(k, j), built by B(k, j) = sum_i C(k-1, i-1) s^(i) B(k-i, j-1).
    // This is the sum over every term of the repeated symbolic differentiation, like terms merged.
    const int bellRow = n + 1;
    for (int i = 0; i < bellRow * bellRow; ++i)
        bell[i] = 0.0;
    bell[0] = 1.0;
    for (int k = 1; k <= n; ++k) {
        for (int j = 1; j <= k; ++j) {
            double sum = 0.0;
            for (int i = 1; i <= k - j + 1; ++i)
                sum += BinomialCoefficient(k - 1, i - 1) * mapDerivatives[i] *
                       bell[(k - i) * bellRow + j - 1];
            bell[k * bellRow + j] = sum;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        for (int j = 1; j <= k; ++j) {
            const double bellValue = bell[k * bellRow + j];
            x += bellValue * baseDerivatives[3 * j];
            y += bellValue * baseDerivatives[3 * j + 1];
            z += bellValue * baseDerivatives[3 * j + 2];
        }
        values[3 * k] = x;
        values[3 * k + 1] = y;
        values[3 * k + 2] = z;
    }
    return true;
}

bool KAM_CurveOnCurve3d::Reverse() {
    return m_map && m_map->IsValid() && m_map->Reverse();
}

bool KAM_CurveOnCurve3d::Trim(const KAM_Interval& domain, double tolerance) {
    return m_map && m_map->IsValid() && m_map->Trim(domain, tolerance);
}
