// Tests of SolveCurve1dForValue on a plain and a rational cubic, with refusals.
#include "kernel/queries/solve_curve1d_for_value.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"

namespace {

// The cubic Bezier function with values 0, 2, -1, 3 over [1, 3]; rational with weights when asked.
KAM_NurbsCurve1d Wave(bool rational) {
    KAM_NurbsCurve1d f(KAM_KnotVector(3, KAM_Interval(1, 3)), rational);
    const double values[4] = {0, 2, -1, 3}, weights[4] = {1, 2, 0.5, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(f.SetValue(i, values[i]));
        if (rational) {
            EXPECT_TRUE(f.Engine().SetWeight(i, weights[i]));
        }
    }
    return f;
}

}  // namespace

TEST(SolveCurve1dForValue, FindsTheParameterOfTheValue) {
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const KAM_NurbsCurve1d f = Wave(rational);
        struct Case {
            double target, start;
        };
        for (const Case& c : {Case{0.5, 1.1}, Case{2.5, 2.9}, Case{3.0, 2.95}, Case{0.0, 1.05}}) {
            double x = 0.0;
            ASSERT_TRUE(SolveCurve1dForValue(c.target, f, c.start, KAM_Interval(), x)) << c.target;
            EXPECT_GE(x, 1.0);
            EXPECT_LE(x, 3.0);
            EXPECT_NEAR(f.PointAt(x, 0), c.target, 1e-12) << c.target;
        }
    }
}

TEST(SolveCurve1dForValue, Refusals) {
    const KAM_NurbsCurve1d f = Wave(false);
    double x = 0.0;
    // Above every value of the function: the iterates pile up at the end and do not converge.
    EXPECT_FALSE(SolveCurve1dForValue(10.0, f, 2.9, KAM_Interval(), x));
    EXPECT_EQ(x, KAM_UNSET_VALUE);
    // A start outside the window, an unset target, an invalid function.
    EXPECT_FALSE(SolveCurve1dForValue(0.5, f, 0.5, KAM_Interval(), x));
    EXPECT_FALSE(SolveCurve1dForValue(0.5, f, 1.5, KAM_Interval(2, 3), x));
    EXPECT_FALSE(SolveCurve1dForValue(KAM_UNSET_VALUE, f, 1.5, KAM_Interval(), x));
    EXPECT_FALSE(SolveCurve1dForValue(0.5, KAM_NurbsCurve1d(), 1.5, KAM_Interval(), x));
}
