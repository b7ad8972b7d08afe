// Host surfaces for the curvature-line and deviation tests: random bicubic patches over several spans
// (rational ones included), and a finite-difference oracle of the normal curvature along a direction.
#pragma once

#include <cmath>
#include <memory>
#include <random>

#include "platform/opennurbs/on_nurbs_surface.h"

namespace curvature_test_surfaces {

// A bicubic of spans x spans spans over [0, 1]^2 with random heights (and weights in [0.5, 2] when
// rational): smooth, several spans, and folded where the heights swing hard.
inline std::unique_ptr<ON_NurbsSurface> RandomBicubic(std::mt19937& rng, int spans, bool rational) {
    const int n = spans + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, rational, 4, 4, n, n);
    (void)s->MakeClampedUniformKnotVector(0, 1.0 / spans);
    (void)s->MakeClampedUniformKnotVector(1, 1.0 / spans);
    std::uniform_real_distribution<double> height(-0.6, 0.6), jitter(-0.1, 0.1), weight(0.5, 2.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = double(i) / (n - 1) + jitter(rng), y = double(j) / (n - 1) + jitter(rng), z = height(rng);
            const double w = rational ? weight(rng) : 1.0;
            (void)s->SetCV(i, j, ON_4dPoint(x * w, y * w, z * w, w));
        }
    return s;
}

// II(d, d) / I(d, d) from central differences of points only: C(t) = S(p + t d), k = C'' . N / |C'|^2
// with N from differenced partials. Sign as Su x Sv.
inline double NormalCurvatureDifference(const ON_Surface& s, double u, double v, double du, double dv, double h) {
    auto at = [&](double a, double b) { return s.PointAt(a, b); };
    const ON_3dPoint c0 = at(u, v), cp = at(u + h * du, v + h * dv), cm = at(u - h * du, v - h * dv);
    const ON_3dVector c1 = (cp - cm) * (0.5 / h);
    const ON_3dVector c2 = ((cp - c0) - (c0 - cm)) * (1.0 / (h * h));
    const ON_3dVector su = (at(u + h, v) - at(u - h, v)) * (0.5 / h), sv = (at(u, v + h) - at(u, v - h)) * (0.5 / h);
    ON_3dVector n = ON_CrossProduct(su, sv);
    (void)n.Unitize();
    return (c2.x * n.x + c2.y * n.y + c2.z * n.z) / (c1.x * c1.x + c1.y * c1.y + c1.z * c1.z);
}

// The same, Richardson-extrapolated from steps h and h / 2.
inline double FiniteDifferenceNormalCurvature(const ON_Surface& s, double u, double v, double du, double dv,
                                              double h = 2e-4) {
    return (4.0 * NormalCurvatureDifference(s, u, v, du, dv, h / 2) - NormalCurvatureDifference(s, u, v, du, dv, h)) /
           3.0;
}

}  // namespace curvature_test_surfaces
