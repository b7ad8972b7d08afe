// Tests of KAM_CurveSpanEvaluator against the engine's general evaluation, and of edits reaching it.
#include "kernel/nurbs/curve_span_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve_base.h"
#include "tests/support/random_nurbs.h"

namespace {

using Query = kam_test::CurveQuery;

// Compares the evaluator with a copy of the engine on the queries, in the given order, derivatives
// to order n; each order's error is measured against the largest value of that order.
void ExpectSameAsEngine(KAM_NurbsCurveBase& engine, const std::vector<Query>& queries, int n) {
    KAM_NurbsCurveBase reference(engine);
    KAM_CurveSpanEvaluator fast(&engine);
    kam_test::ExpectSameEvaluations(
        [&](double t, double* out, int order, int side) { return reference.Evaluate(t, out, order, side); },
        [&](double t, double* out, int order, int side) { return fast.Evaluate(t, out, order, side); },
        engine.Dimension(), n, queries, 1e-11);
}

TEST(CurveSpanEvaluator, MatchesTheEngineOnRandomCurves) {
    struct Case {
        const char* name;
        bool rational;
        bool clamped;
        int maxRun;
    };
    const Case cases[] = {{"clamped", false, true, 1},
                          {"clamped rational", true, true, 1},
                          {"multiple knots and kinks", false, true, 4},
                          {"rational with kinks", true, true, 4},
                          {"unclamped", false, false, 2},
                          {"unclamped rational", true, false, 2}};
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int degree = 1; degree <= 7; ++degree) {
            SCOPED_TRACE(testing::Message() << "degree " << degree);
            std::uniform_int_distribution<int> extra(1, 9);
            const int count = degree + extra(rng);
            const int maxRun = std::min(c.maxRun, degree + 1);
            std::unique_ptr<KAM_NurbsCurveBase> curve =
                kam_test::RandomEngineCurve(rng, degree, count, c.rational, c.clamped, maxRun);
            std::vector<Query> q = kam_test::CurveQueries(rng, *curve, 400);
            const int n = std::min(degree + 1, 4);
            ExpectSameAsEngine(*curve, q, n);
            // In order, as sampling visits them: the kept span serves runs of parameters.
            std::sort(q.begin(), q.end(), [](const Query& a, const Query& b) { return a.t < b.t; });
            ExpectSameAsEngine(*curve, q, 0);
            ExpectSameAsEngine(*curve, q, 2);
        }
    }
}

// A closed curve of uniform knots whose first control points repeat as its last ones.
TEST(CurveSpanEvaluator, MatchesTheEngineOnPeriodicCurves) {
    std::mt19937 rng(23);
    for (int degree = 2; degree <= 5; ++degree) {
        for (bool rational : {false, true}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? " rational" : ""));
            const int count = degree + 8;
            KAM_NurbsCurveBase curve(2, degree, count, rational);
            for (int i = 0; i < degree + count - 1; ++i) ASSERT_TRUE(curve.Knots().SetKnot(i, 0.5 * i));
            std::uniform_real_distribution<double> coordinate(-1, 1), weight(0.5, 2);
            for (int i = 0; i < count - degree; ++i) {
                const double x = coordinate(rng);
                const double y = coordinate(rng);
                const double p[2] = {x, y};
                ASSERT_TRUE(curve.SetCV(i, p));
                if (rational) {
                    ASSERT_TRUE(curve.SetWeight(i, weight(rng)));
                }
            }
            for (int i = count - degree; i < count; ++i) {
                double p[2];
                ASSERT_TRUE(curve.GetCV(i - (count - degree), p));
                ASSERT_TRUE(curve.SetCV(i, p));
                if (rational) {
                    ASSERT_TRUE(curve.SetWeight(i, curve.Weight(i - (count - degree))));
                }
            }
            ASSERT_TRUE(curve.IsPeriodic());
            ExpectSameAsEngine(curve, kam_test::CurveQueries(rng, curve, 1000), degree + 1);
        }
    }
}

// Each edit reaches an evaluator that kept the span before it.
TEST(CurveSpanEvaluator, EditsDropTheKeptSpan) {
    struct Case {
        const char* name;
        bool (*edit)(KAM_NurbsCurveBase&);
    };
    const Case cases[] = {
        {"control point",
         [](KAM_NurbsCurveBase& c) {
             const double p[3] = {5, -1, 2};
             return c.SetCV(4, p);
         }},
        {"weight", [](KAM_NurbsCurveBase& c) { return c.SetWeight(4, 2.5); }},
        {"knot through the knot vector",
         [](KAM_NurbsCurveBase& c) { return c.Knots().SetKnot(5, c.Knots().Knot(5) + 0.1); }},
        {"knot insertion",
         [](KAM_NurbsCurveBase& c) {
             double t = 0.47 * (c.Domain().Min() + c.Domain().Max());
             return c.InsertKnotAt(t, 1, -1.0, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, 3, 10, true, true, 1);
        KAM_CurveSpanEvaluator fast(curve.get());
        const double t = 0.5 * (curve->Domain().Min() + curve->Domain().Max());
        double before[9], after[9], want[9];
        ASSERT_TRUE(fast.Evaluate(t, before, 2, 0));
        ASSERT_TRUE(curve->Evaluate(t, want, 2, 0));  // builds the engine's derivative nets too
        ASSERT_TRUE(c.edit(*curve));
        ASSERT_TRUE(fast.Evaluate(t, after, 2, 0));
        KAM_NurbsCurveBase fresh(*curve);
        ASSERT_TRUE(fresh.Evaluate(t, want, 2, 0));
        double engine[9];
        ASSERT_TRUE(curve->Evaluate(t, engine, 2, 0));
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(after[i], want[i], 1e-10 * (1.0 + std::fabs(want[i])));
            // The engine's own derivative nets follow the edit as well.
            EXPECT_NEAR(engine[i], want[i], 1e-12 * (1.0 + std::fabs(want[i])));
        }
    }
}

TEST(CurveSpanEvaluator, UnboundOrInvalidAnswersFalse) {
    KAM_CurveSpanEvaluator none;
    double out[6];
    double speed = 0.0;
    EXPECT_FALSE(none.Evaluate(0.5, out, 1, 0));
    EXPECT_FALSE(none.Speed(0.5, 0, speed));
    KAM_NurbsCurveBase empty(3, 3, 6, false);  // knots and points unset
    KAM_CurveSpanEvaluator unset(&empty);
    EXPECT_FALSE(unset.Evaluate(0.5, out, 1, 0));
}

TEST(CurveSpanEvaluator, SpeedIsTheLengthOfTheFirstDerivative) {
    std::mt19937 rng(9);
    for (bool rational : {false, true}) {
        std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, 4, 12, rational, true, 2);
        KAM_CurveSpanEvaluator fast(curve.get());
        for (const Query& q : kam_test::CurveQueries(rng, *curve, 200)) {
            double d[6], speed = -1.0;
            const bool ok = curve->Evaluate(q.t, d, 1, q.side);
            ASSERT_EQ(fast.Speed(q.t, q.side, speed), ok);
            if (ok) {
                EXPECT_NEAR(speed, std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]), 1e-10 * (1.0 + speed));
            }
        }
    }
}

}  // namespace

// A larger tolerance snaps a parameter just above a knot onto it, and side 0 then takes the span
// below, whose third derivative differs for a cubic: the kept span must not answer for it.
TEST(CurveSpanEvaluator, ToleranceChangeReachesTheKeptSpan) {
    std::mt19937 rng(29);
    std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, 3, 10, false, true, 1);
    const double knot = curve->Knots().Knot(5);
    const double tol = curve->Tolerance();
    const double t = knot + 3.0 * tol;
    KAM_CurveSpanEvaluator fast(curve.get());
    double got[12], want[12];
    ASSERT_TRUE(fast.Evaluate(t + tol, got, 3, 0));  // keeps the span above the knot
    curve->SetTolerance(10.0 * tol);
    ASSERT_TRUE(fast.Evaluate(t, got, 3, 0));
    ASSERT_TRUE(curve->Evaluate(t, want, 3, 0));
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1.0 + std::fabs(want[i]))) << i;
}
