// Curves the stand-in's tests share: seeded random NURBS curves and shape comparisons.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace on_test {

// A clamped curve of the given order with the interior knots' multiplicities, random CVs in a unit
// box and, when rational, weights in [0.5, 2].
inline ON_NurbsCurve RandomCurve(std::mt19937& rng, int dim, bool rational, int order,
                                 const std::vector<int>& multiplicities) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0), gap(0.5, 1.5);
    int interior = 0;
    for (int m : multiplicities) interior += m;
    const int degree = order - 1;
    const int cv_count = order + interior;
    ON_NurbsCurve c(dim, rational, order, cv_count);
    std::vector<double> knots(static_cast<size_t>(degree), 0.0);
    double t = 0.0;
    for (int m : multiplicities) {
        t += gap(rng);
        knots.insert(knots.end(), static_cast<size_t>(m), t);
    }
    t += gap(rng);
    knots.insert(knots.end(), static_cast<size_t>(degree), t);
    for (int i = 0; i < c.KnotCount(); ++i) (void)c.SetKnot(i, knots[static_cast<size_t>(i)]);  // i in range
    for (int i = 0; i < cv_count; ++i) {
        const double x = coord(rng);
        const double y = coord(rng);
        const double z = coord(rng);
        const double w = rational ? weight(rng) : 1.0;
        (void)c.SetCV(i, ON_4dPoint(x * w, y * w, z * w, w));  // i in range
    }
    return c;
}

// The largest distance between the two curves at count parameters spread over a's domain (b is
// evaluated at the same parameters).
inline double MaxDistance(const ON_Curve& a, const ON_Curve& b, int count, const ON_Interval* over = nullptr) {
    const ON_Interval d = over ? *over : a.Domain();
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = d.ParameterAt(static_cast<double>(i) / (count - 1));
        ON_3dPoint p, q;
        if (!a.EvPoint(t, p) || !b.EvPoint(t, q)) return INFINITY;
        worst = std::fmax(worst, p.DistanceTo(q));
    }
    return worst;
}

inline double BoxSize(const ON_Geometry& g) { return g.BoundingBox().Diagonal().Length(); }

}  // namespace on_test
