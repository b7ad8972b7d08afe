// The geometric order two records meet to, on circles and their reparametrizations, whose orders are
// known in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/curve_contact.h"
#include "kernel/base/kernel_constants.h"

namespace {

// The circle of radius r about the origin in the xy plane at angle t, at speed s (t = s u), to order 4.
KAM_CurveDerivatives Circle(double r, double t, double s = 1.0) {
    const double c = std::cos(t), n = std::sin(t);
    return KAM_CurveDerivatives(KAM_Point3d(r * c, r * n, 0), KAM_Point3d(-r * n, r * c, 0) * s,
                                KAM_Point3d(-r * c, -r * n, 0) * (s * s), KAM_Point3d(r * n, -r * c, 0) * (s * s * s),
                                KAM_Point3d(r * c, r * n, 0) * (s * s * s * s));
}

TEST(CurveContact, OrdersOfCirclesAndTheirNeighbours) {
    const double t = 0.7;
    const KAM_CurveDerivatives a = Circle(2.0, t);
    KAM_CurveDerivatives reversed = a;
    reversed.Reverse();
    // A helix-like change of the third derivative out of the plane: same curvature, another torsion.
    KAM_CurveDerivatives twisted = a;
    twisted.d3 = twisted.d3 + KAM_Point3d(0, 0, 0.5);
    // The circle of radius 3 tangent to it at the same point: same tangent, another curvature.
    const KAM_Point3d centre = a.point * (1.0 - 3.0 / 2.0);
    KAM_CurveDerivatives wider = Circle(3.0, t);
    wider.point = wider.point + centre;
    KAM_CurveDerivatives off = a;
    off.point = off.point + KAM_Point3d(0, 0, 1e-3);
    KAM_CurveDerivatives turned = a;
    turned.d1 = turned.d1 + KAM_Point3d(0, 0, 0.01 * a.d1.Length());
    struct Case {
        const char* name;
        KAM_CurveDerivatives b;
        int order;
        int met;
        double angle;
    };
    const Case cases[] = {
        {"the same record", a, 4, 4, 0.0},
        {"the same circle at three times the speed", Circle(2.0, t, 3.0), 4, 4, 0.0},
        {"asked only G2", Circle(2.0, t, 0.5), 2, 2, 0.0},
        {"the circle run backwards", reversed, 4, 0, KAM_PI},
        {"another torsion", twisted, 4, 2, 0.0},
        {"a wider circle", wider, 4, 1, 0.0},
        {"a point 0.001 off", off, 4, -1, KAM_PI},
        {"a tangent turned by 0.01 radian", turned, 4, 0, std::atan(0.01)},
    };
    for (const Case& c : cases) {
        double angle = -1.0;
        EXPECT_EQ(GeometricOrderMet(a, c.b, c.order, 1e-6, 1e-3, 1e-3, 1e-2, &angle), c.met) << c.name;
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.name;
    }
    // The records' own orders cap the answer; an invalid record meets nothing.
    KAM_CurveDerivatives low = a;
    low.order = 1;
    EXPECT_EQ(GeometricOrderMet(a, low, 4, 1e-6, 1e-3, 1e-3, 1e-2), 1);
    EXPECT_EQ(GeometricOrderMet(a, KAM_CurveDerivatives(), 4, 1e-6, 1e-3, 1e-3, 1e-2), -1);
    KAM_CurveDerivatives still = a;
    still.d1 = KAM_Point3d(0, 0, 0);
    EXPECT_EQ(GeometricOrderMet(a, still, 4, 1e-6, 1e-3, 1e-3, 1e-2), 0);
}

}  // namespace
