// The tests' own distance from a point to a surface: a dense grid of surface samples, then a few
// rounds of shrinking local grids around the nearest sample; nothing of the kernel's closest point
// search is used.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_surface.h"

namespace fit_measure {

struct Nearest {
    double distance = 1e300;
    double s = 0.0, t = 0.0;
};

inline Nearest DistanceToSurface(const ON_Surface& srf, const ON_3dPoint& p, int samples = 40) {
    const ON_Interval ds = srf.Domain(0), dt = srf.Domain(1);
    Nearest best;
    auto probe = [&](double s, double t) {
        s = std::clamp(s, ds.Min(), ds.Max());
        t = std::clamp(t, dt.Min(), dt.Max());
        const double d = srf.PointAt(s, t).DistanceTo(p);
        if (d < best.distance) best = {d, s, t};
    };
    for (int i = 0; i <= samples; ++i)
        for (int j = 0; j <= samples; ++j)
            probe(ds.ParameterAt(double(i) / samples), dt.ParameterAt(double(j) / samples));
    double hs = ds.Length() / samples, ht = dt.Length() / samples;
    for (int round = 0; round < 12; ++round) {
        const double s0 = best.s, t0 = best.t;
        for (int i = -3; i <= 3; ++i)
            for (int j = -3; j <= 3; ++j) probe(s0 + i * hs / 3, t0 + j * ht / 3);
        hs /= 2;
        ht /= 2;
    }
    return best;
}

// The saddle z = 0.1 (x^2 - y^2) the fit tests sample.
inline double Saddle(double x, double y) { return 0.1 * (x * x - y * y); }

}  // namespace fit_measure
