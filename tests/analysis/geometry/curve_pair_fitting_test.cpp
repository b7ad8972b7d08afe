// One-span approximations and compatible curve pairs: exact where a single span can hold the curve
// (checked by evaluation at the same parameters), within a brute-force bound elsewhere, and the pair's
// answer, degrees, spans and sense after the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/geometry/fitting.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

ON_NurbsCurve Bezier(const std::vector<ON_3dPoint>& cv) {
    ON_NurbsCurve c(3, false, static_cast<int>(cv.size()), static_cast<int>(cv.size()));
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (size_t i = 0; i < cv.size(); ++i) (void)c.SetCV(static_cast<int>(i), cv[i]);
    return c;
}

// The same cubic with knots inserted: several spans, one polynomial.
ON_NurbsCurve SplitCubic() {
    ON_NurbsCurve c = Bezier({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}});
    for (double t : {0.25, 0.5, 0.8}) (void)c.InsertKnot(t, 1);
    return c;
}

// The largest distance between the two curves at equal parameters over their (equal) domain.
double ParametricGap(const ON_Curve& a, const ON_Curve& b) {
    double worst = 0.0;
    const ON_Interval d = a.Domain();
    for (int i = 0; i <= 200; ++i)
        worst = std::max(worst, a.PointAt(d.ParameterAt(i / 200.0)).DistanceTo(b.PointAt(d.ParameterAt(i / 200.0))));
    return worst;
}

// The distance of p from the curve: 200 samples, then a golden-section search around the best.
double ToCurve(const ON_Curve& c, const ON_3dPoint& p) {
    const ON_Interval d = c.Domain();
    const int n = 200;
    int best = 0;
    double bestD = 1e300;
    for (int k = 0; k <= n; ++k) {
        const double e = p.DistanceTo(c.PointAt(d.ParameterAt(double(k) / n)));
        if (e < bestD) bestD = e, best = k;
    }
    double a = d.ParameterAt(std::max(0, best - 1) / double(n)), b = d.ParameterAt(std::min(n, best + 1) / double(n));
    for (int it = 0; it < 80; ++it) {
        const double m1 = a + 0.382 * (b - a), m2 = a + 0.618 * (b - a);
        if (p.DistanceTo(c.PointAt(m1)) < p.DistanceTo(c.PointAt(m2)))
            b = m2;
        else
            a = m1;
    }
    return std::min(bestD, p.DistanceTo(c.PointAt(0.5 * (a + b))));
}

// The largest distance of the curve's samples from the reference.
double OffReference(const ON_Curve& c, const ON_Curve& reference) {
    double worst = 0.0;
    const ON_Interval d = c.Domain();
    for (int i = 0; i <= 60; ++i) worst = std::max(worst, ToCurve(reference, c.PointAt(d.ParameterAt(i / 60.0))));
    return worst;
}

TEST(ApproximateBySingleSpan, GivesOneNonRationalSpanOfTheAskedDegree) {
    struct Row {
        std::string name;
        ON_NurbsCurve curve;
        int degree;
        double parametricBound;  // negative: not compared at equal parameters
        double shapeBound;
    };
    const ON_NurbsCurve cubic = Bezier({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}});
    ON_NurbsCurve rational = Bezier({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}});  // a quarter circle once weighted
    (void)rational.MakeRational();
    (void)rational.SetCV(1, ON_4dPoint(std::sqrt(0.5), std::sqrt(0.5), 0, std::sqrt(0.5)));
    ON_NurbsCurve shifted = SplitCubic();
    (void)shifted.SetDomain(2.0, 7.0);
    for (const Row& r :
         {Row{"a cubic span as it is", cubic, 3, 1e-12, 1e-12}, Row{"a cubic span raised", cubic, 5, 1e-9, 1e-9},
          Row{"a split cubic joined again", SplitCubic(), 3, 1e-9, 1e-9},
          Row{"on its own domain", shifted, 4, 1e-9, 1e-9}, Row{"a circular arc", rational, 3, -1.0, 3e-3},
          Row{"a cubic as a line", cubic, 1, -1.0, 2.0}}) {
        const std::unique_ptr<ON_NurbsCurve> fit(ApproximateBySingleSpan(&r.curve, r.degree));
        ASSERT_TRUE(fit) << r.name;
        EXPECT_EQ(fit->Degree(), r.degree) << r.name;
        EXPECT_EQ(fit->CVCount(), r.degree + 1) << r.name;
        EXPECT_FALSE(fit->IsRational()) << r.name;
        EXPECT_EQ(fit->Domain(), r.curve.Domain()) << r.name;
        EXPECT_LT(fit->PointAtStart().DistanceTo(r.curve.PointAtStart()), 1e-12) << r.name;
        EXPECT_LT(fit->PointAtEnd().DistanceTo(r.curve.PointAtEnd()), 1e-12) << r.name;
        if (r.parametricBound >= 0) EXPECT_LT(ParametricGap(*fit, r.curve), r.parametricBound) << r.name;
        EXPECT_LT(OffReference(*fit, r.curve), r.shapeBound) << r.name;
    }
    // The arc's single cubic comes close to its radius everywhere.
    const std::unique_ptr<ON_NurbsCurve> arc(ApproximateBySingleSpan(&rational, 3));
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR(ON_3dVector(arc->PointAt(arc->Domain().ParameterAt(i / 50.0))).Length(), 1.0, 3e-3);
}

TEST(ApproximateBySingleSpan, RefusesMissingInvalidCurvesAndDegreesOutsideOneToThirtyTwo) {
    const ON_NurbsCurve cubic = Bezier({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}});
    const ON_NurbsCurve invalid;
    EXPECT_EQ(ApproximateBySingleSpan(nullptr, 3), nullptr);
    EXPECT_EQ(ApproximateBySingleSpan(&invalid, 3), nullptr);
    for (int d : {0, -1, 33}) EXPECT_EQ(ApproximateBySingleSpan(&cubic, d), nullptr) << d;
    for (int d = 6; d <= 30; d += 4) {
        const std::unique_ptr<ON_NurbsCurve> top(ApproximateBySingleSpan(&cubic, d));
        ASSERT_TRUE(top) << d;
        EXPECT_LT(ParametricGap(*top, cubic), 1e-6) << d;
    }
}

TEST(MakeCurvePairCompatible, AnswersWhichChangedAndLeavesOneDegreeOneSpanOneSense) {
    const ON_NurbsCurve cubic = Bezier({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}});
    const ON_NurbsCurve cubicAbove = Bezier({{0, 5, 0}, {1, 6, 1}, {3, 4, 0}, {4, 5, 0}});
    const ON_NurbsCurve quadraticBack = Bezier({{4, 5, 0}, {2, 6, 0}, {0, 5, 0}});
    const ON_NurbsCurve line = Bezier({{0, 0, 0}, {4, 0, 0}});
    struct Row {
        std::string name;
        ON_NurbsCurve a, b;
        int minimum, answer, degree;
    };
    for (const Row& r :
         {Row{"already compatible", cubic, cubicAbove, 3, 0, 3},
          Row{"second reversed and raised", cubic, quadraticBack, 1, 2, 3},
          Row{"first raised twice", line, cubicAbove, 2, 1, 3},
          Row{"both raised to the minimum", cubic, cubicAbove, 5, 3, 5},
          Row{"first joined into one span, second raised", SplitCubic(), Bezier({{0, 5, 0}, {4, 5, 0}}), 2, 3, 3}}) {
        ON_NurbsCurve a = r.a, b = r.b;
        EXPECT_EQ(MakeCurvePairCompatible(a, b, r.minimum), r.answer) << r.name;
        EXPECT_EQ(a.Degree(), r.degree) << r.name;
        EXPECT_EQ(b.Degree(), r.degree) << r.name;
        EXPECT_EQ(a.CVCount(), r.degree + 1) << r.name;
        EXPECT_EQ(b.CVCount(), r.degree + 1) << r.name;
        // Same sense: each start nearer the other's start than its end.
        EXPECT_LE(a.PointAtStart().DistanceTo(b.PointAtStart()), a.PointAtStart().DistanceTo(b.PointAtEnd())) << r.name;
        // The shapes stay: every input here fits in one span of the common degree.
        EXPECT_LT(OffReference(a, r.a) + OffReference(r.a, a), 1e-6) << r.name;
        EXPECT_LT(OffReference(b, r.b) + OffReference(r.b, b), 1e-6) << r.name;
    }
}

TEST(MakeCurvePairCompatible, ChangesNothingForAnInvalidCurveOrAMinimumBelowOne) {
    const ON_NurbsCurve cubic = Bezier({{0, 0, 0}, {1, 2, 0}, {3, -1, 1}, {4, 0, 0}});
    const ON_NurbsCurve quadratic = Bezier({{4, 5, 0}, {2, 6, 0}, {0, 5, 0}});
    ON_NurbsCurve a = cubic, b = quadratic, invalid;
    EXPECT_EQ(MakeCurvePairCompatible(a, invalid, 3), 0);
    EXPECT_EQ(MakeCurvePairCompatible(invalid, b, 3), 0);
    EXPECT_EQ(MakeCurvePairCompatible(a, b, 0), 0);
    EXPECT_EQ(a.Degree(), 3);
    EXPECT_EQ(b.Degree(), 2);
    EXPECT_EQ(b.PointAtStart(), quadratic.PointAtStart());
}

}  // namespace
