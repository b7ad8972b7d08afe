// Tests of the relaxation of interior control points and of the copies of kept end rows.
#include "kernel/strips/control_point_relaxation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

std::vector<double> Values(const KAM_NurbsCurveBase& e) {
    return std::vector<double>(e.Values(), e.Values() + e.Count() * e.Stride());
}

std::vector<double> NetValues(const KAM_NurbsSurface& s) {
    return std::vector<double>(s.Net(), s.Net() + s.Count(0) * s.Count(1) * s.Stride());
}

std::vector<double> KnotList(const KAM_KnotVector& k) {
    std::vector<double> out;
    for (int i = 0; i < k.KnotCount(); ++i) out.push_back(k.Knot(i));
    return out;
}

KAM_NurbsCurve3d_ptr CurveFromEngine(const KAM_NurbsCurveBase& e) {
    KAM_NurbsCurve3d_ptr c = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(e.Knots(), e.IsRational()));
    c->Engine() = e;
    return c;
}

// Homogeneous derivatives 0 .. n at t from the given side.
std::vector<double> Jet(KAM_NurbsCurveBase& e, double t, int n, int side) {
    std::vector<double> out(std::size_t((n + 1) * e.Stride()));
    EXPECT_TRUE(e.EvaluateHomogeneous(t, out.data(), n, side));
    return out;
}

double MaxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return a.size() == b.size() ? m : 1e300;
}

// Each order of the two jets (stride values per order) within 1e-9 of that order's size.
void ExpectJetsAgree(const std::vector<double>& a, const std::vector<double>& b, int stride) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t r = 0; r * std::size_t(stride) < a.size(); ++r) {
        const std::vector<double> ar(a.begin() + long(r) * stride, a.begin() + long(r + 1) * stride);
        const std::vector<double> br(b.begin() + long(r) * stride, b.begin() + long(r + 1) * stride);
        EXPECT_LE(MaxDifference(ar, br), 1e-9 * std::max(MaxAbs(br), 1.0)) << "order " << r;
    }
}

TEST(RelaxInteriorControlPoints, BezierFixtures) {
    const std::vector<KAM_Point3d> cubic = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}};
    struct Case {
        const char* name;
        int c, b;
        std::vector<KAM_Point3d> expected;
    };
    const Case cases[] = {
        {"counts 1, 1: inner points on the chord", 1, 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"counts 2, 2 cover the curve", 2, 2, cubic},
        {"counts 3, 1 cover the curve", 3, 1, cubic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr curve = Nurbs(3, ClampedKnots(3, 1), cubic);
        ASSERT_TRUE(RelaxInteriorControlPoints(curve, c.c, c.b));
        for (int i = 0; i < 4; ++i) {
            KAM_Point3d p;
            ASSERT_TRUE(curve->GetCV(i, p));
            EXPECT_LE((p - c.expected[std::size_t(i)]).Length(), 1e-15) << i;
        }
    }
}

// The quintic Bezier rule with two kept points at each end, against the blend written out here.
TEST(RelaxInteriorControlPoints, QuinticBezierBlend) {
    const std::vector<KAM_Point3d> p = {{0, 0, 0}, {1, 1, 0}, {2, 1.5, 0.5}, {3, 0, 2}, {4, -1, 1}, {5, 0, 0}};
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        const std::vector<double> w = rational ? std::vector<double>{1, 0.8, 1.4, 0.7, 1.2, 1} : std::vector<double>{};
        KAM_NurbsCurve3d_ptr curve = Nurbs(5, ClampedKnots(5, 1), p, w);
        const std::vector<double> before = Values(curve->Engine());
        ASSERT_TRUE(RelaxInteriorControlPoints(curve, 2, 2));
        const int s = curve->Engine().Stride();
        const double* cv = before.data();
        const double* q = curve->Engine().Values();
        const int N = 3;
        for (int i = 1; i < N; ++i) {
            const double t = double(i) / N;
            for (int k = 0; k < s; ++k) {
                const double p0 = cv[1 * s + k], p1 = cv[4 * s + k];
                const double t0 = p0 + N * (p0 - cv[0 * s + k]), t1 = p1 + N * (p1 - cv[5 * s + k]);
                const double arc = (1 - t) * (1 - t) * p0 + t * (1 - t) * (t0 + t1) + t * t * p1;
                const double expected = 0.25 * arc + 0.75 * ((1 - t) * p0 + t * p1);
                EXPECT_NEAR(q[(1 + i) * s + k], expected, 1e-13) << i << " " << k;
            }
        }
        for (int i : {0, 1, 4, 5})
            for (int k = 0; k < s; ++k) EXPECT_EQ(q[i * s + k], cv[i * s + k]);
    }
}

// Random clamped curves of degree 1 to 6 with counts 0 to degree + 1 at each end: the kept points
// stay bit for bit, the end derivatives they carry are kept, knots and sizes stay, and a relaxed
// curve of m + o end conditions is one polynomial of degree m + o - 1 when that fits the degree.
TEST(RelaxInteriorControlPoints, KeepsEndDerivativesOnRandomCurves) {
    std::mt19937 rng(20261215);
    for (int trial = 0; trial < 600; ++trial) {
        std::uniform_int_distribution<int> degreeDraw(1, 6);
        const int d = degreeDraw(rng);
        std::uniform_int_distribution<int> extraDraw(1, 7);
        const int n = d + extraDraw(rng);
        const bool rational = trial % 3 == 0;
        const bool simpleKnots = trial % 2 == 0;
        std::unique_ptr<KAM_NurbsCurveBase> e =
            kam_test::RandomEngineCurve(rng, d, n, rational, true, simpleKnots ? 1 : std::max(d - 1, 1));
        std::uniform_int_distribution<int> countDraw(0, d + 1);
        const int c = countDraw(rng);
        const int b = countDraw(rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << d << " count " << n << " counts " << c
                                        << ", " << b);
        KAM_NurbsCurve3d_ptr curve = CurveFromEngine(*e);
        const std::vector<double> before = Values(*e), knots = KnotList(e->Knots());
        ASSERT_TRUE(RelaxInteriorControlPoints(curve, c, b));
        KAM_NurbsCurveBase& r = curve->Engine();
        ASSERT_EQ(r.Count(), n);
        ASSERT_EQ(r.Degree(), d);
        EXPECT_EQ(KnotList(r.Knots()), knots);
        const std::vector<double> after = Values(r);
        if (c + b >= n) {
            EXPECT_EQ(after, before);
            continue;
        }
        const int s = r.Stride();
        const bool bezier = e->Knots().SpanCount() == 1 && c >= 1 && b >= 1;
        const int keptStart = bezier ? c : std::min(c, d), keptEnd = bezier ? b : std::min(b, d);
        for (int i = 0; i < keptStart * s; ++i) EXPECT_EQ(after[std::size_t(i)], before[std::size_t(i)]);
        for (int i = (n - keptEnd) * s; i < n * s; ++i) EXPECT_EQ(after[std::size_t(i)], before[std::size_t(i)]);
        if (bezier) continue;

        const int m = std::max(std::min(c, d), 1), o = std::max(std::min(b, d), 1);
        const KAM_Interval dom = r.Domain();
        ExpectJetsAgree(Jet(r, dom.t0, m - 1, 1), Jet(*e, dom.t0, m - 1, 1), s);
        ExpectJetsAgree(Jet(r, dom.t1, o - 1, 0), Jet(*e, dom.t1, o - 1, 0), s);
        if (simpleKnots) {
            // The relaxed curve lies in the space of m + o points on the input's knots less
            // n - m - o of them: its d-th derivative jumps at no more than m + o - d - 1 knots.
            int jumps = 0;
            for (int i = d; i < n - 1; ++i) {
                const double knot = r.Knots().Knot(i);
                const std::vector<double> below = Jet(r, knot, d, 0), above = Jet(r, knot, d, 1);
                const std::vector<double> db(below.end() - s, below.end()), da(above.end() - s, above.end());
                if (MaxDifference(db, da) > 1e-7 * std::max({MaxAbs(db), MaxAbs(da), 1.0})) ++jumps;
            }
            EXPECT_LE(jumps, std::max(m + o - d - 1, 0));
        }
        if (m + o - 1 < d) {
            // Derivative m + o of a polynomial of degree m + o - 1 vanishes in every span.
            const int order = m + o;
            for (int k = 0; k <= 10; ++k) {
                const double t = dom.ParameterAt(k / 10.0);
                const std::vector<double> jet = Jet(r, t, order, 0);
                const std::vector<double> top(jet.end() - s, jet.end());
                EXPECT_LE(MaxAbs(top), 1e-10 * MaxAbs(jet)) << "at " << t;
            }
        }
    }
}

// Curves that already are the simplest ones for their end conditions stay as they are.
TEST(RelaxInteriorControlPoints, SmoothCurvesStay) {
    struct Case {
        const char* name;
        int degree;                  // of the smooth curve, raised to 3
        std::vector<double> knots;   // of the smooth curve
        std::vector<double> insert;  // refined to the tested curve
        int c, b;
    };
    const Case cases[] = {
        {"cubic Hermite refined, counts 2, 2", 3, ClampedKnots(3, 1), {0.2, 0.45, 0.5, 0.8}, 2, 2},
        {"quadratic raised and refined, counts 2, 1", 2, ClampedKnots(2, 1), {0.3, 0.3, 0.6}, 2, 1},
        {"line raised and refined, counts 0, 0", 1, ClampedKnots(1, 1), {0.1, 0.7}, 0, 0},
        {"cubic spline on the reduced knots, counts 3, 3", 3, {0, 0, 0, 2, 4, 5, 5, 5}, {1, 3}, 3, 3},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(-2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = int(c.knots.size()) - c.degree + 1;
        std::vector<KAM_Point3d> p;
        for (int i = 0; i < count; ++i) {
            const double x = coordinate(rng);
            const double y = coordinate(rng);
            const double z = coordinate(rng);
            p.push_back({x, y, z});
        }
        KAM_NurbsCurve3d_ptr curve = Nurbs(c.degree, c.knots, p);
        ASSERT_TRUE(curve->Engine().IncreaseDegree(3));
        KAM_Array<double> insert = List(c.insert);
        ASSERT_TRUE(InsertKnotsAt(curve->Engine(), insert, 1e-12));
        const std::vector<double> before = Values(curve->Engine());
        ASSERT_TRUE(RelaxInteriorControlPoints(curve, c.c, c.b));
        EXPECT_LE(MaxDifference(Values(curve->Engine()), before), 1e-12);
    }
}

// The knot rule of the general case: a cubic of 8 points with counts 3, 3 is relaxed on its knots
// less two simple ones: first the lowest multiplicity with the closest neighbours (1 of 0..5),
// then again (3, whose neighbours 2 and 4 are closer than 0 and 3 around 2). The third derivative
// is continuous exactly there.
TEST(RelaxInteriorControlPoints, GeneralCaseDropsTheRuleKnots) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coordinate(-2, 2);
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 8; ++i) {
        const double x = coordinate(rng);
        const double y = coordinate(rng);
        const double z = coordinate(rng);
        p.push_back({x, y, z});
    }
    KAM_NurbsCurve3d_ptr curve = Nurbs(3, ClampedKnots(3, 5), p);
    ASSERT_TRUE(RelaxInteriorControlPoints(curve, 3, 3));
    KAM_NurbsCurveBase& e = curve->Engine();
    for (double knot : {1.0, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(knot);
        const std::vector<double> below = Jet(e, knot, 3, 0), above = Jet(e, knot, 3, 1);
        const double jump = MaxDifference(std::vector<double>(below.begin() + 9, below.end()),
                                          std::vector<double>(above.begin() + 9, above.end()));
        if (knot == 1.0 || knot == 3.0) {
            EXPECT_LE(jump, 1e-10);
        } else {
            EXPECT_GT(jump, 1e-6);
        }
    }
}

TEST(RelaxInteriorControlPoints, RefusedInput) {
    struct Case {
        const char* name;
        std::vector<double> knots;
        int c, b;
        bool nan;
        bool ok;
    };
    const Case cases[] = {
        {"unclamped start", {-2, -1, 0, 1, 2, 3, 3, 3}, 1, 1, false, false},
        {"unclamped end", {0, 0, 0, 1, 2, 3, 4, 5}, 1, 1, false, false},
        {"negative count", ClampedKnots(3, 5), -1, 1, false, false},
        {"a NaN control value", ClampedKnots(3, 5), 1, 1, true, false},
        {"unclamped but nothing to do", {-2, -1, 0, 1, 2, 3, 4, 5}, 4, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KAM_Point3d> p;
        for (int i = 0; i < 8; ++i) p.push_back({double(i), std::sin(double(i)), 0});
        KAM_NurbsCurve3d_ptr curve = Nurbs(3, c.knots, p);
        if (c.nan) curve->Engine().Values()[7] = std::nan("");
        const std::vector<double> before = Values(curve->Engine());
        EXPECT_EQ(RelaxInteriorControlPoints(curve, c.c, c.b), c.ok);
        const std::vector<double> after = Values(curve->Engine());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(after[i] == before[i] || (std::isnan(after[i]) && std::isnan(before[i])));
    }
    EXPECT_FALSE(RelaxInteriorControlPoints(KAM_NurbsCurve3d_ptr(), 1, 1));
}

KAM_NurbsSurface_ptr RandomSurface(std::mt19937& rng, int du, int dv, int nu, int nv, bool rational) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(
        new KAM_NurbsSurface(kam_test::RandomKnotVector(rng, du, nu, true, std::max(du - 1, 1)),
                             kam_test::RandomKnotVector(rng, dv, nv, true, std::max(dv - 1, 1)), rational));
    std::uniform_real_distribution<double> coordinate(-2, 2), weight(0.5, 2);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = coordinate(rng);
            const double y = coordinate(rng);
            const double z = coordinate(rng);
            EXPECT_TRUE(s->SetCV(i, j, {x, y, z}));
            if (rational) {
                const double w = weight(rng);
                EXPECT_TRUE(s->SetWeight(i, j, w));
            }
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

// The line along `direction` with the other index at k as a curve of the direction's knots.
KAM_NurbsCurve3d_ptr Line(const KAM_NurbsSurface& s, int direction, int k) {
    KAM_NurbsCurve3d_ptr c = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(s.Knots(direction), s.IsRational()));
    const int w = s.Stride(), nv = s.Count(1);
    for (int t = 0; t < s.Count(direction); ++t) {
        const int i = direction == 0 ? t : k, j = direction == 0 ? k : t;
        std::copy(s.Net() + (i * nv + j) * w, s.Net() + (i * nv + j + 1) * w, c->Engine().Values() + t * w);
    }
    c->Engine().InvalidateCache();
    return c;
}

// Each line of the direction is relaxed as its own curve would be; only the points between the
// kept rows are written, so the kept rows stay bit for bit even for counts above the degree.
TEST(RelaxControlNetInDirection, MatchesTheCurveRuleLineByLine) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 60; ++trial) {
        std::uniform_int_distribution<int> degreeDraw(1, 4), extraDraw(1, 5), dirDraw(0, 1), countDraw(0, 5);
        const int du = degreeDraw(rng);
        const int dv = degreeDraw(rng);
        const int nu = du + extraDraw(rng);
        const int nv = dv + extraDraw(rng);
        const int direction = dirDraw(rng);
        const int start = countDraw(rng);
        const int end = countDraw(rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " direction " << direction << " counts " << start
                                        << ", " << end);
        KAM_NurbsSurface_ptr s = RandomSurface(rng, du, dv, nu, nv, trial % 2 == 0);
        KAM_NurbsSurface_ptr original = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*s));
        ASSERT_TRUE(RelaxControlNetInDirection(direction, s, start, end));
        const int n = s->Count(direction), d = s->Degree(direction), w = s->Stride();
        if (start + end >= n) {
            EXPECT_EQ(NetValues(*s), NetValues(*original));
            continue;
        }
        const int first = std::max(std::min(start, d), 1), last = std::max(std::min(end, d), 1);
        for (int k = 0; k < s->Count(1 - direction); ++k) {
            KAM_NurbsCurve3d_ptr expected = Line(*original, direction, k);
            ASSERT_TRUE(RelaxInteriorControlPoints(expected, first, last));
            KAM_NurbsCurve3d_ptr before = Line(*original, direction, k), got = Line(*s, direction, k);
            for (int t = 0; t < n; ++t)
                for (int x = 0; x < w; ++x) {
                    const double g = got->Engine().Values()[t * w + x];
                    if (t < first || t >= n - last) {
                        EXPECT_EQ(g, before->Engine().Values()[t * w + x]);
                    } else {
                        EXPECT_NEAR(g, expected->Engine().Values()[t * w + x], 1e-12);
                    }
                }
        }
    }
}

// A polynomial surface of bidegree 3 refined to 7 x 7 points: with two kept rows at every edge
// each line is its own relaxation, so the Boolean sum gives the net back.
TEST(RelaxInteriorControlNet, SmoothSurfaceStays) {
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(
            KAM_KnotVector(3, KAM_Interval(0, 1)), KAM_KnotVector(3, KAM_Interval(0, 1)), rational));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                ASSERT_TRUE(
                    s->SetCV(i, j, {i + 0.3 * std::sin(3.0 * j), j + 0.2 * std::cos(2.0 * i), std::sin(i * 1.7 + j)}));
                if (rational) {
                    ASSERT_TRUE(s->SetWeight(i, j, 1 + 0.3 * std::sin(i + 2.0 * j)));
                }
            }
        ASSERT_TRUE(s->InsertKnotsAt(0, List({0.2, 0.5, 0.7}), 1e-12));
        ASSERT_TRUE(s->InsertKnotsAt(1, List({0.3, 0.3, 0.6}), 1e-12));
        const std::vector<double> before = NetValues(*s);
        ASSERT_TRUE(RelaxInteriorControlNet(s, 2, 2, 2, 2));
        EXPECT_LE(MaxDifference(NetValues(*s), before), 1e-12);
        ASSERT_TRUE(RelaxControlNetInDirection(1, s, 2, 2));
        EXPECT_LE(MaxDifference(NetValues(*s), before), 1e-12);
    }
}

// Kept rows stay bit for bit; with a zero count the edge line itself is relaxed. An interior point
// of the result is the Boolean sum written out from the directional relaxations.
TEST(RelaxInteriorControlNet, KeepsFixedRowsAndRelaxesFreeEdges) {
    struct Case {
        int uStart, uEnd, vStart, vEnd;
    };
    const Case cases[] = {{1, 1, 1, 1}, {2, 1, 1, 2}, {3, 3, 2, 2}, {0, 2, 1, 0}, {0, 0, 0, 0}, {2, 0, 3, 1}};
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        for (bool rational : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.uStart << c.uEnd << c.vStart << c.vEnd << (rational ? " rational" : ""));
            KAM_NurbsSurface_ptr s = RandomSurface(rng, 3, 3, 8, 7, rational);
            KAM_NurbsSurface_ptr original = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*s));
            ASSERT_TRUE(RelaxInteriorControlNet(s, c.uStart, c.uEnd, c.vStart, c.vEnd));
            const int nu = 8, nv = 7, w = s->Stride();
            auto P = [&](const KAM_NurbsSurface& x, int i, int j) { return x.Net() + (i * nv + j) * w; };
            for (int i = 0; i < nu; ++i)
                for (int j = 0; j < nv; ++j) {
                    const bool kept = i < c.uStart || i >= nu - c.uEnd || j < c.vStart || j >= nv - c.vEnd;
                    if (!kept) continue;
                    const bool onFreeEdge = (c.uStart == 0 && i == 0) || (c.uEnd == 0 && i == nu - 1) ||
                                            (c.vStart == 0 && j == 0) || (c.vEnd == 0 && j == nv - 1);
                    if (onFreeEdge) continue;
                    for (int x = 0; x < w; ++x) EXPECT_EQ(P(*s, i, j)[x], P(*original, i, j)[x]) << i << " " << j;
                }
            // A free edge is its own line relaxed, with the neighbouring counts.
            if (c.uStart == 0) {
                KAM_NurbsCurve3d_ptr edge = Line(*original, 1, 0);
                ASSERT_TRUE(RelaxInteriorControlPoints(edge, std::max(c.vStart, 1), std::max(c.vEnd, 1)));
                for (int j = std::max(c.vStart, 1); j < nv - std::max(c.vEnd, 1); ++j)
                    for (int x = 0; x < w; ++x) EXPECT_NEAR(P(*s, 0, j)[x], edge->Engine().Values()[j * w + x], 1e-12);
            }
            // The interior moved: the input is random, not already relaxed.
            EXPECT_GT(MaxDifference(NetValues(*s), NetValues(*original)), 1e-3);
        }
    }
}

TEST(RelaxInteriorControlNet, RefusedInput) {
    std::mt19937 rng(2);
    KAM_NurbsSurface_ptr s = RandomSurface(rng, 3, 2, 6, 5, false);
    const std::vector<double> before = NetValues(*s);
    EXPECT_FALSE(RelaxInteriorControlNet(s, -1, 1, 1, 1));
    EXPECT_FALSE(RelaxControlNetInDirection(2, s, 1, 1));
    EXPECT_FALSE(RelaxControlNetInDirection(0, s, 1, -1));
    EXPECT_FALSE(RelaxInteriorControlNet(KAM_NurbsSurface_ptr(), 1, 1, 1, 1));
    EXPECT_EQ(NetValues(*s), before);
    // Counts that leave no interior: true, nothing changes.
    EXPECT_TRUE(RelaxInteriorControlNet(s, 3, 3, 1, 1));
    EXPECT_TRUE(RelaxInteriorControlNet(s, 1, 1, 0, 5));
    EXPECT_EQ(NetValues(*s), before);

    // A periodic direction is not clamped.
    KAM_NurbsSurface_ptr periodic = RandomSurface(rng, 3, 2, 6, 5, false);
    KAM_KnotVector& ku = periodic->Knots(0);
    ASSERT_TRUE(ku.SetKnots(List({-2, -1, 0, 1, 2, 3, 4, 5})));
    const std::vector<double> periodicBefore = NetValues(*periodic);
    EXPECT_FALSE(RelaxInteriorControlNet(periodic, 1, 1, 1, 1));
    EXPECT_FALSE(RelaxControlNetInDirection(0, periodic, 1, 1));
    EXPECT_TRUE(RelaxControlNetInDirection(1, periodic, 1, 1));
    EXPECT_EQ(KnotList(periodic->Knots(0)), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5}));

    // A NaN in the net.
    KAM_NurbsSurface_ptr broken = RandomSurface(rng, 3, 2, 6, 5, false);
    KAM_NurbsCurveBase rows(5 * 3, 3, 6, false);
    ASSERT_TRUE(broken->ToDirectionCurve(0, rows));
    rows.Values()[20] = std::nan("");
    ASSERT_TRUE(broken->FromDirectionCurve(0, rows));
    EXPECT_FALSE(RelaxInteriorControlNet(broken, 1, 1, 1, 1));
    EXPECT_TRUE(std::isnan(broken->Net()[20]));
}

KAM_TriangleBezierSurface_ptr Triangle(int n, bool rational, bool linear, std::mt19937& rng) {
    KAM_TriangleBezierSurface_ptr t = KAM_TriangleBezierSurface_ptr::Adopt(new KAM_TriangleBezierSurface(n, rational));
    std::uniform_real_distribution<double> coordinate(-1, 1), weight(0.6, 1.6);
    for (int a = 0; a <= n; ++a)
        for (int b = 0; a + b <= n; ++b) {
            double* p = t->CV(a, b, n - a - b);
            const double w = rational ? weight(rng) : 1.0;
            double x = double(a) / n, y = double(b) / n, z = 0.3 * x - 0.2 * y;
            if (!linear) {
                x += 0.3 * coordinate(rng);
                y += 0.3 * coordinate(rng);
                z = coordinate(rng);
            }
            p[0] = x * w;
            p[1] = y * w;
            p[2] = z * w;
            if (rational) p[3] = w;
        }
    return t;
}

std::vector<double> TriangleValues(const KAM_TriangleBezierSurface& t) {
    return std::vector<double>(t.CV(0, 0, t.Degree()), t.CV(0, 0, t.Degree()) + t.PointCount() * t.Stride());
}

TEST(RelaxTriangleBezierNet, ReplacesOnlyPointsBeyondTheKeptRows) {
    struct Case {
        const char* name;
        int n, cA, cB, cC;
        bool changes;
    };
    const Case cases[] = {
        {"degree 4, counts 1: the three inner points", 4, 1, 1, 1, true},
        {"degree 4, counts 2: no point beyond all rows", 4, 2, 2, 2, false},
        {"degree 6, counts 1, 2, 2", 6, 1, 2, 2, true},
        {"degree 5, counts 3, 1, 1", 5, 3, 1, 1, true},
        {"degree 5, a free side", 5, 0, 2, 1, true},
        {"degree 3, two counts above the degree", 3, 2, 2, 0, false},
    };
    std::mt19937 rng(4);
    for (const Case& c : cases) {
        for (bool rational : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (rational ? ", rational" : ""));
            KAM_TriangleBezierSurface_ptr t = Triangle(c.n, rational, false, rng);
            const std::vector<double> before = TriangleValues(*t);
            ASSERT_TRUE(RelaxTriangleBezierNet(t, c.cA, c.cB, c.cC));
            const std::vector<double> after = TriangleValues(*t);
            bool changed = false;
            for (int a = 0; a <= c.n; ++a)
                for (int b = 0; a + b <= c.n; ++b) {
                    const int k = c.n - a - b;
                    const int at = KAM_TriangleBezierSurface::PointIndex(a, b) * t->Stride();
                    bool same = true;
                    for (int x = 0; x < t->Stride(); ++x)
                        same = same && after[std::size_t(at + x)] == before[std::size_t(at + x)];
                    const bool free = a >= c.cA && b >= c.cB && k >= c.cC;
                    const bool freeSide = (c.cA == 0 && a == 0) || (c.cB == 0 && b == 0) || (c.cC == 0 && k == 0);
                    if (!free && !freeSide) {
                        EXPECT_TRUE(same) << a << b << k;
                    }
                    changed = changed || !same;
                }
            EXPECT_EQ(changed, c.changes);
        }
    }
}

// A net affine in its indices (a flat, evenly spread patch) stays as it is when the counts at
// each line's two ends are both 1 or both above 1; with one of each the quadratic of the Bezier
// rule respaces the points, which still stay in the patch's plane.
TEST(RelaxTriangleBezierNet, AffineNetStays) {
    std::mt19937 rng(6);
    struct Case {
        int n, cA, cB, cC;
        bool exact;
    };
    for (const Case& c : {Case{4, 1, 1, 1, true}, Case{7, 2, 2, 2, true}, Case{8, 3, 2, 2, true},
                          Case{6, 2, 1, 1, false}, Case{5, 0, 1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.cA << c.cB << c.cC);
        KAM_TriangleBezierSurface_ptr t = Triangle(c.n, false, true, rng);
        const std::vector<double> before = TriangleValues(*t);
        ASSERT_TRUE(RelaxTriangleBezierNet(t, c.cA, c.cB, c.cC));
        const std::vector<double> after = TriangleValues(*t);
        if (c.exact) {
            EXPECT_LE(MaxDifference(after, before), 1e-14);
        } else {
            EXPECT_GT(MaxDifference(after, before), 1e-6);
        }
        for (std::size_t i = 0; i < after.size(); i += 3)
            EXPECT_NEAR(after[i + 2], 0.3 * after[i] - 0.2 * after[i + 1], 1e-14);
    }
    EXPECT_FALSE(RelaxTriangleBezierNet(KAM_TriangleBezierSurface_ptr(), 1, 1, 1));
    KAM_TriangleBezierSurface_ptr t = Triangle(4, false, true, rng);
    EXPECT_FALSE(RelaxTriangleBezierNet(t, 1, -1, 1));
}

TEST(CopyEndControlPoints, CopiesTheEndsOrRefusesAnotherForm) {
    std::vector<KAM_Point3d> a, b;
    for (int i = 0; i < 7; ++i) {
        a.push_back({double(i), 1, 2});
        b.push_back({-double(i), -1, -2});
    }
    struct Case {
        const char* name;
        int c, e;
        bool otherForm;
        bool ok;
        std::vector<int> copied;
    };
    const Case cases[] = {
        {"two and one", 2, 1, false, true, {0, 1, 6}},
        {"none", 0, 0, false, true, {}},
        {"covering the curve", 4, 3, false, true, {0, 1, 2, 3, 4, 5, 6}},
        {"rational target", 1, 1, true, false, {}},
        {"negative count", -1, 1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr source = Nurbs(3, ClampedKnots(3, 4), a);
        KAM_NurbsCurve3d_ptr target = c.otherForm ? Nurbs(3, ClampedKnots(3, 4), b, std::vector<double>(7, 1.0))
                                                  : Nurbs(3, ClampedKnots(3, 4), b);
        EXPECT_EQ(CopyEndControlPoints(source, target, c.c, c.e), c.ok);
        for (int i = 0; i < 7; ++i) {
            KAM_Point3d p;
            ASSERT_TRUE(target->GetCV(i, p));
            const bool copied = std::find(c.copied.begin(), c.copied.end(), i) != c.copied.end();
            EXPECT_EQ(p.x, copied ? double(i) : -double(i)) << i;
        }
    }
}

TEST(CopyEdgeControlRows, CopiesTheEdgeBands) {
    std::mt19937 rng(8);
    struct Case {
        int uStart, uEnd, vStart, vEnd;
    };
    for (const Case& c : {Case{1, 0, 0, 2}, Case{0, 0, 0, 0}, Case{3, 3, 0, 0}, Case{1, 1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.uStart << c.uEnd << c.vStart << c.vEnd);
        KAM_NurbsSurface_ptr source = RandomSurface(rng, 2, 2, 6, 5, true);
        KAM_NurbsSurface_ptr target = RandomSurface(rng, 2, 2, 6, 5, true);
        KAM_NurbsSurface_ptr original = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*target));
        ASSERT_TRUE(CopyEdgeControlRows(source, target, c.uStart, c.uEnd, c.vStart, c.vEnd));
        const bool all = c.uStart + c.uEnd >= 6 || c.vStart + c.vEnd >= 5;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j) {
                const bool band = all || i < c.uStart || i >= 6 - c.uEnd || j < c.vStart || j >= 5 - c.vEnd;
                const KAM_NurbsSurface& expected = band ? *source : *original;
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(target->Net()[(i * 5 + j) * 4 + x], expected.Net()[(i * 5 + j) * 4 + x]) << i << " " << j;
            }
    }
    KAM_NurbsSurface_ptr a = RandomSurface(rng, 2, 2, 6, 5, true), b = RandomSurface(rng, 2, 2, 6, 5, false);
    const std::vector<double> before = NetValues(*b);
    EXPECT_FALSE(CopyEdgeControlRows(a, b, 1, 1, 1, 1));
    EXPECT_EQ(NetValues(*b), before);
}

}  // namespace
