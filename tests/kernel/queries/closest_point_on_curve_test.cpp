// Tests of the closest point on 1D, 2D and 3D curves against brute force on random curves; kinks and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/xform.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

double CurveSize(const KAM_Curve3d& c) {
    KAM_BoundingBox box;
    EXPECT_TRUE(c.GetBoundingBox(box));
    return std::sqrt((box.m_max - box.m_min).SquaredLength());
}

}  // namespace

// Every degree from 1 to 5, smooth and with kinks, against points near and far: the answer is the
// global minimum found by brute force, a point of the curve at its parameter, and at smooth interior
// answers the connecting vector is perpendicular to the curve.
TEST(ClosestPointOnCurve, GlobalMinimumOnRandomCurves) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.5, 2.5), x(-1.5, 8.5);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int kinks = 0; kinks < 2; ++kinks) {
            for (int trial = 0; trial < 12; ++trial) {
                SCOPED_TRACE(testing::Message() << "degree " << degree << " kinks " << kinks << " trial " << trial);
                const KAM_NurbsCurve3d_ptr curve = RandomCurve3d(rng, degree, 10, kinks == 1);
                const double size = CurveSize(*curve);
                for (int k = 0; k < 5; ++k) {
                    // Drawn one by one, z first: a call's arguments are evaluated in no fixed order
                    // (g++ right to left, clang left to right), and the cases must not hang on it.
                    const double pz = u(rng), py = u(rng), px = x(rng);
                    const KAM_Point3d p(px, py, pz);
                    KAM_Point3d q;
                    double t = U, d = U;
                    ClosestPointOnCurve(p, KAM_Curve3d_ptr(curve), q, &t, &d);
                    const double brute = BruteForceCurveDistance(*curve, p);
                    ASSERT_LE(d, brute + 1e-6 * size);
                    ASSERT_GE(d, brute - 1e-6 * size);
                    EXPECT_NEAR3D(q, curve->PointAt(t, 0), 1e-12 * size);
                    EXPECT_NEAR(d, Dist(p, q), 1e-12 * size);
                    const KAM_Interval dom = curve->Domain();
                    const bool onKnot = curve->Engine().KnotMultiplicityAt(t) >= degree;
                    if (!onKnot && t > dom.Min() && t < dom.Max() && d > 1e-3) {
                        const KAM_Point3d tangent = curve->TangentAt(t, 0);
                        EXPECT_LT(std::fabs(DotProduct3d(p - q, tangent)) / d, 1e-3);
                    }
                }
            }
        }
    }
}

namespace {

// The random curves and points of GlobalMinimumOnRandomCurves up to one trial, with the point's
// coordinates drawn either z first (today's order) or x first (the order clang evaluated the old
// constructor call's arguments in, which drew other points).
struct DrawnCase {
    KAM_NurbsCurve3d_ptr curve;
    std::vector<KAM_Point3d> points;
};
DrawnCase ReplayRandomCurves(int degree, int kinks, int trial, bool xFirst) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.5, 2.5), x(-1.5, 8.5);
    for (int dg = 1; dg <= 5; ++dg) {
        for (int kk = 0; kk < 2; ++kk) {
            for (int tr = 0; tr < 12; ++tr) {
                DrawnCase drawn;
                drawn.curve = RandomCurve3d(rng, dg, 10, kk == 1);
                for (int k = 0; k < 5; ++k) {
                    double px = 0, py = 0, pz = 0;
                    if (xFirst) {
                        px = x(rng), py = u(rng), pz = u(rng);
                    } else {
                        pz = u(rng), py = u(rng), px = x(rng);
                    }
                    drawn.points.push_back({px, py, pz});
                }
                if (dg == degree && kk == kinks && tr == trial) return drawn;
            }
        }
    }
    return {};
}

// A winding curve: control points scattered in a box with no drift, so the curve folds back on
// itself and a point sees several local minima; random knots give short spans next to long ones.
struct WindingCurve {
    int degree = 1, spans = 1;
    std::vector<double> knots;
    int Count() const { return int(knots.size()) - degree + 1; }
};
WindingCurve RandomKnots(std::mt19937& rng) {
    std::uniform_int_distribution<int> deg(1, 5), sp(1, 12), kind(0, 3);
    std::uniform_real_distribution<double> len(0.0, 1.0);
    WindingCurve c;
    c.degree = deg(rng), c.spans = sp(rng);
    const int k = kind(rng);  // 0 uniform, 1 random lengths, 2 with short spans, 3 with kinks
    double at = 0.0;
    c.knots.assign(c.degree, at);
    for (int i = 1; i <= c.spans; ++i) {
        double step = 1.0;
        if (k == 1) step = 0.2 + len(rng);
        if (k == 2) step = len(rng) < 0.3 ? 1e-3 * (0.1 + len(rng)) : 0.5 + len(rng);
        at += step;
        const int m = i == c.spans ? c.degree : (k == 3 && len(rng) < 0.4 ? c.degree : 1);
        for (int j = 0; j < m; ++j) c.knots.push_back(at);
    }
    return c;
}

// Query points near the curve, far from it, off its ends and near its self-crossings' regions.
template <class Curve, class Point, class Draw>
Point QueryPoint(std::mt19937& rng, const Curve& curve, const Draw& offset) {
    std::uniform_real_distribution<double> f(0.0, 1.0);
    const KAM_Interval dom = curve.Domain();
    const double pick = f(rng);
    if (pick < 0.4) return curve.PointAt(dom.ParameterAt(f(rng)), 0) + offset(0.05);
    if (pick < 0.6) return curve.PointAt(dom.ParameterAt(f(rng) < 0.5 ? 0.0 : 1.0), 0) + offset(0.5);
    if (pick < 0.8) return offset(1.0);
    return offset(4.0);
}

// Brute force that samples every knot span alike, so that a span a thousandth as long as its
// neighbours is sampled as densely as they are, then polishes each sampled minimum by golden section.
// The samples are taken once for all the points measured against one curve.
template <class Point>
struct SpanSamples {
    std::vector<double> ts;
    std::vector<Point> points;
};

template <class Curve, class Point>
SpanSamples<Point> SampleSpans(const Curve& curve, const std::vector<double>& knots, int perSpan) {
    SpanSamples<Point> s;
    for (size_t i = 0; i + 1 < knots.size(); ++i) {
        if (!(knots[i] < knots[i + 1])) continue;
        for (int j = 0; j < perSpan; ++j) s.ts.push_back(knots[i] + (knots[i + 1] - knots[i]) * j / perSpan);
    }
    s.ts.push_back(knots.back());
    for (const double t : s.ts) s.points.push_back(curve.PointAt(t, t == knots.back() ? 0 : 1));
    return s;
}

template <class Curve, class Point>
double SpanBruteForce(const Curve& curve, const SpanSamples<Point>& samples, const Point& p) {
    const std::vector<double>& ts = samples.ts;
    const int n = int(ts.size());
    std::vector<double> dist(n);
    for (int i = 0; i < n; ++i) dist[i] = Dist(samples.points[size_t(i)], p);
    double best = *std::min_element(dist.begin(), dist.end());
    for (int i = 0; i < n; ++i) {
        const bool localMin = (i == 0 || dist[i] <= dist[i - 1]) && (i == n - 1 || dist[i] <= dist[i + 1]);
        if (!localMin || dist[i] > best + 1e-2) continue;
        double t = 0;
        best = std::min(best, GoldenMinimum([&](double s) { return Dist(curve.PointAt(s, 0), p); },
                                            ts[std::max(0, i - 1)], ts[std::min(n - 1, i + 1)], t));
    }
    return best;
}

template <class Curve, class Point>
double SpanBruteForce(const Curve& curve, const std::vector<double>& knots, const Point& p, int perSpan) {
    return SpanBruteForce(curve, SampleSpans<Curve, Point>(curve, knots, perSpan), p);
}

template <class Curve>
double Extent(const Curve& curve) {
    double best = 0.0;
    const KAM_Interval dom = curve.Domain();
    const auto a = curve.PointAt(dom.Min(), 0);
    for (int i = 1; i <= 200; ++i) best = std::max(best, Dist(a, curve.PointAt(dom.ParameterAt(i / 200.0), 0)));
    return best;
}

}  // namespace

// Named cases that once returned a local minimum: the random curve clang drew other points for
// (x, y, z drawn in that order), where one point got 1.98238 inside the first span while the
// curve's start, at 1.9797, is nearer.
TEST(ClosestPointOnCurve, NamedCasesReachTheGlobalMinimum) {
    struct Row {
        const char* name;
        int degree, kinks, trial;
        bool xFirst;
    };
    const Row rows[] = {
        {"x, y, z drawn in that order: degree 5 with kinks, trial 10", 5, 1, 10, true},
        {"z, y, x drawn in that order: degree 5 with kinks, trial 10", 5, 1, 10, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DrawnCase drawn = ReplayRandomCurves(row.degree, row.kinks, row.trial, row.xFirst);
        ASSERT_TRUE(drawn.curve);
        const double size = CurveSize(*drawn.curve);
        for (const KAM_Point3d& p : drawn.points) {
            KAM_Point3d q;
            double t = U, d = U;
            ClosestPointOnCurve(p, KAM_Curve3d_ptr(drawn.curve), q, &t, &d);
            const double brute = BruteForceCurveDistance(*drawn.curve, p);
            EXPECT_NEAR(d, brute, 1e-9 * size);
            EXPECT_NEAR(d, Dist(p, drawn.curve->PointAt(t, 0)), 1e-12 * size);
        }
    }
}

// Thousands of winding 3D (some rational) and 2D curves of degree 1 to 5 with short spans and
// kinks: the full query finds the brute-force minimum, and the refinement from any seed never ends
// farther than it started. The curves, points and seeds are drawn in order from the seed, then each
// trial is checked on a worker thread. With KAM_TEST_LONG=1 every trial is checked; otherwise trials
// 0 to 199 and the named ones, those a search that passes over a sample segment or a Bezier piece
// by its chord alone (not its bound on how far the curve strays from the chord) answers wrongly.
TEST(ClosestPointOnCurve, GlobalMinimumOnWindingCurves) {
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0), w(0.3, 3.0);
    const int perSpan = 300;
    struct Trial {
        WindingCurve shape;
        bool rational = false;
        KAM_NurbsCurve3d_ptr curve3;
        KAM_NurbsCurve2d_ptr curve2;
        KAM_Point3d p3[2];
        KAM_Point2d p2[2];
        double t0[2] = {0.0, 0.0};
        int wrong = 0, uphill = 0;
        double worst = 0.0;
    };
    std::vector<Trial> trials(2000);
    for (int trial = 0; trial < int(trials.size()); ++trial) {
        Trial& tr = trials[size_t(trial)];
        const WindingCurve shape = tr.shape = RandomKnots(rng);
        const bool plane = trial % 2 == 1;
        if (!plane) {
            std::vector<KAM_Point3d> cv;
            std::vector<double> weights;
            for (int i = 0; i < shape.Count(); ++i) {
                const double cx = u(rng), cy = u(rng), cz = u(rng);
                cv.push_back({cx, cy, cz});
                weights.push_back(w(rng));
            }
            tr.rational = trial % 4 == 0;
            tr.curve3 = MakeCurve3d(shape.degree, shape.knots, cv, tr.rational ? &weights : nullptr);
            for (int k = 0; k < 2; ++k) {
                tr.p3[k] = QueryPoint<KAM_NurbsCurve3d, KAM_Point3d>(rng, *tr.curve3, [&](double r) {
                    const double ox = u(rng), oy = u(rng), oz = u(rng);
                    return KAM_Point3d(r * ox, r * oy, r * oz);
                });
                tr.t0[k] = tr.curve3->Domain().ParameterAt(f(rng));
            }
        } else {
            std::vector<KAM_Point2d> cv;
            for (int i = 0; i < shape.Count(); ++i) {
                const double cx = u(rng), cy = u(rng);
                cv.push_back({cx, cy});
            }
            tr.curve2 = MakeCurve2d(shape.degree, shape.knots, cv);
            for (int k = 0; k < 2; ++k) {
                tr.p2[k] = QueryPoint<KAM_NurbsCurve2d, KAM_Point2d>(rng, *tr.curve2, [&](double r) {
                    const double ox = u(rng), oy = u(rng);
                    return KAM_Point2d(r * ox, r * oy);
                });
                tr.t0[k] = tr.curve2->Domain().ParameterAt(f(rng));
            }
        }
    }
    const int named[] = {23,   161,  205,  317,  367,  421,  457,  543,  609,  669,  731,
                         761,  843,  855,  967,  1026, 1037, 1110, 1143, 1149, 1229, 1239,
                         1303, 1411, 1739, 1774, 1845, 1863, 1880, 1887, 1911, 1951, 1999};
    std::vector<int> checked;
    for (int trial = 0; trial < int(trials.size()); ++trial)
        if (kam_test::LongRun() || trial < 200 ||
            std::find(std::begin(named), std::end(named), trial) != std::end(named))
            checked.push_back(trial);
    // Past 20 failures the rest are counted, not reported.
    std::atomic<int> reported{0};
    kam_test::ForEachCase(int(checked.size()), [&](int c) {
        const int trial = checked[size_t(c)];
        Trial& tr = trials[size_t(trial)];
        const WindingCurve& shape = tr.shape;
        if (tr.curve3) {
            const KAM_NurbsCurve3d_ptr& curve = tr.curve3;
            const double size = Extent(*curve);
            const auto samples = SampleSpans<KAM_NurbsCurve3d, KAM_Point3d>(*curve, shape.knots, perSpan);
            for (int k = 0; k < 2; ++k) {
                const KAM_Point3d& p = tr.p3[k];
                KAM_Point3d q;
                double t = U, d = U;
                ClosestPointOnCurve(p, KAM_Curve3d_ptr(curve), q, &t, &d);
                const double brute = SpanBruteForce(*curve, samples, p);
                const double excess = (d - brute) / std::max(size, 1e-300);
                if (!(excess <= 1e-9)) {
                    ++tr.wrong;
                    if (reported++ < 20)
                        ADD_FAILURE() << "trial " << trial << " degree " << shape.degree << " spans " << shape.spans
                                      << " rational " << tr.rational << ": " << d << " against " << brute;
                }
                tr.worst = std::max(tr.worst, excess);
                EXPECT_GE(d, brute - 1e-9 * size) << "trial " << trial;
                EXPECT_NEAR(d, Dist(p, curve->PointAt(t, 0)), 1e-12 * std::max(size, 1.0));

                const double start = Dist(p, curve->PointAt(tr.t0[k], 0));
                KAM_Interval window;
                double tr0 = U, dr = U;
                RefineClosestPointOnCurve(p, *curve, tr.t0[k], window, q, &tr0, &dr, nullptr);
                if (!(dr <= start * (1 + 1e-12))) {
                    ++tr.uphill;
                    if (reported++ < 20)
                        ADD_FAILURE() << "trial " << trial << ": refined from " << start << " to " << dr;
                }
            }
        } else {
            const KAM_NurbsCurve2d_ptr& curve = tr.curve2;
            const double size = Extent(*curve);
            const auto samples = SampleSpans<KAM_NurbsCurve2d, KAM_Point2d>(*curve, shape.knots, perSpan);
            for (int k = 0; k < 2; ++k) {
                const KAM_Point2d& p = tr.p2[k];
                KAM_Point2d q;
                double t = U, d = U;
                ClosestPointOnCurve2d(p, KAM_Curve2d_ptr(curve), q, &t, &d);
                const double brute = SpanBruteForce(*curve, samples, p);
                const double excess = (d - brute) / std::max(size, 1e-300);
                if (!(excess <= 1e-9)) {
                    ++tr.wrong;
                    if (reported++ < 20)
                        ADD_FAILURE() << "trial " << trial << " plane degree " << shape.degree << " spans "
                                      << shape.spans << ": " << d << " against " << brute;
                }
                tr.worst = std::max(tr.worst, excess);
                EXPECT_GE(d, brute - 1e-9 * size) << "trial " << trial;

                const double start = Dist(p, curve->PointAt(tr.t0[k], 0));
                KAM_Interval window;
                double tr0 = U, dr = U;
                RefineClosestPointOnCurve2d(p, *curve, tr.t0[k], window, q, &tr0, &dr, nullptr);
                if (!(dr <= start * (1 + 1e-12))) {
                    ++tr.uphill;
                    if (reported++ < 20)
                        ADD_FAILURE() << "trial " << trial << ": refined from " << start << " to " << dr;
                }
            }
        }
    });
    int wrong = 0, uphill = 0;
    double worst = 0.0;
    for (const Trial& tr : trials) wrong += tr.wrong, uphill += tr.uphill, worst = std::max(worst, tr.worst);
    EXPECT_EQ(wrong, 0) << "worst excess " << worst;
    EXPECT_EQ(uphill, 0);
}

TEST(ClosestPointOnCurve, KinksAndEnds) {
    // A degree-1 corner: the point outside the corner gets the vertex itself, at its knot.
    const KAM_NurbsCurve3d_ptr corner = MakeCurve3d(1, {0, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    KAM_Point3d q;
    double t = U, d = U;
    ClosestPointOnCurve({2, -1, 0}, KAM_Curve3d_ptr(corner), q, &t, &d);
    EXPECT_EQ(q, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(t, 1.0);
    EXPECT_DOUBLE_EQ(d, std::sqrt(2.0));

    // Beyond the end and before the start: the refinement reports the end flags.
    const KAM_NurbsCurve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    int flag = 7;
    KAM_Interval window;
    RefineClosestPointOnCurve({3, -1, 0}, *arc, 0.8, window, q, &t, &d, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(q, KAM_Point3d(2, 0, 0));
    window = KAM_Interval();
    RefineClosestPointOnCurve({-1, -1, 0}, *arc, 0.2, window, q, &t, &d, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(t, 0.0);
    RefineClosestPointOnCurve({1, 3, 0}, *arc, 0.3, window, q, &t, &d, &flag);
    EXPECT_EQ(flag, -1);
    EXPECT_NEAR(t, 0.5, 1e-9);

    // A window that misses the seed becomes the smooth span, and the caller sees it.
    window = KAM_Interval(0.6, 0.9);
    RefineClosestPointOnCurve({1, 3, 0}, *arc, 0.3, window, q, &t, &d, &flag);
    EXPECT_EQ(window, KAM_Interval(0, 1));
    // A window that holds the seed is kept, and the answer stays inside it.
    window = KAM_Interval(0.0, 0.4);
    RefineClosestPointOnCurve({1, 3, 0}, *arc, 0.3, window, q, &t, &d, &flag);
    EXPECT_EQ(window, KAM_Interval(0.0, 0.4));
    EXPECT_EQ(t, 0.4);
}

TEST(ClosestPointOnCurve, BadInput) {
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    const KAM_NurbsCurve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    KAM_Point3d q;
    double t = 0, d = 0;
    int flag = 5;
    KAM_Interval window;
    RefineClosestPointOnCurve({1, 1, 1}, invalid, 0.5, window, q, &t, &d, &flag);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(t, U);
    EXPECT_EQ(d, U);
    EXPECT_EQ(flag, -1);
    ClosestPointOnCurve({1, 1, 1}, invalid, q, &t, &d);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(t, U);
    ClosestPointOnCurve({1, 1, 1}, KAM_Curve3d_ptr(), q, &t, &d);
    EXPECT_EQ(d, U);
    // A seed outside the domain gives no answer.
    window = KAM_Interval();
    RefineClosestPointOnCurve({1, 1, 1}, *arc, 3.0, window, q, &t, &d, &flag);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(flag, -1);
    // NaN anywhere ends the loops without a false hit.
    ClosestPointOnCurve({kNaN, 0, 0}, KAM_Curve3d_ptr(arc), q, &t, &d);
    EXPECT_FALSE(d < 1e300);
    window = KAM_Interval();
    RefineClosestPointOnCurve({1, 1, 1}, *arc, kNaN, window, q, &t, &d, &flag);
    EXPECT_FALSE(q.IsSet());
}

// A point, value or seed that is not a finite number is refused by every curve query, global and
// refined, in all three dimensions: unset outputs and end flag -1, never a foot with a NaN distance.
TEST(ClosestPointOnCurve, NonFiniteInputIsRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const KAM_NurbsCurve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    const KAM_NurbsCurve2d_ptr arc2 = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 0}, {1, 1}, {2, 0}});
    const KAM_NurbsCurve1d_ptr law = MakeCurve1d(2, {0, 0, 1, 1}, {0, 4, 1});
    for (const double bad : {kNaN, inf, -inf}) {
        for (int slot = 0; slot < 4; ++slot) {  // slots 0-2 a coordinate of the point, 3 the seed
            SCOPED_TRACE(::testing::Message() << "value " << bad << " in slot " << slot);
            double c[4] = {1.0, 0.5, 0.0, 0.4};
            c[slot] = bad;
            const KAM_Point3d p3(c[0], c[1], c[2]);
            const KAM_Point2d p2(c[0], c[1]);
            KAM_Point3d q3;
            KAM_Point2d q2;
            double t = 0.0, d = 0.0, value = 0.0;
            int flag = 5;
            const auto expectRefused = [&](bool hasDistance) {
                EXPECT_EQ(t, U);
                if (hasDistance) {
                    EXPECT_EQ(d, U);
                }
                t = d = value = 0.0;
            };
            KAM_Interval window;
            RefineClosestPointOnCurve(p3, *arc, c[3], window, q3, &t, &d, &flag);
            EXPECT_FALSE(q3.IsSet());
            EXPECT_EQ(flag, -1);
            expectRefused(true);
            if (slot < 2) {
                window = KAM_Interval();
                flag = 5;
                RefineClosestPointOnCurve2d(p2, *arc2, c[3], window, q2, &t, &d, &flag);
                EXPECT_FALSE(q2.IsSet());
                EXPECT_EQ(flag, -1);
                expectRefused(true);
            }
            if (slot == 0 || slot == 3) {
                window = KAM_Interval();
                RefineClosestPointOnCurve1d(c[0], *law, c[3], window, value, &t);
                EXPECT_EQ(value, U);
                expectRefused(false);
            }
            if (slot == 3) continue;  // the global queries take no seed
            q3 = KAM_Point3d(7, 7, 7);
            ClosestPointOnCurve(p3, KAM_Curve3d_ptr(arc), q3, &t, &d);
            EXPECT_FALSE(q3.IsSet());
            expectRefused(true);
            if (slot < 2) {
                ClosestPointOnCurve2d(p2, KAM_Curve2d_ptr(arc2), q2, &t, &d);
                EXPECT_FALSE(q2.IsSet());
                expectRefused(true);
            }
            if (slot == 0) {
                ClosestPointOnCurve1d(c[0], KAM_Curve1d_ptr(law), value, &t);
                EXPECT_EQ(value, U);
                expectRefused(false);
            }
        }
        KAM_Interval window;
        EXPECT_EQ(CurveCoordinateExtremum2d(*arc2, bad, window, 1e-9, 1), U);
    }
    // The same inputs made finite are answered: the arc's apex (1, 0.5) lies below (1, 1, 0).
    KAM_Point3d q;
    double t = U, d = U;
    ClosestPointOnCurve({1.0, 0.5, 0.0}, KAM_Curve3d_ptr(arc), q, &t, &d);
    EXPECT_NEAR(t, 0.5, 1e-9);
    EXPECT_NEAR(d, 0.0, 1e-9);
    KAM_Interval window;
    EXPECT_NEAR(CurveCoordinateExtremum2d(*arc2, 0.4, window, 1e-12, 1), 0.5, 1e-9);
}

TEST(ClosestPointOnCurve2d, CircleDistanceIsRadial) {
    const double h = std::sqrt(0.5);
    const std::vector<double> knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    KAM_Array<KAM_Point2d> pts;
    KAM_Array<double> w;
    for (int i = 0; i < 9; ++i) pts.Append({2 * xs[i], 2 * ys[i]}), w.Append(i % 2 ? h : 1.0);
    KAM_NurbsCurve2d_ptr circle;
    circle = new KAM_NurbsCurve2d(Knots(2, knots), &pts, &w);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> a(0, 2 * KAM_PI), r(0.1, 4.0);
    for (int i = 0; i < 200; ++i) {
        const double angle = a(rng), rho = r(rng);
        const KAM_Point2d p(rho * std::cos(angle), rho * std::sin(angle));
        KAM_Point2d q;
        double t = U, d = U;
        ClosestPointOnCurve2d(p, KAM_Curve2d_ptr(circle), q, &t, &d);
        EXPECT_NEAR(d, std::fabs(rho - 2.0), 1e-9);
        // Near the centre the minimum is flat: the position is known less well than the distance.
        EXPECT_NEAR2D(q, KAM_Point2d(2 * std::cos(angle), 2 * std::sin(angle)), 1e-6 / rho);
    }

    KAM_BoundingBox2d box;
    ASSERT_TRUE(CurveBoundingBox2d(KAM_Curve2d_ptr(circle), box));
    EXPECT_NEAR2D(box.m_min, KAM_Point2d(-2, -2), 1e-9);
    EXPECT_NEAR2D(box.m_max, KAM_Point2d(2, 2), 1e-9);
    // The control polygon reaches beyond the circle, the box does not.
    EXPECT_GE(box.m_min.x, -2.0 - 1e-9);
}

TEST(ClosestPointOnCurve2d, BoxesOfSegmentsAndOpenCurves) {
    KAM_BoundingBox2d box;
    const KAM_NurbsCurve2d_ptr segment = MakeCurve2d(1, {0, 1}, {{3, 1}, {-1, 2}});
    ASSERT_TRUE(CurveBoundingBox2d(KAM_Curve2d_ptr(segment), box));
    EXPECT_EQ(box.m_min, KAM_Point2d(-1, 1));
    EXPECT_EQ(box.m_max, KAM_Point2d(3, 2));
    // A parabola y = 1 - (2t - 1)^2 over [0, 1] peaks at 1 between its samples' extremes.
    const KAM_NurbsCurve2d_ptr parabola = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 0}, {0.5, 2}, {1, 0}});
    ASSERT_TRUE(CurveBoundingBox2d(KAM_Curve2d_ptr(parabola), box));
    EXPECT_NEAR(box.m_max.y, 1.0, 1e-12);
    EXPECT_NEAR(box.m_min.y, 0.0, 1e-15);
    const KAM_Curve2d_ptr invalid = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d());
    EXPECT_FALSE(CurveBoundingBox2d(invalid, box));
    EXPECT_TRUE(box.IsEmpty());
    // A coordinate whose second derivative vanishes: the coordinate at t0 after one evaluation.
    KAM_Interval window;
    EXPECT_DOUBLE_EQ(CurveCoordinateExtremum2d(*segment, 0.25, window, 1e-9, 0), 2.0);
}

TEST(ClosestPointOnCurve1d, TargetsReachedTwiceAndRefined) {
    // f rises to 4, falls to 1, rises to 5: the value 2 is reached three times; the first wins.
    const KAM_NurbsCurve1d_ptr law = MakeCurve1d(1, {0, 1, 2, 3}, {0, 4, 1, 5});
    double value = U, t = U;
    ClosestPointOnCurve1d(2.0, KAM_Curve1d_ptr(law), value, &t);
    EXPECT_DOUBLE_EQ(value, 2.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // A smooth law: the parameter where the cubic t^3 reaches 0.3.
    const KAM_NurbsCurve1d_ptr cubic = MakeCurve1d(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1});
    ClosestPointOnCurve1d(0.3, KAM_Curve1d_ptr(cubic), value, &t);
    EXPECT_NEAR(value, 0.3, 1e-6);
    EXPECT_NEAR(t, std::cbrt(0.3), 1e-5);
    // Above the range: the end.
    ClosestPointOnCurve1d(9.0, KAM_Curve1d_ptr(law), value, &t);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(t, 3.0);
    ClosestPointOnCurve1d(1.0, KAM_Curve1d_ptr(), value, &t);
    EXPECT_EQ(value, U);
    EXPECT_EQ(t, U);
}

namespace {

// A random winding space curve of the kinds above, rational when asked.
KAM_NurbsCurve3d_ptr RandomWindingCurve3d(std::mt19937& rng, bool rational, WindingCurve* shapeOut = nullptr) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), w(0.3, 3.0);
    const WindingCurve shape = RandomKnots(rng);
    std::vector<KAM_Point3d> cv;
    std::vector<double> weights;
    for (int i = 0; i < shape.Count(); ++i) {
        const double cx = u(rng), cy = u(rng), cz = u(rng);
        cv.push_back({cx, cy, cz});
        weights.push_back(w(rng));
    }
    if (shapeOut) *shapeOut = shape;
    return MakeCurve3d(shape.degree, shape.knots, cv, rational ? &weights : nullptr);
}

}  // namespace

// The bound on how far the curve strays from each sample chord holds at densely sampled points of
// every segment, for rational curves, kinks and short spans; it is what lets a segment be passed over.
TEST(CurveSampleCache, ReachBoundsTheCurveAroundEveryChord) {
    std::mt19937 rng(41);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const KAM_NurbsCurve3d_ptr curve = RandomWindingCurve3d(rng, trial % 2 == 0);
        KAM_CurveSampleCache cache;
        ASSERT_TRUE(cache.Update(KAM_Curve3d_ptr(curve)));
        const KAM_Array<double>& par = cache.Parameters();
        const KAM_ObjectArray<KAM_Point3d>& pts = cache.Points();
        ASSERT_EQ(int(cache.Reach().size()), pts.GetCount() - 1);
        for (int i = 0; i + 1 < pts.GetCount(); ++i) {
            double farthest = 0.0;
            for (int j = 1; j < 40; ++j) {
                const KAM_Point3d c = curve->PointAt(par[i] + (par[i + 1] - par[i]) * j / 40.0, 0);
                KAM_Point3d foot;
                double d = 0.0;
                ClosestPointOnSegment3d(c, pts[i], pts[i + 1], foot, nullptr, &d);
                farthest = std::max(farthest, d);
            }
            ASSERT_GE(cache.Reach()[size_t(i)], farthest * (1 - 1e-12) - 1e-15) << "segment " << i;
        }
    }
}

// The boxes over the sample segments are what lets a query pass over whole runs of them, so they
// must hold everything a segment can answer: every node's arc box holds the curve as it evaluates
// at dense parameters of each of its segments (the held stretches beside knots included) and its
// chord box the samples; the leaves cover the segments once each, in order.
TEST(CurveSampleCache, SegmentBoxesHoldTheCurve) {
    std::mt19937 rng(47);
    auto inside = [](const KAM_Point3d& x, const KAM_Point3d& lo, const KAM_Point3d& hi) {
        return x.x >= lo.x && x.x <= hi.x && x.y >= lo.y && x.y <= hi.y && x.z >= lo.z && x.z <= hi.z;
    };
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        WindingCurve shape;
        const KAM_NurbsCurve3d_ptr curve = RandomWindingCurve3d(rng, trial % 2 == 0, &shape);
        KAM_CurveSampleCache cache;
        ASSERT_TRUE(cache.Update(KAM_Curve3d_ptr(curve)));
        const std::vector<KAM_CurveSampleCache::SegmentNode>& tree = cache.Tree();
        ASSERT_FALSE(tree.empty());
        const KAM_Array<double>& par = cache.Parameters();
        const KAM_ObjectArray<KAM_Point3d>& pts = cache.Points();
        const double snap = curve->Engine().Tolerance();
        int covered = 0;
        auto visit = [&](auto& self, int k) -> void {
            const KAM_CurveSampleCache::SegmentNode& node = tree[size_t(k)];
            for (int i = node.first; i <= node.end; ++i)
                ASSERT_TRUE(inside(pts[i], node.chordMin, node.chordMax)) << "node " << k << " sample " << i;
            for (int i = node.first; i < node.end; ++i) {
                std::vector<double> at;
                for (int j = 0; j <= 40; ++j) at.push_back(par[i] + (par[i + 1] - par[i]) * j / 40.0);
                for (const double knot : shape.knots)
                    for (const double f : {-2.0, -1.001, -0.5, 0.5, 1.001, 2.0})
                        if (knot + f * snap >= par[i] && knot + f * snap <= par[i + 1]) at.push_back(knot + f * snap);
                for (const double t : at)
                    for (const int side : {0, 1})
                        ASSERT_TRUE(inside(curve->PointAt(t, side), node.arcMin, node.arcMax))
                            << "node " << k << " segment " << i << " at " << t;
            }
            if (node.right < 0) {
                ASSERT_EQ(node.first, covered);
                covered = node.end;
                return;
            }
            ASSERT_EQ(tree[size_t(k) + 1].first, node.first);
            ASSERT_EQ(tree[size_t(k) + 1].end, tree[size_t(node.right)].first);
            ASSERT_EQ(tree[size_t(node.right)].end, node.end);
            self(self, k + 1);
            self(self, node.right);
        };
        visit(visit, 0);
        EXPECT_EQ(covered, pts.GetCount() - 1);
    }
}

// Long curves, winding so that many runs of segments lie near a point, against brute force: the
// boxes pass over runs without losing the nearest point, near the curve, far from it and between
// its turns.
TEST(ClosestPointOnCurve, ManySpansAgainstBruteForce) {
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> u(-1.0, 1.0), w(0.3, 3.0), f(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        const int degree = 1 + trial % 4, spans = trial < 6 ? 200 : 600;
        const bool rational = trial % 3 == 0, coiled = trial % 2 == 1;
        std::vector<double> knots(size_t(degree), 0.0);
        for (int i = 1; i <= spans; ++i)
            for (int j = 0; j < (i == spans ? degree : 1); ++j) knots.push_back(double(i));
        std::vector<KAM_Point3d> cv;
        std::vector<double> weights;
        const int count = spans + degree;
        for (int i = 0; i < count; ++i) {
            // Drifting along x, or a coil that comes back near itself every few spans.
            const double a = 0.7 * i;
            cv.push_back(coiled ? KAM_Point3d(std::cos(a) + 0.2 * u(rng), std::sin(a) + 0.2 * u(rng), 0.01 * i)
                                : KAM_Point3d(0.1 * i + 0.3 * u(rng), u(rng), u(rng)));
            weights.push_back(w(rng));
        }
        const KAM_NurbsCurve3d_ptr curve = MakeCurve3d(degree, knots, cv, rational ? &weights : nullptr);
        const double size = Extent(*curve);
        // The brute force's samples do not depend on the point: taken once for the curve's queries.
        const auto samples = SampleSpans<KAM_NurbsCurve3d, KAM_Point3d>(*curve, knots, 24);
        KAM_CurveSampleCache cache;
        for (int k = 0; k < 20; ++k) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " query " << k);
            const KAM_Point3d on = curve->PointAt(curve->Domain().ParameterAt(f(rng)), 0);
            const double r = k % 3 == 0 ? 0.02 : (k % 3 == 1 ? 0.5 : 3.0);
            const KAM_Point3d p = on + KAM_Point3d(r * u(rng), r * u(rng), r * u(rng));
            KAM_Point3d q;
            double t = U, d = U;
            ClosestPointOnCurve(p, KAM_Curve3d_ptr(curve), q, &t, &d, &cache);
            const double brute = SpanBruteForce(*curve, samples, p);
            EXPECT_LE(d, brute + 1e-9 * size);
            EXPECT_NEAR(d, Dist(p, curve->PointAt(t, 0)), 1e-12 * std::max(size, 1.0));
        }
    }
}

// Answers with a cache are the answers on a fresh copy of the curve, sampled anew, bit for bit;
// after every kind of edit the cache answers for the edited curve, not the one it sampled.
TEST(CurveSampleCache, SameAnswersAndFollowsEdits) {
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    auto expectSame = [&](const KAM_Curve3d_ptr& curve, KAM_CurveSampleCache& cache) {
        const KAM_Curve3d_ptr copy(curve->Duplicate());
        ASSERT_TRUE(copy);
        for (int k = 0; k < 5; ++k) {
            const double pz = u(rng), py = u(rng), px = u(rng);
            const KAM_Point3d p(px, py, pz);
            KAM_Point3d q0, q1;
            double t0 = U, d0 = U, t1 = U, d1 = U;
            ClosestPointOnCurve(p, copy, q0, &t0, &d0);
            ClosestPointOnCurve(p, curve, q1, &t1, &d1, &cache);
            ASSERT_EQ(t0, t1);
            ASSERT_EQ(d0, d1);
            ASSERT_EQ(q0, q1);
        }
    };
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const KAM_NurbsCurve3d_ptr curve = RandomWindingCurve3d(rng, trial % 2 == 1);
        const KAM_Curve3d_ptr shared(curve);
        KAM_CurveSampleCache cache;
        expectSame(shared, cache);
        const double moved = u(rng);
        ASSERT_TRUE(curve->SetCV(curve->Count() / 2, KAM_Point3d(moved, 2.0, -1.0)));
        expectSame(shared, cache);
        if (curve->IsRational()) {
            ASSERT_TRUE(curve->Engine().SetWeight(0, 2.5));
            expectSame(shared, cache);
        }
        ASSERT_TRUE(curve->SetDomain(KAM_Interval(-1.0, 3.0)));
        expectSame(shared, cache);
        ASSERT_TRUE(curve->Reverse());
        expectSame(shared, cache);
        KAM_Xform shift;
        shift.m[0][3] = 0.25;
        ASSERT_TRUE(curve->Transform(shift));
        expectSame(shared, cache);
        // Another curve through the same cache.
        const KAM_Curve3d_ptr other(RandomWindingCurve3d(rng, false));
        expectSame(other, cache);
    }
    // An invalid curve empties nothing into the answer.
    KAM_CurveSampleCache cache;
    EXPECT_FALSE(cache.Update(KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d())));
    KAM_Point3d q;
    double t = 0, d = 0;
    ClosestPointOnCurve({1, 1, 1}, KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d()), q, &t, &d, &cache);
    EXPECT_FALSE(q.IsSet());
    EXPECT_EQ(t, U);
    EXPECT_EQ(d, U);
}

// Four threads query one curve, each with its own cache, and get the answers of one thread.
TEST(CurveSampleCache, ThreadsWithTheirOwnCaches) {
    std::mt19937 rng(47);
    const KAM_Curve3d_ptr curve(RandomWindingCurve3d(rng, true));
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 200; ++i) {
        const double pz = u(rng), py = u(rng), px = u(rng);
        points.push_back({px, py, pz});
    }
    std::vector<double> expected(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        KAM_Point3d q;
        ClosestPointOnCurve(points[i], curve, q, &expected[i], nullptr);
    }
    std::vector<std::vector<double>> got(4, std::vector<double>(points.size(), U));
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k]() {
            KAM_CurveSampleCache cache;
            for (size_t i = 0; i < points.size(); ++i) {
                KAM_Point3d q;
                ClosestPointOnCurve(points[i], curve, q, &got[size_t(k)][i], nullptr, &cache);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[size_t(k)], expected) << "thread " << k;
}

namespace {

// One trial of GlobalMinimumOnWindingCurves with another seed, drawn in the same order: the curve
// and its two query points (the refinement seeds drawn after each point are drawn and dropped).
struct WindingCase {
    WindingCurve shape;
    KAM_NurbsCurve3d_ptr curve3d;
    KAM_NurbsCurve2d_ptr curve2d;
    KAM_Point3d points3d[2];
    KAM_Point2d points2d[2];
};
WindingCase DrawWindingCase(std::mt19937& rng, int trial) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0), w(0.3, 3.0);
    WindingCase c;
    c.shape = RandomKnots(rng);
    if (trial % 2 == 0) {
        std::vector<KAM_Point3d> cv;
        std::vector<double> weights;
        for (int i = 0; i < c.shape.Count(); ++i) {
            const double cx = u(rng), cy = u(rng), cz = u(rng);
            cv.push_back({cx, cy, cz});
            weights.push_back(w(rng));
        }
        c.curve3d = MakeCurve3d(c.shape.degree, c.shape.knots, cv, trial % 4 == 0 ? &weights : nullptr);
        for (KAM_Point3d& p : c.points3d) {
            p = QueryPoint<KAM_NurbsCurve3d, KAM_Point3d>(rng, *c.curve3d, [&](double r) {
                const double ox = u(rng), oy = u(rng), oz = u(rng);
                return KAM_Point3d(r * ox, r * oy, r * oz);
            });
            (void)f(rng);  // the seed of the refinement check
        }
    } else {
        std::vector<KAM_Point2d> cv;
        for (int i = 0; i < c.shape.Count(); ++i) {
            const double cx = u(rng), cy = u(rng);
            cv.push_back({cx, cy});
        }
        c.curve2d = MakeCurve2d(c.shape.degree, c.shape.knots, cv);
        for (KAM_Point2d& p : c.points2d) {
            p = QueryPoint<KAM_NurbsCurve2d, KAM_Point2d>(rng, *c.curve2d, [&](double r) {
                const double ox = u(rng), oy = u(rng);
                return KAM_Point2d(r * ox, r * oy);
            });
            (void)f(rng);  // the seed of the refinement check
        }
    }
    return c;
}

}  // namespace

// Winding curves of other seeds where the search once returned a local minimum: two minima within
// one sample step (the second one was taken as covered), and far points beside spans a thousandth
// as long as their neighbours, where the refinement stalled on a flat stretch.
TEST(ClosestPointOnCurve, NamedWindingCasesReachTheGlobalMinimum) {
    struct Row {
        const char* name;
        unsigned seed;
        int trial;
    };
    const Row rows[] = {
        {"two minima in one step: plane quintic of six spans", 1u, 1975},
        {"two minima in one step: plane quadratic of two spans", 2u, 2827},
        {"two minima in one step: plane cubic of ten spans", 3u, 2919},
        {"two minima in one step: plane cubic of two spans", 7u, 161},
        {"two minima in one step: plane quintic of eight spans", 7u, 779},
        {"two minima in one step: plane quadratic of eleven spans", 8u, 2471},
        {"two minima in one step: plane quadratic of ten spans", 8u, 3781},
        {"far point, flat stretch: rational quadratic of ten spans", 2u, 240},
        {"far point, flat stretch: rational quadratic of two spans", 2u, 2196},
        {"far point, flat stretch: plane quadratic of two spans", 2u, 3995},
        {"far point, flat stretch: plane quadratic of seven spans", 3u, 2619},
        {"far point, flat stretch: plane quadratic of eight spans", 8u, 187},
        {"far point, flat stretch: rational quadratic of seven spans", 8u, 792},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " (seed " << row.seed << ", trial " << row.trial << ")");
        std::mt19937 rng(row.seed);
        for (int trial = 0; trial < row.trial; ++trial) (void)DrawWindingCase(rng, trial);
        const WindingCase c = DrawWindingCase(rng, row.trial);
        for (int k = 0; k < 2; ++k) {
            double d = U, brute = U, size = 0.0, t = U;
            if (c.curve3d) {
                KAM_Point3d q;
                ClosestPointOnCurve(c.points3d[k], KAM_Curve3d_ptr(c.curve3d), q, &t, &d);
                brute = SpanBruteForce(*c.curve3d, c.shape.knots, c.points3d[k], 300);
                size = Extent(*c.curve3d);
            } else {
                KAM_Point2d q;
                ClosestPointOnCurve2d(c.points2d[k], KAM_Curve2d_ptr(c.curve2d), q, &t, &d);
                brute = SpanBruteForce(*c.curve2d, c.shape.knots, c.points2d[k], 300);
                size = Extent(*c.curve2d);
            }
            EXPECT_LE(d, brute + 1e-9 * size) << "point " << k;
        }
    }
}

namespace {

// An independent reference for the nearest distance: every span sampled alike and then bisected
// where a sample step is long against the distance there (near points see the distance change
// fastest), then polished by golden section on every step that could hold a nearer point. The
// evenly spaced samples do not depend on the point: they are evaluated once for all its queries.
class ReferenceCurve {
public:
    ReferenceCurve(const KAM_Curve3d& curve, const std::vector<double>& knots, int perSpan)
        : m_curve(curve), m_domain(curve.Domain()) {
        for (size_t i = 0; i + 1 < knots.size(); ++i) {
            const double lo = std::max(knots[i], m_domain.Min()), hi = std::min(knots[i + 1], m_domain.Max());
            if (!(lo < hi)) continue;
            std::vector<Node> nodes{NodeAt(lo)};
            for (int j = 1; j <= perSpan; ++j)
                nodes.push_back(NodeAt(j == perSpan ? hi : lo + (hi - lo) * j / perSpan));
            m_spans.push_back(std::move(nodes));
        }
        m_end = NodeAt(m_domain.Max());
    }

    double Distance(const KAM_Point3d& p) const {
        struct Sample {
            double d;
            const Node* node;
        };
        // Bisection nodes live here: a deque keeps the samples' pointers to them valid.
        std::deque<Node> added;
        std::vector<Sample> samples;
        auto add = [&](const Node& a, double da, const Node& b, double db, auto& self, int depth) -> void {
            const double chord = Dist(a.above, b.below);
            if (depth < 6 && chord > 0.25 * std::min(da, db)) {
                const Node& m = added.emplace_back(NodeAt(0.5 * (a.t + b.t)));
                const double dm = Dist(m.at, p);
                self(a, da, m, dm, self, depth + 1);
                samples.push_back({dm, &m});
                self(m, dm, b, db, self, depth + 1);
            }
        };
        for (const std::vector<Node>& nodes : m_spans) {
            const Node* a = &nodes[0];
            double da = Dist(a->at, p);
            samples.push_back({da, a});
            const int perSpan = int(nodes.size()) - 1;
            for (int j = 1; j <= perSpan; ++j) {
                const Node* b = &nodes[size_t(j)];
                const double db = Dist(b->at, p);
                add(*a, da, *b, db, add, 0);
                if (j < perSpan) samples.push_back({db, b});
                a = b, da = db;
            }
        }
        samples.push_back({Dist(m_end.at, p), &m_end});
        const int n = int(samples.size());
        double best = 1e300;
        for (const Sample& s : samples) best = std::min(best, s.d);
        // Every sample step whose arc could come nearer than the nearest sample, the arc being within
        // about its chord of the step's ends, polished on its own: two minima a step apart need not
        // show as two minima of the samples.
        const double nearest = best;
        for (int i = 0; i + 1 < n; ++i) {
            const double lo = samples[i].node->t, hi = samples[i + 1].node->t;
            if (!(lo < hi)) continue;
            const double chord = Dist(samples[i].node->above, samples[i + 1].node->below);
            if (!(std::min(samples[i].d, samples[i + 1].d) - chord < nearest)) continue;
            double t = 0.0;
            best = std::min(best, GoldenMinimum([&](double s) { return Dist(m_curve.PointAt(s, 0), p); }, lo, hi, t));
        }
        return best;
    }

private:
    // A parameter with its points from above and from below, and the one its distance is measured
    // to (from above, but from below at the domain's end).
    struct Node {
        double t;
        KAM_Point3d above, below, at;
    };
    Node NodeAt(double t) const {
        const KAM_Point3d above = m_curve.PointAt(t, 1), below = m_curve.PointAt(t, 0);
        return {t, above, below, t == m_domain.Max() ? below : above};
    }

    const KAM_Curve3d& m_curve;
    KAM_Interval m_domain;
    std::vector<std::vector<Node>> m_spans;  // each knot span's evenly spaced samples, both ends included
    Node m_end;
};

double ReferenceDistance(const KAM_Curve3d& curve, const std::vector<double>& knots, const KAM_Point3d& p,
                         int perSpan) {
    return ReferenceCurve(curve, knots, perSpan).Distance(p);
}

// Knots of the kinds the queries meet: uniform, random lengths, spans a thousandth as long as
// their neighbours, and kinks; clamped, or uniform and unclamped for a closed curve.
std::vector<double> DifferentialKnots(std::mt19937& rng, int degree, int spans, int kind) {
    std::uniform_real_distribution<double> len(0.0, 1.0);
    std::vector<double> k;
    if (kind == 4) {
        for (int i = 0; i < spans + 2 * degree - 1; ++i) k.push_back(i);
        return k;
    }
    k.assign(degree, 0.0);
    double at = 0.0;
    for (int i = 1; i <= spans; ++i) {
        double step = 1.0;
        if (kind == 1) step = 0.2 + len(rng);
        if (kind == 2) step = len(rng) < 0.3 ? 1e-3 * (0.1 + len(rng)) : 0.5 + len(rng);
        at += step;
        const int m = i == spans ? degree : (kind == 3 && len(rng) < 0.4 ? degree : 1);
        for (int j = 0; j < m; ++j) k.push_back(at);
    }
    return k;
}

// Query points of the awkward kinds: near the curve, at and around centres of curvature (where
// several nearly equal minima meet), beyond the ends along the tangent, and far away.
KAM_Point3d DifferentialQuery(std::mt19937& rng, const KAM_Curve3d& curve, double size) {
    std::uniform_real_distribution<double> f(0.0, 1.0), u(-1.0, 1.0);
    const KAM_Interval dom = curve.Domain();
    const int kind = int(5.0 * f(rng));
    const double t = dom.ParameterAt(f(rng));
    const double ox = u(rng);
    const double oy = u(rng);
    const double oz = u(rng);
    const KAM_Point3d jitter(ox, oy, oz);
    KAM_Point3d c, d1, d2;
    if (kind == 1 && curve.Ev2Der(t, c, d1, d2, 0)) {
        const double speed2 = d1.SquaredLength();
        const KAM_Point3d normal = d2 - (DotProduct3d(d2, d1) / speed2) * d1;
        const double n2 = normal.SquaredLength();
        // The radius along the unit normal, where it is not far beyond the curve's size.
        if (speed2 > 0.0 && n2 > 0.0 && speed2 * speed2 < 100.0 * size * size * n2)
            return c + (speed2 / n2) * normal + (1e-6 * size * f(rng)) * jitter;
    }
    if (kind == 2) {
        const bool start = f(rng) < 0.5;
        const double end = start ? dom.Min() : dom.Max();
        const KAM_Point3d e = curve.PointAt(end, start ? 1 : 0), tangent = curve.TangentAt(end, start ? 1 : 0);
        return e + ((start ? -1.0 : 1.0) * size * f(rng)) * tangent + (0.2 * size) * jitter;
    }
    if (kind == 3) return (20.0 * size) * jitter;
    return curve.PointAt(t, 0) + (std::pow(10.0, -3.0 * f(rng)) * 0.2 * size) * jitter;
}

}  // namespace

// Seeded random curves against the reference, with the kept samples and without: degree 1 to 5,
// rational and not, short spans and kinks, closed curves, the ten-span cubic the timing runs on
// with its own queries, and a rational circle queried at its centre. An answer is wrong when its
// distance exceeds the reference's by more than a billionth of it. With KAM_TEST_LONG=1 every curve
// is checked; otherwise curves 0 to 24 (the timed cubic and the circle among them) and the named
// ones, those a search that passes over a Bezier piece by its chord alone (not its bound on how far
// the piece strays from the chord) answers wrongly.
TEST(ClosestPointOnCurve, MatchesAReferenceOnAwkwardCases) {
    struct Curve {
        KAM_NurbsCurve3d_ptr curve;
        std::vector<double> knots;
    };
    std::vector<Curve> curves;
    // The timed cubic draws its points' coordinates as one call's arguments: both orders.
    for (const bool xFirst : {true, false}) {
        std::mt19937 rng(21);
        std::uniform_real_distribution<double> u(-1, 1);
        std::vector<KAM_Point3d> cv;
        for (int i = 0; i < 13; ++i) {
            double x = 0, y = 0, z = 0;
            if (xFirst) {
                x = u(rng), y = u(rng), z = u(rng);
            } else {
                z = u(rng), y = u(rng), x = u(rng);
            }
            cv.push_back({i + 0.5 * x, y, z});
        }
        const std::vector<double> k = ClampedKnots(3, 10);
        curves.push_back({Nurbs(3, k, cv), k});
    }
    {
        const double r = std::sqrt(0.5);
        const std::vector<double> k = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
        curves.push_back({Nurbs(2, k,
                                {{1, 0, 0},
                                 {1, 1, 0},
                                 {0, 1, 0},
                                 {-1, 1, 0},
                                 {-1, 0, 0},
                                 {-1, -1, 0},
                                 {0, -1, 0},
                                 {1, -1, 0},
                                 {1, 0, 0}},
                                {1, r, 1, r, 1, r, 1, r, 1}),
                          k});
    }
    std::mt19937 rng(1717);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0), w(0.3, 3.0);
    std::uniform_int_distribution<int> degrees(1, 5), spanCounts(1, 12), kinds(0, 4);
    while (curves.size() < 1000) {
        const int degree = degrees(rng);
        const int kind = kinds(rng);
        const bool closed = kind == 4 && degree >= 2;
        // A closed curve repeats its first degree points at its end: enough spans that they differ.
        const int spans = std::max(spanCounts(rng), closed ? degree + 1 : 1);
        const std::vector<double> k = DifferentialKnots(rng, degree, spans, closed ? 4 : kind % 4);
        const int count = int(k.size()) - degree + 1;
        std::vector<KAM_Point3d> cv;
        std::vector<double> weights;
        for (int i = 0; i < count; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            cv.push_back({x + (f(rng) < 0.5 ? 0.0 : 0.5 * i), y, z});
            weights.push_back(w(rng));
        }
        if (closed)
            for (int i = 0; i < degree; ++i)
                cv[size_t(count - degree + i)] = cv[size_t(i)],
                                           weights[size_t(count - degree + i)] = weights[size_t(i)];
        const bool rational = f(rng) < 0.5;
        curves.push_back({Nurbs(degree, k, cv, rational ? weights : std::vector<double>()), k});
    }
    // The points are drawn in order for every curve, then checked on worker threads in runs of at
    // most 32 points of one curve, each run with a cache of its own; past ten failures the rest are
    // counted, not reported.
    std::vector<std::vector<KAM_Point3d>> pointsOf(curves.size());
    std::vector<double> sizes(curves.size());
    for (size_t c = 0; c < curves.size(); ++c) {
        const KAM_Curve3d_ptr curve(curves[c].curve);
        const double size = sizes[c] = Extent(*curves[c].curve);
        std::vector<KAM_Point3d>& points = pointsOf[c];
        if (c <= 1) {
            std::mt19937 timed(13);
            std::uniform_real_distribution<double> s(-1, 1);
            for (int i = 0; i < 256; ++i) {
                const double x = s(timed);
                const double y = s(timed);
                const double z = s(timed);
                points.push_back({6.0 + 7.0 * x, y, z});
            }
        } else if (c == 2) {
            points = {{0, 0, 0}, {1e-9, -2e-9, 0}, {0, 0, 3}, {0.5, 0.5, 0}, {0, 0, -1e-3}};
        }
        for (int k = 0; k < 5; ++k) points.push_back(DifferentialQuery(rng, *curve, size));
    }
    struct Tally {
        int wrong = 0, queries = 0;
        double worst = 0.0;
    };
    struct Run {
        size_t curve, begin, end;
    };
    const size_t named[] = {26,  56,  135, 214, 252, 268, 288, 305, 316, 361, 385, 404, 503, 518, 537, 561,
                            567, 587, 610, 723, 770, 818, 821, 833, 881, 887, 898, 916, 937, 970, 986};
    std::vector<Run> runs;
    for (size_t c = 0; c < curves.size(); ++c) {
        if (!kam_test::LongRun() && c >= 25 && std::find(std::begin(named), std::end(named), c) == std::end(named))
            continue;
        for (size_t b = 0; b < pointsOf[c].size(); b += 32)
            runs.push_back({c, b, std::min(b + 32, pointsOf[c].size())});
    }
    std::vector<Tally> tallies(runs.size());
    std::atomic<int> reported{0};
    kam_test::ForEachCase(int(runs.size()), [&](int r) {
        const size_t c = runs[size_t(r)].curve;
        const KAM_Curve3d_ptr curve(curves[c].curve);
        const double size = sizes[c];
        Tally& tally = tallies[size_t(r)];
        KAM_CurveSampleCache cache;
        const ReferenceCurve referenceCurve(*curve, curves[c].knots, 12);
        for (size_t i = runs[size_t(r)].begin; i < runs[size_t(r)].end; ++i) {
            const KAM_Point3d& p = pointsOf[c][i];
            const double reference = referenceCurve.Distance(p);
            for (const bool kept : {true, false}) {
                KAM_Point3d q;
                double t = U, d = U;
                ClosestPointOnCurve(p, curve, q, &t, &d, kept ? &cache : nullptr);
                ++tally.queries;
                const double excess = (d - reference) / std::max(reference, 1e-4 * size);
                tally.worst = std::max(tally.worst, excess);
                if (!(excess <= 1e-9) && ++tally.wrong && reported++ < 10)
                    ADD_FAILURE() << "curve " << c << " degree " << curves[c].curve->Degree() << " rational "
                                  << curves[c].curve->IsRational() << " kept " << kept << " point " << p.x << ", "
                                  << p.y << ", " << p.z << " size " << size << ": " << d << " against " << reference;
                if (KAM_IsSet(t)) {
                    EXPECT_NEAR(d, Dist(p, curve->PointAt(t, 0)), 1e-12 * std::max(size, 1.0));
                }
            }
        }
    });
    int wrong = 0, queries = 0;
    double worst = 0.0;
    for (const Tally& tally : tallies)
        wrong += tally.wrong, queries += tally.queries, worst = std::max(worst, tally.worst);
    EXPECT_EQ(wrong, 0) << "of " << queries << ", worst excess " << worst;
}

// Points whose foot lies on a knot, a hair beside it or just beyond its held stretch, on random curves of
// degree 2 to 5 with simple and repeated knots: the first refinement then starts or stops on a
// piece's end, where the search must still find the nearest point on either side. Kept samples and
// fresh ones, against the reference.
TEST(ClosestPointOnCurve, FeetAtAndBesideKnotsReachTheGlobalMinimum) {
    std::mt19937 rng(5701);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    std::uniform_int_distribution<int> degrees(2, 5), spanCounts(3, 9);
    // In multiples of the stretch a knot holds (2^-23, relative to a knot beyond 1), or absolute.
    const double stretches[] = {0.0, 0.0, 0.0, 1.5, -1.5, 70.0, 0.0, 0.0};
    const double offsets[] = {0.0, 1e-12, -1e-12, 0.0, 0.0, 0.0, -1e-4, 1e-3};
    int wrong = 0, queries = 0;
    for (int trial = 0; trial < 150; ++trial) {
        const int degree = degrees(rng);
        const int spans = spanCounts(rng);
        const std::vector<double> k = ClampedKnots(degree, spans, trial % 3 == 2 ? degree : 1);
        const int count = int(k.size()) - degree + 1;
        std::vector<KAM_Point3d> cv;
        for (int i = 0; i < count; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            cv.push_back({i + 0.7 * x, y, z});
        }
        const KAM_NurbsCurve3d_ptr nurbs = Nurbs(degree, k, cv);
        const KAM_Curve3d_ptr curve(nurbs);
        const double size = Extent(*nurbs);
        KAM_CurveSampleCache cache;
        for (int q = 0; q < 12; ++q) {
            const double knot = 1.0 + double(int(f(rng) * (spans - 1)));
            const double t = knot + offsets[q % 8] + stretches[q % 8] * std::max(1.0, knot) / 8388608.0;
            KAM_Point3d c, d1, d2;
            ASSERT_TRUE(curve->Ev2Der(t, c, d1, d2, q % 2));
            // Off the curve across its tangent, near it or as far as the centre of curvature.
            const KAM_Point3d along = (1.0 / std::sqrt(d1.SquaredLength())) * d1;
            KAM_Point3d jitter(u(rng), u(rng), u(rng));
            jitter = jitter - DotProduct3d(jitter, along) * along;
            const KAM_Point3d p =
                c + (std::pow(10.0, -3.0 * f(rng)) * 0.5 / std::sqrt(jitter.SquaredLength())) * jitter;
            const double reference = ReferenceDistance(*curve, k, p, 12);
            for (const bool kept : {true, false}) {
                KAM_Point3d foot;
                double at = U, d = U;
                ClosestPointOnCurve(p, curve, foot, &at, &d, kept ? &cache : nullptr);
                ++queries;
                const double excess = (d - reference) / std::max(reference, 1e-4 * size);
                if (!(excess <= 1e-9) && ++wrong <= 10)
                    ADD_FAILURE() << "trial " << trial << " degree " << degree << " knot " << knot << " at " << t
                                  << " kept " << kept << ": " << d << " against " << reference;
                ASSERT_TRUE(KAM_IsSet(at));
                EXPECT_NEAR(d, Dist(p, curve->PointAt(at, 0)), 1e-12 * std::max(size, 1.0));
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << queries;
}

// Polynomial cubics whose control points repeat: four equal points collapse a span to one point
// (sample chords of no length, a cusp on either side), three make a kink inside a span, and the
// curve runs at small and large scales. Answers with kept samples and without match the reference
// and lie on the curve at their parameter.
TEST(ClosestPointOnCurve, CubicsWithRepeatedControlPointsMatchTheReference) {
    std::mt19937 rng(5703);
    std::uniform_real_distribution<double> u(-1.0, 1.0), f(0.0, 1.0);
    int wrong = 0, queries = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const double scale = trial % 3 == 0 ? 1e-6 : (trial % 3 == 1 ? 1.0 : 1e6);
        const int spans = 4 + trial % 7;
        const std::vector<double> k = ClampedKnots(3, spans);
        const int count = int(k.size()) - 2;
        std::vector<KAM_Point3d> cv;
        for (int i = 0; i < count; ++i) cv.push_back(scale * KAM_Point3d(i + 0.7 * u(rng), u(rng), u(rng)));
        const int repeats = trial % 2 == 0 ? 4 : 3;
        const int at = int(f(rng) * (count - repeats));
        for (int j = 1; j < repeats; ++j) cv[size_t(at + j)] = cv[size_t(at)];
        const KAM_NurbsCurve3d_ptr nurbs = Nurbs(3, k, cv);
        const KAM_Curve3d_ptr curve(nurbs);
        const double size = Extent(*nurbs);
        KAM_CurveSampleCache cache;
        for (int q = 0; q < 16; ++q) {
            // Near the repeated points half the time, else anywhere; near the curve or far from it.
            const KAM_Point3d base =
                q % 2 == 0 ? cv[size_t(at)] : nurbs->PointAt(nurbs->Domain().ParameterAt(f(rng)), 0);
            const double r = scale * (q % 4 < 2 ? 1e-3 : 1.5);
            const KAM_Point3d p = base + KAM_Point3d(r * u(rng), r * u(rng), r * u(rng));
            const double reference = ReferenceDistance(*curve, k, p, 12);
            for (const bool kept : {true, false}) {
                SCOPED_TRACE(testing::Message() << "trial " << trial << " query " << q << " kept " << kept);
                KAM_Point3d foot;
                double t = U, d = U;
                ClosestPointOnCurve(p, curve, foot, &t, &d, kept ? &cache : nullptr);
                ++queries;
                ASSERT_TRUE(KAM_IsSet(t));
                const double excess = (d - reference) / std::max(reference, 1e-4 * size);
                if (!(excess <= 1e-9) && ++wrong <= 10) ADD_FAILURE() << d << " against " << reference;
                EXPECT_NEAR(d, Dist(p, nurbs->PointAt(t, 0)), 1e-12 * size);
                EXPECT_NEAR(d, Dist(p, foot), 1e-12 * size);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << queries;
}
