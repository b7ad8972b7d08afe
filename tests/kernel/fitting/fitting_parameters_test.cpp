// Tests of KAM_KnotVector::GetSpanParameters and NormalizeParameters.
#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/fitting_parameters.h"
#include "kernel/nurbs/knot_vector.h"
#include "tests/support/nurbs_builders.h"

namespace {

void ExpectValues(const KAM_Array<double>& a, const std::vector<double>& values, double tolerance = 1e-15) {
    ASSERT_EQ(a.GetCount(), static_cast<int>(values.size()));
    for (int i = 0; i < a.GetCount(); ++i) EXPECT_NEAR(a[i], values[i], tolerance) << "value " << i;
}

TEST(SpanParameters, SingleClampedSpanTakesEquallySpacedSamples) {
    KAM_Array<double> out;
    EXPECT_EQ(Knots(3, {0, 0, 0, 1, 1, 1}).GetSpanParameters(out, -1, 2), 0);
    ExpectValues(out, {0, 0.2, 0.4, 0.6, 0.8, 1});
    for (int extra : {0, 2, 5}) {
        EXPECT_EQ(Knots(1, {2, 3}).GetSpanParameters(out, -1, extra), 0);
        ExpectValues(out, {2, 3});
    }
}

// On clamped knots the Greville abscissae reproduce the parameter itself: sum of g_i N_i(t) = t.
TEST(SpanParameters, SeveralSpansGiveTheGrevilleAbscissae) {
    const KAM_KnotVector k = Knots(3, {0, 0, 0, 0.5, 1.5, 2, 4, 4, 4});
    KAM_Array<double> g;
    ASSERT_EQ(k.GetSpanParameters(g, -1, 2), 0);
    ASSERT_EQ(g.GetCount(), 7);
    EXPECT_EQ(g[0], 0.0);
    EXPECT_EQ(g[6], 4.0);
    for (double t : {0.0, 0.3, 1.0, 1.7, 3.9, 4.0}) {
        double table[16];
        int span = 0;
        ASSERT_TRUE(k.EvaluateBasis(t, span, table, t < 4.0 ? 1 : 0));
        double sum = 0.0;
        for (int col = 0; col <= 3; ++col) sum += g[span - 3 + col] * table[col];
        EXPECT_NEAR(sum, t, 1e-14) << t;
    }
}

TEST(SpanParameters, ClosedKnotsGiveOnePeriod) {
    // Degree 3, period 4 over the domain (2, 6), seam continuity 2.
    const KAM_KnotVector periodic = Knots(3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(periodic.PeriodicContinuity(), 2);
    struct Case {
        const char* name;
        int continuity;
        int dropped;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"seam continuity 2", 2, 1, {2, 3, 4, 5}},
        {"more than the knots allow", 3, 0, {1, 2, 3, 4, 5, 6, 7}},
        {"open", -1, 0, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> out;
        EXPECT_EQ(periodic.GetSpanParameters(out, c.continuity, 2), c.dropped);
        ExpectValues(out, c.values);
    }
    // Clamped knots close with a shared end point: the last sample would repeat the first.
    const KAM_KnotVector clamped = Knots(3, {0, 0, 0, 1, 2, 3, 3, 3});
    ASSERT_EQ(clamped.PeriodicContinuity(), 0);
    KAM_Array<double> samples;
    EXPECT_EQ(clamped.GetSpanParameters(samples, 0, 2), 0);
    ExpectValues(samples, {0, 1.0 / 3.0, 1, 2, 8.0 / 3.0});

    KAM_Array<double> out = List({1, 2});
    EXPECT_EQ(KAM_KnotVector().GetSpanParameters(out, 0, 2), 0);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(NormalizeParameters, MapsOntoTheUnitInterval) {
    KAM_Array<double> out;
    NormalizeParameters(List({2, 3, 5}), out);
    ExpectValues(out, {0, 1.0 / 3.0, 1});
    NormalizeParameters(List({4, 4}), out);
    ExpectValues(out, {4, 4});
    NormalizeParameters(List({1, KAM_UNSET_VALUE, 2}), out);
    ExpectValues(out, {0, KAM_UNSET_VALUE, 1}, 0.0);
    NormalizeParameters(List({1, 2, KAM_UNSET_VALUE}), out);
    ExpectValues(out, {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE}, 0.0);
    NormalizeParameters(KAM_Array<double>(), out);
    EXPECT_EQ(out.GetCount(), 0);

    KAM_Array<double> inPlace = List({-1, 0, 3});
    NormalizeParameters(inPlace, inPlace);
    ExpectValues(inPlace, {0, 0.25, 1});
}

}  // namespace
