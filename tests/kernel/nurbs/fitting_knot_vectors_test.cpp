// Tests of KAM_KnotVector's fitting constructors: linear, Bezier, quadratic and cubic fits.
#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "kernel/nurbs/knot_vector.h"

namespace {

KAM_Array<double> Doubles(const std::vector<double>& values) {
    KAM_Array<double> a;
    for (double v : values) a.Append(v);
    return a;
}

void ExpectKnots(const KAM_KnotVector& k, int degree, const std::vector<double>& knots) {
    ASSERT_EQ(k.Degree(), degree);
    ASSERT_EQ(k.KnotCount(), static_cast<int>(knots.size()));
    EXPECT_EQ(k.Count(), static_cast<int>(knots.size()) - degree + 1);
    for (int i = 0; i < k.KnotCount(); ++i) EXPECT_NEAR(k.Knot(i), knots[i], 1e-14) << "knot " << i;
}

TEST(FittingKnotVectors, LinearAndBezierFits) {
    const KAM_Interval unit(0, 1);
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::LinearFit{}, unit, Doubles({0.2, 0.5})), 1, {0, 0.2, 0.5});
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::LinearFit{}, unit, Doubles({0, 0.5})), 1, {0, 0.5, 1});
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::LinearFit{}, unit, Doubles({0, 0.5, 1})), 1, {0, 0.5, 1});
    EXPECT_EQ(KAM_KnotVector(KAM_KnotVector::LinearFit{}, unit, Doubles({0.5})).Count(), 0);

    const KAM_KnotVector bezier(KAM_KnotVector::BezierFit{}, KAM_Interval(2, 3), 40);
    EXPECT_EQ(bezier.Degree(), 32);
    EXPECT_EQ(bezier.Count(), 33);
    EXPECT_EQ(bezier.Domain(), KAM_Interval(2, 3));
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::BezierFit{}, unit, 3), 2, {0, 0, 1, 1});
    EXPECT_EQ(KAM_KnotVector(KAM_KnotVector::BezierFit{}, unit, 1).Count(), 0);

    const int degrees[] = {1, 2, 3};
    const std::vector<double> tangents[] = {{}, {0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        const KAM_KnotVector k(KAM_KnotVector::EndDerivativeBezierFit{}, unit, Doubles(tangents[i]));
        EXPECT_EQ(k.Degree(), degrees[i]);
        EXPECT_EQ(k.SpanCount(), 1);
    }
}

TEST(FittingKnotVectors, QuadraticFits) {
    int closure = 0;
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::QuadraticFit{}, KAM_Interval(0, 4), Doubles({0, 1, 2, 3, 4}), closure),
                2, {0, 0, 1.5, 2.5, 4, 4});
    EXPECT_EQ(closure, 0);

    // Each interior knot two thirds into its gap, as the seam is in the gap 8 .. 1 around the ends.
    closure = 1;
    const KAM_KnotVector closed(KAM_KnotVector::QuadraticFit{}, KAM_Interval(0, 10), Doubles({1, 3, 6, 8}), closure);
    EXPECT_EQ(closure, 1);
    ExpectKnots(closed, 2, {7.0 / 3.0 - 5.0, 0, 7.0 / 3.0, 5, 22.0 / 3.0, 10, 7.0 / 3.0 + 10.0});
    EXPECT_EQ(closed.PeriodicContinuity(), 1);

    closure = 1;
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::QuadraticFit{}, KAM_Interval(0, 10), Doubles({2, 5}), closure), 1,
                {2, 5});
    EXPECT_EQ(closure, -1);
}

TEST(FittingKnotVectors, CubicFitsKnownCases) {
    const KAM_Array<double> q = Doubles({0, 1, 2, 3, 4});
    const KAM_Interval domain(0, 4);
    int closure = 0;
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::CubicFit{}, domain, q, KAM_Array<double>(), closure), 2,
                {0, 0, 1.5, 2.5, 4, 4});
    // A tangent at the start only: the knot next to the end goes (not-a-knot), the start keeps all.
    ExpectKnots(KAM_KnotVector(KAM_KnotVector::CubicFit{}, domain, q, Doubles({0}), closure), 3,
                {0, 0, 0, 1, 2, 4, 4, 4});
    EXPECT_EQ(closure, 0);

    ExpectKnots(
        KAM_KnotVector(KAM_KnotVector::CubicFit{}, KAM_Interval(1, 2), Doubles({1, 2}), Doubles({1, 2}), closure), 3,
        {1, 1, 1, 2, 2, 2});
    EXPECT_EQ(closure, -1);
}

// A cubic interpolant has one control point per condition (a position at each parameter, a tangent
// at each derivative parameter); a closed one counts its control points over one period.
TEST(FittingKnotVectors, CubicFitsHaveOneControlPointPerCondition) {
    struct Case {
        const char* name;
        KAM_Interval domain;
        std::vector<double> q, d;
        int closure;
        int builtClosure;
    };
    const Case cases[] = {
        {"tangents at both ends", {0, 5}, {0, 1, 2, 3.5, 5}, {0, 5}, 0, 0},
        {"tangent at the end", {0, 5}, {0, 1, 2, 3.5, 5}, {5}, 0, 0},
        {"interior tangent", {0, 5}, {0, 1, 2, 3.5, 5}, {2}, 0, 0},
        {"interior and end tangents", {0, 6}, {0, 1, 2, 3, 4, 5, 6}, {2, 4, 6}, 0, 0},
        {"closed, both seam gaps", {0, 4}, {0.5, 1.5, 2.5, 3.5}, {1.5}, 1, 2},
        {"closed, seam on the first parameter", {0, 4}, {0, 1, 2, 3}, {1}, 1, 2},
        {"closed, tangent at the seam", {0, 4}, {0, 1, 2, 3}, {0, 2}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int closure = c.closure;
        const KAM_KnotVector k(KAM_KnotVector::CubicFit{}, c.domain, Doubles(c.q), Doubles(c.d), closure);
        EXPECT_EQ(closure, c.builtClosure);
        ASSERT_TRUE(k.IsValid(false));
        EXPECT_EQ(k.Degree(), 3);
        EXPECT_EQ(k.Domain(), c.domain);
        const int conditions = static_cast<int>(c.q.size() + c.d.size());
        if (c.builtClosure > 0) {
            EXPECT_EQ(k.PeriodicContinuity(), c.builtClosure);
            EXPECT_EQ(k.Count() - c.builtClosure - 1, conditions);
        } else {
            EXPECT_TRUE(k.IsClamped(-1));
            EXPECT_EQ(k.Count(), conditions);
        }
        for (double t : c.d) {
            if (t > c.domain.t0 && t < c.domain.t1) {
                EXPECT_EQ(k.MultiplicityAt(t), 2) << t;
            }
        }
    }
}

}  // namespace
