// Tests of KAM_NurbsCurveBase evaluation against the oracle and finite differences; edits and copies.
#include "kernel/nurbs/nurbs_curve_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/matrix3x3.h"
#include "kernel/base/xform.h"
#include "tests/kernel/nurbs/basis_oracle.h"
#include "tests/support/case_runner.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double U = KAM_UNSET_VALUE;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CurveData {
    int dimension = 3;
    int degree = 3;
    std::vector<double> knots;
    std::vector<double> points;   // Euclidean, dimension each
    std::vector<double> weights;  // empty: not rational
    int Count() const { return int(points.size()) / dimension; }
};

std::unique_ptr<KAM_NurbsCurveBase> Build(const CurveData& d) {
    const bool rational = !d.weights.empty();
    auto c = std::make_unique<KAM_NurbsCurveBase>(d.dimension, d.degree, d.Count(), rational);
    EXPECT_TRUE(c->Knots().SetKnots(d.knots.data(), int(d.knots.size())));
    for (int i = 0; i < d.Count(); ++i) {
        EXPECT_TRUE(c->SetCV(i, &d.points[i * d.dimension]));
        if (rational) {
            EXPECT_TRUE(c->SetWeight(i, d.weights[i]));
        }
    }
    EXPECT_TRUE(c->IsValid());
    return c;
}

CurveData RandomCurve(std::mt19937& rng, int dimension, int degree, int count, bool rational, bool clamped,
                      int maxRun) {
    CurveData d;
    d.dimension = dimension;
    d.degree = degree;
    for (;;) {
        d.knots = kam_test::RandomKnots(rng, degree, count, clamped, maxRun);
        KAM_KnotVector kv;
        kv.SetDegree(degree);
        kv.SetCount(count);
        EXPECT_TRUE(kv.Allocate());
        if (kv.SetKnots(d.knots.data(), int(d.knots.size())) && kv.IsValid(false)) break;
    }
    std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.3, 3);
    for (int i = 0; i < count * dimension; ++i) d.points.push_back(coordinate(rng));
    if (rational)
        for (int i = 0; i < count; ++i) d.weights.push_back(weight(rng));
    return d;
}

// Euclidean point and derivatives up to order 2 from the oracle's homogeneous sums.
std::vector<std::vector<double>> OracleCurve(const CurveData& d, double t, int n, bool fromAbove) {
    const bool rational = !d.weights.empty();
    const int stride = d.dimension + (rational ? 1 : 0);
    std::vector<double> values;
    for (int i = 0; i < d.Count(); ++i) {
        const double w = rational ? d.weights[i] : 1.0;
        for (int x = 0; x < d.dimension; ++x) values.push_back(d.points[i * d.dimension + x] * w);
        if (rational) values.push_back(w);
    }
    auto h = kam_test::HomogeneousCurve(d.degree, d.knots, values, stride, t, n, fromAbove);
    if (!rational) return h;
    const int dim = d.dimension;
    std::vector<std::vector<double>> c(n + 1, std::vector<double>(dim));
    const double w = h[0][dim];
    for (int x = 0; x < dim; ++x) c[0][x] = h[0][x] / w;
    if (n >= 1)
        for (int x = 0; x < dim; ++x) c[1][x] = (h[1][x] - h[1][dim] * c[0][x]) / w;
    if (n >= 2)
        for (int x = 0; x < dim; ++x) c[2][x] = (h[2][x] - 2 * h[1][dim] * c[1][x] - h[2][dim] * c[0][x]) / w;
    return c;
}

std::vector<double> VectorOfWeights(const KAM_Array<double>& a) { return std::vector<double>(a.begin(), a.end()); }

double Norm(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

// Points and two derivatives on both evaluation paths (Bezier segments and the basis table) against
// the textbook sums, for every degree, rational or not, on random parameters and on every knot.
TEST(NurbsCurveBase, EvaluationMatchesTheOracle) {
    std::mt19937 rng(3);
    for (int degree = 1; degree <= 7; ++degree) {
        for (int variant = 0; variant < 6; ++variant) {
            const bool rational = variant % 2 == 1;
            const int maxRun = variant < 2 ? 1 : (variant < 4 ? degree : degree + 1);
            const int dimension = 1 + variant % 3;
            SCOPED_TRACE(testing::Message() << "degree " << degree << " variant " << variant);
            const CurveData data =
                RandomCurve(rng, dimension, degree, degree + 2 + variant, rational, variant != 5, maxRun);
            auto curve = Build(data);
            const KAM_Interval domain = curve->Domain();
            std::vector<double> params;
            std::uniform_real_distribution<double> s(0, 1);
            for (int i = 0; i < 15; ++i) params.push_back(domain.ParameterAt(s(rng)));
            for (int i = degree - 1; i <= data.Count() - 1; ++i) params.push_back(data.knots[i]);
            const int n = 2;
            std::vector<double> out((n + 1) * dimension);
            for (double t : params) {
                for (int side : {0, 1}) {
                    ASSERT_TRUE(curve->Evaluate(t, out.data(), n, side)) << t;
                    const auto expected = OracleCurve(data, t, n, side == 1);
                    for (int k = 0; k <= n; ++k) {
                        const double scale = std::max(1.0, Norm(expected[k]));
                        for (int x = 0; x < dimension; ++x)
                            EXPECT_NEAR(out[k * dimension + x], expected[k][x], 1e-11 * scale)
                                << "t " << t << " side " << side << " order " << k;
                    }
                }
            }
        }
    }
}

// Space cubics evaluate through their own body once the derivative nets are built. It must give
// the span, snapping and arithmetic of the general path (reached here by asking for a third
// derivative, whose first three vectors are the same sums) bit for bit, and the textbook values:
// thousands of parameters drawn at random and the same sorted, on every knot from both sides,
// within the tolerance of knots and ends, and beyond the ends. Knot lists long enough to be
// halved rather than counted are included, as are runs up to full multiplicity.
// The curves and parameters are drawn in order from the seed, then runs of parameters are checked
// on worker threads.
TEST(NurbsCurveBase, SpaceCubicBodyMatchesTheGeneralPathAndTheOracle) {
    std::mt19937 rng(29);
    struct Shape {
        int count;
        int maxRun;
        bool clamped;
    };
    const Shape shapes[] = {{4, 1, true}, {13, 1, true}, {13, 3, true}, {20, 2, false}, {40, 3, true}, {60, 1, false}};
    struct Drawn {
        CurveData data;
        std::unique_ptr<KAM_NurbsCurveBase> curve;
        std::vector<double> params;
    };
    std::vector<Drawn> drawn;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << "count " << shape.count << " run " << shape.maxRun);
        CurveData data = RandomCurve(rng, 3, 3, shape.count, false, shape.clamped, shape.maxRun);
        auto curve = Build(data);
        const KAM_Interval domain = curve->Domain();
        const double tol = curve->Tolerance();
        std::vector<double> params;
        std::uniform_real_distribution<double> s(0, 1), offset(-2, 2);
        for (int i = 0; i < 1500; ++i) params.push_back(domain.ParameterAt(s(rng)));
        std::vector<double> sorted = params;
        std::sort(sorted.begin(), sorted.end());
        params.insert(params.end(), sorted.begin(), sorted.end());
        for (int i = 2; i <= data.Count() - 1; ++i) {
            const double knot = data.knots[size_t(i)];
            params.push_back(knot);
            for (int k = 0; k < 4; ++k) {
                const double nudge = offset(rng);
                params.push_back(knot + nudge * tol);
            }
            params.push_back(std::nextafter(knot, HUGE_VAL));
            params.push_back(std::nextafter(knot, -HUGE_VAL));
        }
        params.push_back(domain.Min() - 2 * tol);
        params.push_back(domain.Max() + 2 * tol);
        params.push_back(domain.Min() - 0.5);
        params.push_back(kNaN);
        params.push_back(U);
        double general[12];
        ASSERT_TRUE(curve->Evaluate(domain.Mid(), general, 3, 0));  // builds the nets for the cubic body
        drawn.push_back({std::move(data), std::move(curve), std::move(params)});
    }
    // Runs of consecutive parameters of one curve (the sorted ones stay in order within a run).
    constexpr size_t kRun = 256;
    struct Run {
        size_t shape, begin, end;
        int mismatches = 0, oracleMisses = 0;
    };
    std::vector<Run> runs;
    for (size_t c = 0; c < drawn.size(); ++c)
        for (size_t b = 0; b < drawn[c].params.size(); b += kRun)
            runs.push_back({c, b, std::min(b + kRun, drawn[c].params.size())});
    kam_test::ForEachCase(int(runs.size()), [&](int r) {
        Run& run = runs[size_t(r)];
        const Drawn& d = drawn[run.shape];
        SCOPED_TRACE(testing::Message() << "count " << shapes[run.shape].count << " run " << shapes[run.shape].maxRun);
        KAM_NurbsCurveBase* curve = d.curve.get();
        double general[12], fast[9];
        for (size_t p = run.begin; p < run.end; ++p) {
            const double t = d.params[p];
            for (int side : {0, 1}) {
                // The oracle's values of each order do not depend on how many orders are asked for.
                std::vector<std::vector<double>> expected;
                for (int n = 0; n <= 2; ++n) {
                    const bool okGeneral = curve->Evaluate(t, general, 3, side);
                    const bool ok = curve->Evaluate(t, fast, n, side);
                    ASSERT_EQ(ok, okGeneral) << "t " << t << " side " << side;
                    if (!ok) continue;
                    for (int x = 0; x < 3 * (n + 1); ++x)
                        if (fast[x] != general[x]) ++run.mismatches;
                    double snapped = t;
                    (void)curve->LocateSpan(snapped, side);  // t was accepted, so it has a span
                    if (expected.empty()) expected = OracleCurve(d.data, snapped, 2, side == 1);
                    for (int k = 0; k <= n; ++k) {
                        const double scale = std::max(1.0, Norm(expected[size_t(k)]));
                        for (int x = 0; x < 3; ++x)
                            if (!(std::fabs(fast[3 * k + x] - expected[size_t(k)][size_t(x)]) <= 1e-11 * scale))
                                ++run.oracleMisses;
                    }
                }
            }
        }
    });
    for (size_t c = 0; c < drawn.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "count " << shapes[c].count << " run " << shapes[c].maxRun);
        int mismatches = 0, oracleMisses = 0;
        for (const Run& run : runs)
            if (run.shape == c) mismatches += run.mismatches, oracleMisses += run.oracleMisses;
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(oracleMisses, 0);
    }
}

// An edit between evaluations reaches the cubic body: it must not keep using the old nets.
TEST(NurbsCurveBase, SpaceCubicBodySeesEdits) {
    std::mt19937 rng(31);
    CurveData data = RandomCurve(rng, 3, 3, 9, false, true, 1);
    auto curve = Build(data);
    double before[9], after[9];
    ASSERT_TRUE(curve->Evaluate(0.4 * curve->Domain().Max() + 0.6 * curve->Domain().Min(), before, 2, 0));
    const double moved[3] = {5, -3, 7};
    ASSERT_TRUE(curve->SetCV(4, moved));
    data.points[12] = moved[0];
    data.points[13] = moved[1];
    data.points[14] = moved[2];
    const double t = 0.4 * curve->Domain().Max() + 0.6 * curve->Domain().Min();
    ASSERT_TRUE(curve->Evaluate(t, after, 2, 0));
    ASSERT_NE(std::vector<double>(before, before + 3), std::vector<double>(after, after + 3))
        << "t outside the support";
    const auto expected = OracleCurve(data, t, 2, false);
    for (int k = 0; k <= 2; ++k)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(after[3 * k + x], expected[size_t(k)][size_t(x)],
                        1e-10 * std::max(1.0, Norm(expected[size_t(k)])));
}

TEST(NurbsCurveBase, DerivativesMatchFiniteDifferences) {
    std::mt19937 rng(11);
    for (bool rational : {false, true}) {
        for (int degree : {2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? " rational" : ""));
            const CurveData data = RandomCurve(rng, 3, degree, degree + 4, rational, true, 1);
            auto curve = Build(data);
            const KAM_Interval domain = curve->Domain();
            const double h = 1e-5;
            double at[9], plus[9], minus[9];
            for (double s : {0.11, 0.37, 0.62, 0.9}) {
                const double t = domain.ParameterAt(s);
                ASSERT_TRUE(curve->Evaluate(t, at, 2, 0));
                ASSERT_TRUE(curve->Evaluate(t + h, plus, 2, 0));
                ASSERT_TRUE(curve->Evaluate(t - h, minus, 2, 0));
                for (int x = 0; x < 3; ++x) {
                    EXPECT_NEAR(at[3 + x], (plus[x] - minus[x]) / (2 * h), 1e-6 * (1 + std::fabs(at[3 + x])));
                    EXPECT_NEAR(at[6 + x], (plus[3 + x] - minus[3 + x]) / (2 * h), 1e-5 * (1 + std::fabs(at[6 + x])));
                }
            }
        }
    }
}

// The first derivative is the curve of degree p - 1 on the inner knots with the control points
// p (P[i+1] - P[i]) / (k[i+p] - k[i]).
TEST(NurbsCurveBase, FirstDerivativeIsTheDerivativeNetCurve) {
    std::mt19937 rng(5);
    for (int degree = 2; degree <= 7; ++degree) {
        for (int maxRun : {1, degree}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << " runs " << maxRun);
            const CurveData data = RandomCurve(rng, 2, degree, degree + 5, false, true, maxRun);
            auto curve = Build(data);
            CurveData derived;
            derived.dimension = 2;
            derived.degree = degree - 1;
            derived.knots.assign(data.knots.begin() + 1, data.knots.end() - 1);
            for (int i = 0; i + 1 < data.Count(); ++i)
                for (int x = 0; x < 2; ++x)
                    derived.points.push_back(degree * (data.points[(i + 1) * 2 + x] - data.points[i * 2 + x]) /
                                             (data.knots[i + degree] - data.knots[i]));
            auto derivative = Build(derived);
            const KAM_Interval domain = curve->Domain();
            for (int i = 0; i <= 40; ++i) {
                const double t = domain.ParameterAt(i / 40.0);
                double out[4], q[2];
                for (int side : {0, 1}) {
                    ASSERT_TRUE(curve->Evaluate(t, out, 1, side));
                    ASSERT_TRUE(derivative->Evaluate(t, q, 0, side));
                    EXPECT_NEAR(out[2], q[0], 1e-10 * (1 + std::fabs(q[0])));
                    EXPECT_NEAR(out[3], q[1], 1e-10 * (1 + std::fabs(q[1])));
                }
            }
        }
    }
}

// Quadratic rational circles: four quarter arcs (Bezier segments) and thirds
// (three arcs of 120 degrees), radius 2.5 about (1, -2).
TEST(NurbsCurveBase, RationalCircleIsRound) {
    const double r = 2.5, cx = 1, cy = -2;
    const double h = std::sqrt(0.5);
    CurveData quarters;
    quarters.dimension = 2;
    quarters.degree = 2;
    quarters.knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double corners[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (auto& p : corners) quarters.points.insert(quarters.points.end(), {cx + r * p[0], cy + r * p[1]});
    quarters.weights = {1, h, 1, h, 1, h, 1, h, 1};

    CurveData thirds;
    thirds.dimension = 2;
    thirds.degree = 2;
    thirds.knots = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i <= 6; ++i) {
        // Even points on the circle, odd points at the corners of the circumscribed triangle.
        const double a = i * KAM_PI / 3;
        const double m = (i % 2) ? 2.0 : 1.0;
        thirds.points.insert(thirds.points.end(), {cx + m * r * std::cos(a), cy + m * r * std::sin(a)});
        thirds.weights.push_back(i % 2 ? 0.5 : 1.0);
    }
    for (const CurveData* data : {&quarters, &thirds}) {
        auto curve = Build(*data);
        const KAM_Interval domain = curve->Domain();
        for (int i = 0; i <= 1000; ++i) {
            const double t = domain.ParameterAt(i / 1000.0);
            // The engine, and de Casteljau on the homogeneous points of the arc holding t.
            double segment[6], table[6];
            ASSERT_TRUE(curve->Evaluate(t, table, 2, i % 2));
            const int arc = std::min(int(t), int(data->knots.back()) - 1);
            ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateRationalBezierSegment(
                curve->Values() + 2 * arc * 3, 2, 2, KAM_Interval(arc, arc + 1), t, 2, segment, -1, nullptr, nullptr));
            for (const double* c : {segment, table}) {
                const double x = c[0] - cx, y = c[1] - cy;
                EXPECT_NEAR(std::hypot(x, y), r, 4e-15 * r);
                // The tangent is perpendicular to the radius and the curvature is 1/r.
                const double speed = std::hypot(c[2], c[3]);
                EXPECT_NEAR((x * c[2] + y * c[3]) / (r * speed), 0.0, 1e-14);
                const double curvature = (c[2] * c[5] - c[3] * c[4]) / (speed * speed * speed);
                EXPECT_NEAR(curvature, 1.0 / r, 1e-13);
            }
        }
        EXPECT_TRUE(curve->IsClosed(0.0));
    }
}

TEST(NurbsCurveBase, OneSidedLimitsAtKinksAndJumps) {
    // Degree 3 with a kink at 1 (multiplicity 3) and a jump at 2 (multiplicity 4).
    CurveData data;
    data.dimension = 2;
    data.degree = 3;
    data.knots = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
    data.points = {0, 0, 1, 1, 2, 1, 3, 0, 3, -1, 4, -3, 5, -3, 6, 0, 7, 1, 8, 1, 9, 2};
    auto curve = Build(data);
    const double tol = curve->Tolerance();
    for (double g : {1.0, 2.0}) {
        SCOPED_TRACE(g);
        double below[6], above[6], nearBelow[6], nearAbove[6], snapped[6];
        ASSERT_TRUE(curve->Evaluate(g, below, 2, 0));
        ASSERT_TRUE(curve->Evaluate(g, above, 2, 1));
        // Limits: evaluated a little inside each span, far outside the snapping tolerance.
        const double e = 1e-7;
        ASSERT_TRUE(curve->Evaluate(g - e * 10, nearBelow, 2, 0));
        ASSERT_TRUE(curve->Evaluate(g + e * 10, nearAbove, 2, 1));
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(below[i], nearBelow[i], 1e-4);
            EXPECT_NEAR(above[i], nearAbove[i], 1e-4);
        }
        // The tangents differ on the two sides.
        EXPECT_GT(std::fabs(below[2] - above[2]) + std::fabs(below[3] - above[3]), 1.0);
        // Within the tolerance of the knot the answer is the one at the knot.
        for (double offset : {-0.5 * tol, 0.5 * tol}) {
            for (int side : {0, 1}) {
                ASSERT_TRUE(curve->Evaluate(g + offset, snapped, 2, side));
                const double* expected = side == 1 ? above : below;
                for (int i = 0; i < 6; ++i) EXPECT_EQ(snapped[i], expected[i]);
            }
        }
    }
    double out[2];
    ASSERT_TRUE(curve->Evaluate(2.0, out, 0, 0));
    EXPECT_EQ(out[0], 5);  // the jump: end of the middle segment
    ASSERT_TRUE(curve->Evaluate(2.0, out, 0, 1));
    EXPECT_EQ(out[0], 6);  // start of the last segment
}

TEST(NurbsCurveBase, DerivativesAboveTheDegree) {
    // One Bezier segment and a curve with a simple knot; the segment also by de Casteljau alone.
    CurveData bezier;
    bezier.dimension = 1;
    bezier.degree = 2;
    bezier.knots = {0, 0, 1, 1};
    bezier.points = {1, 3, -2};
    CurveData spline = bezier;
    spline.knots = {0, 0, 0.5, 1, 1};
    spline.points = {1, 3, -2, 4};
    for (const CurveData* data : {&bezier, &spline}) {
        auto curve = Build(*data);
        double out[5];
        ASSERT_TRUE(curve->Evaluate(0.3, out, 4, 0));
        EXPECT_NE(out[2], 0.0);
        EXPECT_EQ(out[3], 0.0);
        EXPECT_EQ(out[4], 0.0);
        double direct[5];
        ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateBezierSegment(bezier.points.data(), 1, 2, KAM_Interval(0, 1), 0.3, 4,
                                                              direct, -1, nullptr));
        EXPECT_EQ(direct[3], 0.0);
        EXPECT_EQ(direct[4], 0.0);
        if (data == &bezier) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(direct[i], out[i], 1e-14);
        }
        // Rational with a non-unit weight: the higher derivatives follow from the quotient rule.
        CurveData rational = *data;
        rational.weights.assign(rational.points.size(), 1.0);
        rational.weights[1] = 2.0;
        auto r = Build(rational);
        ASSERT_TRUE(r->Evaluate(0.3, out, 4, 0));
        EXPECT_NE(out[3], 0.0);
        // Unit weights: the same curve as the polynomial one.
        rational.weights[1] = 1.0;
        auto unit = Build(rational);
        double a[4], b[4];
        ASSERT_TRUE(unit->Evaluate(0.7, a, 3, 0));
        ASSERT_TRUE(curve->Evaluate(0.7, b, 3, 0));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-13);
    }
}

TEST(NurbsCurveBase, RefusesBadEvaluations) {
    CurveData data;
    data.dimension = 2;
    data.degree = 2;
    data.knots = {0, 0, 1, 2, 2};
    data.points = {0, 0, 1, 2, 3, 1, 4, 0};
    auto curve = Build(data);
    const double tol = curve->Tolerance();
    struct Case {
        const char* name;
        double t;
        int n;
        bool ok;
    };
    const Case cases[] = {
        {"inside", 1.5, 2, true},
        {"within the tolerance below the start", -0.5 * tol, 1, true},
        {"within the tolerance above the end", 2 + 0.5 * tol, 1, true},
        {"below the start", -3 * tol, 0, false},
        {"above the end", 2.001, 0, false},
        {"NaN", kNaN, 0, false},
        {"unset", U, 0, false},
        {"negative order", 1.0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double out[6];
        EXPECT_EQ(curve->Evaluate(c.t, out, c.n, 0), c.ok);
    }
    double start[4], near[4];
    ASSERT_TRUE(curve->Evaluate(0, start, 1, 0));
    ASSERT_TRUE(curve->Evaluate(-0.5 * tol, near, 1, 0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(start[i], near[i]);
    double small[5];
    EXPECT_FALSE(curve->EvaluateInto(1.0, small, 5, 2, 0));
    EXPECT_TRUE(curve->EvaluateInto(1.0, small, 4, 1, 0));
    EXPECT_FALSE(curve->Evaluate(1.0, nullptr, 0, 0));

    // An engine without knots or control values evaluates nothing.
    KAM_NurbsCurveBase fresh(2, 2, 4, false);
    double out[2];
    EXPECT_FALSE(fresh.Evaluate(1.0, out, 0, 0));
    EXPECT_FALSE(fresh.IsValid());
}

TEST(NurbsCurveBase, StorageRefusesUnusableSizes) {
    struct Case {
        const char* name;
        int dimension, degree, count;
        bool ok;
    };
    const Case cases[] = {
        {"cubic", 3, 3, 4, true},           {"degree 0", 3, 0, 4, false},     {"degree above 32", 3, 33, 40, false},
        {"count = degree", 3, 3, 3, false}, {"no dimension", 0, 2, 4, false}, {"degree 32", 1, 32, 33, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurveBase curve(c.dimension, c.degree, c.count, true);
        EXPECT_EQ(curve.Knots().KnotCount(), c.ok ? c.degree + c.count - 1 : 0);
        if (!c.ok) continue;
        EXPECT_EQ(curve.Stride(), c.dimension + 1);
        EXPECT_GE(curve.Capacity(), c.count * curve.Stride());
        // Fresh cells are unset with weight 1.
        EXPECT_EQ(curve.Values()[0], U);
        EXPECT_EQ(curve.Weight(c.count - 1), 1.0);
    }
}

TEST(NurbsCurveBase, ControlPointAndWeightEdits) {
    CurveData data;
    data.dimension = 3;
    data.degree = 2;
    data.knots = {0, 0, 1, 1};
    data.points = {0, 0, 0, 1, 1, 0, 2, 0, 1};
    data.weights = {1, 2, 0.5};
    auto curve = Build(data);
    double p[3];
    // SetWeight keeps the Euclidean point; SetCV keeps the weight.
    ASSERT_TRUE(curve->GetCV(1, p));
    EXPECT_DOUBLE_EQ(p[0], 1);
    EXPECT_DOUBLE_EQ(p[1], 1);
    EXPECT_EQ(curve->Weight(1), 2.0);
    EXPECT_EQ(curve->Values()[4 + 1], 2.0);  // stored homogeneous: w y
    const double moved[3] = {5, 6, 7};
    ASSERT_TRUE(curve->SetCV(1, moved));
    EXPECT_EQ(curve->Weight(1), 2.0);
    ASSERT_TRUE(curve->GetCV(1, p));
    EXPECT_DOUBLE_EQ(p[2], 7);

    const double nanPoint[3] = {1, kNaN, 0};
    const std::vector<double> before(curve->Values(), curve->Values() + 12);
    EXPECT_FALSE(curve->SetCV(0, nanPoint));
    EXPECT_FALSE(curve->SetCV(3, moved));
    EXPECT_FALSE(curve->SetCV(-1, moved));
    for (double w : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(curve->SetWeight(0, w)) << w;
    EXPECT_FALSE(curve->SetWeight(3, 1.0));
    EXPECT_EQ(std::vector<double>(curve->Values(), curve->Values() + 12), before);
    EXPECT_EQ(curve->Weight(3), U);

    // Rational to polynomial and back keeps the Euclidean points.
    ASSERT_TRUE(curve->SetRational(false));
    EXPECT_EQ(curve->Stride(), 3);
    ASSERT_TRUE(curve->GetCV(1, p));
    EXPECT_DOUBLE_EQ(p[1], 6);
    EXPECT_EQ(curve->Weight(1), 1.0);
    ASSERT_TRUE(curve->SetRational(true));
    EXPECT_EQ(curve->Stride(), 4);
    ASSERT_TRUE(curve->GetCV(2, p));
    EXPECT_DOUBLE_EQ(p[0], 2);
    EXPECT_DOUBLE_EQ(p[2], 1);
    EXPECT_EQ(curve->Weight(2), 1.0);
    EXPECT_TRUE(curve->IsValid());

    // A zero weight: the stored values are copied unchanged.
    curve->Values()[4 + 3] = 0.0;
    curve->Values()[4 + 0] = 3.0;
    ASSERT_TRUE(curve->SetRational(false));
    EXPECT_EQ(curve->Values()[3], 3.0);
    double w[3];
    curve->SetRational(true);
    curve->Values()[7] = 0.0;
    EXPECT_FALSE(curve->GetCV(1, w));
    EXPECT_FALSE(curve->SetWeight(1, 1.0));
}

TEST(NurbsCurveBase, SetCVRefreshesTheDerivativeCache) {
    CurveData data;
    data.dimension = 1;
    data.degree = 3;
    data.knots = {0, 0, 0, 1, 2, 2, 2};
    data.points = {0, 1, 2, 3, 4};
    auto curve = Build(data);
    double out[3];
    ASSERT_TRUE(curve->Evaluate(0.5, out, 2, 0));
    EXPECT_NEAR(out[1], OracleCurve(data, 0.5, 2, false)[1][0], 1e-12);
    const double moved = 10;
    ASSERT_TRUE(curve->SetCV(2, &moved));
    ASSERT_TRUE(curve->Evaluate(0.5, out, 2, 0));
    data.points[2] = moved;
    const auto expected = OracleCurve(data, 0.5, 2, false);
    EXPECT_NEAR(out[1], expected[1][0], 1e-12);
    EXPECT_NEAR(out[2], expected[2][0], 1e-12);
}

TEST(NurbsCurveBase, ClosureQueries) {
    CurveData data;
    data.dimension = 2;
    data.degree = 3;
    data.knots = {0, 0, 0, 1, 2, 3, 3, 3};
    data.points = {0, 0, 1, 0, 2, 1, 1, 2, 0, 1, 0, 0};
    auto closed = Build(data);
    EXPECT_EQ(closed->PeriodicContinuity(), 0);
    EXPECT_TRUE(closed->IsClosed(0.0));
    EXPECT_FALSE(closed->IsPeriodic());

    data.points[11] = 1e-4;
    auto open = Build(data);
    EXPECT_EQ(open->PeriodicContinuity(), KAM_KnotVector::kNotPeriodic);
    EXPECT_TRUE(open->IsClosed(0.001));
    EXPECT_FALSE(open->IsClosed(1e-5));
    EXPECT_FALSE(open->IsPeriodic());

    // Uniform knots with the first three points repeated at the end: closed with continuity 2.
    CurveData periodic;
    periodic.dimension = 2;
    periodic.degree = 3;
    periodic.knots = {-2, -1, 0, 1, 2, 3, 4, 5, 6};
    periodic.points = {0, 0, 2, 0, 2, 2, 0, 2, 0, 0, 2, 0, 2, 2};
    auto smooth = Build(periodic);
    EXPECT_EQ(smooth->PeriodicContinuity(), 2);
    EXPECT_TRUE(smooth->IsPeriodic());
    double a[6], b[6];
    ASSERT_TRUE(smooth->Evaluate(0, a, 2, 0));
    ASSERT_TRUE(smooth->Evaluate(4, b, 2, 0));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-14);
    EXPECT_EQ(smooth->KnotMultiplicityAt(2), 1);
    EXPECT_EQ(smooth->KnotMultiplicityAt(2.5), 0);
    EXPECT_EQ(smooth->KnotMultiplicityAt(-1), KAM_NurbsCurveBase::kOutsideDomain);
}

TEST(NurbsCurveBase, CopiesAndComparison) {
    std::mt19937 rng(9);
    const CurveData data = RandomCurve(rng, 3, 3, 7, true, true, 1);
    auto curve = Build(data);
    double before[9];
    ASSERT_TRUE(curve->Evaluate(0.4, before, 2, 0));  // builds the cache of the original
    KAM_NurbsCurveBase copy(*curve);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_TRUE(copy.IsEqual(*curve, 0.0));
    double after[9];
    ASSERT_TRUE(copy.Evaluate(0.4, after, 2, 0));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(before[i], after[i]);
    const double p[3] = {9, 9, 9};
    ASSERT_TRUE(copy.SetCV(2, p));
    EXPECT_FALSE(copy.IsEqual(*curve, 1e-3));
    ASSERT_TRUE(curve->Evaluate(0.4, after, 2, 0));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(before[i], after[i]);
    copy = copy;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_NEAR(curve->WeightAt(curve->Domain().t0), data.weights[0], 1e-15);
    EXPECT_EQ(curve->WeightAt(100.0), U);
}

TEST(NurbsCurveBase, BezierSegmentByItself) {
    // A cubic segment over [2, 4]: x(t) = ((t - 2) / 2)^3 scaled by the control values 0, 0, 0, 8.
    const double points[] = {0, 0, 0, 8};
    double out[5];
    ASSERT_TRUE(KAM_NurbsCurveBase::EvaluateBezierSegment(points, 1, 3, KAM_Interval(2, 4), 3, 4, out, -1, nullptr));
    EXPECT_DOUBLE_EQ(out[0], 1);  // 8 (1/2)^3
    EXPECT_DOUBLE_EQ(out[1], 3);  // 3 (t-2)^2
    EXPECT_DOUBLE_EQ(out[2], 6);  // 6 (t-2)
    EXPECT_DOUBLE_EQ(out[3], 6);
    EXPECT_EQ(out[4], 0);
    EXPECT_FALSE(KAM_NurbsCurveBase::EvaluateBezierSegment(points, 1, 3, KAM_Interval(2, U), 3, 0, out, -1, nullptr));
    const double h[] = {1, 1, 0, 0};  // weight 0 at t = 0
    EXPECT_FALSE(
        KAM_NurbsCurveBase::EvaluateRationalBezierSegment(h, 1, 1, KAM_Interval(0, 1), 1, 0, out, 0, nullptr, nullptr));
}

// Transforming the control points maps every curve point: X(C(t)) for the homogeneous form, also
// for a rational curve and a map with a projective row.
TEST(NurbsCurveBase, TransformMapsEveryPoint) {
    std::mt19937 rng(21);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        const CurveData data = RandomCurve(rng, 3, 3, 6, rational, true, 2);
        auto curve = Build(data);
        KAM_NurbsCurveBase moved(*curve);
        KAM_Xform x;
        const double rows[4][4] = {{0, -2, 0, 1}, {1, 0, 0.5, -3}, {0, 0.3, 1, 2}, {0, 0, 0, 1}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) x.m[r][c] = rows[r][c];
        ASSERT_TRUE(moved.Transform(x));
        for (int i = 0; i <= 20; ++i) {
            const double t = curve->Domain().ParameterAt(i / 20.0);
            double a[3], b[3], expected[3];
            ASSERT_TRUE(curve->Evaluate(t, a, 0, 0));
            ASSERT_TRUE(moved.Evaluate(t, b, 0, 0));
            x.TransformHomogeneous(3, a, expected);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], expected[k], 1e-12);
        }
        EXPECT_EQ(moved.Weight(2), curve->Weight(2));
        EXPECT_FALSE(moved.Transform2d(KAM_Matrix3x3()));
    }
    CurveData plane;
    plane.dimension = 2;
    plane.degree = 2;
    plane.knots = {0, 0, 1, 1};
    plane.points = {0, 0, 1, 1, 2, 0};
    plane.weights = {1, 3, 1};
    auto curve = Build(plane);
    KAM_NurbsCurveBase moved(*curve);
    KAM_Matrix3x3 m;
    const double rows[3][3] = {{2, 1, 5}, {0, 1, -1}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.a[r][c] = rows[r][c];
    ASSERT_TRUE(moved.Transform2d(m));
    double a[2], b[2];
    ASSERT_TRUE(curve->Evaluate(0.3, a, 0, 0));
    ASSERT_TRUE(moved.Evaluate(0.3, b, 0, 0));
    EXPECT_NEAR(b[0], 2 * a[0] + a[1] + 5, 1e-13);
    EXPECT_NEAR(b[1], a[1] - 1, 1e-13);
    KAM_Array<double> weights;
    moved.GetWeights(weights);
    EXPECT_EQ(VectorOfWeights(weights), plane.weights);
}

// Threads that evaluate one engine from its very first evaluation on, each asking for other orders,
// get the answers of an engine evaluated by one thread: the first evaluations fill what later ones
// read, while the others read it.
TEST(NurbsCurveBase, ThreadsEvaluatingOneFreshCurveAgreeWithOneThread) {
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    constexpr int kThreads = 8, kPoints = 48;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const int degree = 1 + trial % 5;
        const bool rational = trial % 2 == 1;
        const std::unique_ptr<KAM_NurbsCurveBase> shared =
            kam_test::RandomEngineCurve(rng, degree, degree + 6, rational, true, degree);
        KAM_NurbsCurveBase reference(*shared);
        const KAM_Interval domain = shared->Domain();
        std::vector<double> ts;
        for (int i = 0; i < kPoints; ++i) {
            const double s = f(rng);
            ts.push_back(domain.ParameterAt(s));
        }
        // Slot (i, n): point i with its derivatives up to order n, taken from side i % 2.
        const int width = (degree + 1) * 3;
        auto slot = [&](int i, int n) { return (size_t(i) * size_t(degree + 1) + size_t(n)) * size_t(width); };
        std::vector<double> expected(slot(kPoints, 0), U);
        for (int i = 0; i < kPoints; ++i)
            for (int n = 0; n <= degree; ++n)
                ASSERT_TRUE(reference.Evaluate(ts[size_t(i)], &expected[slot(i, n)], n, i % 2));
        std::atomic<int> waiting{kThreads};
        std::vector<std::vector<double>> got(kThreads, std::vector<double>(expected.size(), U));
        std::vector<char> failed(kThreads, 0);
        std::vector<std::thread> threads;
        for (int k = 0; k < kThreads; ++k) {
            threads.emplace_back([&, k]() {
                // All threads start together, so that several meet the engine before it was ever evaluated.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                for (int i = 0; i < kPoints; ++i) {
                    const int n = (i + k) % (degree + 1);
                    if (!shared->Evaluate(ts[size_t(i)], &got[size_t(k)][slot(i, n)], n, i % 2)) failed[size_t(k)] = 1;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int k = 0; k < kThreads; ++k) {
            EXPECT_FALSE(failed[size_t(k)]) << "thread " << k;
            for (int i = 0; i < kPoints; ++i) {
                const int n = (i + k) % (degree + 1);
                for (int x = 0; x < (n + 1) * 3; ++x)
                    ASSERT_EQ(got[size_t(k)][slot(i, n) + size_t(x)], expected[slot(i, n) + size_t(x)])
                        << "thread " << k << " point " << i << " order " << n;
            }
        }
    }
}

}  // namespace

// Eight threads evaluate one shared rational degree-7 curve with 8 derivatives, more than fit the
// stack's small buffer, and each gets the single-thread answers bit for bit.
TEST(NurbsCurveBase, ManyDerivativesOfASharedRationalCurveFromEightThreads) {
    std::mt19937 rng(77);
    const std::unique_ptr<KAM_NurbsCurveBase> curve = kam_test::RandomEngineCurve(rng, 7, 12, true, true, 2);
    constexpr int kDerivatives = 8, kPoints = 400, kSize = (kDerivatives + 1) * 3;
    const KAM_Interval domain = curve->Domain();
    std::vector<double> want(size_t(kPoints) * kSize);
    for (int i = 0; i < kPoints; ++i)
        ASSERT_TRUE(
            curve->Evaluate(domain.ParameterAt((i + 0.5) / kPoints), &want[size_t(i) * kSize], kDerivatives, 0));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k]() {
            double got[kSize];
            for (int round = 0; round < 20; ++round)
                for (int j = 0; j < kPoints; ++j) {
                    const int i = (j * 7 + k * 53 + round) % kPoints;  // threads at different points at once
                    if (!curve->Evaluate(domain.ParameterAt((i + 0.5) / kPoints), got, kDerivatives, 0) ||
                        !std::equal(got, got + kSize, &want[size_t(i) * kSize]))
                        ++mismatches;
                }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// EvaluateRational answers what Evaluate answers, for polynomial curves too (whose stored values
// carry no weight), and WeightAt is the weight of the homogeneous point; outside the domain the
// homogeneous point vanishes and neither has an answer.
TEST(NurbsCurveBase, RationalEvaluationAgreesWithEvaluate) {
    std::mt19937 rng(83);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const int degree = 1 + trial % 6;
        const bool rational = trial % 2 == 1;
        const std::unique_ptr<KAM_NurbsCurveBase> curve =
            kam_test::RandomEngineCurve(rng, degree, degree + 5, rational, trial % 3 != 0, degree);
        const KAM_Interval domain = curve->Domain();
        for (int i = 0; i < 20; ++i) {
            const double s = f(rng);
            const double t = domain.ParameterAt(s);
            const int n = i % (degree + 2), side = i % 2;
            std::vector<double> want(size_t(n + 1) * 3), got(want.size(), U), h(size_t(n + 1) * 4, U);
            ASSERT_TRUE(curve->Evaluate(t, want.data(), n, side));
            ASSERT_TRUE(curve->EvaluateRational(t, got.data(), n, side));
            for (size_t x = 0; x < want.size(); ++x)
                EXPECT_NEAR(got[x], want[x], 1e-12 * (1 + std::fabs(want[x]))) << "value " << x;
            ASSERT_TRUE(curve->EvaluateHomogeneous(t, h.data(), 0, 0));
            EXPECT_EQ(curve->WeightAt(t), rational ? h[3] : 1.0);
        }
        if (rational) {
            double out[3];
            EXPECT_FALSE(curve->EvaluateRational(domain.t1 + 1.0, out, 0, 0));
            EXPECT_EQ(curve->WeightAt(domain.t1 + 1.0), U);
        }
    }
}
