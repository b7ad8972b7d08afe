// Tests of the engine's knot operations: insertion, clamping, reversal, blossoms and end weights.
#include "kernel/nurbs/nurbs_curve_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/random_nurbs.h"

namespace {

// Largest distance between the two curves at the same parameters, on both sides of every knot.
double MaxDistance(KAM_NurbsCurveBase& a, KAM_NurbsCurveBase& b, int samples) {
    const KAM_Interval domain = a.Domain();
    double worst = 0;
    for (int i = 0; i <= samples; ++i) {
        const double t = domain.ParameterAt(double(i) / samples);
        for (int side : {0, 1}) {
            double p[3], q[3];
            if (!a.Evaluate(t, p, 0, side) || !b.Evaluate(t, q, 0, side)) return 1e300;
            worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
        }
    }
    return worst;
}

TEST(NurbsCurveBaseKnots, KnotInsertionKeepsShape) {
    std::mt19937 rng(8);
    for (int degree = 1; degree <= 5; ++degree) {
        for (bool rational : {false, true}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? " rational" : ""));
            auto before = kam_test::RandomEngineCurve(rng, degree, degree + 4, rational, degree % 2 == 1, 2);
            // A new value, as many times as the degree allows, and an existing interior knot.
            const KAM_Interval domain = before->Domain();
            const double t = domain.ParameterAt(0.4321);
            for (int copies = 1; copies <= degree; ++copies) {
                KAM_NurbsCurveBase after(*before);
                std::vector<double> points((degree + copies - 1) * after.Stride());
                int span = 0;
                const int k = after.ComputeKnotInsertion(t, copies, span, points.data());
                ASSERT_EQ(k, copies);
                ASSERT_TRUE(
                    after.ReplaceControlPoints(span - degree + 1, span - 1, k + degree - 1, points.data(), span, t));
                ASSERT_TRUE(after.IsValid());
                EXPECT_EQ(after.Count(), before->Count() + copies);
                EXPECT_EQ(after.KnotMultiplicityAt(t), copies);
                EXPECT_LE(MaxDistance(*before, after, 200), 1e-12);
            }
            const int interior = degree;  // the knot that ends the first span
            const int m = before->Knots().KnotMultiplicity(interior);
            if (m < degree && before->Knots().Knot(interior) < domain.t1) {
                KAM_NurbsCurveBase after(*before);
                ASSERT_TRUE(after.RaiseKnotMultiplicity(interior, degree - m, false));
                EXPECT_EQ(after.KnotMultiplicityAt(before->Knots().Knot(interior)), degree);
                EXPECT_LE(MaxDistance(*before, after, 200), 1e-12);
            }
        }
    }
}

TEST(NurbsCurveBaseKnots, InsertionRefusals) {
    std::mt19937 rng(2);
    auto curve = kam_test::RandomEngineCurve(rng, 3, 6, false, true, 1);
    const std::vector<double> values(curve->Values(), curve->Values() + 18);
    const double knot = curve->Knots().Knot(3);
    std::vector<double> points(30);
    int span = 0;
    EXPECT_EQ(curve->ComputeKnotInsertion(knot, 0, span, points.data()), 0);
    EXPECT_EQ(curve->ComputeKnotInsertion(knot, 2, span, nullptr), KAM_NurbsCurveBase::kNoPoints);
    EXPECT_EQ(curve->ComputeKnotInsertion(std::nan(""), 1, span, points.data()), KAM_NurbsCurveBase::kNoUsableData);
    // Past the degree the count is limited to what the multiplicity leaves.
    EXPECT_EQ(curve->ComputeKnotInsertion(knot, 5, span, points.data()), 2);
    EXPECT_FALSE(curve->RaiseKnotMultiplicity(3, 3, false));  // 1 + 3 > degree
    EXPECT_FALSE(curve->RaiseKnotMultiplicity(99, 1, false));
    // A knot value out of order, a run past the degree, fewer points than replaced.
    EXPECT_FALSE(curve->ReplaceControlPoints(1, 2, 3, points.data(), 3, knot + 10));
    EXPECT_FALSE(curve->ReplaceControlPoints(0, 0, 2, points.data(), 0, curve->Knots().Knot(0)));
    EXPECT_FALSE(curve->ReplaceControlPoints(1, 3, 2, points.data(), 3, knot));
    EXPECT_FALSE(curve->ReplaceControlPoints(-1, 3, 5, points.data(), 3, knot));
    EXPECT_EQ(std::vector<double>(curve->Values(), curve->Values() + 18), values);
    EXPECT_EQ(curve->Count(), 6);
    EXPECT_TRUE(curve->RaiseKnotMultiplicity(3, 0, false));
}

TEST(NurbsCurveBaseKnots, ClampingKeepsShape) {
    std::mt19937 rng(4);
    for (int degree = 2; degree <= 5; ++degree) {
        for (int side : {0, 1, -1}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << " side " << side);
            auto before = kam_test::RandomEngineCurve(rng, degree, degree + 4, degree == 3, false, 1);
            ASSERT_FALSE(before->Knots().IsClamped(side));
            KAM_NurbsCurveBase after(*before);
            ASSERT_TRUE(after.ClampEnd(side));
            ASSERT_TRUE(after.IsValid());
            EXPECT_TRUE(after.Knots().IsClamped(side));
            EXPECT_EQ(after.Domain(), before->Domain());
            EXPECT_LE(MaxDistance(*before, after, 200), 1e-12);
            // Clamped already: nothing changes.
            KAM_NurbsCurveBase again(after);
            ASSERT_TRUE(again.ClampEnd(side));
            EXPECT_TRUE(again.IsEqual(after, 0.0));
        }
    }
    KAM_NurbsCurveBase bezier(1, 3, 4, false);
    EXPECT_TRUE(bezier.Knots().SetUniformKnots(KAM_Interval(0, 1)));
    for (int i = 0; i < 4; ++i) {
        const double v = i;
        EXPECT_TRUE(bezier.SetCV(i, &v));
    }
    EXPECT_TRUE(bezier.IsSingleBezierSpan());
    EXPECT_TRUE(bezier.ClampEnd(7));
}

TEST(NurbsCurveBaseKnots, ReverseRunsTheCurveBackwards) {
    std::mt19937 rng(6);
    auto curve = kam_test::RandomEngineCurve(rng, 4, 8, true, false, 3);
    KAM_NurbsCurveBase reversed(*curve);
    ASSERT_TRUE(reversed.Reverse());
    const KAM_Interval domain = curve->Domain();
    EXPECT_EQ(reversed.Domain(), KAM_Interval(-domain.t1, -domain.t0));
    for (int i = 0; i <= 50; ++i) {
        const double t = domain.ParameterAt(i / 50.0);
        double p[6], q[6];
        ASSERT_TRUE(curve->Evaluate(t, p, 1, 1));
        ASSERT_TRUE(reversed.Evaluate(-t, q, 1, 0));
        for (int x = 0; x < 3; ++x) {
            EXPECT_NEAR(p[x], q[x], 1e-12);
            EXPECT_NEAR(p[3 + x], -q[3 + x], 1e-10 * (1 + std::fabs(p[3 + x])));
        }
    }
}

TEST(NurbsCurveBaseKnots, BlossomProperties) {
    std::mt19937 rng(10);
    auto curve = kam_test::RandomEngineCurve(rng, 3, 7, true, false, 2);
    const int p = 3, stride = curve->Stride();
    const KAM_Interval domain = curve->Domain();
    // On the diagonal the blossom is the homogeneous point; at p consecutive knots a control point.
    for (double s : {0.1, 0.45, 0.8}) {
        const double t = domain.ParameterAt(s);
        const int span = curve->Knots().FindSpanFromBelow(t) + 1;
        const double args[3] = {t, t, t};
        double blossom[4], point[4];
        ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateBlossom(*curve, args, span, blossom));
        ASSERT_TRUE(curve->EvaluateHomogeneous(t, point, 0, 0));
        for (int x = 0; x < stride; ++x) EXPECT_NEAR(blossom[x], point[x], 1e-12);
    }
    const double* u = curve->Knots().Knots();
    for (int span = p; span < curve->Count(); ++span) {
        if (u[span - 1] == u[span]) continue;  // an empty span has no polynomial piece
        for (int i = span - p; i <= span; ++i) {
            const double args[3] = {u[i], u[i + 1], u[i + 2]};
            double blossom[4];
            ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateBlossom(*curve, args, span, blossom));
            for (int x = 0; x < stride; ++x) EXPECT_NEAR(blossom[x], curve->Values()[i * stride + x], 1e-12);
        }
    }
    double out[4];
    const double args[3] = {0, 0, 0};
    EXPECT_FALSE(KAM_NurbsCurveBase::EvaluateBlossom(*curve, args, p - 1, out));
}

TEST(NurbsCurveBaseKnots, EndWeightsReparametrizeTheSameCurve) {
    std::mt19937 rng(12);
    auto curve = kam_test::RandomEngineCurve(rng, 3, 6, true, true, 1);
    KAM_NurbsCurveBase changed(*curve);
    double factor = 0;
    ASSERT_TRUE(changed.ChangeEndWeights(2.0, 0.5, factor));
    EXPECT_NEAR(changed.Weight(0), 2.0, 1e-14);
    EXPECT_NEAR(changed.Weight(5), 0.5, 1e-14);
    EXPECT_EQ(changed.Domain(), curve->Domain());
    // The same point set under the Moebius map of the parameter that the knots went through.
    const KAM_Interval d = curve->Domain();
    const double m = d.t0, l = d.t1, e = factor;
    for (int i = 0; i <= 40; ++i) {
        const double t = d.ParameterAt(i / 40.0);
        const double mapped = ((t - m) * l / e + (l - t) * m) / ((l - t) + (t - m) / e);
        double p[3], q[3];
        ASSERT_TRUE(curve->Evaluate(t, p, 0, 0));
        ASSERT_TRUE(changed.Evaluate(mapped, q, 0, 0));
        for (int x = 0; x < 3; ++x) EXPECT_NEAR(p[x], q[x], 1e-12);
    }
    ASSERT_TRUE(changed.ChangeEndWeights(2.0, 0.5, factor));
    EXPECT_EQ(factor, 1.0);
    KAM_NurbsCurveBase polynomial(*curve);
    ASSERT_TRUE(polynomial.SetRational(false));
    EXPECT_FALSE(polynomial.ChangeEndWeights(2.0, 0.5, factor));
    EXPECT_EQ(factor, 1.0);
    EXPECT_FALSE(changed.ChangeEndWeights(0.0, 0.5, factor));
}

}  // namespace
