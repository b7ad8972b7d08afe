// Surfaces the intersection tests share: seeded random bicubic patches, planes, and the sphere,
// cylinder and torus as surfaces of revolution about the z axis.
#pragma once

#include <cmath>
#include <memory>
#include <random>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"

namespace on_test {

// A bicubic over [0, spans]^2 whose CV (i, j) lies near (i, j, 0) * scale / (cvs - 1), lifted by
// up to height; weights in [0.5, 2] when rational.
inline std::unique_ptr<ON_NurbsSurface> RandomBicubic(std::mt19937& rng, int spans, double height,
                                                      bool rational = false, double scale = 1.0) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2), lift(-1.0, 1.0), weight(0.5, 2.0);
    const int n = spans + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, rational, 4, 4, n, n);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);  // counts set above
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = (i + (i > 0 && i < n - 1 ? jitter(rng) : 0.0)) * scale / (n - 1);
            const double y = (j + (j > 0 && j < n - 1 ? jitter(rng) : 0.0)) * scale / (n - 1);
            const double z = height * lift(rng);
            const double w = rational ? weight(rng) : 1.0;
            (void)s->SetCV(i, j, ON_4dPoint(x * w, y * w, z * w, w));  // indices in range
        }
    return s;
}

// The bilinear patch origin + s * x_side + t * y_side, s and t in [0, 1].
inline std::unique_ptr<ON_NurbsSurface> Plane(const ON_3dPoint& origin, const ON_3dVector& x_side,
                                              const ON_3dVector& y_side) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const ON_3dPoint p = origin + x_side * i + y_side * j;
            (void)s->SetCV(i, j, p);  // indices in range
        }
    return s;
}

inline std::unique_ptr<ON_RevSurface> Revolve(const ON_Curve& profile) {
    auto s = std::make_unique<ON_RevSurface>();
    (void)s->Create(profile, ON_Line(ON_3dPoint(0, 0, -1), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI));
    return s;
}

inline std::unique_ptr<ON_RevSurface> Sphere(double r) {
    const ON_Plane xz(ON_3dPoint::Origin, ON_3dVector::XAxis, ON_3dVector::ZAxis);
    return Revolve(ON_ArcCurve(ON_Arc(ON_Circle(xz, r), ON_Interval(-0.5 * ON_PI, 0.5 * ON_PI))));
}

inline std::unique_ptr<ON_RevSurface> Cylinder(double r, double height) {
    return Revolve(ON_LineCurve(ON_3dPoint(r, 0, 0), ON_3dPoint(r, 0, height)));
}

// Tube radius r about the circle of radius big_r in the xy plane.
inline std::unique_ptr<ON_RevSurface> Torus(double big_r, double r) {
    const ON_Plane xz(ON_3dPoint(big_r, 0, 0), ON_3dVector::XAxis, ON_3dVector::ZAxis);
    return Revolve(ON_ArcCurve(ON_Circle(xz, r)));
}

}  // namespace on_test
