// Tests of KAM_KnotVector: span searches, validity, basis against the recursion and finite differences.
#include "kernel/nurbs/knot_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/nurbs/typed_archive.h"

#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;
constexpr int kOut = KAM_KnotVector::kOutside;

std::vector<double> KnotsOf(const KAM_KnotVector& kv) {
    std::vector<double> k;
    for (int i = 0; i < kv.KnotCount(); ++i) k.push_back(kv.Knot(i));
    return k;
}

TEST(KnotVector, EmptyVectorAnswersNothing) {
    KAM_KnotVector kv;
    EXPECT_EQ(kv.KnotCount(), 0);
    EXPECT_FALSE(kv.Domain().IsSet());
    EXPECT_FALSE(kv.IsValid(true));
    EXPECT_EQ(kv.FindSpanFromBelow(0.5), kOut);
    EXPECT_EQ(kv.FindSpanFromAbove(0.5), kOut);
    EXPECT_EQ(kv.Knot(0), U);
    EXPECT_EQ(kv.KnotPtr(0), nullptr);
    EXPECT_EQ(kv.SpanNumber(0.0), kOut);
    EXPECT_EQ(kv.KnotMultiplicity(0), kOut);
    EXPECT_EQ(kv.PeriodicContinuity(), KAM_KnotVector::kNotPeriodic);
    int span = -1;
    double table[4];
    EXPECT_FALSE(kv.EvaluateBasis(0.5, span, table, 0));
    EXPECT_TRUE(kv.IsPiecewiseBezier());
    EXPECT_TRUE(kv.SetKnots(nullptr, 0));  // an empty vector accepts only the empty list
    EXPECT_FALSE(kv.SetKnots(table, 1));
}

TEST(KnotVector, ClampedCubicQueries) {
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 2, 3, 3, 3});
    ASSERT_TRUE(kv.IsValid(false));
    EXPECT_EQ(kv.Count(), 6);
    EXPECT_EQ(kv.Domain(), KAM_Interval(0, 3));
    EXPECT_EQ(kv.SpanCount(), 3);
    EXPECT_EQ(kv.FindSpanFromBelow(1), 2);
    EXPECT_EQ(kv.FindSpanFromAbove(1), 4);
    EXPECT_EQ(kv.FindSpanFromBelow(0), kOut);
    EXPECT_EQ(kv.FindSpanFromAbove(3), kOut);
    EXPECT_EQ(kv.SpanNumber(0), 0);
    EXPECT_EQ(kv.SpanNumber(1), 1);
    EXPECT_EQ(kv.SpanNumber(3), 2);
    EXPECT_EQ(kv.SpanNumber(3.5), kOut);
    EXPECT_EQ(kv.SpanInterval(1), KAM_Interval(1, 2));
    EXPECT_EQ(kv.SpanInterval(3), KAM_Interval(3, 3));
    EXPECT_FALSE(kv.SpanInterval(4).IsSet());
    const double greville[] = {0, 1.0 / 3, 1, 2, 8.0 / 3, 3};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(kv.GrevilleAbscissa(i), greville[i]) << i;
    EXPECT_DOUBLE_EQ(kv.KnotForGrevilleAbscissa(1.5), 1.5);
    EXPECT_EQ(kv.KnotForGrevilleAbscissa(2), U);
    EXPECT_EQ(kv.PeriodicContinuity(), 0);
    EXPECT_TRUE(kv.IsClamped(-1));
    EXPECT_FALSE(kv.IsPeriodic());
    EXPECT_EQ(kv.KnotMultiplicity(0), 3);
    EXPECT_EQ(kv.KnotMultiplicity(4), 1);
    EXPECT_EQ(kv.MultiplicityAt(3), 3);
    EXPECT_EQ(kv.MultiplicityAt(1.5), 0);
    EXPECT_EQ(kv.NearestKnotIndex(1.4), 3);
    EXPECT_EQ(kv.NearestKnotIndex(1.5), 3);  // ties go to the lower index
    EXPECT_EQ(kv.NearestKnotIndex(2.9), 5);
    EXPECT_EQ(kv.NearestKnotIndex(0), kOut);
    EXPECT_TRUE(kv.IsSymmetric(0));
}

// The span searches against a linear scan, on random vectors with repeated knots, at every knot,
// between knots, beyond both ends and at NaN.
TEST(KnotVector, SpanSearchesMatchALinearScan) {
    std::mt19937 rng(2026);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int c = 0; c < 2000; ++c) {
        const int d = 1 + c % 4;
        const KAM_KnotVector kv = kam_test::RandomKnotVector(rng, d, d + 1 + c % 6, c % 3 == 0, d + 1);
        const std::vector<double> k = KnotsOf(kv);
        const int n = int(k.size());
        std::vector<double> ts = {k[0] - 1.0, k[n - 1] + 1.0, nan};
        for (int i = 0; i < n; ++i) {
            ts.push_back(k[i]);
            if (i + 1 < n) ts.push_back(0.5 * (k[i] + k[i + 1]));
        }
        for (double t : ts) {
            SCOPED_TRACE(testing::Message() << "case " << c << " t " << t);
            int below = kOut, above = kOut;
            if (k[0] < t && t <= k[n - 1])
                for (int i = 0; i < n; ++i)
                    if (k[i] < t) below = i;
            if (k[0] <= t && t < k[n - 1])
                for (int i = n - 1; i >= 0; --i)
                    if (k[i] > t) above = i;
            EXPECT_EQ(kv.FindSpanFromBelow(t), below);
            EXPECT_EQ(kv.FindSpanFromAbove(t), above);
            EXPECT_EQ(kv.FindSpanFrom(t, false), below);
            EXPECT_EQ(kv.FindSpanFrom(t, true), above);
        }
    }
}

TEST(KnotVector, SpanSearchesAgreeWithMultiplicity) {
    // Strictly inside the knot range, FindSpanFromAbove - FindSpanFromBelow - 1 is t's multiplicity.
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 1, 2, 2, 2, 3, 4, 4, 4});
    for (double t : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) {
        SCOPED_TRACE(t);
        const int m = kv.FindSpanFromAbove(t) - kv.FindSpanFromBelow(t) - 1;
        int count = 0;
        for (int i = 0; i < kv.KnotCount(); ++i) count += kv.Knot(i) == t;
        EXPECT_EQ(m, count);
        EXPECT_EQ(kv.MultiplicityAt(t), count);
    }
    // Every non-empty span owns its start: the middle of span i has number i.
    for (int i = 0; i < kv.SpanCount(); ++i) {
        const KAM_Interval s = kv.SpanInterval(i);
        EXPECT_EQ(kv.SpanNumber(s.Mid()), i);
        EXPECT_EQ(kv.SpanNumber(s.t0), i);
    }
}

TEST(KnotVector, RefusesBadKnotsAndKeepsTheOldOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
    };
    const Case cases[] = {
        {"one value too many", 3, {0, 0, 0, 1, 2, 3, 3, 3, 3}},
        {"decreasing", 3, {0, 0, 0, 2, 1, 3, 3, 3}},
        {"decreasing at degree 1", 1, {0, 2, 1, 3, 4, 5, 6, 7}},
        {"NaN inside", 3, {0, 0, 0, 1, nan, 3, 3, 3}},
        {"NaN at an end", 1, {nan, 1, 2, 3, 4, 5, 6, 7}},
        {"infinite end", 3, {0, 0, 0, 1, 2, 3, 3, inf}},
        {"unset knot", 3, {0, 0, 0, 1, 2, 3, 3, U}},
        {"start run above the degree", 3, {0, 0, 0, 0, 2, 3, 3, 3}},
        {"interior run above degree + 1", 2, {0, 0, 1, 1, 1, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv;
        kv.SetDegree(c.degree);
        kv.SetCount(c.degree == 3 ? 6 : (c.degree == 1 ? 8 : 8));
        ASSERT_TRUE(kv.Allocate());
        std::vector<double> good(kv.KnotCount());
        for (int i = 0; i < kv.KnotCount(); ++i) good[i] = i;
        for (int i = 0; i < c.degree; ++i) good[i] = 0, good[kv.KnotCount() - 1 - i] = 10;
        ASSERT_TRUE(kv.SetKnots(good.data(), int(good.size())));
        EXPECT_FALSE(kv.SetKnots(c.knots.data(), int(c.knots.size())));
        EXPECT_EQ(KnotsOf(kv), good);
    }
    KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 2, 3, 3, 3});
    EXPECT_FALSE(kv.SetKnot(3, 2.5));  // above its right neighbour
    EXPECT_FALSE(kv.SetKnot(4, nan));
    EXPECT_FALSE(kv.SetKnot(8, 3));
    EXPECT_TRUE(kv.SetKnot(4, 1.5));
    EXPECT_EQ(kv.Knot(4), 1.5);
}

TEST(KnotVector, ValidityNamesEachFault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        bool strict, relaxed;
    };
    const Case cases[] = {
        {"clamped cubic", 3, {0, 0, 0, 1, 2, 3, 3, 3}, true, true},
        {"empty first span", 3, {0, 0, 0, 0, 2, 3, 3, 3}, false, true},
        {"degree 1 out of order", 1, {0, 1, 0.5, 2}, false, false},
        {"NaN knot", 2, {0, 0, nan, 2, 2}, false, false},
        {"interior run of d + 2", 2, {0, 0, 1, 1, 1, 1, 3, 3}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv;
        kv.SetDegree(c.degree);
        kv.SetCount(int(c.knots.size()) - c.degree + 1);
        ASSERT_TRUE(kv.Allocate());
        // Written one by one so that the setters' own checks do not hide the faults.
        for (int i = 0; i < kv.KnotCount(); ++i) *kv.KnotPtr(i) = c.knots[i];
        EXPECT_EQ(kv.IsValid(false), c.strict);
        EXPECT_EQ(kv.IsValid(true), c.relaxed);
    }
}

TEST(KnotVector, AllocateRefusesUnusableSizes) {
    struct Case {
        int degree, count;
        bool ok;
    };
    const Case cases[] = {{0, 3, false}, {33, 40, false}, {3, 3, false}, {-1, 5, false}, {1, 2, true}, {32, 33, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.count);
        KAM_KnotVector kv(3, KAM_Interval(0, 1));
        kv.SetDegree(c.degree);
        kv.SetCount(c.count);
        EXPECT_EQ(kv.Allocate(), c.ok);
        EXPECT_EQ(kv.KnotCount(), c.ok ? c.degree + c.count - 1 : 0);
    }
    // A count raised past the storage does not let the accessors read beyond it.
    KAM_KnotVector kv(3, KAM_Interval(0, 1));
    kv.SetCount(100);
    EXPECT_EQ(kv.KnotCount(), 0);
    EXPECT_EQ(kv.Knot(50), U);
    EXPECT_FALSE(kv.IsValid(true));
}

TEST(KnotVector, UniformKnotsAndDomainMaps) {
    KAM_KnotVector kv(3, KAM_Interval(2, 5));
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{2, 2, 2, 5, 5, 5}));
    kv.SetCount(7);
    ASSERT_TRUE(kv.Allocate());
    ASSERT_TRUE(kv.SetUniformKnots(KAM_Interval(4, 0)));  // a falling interval is used rising
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 4, 4}));
    ASSERT_TRUE(kv.SetDomain(-1, 7));
    EXPECT_EQ(KnotsOf(kv), (std::vector<double>{-1, -1, -1, 1, 3, 5, 7, 7, 7}));
    EXPECT_FALSE(kv.SetDomain(3, 3));
    EXPECT_FALSE(kv.SetDomain(std::nan(""), 3));
    EXPECT_FALSE(kv.SetDomainInterval(KAM_Interval(U, 3)));
    EXPECT_TRUE(kv.SetDomainInterval(KAM_Interval(1, 0)));
    EXPECT_EQ(kv.Domain(), KAM_Interval(0, 1));
    EXPECT_EQ(kv.Knot(4), 0.5);
}

TEST(KnotVector, ReverseMirrorsTheBasis) {
    std::mt19937 rng(7);
    for (int d = 1; d <= 5; ++d) {
        KAM_KnotVector kv = kam_test::RandomKnotVector(rng, d, d + 4, d % 2 == 0, d);
        KAM_KnotVector reversed = kv;
        ASSERT_TRUE(reversed.Reverse());
        ASSERT_TRUE(reversed.IsValid(false));
        const KAM_Interval a = kv.Domain(), b = reversed.Domain();
        EXPECT_EQ(b, KAM_Interval(-a.t1, -a.t0));
        // Function i at t equals function c-1-i of the reversed vector at -t.
        const int w = d + 1;
        std::vector<double> t1(w * w), t2(w * w);
        for (double s : {0.13, 0.5, 0.77}) {
            const double t = a.ParameterAt(s);
            int span1 = 0, span2 = 0;
            ASSERT_TRUE(kv.EvaluateBasis(t, span1, t1.data(), 1));
            ASSERT_TRUE(reversed.EvaluateBasis(-t, span2, t2.data(), 0));
            for (int col = 0; col <= d; ++col) {
                const int i = span1 - d + col;
                const int mirrored = kv.Count() - 1 - i;
                const int col2 = mirrored - (span2 - d);
                ASSERT_GE(col2, 0);
                ASSERT_LE(col2, d);
                EXPECT_NEAR(t1[col], t2[col2], 1e-14);
            }
        }
        ASSERT_TRUE(reversed.Reverse());
        EXPECT_TRUE(reversed.Compare(kv));
    }
}

// Basis values of every degree and their derivatives against the textbook recursion; partition of
// unity and non-negativity hold at random parameters and on every knot from both sides.
TEST(KnotVector, BasisMatchesTheRecursion) {
    std::mt19937 rng(42);
    for (int d = 1; d <= 7; ++d) {
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << "degree " << d << " variant " << variant);
            KAM_KnotVector kv =
                kam_test::RandomKnotVector(rng, d, d + 3 + variant * 2, variant % 2 == 0, variant < 2 ? 1 : d);
            const std::vector<double> knots = KnotsOf(kv);
            const kam_test::FullKnots full = kam_test::Complete(d, knots);
            const KAM_Interval domain = kv.Domain();
            std::vector<double> params;
            std::uniform_real_distribution<double> s(0, 1);
            for (int i = 0; i < 20; ++i) params.push_back(domain.ParameterAt(s(rng)));
            for (int i = d - 1; i <= kv.Count() - 1; ++i) params.push_back(knots[i]);
            const int w = d + 1;
            std::vector<double> table(w * w);
            for (double t : params) {
                for (int side : {0, 1}) {
                    int span = -1;
                    ASSERT_TRUE(kv.EvaluateBasis(t, span, table.data(), side));
                    ASSERT_GE(span, d);
                    ASSERT_LE(span, kv.Count() - 1);
                    double sum = 0;
                    for (int col = 0; col <= d; ++col) {
                        EXPECT_GE(table[col], 0.0);
                        sum += table[col];
                        const double expected =
                            kam_test::Basis(full, span - d + col, d, t, side == 1, domain.t0, domain.t1);
                        EXPECT_NEAR(table[col], expected, 1e-13) << "t " << t << " side " << side;
                    }
                    EXPECT_NEAR(sum, 1.0, 1e-14);
                    // Lower degrees: row d - j, columns d - j .. d.
                    for (int j = 0; j < d; ++j)
                        for (int col = d - j; col <= d; ++col)
                            EXPECT_NEAR(table[(d - j) * w + col],
                                        kam_test::Basis(full, span - d + col, j, t, side == 1, domain.t0, domain.t1),
                                        1e-13);
                    KAM_KnotVector mutableKv = kv;
                    ASSERT_TRUE(mutableKv.EvaluateBasisDerivatives(d, span, table.data()));
                    double scale = 1.0;
                    for (int k = 1; k <= d; ++k) {
                        double derivativeSum = 0;
                        for (int col = 0; col <= d; ++col) {
                            const double expected = kam_test::BasisDerivative(full, span - d + col, d, k, t, side == 1,
                                                                              domain.t0, domain.t1);
                            scale = std::max(scale, std::fabs(expected));
                            EXPECT_NEAR(table[k * w + col], expected, 1e-11 * scale) << "order " << k;
                            derivativeSum += table[k * w + col];
                        }
                        EXPECT_NEAR(derivativeSum, 0.0, 1e-10 * scale);  // derivatives of a constant
                    }
                }
            }
        }
    }
}

TEST(KnotVector, BasisDerivativesMatchFiniteDifferences) {
    const KAM_KnotVector base = Knots(4, {0, 0, 0, 0, 0.7, 1.1, 2.5, 3, 3, 3, 3});
    const int d = 4, w = d + 1;
    std::vector<double> at(w * w), plus(w * w), minus(w * w);
    const double h = 1e-5;
    for (double t : {0.3, 0.9, 1.7, 2.8}) {
        KAM_KnotVector kv = base;
        int span = 0, sp = 0, sm = 0;
        ASSERT_TRUE(kv.EvaluateBasis(t, span, at.data(), 0));
        ASSERT_TRUE(kv.EvaluateBasis(t + h, sp, plus.data(), 0));
        ASSERT_TRUE(kv.EvaluateBasis(t - h, sm, minus.data(), 0));
        ASSERT_EQ(span, sp);
        ASSERT_EQ(span, sm);
        ASSERT_TRUE(kv.EvaluateBasisDerivatives(2, span, at.data()));
        for (int col = 0; col <= d; ++col) {
            EXPECT_NEAR(at[w + col], (plus[col] - minus[col]) / (2 * h), 1e-8);
            EXPECT_NEAR(at[2 * w + col], (plus[col] - 2 * at[col] + minus[col]) / (h * h), 1e-4);
        }
    }
    KAM_KnotVector kv = base;
    EXPECT_FALSE(kv.EvaluateBasisDerivatives(d + 1, 4, at.data()));
    EXPECT_FALSE(kv.EvaluateBasisDerivatives(1, d - 1, at.data()));
    EXPECT_FALSE(kv.EvaluateBasisDerivatives(1, kv.Count(), at.data()));
    EXPECT_FALSE(kv.EvaluateBasisDerivatives(1, 4, nullptr));
}

// The basis cache's room holds what the derivative recurrence needs at every degree, the largest
// included, and nothing beyond it; at degree 32 every derivative row sums to that of a constant.
TEST(KnotVector, ReserveBasisCacheCoversEveryDegree) {
    for (int d = 1; d <= KAM_KnotVector::kMaxDegree; ++d)
        EXPECT_TRUE(KAM_KnotVector::ReserveBasisCache(d * (d + 1) / 2));
    EXPECT_TRUE(KAM_KnotVector::ReserveBasisCache(0));
    EXPECT_FALSE(KAM_KnotVector::ReserveBasisCache(KAM_KnotVector::kBasisCacheCapacity + 1));
    EXPECT_FALSE(KAM_KnotVector::ReserveBasisCache(-1));
    const int d = KAM_KnotVector::kMaxDegree, w = d + 1;
    std::vector<double> knots;
    for (int i = 0; i < 2 * d; ++i) knots.push_back(i < d ? 0.0 : 1.0);
    KAM_KnotVector kv = Knots(d, knots);
    std::vector<double> table(w * w);
    int span = 0;
    ASSERT_TRUE(kv.EvaluateBasis(0.375, span, table.data(), 0));
    ASSERT_TRUE(kv.EvaluateBasisDerivatives(d, span, table.data()));
    double sum = 0, first = 0;
    for (int col = 0; col <= d; ++col) sum += table[col], first += table[w + col];
    EXPECT_NEAR(sum, 1.0, 1e-13);
    EXPECT_NEAR(first, 0.0, 1e-9);
    // Bernstein derivative of the first function: -d (1 - t)^(d - 1).
    EXPECT_NEAR(table[w], -d * std::pow(0.625, d - 1), 1e-12);
}

TEST(KnotVector, BasisAtAKinkGivesBothOneSidedLimits) {
    // Knot 1 has multiplicity 3 = degree: the basis jumps from one Bezier segment to the next.
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 1, 1, 2, 2, 2});
    const int w = 4;
    std::vector<double> below(w * w), above(w * w), nearBelow(w * w), nearAbove(w * w);
    int s0 = 0, s1 = 0, sb = 0, sa = 0;
    ASSERT_TRUE(kv.EvaluateBasis(1.0, s0, below.data(), 0));
    ASSERT_TRUE(kv.EvaluateBasis(1.0, s1, above.data(), 1));
    EXPECT_EQ(s0, 3);
    EXPECT_EQ(s1, 6);
    ASSERT_TRUE(kv.EvaluateBasis(1.0 - 1e-12, sb, nearBelow.data(), 0));
    ASSERT_TRUE(kv.EvaluateBasis(1.0 + 1e-12, sa, nearAbove.data(), 0));
    EXPECT_EQ(sb, s0);
    EXPECT_EQ(sa, s1);
    for (int col = 0; col <= 3; ++col) {
        EXPECT_NEAR(below[col], nearBelow[col], 1e-11);
        EXPECT_NEAR(above[col], nearAbove[col], 1e-11);
    }
    EXPECT_EQ(below[3], 1.0);  // control point 3 ends the lower segment
    EXPECT_EQ(above[0], 1.0);  // and starts the upper one
    // At the domain ends both sides take the inner span; outside the table is all zeros.
    int span = 0;
    ASSERT_TRUE(kv.EvaluateBasis(2.0, span, above.data(), 1));
    EXPECT_EQ(span, 6);
    ASSERT_TRUE(kv.EvaluateBasis(2.5, span, above.data(), 0));
    EXPECT_EQ(span, 0);
    for (double v : above) EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(kv.EvaluateBasis(std::nan(""), span, above.data(), 0));
}

TEST(KnotVector, PeriodicFormsAnswerTheirContinuity) {
    // Degree 3 on the domain [0, 4] with spans of 1: the periodic form of continuity p.
    const std::vector<std::vector<double>> forms = {
        {0, 0, 0, 1, 2, 3, 4, 4, 4},    // p = 0: clamped
        {-1, 0, 0, 1, 2, 3, 4, 4, 5},   // p = 1
        {-2, -1, 0, 1, 2, 3, 4, 5, 6},  // p = 2 = d - 1: uniform
    };
    for (int p = 0; p <= 2; ++p) {
        SCOPED_TRACE(p);
        const KAM_KnotVector kv = Knots(3, forms[p]);
        ASSERT_TRUE(kv.IsValid(false));
        EXPECT_EQ(kv.PeriodicContinuity(), p);
        EXPECT_EQ(kv.IsPeriodic(), p == 2);
    }
    // Spacings that do not wrap around.
    EXPECT_EQ(Knots(3, {-2, -1, 0, 1, 2, 3, 4, 5, 6.5}).PeriodicContinuity(), KAM_KnotVector::kNotPeriodic);
    EXPECT_FALSE(Knots(3, {-2, -1, 0, 1, 2, 3, 4, 5, 6.5}).IsPeriodic());
    EXPECT_EQ(Knots(1, {0, 0.5, 3}).PeriodicContinuity(), 0);
}

TEST(KnotVector, BezierStructure) {
    struct Case {
        const char* name;
        int degree;
        std::vector<double> knots;
        bool piecewise;
        std::vector<bool> spans;
    };
    const Case cases[] = {
        {"one cubic segment", 3, {0, 0, 0, 1, 1, 1}, true, {true}},
        {"two cubic segments", 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, true, {true, true}},
        {"simple interior knot", 3, {0, 0, 0, 1, 2, 2, 2}, false, {false, false}},
        {"unclamped start", 2, {-1, 0, 1, 1, 2, 2}, false, {false, true}},
        {"degree 1", 1, {0, 1, 3}, true, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_KnotVector kv = Knots(c.degree, c.knots);
        EXPECT_EQ(kv.IsPiecewiseBezier(), c.piecewise);
        for (size_t i = 0; i < c.spans.size(); ++i) EXPECT_EQ(kv.IsBezierSpan(int(i)), c.spans[i]) << i;
    }
}

TEST(KnotVector, CopiesAreIndependent) {
    KAM_KnotVector a = Knots(2, {0, 0, 1, 2, 2});
    KAM_KnotVector b(a);
    EXPECT_TRUE(b.Compare(a));
    ASSERT_TRUE(b.SetKnot(2, 1.5));
    EXPECT_EQ(a.Knot(2), 1.0);
    EXPECT_FALSE(b.Compare(a));
    EXPECT_TRUE(b.IsEqual(a, 0.5));
    EXPECT_FALSE(b.IsEqual(a, 0.4));
    a = KAM_KnotVector();
    EXPECT_EQ(a.KnotCount(), 0);
    b = a;
    EXPECT_EQ(b.KnotCount(), 0);
}

template <class T>
std::vector<T> VectorOf(const KAM_Array<T>& a) {
    return std::vector<T>(a.begin(), a.end());
}

TEST(KnotVector, KnotListsAndTheirConstructors) {
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 1, 2, 2, 2, 3, 4, 4, 4});
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    ASSERT_TRUE(kv.GetDistinctKnots(values, multiplicities));
    EXPECT_EQ(VectorOf(values), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(VectorOf(multiplicities), (std::vector<int>{3, 2, 3, 1, 3}));
    // Rebuilt from its runs, the vector is the same.
    const KAM_KnotVector rebuilt(3, values, multiplicities);
    EXPECT_TRUE(rebuilt.Compare(kv));
    KAM_Array<double> list;
    ASSERT_TRUE(kv.GetBreakpoints(list));
    EXPECT_EQ(VectorOf(list), (std::vector<double>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(kv.GetKnotsBelowContinuity(list, 1));  // continuity below 1: the kink at 2
    EXPECT_EQ(VectorOf(list), (std::vector<double>{2}));
    ASSERT_TRUE(kv.GetKnotsBelowContinuity(list, 2));
    EXPECT_EQ(VectorOf(list), (std::vector<double>{1, 2}));
    ASSERT_TRUE(kv.GetGrevilleAbscissae(list));
    ASSERT_EQ(list.GetCount(), kv.Count());
    for (int i = 0; i < kv.Count(); ++i) EXPECT_DOUBLE_EQ(list[i], kv.GrevilleAbscissa(i));
    ASSERT_TRUE(kv.GetKnots(list));
    EXPECT_EQ(VectorOf(list), KnotsOf(kv));
    KAM_KnotVector copy;
    EXPECT_FALSE(copy.GetKnots(list));
    EXPECT_EQ(list.GetCount(), 0);

    // Break points: clamped, or wrapped into the periodic form of continuity d - 1.
    const KAM_Array<double> breaks = List<double>({0, 1, 3, 4, 6});
    const KAM_KnotVector clamped(3, breaks, false);
    EXPECT_EQ(KnotsOf(clamped), (std::vector<double>{0, 0, 0, 1, 3, 4, 6, 6, 6}));
    const KAM_KnotVector periodic(3, breaks, true);
    ASSERT_TRUE(periodic.IsValid(false));
    EXPECT_EQ(periodic.PeriodicContinuity(), 2);
    EXPECT_TRUE(periodic.IsPeriodic());
    ASSERT_TRUE(periodic.GetBreakpoints(list));
    EXPECT_EQ(VectorOf(list), VectorOf(breaks));
    EXPECT_EQ(KAM_KnotVector(3, List<double>({1}), false).KnotCount(), 0);
    // Lists that do not fit leave an invalid vector behind, never one read past its lists.
    EXPECT_FALSE(KAM_KnotVector(2, List<double>({0, 1}), List<int>({2, 1, 2})).IsValid(true));
    EXPECT_EQ(KAM_KnotVector(2, List<double>({0, 1}), List<int>({2, -1})).KnotCount(), 0);
}

TEST(KnotVector, BinaryBodyRoundTrip) {
    const KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 2, 3, 3, 3});
    std::ostringstream bytes;
    KAM_BinaryWriter writer(bytes);
    EXPECT_EQ(kv.Write(writer), 72);
    std::istringstream in(bytes.str());
    KAM_BinaryReader reader(in);
    KAM_KnotVector read;
    EXPECT_EQ(read.Read(reader), 72);
    EXPECT_TRUE(read.Compare(kv));
    EXPECT_EQ(read.Count(), 6);

    // As an element: the registry makes the knot vector back from its class id.
    std::ostringstream element;
    KAM_BinaryWriter elementWriter(element);
    ASSERT_GT(kv.WriteElement(elementWriter), 72);
    std::istringstream elementIn(element.str());
    KAM_BinaryReader elementReader(elementIn);
    KAM_KnotVector_ptr back;
    ASSERT_GT(elementReader.ReadElement(back), 0);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Compare(kv));

    KAM_KnotVector empty;
    std::ostringstream none;
    KAM_BinaryWriter noneWriter(none);
    EXPECT_EQ(empty.Write(noneWriter), KAM_KnotVector::kNotStrictlyValid);
}

TEST(KnotVector, BinaryBodyRefusals) {
    auto body = [](int degree, int count, int knots) {
        std::ostringstream bytes;
        KAM_BinaryWriter w(bytes);
        w.WriteInt(degree);
        w.WriteInt(count);
        for (int i = 0; i < knots; ++i) w.WriteDouble(i / 2);
        return bytes.str();
    };
    struct Case {
        const char* name;
        std::string bytes;
        int answer;
    };
    const Case cases[] = {
        {"degree 33", body(33, 40, 72), KAM_KnotVector::kUnusableSize},
        {"count not above the degree", body(3, 3, 5), KAM_KnotVector::kUnusableSize},
        {"degree 0", body(0, 3, 2), KAM_KnotVector::kUnusableSize},
        {"knots cut short", body(3, 6, 7), KAM_KnotVector::kKnotsFailed},
        {"a count the stream cannot hold", body(3, 2000000000, 2), KAM_KnotVector::kKnotsFailed},
        {"no count", body(3, 0, 0).substr(0, 4), KAM_KnotVector::kCountFailed},
        {"nothing", "", KAM_KnotVector::kDegreeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv = Knots(2, {0, 0, 1, 1});
        std::istringstream in(c.bytes);
        KAM_BinaryReader reader(in);
        EXPECT_EQ(kv.Read(reader), c.answer);
        EXPECT_EQ(KnotsOf(kv), (std::vector<double>{0, 0, 1, 1}));  // unchanged
    }
}

// An archive over a list of values, failing after a given number of operations.
class ListArchive : public KAM_TypedArchive {
public:
    std::vector<double> values;
    size_t next = 0;
    int failAfter = 1000;
    bool WriteBool(bool v) override { return Put(v); }
    bool ReadBool(bool& v) override {
        double x;
        if (!Get(x)) return false;
        v = x != 0;
        return true;
    }
    bool WriteInt(const int& v) override { return Put(v); }
    bool ReadInt(int& v) override {
        double x;
        if (!Get(x)) return false;
        v = int(x);
        return true;
    }
    bool WriteDoubles(int n, const double* v) override {
        for (int i = 0; i < n; ++i)
            if (!Put(v[i])) return false;
        return true;
    }
    bool ReadDoubles(int n, double* v) override {
        for (int i = 0; i < n; ++i)
            if (!Get(v[i])) return false;
        return true;
    }

private:
    bool Put(double x) {
        if (failAfter-- <= 0) return false;
        values.push_back(x);
        return true;
    }
    bool Get(double& x) {
        if (failAfter-- <= 0 || next >= values.size()) return false;
        x = values[next++];
        return true;
    }
};

TEST(KnotVector, TypedArchiveRoundTrip) {
    const KAM_KnotVector kv = Knots(2, {0, 0, 0.5, 1, 1});
    ListArchive archive;
    ASSERT_TRUE(kv.WriteArchive(archive));
    EXPECT_EQ(archive.values, (std::vector<double>{2, 5, 0, 0, 0.5, 1, 1}));  // degree, knot count, knots
    KAM_KnotVector read;
    ASSERT_TRUE(read.ReadArchive(archive));
    EXPECT_TRUE(read.Compare(kv));
    EXPECT_EQ(read.Count(), 4);

    ListArchive failing;
    failing.failAfter = 2;
    EXPECT_FALSE(kv.WriteArchive(failing));
    ListArchive bad;
    bad.values = {3, 3};  // degree 3 with 3 knots: no control point count fits
    KAM_KnotVector untouched = kv;
    EXPECT_TRUE(untouched.ReadArchive(bad));  // nothing read, the vector still valid
    EXPECT_TRUE(untouched.Compare(kv));
    ListArchive negative;
    negative.values = {2, double(INT32_MIN)};  // a count whose control point count would overflow
    EXPECT_TRUE(untouched.ReadArchive(negative));
    EXPECT_TRUE(untouched.Compare(kv));
}

TEST(KnotVector, ArchiveCountBeyondItsKnotsAllocatesNothingLarge) {
    // Degree 1 and a count near INT_MAX, backed by three knots: read as asked, that is 17 GB.
    ListArchive archive;
    archive.values = {1, 2147483615, 0, 0.5, 1};
    KAM_KnotVector kv = Knots(2, {0, 0, 0.5, 1, 1});
    const KAM_KnotVector before = kv;
    EXPECT_FALSE(kv.ReadArchive(archive));
    EXPECT_TRUE(kv.Compare(before));  // a failed read keeps the old knots

    // A count that the archive does back reads across several chunks.
    constexpr int kKnots = 20001;
    ListArchive big;
    big.failAfter = 1 << 30;
    big.values = {1, double(kKnots)};
    for (int i = 0; i < kKnots; ++i) big.values.push_back(i);
    KAM_KnotVector read;
    ASSERT_TRUE(read.ReadArchive(big));
    ASSERT_EQ(read.KnotCount(), kKnots);
    EXPECT_EQ(read.Knot(kKnots - 1), kKnots - 1.0);
    EXPECT_EQ(read.Knot(12345), 12345.0);
}

TEST(KnotVector, DomainsWhoseSpansCannotBeInvertedAreRefused) {
    struct Case {
        const char* name;
        double t0, t1;
        bool ok;
    };
    const Case cases[] = {{"ordinary", -2, 3, true},
                          {"short but invertible", 0, 1e-90, true},
                          {"its cube overflows", 0, 1e-300, false},
                          {"denormal", 0, 5e-324, false},
                          {"extent overflows", -1.7e308, 1.7e308, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 2, 2, 2});
        const KAM_KnotVector before = kv;
        EXPECT_EQ(kv.SetDomain(c.t0, c.t1), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(kv.Compare(before));
        }
        EXPECT_TRUE(kv.IsValid(false));
        // The same domain from the start: refused spans give an invalid vector.
        const KAM_KnotVector fresh(3, KAM_Interval(c.t0, c.t1));
        EXPECT_EQ(fresh.IsValid(false), c.ok);
        const double knots[] = {c.t0, c.t0, c.t0, c.t1, c.t1, c.t1};
        KAM_KnotVector set = Knots(3, {0, 0, 0, 1, 1, 1});
        EXPECT_EQ(set.SetKnots(knots, 6), c.ok);
    }
}

}  // namespace
