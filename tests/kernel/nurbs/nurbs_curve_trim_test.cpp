// Tests of trimming and kink reparametrization through the 1D, 2D and 3D NURBS curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

// The cubic t -> t^3 - t as a clamped Bezier span on [-1, 2]: control values are its polar form.
double Cubic(double t) { return t * t * t - t; }
KAM_Array<double> CubicValues() {
    // Polar form of t^3 - t: abc - (a + b + c) / 3.
    const double a = -1, b = 2;
    return List<double>({a * a * a - a, a * a * b - (2 * a + b) / 3, a * b * b - (a + 2 * b) / 3, b * b * b - b});
}

}  // namespace

TEST(NurbsCurveTrim, EveryDimensionTrimsThroughTheEngine) {
    KAM_NurbsCurve1d scalar(Knots(3, {-1, -1, -1, 2, 2, 2}), CubicValues());
    const auto values = CubicValues();
    std::vector<KAM_Point2d> plane;
    std::vector<KAM_Point3d> space;
    for (int i = 0; i < 4; ++i) {
        plane.push_back({values[i], double(i)});
        space.push_back({double(i), values[i], -values[i]});
    }
    const auto planePoints = List(plane);
    const auto spacePoints = List(space);
    KAM_NurbsCurve2d curve2(Knots(3, {-1, -1, -1, 2, 2, 2}), &planePoints, nullptr);
    KAM_NurbsCurve3d curve3(Knots(3, {-1, -1, -1, 2, 2, 2}), &spacePoints, nullptr);
    const KAM_Interval part(-0.25, 1.5);
    ASSERT_TRUE(scalar.Trim(part, -1));
    ASSERT_TRUE(curve2.Trim(part, -1));
    ASSERT_TRUE(curve3.Trim(part, -1));
    EXPECT_EQ(scalar.Domain(), part);
    EXPECT_EQ(curve2.Domain(), part);
    EXPECT_EQ(curve3.Domain(), part);
    for (int k = 0; k <= 20; ++k) {
        const double t = part.ParameterAt(k / 20.0);
        EXPECT_NEAR(scalar.PointAt(t, 0), Cubic(t), 1e-13);
        EXPECT_NEAR(curve2.PointAt(t, 0).x, Cubic(t), 1e-13);
        EXPECT_NEAR(curve3.PointAt(t, 0).z, -Cubic(t), 1e-13);
    }
    EXPECT_FALSE(scalar.Trim(KAM_Interval(-3, 0), -1));
    // The space curve's split trims two copies.
    KAM_NurbsCurve3d first(curve3), second(curve3);
    ASSERT_TRUE(curve3.Split(0.5, &first, &second, -1));
    EXPECT_EQ(first.Domain(), KAM_Interval(-0.25, 0.5));
    EXPECT_EQ(second.Domain(), KAM_Interval(0.5, 1.5));
    EXPECT_NEAR3D(first.PointAtEnd(), second.PointAtStart(), 1e-14);
}

TEST(NurbsCurveTrim, ReparametrizeAtKinksGivesUnitPieces) {
    // Quadratic with double knots: a kink at 1, a joint at 2 that only changes the speed.
    const auto points =
        List<KAM_Point3d>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 1}, {2, 4, 3}, {2, 6, 5}});
    KAM_NurbsCurve3d curve(Knots(2, {0, 0, 1, 1, 2.5, 2.5, 4, 4}), &points, nullptr);
    ASSERT_TRUE(curve.IsValid());
    KAM_NurbsCurve3d before(curve);
    KAM_Array<double> from, to;
    ASSERT_TRUE(curve.ReparametrizeAtKinks(0.01, &from, &to));
    ASSERT_EQ(from.GetCount(), 3);
    EXPECT_EQ(from[1], 1.0);
    EXPECT_EQ(from[2], 4.0);
    EXPECT_EQ(to[1], 1.0);
    EXPECT_EQ(to[2], 2.0);
    EXPECT_EQ(curve.Domain(), KAM_Interval(0, 2));
    // Same points through the piecewise-linear map of the parameters.
    for (int k = 0; k <= 80; ++k) {
        const double t = 4.0 * k / 80;
        const double mapped = t <= 1 ? t : 1 + (t - 1) / 3;
        EXPECT_NEAR3D(curve.PointAt(mapped, 0), before.PointAt(t, 0), 1e-13);
    }
    // Without kinks the whole domain becomes one unit.
    const auto smoothPoints = List<KAM_Point3d>({{0, 0, 0}, {1, 1, 0}, {3, 0, 1}});
    KAM_NurbsCurve3d smooth(Knots(2, {2, 2, 5, 5}), &smoothPoints, nullptr);
    ASSERT_TRUE(smooth.ReparametrizeAtKinks(0.01, &from, &to));
    ASSERT_EQ(from.GetCount(), 2);
    EXPECT_EQ(from[1], 5.0);
    EXPECT_EQ(to[1], 3.0);
    KAM_NurbsCurve3d empty;
    EXPECT_FALSE(empty.ReparametrizeAtKinks(0.01, &from, &to));
}
