// The rolling-ball measure over a surface of the openNURBS stand-in: the exact fillet of radius r
// between the floor and a standing cylinder (a torus of revolution) measures as one, and the same
// surface against a ball of the wrong radius does not.
#include <gtest/gtest.h>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/support/fillet_measures.h"

namespace {

TEST(FilletMeasuresOnSurface, TheExactFilletOfAFloorAndACylinderMeasuresAsOne) {
    const double R = 3.0, r = 0.5;
    // The ball's section in the xz plane: centre (R + r, 0, r), from the cylinder contact (R, 0, r) to
    // the floor contact (R + r, 0, 0).
    const ON_Plane xz(ON_3dPoint(R + r, 0, r), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
    const ON_ArcCurve section(ON_Arc(ON_Circle(xz, r), ON_Interval(ON_PI, 1.5 * ON_PI)));
    ON_RevSurface fillet;
    ASSERT_TRUE(fillet.Create(section, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 1.5)));
    const fillet_measures::ExactDistance sides[2] = {fillet_measures::StandingCylinder(R), fillet_measures::Floor()};
    const fillet_measures::Report m = fillet_measures::MeasureOnSurface(fillet, sides, r, 60);
    EXPECT_EQ(m.sections, 61);
    EXPECT_LT(m.ball, 1e-12);
    EXPECT_LT(m.centre, 1e-12);
    EXPECT_LT(m.gap[0], 1e-12);
    EXPECT_LT(m.gap[1], 1e-12);
    EXPECT_LT(m.angle, 1e-9);
    const fillet_measures::Report wrong = fillet_measures::MeasureOnSurface(fillet, sides, 0.6, 60);
    EXPECT_NEAR(wrong.ball, 0.1, 1e-12);
    EXPECT_NEAR(wrong.centre, 0.1, 1e-12);
}

}  // namespace
