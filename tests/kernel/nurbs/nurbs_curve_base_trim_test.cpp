// Tests of the engine's trim, split, extend, append, seams, discontinuities and speed matching.
#include "kernel/nurbs/nurbs_curve_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double kShapeTolerance = 1e-11;

std::unique_ptr<KAM_NurbsCurveBase> Build(int dimension, int degree, const std::vector<double>& knots,
                                          const std::vector<double>& points, const std::vector<double>& weights = {}) {
    const int count = int(points.size()) / dimension;
    auto curve = std::make_unique<KAM_NurbsCurveBase>(dimension, degree, count, !weights.empty());
    EXPECT_TRUE(curve->Knots().SetKnots(knots.data(), int(knots.size())));
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(curve->SetCV(i, points.data() + i * dimension));
        if (!weights.empty()) {
            EXPECT_TRUE(curve->SetWeight(i, weights[i]));
        }
    }
    return curve;
}

// The space curve t -> (t, t^2, t^3) (powers capped at the degree) on any knot vector: control
// point i is the polar form at knots i .. i + degree - 1, e_k(args) / C(degree, k) for t^k.
std::unique_ptr<KAM_NurbsCurveBase> PolynomialCurve(int degree, const std::vector<double>& knots) {
    const int count = int(knots.size()) - degree + 1;
    std::vector<double> points;
    for (int i = 0; i < count; ++i) {
        // Elementary symmetric polynomials of the degree arguments.
        std::vector<double> e(degree + 1, 0.0);
        e[0] = 1.0;
        for (int j = 0; j < degree; ++j)
            for (int k = j + 1; k >= 1; --k) e[k] += e[k - 1] * knots[i + j];
        for (int power = 1; power <= 3; ++power) {
            const int k = std::min(power, degree);
            double binomial = 1.0;
            for (int j = 1; j <= k; ++j) binomial = binomial * (degree - k + j) / j;
            points.push_back(e[k] / binomial);
        }
    }
    return Build(3, degree, knots, points);
}

void Polynomial(int degree, double t, double* p) {
    for (int power = 1; power <= 3; ++power) p[power - 1] = std::pow(t, std::min(power, degree));
}

// Largest distance from b to a at the same parameters over b's domain, both sides of each sample.
double MaxDistanceOver(KAM_NurbsCurveBase& a, KAM_NurbsCurveBase& b, int samples, double shift = 0.0) {
    const KAM_Interval domain = b.Domain();
    double worst = 0;
    for (int i = 0; i <= samples; ++i) {
        const double t = domain.ParameterAt(double(i) / samples);
        for (int side : {0, 1}) {
            // The ends of b are compared from inside b.
            const int s = i == 0 ? 1 : (i == samples ? 0 : side);
            double p[3], q[3];
            if (!a.Evaluate(t - shift, p, 0, s) || !b.Evaluate(t, q, 0, s)) return 1e300;
            worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
        }
    }
    return worst;
}

TEST(NurbsCurveBaseTrim, TrimKeepsTheCurveWhereItWas) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int variant = 0; variant < 8; ++variant) {
            const bool rational = variant % 2 == 1, clamped = variant % 4 < 2;
            SCOPED_TRACE(testing::Message() << "degree " << degree << " variant " << variant);
            auto curve = kam_test::RandomEngineCurve(rng, degree, degree + 5, rational, clamped, degree);
            const KAM_Interval domain = curve->Domain();
            // Random ends, an end on an interior knot, and one end left at the domain end.
            double a = domain.ParameterAt(fraction(rng) * 0.4), b = domain.ParameterAt(0.6 + fraction(rng) * 0.4);
            if (variant == 2 && curve->Knots().Knot(degree) < b) a = curve->Knots().Knot(degree);
            if (variant == 5) b = domain.t1;
            KAM_NurbsCurveBase trimmed(*curve);
            ASSERT_TRUE(trimmed.Trim(KAM_Interval(b, a), 0.0));
            ASSERT_TRUE(trimmed.IsValid());
            EXPECT_EQ(trimmed.Domain(), KAM_Interval(a, b));
            EXPECT_LE(MaxDistanceOver(*curve, trimmed, 150), kShapeTolerance);
            EXPECT_TRUE(a == domain.t0 || trimmed.Knots().IsClamped(0));
            EXPECT_TRUE(b == domain.t1 || trimmed.Knots().IsClamped(1));
        }
    }
}

TEST(NurbsCurveBaseTrim, TrimRefusalsAndSnapping) {
    // Clamped cubic on [0, 3] with simple knots at 1 and 2.
    const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 3, 3};
    auto curve = PolynomialCurve(3, knots);
    const double nearKnot = 1.0 + 0.5 * KAM_PARAMETER_TOLERANCE;
    struct Case {
        const char* name;
        KAM_Interval interval;
        double tolerance;
        bool ok;
        KAM_Interval domain;
    };
    const Case cases[] = {
        {"whole domain", {0, 3}, -1, true, {0, 3}},
        {"reversed whole domain", {3, 0}, -1, true, {0, 3}},
        {"end near a knot snaps onto it", {nearKnot, 2.5}, -1, true, {1, 2.5}},
        {"no snapping with zero tolerance", {nearKnot, 2.5}, 0, true, {nearKnot, 2.5}},
        {"a little beyond the domain start", {-1e-9, 2.0}, -1, true, {0, 2}},
        {"shorter than the tolerance", {1.5, 1.5 + 1e-3}, 0.01, false, {0, 3}},
        {"outside the domain", {-1, 2}, -1, false, {0, 3}},
        {"empty", {1, 1}, -1, false, {0, 3}},
        {"unset end", {KAM_UNSET_VALUE, 2}, -1, false, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurveBase trimmed(*curve);
        EXPECT_EQ(trimmed.Trim(c.interval, c.tolerance), c.ok);
        EXPECT_EQ(trimmed.Domain(), c.domain);
        // Against the closed form: evaluation snaps parameters this close to a knot.
        for (int i = 0; c.ok && i <= 50; ++i) {
            const double t = trimmed.Domain().ParameterAt(i / 50.0);
            double p[3], q[3];
            ASSERT_TRUE(trimmed.Evaluate(t, p, 0, 0));
            Polynomial(3, t, q);
            EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, kShapeTolerance) << t;
        }
    }
    KAM_NurbsCurveBase whole(*curve);
    ASSERT_TRUE(whole.Trim(KAM_Interval(0, 3), -1));
    EXPECT_TRUE(whole.IsEqual(*curve, 0.0));
}

TEST(NurbsCurveBaseTrim, SplitPartsReproduceTheCurve) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> fraction(0.1, 0.9);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int variant = 0; variant < 6; ++variant) {
            const bool rational = variant % 2 == 1;
            SCOPED_TRACE(testing::Message() << "degree " << degree << " variant " << variant);
            auto curve = kam_test::RandomEngineCurve(rng, degree, degree + 5, rational, variant < 4, degree + 1);
            const KAM_Interval domain = curve->Domain();
            double t = domain.ParameterAt(fraction(rng));
            // An interior knot, whatever its multiplicity.
            if (variant >= 2) t = curve->Knots().Knot(degree + (variant % 3));
            if (!(t > domain.t0 && t < domain.t1)) continue;
            KAM_NurbsCurveBase left(3, 1, 2, false), right(3, 1, 2, false);
            ASSERT_TRUE(KAM_NurbsCurveBase::Split(*curve, t, left, right, -1));
            ASSERT_TRUE(left.IsValid());
            ASSERT_TRUE(right.IsValid());
            EXPECT_EQ(left.IsRational(), rational);
            EXPECT_EQ(left.Domain(), KAM_Interval(domain.t0, t));
            EXPECT_EQ(right.Domain(), KAM_Interval(t, domain.t1));
            EXPECT_LE(MaxDistanceOver(*curve, left, 120), kShapeTolerance);
            EXPECT_LE(MaxDistanceOver(*curve, right, 120), kShapeTolerance);
            // The source may also receive one of the parts.
            KAM_NurbsCurveBase self(*curve), other(3, 1, 2, false);
            ASSERT_TRUE(KAM_NurbsCurveBase::Split(self, t, other, self, -1));
            EXPECT_TRUE(self.IsEqual(right, 0.0));
        }
    }
}

TEST(NurbsCurveBaseTrim, SplitAtFullKnotCopiesControlPoints) {
    // Quadratic with a double knot at 1: the two parts are runs of the existing control points.
    const std::vector<double> knots = {0, 0, 1, 1, 2, 2};
    const std::vector<double> points = {0, 0, 1, 0, 2, 1, 3, 3, 4, 2};
    auto curve = Build(2, 2, knots, points);
    KAM_NurbsCurveBase left(2, 1, 2, false), right(2, 1, 2, false);
    ASSERT_TRUE(KAM_NurbsCurveBase::Split(*curve, 1.0 + 1e-9, left, right, -1));
    ASSERT_EQ(left.Count(), 3);
    ASSERT_EQ(right.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        double p[2], q[2];
        ASSERT_TRUE(left.GetCV(i, p));
        ASSERT_TRUE(right.GetCV(i, q));
        EXPECT_EQ(p[0], points[2 * i]);
        EXPECT_EQ(p[1], points[2 * i + 1]);
        EXPECT_EQ(q[0], points[4 + 2 * i]);
        EXPECT_EQ(q[1], points[5 + 2 * i]);
    }
    // A parameter that snaps onto a domain end leaves one part empty.
    EXPECT_FALSE(KAM_NurbsCurveBase::Split(*curve, 2.0 - 1e-9, left, right, -1));
    EXPECT_FALSE(KAM_NurbsCurveBase::Split(*curve, 0.0, left, right, -1));
    KAM_NurbsCurveBase space(3, 1, 2, false);
    EXPECT_FALSE(KAM_NurbsCurveBase::Split(*curve, 0.5, left, space, -1));
}

TEST(NurbsCurveBaseTrim, ExtendContinuesTheEndPolynomials) {
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {"single cubic span", 3, {0, 0, 0, 1, 1, 1}},
        {"clamped quartic, three spans", 4, {0, 0, 0, 0, 0.5, 1.5, 2, 2, 2, 2}},
        {"unclamped cubic", 3, {-0.6, -0.3, 0, 0.4, 1, 1.5, 1.9, 2.2}},
        {"line", 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = PolynomialCurve(c.degree, c.knots);
        const KAM_Interval domain = curve->Domain();
        const KAM_Interval wider(domain.t0 - 0.75, domain.t1 + 1.25);
        ASSERT_TRUE(curve->Extend(wider));
        ASSERT_TRUE(curve->IsValid());
        EXPECT_EQ(curve->Domain(), wider);
        for (int i = 0; i <= 60; ++i) {
            const double t = wider.ParameterAt(i / 60.0);
            double p[3], q[3];
            ASSERT_TRUE(curve->Evaluate(t, p, 0, 0));
            Polynomial(c.degree, t, q);
            EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, 1e-10) << t;
        }
    }
    auto curve = PolynomialCurve(3, {0, 0, 0, 1, 1, 1});
    EXPECT_FALSE(curve->Extend(KAM_Interval(0.2, 2)));  // does not hold the domain
    EXPECT_TRUE(curve->Extend(KAM_Interval(1, 0)));
    EXPECT_EQ(curve->Count(), 4);
    // A closed curve cannot be extended.
    auto closed = Build(2, 2, {0, 0, 1, 2, 2}, {0, 0, 1, 0, 1, 1, 0, 0});
    EXPECT_FALSE(closed->Extend(KAM_Interval(-1, 3)));
}

TEST(NurbsCurveBaseTrim, ExtendThatOverflowsChangesNothing) {
    struct Case {
        const char* name;
        KAM_Interval range;
    };
    // A cubic continued to 1e300 reaches 1e900; to 1e100 it stays finite.
    const Case cases[] = {{"both ends", KAM_Interval(-1e300, 1e300)},
                          {"start only", KAM_Interval(-1e300, 1)},
                          {"end only", KAM_Interval(0, 1e300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = PolynomialCurve(3, {0, 0, 0, 1, 1, 1});
        const KAM_NurbsCurveBase before(*curve);
        EXPECT_FALSE(curve->Extend(c.range));
        ASSERT_EQ(curve->Count(), before.Count());
        EXPECT_TRUE(curve->Knots().Compare(before.Knots()));
        for (int i = 0; i < curve->Count() * curve->Stride(); ++i) EXPECT_EQ(curve->Values()[i], before.Values()[i]);
    }
    auto curve = PolynomialCurve(3, {0, 0, 0, 1, 1, 1});
    ASSERT_TRUE(curve->Extend(KAM_Interval(-1e100, 1e100)));
    double p[3];
    ASSERT_TRUE(curve->Evaluate(1e100, p, 0, 0));
    for (double x : p) EXPECT_TRUE(std::isfinite(x));
}

// A closed cubic around the unit square's corners, periodic with continuity 2.
std::unique_ptr<KAM_NurbsCurveBase> PeriodicCubic() {
    return Build(2, 3, {-2, -1, 0, 1, 2, 3, 4, 5, 6}, {0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 2, 0, 2, 2});
}

// Points of the seamed curve against the original at t and at t + period when below its domain.
double SeamDistance(KAM_NurbsCurveBase& original, KAM_NurbsCurveBase& moved) {
    const KAM_Interval a = original.Domain(), b = moved.Domain();
    const double period = a.Length();
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        double t = b.ParameterAt(i / 200.0);
        double p[2], q[2];
        if (!moved.Evaluate(t, q, 0, 1)) return 1e300;
        while (t > a.t1) t -= period;
        while (t < a.t0) t += period;
        if (!original.Evaluate(t, p, 0, 1)) return 1e300;
        worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1]));
    }
    return worst;
}

TEST(NurbsCurveBaseTrim, RotateSeamKeepsTheClosedCurve) {
    auto periodic = PeriodicCubic();
    ASSERT_EQ(periodic->PeriodicContinuity(), 2);
    for (int shift : {1, 2, 3, -1, 4, 9}) {
        SCOPED_TRACE(shift);
        KAM_NurbsCurveBase moved(*periodic);
        ASSERT_TRUE(moved.RotateSeam(shift));
        const int s = ((shift % 4) + 4) % 4;
        EXPECT_EQ(moved.Domain().t0, periodic->Knots().Knot(s + 2));
        EXPECT_EQ(moved.Domain().Length(), periodic->Domain().Length());
        EXPECT_EQ(moved.PeriodicContinuity(), 2);
        EXPECT_LE(SeamDistance(*periodic, moved), kShapeTolerance);
    }
    // A clamped closed quadratic: the new seam at a simple knot is smooth, the old seam a C0 knot.
    auto clamped = Build(2, 2, {0, 0, 1, 2, 3, 3}, {0, 0, 2, 0, 2, 2, 0, 2, 0, 0});
    ASSERT_TRUE(clamped->IsClosed(0.0));
    KAM_NurbsCurveBase moved(*clamped);
    ASSERT_TRUE(moved.RotateSeam(1));
    EXPECT_EQ(moved.Domain(), KAM_Interval(1, 4));
    EXPECT_EQ(moved.PeriodicContinuity(), 1);
    EXPECT_EQ(moved.KnotMultiplicityAt(3), 2);
    EXPECT_LE(SeamDistance(*clamped, moved), kShapeTolerance);
    // Open curves have no seam to move.
    auto open = Build(2, 2, {0, 0, 1, 2, 2}, {0, 0, 1, 0, 1, 1, 3, 3});
    EXPECT_FALSE(open->RotateSeam(1));
}

// A quadratic over [0, 5] whose double knots are: 1 a kink, 2 a joint that keeps the direction
// but not the speed, 3 a smooth joint, 4 a cusp where the tangent turns back.
std::unique_ptr<KAM_NurbsCurveBase> JointsCurve() {
    const std::vector<double> knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    const std::vector<double> points = {0, 0,  1, 0,  // span [0, 1]
                                        2, 0,         // joint at 1
                                        2, 1,         // kink: the tangent turns by 90 degrees
                                        2, 2,         // joint at 2
                                        2, 4,         // same direction, twice the leg
                                        2, 6,         // joint at 3
                                        2, 8,         // same leg: C1
                                        2, 10,        // joint at 4
                                        2, 9,         // the tangent turns back
                                        3, 9};
    return Build(2, 2, knots, points);
}

TEST(NurbsCurveBaseTrim, DiscontinuitySearches) {
    auto curve = JointsCurve();
    struct Case {
        double t, next, previous;
    };
    const Case cases[] = {{0.5, 1, 0}, {1, 4, 0},   {1.5, 4, 1}, {2.5, 4, 1},
                          {4, 5, 1},   {4.5, 5, 4}, {-1, 5, 0},  {9, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(curve->NextDiscontinuity(c.t), c.next);
        EXPECT_EQ(curve->PreviousDiscontinuity(c.t), c.previous);
    }
    KAM_Array<double> kinks, breaks;
    ASSERT_TRUE(curve->GetKinkParameters(kinks, false));
    ASSERT_TRUE(curve->GetKinkParameters(breaks, true));
    ASSERT_EQ(kinks.GetCount(), 2);
    EXPECT_EQ(kinks[0], 1);
    EXPECT_EQ(kinks[1], 4);
    EXPECT_EQ(breaks.GetCount(), 4);
    // A jump (multiplicity above the degree) is a discontinuity too.
    auto jump = Build(1, 1, {0, 1, 1, 2}, {0, 1, 3, 4});
    EXPECT_EQ(jump->NextDiscontinuity(0.2), 1.0);
    KAM_NurbsCurveBase invalid(2, 2, 3, false);
    EXPECT_EQ(invalid.NextDiscontinuity(0.5), KAM_UNSET_VALUE);
}

// The searches up and down are one walk with a direction: reversing the curve (knots negated and
// mirrored) turns the next discontinuity above t into the previous one below -t.
TEST(NurbsCurveBaseTrim, DiscontinuitySearchesMirrorUnderReversal) {
    std::vector<std::unique_ptr<KAM_NurbsCurveBase>> curves;
    curves.push_back(JointsCurve());
    curves.push_back(Build(1, 1, {0, 1, 1, 2}, {0, 1, 3, 4}));
    for (const auto& curve : curves) {
        KAM_NurbsCurveBase reversed(*curve);
        ASSERT_TRUE(reversed.Reverse());
        const KAM_Interval domain = curve->Domain();
        // Every eighth of a unit across and beyond the domain, so knots are hit exactly, and the
        // neighbours of each.
        for (double t = domain.t0 - 1.0; t <= domain.t1 + 1.0; t += 0.125) {
            for (double u : {t, std::nextafter(t, -1e9), std::nextafter(t, 1e9)}) {
                SCOPED_TRACE(u);
                EXPECT_EQ(curve->NextDiscontinuity(u), -reversed.PreviousDiscontinuity(-u));
                EXPECT_EQ(curve->PreviousDiscontinuity(u), -reversed.NextDiscontinuity(-u));
            }
        }
    }
}

// Maps t through the piecewise-linear map given by corresponding old and new parameters.
double MapParameter(const KAM_Array<double>& from, const KAM_Array<double>& to, double t) {
    for (int i = 0; i + 1 < from.GetCount(); ++i)
        if (t <= from[i + 1] || i + 2 == from.GetCount())
            return to[i] + (t - from[i]) * (to[i + 1] - to[i]) / (from[i + 1] - from[i]);
    return t;
}

double MappedDistance(KAM_NurbsCurveBase& before, KAM_NurbsCurveBase& after, const KAM_Array<double>& from,
                      const KAM_Array<double>& to) {
    const KAM_Interval domain = before.Domain();
    double worst = 0;
    for (int i = 0; i <= 250; ++i) {
        const double t = domain.ParameterAt(i / 250.0);
        double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
        if (!before.Evaluate(t, p, 0, 0) || !after.Evaluate(MapParameter(from, to, t), q, 0, 0)) return 1e300;
        worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    return worst;
}

TEST(NurbsCurveBaseTrim, MatchSpeedAtKinksEvensOutTheSpeed) {
    auto curve = JointsCurve();
    KAM_NurbsCurveBase matched(*curve);
    KAM_Array<double> from, to;
    ASSERT_TRUE(KAM_NurbsCurveBase::MatchSpeedAtKinks(matched, &from, &to));
    ASSERT_GE(from.GetCount(), 3);
    EXPECT_EQ(from[0], 0);
    EXPECT_EQ(from[from.GetCount() - 1], 5);
    EXPECT_EQ(to[to.GetCount() - 1], matched.Domain().t1);
    EXPECT_LE(MappedDistance(*curve, matched, from, to), kShapeTolerance);
    // Every knot of full multiplicity now has the same speed on both sides.
    KAM_Array<double> breaks;
    ASSERT_TRUE(matched.GetKinkParameters(breaks, true));
    for (double t : breaks) {
        double below[4], above[4];
        ASSERT_TRUE(matched.Evaluate(t, below, 1, 0));
        ASSERT_TRUE(matched.Evaluate(t, above, 1, 1));
        EXPECT_NEAR(std::hypot(below[2], below[3]), std::hypot(above[2], above[3]), 1e-9) << t;
    }
    // A curve without kinks keeps its knots and reports the domain ends.
    auto smooth = PolynomialCurve(3, {0, 0, 0, 1, 2, 2, 2});
    KAM_NurbsCurveBase same(*smooth);
    ASSERT_TRUE(KAM_NurbsCurveBase::MatchSpeedAtKinks(same, &from, &to));
    EXPECT_TRUE(same.IsEqual(*smooth, 0.0));
    ASSERT_EQ(from.GetCount(), 2);
    EXPECT_EQ(to[1], 2);
    // A smooth seam refuses.
    auto periodic = PeriodicCubic();
    EXPECT_FALSE(KAM_NurbsCurveBase::MatchSpeedAtKinks(*periodic, &from, &to));
}

TEST(NurbsCurveBaseTrim, UnitSegmentLengths) {
    auto curve = JointsCurve();
    KAM_NurbsCurveBase scaled(*curve);
    KAM_Array<double> params, from, to;
    params.Append(1);
    params.Append(4);
    ASSERT_TRUE(KAM_NurbsCurveBase::SetUnitSegmentLengths(scaled, params, &from, &to));
    ASSERT_EQ(to.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(to[i], i, 1e-12);
    EXPECT_EQ(from[1], 1);
    EXPECT_EQ(from[2], 4);
    EXPECT_LE(MappedDistance(*curve, scaled, from, to), kShapeTolerance);
    // An unclamped start keeps its shape: the knots below the domain follow the first piece.
    auto unclamped = PolynomialCurve(3, {-0.6, -0.3, 0, 0.4, 1, 1.5, 1.9, 2.2});
    KAM_NurbsCurveBase unit(*unclamped);
    KAM_Array<double> none;
    ASSERT_TRUE(KAM_NurbsCurveBase::SetUnitSegmentLengths(unit, none, &from, &to));
    EXPECT_EQ(unit.Domain(), KAM_Interval(0, 1));
    EXPECT_LE(MappedDistance(*unclamped, unit, from, to), kShapeTolerance);
    // Values that are no knots, or out of order, refuse.
    KAM_Array<double> bad;
    bad.Append(1.5);
    EXPECT_FALSE(KAM_NurbsCurveBase::SetUnitSegmentLengths(scaled, bad, &from, &to));
    KAM_Array<double> disordered;
    disordered.Append(4);
    disordered.Append(1);
    KAM_NurbsCurveBase again(*curve);
    EXPECT_FALSE(KAM_NurbsCurveBase::SetUnitSegmentLengths(again, disordered, &from, &to));
}

TEST(NurbsCurveBaseTrim, SplitThenAppendReproducesTheCurve) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> fraction(0.15, 0.85);
    for (int degree = 1; degree <= 5; ++degree) {
        for (bool rational : {false, true}) {
            for (bool atStart : {false, true}) {
                SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? " rational" : "")
                                                << (atStart ? " prepended" : " appended"));
                auto curve = kam_test::RandomEngineCurve(rng, degree, degree + 4, rational, true,
                                                         degree - 1 > 0 ? degree - 1 : 1);
                const double t = curve->Domain().ParameterAt(fraction(rng));
                KAM_NurbsCurveBase left(3, 1, 2, false), right(3, 1, 2, false);
                ASSERT_TRUE(KAM_NurbsCurveBase::Split(*curve, t, left, right, 0.0));
                KAM_NurbsCurveBase& joined = atStart ? right : left;
                ASSERT_TRUE(joined.Append(atStart ? left : right, atStart, 1e-9));
                ASSERT_TRUE(joined.IsValid());
                EXPECT_EQ(joined.Domain(), curve->Domain());
                EXPECT_EQ(joined.KnotMultiplicityAt(t), degree);
                EXPECT_LE(MaxDistanceOver(*curve, joined, 200), kShapeTolerance);
            }
        }
    }
}

TEST(NurbsCurveBaseTrim, AppendJointsAndPreparation) {
    // Two clamped cubics of 5 and 6 control points meeting at (4, 0).
    std::vector<double> first, second;
    for (int i = 0; i < 5; ++i) first.insert(first.end(), {double(i), double(i % 2), 0.0});
    for (int i = 0; i < 6; ++i) second.insert(second.end(), {4.0 + i, -double(i % 3), 1.0 * i});
    auto a = Build(3, 3, {0, 0, 0, 1, 2, 2, 2}, first);
    auto b = Build(3, 3, {5, 5, 5, 6, 7, 8, 8, 8}, second);
    struct Case {
        const char* name;
        double gap, tolerance;
        int count, multiplicity;
    };
    const Case cases[] = {{"touching", 0.0, 1e-9, 10, 3}, {"gap", 0.5, 0.1, 11, 4}, {"gap merged", 0.5, -1, 10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurveBase other(*b);
        const double moved[3] = {4.0, c.gap, 0.0};
        ASSERT_TRUE(other.SetCV(0, moved));
        KAM_NurbsCurveBase joined(*a);
        ASSERT_TRUE(joined.Append(other, false, c.tolerance));
        EXPECT_EQ(joined.Count(), c.count);
        EXPECT_EQ(joined.KnotMultiplicityAt(2), c.multiplicity);
        EXPECT_EQ(joined.Domain(), KAM_Interval(0, 5));
        // Each piece keeps its shape away from the joint.
        EXPECT_LE(MaxDistanceOver(joined, *a, 100), kShapeTolerance);
        double p[3], q[3];
        ASSERT_TRUE(joined.Evaluate(4.0, p, 0, 0));
        ASSERT_TRUE(other.Evaluate(7.0, q, 0, 0));
        EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, kShapeTolerance);
    }
    // A quadratic appended to a cubic is raised first; its points stay.
    std::vector<double> quadratic = {4, 0, 0, 5, 2, 0, 6, 0, 1};
    auto c = Build(3, 2, {0, 0, 3, 3}, quadratic);
    KAM_NurbsCurveBase joined(*a);
    ASSERT_TRUE(joined.Append(*c, false, 1e-9));
    EXPECT_EQ(joined.Degree(), 3);
    for (int i = 0; i <= 20; ++i) {
        const double t = 3.0 * i / 20;
        double p[3], q[3];
        ASSERT_TRUE(joined.Evaluate(2.0 + t, p, 0, 1));
        ASSERT_TRUE(c->Evaluate(t, q, 0, 1));
        EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, kShapeTolerance) << t;
    }
    // Weights 2 at the joint are scaled to the weight 1 there; the points do not move.
    KAM_NurbsCurveBase weighted(*b);
    ASSERT_TRUE(weighted.SetRational(true));
    for (int i = 0; i < weighted.Count(); ++i) ASSERT_TRUE(weighted.SetWeight(i, 2.0));
    KAM_NurbsCurveBase mixed(*a);
    ASSERT_TRUE(mixed.Append(weighted, false, 1e-9));
    EXPECT_TRUE(mixed.IsRational());
    EXPECT_EQ(mixed.Weight(4), 1.0);
    EXPECT_EQ(mixed.Weight(9), 1.0);
    for (int i = 0; i < weighted.Count(); ++i) {
        double p[3], q[3];
        ASSERT_TRUE(mixed.GetCV(4 + i, p));
        ASSERT_TRUE(weighted.GetCV(i, q));
        EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 0.0, 1e-15);
    }
    // Closed curves are not joined.
    auto closed = Build(3, 2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0});
    KAM_NurbsCurveBase open(*a);
    EXPECT_FALSE(open.Append(*closed, false, -1));
}

// Joining a chain in one pass gives bit for bit what joining its members one at a time gives:
// mixed degrees and rational members (the growing curve raised on the way), unclamped ends, gaps
// below and above the tolerance, merging at any distance, and members that stop the chain.
TEST(NurbsCurveBaseTrim, AppendAllMatchesAppendingOneAtATime) {
    std::mt19937 rng(57);
    std::uniform_int_distribution<int> degree(1, 5), count(0, 3), pick(0, 9);
    std::uniform_real_distribution<double> jitter(-0.004, 0.004);
    int joinedSeveral = 0, raised = 0, stopped = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int members = 1 + trial % 7;
        std::vector<std::unique_ptr<KAM_NurbsCurveBase>> chain;
        for (int k = 0; k <= members; ++k) {
            const int d = trial % 3 == 0 ? degree(rng) : 1 + trial % 4;
            chain.push_back(kam_test::RandomEngineCurve(rng, d, d + 1 + count(rng), pick(rng) == 0, pick(rng) < 8, d));
            KAM_NurbsCurveBase& member = *chain.back();
            if (k > 0 && pick(rng) == 0) {
                // A closed member, or one that closes the chain: either stops it.
                double start[3];
                KAM_NurbsCurveBase from(pick(rng) < 5 ? member : *chain[0]);
                ASSERT_TRUE(from.Evaluate(from.Domain().t0, start, 0, 0));
                ASSERT_TRUE(member.SetCV(member.Count() - 1, start));
            }
            if (k == 0 || pick(rng) == 0) continue;
            // Most members start where the one before ends, some a little off.
            double end[3];
            KAM_NurbsCurveBase before(*chain[size_t(k - 1)]);
            ASSERT_TRUE(before.Evaluate(before.Domain().t1, end, 0, 0));
            for (double& x : end) x += pick(rng) < 3 ? jitter(rng) : 0.0;
            ASSERT_TRUE(chain.back()->SetCV(0, end));
        }
        const double tolerance = trial % 8 == 0 ? -1.0 : 0.002;
        KAM_NurbsCurveBase expected(*chain[0]);
        std::vector<double> expectedJoints;
        int used = 0;
        for (; used < members; ++used) {
            KAM_NurbsCurveBase trialCurve(expected);
            const double joint = expected.Domain().t1;
            if (!trialCurve.Append(*chain[size_t(used + 1)], false, tolerance)) break;
            expected = trialCurve;
            expectedJoints.push_back(joint);
        }
        std::vector<const KAM_NurbsCurveBase*> rest;
        for (int k = 1; k <= members; ++k) rest.push_back(chain[size_t(k)].get());
        KAM_NurbsCurveBase joined(*chain[0]);
        KAM_Array<double> joints;
        ASSERT_EQ(joined.AppendAll(rest.data(), members, tolerance, &joints), used) << trial;
        ASSERT_EQ(joined.Degree(), expected.Degree());
        ASSERT_EQ(joined.Count(), expected.Count());
        ASSERT_EQ(joined.IsRational(), expected.IsRational());
        for (int i = 0; i < expected.Knots().KnotCount(); ++i)
            ASSERT_EQ(joined.Knots().Knots()[i], expected.Knots().Knots()[i]) << trial;
        for (int i = 0; i < expected.Count() * expected.Stride(); ++i)
            ASSERT_EQ(joined.Values()[i], expected.Values()[i]) << trial;
        ASSERT_EQ(joints.GetCount(), int(expectedJoints.size()));
        for (int i = 0; i < joints.GetCount(); ++i) EXPECT_EQ(joints[i], expectedJoints[size_t(i)]);
        joinedSeveral += used >= 2;
        raised += expected.Degree() != chain[0]->Degree() || expected.IsRational() != chain[0]->IsRational();
        stopped += used < members;
    }
    // The sweep reached the cases it is meant for.
    EXPECT_GT(joinedSeveral, 100);
    EXPECT_GT(raised, 20);
    EXPECT_GT(stopped, 20);
}

TEST(NurbsCurveBaseTrim, ChangeSeamMovesTheStart) {
    struct Case {
        const char* name;
        double t;
        bool toNearestKnot;
        double start;
    };
    const Case cases[] = {{"inside a span", 1.5, false, 1.5},
                          {"to the nearest knot", 1.4, true, 1.0},
                          {"near a knot", 2.05, false, 2.0},
                          {"domain start", 0.0, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto periodic = PeriodicCubic();
        KAM_NurbsCurveBase moved(*periodic);
        ASSERT_TRUE(moved.ChangeSeam(c.t, c.toNearestKnot, 0.1));
        EXPECT_EQ(moved.Domain().t0, c.start);
        EXPECT_EQ(moved.Domain().Length(), 4.0);
        EXPECT_GE(moved.PeriodicContinuity(), 0);
        EXPECT_LE(SeamDistance(*periodic, moved), kShapeTolerance);
    }
    // A clamped curve whose ends are 0.01 apart is not closed enough to move its seam.
    auto gap = Build(2, 2, {0, 0, 1, 2, 3, 3}, {0, 0, 2, 0, 2, 2, 0, 2, 0, 0.01});
    EXPECT_FALSE(gap->ChangeSeam(1.0, true, 0.1));
}

}  // namespace
