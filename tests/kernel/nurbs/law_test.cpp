// Tests of the laws: interpolation through samples, monotone fallbacks, fits and reparametrization laws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "tests/support/nurbs_builders.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const KAM_NurbsCurve1d& Nurbs(const KAM_Curve1d_ptr& law) {
    EXPECT_TRUE(law->IsKindOf("KAM_NurbsCurve1d"));
    return static_cast<const KAM_NurbsCurve1d&>(*law);
}

std::vector<double> ControlValues(const KAM_Curve1d_ptr& law) {
    KAM_Array<double> values;
    EXPECT_TRUE(Nurbs(law).GetValues(values));
    return std::vector<double>(values.begin(), values.end());
}

// The smallest and largest law value on a dense sampling, and whether it never turns back.
struct Sweep {
    double lo, hi;
    bool nonDecreasing;
};
Sweep SweepLaw(const KAM_Curve1d& law, int samples) {
    const KAM_Interval d = law.Domain();
    Sweep s{1e300, -1e300, true};
    double previous = -1e300;
    for (int i = 0; i <= samples; ++i) {
        const double f = law.PointAt(d.ParameterAt(double(i) / samples), 0);
        s.lo = std::min(s.lo, f);
        s.hi = std::max(s.hi, f);
        if (f < previous - 1e-13) s.nonDecreasing = false;
        previous = f;
    }
    return s;
}

using Interpolation = std::function<bool(const KAM_Array<double>&, const KAM_Array<double>&, KAM_Curve1d_ptr&)>;

struct Method {
    const char* name;
    Interpolation run;
};

std::vector<Method> Methods() {
    return {
        {"linear", [](auto& p, auto& v, auto& law) { return InterpolateLawCurve(p, v, law); }},
        {"quadratic", [](auto& p, auto& v, auto& law) { return InterpolateLawQuadratic(p, v, false, law) || law; }},
        {"quadratic periodic",
         [](auto& p, auto& v, auto& law) { return InterpolateLawQuadratic(p, v, true, law) || law; }},
        {"cubic", [](auto& p, auto& v, auto& law) { return InterpolateLawCubic(p, v, false, law); }},
        {"cubic periodic", [](auto& p, auto& v, auto& law) { return InterpolateLawCubic(p, v, true, law); }},
        {"law", [](auto& p, auto& v, auto& law) { return InterpolateLaw(p, v, false, false, law); }},
        {"law cubic only", [](auto& p, auto& v, auto& law) { return InterpolateLaw(p, v, false, true, law); }},
        {"law periodic", [](auto& p, auto& v, auto& law) { return InterpolateLaw(p, v, true, false, law); }},
    };
}

struct SampleSet {
    const char* name;
    std::vector<double> p, v;
};

std::vector<SampleSet> SampleSets() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.05, 2.0), value(-3, 3);
    SampleSet random{"random spacing", {}, {}};
    double t = -1.0;
    for (int i = 0; i < 12; ++i) {
        random.p.push_back(t);
        random.v.push_back(value(rng));
        t += step(rng);
    }
    return {
        {"two samples", {0, 2}, {1, -1}},
        {"three on a line", {0, 1, 2}, {0, 1, 2}},
        {"sharp step", {0, 1, 2, 3}, {0, 0, 1, 1}},
        {"odd periodic", {0, 1, 2.5, 3, 4.5}, {0, 2, 2.5, 5, 6}},
        {"even periodic", {0, 0.5, 2, 3}, {1, 3, 2, 4}},
        random,
    };
}

TEST(LawInterpolation, EveryLawPassesThroughItsSamples) {
    for (const Method& m : Methods())
        for (const SampleSet& s : SampleSets()) {
            SCOPED_TRACE(std::string(m.name) + ", " + s.name);
            KAM_Curve1d_ptr law;
            ASSERT_TRUE(m.run(List(s.p), List(s.v), law));
            ASSERT_TRUE(law && law->IsValid());
            EXPECT_EQ(law->Domain(), KAM_Interval(s.p.front(), s.p.back()));
            double scale = 1;
            for (double x : s.v) scale = std::max(scale, std::fabs(x));
            for (size_t i = 0; i < s.p.size(); ++i) {
                EXPECT_NEAR(law->PointAt(s.p[i], 0), s.v[i], 1e-11 * scale) << "sample " << i;
                EXPECT_NEAR(law->PointAt(s.p[i], 1), s.v[i], 1e-11 * scale) << "sample " << i << " from above";
            }
        }
}

TEST(LawInterpolation, SplinesAreSmoothAtInteriorSamples) {
    const SampleSet s = SampleSets().back();
    for (bool cubic : {false, true}) {
        SCOPED_TRACE(cubic ? "cubic" : "quadratic");
        KAM_Curve1d_ptr law;
        if (cubic)
            ASSERT_TRUE(InterpolateLawCubic(List(s.p), List(s.v), false, law));
        else
            (void)InterpolateLawQuadratic(List(s.p), List(s.v), false, law);  // monotone or not, the law is written
        ASSERT_TRUE(law);
        for (size_t i = 1; i + 1 < s.p.size(); ++i) {
            const double below = law->DerivativeAt(s.p[i], 0), above = law->DerivativeAt(s.p[i], 1);
            EXPECT_NEAR(below, above, 1e-9 * (1 + std::fabs(below))) << "sample " << i;
        }
    }
}

TEST(LawInterpolation, QuadraticOfCollinearSamplesHasKnownControlValues) {
    KAM_Curve1d_ptr law;
    EXPECT_TRUE(InterpolateLawQuadratic(List({0, 1, 2}), List({0, 1, 2}), false, law));
    const std::vector<double> c = ControlValues(law);
    ASSERT_EQ(c.size(), 4u);
    const double expected[] = {0, 0.5, 1.5, 2};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], expected[i], 1e-14);
    // A line reproduced: the law is the identity.
    for (double t : {0.1, 0.7, 1.3, 1.9}) EXPECT_NEAR(law->PointAt(t, 0), t, 1e-14);
}

TEST(LawInterpolation, OvershootingQuadraticFallsBackToMonotoneCubic) {
    const KAM_Array<double> p = List({0, 1, 2, 3}), v = List({0, 0, 1, 1});
    KAM_Curve1d_ptr quadratic;
    EXPECT_FALSE(InterpolateLawQuadratic(p, v, false, quadratic));
    ASSERT_TRUE(quadratic);  // written even though it overshoots
    const Sweep q = SweepLaw(*quadratic, 600);
    EXPECT_TRUE(q.lo < -1e-6 || q.hi > 1 + 1e-6);

    KAM_Curve1d_ptr law;
    ASSERT_TRUE(InterpolateLaw(p, v, false, false, law));
    EXPECT_EQ(Nurbs(law).Degree(), 3);
    const Sweep c = SweepLaw(*law, 600);
    EXPECT_GE(c.lo, -1e-14);
    EXPECT_LE(c.hi, 1 + 1e-14);
    EXPECT_TRUE(c.nonDecreasing);
}

TEST(LawInterpolation, CubicOfMonotoneSamplesIsMonotoneWithLimitedSlopes) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> step(0.01, 1.0), rise(0.0, 1.0), coin(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> p{0}, v{0};
        for (int i = 0; i < 9; ++i) {
            p.push_back(p.back() + step(rng));
            // Flat stretches and steep jumps are where overshoot happens.
            v.push_back(v.back() + (coin(rng) < 0.3 ? 0.0 : rise(rng) * rise(rng) * 10));
        }
        KAM_Curve1d_ptr law;
        ASSERT_TRUE(InterpolateLawCubic(List(p), List(v), false, law));
        EXPECT_TRUE(SweepLaw(*law, 2000).nonDecreasing) << "trial " << trial;
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const double slope = law->DerivativeAt(p[i], 0);
            const double before = (v[i] - v[i - 1]) / (p[i] - p[i - 1]), after = (v[i + 1] - v[i]) / (p[i + 1] - p[i]);
            EXPECT_LE(std::fabs(slope), 1.5 * std::fabs(before) + 1e-12) << "trial " << trial << " sample " << i;
            EXPECT_LE(std::fabs(slope), 1.5 * std::fabs(after) + 1e-12) << "trial " << trial << " sample " << i;
        }
    }
}

TEST(LawInterpolation, PeriodicLawsHaveEqualEndSlopes) {
    struct Case {
        const char* name;
        std::vector<double> p, v;
        bool cubic;
        int quadraticCount;  // control values of the quadratic: n + 1, or n + 2 with a midpoint inserted
    };
    const Case cases[] = {
        {"quadratic, three samples of equal slopes", {0, 1, 2}, {0, 1, 2}, false, 4},
        {"quadratic, three samples of unequal slopes", {0, 1, 3}, {0, 3, 4}, false, 5},
        {"quadratic, even count", {0, 0.5, 2, 3}, {1, 3, 2, 4}, false, 5},
        {"cubic", {0, 1, 2.5, 3, 4.5}, {0, 2, 2.5, 5, 6}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve1d_ptr law;
        if (c.cubic) {
            ASSERT_TRUE(InterpolateLawCubic(List(c.p), List(c.v), true, law));
        } else {
            (void)InterpolateLawQuadratic(List(c.p), List(c.v), true, law);  // monotone or not, the law is written
            ASSERT_TRUE(law);
            EXPECT_EQ(Nurbs(law).Count(), c.quadraticCount);
        }
        const double start = law->DerivativeAt(c.p.front(), 1), end = law->DerivativeAt(c.p.back(), 0);
        EXPECT_NEAR(start, end, 1e-12 * (1 + std::fabs(start)));
        for (size_t i = 0; i < c.p.size(); ++i) EXPECT_NEAR(law->PointAt(c.p[i], 0), c.v[i], 1e-12);
    }
}

TEST(LawInterpolation, BadSamplesLeaveTheLawUntouched) {
    const struct {
        const char* name;
        std::vector<double> p, v;
    } cases[] = {
        {"empty", {}, {}},
        {"one sample", {1}, {1}},
        {"counts differ", {0, 1, 2}, {0, 1}},
        {"unsorted", {0, 2, 1, 3}, {0, 1, 2, 3}},
        {"repeated parameter", {0, 1, 1, 2}, {0, 1, 2, 3}},
        {"decreasing", {3, 2, 1}, {0, 1, 2}},
        {"NaN parameter", {0, kNaN, 2}, {0, 1, 2}},
        {"NaN value", {0, 1, 2}, {0, kNaN, 2}},
        {"unset value", {0, 1, 2}, {0, KAM_UNSET_VALUE, 2}},
        {"infinite parameter", {0, 1, std::numeric_limits<double>::infinity()}, {0, 1, 2}},
    };
    for (const auto& c : cases)
        for (const Method& m : Methods()) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            KAM_Curve1d_ptr law;
            ASSERT_TRUE(InterpolateLawCurve(List({5, 6}), List({7, 8}), law));
            const KAM_Curve1d* before = law.Get();
            const bool ok = m.run(List(c.p), List(c.v), law);
            EXPECT_EQ(law.Get(), before);
            // The quadratic's answer is about monotony; the others answer false.
            if (std::string(m.name).rfind("quadratic", 0) != 0) {
                EXPECT_FALSE(ok);
            }
        }
}

TEST(LawFit, PiecesMeetWithCornersAtTheBreaks) {
    // |t - 2| + 1 sampled at 0 .. 4: two straight pieces meeting at the break t = 2.
    const KAM_Array<double> p = List({0, 1, 2, 3, 4}), v = List({3, 2, 1, 2, 3});
    KAM_Array<int> marks;
    for (int m : {0, 0, 2, 0, 0}) marks.Append(m);
    for (bool cubicOnly : {false, true}) {
        SCOPED_TRACE(cubicOnly);
        KAM_Curve1d_ptr law;
        ASSERT_TRUE(FitLawCurve(p, marks, 2, v, false, cubicOnly, law));
        EXPECT_EQ(law->Domain(), KAM_Interval(0, 4));
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(law->PointAt(p[i], 0), v[i], 1e-13);
        EXPECT_NEAR(law->DerivativeAt(2, 0), -1, 1e-12);
        EXPECT_NEAR(law->DerivativeAt(2, 1), 1, 1e-12);
        for (double t : {0.5, 1.5, 2.5, 3.5}) EXPECT_NEAR(law->PointAt(t, 0), std::fabs(t - 2) + 1, 1e-12);
    }
    // Below the threshold there is no break: one smooth law.
    KAM_Curve1d_ptr smooth;
    ASSERT_TRUE(FitLawCurve(p, marks, 3, v, false, false, smooth));
    EXPECT_NEAR(smooth->DerivativeAt(2, 0), smooth->DerivativeAt(2, 1), 1e-12);
}

TEST(LawFit, PiecesThatStartAndEndAtOneValueStillJoin) {
    // Two bumps meeting at a break: each piece's end values agree, which is no closure for a law.
    const KAM_Array<double> p = List({0, 1, 2, 3, 4}), v = List({0, 1, 0, 1, 0});
    KAM_Array<int> marks;
    for (int m : {0, 0, 2, 0, 0}) marks.Append(m);
    KAM_Curve1d_ptr law;
    ASSERT_TRUE(FitLawCurve(p, marks, 2, v, false, false, law));
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(law->PointAt(p[i], 0), v[i], 1e-13);
    EXPECT_NEAR(law->PointAt(0.5, 0), law->PointAt(2.5, 0), 1e-12);
}

TEST(LawFit, EverySampleABreakGivesTheLinearLaw) {
    const KAM_Array<double> p = List({0, 1, 3, 4}), v = List({0, 2, 1, 5});
    KAM_Array<int> marks;
    for (int i = 0; i < 4; ++i) marks.Append(1);
    KAM_Curve1d_ptr law;
    ASSERT_TRUE(FitLawCurve(p, marks, 1, v, false, false, law));
    EXPECT_EQ(Nurbs(law).Degree(), 1);
    EXPECT_NEAR(law->PointAt(2, 0), 1.5, 1e-14);
}

TEST(LawFit, PeriodicFitWithABreakKeepsTheSeamSmooth) {
    // One period of a law that advances by 6 over [0, 6] with a corner at t = 2.
    const KAM_Array<double> p = List({0, 1, 2, 3, 4, 5, 6}), v = List({0, 0.5, 2, 3.5, 4.5, 5.2, 6});
    KAM_Array<int> marks;
    for (int m : {0, 0, 2, 0, 0, 0, 0}) marks.Append(m);
    KAM_Curve1d_ptr law;
    ASSERT_TRUE(FitLawCurve(p, marks, 2, v, true, false, law));
    EXPECT_EQ(law->Domain(), KAM_Interval(0, 6));
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(law->PointAt(p[i], 0), v[i], 1e-12) << i;
    const double start = law->DerivativeAt(0, 1), end = law->DerivativeAt(6, 0);
    EXPECT_NEAR(start, end, 1e-10 * (1 + std::fabs(end)));
    EXPECT_GT(std::fabs(law->DerivativeAt(2, 0) - law->DerivativeAt(2, 1)), 1e-3);
}

TEST(LawFit, RefusedFitsLeaveTheLawUntouched) {
    const KAM_Array<double> p = List({0, 1, 2}), v = List({0, 1, 0});
    KAM_Array<int> twoMarks, threeMarks;
    twoMarks.Append(0);
    twoMarks.Append(0);
    for (int i = 0; i < 3; ++i) threeMarks.Append(0);
    KAM_Curve1d_ptr law;
    ASSERT_TRUE(InterpolateLawCurve(List({5, 6}), List({7, 8}), law));
    const KAM_Curve1d* before = law.Get();
    EXPECT_FALSE(FitLawCurve(p, twoMarks, 1, v, false, false, law));
    EXPECT_FALSE(FitLawCurve(List({0, 2, 1}), threeMarks, 1, v, false, false, law));
    EXPECT_FALSE(FitLawCurve(p, threeMarks, 1, List({0, kNaN, 0}), true, false, law));
    EXPECT_EQ(law.Get(), before);
}

double Weight(const KAM_Curve1d_ptr& law, int i) { return Nurbs(law).Engine().Weight(i); }

// f maps the interval onto itself, is increasing, and its derivative agrees with differences.
void ExpectReparametrization(const KAM_Curve1d& f, const KAM_Interval& d) {
    EXPECT_EQ(f.Domain(), d);
    EXPECT_NEAR(f.PointAt(d.t0, 1), d.t0, 1e-14 * (1 + std::fabs(d.t0)));
    EXPECT_NEAR(f.PointAt(d.t1, 0), d.t1, 1e-14 * (1 + std::fabs(d.t1)));
    EXPECT_TRUE(SweepLaw(f, 500).nonDecreasing);
    const double h = 1e-6 * d.Length();
    for (double s : {0.2, 0.5, 0.8}) {
        const double t = d.ParameterAt(s);
        const double fd = (f.PointAt(t + h, 0) - f.PointAt(t - h, 0)) / (2 * h);
        EXPECT_NEAR(f.DerivativeAt(t, 0), fd, 1e-7 * (1 + std::fabs(fd)));
    }
}

TEST(ReparametrizationLaws, SpeedBalancingEqualisesTheEndSpeeds) {
    const KAM_Interval d(1, 4);
    for (const auto& [s0, s1] : {std::pair{1.0, 9.0}, {5.0, 0.2}, {2.0, 2.0}}) {
        SCOPED_TRACE(s0 / s1);
        KAM_Curve1d_ptr f;
        ASSERT_TRUE(CreateSpeedBalancingLaw(d, s0, s1, f));
        ExpectReparametrization(*f, d);
        const double g = std::sqrt(s0 * s1);
        EXPECT_NEAR(s0 * f->DerivativeAt(d.t0, 1), g, 1e-12 * g);
        EXPECT_NEAR(s1 * f->DerivativeAt(d.t1, 0), g, 1e-12 * g);
        if (s0 == s1) {
            for (double t : {1.3, 2.5, 3.9}) EXPECT_NEAR(f->PointAt(t, 0), t, 1e-14);
        }
    }
}

TEST(ReparametrizationLaws, MidpointLawSendsTheMiddleToTheChosenParameter) {
    const KAM_Interval d(-2, 6);
    for (double m : {-1.5, 2.0, 5.0}) {
        SCOPED_TRACE(m);
        KAM_Curve1d_ptr f;
        ASSERT_TRUE(CreateMidpointLaw(d, m, f));
        ExpectReparametrization(*f, d);
        EXPECT_NEAR(f->PointAt(d.Mid(), 0), m, 1e-14 * 8);
        if (m == d.Mid()) {
            for (double t : {-1.0, 0.5, 4.0}) EXPECT_NEAR(f->PointAt(t, 0), t, 1e-14 * 8);
        }
    }
}

TEST(ReparametrizationLaws, ThirdPointsLawSendsBothThirdsToTheChosenParameters) {
    {
        KAM_Curve1d_ptr f;
        const KAM_Interval d(2, 5);
        ASSERT_TRUE(CreateThirdPointsLaw(d, 2.7, 4.1, f));
        EXPECT_NEAR(Weight(f, 0), 16.52, 1e-12);
        EXPECT_NEAR(Weight(f, 1), 5.25, 1e-12);
        EXPECT_NEAR(Weight(f, 2), 13.72, 1e-12);
        EXPECT_NEAR(f->PointAt(3, 0), 2.7, 1e-13);
        EXPECT_NEAR(f->PointAt(4, 0), 4.1, 1e-13);
        ExpectReparametrization(*f, d);
    }
    {
        KAM_Curve1d_ptr f;
        ASSERT_TRUE(CreateThirdPointsLaw(KAM_Interval(0, 1), 1.0 / 3, 2.0 / 3, f));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(Weight(f, i), 4.0 / 3, 1e-14);
        for (double t : {0.1, 0.45, 0.9}) EXPECT_NEAR(f->PointAt(t, 0), t, 1e-15);
    }
    {
        // The middle weight comes out -0.65 and is refused: 1.0 stays, the law only approximates.
        KAM_Curve1d_ptr f;
        ASSERT_TRUE(CreateThirdPointsLaw(KAM_Interval(0, 1), 0.1, 0.9, f));
        EXPECT_EQ(Weight(f, 1), 1.0);
        EXPECT_GT(Weight(f, 0), 0);
        ExpectReparametrization(*f, KAM_Interval(0, 1));
    }
}

TEST(ReparametrizationLaws, RefusedConditionsLeaveTheLawUntouched) {
    const double U = KAM_UNSET_VALUE;
    const struct {
        const char* name;
        std::function<bool(KAM_Curve1d_ptr&)> run;
    } cases[] = {
        {"speeds, empty interval",
         [](auto& f) {
             return CreateSpeedBalancingLaw({1, 1}, 1, 2, f);
         }},
        {"speeds, reversed interval",
         [](auto& f) {
             return CreateSpeedBalancingLaw({2, 1}, 1, 2, f);
         }},
        {"speeds, unset end",
         [&](auto& f) {
             return CreateSpeedBalancingLaw({0, U}, 1, 2, f);
         }},
        {"speeds, zero speed",
         [](auto& f) {
             return CreateSpeedBalancingLaw({0, 1}, 0, 2, f);
         }},
        {"speeds, NaN speed",
         [](auto& f) {
             return CreateSpeedBalancingLaw({0, 1}, 1, kNaN, f);
         }},
        {"midpoint, empty interval",
         [](auto& f) {
             return CreateMidpointLaw({1, 1}, 1, f);
         }},
        {"midpoint, at an end",
         [](auto& f) {
             return CreateMidpointLaw({0, 1}, 1, f);
         }},
        {"midpoint, outside",
         [](auto& f) {
             return CreateMidpointLaw({0, 1}, -0.5, f);
         }},
        {"midpoint, unset",
         [&](auto& f) {
             return CreateMidpointLaw({0, 1}, U, f);
         }},
        {"thirds, empty interval",
         [](auto& f) {
             return CreateThirdPointsLaw({1, 1}, 1, 1, f);
         }},
        {"thirds, a = b",
         [](auto& f) {
             return CreateThirdPointsLaw({0, 1}, 0.5, 0.5, f);
         }},
        {"thirds, a > b",
         [](auto& f) {
             return CreateThirdPointsLaw({0, 1}, 0.6, 0.4, f);
         }},
        {"thirds, b at the end",
         [](auto& f) {
             return CreateThirdPointsLaw({0, 1}, 0.4, 1, f);
         }},
        {"thirds, NaN",
         [](auto& f) {
             return CreateThirdPointsLaw({0, 1}, kNaN, 0.5, f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve1d_ptr f;
        ASSERT_TRUE(InterpolateLawCurve(List({5, 6}), List({7, 8}), f));
        const KAM_Curve1d* before = f.Get();
        EXPECT_FALSE(c.run(f));
        EXPECT_EQ(f.Get(), before);
    }
}

}  // namespace
