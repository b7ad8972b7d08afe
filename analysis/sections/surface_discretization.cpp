// Parameter grids of a surface: the abstract grid and the equidistant one of the plane sections; see
// surface_discretization.h.
#include "analysis/sections/surface_discretization.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"

namespace {

bool InDomain(const KAM_Interval& interval, const KAM_Interval& domain) {
    if (!interval.IsSet() || !domain.IsSet()) return false;
    const double lo = domain.Min(), hi = domain.Max();
    return interval.t0 >= lo && interval.t0 <= hi && interval.t1 >= lo && interval.t1 <= hi;
}

}  // namespace

void KAM_EquidistantSurfaceDiscretization::Init(const KAM_Surface& surface, int nu, int nv, const KAM_Interval& u,
                                                const KAM_Interval& v) {
    m_valid = surface.IsValid() && InDomain(u, surface.Domain(0)) && InDomain(v, surface.Domain(1));
    m_nu = std::max(nu, 2);
    m_nv = std::max(nv, 2);
    m_umin = u.Min();
    m_umax = u.Max();
    m_vmin = v.Min();
    m_vmax = v.Max();
    m_du = std::fabs(u.t1 - u.t0) / (m_nu - 1);
    m_dv = std::fabs(v.t1 - v.t0) / (m_nv - 1);
}

bool KAM_EquidistantSurfaceDiscretization::Interval(int direction, double& start, double& end) const {
    if (direction != 0 && direction != 1) return false;
    start = direction == 0 ? m_umin : m_vmin;
    end = direction == 0 ? m_umax : m_vmax;
    return true;
}

bool KAM_EquidistantSurfaceDiscretization::GridPoint(int i, int j, KAM_Point2d& point) const {
    if (i < 0 || i >= m_nu || j < 0 || j >= m_nv) return false;
    point = KAM_Point2d(U(i), V(j));
    return true;
}

bool KAM_EquidistantSurfaceDiscretization::EdgePoints(int i, int j, int direction, KAM_Point2d& first,
                                                      KAM_Point2d& second) const {
    if (direction == -1 || !GridPoint(i, j, first)) return false;
    if (direction == 0) return GridPoint(i + 1, j, second);
    if (direction == 1) return GridPoint(i, j + 1, second);
    second = first;
    return true;
}

bool KAM_EquidistantSurfaceDiscretization::GridLine(int k, int direction, KAM_ObjectArray<KAM_Point2d>& points) const {
    if (direction != 0 && direction != 1) return false;
    const int along = direction == 0 ? m_nu : m_nv;
    const int across = direction == 0 ? m_nv : m_nu;
    if (k < 0 || k >= across) return false;
    points.Empty();
    for (int t = 0; t < along; ++t) points.Append(direction == 0 ? KAM_Point2d(U(t), V(k)) : KAM_Point2d(U(k), V(t)));
    return true;
}
