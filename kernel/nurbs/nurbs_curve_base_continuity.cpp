#include <algorithm>
#include <cmath>

#include "kernel/nurbs/nurbs_curve_base.h"

namespace {
// One-sided first derivatives count as equal within this fraction of their size (at least 1), so
// that rounding in the control points of a smooth join does not split a span.
constexpr double kJoinTolerance = KAM_ZERO_TOLERANCE;
}  // namespace

bool KAM_NurbsCurveBase::IsDiscontinuousAt(double knot) {
    const int d = m_dimension;
    double below[2 * 32 + 2], above[2 * 32 + 2];
    if (d > 32) return true;
    if (!Evaluate(knot, below, 1, 0) || !Evaluate(knot, above, 1, 1)) return true;
    double size = 1.0, gap = 0.0, jump = 0.0;
    for (int k = 0; k < d; ++k) {
        size = std::max({size, std::fabs(below[d + k]), std::fabs(above[d + k])});
        gap = std::max(gap, std::fabs(below[k] - above[k]));
        jump = std::max(jump, std::fabs(below[d + k] - above[d + k]));
    }
    return gap > kJoinTolerance * std::max(1.0, std::fabs(below[0])) || jump > kJoinTolerance * size;
}

double KAM_NurbsCurveBase::PreviousDiscontinuity(double t) {
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) return KAM_UNSET_VALUE;
    const double* k = m_knots.KnotPtr(0);
    const double a = domain.Min(), b = domain.Max();
    // Interior knots run from index degree to count - 2; only runs reaching the degree can break C1.
    for (int i = m_count - 2; i >= m_degree; --i) {
        const double knot = k[i];
        if (knot > t || knot >= b || knot <= a) continue;
        int first = i;
        while (first > 0 && k[first - 1] == knot) --first;
        if (i - first + 1 >= m_degree && IsDiscontinuousAt(knot)) return knot;
        i = first;
    }
    return a;
}

double KAM_NurbsCurveBase::NextDiscontinuity(double t) {
    const KAM_Interval domain = Domain();
    if (!domain.IsSet() || !(t >= domain.Min() && t <= domain.Max())) return KAM_UNSET_VALUE;
    const double* k = m_knots.KnotPtr(0);
    const double a = domain.Min(), b = domain.Max();
    const int last = m_knots.KnotCount() - 1;
    for (int i = m_degree; i <= m_count - 2; ++i) {
        const double knot = k[i];
        if (knot <= t || knot <= a || knot >= b) continue;
        int end = i;
        while (end < last && k[end + 1] == knot) ++end;
        if (end - i + 1 >= m_degree && IsDiscontinuousAt(knot)) return knot;
        i = end;
    }
    return b;
}
