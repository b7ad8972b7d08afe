// Tests of the fit-sample reparametrization: angle laws, arc length and curvature weighting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/fitting_parameters.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"

namespace {

constexpr double kPi = 3.141592653589793;

KAM_Array<double> Values(const std::vector<double>& v) {
    KAM_Array<double> a;
    for (double x : v) a.Append(x);
    return a;
}

// y = x^2 for x in [-1, 1] over the parameters [0, 1].
KAM_Curve3d_ptr Parabola() {
    KAM_NurbsCurve3d_ptr c = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(2, 3, false));
    const double knots[] = {0, 0, 1, 1};
    EXPECT_TRUE(c->Engine().Knots().SetKnots(knots, 4));
    const KAM_Point3d cvs[] = {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c->SetCV(i, cvs[i]));
    return c;
}

TEST(ReparameterizeSamples, AngleLawsKeepEndsAndMiddle) {
    const KAM_Array<double> in = Values({0, 0.5, 1, 1.5, 2});
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        KAM_Array<double> out;
        ReparameterizeSamples3d(mode, KAM_Curve3d_ptr(), KAM_Interval(0, 2), in, KAM_Interval(0, 2), out);
        ASSERT_EQ(out.GetCount(), 5);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[4], 2.0);
        EXPECT_DOUBLE_EQ(out[2], 1.0);
        // The law is odd about the middle and, being an angle law, spreads values away from it.
        EXPECT_NEAR(out[1] + out[3], 2.0, 1e-15);
        const double d = mode == 3 ? 2.0 : 4.0;
        EXPECT_NEAR(out[3], 1.0 + d * std::atan(std::tan(1.0 / d) * 0.5), 1e-15);
        EXPECT_GT(out[3], 1.5);
    }
    // In place, and any other mode copies.
    KAM_Array<double> same = in;
    ReparameterizeSamples3d(3, KAM_Curve3d_ptr(), KAM_Interval(0, 2), same, KAM_Interval(0, 2), same);
    EXPECT_DOUBLE_EQ(same[2], 1.0);
    KAM_Array<double> copy;
    ReparameterizeSamples3d(0, KAM_Curve3d_ptr(), KAM_Interval(0, 2), in, KAM_Interval(0, 2), copy);
    EXPECT_EQ(copy, in);
}

TEST(ReparameterizeSamples, ArcLengthModePlacesSamplesByLength) {
    const KAM_Curve3d_ptr parabola = Parabola();
    const KAM_Interval domain(0.1, 0.9);
    // Input values on [10, 20] stand for the fractions 0, 0.3, 0.5, 0.8 and 1 of the length.
    const KAM_Array<double> in = Values({10, 13, 15, 18, 20});
    KAM_Array<double> out;
    ReparameterizeSamples3d(1, parabola, domain, in, KAM_Interval(10, 20), out);
    ASSERT_EQ(out.GetCount(), 5);
    EXPECT_EQ(out[0], 0.1);
    EXPECT_EQ(out[4], 0.9);
    EXPECT_NEAR(out[2], 0.5, 1e-9);  // the parabola is symmetric about 0.5
    KAM_Array<double> lengths;
    ASSERT_TRUE(CurveLengthsAtParameters(parabola, out, lengths));
    const double total = lengths[4];
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(lengths[i], (in[i] - 10) / 10 * total, KAM_REPARAMETERIZE_LENGTH_ACCURACY);
}

TEST(ReparameterizeSamples, WeightedModeOnACircleIsUniform) {
    // Constant curvature: the weighted length is proportional to the arc length.
    KAM_Curve3d_ptr circle = KAM_Curve3d_ptr::Adopt(
        new KAM_Ellipse3d({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, KAM_Interval(0, kPi), KAM_Interval(0, 1)));
    KAM_Array<double> out;
    ReparameterizeSamples3d(2, circle, KAM_Interval(0, 1), Values({0, 0.25, 0.6, 1}), KAM_Interval(0, 1), out);
    ASSERT_EQ(out.GetCount(), 4);
    EXPECT_NEAR(out[1], 0.25, 1e-3);
    EXPECT_NEAR(out[2], 0.6, 1e-3);
}

TEST(ReparameterizeSamples, PlaneCurvesTakeTheSameRoad) {
    KAM_NurbsCurve2d_ptr plane = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(2, 3, false));
    const double knots[] = {0, 0, 1, 1};
    ASSERT_TRUE(plane->Engine().Knots().SetKnots(knots, 4));
    const KAM_Point2d cvs[] = {{-1, 1}, {0, -1}, {1, 1}};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(plane->SetCV(i, cvs[i]));
    const KAM_Array<double> in = Values({0, 0.3, 0.5, 1});
    KAM_Array<double> flat, space;
    ReparameterizeSamples2d(1, plane, KAM_Interval(0, 1), in, KAM_Interval(0, 1), flat);
    ReparameterizeSamples3d(1, Parabola(), KAM_Interval(0, 1), in, KAM_Interval(0, 1), space);
    ASSERT_EQ(flat.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(flat[i], space[i], 1e-12);
    // An empty curve leaves the output as it was.
    KAM_Array<double> untouched = Values({7});
    ReparameterizeSamples2d(1, KAM_Curve2d_ptr(), KAM_Interval(0, 1), in, KAM_Interval(0, 1), untouched);
    EXPECT_EQ(untouched.GetCount(), 1);
}

}  // namespace
