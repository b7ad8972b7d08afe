// Curves: derivatives against finite differences on both sides of knots, edits that keep the shape,
// the arc's rational form, closest points, lengths and broken curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_knot.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_plane.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

using on_test::MaxDistance;
using on_test::RandomCurve;

struct Fixture {
    const char* name;
    std::unique_ptr<ON_Curve> curve;
};

std::vector<Fixture> Curves() {
    std::mt19937 rng(1905);
    std::vector<Fixture> out;
    out.push_back({"cubic, simple knots", std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 3, false, 4, {1, 1, 1}))});
    out.push_back({"cubic, double knot", std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 3, false, 4, {2, 1}))});
    out.push_back({"rational quartic", std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 3, true, 5, {1, 3}))});
    out.push_back({"rational quintic 2D", std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 2, true, 6, {2}))});
    out.push_back({"degree 1", std::make_unique<ON_NurbsCurve>(RandomCurve(rng, 3, false, 2, {1, 1}))});
    const ON_Plane plane(ON_3dPoint(1, -2, 0.5), ON_3dVector(0.3, 1, 0.2), ON_3dVector(-1, 0.2, 0.7));
    out.push_back(
        {"arc", std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(plane, 1.7), ON_Interval(0.4, 4.1)), 2.0, 5.0)});
    auto arc_nurbs = std::make_unique<ON_NurbsCurve>();
    EXPECT_EQ(ON_ArcCurve(ON_Arc(ON_Circle(plane, 1.7), ON_Interval(0.4, 4.1))).GetNurbForm(*arc_nurbs), 2);
    out.push_back({"arc's NURBS form", std::move(arc_nurbs)});
    out.push_back(
        {"line", std::make_unique<ON_LineCurve>(ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(-1, 0, 4)), -1.0, 2.0)});
    ON_3dPointArray pts;
    for (int i = 0; i < 5; ++i) pts.Append(ON_3dPoint(i, (i * i) % 3, 0.5 * i));
    out.push_back({"polyline", std::make_unique<ON_PolylineCurve>(pts)});
    // A reversed proxy of part of the rational quartic, on a domain of its own.
    const ON_Interval whole = out[2].curve->Domain();
    auto proxy = std::make_unique<ON_CurveProxy>(out[2].curve.get(),
                                                 ON_Interval(whole.ParameterAt(0.2), whole.ParameterAt(0.9)));
    EXPECT_TRUE(proxy->Reverse());
    EXPECT_TRUE(proxy->SetDomain(10.0, 13.0));
    out.push_back({"reversed proxy", std::move(proxy)});
    return out;
}

// Derivative k (k = 1..4) against differences of derivative k - 1: central inside a span, one-sided
// of second order at a span end, from the side evaluated.
TEST(OnCurve, DerivativesMatchFiniteDifferencesOnBothSidesOfKnots) {
    for (const Fixture& f : Curves()) {
        SCOPED_TRACE(f.name);
        const ON_Curve& c = *f.curve;
        ASSERT_TRUE(c.IsValid());
        const int dim = c.Dimension();
        std::vector<double> sv(static_cast<size_t>(c.SpanCount() + 1));
        ASSERT_TRUE(c.GetSpanVector(sv.data()));
        for (size_t s = 0; s + 1 < sv.size(); ++s) {
            const double a = sv[s], b = sv[s + 1], h = 1e-4 * (b - a);
            struct Where {
                double t;
                int side;
                int kind;
            };  // kind 0 central, -1 left end, +1 right end
            const Where where[] = {{a + 0.37 * (b - a), 0, 0}, {b, -1, -1}, {a, 1, 1}};
            for (const Where& w : where) {
                double v[5 * 3], m1[5 * 3], m2[5 * 3];
                ASSERT_TRUE(c.Evaluate(w.t, 4, dim, v, w.side));
                const double sign = w.kind == 0 ? 1.0 : -w.kind;
                const double t1 = w.kind == 0 ? w.t + h : w.t - sign * h;
                const double t2 = w.kind == 0 ? w.t - h : w.t - 2.0 * sign * h;
                ASSERT_TRUE(c.Evaluate(t1, 4, dim, m1, w.side));
                ASSERT_TRUE(c.Evaluate(t2, 4, dim, m2, w.side));
                for (int k = 1; k <= 4; ++k) {
                    double scale = 1.0;
                    for (int cc = 0; cc < dim; ++cc) scale = std::fmax(scale, std::fabs(v[k * dim + cc]));
                    for (int cc = 0; cc < dim; ++cc) {
                        const double f0 = v[(k - 1) * dim + cc], f1 = m1[(k - 1) * dim + cc],
                                     f2 = m2[(k - 1) * dim + cc];
                        const double fd =
                            w.kind == 0 ? (f1 - f2) / (2.0 * h) : sign * (3.0 * f0 - 4.0 * f1 + f2) / (2.0 * h);
                        EXPECT_NEAR(v[k * dim + cc], fd, 2e-5 * scale * (1.0 + 1.0 / ((b - a) * (b - a))))
                            << "span " << s << " t " << w.t << " side " << w.side << " derivative " << k;
                    }
                }
            }
        }
    }
}

TEST(OnCurve, EditsKeepTheShape) {
    for (const Fixture& f : Curves()) {
        SCOPED_TRACE(f.name);
        const ON_Curve& c = *f.curve;
        const double tol = 1e-12 * on_test::BoxSize(c);
        const ON_Interval d = c.Domain();
        ON_NurbsCurve n;
        ASSERT_GT(c.GetNurbForm(n), 0);
        ASSERT_TRUE(n.IsValid());
        if (c.GetNurbForm(n) == 1) {
            EXPECT_LE(MaxDistance(c, n, 200), tol);
        }
        // Knot insertion to full multiplicity, at a new value and at an existing one.
        for (double s : {0.31, 0.5}) {
            ON_NurbsCurve k = n;
            const double t = n.Domain().ParameterAt(s);
            ASSERT_TRUE(k.InsertKnot(t, k.Degree()));
            EXPECT_EQ(k.KnotMultiplicity(
                          static_cast<int>(std::lower_bound(k.Knots(), k.Knots() + k.KnotCount(), t) - k.Knots())),
                      k.Degree());
            EXPECT_TRUE(k.IsValid());
            EXPECT_LE(MaxDistance(n, k, 200), tol);
        }
        ON_NurbsCurve too_many = n;
        EXPECT_FALSE(too_many.InsertKnot(n.Domain().Mid(), n.Degree() + 1));
        EXPECT_FALSE(too_many.InsertKnot(n.Domain()[1] + 1.0, 1));
        // Degree increase.
        ON_NurbsCurve e = n;
        ASSERT_TRUE(e.IncreaseDegree(n.Degree() + 2));
        EXPECT_EQ(e.Degree(), n.Degree() + 2);
        EXPECT_TRUE(e.IsValid());
        EXPECT_EQ(e.SpanCount(), n.SpanCount());
        EXPECT_LE(MaxDistance(n, e, 200), tol);
        // Split and trim.
        const double t = d.ParameterAt(0.43);
        ON_Curve* left = nullptr;
        ON_Curve* right = nullptr;
        ASSERT_TRUE(c.Split(t, left, right));
        std::unique_ptr<ON_Curve> l(left), r(right);
        EXPECT_EQ(l->Domain(), ON_Interval(d[0], t));
        EXPECT_EQ(r->Domain(), ON_Interval(t, d[1]));
        const ON_Interval ld = l->Domain(), rd = r->Domain();
        EXPECT_LE(MaxDistance(*l, c, 200, &ld), tol);
        EXPECT_LE(MaxDistance(*r, c, 200, &rd), tol);
        ON_Curve* none_l = nullptr;
        ON_Curve* none_r = nullptr;
        EXPECT_FALSE(c.Split(d[0], none_l, none_r));
        EXPECT_EQ(none_l, nullptr);
        std::unique_ptr<ON_Curve> trimmed(c.DuplicateCurve());
        const ON_Interval part(d.ParameterAt(0.2), d.ParameterAt(0.9));
        ASSERT_TRUE(trimmed->Trim(part));
        EXPECT_EQ(trimmed->Domain(), part);
        EXPECT_LE(MaxDistance(*trimmed, c, 200, &part), tol);
        EXPECT_FALSE(trimmed->Trim(ON_Interval(part[0] - 1.0, part[1])));
        // Reverse twice is the identity; once it runs backwards.
        std::unique_ptr<ON_Curve> rev(c.DuplicateCurve());
        ASSERT_TRUE(rev->Reverse());
        for (int i = 0; i <= 20; ++i) {
            const double u = d.ParameterAt(i / 20.0);
            EXPECT_LE(rev->PointAt(-u).DistanceTo(c.PointAt(u)), tol);
        }
    }
}

// Degree elevation is exact: random curves of every kind of knot layout, raised by 1 to 3, keep
// their shape at 200 parameters within 1e-12 of the box and every break keeps its continuity.
TEST(OnNurbsCurve, IncreaseDegreeIsExactOnRandomCurves) {
    std::mt19937 rng(2211);
    std::uniform_int_distribution<int> order_draw(2, 7), raise_draw(1, 3), knot_draw(0, 5), mult_draw(1, 6), coin(0, 1);
    for (int trial = 0; trial < 400; ++trial) {
        const int order = order_draw(rng);
        const int raise = raise_draw(rng);
        const int knots = knot_draw(rng);
        const bool rational = coin(rng) == 1;
        const bool unclamped = coin(rng) == 1;
        std::vector<int> mult;
        for (int k = 0; k < knots; ++k) {
            const int m = mult_draw(rng);
            mult.push_back(std::min(m, order - 1));
        }
        ON_NurbsCurve c = RandomCurve(rng, 3, rational, order, mult);
        if (unclamped && c.CVCount() >= 2 * order - 2) {
            // Spread the end knots so that the curve starts and ends inside its control polygon.
            std::vector<double> k(c.Knots(), c.Knots() + c.KnotCount());
            for (int i = 0; i + 1 < order - 1; ++i) {
                (void)c.SetKnot(i, k[static_cast<size_t>(order - 2)] - 0.3 * (order - 2 - i));  // i in range
                (void)c.SetKnot(c.KnotCount() - 1 - i,
                                k[static_cast<size_t>(c.KnotCount() - order + 1)] + 0.3 * (order - 2 - i));
            }
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " order " << order << " raise " << raise);
        if (!c.IsValid()) continue;
        ON_NurbsCurve e = c;
        ASSERT_TRUE(e.IncreaseDegree(c.Degree() + raise));
        ASSERT_TRUE(e.IsValid());
        EXPECT_EQ(e.Degree(), c.Degree() + raise);
        EXPECT_EQ(e.Domain(), c.Domain());
        EXPECT_LE(MaxDistance(c, e, 200), 1e-12 * on_test::BoxSize(c));
        // Each distinct inner knot gains exactly raise repeats.
        std::vector<double> sv(static_cast<size_t>(c.SpanCount() + 1));
        ASSERT_TRUE(c.GetSpanVector(sv.data()));
        EXPECT_EQ(e.SpanCount(), c.SpanCount());
        for (size_t s = 1; s + 1 < sv.size(); ++s) {
            const int before = static_cast<int>(std::count(c.Knots(), c.Knots() + c.KnotCount(), sv[s]));
            const int after = static_cast<int>(std::count(e.Knots(), e.Knots() + e.KnotCount(), sv[s]));
            EXPECT_EQ(after, before + raise) << "break " << sv[s];
        }
    }
}

TEST(OnNurbsCurve, ExtendFollowsTheEndSpans) {
    std::mt19937 rng(7);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational);
        const ON_NurbsCurve c = RandomCurve(rng, 3, rational, 4, {1, 2});
        const ON_Interval d = c.Domain();
        ON_NurbsCurve e = c;
        const ON_Interval wider(d[0] - 0.3, d[1] + 0.4);
        ASSERT_TRUE(e.Extend(wider));
        EXPECT_EQ(e.Domain(), wider);
        EXPECT_TRUE(e.IsValid());
        // The original extrapolates its end spans; the extension must agree everywhere.
        EXPECT_LE(MaxDistance(e, c, 300), 1e-11);
    }
}

TEST(OnArcCurve, NurbsFormLiesOnTheCircle) {
    const ON_Plane plane(ON_3dPoint(2, 1, -1), ON_3dVector(1, 1, 1));
    for (double sweep : {0.3, 1.5707963267948966, 2.0, 3.5, 6.283185307179586}) {
        SCOPED_TRACE(sweep);
        const ON_ArcCurve arc(ON_Arc(ON_Circle(plane, 2.5), ON_Interval(1.0, 1.0 + sweep)));
        ON_NurbsCurve n;
        ASSERT_EQ(arc.GetNurbForm(n), 2);
        EXPECT_TRUE(n.IsValid());
        EXPECT_TRUE(n.IsRational());
        EXPECT_EQ(n.Domain(), arc.Domain());
        EXPECT_LE(n.PointAtStart().DistanceTo(arc.PointAtStart()), 1e-14 * 4);
        EXPECT_LE(n.PointAtEnd().DistanceTo(arc.PointAtEnd()), 1e-14 * 4);
        for (int i = 0; i <= 400; ++i) {
            const ON_3dPoint p = n.PointAt(n.Domain().ParameterAt(i / 400.0));
            EXPECT_NEAR(p.DistanceTo(plane.origin), 2.5, 1e-13);
            EXPECT_NEAR(plane.DistanceTo(p), 0.0, 1e-13);
        }
        double len = 0.0;
        ASSERT_TRUE(n.GetLength(&len));
        EXPECT_NEAR(len, 2.5 * sweep, 1e-8 * len);
        ON_Arc back;
        EXPECT_TRUE(n.IsArc(nullptr, &back, 1e-10));
        EXPECT_NEAR(back.Radius(), 2.5, 1e-10);
        EXPECT_NEAR(back.AngleRadians(), sweep, 1e-9);
        EXPECT_EQ(arc.IsClosed(), sweep > 6.28);
        EXPECT_EQ(n.IsClosed(), sweep > 6.28);
    }
}

TEST(OnCurve, ClosestPointAgreesWithDenseSampling) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-1.5, 1.5);
    const ON_NurbsCurve c = RandomCurve(rng, 3, true, 4, {1, 1, 2, 1});
    const ON_Interval d = c.Domain();
    const int samples = 20000;
    std::vector<ON_3dPoint> dense(samples + 1);
    for (int i = 0; i <= samples; ++i)
        dense[static_cast<size_t>(i)] = c.PointAt(d.ParameterAt(static_cast<double>(i) / samples));
    for (int trial = 0; trial < 300; ++trial) {
        const double x = coord(rng);
        const double y = coord(rng);
        const double z = coord(rng);
        const ON_3dPoint p(x, y, z);
        double best = INFINITY;
        for (const ON_3dPoint& q : dense) best = std::fmin(best, q.DistanceTo(p));
        double t = 0.0;
        ASSERT_TRUE(c.GetClosestPoint(p, &t));
        EXPECT_LE(c.PointAt(t).DistanceTo(p), best + 1e-12) << trial;
        EXPECT_FALSE(c.GetClosestPoint(p, &t, 0.5 * best)) << trial;
    }
}

TEST(OnNurbsCurve, BrokenCurvesAreInvalid) {
    std::mt19937 rng(3);
    const ON_NurbsCurve good = RandomCurve(rng, 3, true, 4, {1, 1});
    ASSERT_TRUE(good.IsValid());
    struct Case {
        const char* name;
        void (*Break)(ON_NurbsCurve&);
    };
    const Case cases[] = {
        {"decreasing knots", [](ON_NurbsCurve& c) { (void)c.SetKnot(3, c.Knot(4) + 1.0); }},
        {"knot too often",
         [](ON_NurbsCurve& c) {
             for (int i = 3; i <= 5; ++i) (void)c.SetKnot(i, c.Knot(3));
         }},
        {"zero weight", [](ON_NurbsCurve& c) { c.CV(2)[3] = 0.0; }},
        {"negative weight", [](ON_NurbsCurve& c) { c.CV(2)[3] = -1.0; }},
        {"NaN control point", [](ON_NurbsCurve& c) { c.CV(1)[0] = std::nan(""); }},
        {"infinite knot", [](ON_NurbsCurve& c) { c.m_knot.back() = INFINITY; }},
        {"finite knots of an infinite span",
         [](ON_NurbsCurve& c) {
             const double k0 = c.m_knot.front(), k1 = c.m_knot.back();
             for (double& k : c.m_knot) k = (2 * (k - k0) / (k1 - k0) - 1) * 1e308;
         }},
        {"knot count", [](ON_NurbsCurve& c) { c.m_knot.pop_back(); }},
        {"CV count", [](ON_NurbsCurve& c) { c.m_cv_count += 1; }},
        {"empty domain",
         [](ON_NurbsCurve& c) {
             for (int i = 0; i < c.KnotCount(); ++i) (void)c.SetKnot(i, 1.0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ON_NurbsCurve c = good;
        k.Break(c);
        EXPECT_FALSE(c.IsValid());
        ON_NurbsCurve copy = c;
        EXPECT_FALSE(copy.IncreaseDegree(4));
        EXPECT_FALSE(copy.InsertKnot(c.Domain().Mid(), 1));
    }
    ON_NurbsCurve c;
    EXPECT_FALSE(c.Create(3, false, 1, 4));    // degree 0
    EXPECT_FALSE(c.Create(3, false, 34, 40));  // degree 33
    EXPECT_FALSE(c.Create(3, false, 4, 3));    // fewer CVs than the order
    EXPECT_FALSE(c.Create(0, false, 4, 4));
    EXPECT_FALSE(c.IsValid());
    double v[3];
    EXPECT_FALSE(c.Evaluate(0.0, 0, 3, v));
}

// Appending keeps both shapes: the first on its own domain, the second shifted to begin where the
// first ends; rational and plain, equal and different degrees.
TEST(OnNurbsCurve, AppendKeepsBothShapes) {
    std::mt19937 rng(93);
    const struct {
        bool ratA, ratB;
        int orderA, orderB;
    } cases[] = {{false, false, 4, 4}, {false, false, 3, 5}, {true, false, 4, 3}, {true, true, 3, 3}};
    for (const auto& c : cases) {
        const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, c.ratA, c.orderA, {1, 2});
        ON_NurbsCurve b = on_test::RandomCurve(rng, 3, c.ratB, c.orderB, {1});
        const ON_3dVector off = a.PointAtEnd() - b.PointAtStart();
        for (int i = 0; i < b.CVCount(); ++i) {
            double* cv = b.CV(i);
            const double w = b.Weight(i);
            cv[0] += off.x * w, cv[1] += off.y * w, cv[2] += off.z * w;
        }
        ON_NurbsCurve joined(a);
        ASSERT_TRUE(joined.Append(b));
        ASSERT_TRUE(joined.IsValid());
        const ON_Interval da = a.Domain(), db = b.Domain();
        EXPECT_NEAR(joined.Domain()[0], da[0], 1e-12);
        EXPECT_NEAR(joined.Domain()[1], da[1] + db.Length(), 1e-12);
        EXPECT_EQ(joined.Degree(), std::max(a.Degree(), b.Degree()));
        EXPECT_LT(MaxDistance(a, joined, 200), 1e-9);
        double worst = 0;
        for (int i = 0; i <= 200; ++i) {
            const double t = db.ParameterAt(i / 200.0);
            worst = std::max(worst, b.PointAt(t).DistanceTo(joined.PointAt(da[1] + t - db[0])));
        }
        EXPECT_LT(worst, 1e-9);
    }
    ON_NurbsCurve a = on_test::RandomCurve(rng, 3, false, 4, {});
    ON_NurbsCurve flat = on_test::RandomCurve(rng, 2, false, 4, {});
    const ON_NurbsCurve before(a);
    EXPECT_FALSE(a.Append(flat));
    EXPECT_EQ(a.CVCount(), before.CVCount());
}

TEST(OnNurbsCurve, UniformKnotsAndPeriodicity) {
    ON_NurbsCurve c(3, false, 4, 7);
    ASSERT_TRUE(c.MakeClampedUniformKnotVector(0.5));
    const double clamped[] = {0, 0, 0, 0.5, 1.0, 1.5, 2, 2, 2};
    for (int i = 0; i < c.KnotCount(); ++i) EXPECT_EQ(c.Knot(i), clamped[i]);
    for (int i = 0; i < 7; ++i) (void)c.SetCV(i, ON_3dPoint(std::cos(i), std::sin(i), 0.1 * i));  // i in range
    EXPECT_TRUE(c.IsValid());
    EXPECT_FALSE(c.IsPeriodic());
    ASSERT_TRUE(c.MakePeriodicUniformKnotVector(1.0));
    for (int i = 0; i < 3; ++i) {
        ON_3dPoint p;
        ASSERT_TRUE(c.GetCV(i, p));
        (void)c.SetCV(4 + i, p);  // wrap the first degree CVs
    }
    EXPECT_TRUE(c.IsValid());
    EXPECT_TRUE(c.IsPeriodic());
    EXPECT_EQ(c.Domain(), ON_Interval(0.0, 4.0));
    // A periodic curve is smooth across its seam: derivatives 0..2 agree at the two ends.
    double a[9], b[9];
    ASSERT_TRUE(c.Evaluate(0.0, 2, 3, a, 1));
    ASSERT_TRUE(c.Evaluate(4.0, 2, 3, b, -1));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-13);
    EXPECT_TRUE(c.IsClosed());
}

// The point and first derivative take fixed paths for the common degrees and short knot vectors;
// asked for the second derivative too, the general path gives them again: the two agree to rounding,
// at knots from both sides, on curves of every fixed degree and on one too long to count its knots.
TEST(OnNurbsCurve, FixedPathsAgreeWithTheGeneralOne) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ON_NurbsCurve> curves;
    for (int order = 2; order <= 7; ++order)
        for (const bool rational : {false, true})
            curves.push_back(RandomCurve(rng, order % 2 ? 2 : 3, rational, order, {1, order > 2 ? 2 : 1, 1}));
    curves.push_back(RandomCurve(rng, 3, false, 4, std::vector<int>(40, 1)));
    curves.push_back(RandomCurve(rng, 2, false, 4, {1, 2, 3, 1}));  // a trim's cubic, a triple knot in it
    curves.push_back(RandomCurve(rng, 2, false, 4, std::vector<int>(40, 2)));
    for (const ON_NurbsCurve& c : curves) {
        SCOPED_TRACE("order " + std::to_string(c.Order()) + (c.IsRational() ? " rational" : "") + ", " +
                     std::to_string(c.SpanCount()) + " spans");
        std::vector<double> ts;
        for (int i = 0; i < c.KnotCount(); ++i) ts.push_back(c.Knot(i));
        for (int i = 0; i < 200; ++i) ts.push_back(c.Domain().ParameterAt(unit(rng)));
        const int dim = c.Dimension();
        for (double t : ts)
            for (const int side : {-1, 1}) {
                double fixed[2 * 3], general[3 * 3];
                ASSERT_TRUE(c.Evaluate(t, 1, dim, fixed, side));
                ASSERT_TRUE(c.Evaluate(t, 2, dim, general, side));
                for (int k = 0; k < 2 * dim; ++k)
                    EXPECT_NEAR(fixed[k], general[k], 1e-12 * (1.0 + std::fabs(general[k]))) << t << " " << side;
                double point[3];
                ASSERT_TRUE(c.Evaluate(t, 0, dim, point, side));
                for (int k = 0; k < dim; ++k) EXPECT_NEAR(point[k], general[k], 1e-13 * (1.0 + std::fabs(general[k])));
            }
    }
}

}  // namespace

// The cubic's paired basis is the fixed one's arithmetic rearranged into lanes: bit for bit the same
// values and derivatives, on spans of uneven length beside double and triple knots, at their ends too.
TEST(OnNurbsBasis, PairedCubicIsTheFixedCubicBitForBit) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0), gap(1e-3, 10.0);
    for (int trial = 0; trial < 3000; ++trial) {
        // Full-vector knots 1 .. 6 around span 3 of the stand-in's indexing; some gaps closed.
        double knot[6];
        knot[0] = gap(rng) - 5.0;
        for (int i = 1; i < 6; ++i) knot[i] = knot[i - 1] + (i != 3 && rng() % 4 == 0 ? 0.0 : gap(rng));
        const int span = 3;
        const double t = trial % 5 == 0 ? knot[span - 1 + static_cast<int>(rng() % 2)]
                                        : knot[span - 1] + unit(rng) * (knot[span] - knot[span - 1]);
        double n0[4], n1[4];
        on_nurbs::BasisUpToFirst<3>(knot, span, t, n0, n1);
        const on_nurbs::CubicBasis b = on_nurbs::CubicBasisUpToFirst(knot, span, t);
        const double paired0[4] = {b.n03[0], b.n12[0], b.n12[1], b.n03[1]};
        const double paired1[4] = {b.d03[0], b.d12[0], b.d12[1], b.d03[1]};
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(paired0[j], n0[j]) << trial << " " << j;
            EXPECT_EQ(paired1[j], n1[j]) << trial << " " << j;
        }
    }
}

TEST(OnNurbsSpanIndex, AgreesWithALinearScanOfTheKnots) {
    // Knot vectors with repeated and interior knots, degrees 1 to 4, short ones (whose knots are
    // counted) and long ones (halved); the span must bracket t on the chosen side, and parameters
    // beyond the domain take the end spans.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> degree_of(1, 4), spans_of(1, 6), long_spans_of(20, 90);
    for (int trial = 0; trial < 4000; ++trial) {
        const int d = degree_of(rng), order = d + 1;
        std::vector<double> knots(static_cast<size_t>(d), 0.0);
        const int spans = trial % 2 ? long_spans_of(rng) : spans_of(rng);
        for (int s = 1; s < spans; ++s) {
            const int mult = 1 + static_cast<int>(rng() % static_cast<unsigned>(d));
            for (int k = 0; k < mult; ++k) knots.push_back(s);
        }
        for (int k = 0; k < d; ++k) knots.push_back(spans);
        const int cv_count = static_cast<int>(knots.size()) - d + 1;
        const double t = std::uniform_real_distribution<double>(-0.5, spans + 0.5)(rng);
        const double rounded = std::round(t);
        const double at = trial % 3 == 0 ? rounded : t;  // a third on knots exactly
        for (int side : {-1, 1}) {
            const int i = ON_NurbsSpanIndex(order, cv_count, knots.data(), at, side);
            ASSERT_GE(i, 0);
            ASSERT_LE(i, cv_count - order);
            const double lo = knots[static_cast<size_t>(i + d - 1)], hi = knots[static_cast<size_t>(i + d)];
            ASSERT_LT(lo, hi) << "an empty span";
            if (at <= 0) {
                EXPECT_EQ(i, 0);
            } else if (at >= spans) {
                EXPECT_EQ(i, cv_count - order);
            } else if (side < 0) {
                EXPECT_TRUE(lo < at && at <= hi) << at;
            } else {
                EXPECT_TRUE(lo <= at && at < hi) << at;
            }
        }
    }
}

TEST(OnCurveContinuity, G1CornersOfAPolylineAndAKnottedCubic) {
    // A polyline with one straight vertex (parameter 1) and one corner (parameter 2).
    ON_3dPointArray pts;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0), ON_3dPoint(2, 1, 0)})
        pts.Append(p);
    const ON_PolylineCurve poly(pts);
    EXPECT_TRUE(poly.IsContinuous(ON::G1_continuous, 1.0));
    EXPECT_FALSE(poly.IsContinuous(ON::G1_continuous, 2.0));
    EXPECT_TRUE(poly.IsContinuous(ON::C0_continuous, 2.0));
    EXPECT_TRUE(poly.IsContinuous(ON::G1_continuous, 0.0));  // the domain's end
    double t = 0.0;
    ASSERT_TRUE(poly.GetNextDiscontinuity(ON::G1_continuous, 0.0, 3.0, &t));
    EXPECT_EQ(t, 2.0);
    ASSERT_TRUE(poly.GetNextDiscontinuity(ON::G1_continuous, 3.0, 0.0, &t));  // backwards
    EXPECT_EQ(t, 2.0);
    EXPECT_FALSE(poly.GetNextDiscontinuity(ON::G1_continuous, 0.0, 2.0, &t));  // strictly inside only
    // A cubic with a triple knot at 1 and a kink there.
    ON_NurbsCurve c(3, false, 4, 7);
    const double knots[] = {0, 0, 0, 1, 1, 1, 3, 3, 3};
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(c.SetKnot(i, knots[i]));
    const ON_3dPoint cv[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {4, 3, 0}};
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(c.SetCV(i, cv[i]));
    EXPECT_FALSE(c.IsContinuous(ON::G1_continuous, 1.0));
    ASSERT_TRUE(c.GetNextDiscontinuity(ON::G1_continuous, 0.0, 3.0, &t));
    EXPECT_EQ(t, 1.0);
}

TEST(OnArc, ThreePointArcPassesThroughItsPoints) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int k = 0; k < 200; ++k) {
        const ON_3dPoint p(u(rng), u(rng), u(rng)), q(u(rng), u(rng), u(rng)), r(u(rng), u(rng), u(rng));
        ON_Arc arc;
        if (!arc.Create(p, q, r)) continue;
        EXPECT_LE(arc.StartPoint().DistanceTo(p), 1e-9);
        EXPECT_LE(arc.EndPoint().DistanceTo(r), 1e-9);
        double a = 0.0;
        ASSERT_TRUE(arc.ClosestPointTo(q, &a));
        EXPECT_LE(arc.PointAt(a).DistanceTo(q), 1e-9);
        EXPECT_LT(a, arc.DomainRadians()[1]);  // q lies between p and r
    }
    ON_Arc line;
    EXPECT_FALSE(line.Create(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2)));
}

TEST(OnLine, MeetsAPlaneWhereTheHeightsVanish) {
    const ON_Plane plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 1));
    double t = -1.0;
    ASSERT_TRUE(ON_Intersect(ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 4)), plane, &t));
    EXPECT_DOUBLE_EQ(t, 0.25);
    EXPECT_FALSE(ON_Intersect(ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0)), plane, &t));
}

TEST(OnPolylineCurve, AppendAndShortSegments) {
    ON_3dPointArray a, b;
    for (double x : {0.0, 1.0, 2.0}) a.Append(ON_3dPoint(x, 0, 0));
    for (double x : {2.0, 2.5, 4.0}) b.Append(ON_3dPoint(x, 0, 0));
    ON_PolylineCurve c(a);
    ASSERT_TRUE(c.Append(ON_PolylineCurve(b)));  // the shared point once
    ASSERT_EQ(c.PointCount(), 5);
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.m_t[4], 4.0);
    ASSERT_TRUE(c.Append(ON_PolylineCurve(a)));  // a gap: every point, one step across it
    EXPECT_EQ(c.PointCount(), 8);
    EXPECT_TRUE(c.IsValid());
    EXPECT_FALSE(c.Append(ON_PolylineCurve()));

    ON_3dPointArray s;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(1e-7, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0),
                                ON_3dPoint(2, 1e-7, 0)})
        s.Append(p);
    ON_PolylineCurve d(s);
    ASSERT_TRUE(d.RemoveShortSegments(1e-5));
    ASSERT_EQ(d.PointCount(), 3);
    EXPECT_EQ(d.m_pline[2], ON_3dPoint(2, 1e-7, 0));  // the last point stays
    EXPECT_EQ(d.m_t[1], 2.0);
    EXPECT_FALSE(d.RemoveShortSegments(1e-5));
}

TEST(CurveProxy, IsPolylineShowsThePartOfAPolyline) {
    // Vertices at 0 .. 4; a proxy of [0.5, 3] shows its ends and vertices 1 to 2, reversed as the proxy.
    ON_3dPointArray pts;
    for (int i = 0; i < 5; ++i) pts.Append(ON_3dPoint(i, i * i, 0));
    const ON_PolylineCurve polyline(pts);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        ON_CurveProxy proxy(&polyline, ON_Interval(0.5, 3.0));
        if (reversed) ASSERT_TRUE(proxy.Reverse());
        ON_SimpleArray<ON_3dPoint> shown;
        ON_SimpleArray<double> at;
        ASSERT_EQ(proxy.IsPolyline(&shown, &at), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_LT(proxy.PointAt(at[i]).DistanceTo(shown[i]), 1e-12);
            if (i > 0) EXPECT_GT(at[i], at[i - 1]);
        }
        EXPECT_LT(shown[reversed ? 3 : 0].DistanceTo(ON_3dPoint(0.5, 0.5, 0)), 1e-12);
        EXPECT_EQ(shown[reversed ? 1 : 2], pts[2]);
    }
    EXPECT_EQ(ON_CurveProxy().IsPolyline(), 0);
}
