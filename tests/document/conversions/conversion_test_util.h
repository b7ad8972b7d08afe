// Shared checks of the conversion tests: kernel and host geometry, each evaluated by its own evaluator,
// compared at spread parameters.
#pragma once

#include <cmath>

#include "kernel/base/curve3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/curve2d.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace conversion_test {

inline double Distance(const ON_3dPoint& a, const KAM_Point3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The largest distance at count parameters spread over the host curve's domain; infinite when the
// domains differ or an evaluation fails.
inline double MaxDistance(const ON_Curve& host, const KAM_Curve3d& kernel, int count = 200) {
    const ON_Interval d = host.Domain();
    const KAM_Interval k = kernel.Domain();
    if (d[0] != k.t0 || d[1] != k.t1) return INFINITY;
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = d.ParameterAt(static_cast<double>(i) / (count - 1));
        ON_3dPoint p;
        KAM_Point3d q;
        if (!host.EvPoint(t, p) || !kernel.EvPoint(t, q, 1)) return INFINITY;
        worst = std::fmax(worst, Distance(p, q));
    }
    return worst;
}

inline double MaxDistance(const ON_Curve& host, const KAM_Curve2d& kernel, int count = 200) {
    const ON_Interval d = host.Domain();
    const KAM_Interval k = kernel.Domain();
    if (d[0] != k.t0 || d[1] != k.t1) return INFINITY;
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = d.ParameterAt(static_cast<double>(i) / (count - 1));
        ON_3dPoint p;
        if (!host.EvPoint(t, p)) return INFINITY;
        const KAM_Point2d q = kernel.PointAt(t, 1);
        worst = std::fmax(worst, std::hypot(p.x - q.x, p.y - q.y) + std::fabs(p.z));
    }
    return worst;
}

// Over a grid of about count parameter pairs of the host surface's domain.
inline double MaxDistance(const ON_Surface& host, const KAM_Surface& kernel, int count = 200) {
    const ON_Interval du = host.Domain(0), dv = host.Domain(1);
    for (int dir = 0; dir < 2; ++dir) {
        const KAM_Interval k = kernel.Domain(dir);
        if (host.Domain(dir)[0] != k.t0 || host.Domain(dir)[1] != k.t1) return INFINITY;
    }
    const int n = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = du.ParameterAt(static_cast<double>(i) / (n - 1));
            const double v = dv.ParameterAt(static_cast<double>(j) / (n - 1));
            double values[3];
            if (!kernel.Evaluate(u, v, values, 0, 1, 1)) return INFINITY;
            const ON_3dPoint p = host.PointAt(u, v);
            if (!p.IsValid()) return INFINITY;
            worst = std::fmax(worst, Distance(p, KAM_Point3d(values[0], values[1], values[2])));
        }
    return worst;
}

inline double BoxSize(const ON_Geometry& g) { return g.BoundingBox().Diagonal().Length(); }

}  // namespace conversion_test
