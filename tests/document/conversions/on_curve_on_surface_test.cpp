// Curves on surfaces: derivatives to the fourth order against finite differences on both sides of the
// parameter curve's knots, of the surface's knot lines and at a seam; knot snapping, the surface side
// at the curve's end, closest points across a seam, and the class record through an archive.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "document/conversions/on_curve_on_surface.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

constexpr int kOrders = KAM_ON_CurveOnSurface::kMaxDerivative;

// A clamped uniform 2D curve of the given order through the control points (x, y).
ON_NurbsCurve ParameterCurve(int order, const std::vector<ON_2dPoint>& cvs) {
    ON_NurbsCurve c(2, false, order, static_cast<int>(cvs.size()));
    (void)c.MakeClampedUniformKnotVector(1.0);  // counts set above
    for (int i = 0; i < static_cast<int>(cvs.size()); ++i)
        (void)c.SetCV(i, ON_3dPoint(cvs[static_cast<size_t>(i)].x, cvs[static_cast<size_t>(i)].y, 0.0));
    return c;
}

// A random 2D curve with the given interior knot multiplicities, squeezed into the box.
ON_NurbsCurve RandomParameterCurve(std::mt19937& rng, int order, const std::vector<int>& multiplicities,
                                   const ON_Interval& u, const ON_Interval& v) {
    ON_NurbsCurve c = on_test::RandomCurve(rng, 2, false, order, multiplicities);
    for (int i = 0; i < c.CVCount(); ++i) {
        ON_3dPoint p;
        (void)c.GetCV(i, p);  // i in range
        (void)c.SetCV(i, ON_3dPoint(u.ParameterAt(0.5 + 0.45 * p.x), v.ParameterAt(0.5 + 0.45 * p.y), 0.0));
    }
    return c;
}

struct Fixture {
    const char* name;
    std::unique_ptr<ON_Surface> surface;
    ON_NurbsCurve curve;
};

std::vector<Fixture> Fixtures() {
    std::mt19937 rng(10417);
    std::vector<Fixture> out;
    {
        auto s = on_test::RandomBicubic(rng, 3, 0.5);
        const ON_Interval u = s->Domain(0), v = s->Domain(1);
        out.push_back({"bicubic, simple knots", std::move(s), RandomParameterCurve(rng, 4, {1, 1, 1}, u, v)});
    }
    {
        auto s = on_test::RandomBicubic(rng, 4, 0.8, true);
        const ON_Interval u = s->Domain(0), v = s->Domain(1);
        out.push_back({"rational bicubic, double knot", std::move(s), RandomParameterCurve(rng, 5, {2, 1}, u, v)});
    }
    {
        // Ends on the seam u = 2 pi, coming from below.
        auto s = on_test::Cylinder(2.0, 3.0);
        const double e = s->Domain(0)[1];
        out.push_back(
            {"cylinder, to the seam", std::move(s), ParameterCurve(3, {{e - 0.9, 0.2}, {e - 0.3, 1.4}, {e, 2.5}})});
    }
    {
        // Starts on the seam u = 0 and moves into the surface.
        auto s = on_test::Torus(3.0, 1.0);
        const double v1 = s->Domain(1)[1];
        out.push_back({"torus, from the seam", std::move(s),
                       ParameterCurve(4, {{0.0, 0.3 * v1}, {0.4, 0.5 * v1}, {0.8, 0.2 * v1}, {1.5, 0.6 * v1}})});
    }
    {
        auto sum = std::make_unique<ON_SumSurface>();
        const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, true, 4, {1, 1});
        const ON_NurbsCurve b = on_test::RandomCurve(rng, 3, false, 3, {1, 2});
        (void)sum->Create(a, b);  // both valid
        const ON_Interval u = sum->Domain(0), v = sum->Domain(1);
        out.push_back({"sum surface", std::move(sum), RandomParameterCurve(rng, 4, {1}, u, v)});
    }
    return out;
}

std::vector<ON_3dVector> Derivatives(const ON_Curve& c, double t, int side = 0) {
    double v[3 * (kOrders + 1)] = {};
    if (!c.Evaluate(t, kOrders, 3, v, side)) return {};
    std::vector<ON_3dVector> d;
    for (int k = 0; k <= kOrders; ++k) d.emplace_back(v[3 * k], v[3 * k + 1], v[3 * k + 2]);
    return d;
}

// Parameters where the parameter curve crosses the surface's knot lines, found by bisection.
std::vector<double> KnotLineCrossings(const ON_Curve& c2, const ON_Surface& s) {
    std::vector<double> out;
    std::unique_ptr<ON_NurbsSurface> nurbs(s.NurbsSurface());
    if (!nurbs) return out;
    const ON_Interval d = c2.Domain();
    constexpr int kSamples = 400;
    for (int dir = 0; dir < 2; ++dir) {
        for (int k = nurbs->Order(dir) - 1; k < nurbs->CVCount(dir) - 1; ++k) {
            const double knot = nurbs->Knot(dir, k);
            auto f = [&](double t) { return c2.PointAt(t)[dir] - knot; };
            for (int i = 0; i < kSamples; ++i) {
                double a = d.ParameterAt(static_cast<double>(i) / kSamples);
                double b = d.ParameterAt(static_cast<double>(i + 1) / kSamples);
                if ((f(a) > 0) == (f(b) > 0)) continue;
                for (int it = 0; it < 60; ++it) {
                    const double m = 0.5 * (a + b);
                    ((f(a) > 0) == (f(m) > 0) ? a : b) = m;
                }
                out.push_back(0.5 * (a + b));
            }
        }
    }
    return out;
}

TEST(KamOnCurveOnSurface, DerivativesMatchFiniteDifferencesOnBothSidesOfKnots) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const KAM_ON_CurveOnSurface c(&f.curve, nullptr, f.surface.get());
        const ON_Interval d = f.curve.Domain();
        // Interior samples, both sides of the curve's interior knots and of the surface's knot lines,
        // and just inside both ends (one of them on a seam for the revolution fixtures).
        constexpr double kOffset = 2e-3;
        std::vector<double> ts;
        for (int i = 1; i < 20; ++i) ts.push_back(d.ParameterAt(i / 20.0));
        for (int k = f.curve.Order() - 1; k < f.curve.CVCount() - 1; ++k)
            for (double s : {-1.0, 1.0}) ts.push_back(f.curve.Knot(k) + s * kOffset);
        for (double t : KnotLineCrossings(f.curve, *f.surface))
            for (double s : {-1.0, 1.0}) ts.push_back(t + s * kOffset);
        ts.push_back(d[0] + kOffset);
        ts.push_back(d[1] - kOffset);

        const double h = 1e-5;
        for (double t : ts) {
            SCOPED_TRACE(t);
            const std::vector<ON_3dVector> at = Derivatives(c, t);
            const std::vector<ON_3dVector> lo = Derivatives(c, t - h), hi = Derivatives(c, t + h);
            ASSERT_EQ(at.size(), static_cast<size_t>(kOrders + 1));
            ASSERT_EQ(lo.size(), at.size());
            ASSERT_EQ(hi.size(), at.size());
            // The point is the surface at the curve's point (away from knots no snap moves it).
            const ON_3dPoint uv = f.curve.PointAt(t);
            EXPECT_LE((ON_3dPoint(at[0]) - f.surface->PointAt(uv.x, uv.y)).Length(), 1e-12);
            for (int k = 1; k <= kOrders; ++k) {
                const ON_3dVector fd = (hi[k - 1] - lo[k - 1]) * (1.0 / (2 * h));
                const double scale = 1.0 + at[k].Length() + at[k - 1].Length();
                EXPECT_LE((fd - at[k]).Length(), 2e-6 * scale) << "order " << k;
            }
            // A hint changes nothing but speed.
            int hint = 0;
            double v[3 * (kOrders + 1)];
            ASSERT_TRUE(c.Evaluate(t, kOrders, 3, v, 0, &hint));
            ASSERT_TRUE(c.Evaluate(t, kOrders, 3, v, 0, &hint));
            for (int k = 0; k <= kOrders; ++k)
                EXPECT_EQ(ON_3dVector(v[3 * k], v[3 * k + 1], v[3 * k + 2]), at[k]) << "hinted order " << k;
        }
        // At the curve's own knots the side picks the piece: from below the left limit, from above the
        // right one.
        for (int k = f.curve.Order() - 1; k < f.curve.CVCount() - 1; ++k) {
            const double t = f.curve.Knot(k), eps = 1e-7;
            const std::vector<ON_3dVector> left = Derivatives(c, t, -1), right = Derivatives(c, t, 1);
            const std::vector<ON_3dVector> before = Derivatives(c, t - eps), after = Derivatives(c, t + eps);
            ASSERT_FALSE(left.empty());
            ASSERT_FALSE(right.empty());
            for (int j = 0; j <= 2; ++j) {
                const double scale = 1.0 + before[j].Length() + before[j + 1].Length() + after[j + 1].Length();
                EXPECT_LE((left[j] - before[j]).Length(), 1e-5 * scale) << "order " << j;
                EXPECT_LE((right[j] - after[j]).Length(), 1e-5 * scale) << "order " << j;
            }
        }
    }
}

TEST(KamOnCurveOnSurface, SnapsToKnotsWithinTheTolerance) {
    // A bicubic of three spans, knots 0, 1, 2, 3: iso-lines u = c evaluate on the surface at u = c or
    // at the knot the snap moves c to.
    std::mt19937 rng(5);
    const auto s = on_test::RandomBicubic(rng, 3, 0.7);
    struct Case {
        const char* name;
        double u;
        double evaluated_at;
    };
    const Case cases[] = {
        {"just below an interior knot", 1.0 - 5e-6, 1.0},     {"just above an interior knot", 2.0 + 9e-6, 2.0},
        {"beyond the domain end", 3.0 + 1e-6, 3.0},           {"inside the start", 4e-6, 0.0},
        {"twice the tolerance away", 1.0 + 2e-5, 1.0 + 2e-5}, {"mid-span", 1.5, 1.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ON_NurbsCurve iso = ParameterCurve(2, {{k.u, 0.2}, {k.u, 2.7}});
        const KAM_ON_CurveOnSurface c(&iso, nullptr, s.get());
        for (double t : {0.0, 0.37, 1.0}) {
            const double v = iso.PointAt(t).y;
            ON_3dPoint p;
            ASSERT_TRUE(c.EvPoint(t, p));
            EXPECT_EQ(p, s->PointAt(k.evaluated_at, v));
        }
    }
    // A surface shown through a proxy and a surface of another kind snap to their NURBS form's knots.
    const ON_SurfaceProxy proxy(s.get());
    const ON_NurbsCurve iso = ParameterCurve(2, {{1.0 - 5e-6, 0.2}, {1.0 - 5e-6, 2.7}});
    const KAM_ON_CurveOnSurface through_proxy(&iso, nullptr, &proxy);
    EXPECT_EQ(through_proxy.PointAtStart(), s->PointAt(1.0, 0.2));
}

TEST(KamOnCurveOnSurface, TheCurvesEndTakesTheSurfaceSideItComesFrom) {
    // A bicubic with a triple knot at u = 1 has a crease there: a curve that ends on the crease moving
    // in +u must get the derivative of the side below (quadrant 3), a curve that starts there moving in
    // +u the one above (quadrant 1).
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 7, 4);
    const double ku[] = {0, 0, 0, 1, 1, 1, 2, 2, 2}, kv[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int i = 0; i < 6; ++i) (void)s->SetKnot(1, i, kv[i]);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j) (void)s->SetCV(i, j, ON_3dPoint(i, j, i < 3 ? 0.0 : (i - 3) * 2.0));
    const ON_NurbsCurve to_crease = ParameterCurve(2, {{0.5, 0.5}, {1.0, 0.5}});
    const ON_NurbsCurve from_crease = ParameterCurve(2, {{1.0, 0.5}, {1.5, 0.5}});
    const KAM_ON_CurveOnSurface a(&to_crease, nullptr, s.get()), b(&from_crease, nullptr, s.get());
    ON_3dPoint p;
    ON_3dVector ds, dt;
    ASSERT_TRUE(s->Ev1Der(1.0, 0.5, p, ds, dt, 3));
    const ON_3dVector below = ds * 0.5;  // u' = 0.5
    ASSERT_TRUE(s->Ev1Der(1.0, 0.5, p, ds, dt, 1));
    const ON_3dVector above = ds * 0.5;
    ASSERT_GT((below - above).Length(), 0.1) << "the fixture has no crease";
    EXPECT_LE((a.DerivativeAt(1.0) - below).Length(), 1e-12);
    EXPECT_LE((b.DerivativeAt(0.0) - above).Length(), 1e-12);
    // The line on the plane u = 0.5 of a bilinear patch: the plane's second partials vanish, so the
    // second derivative is the parameter curve's second derivative mapped through Su and Sv.
    const auto plane = on_test::Plane(ON_3dPoint(1, 2, 3), ON_3dVector(4, 0, 1), ON_3dVector(0, 2, -1));
    const ON_NurbsCurve bent = ParameterCurve(3, {{0.5, 0.0}, {0.5, 0.8}, {0.5, 0.9}});
    const KAM_ON_CurveOnSurface on_plane(&bent, nullptr, plane.get());
    double v[9], w[9];
    ASSERT_TRUE(on_plane.Evaluate(0.3, 2, 3, v));
    ASSERT_TRUE(bent.Evaluate(0.3, 2, 3, w));
    const ON_3dVector expected = ON_3dVector(4, 0, 1) * w[6] + ON_3dVector(0, 2, -1) * w[7];
    EXPECT_LE((ON_3dVector(v[6], v[7], v[8]) - expected).Length(), 1e-12);
}

TEST(KamOnCurveOnSurface, RefusesWhatItCannotEvaluate) {
    std::mt19937 rng(8);
    const auto s = on_test::RandomBicubic(rng, 2, 0.5);
    const ON_NurbsCurve c2 = ParameterCurve(3, {{0.2, 0.2}, {1.0, 1.5}, {1.8, 0.4}});
    const KAM_ON_CurveOnSurface c(&c2, nullptr, s.get());
    double v[3 * 7];
    for (double& x : v) x = 7.0;
    // Orders above four are written as zeros and the call fails; the lower orders are still written.
    EXPECT_FALSE(c.Evaluate(0.5, 5, 3, v));
    EXPECT_EQ(ON_3dVector(v[15], v[16], v[17]), ON_3dVector(0, 0, 0));
    const std::vector<ON_3dVector> d = Derivatives(c, 0.5);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(ON_3dVector(v[12], v[13], v[14]), d[4]);
    EXPECT_FALSE(c.Evaluate(std::nan(""), 1, 3, v));
    EXPECT_FALSE(c.Evaluate(0.5, 1, 2, v)) << "a stride shorter than the dimension";
    EXPECT_FALSE(c.Evaluate(0.5, -1, 3, v));
    const KAM_ON_CurveOnSurface no_surface(&c2, nullptr, nullptr), no_curve(nullptr, nullptr, s.get()), empty;
    for (const KAM_ON_CurveOnSurface* k : {&no_surface, &no_curve, &empty}) {
        EXPECT_FALSE(k->Evaluate(0.5, 1, 3, v));
        double t = 0.0;
        EXPECT_FALSE(k->GetClosestPoint(ON_3dPoint(0, 0, 0), &t));
    }
    double length = 0.0, t = 0.0;
    EXPECT_FALSE(c.GetLength(&length)) << "no space curve";
    EXPECT_FALSE(c.GetClosestPoint(ON_3dPoint(0, 0, 0), &t)) << "no space curve";
}

TEST(KamOnCurveOnSurface, ClosestPointsGoThroughTheSpaceCurveAndAcrossTheSeam) {
    // A curve along the cylinder's seam at u = 2 pi: the surface's foot of a point on it may come back
    // at u = 0, and the curve's parameter must still be the one of the point.
    const auto cyl = on_test::Cylinder(2.0, 3.0);
    const double e = cyl->Domain(0)[1];
    const ON_NurbsCurve seam2d = ParameterCurve(2, {{e, 0.0}, {e, 3.0}});
    const ON_LineCurve seam3d(ON_3dPoint(2, 0, 0), ON_3dPoint(2, 0, 3));
    const KAM_ON_CurveOnSurface on_seam(&seam2d, &seam3d, cyl.get());
    for (double z : {0.3, 1.1, 2.9}) {
        SCOPED_TRACE(z);
        double t = -1.0;
        ASSERT_TRUE(on_seam.GetClosestPoint(ON_3dPoint(2.5, 0.0, z), &t));
        EXPECT_NEAR(seam2d.PointAt(t).y, z, 1e-6);
    }
    // Away from seams, on a curve with a space curve of its own: the parameter of the nearest point
    // against dense sampling of the curve on surface.
    std::mt19937 rng(31);
    const auto s = on_test::RandomBicubic(rng, 3, 0.6);
    const ON_NurbsCurve c2 = RandomParameterCurve(rng, 4, {1}, s->Domain(0), s->Domain(1));
    const KAM_ON_CurveOnSurface shown(&c2, nullptr, s.get());
    // The space curve: the curve on surface sampled densely into a polyline.
    ON_3dPointArray pts;
    for (int i = 0; i <= 2000; ++i) pts.Append(shown.PointAt(c2.Domain().ParameterAt(i / 2000.0)));
    const ON_PolylineCurve polyline(pts);
    const KAM_ON_CurveOnSurface c(&c2, &polyline, s.get());
    std::uniform_real_distribution<double> coord(-0.2, 1.2);
    for (int i = 0; i < 40; ++i) {
        const ON_3dPoint q(coord(rng), coord(rng), coord(rng));
        double t = 0.0;
        ASSERT_TRUE(c.GetClosestPoint(q, &t));
        double best = INFINITY;
        for (int k = 0; k <= 2000; ++k) best = std::fmin(best, q.DistanceTo(pts[k]));
        EXPECT_LE(q.DistanceTo(c.PointAt(t)), best + 1e-3);
    }
    double length = 0.0, polyline_length = 0.0;
    ASSERT_TRUE(c.GetLength(&length));
    ASSERT_TRUE(polyline.GetLength(&polyline_length));
    EXPECT_DOUBLE_EQ(length, polyline_length);
}

TEST(KamOnCurveOnSurface, SpeedIntegratesToTheLengthOfTheComposedCurve) {
    // The first derivative's length, integrated by adaptive Simpson, against the length of a dense
    // chord polyline of the composed points (which approaches it from below); and GetLength of a curve
    // on surface whose space curve is that polyline gives the polyline's length.
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const KAM_ON_CurveOnSurface c(&f.curve, nullptr, f.surface.get());
        auto speed = [&](double t) {
            double v[6] = {};
            EXPECT_TRUE(c.Evaluate(t, 1, 3, v));
            return std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
        };
        std::function<double(double, double, double, double, double, double, int)> simpson =
            [&](double a, double b, double fa, double fm, double fb, double whole, int depth) {
                const double m = 0.5 * (a + b), lm = 0.5 * (a + m), rm = 0.5 * (m + b);
                const double flm = speed(lm), frm = speed(rm);
                const double left = (m - a) / 6.0 * (fa + 4.0 * flm + fm),
                             right = (b - m) / 6.0 * (fm + 4.0 * frm + fb);
                if (depth <= 0 || std::fabs(left + right - whole) <= 1e-12)
                    return left + right + (left + right - whole) / 15.0;
                return simpson(a, m, fa, flm, fm, left, depth - 1) + simpson(m, b, fm, frm, fb, right, depth - 1);
            };
        // Piecewise over the parameter curve's spans, so that no kink falls inside a panel.
        std::vector<double> spans(static_cast<size_t>(f.curve.SpanCount()) + 1);
        ASSERT_TRUE(f.curve.GetSpanVector(spans.data()));
        double quadrature = 0.0;
        for (size_t k = 0; k + 1 < spans.size(); ++k) {
            const double a = spans[k], b = spans[k + 1], m = 0.5 * (a + b);
            const double fa = speed(a + 1e-12), fm = speed(m), fb = speed(b - 1e-12);
            quadrature += simpson(a, b, fa, fm, fb, (b - a) / 6.0 * (fa + 4.0 * fm + fb), 18);
        }
        // The chords summed here: the polyline's own GetLength integrates its speed span by span, which
        // over 20000 spans costs more than the rest of the test.
        const ON_Interval d = f.curve.Domain();
        std::vector<ON_3dPoint> pts;
        for (int i = 0; i <= 20000; ++i) pts.push_back(c.PointAt(d.ParameterAt(i / 20000.0)));
        auto chords_of = [&](size_t step) {
            ON_3dPointArray kept;
            double sum = 0.0;
            for (size_t i = 0; i < pts.size(); i += step) {
                if (i) sum += pts[i].DistanceTo(pts[i - step]);
                kept.Append(pts[i]);
            }
            return std::make_pair(sum, ON_PolylineCurve(kept));
        };
        const double chord_length = chords_of(1).first;
        // Points within the snap tolerance of a surface knot line sit on the line, so the chords lose
        // about twice that tolerance times the speed at each crossing.
        EXPECT_NEAR(quadrature, chord_length, 1e-4 * chord_length);
        EXPECT_GE(quadrature, chord_length - 1e-12);
        // Every 100th point: still far enough from the composed curve (about 1e-4 of its length) that
        // a length not taken from the space curve shows.
        const auto [coarse_length, coarse] = chords_of(100);
        double length = 0.0;
        const KAM_ON_CurveOnSurface with_space(&f.curve, &coarse, f.surface.get());
        ASSERT_TRUE(with_space.GetLength(&length));
        EXPECT_NEAR(length, coarse_length, 1e-12 * coarse_length);
        EXPECT_FALSE(c.GetLength(&length));  // no space curve
    }
}

TEST(KamOnCurveOnSurface, TheClassIsRegisteredAndSurvivesAnArchive) {
    const ON_ClassId* by_name = ON_ClassId::ClassId("KAM_ON_CurveOnSurface");
    ASSERT_EQ(by_name, ON_CLASS_RTTI(KAM_ON_CurveOnSurface));
    EXPECT_EQ(ON_ClassId::ClassId(by_name->Uuid()), by_name);
    EXPECT_STREQ(by_name->BaseClassName(), "ON_CurveOnSurface");
    std::unique_ptr<ON_Object> made(by_name->Create());
    ASSERT_NE(KAM_ON_CurveOnSurface::Cast(made.get()), nullptr);

    std::mt19937 rng(12);
    const auto s = on_test::RandomBicubic(rng, 2, 0.5);
    const ON_NurbsCurve c2 = ParameterCurve(3, {{0.2, 0.2}, {1.0, 1.5}, {1.8, 0.4}});
    const KAM_ON_CurveOnSurface shown(&c2, nullptr, s.get());

    // A copy keeps showing the caller's objects.
    std::unique_ptr<ON_Object> dup(shown.Duplicate());
    const KAM_ON_CurveOnSurface* copy = KAM_ON_CurveOnSurface::Cast(dup.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(ON_SurfaceProxy::Cast(copy->m_s), nullptr);
    EXPECT_EQ(ON_SurfaceProxy::Cast(copy->m_s)->ProxySurface(), s.get());
    EXPECT_EQ(copy->PointAt(0.4), shown.PointAt(0.4));

    // The record's copy function: both of this class, else false.
    KAM_ON_CurveOnSurface target;
    ON_CurveOnSurface plain;
    EXPECT_TRUE(KAM_ON_CurveOnSurface::Copy(&shown, &target));
    EXPECT_EQ(target.PointAt(0.7), shown.PointAt(0.7));
    EXPECT_FALSE(KAM_ON_CurveOnSurface::Copy(&plain, &target));
    EXPECT_FALSE(KAM_ON_CurveOnSurface::Copy(&shown, &plain));
    EXPECT_FALSE(KAM_ON_CurveOnSurface::Copy(nullptr, &target));

    // An object holding its own parts goes through an archive and comes back of this class.
    KAM_ON_CurveOnSurface owning;
    owning.m_c2 = c2.Duplicate();
    owning.m_s = s->Duplicate();
    ON_MemoryArchive out(ON::write3dm);
    ASSERT_TRUE(out.WriteObject(owning));
    ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
    ON_Object* read = nullptr;
    ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
    std::unique_ptr<ON_Object> held(read);
    ASSERT_EQ(read->ClassId(), ON_CLASS_RTTI(KAM_ON_CurveOnSurface));
    const KAM_ON_CurveOnSurface* back = KAM_ON_CurveOnSurface::Cast(read);
    EXPECT_EQ(back->DerivativeAt(0.3), shown.DerivativeAt(0.3));
}

// Every order's values of one evaluation, or empty when it fails.
std::vector<double> Values(const KAM_ON_CurveOnSurface& c, double t, int der_count) {
    std::vector<double> v(3 * static_cast<size_t>(der_count + 1), 0.0);
    if (!c.Evaluate(t, der_count, 3, v.data())) return {};
    return v;
}

TEST(KamOnCurveOnSurface, KeptSurfaceKnotsGiveTheSameResultsBitForBit) {
    // Kept knots against knots taken afresh for every call, on surfaces that are not NURBS (direct
    // and through a proxy), at random parameters and next to every knot line the curve crosses.
    const std::vector<Fixture> fixtures = Fixtures();
    struct Shown {
        const char* name;
        const ON_Surface* surface;
        const ON_NurbsCurve* curve;
    };
    std::vector<Shown> cases;
    std::vector<std::unique_ptr<ON_SurfaceProxy>> proxies;
    for (const Fixture& f : fixtures) {
        if (ON_NurbsSurface::Cast(f.surface.get())) continue;
        cases.push_back({f.name, f.surface.get(), &f.curve});
        proxies.push_back(std::make_unique<ON_SurfaceProxy>(f.surface.get()));
        cases.push_back({f.name, proxies.back().get(), &f.curve});
    }
    ASSERT_GE(cases.size(), 6u);
    std::mt19937 rng(77);
    int compared = 0;
    for (const Shown& k : cases) {
        SCOPED_TRACE(k.name);
        const KAM_ON_CurveOnSurface kept(k.curve, nullptr, k.surface);
        const KAM_ON_CurveOnSurface fresh(k.curve, nullptr, k.surface);
        std::vector<double> ts = KnotLineCrossings(*k.curve, *k.surface);
        for (const double t : std::vector<double>(ts)) {
            ts.push_back(t - 3e-6);
            ts.push_back(t + 3e-6);
        }
        std::uniform_real_distribution<double> any(k.curve->Domain()[0], k.curve->Domain()[1]);
        for (int i = 0; i < 100; ++i) ts.push_back(any(rng));
        for (const double t : ts)
            for (int der = 0; der <= kOrders; ++der) {
                fresh.InvalidateSurfaceKnots();
                const std::vector<double> a = Values(kept, t, der), b = Values(fresh, t, der);
                ASSERT_FALSE(a.empty());
                ASSERT_EQ(a, b) << "t " << t << " order " << der;
                ++compared;
            }
        // A copy starts without kept knots and agrees too.
        const KAM_ON_CurveOnSurface copy(kept);
        EXPECT_EQ(Values(copy, ts[0], 2), Values(kept, ts[0], 2));
    }
    EXPECT_GT(compared, 1000);
}

TEST(KamOnCurveOnSurface, KeptSurfaceKnotsFollowEditsAndReplacements) {
    // A cylinder whose angle knots lie at quarter turns: an iso-line 5e-6 past the first one is
    // evaluated on it.
    auto s = on_test::Cylinder(2.0, 3.0);
    const double quarter = 0.5 * ON_PI, u = quarter + 5e-6;
    const ON_NurbsCurve iso = ParameterCurve(2, {{u, 0.5}, {u, 2.5}});
    KAM_ON_CurveOnSurface c(&iso, nullptr, s.get());
    // What a new object on the surface as it now stands answers.
    auto expected = [&](double t, int der) {
        const KAM_ON_CurveOnSurface made(&iso, nullptr, c.m_s);
        return Values(made, t, der);
    };
    ASSERT_EQ(c.PointAt(0.5), s->PointAt(quarter, 1.5));
    // Half a turn over the same parameters: the knot is gone, and the sweep is seen.
    s->m_angle.Set(0.0, ON_PI);
    EXPECT_EQ(Values(c, 0.5, 2), expected(0.5, 2));
    EXPECT_EQ(c.PointAt(0.5), s->PointAt(u, 1.5));
    // A new angle domain moves the knots.
    ASSERT_TRUE(s->SetDomain(0, 0.0, 2.0 * quarter - 1e-6));
    EXPECT_EQ(Values(c, 0.5, 2), expected(0.5, 2));
    EXPECT_EQ(c.PointAt(0.5), s->PointAt(quarter - 5e-7, 1.5));
    // Another surface behind the same proxy, and another proxy in m_s.
    auto other = on_test::Cylinder(2.0, 3.0);
    ON_SurfaceProxy* own = ON_SurfaceProxy::Cast(c.m_s);
    ASSERT_NE(own, nullptr);
    own->SetProxySurface(other.get());
    EXPECT_EQ(c.PointAt(0.5), other->PointAt(quarter, 1.5));
    EXPECT_EQ(Values(c, 0.5, 3), expected(0.5, 3));
    delete c.m_s;
    c.m_s = new ON_SurfaceProxy(s.get());
    EXPECT_EQ(Values(c, 0.5, 3), expected(0.5, 3));
    // A new profile of the same domain changes no knot: the kept ones serve the new shape.
    delete s->m_curve;
    s->m_curve = new ON_LineCurve(ON_3dPoint(4, 0, 0), ON_3dPoint(4, 0, 3));
    EXPECT_EQ(Values(c, 0.5, 3), expected(0.5, 3));
    EXPECT_EQ(c.PointAt(0.5), s->PointAt(quarter - 5e-7, 1.5));
}

TEST(KamOnCurveOnSurface, NurbsKnotsAreReadAsTheyStandThroughEveryProxy) {
    // Knots 0, 1, 2, 3 in u: an iso-line just below 1 is evaluated at 1 until that knot moves.
    std::mt19937 rng(5);
    auto a = on_test::RandomBicubic(rng, 3, 0.7);
    auto b = on_test::RandomBicubic(rng, 3, 0.7);
    const ON_NurbsCurve iso = ParameterCurve(2, {{1.0 - 5e-6, 0.2}, {1.0 - 5e-6, 2.7}});
    ON_SurfaceProxy inner(a.get());
    const ON_SurfaceProxy outer(&inner);
    const KAM_ON_CurveOnSurface c(&iso, nullptr, &outer);
    EXPECT_EQ(c.PointAtStart(), a->PointAt(1.0, 0.2));
    ASSERT_TRUE(a->SetKnot(0, 3, 1.1));
    EXPECT_EQ(c.PointAtStart(), a->PointAt(1.0 - 5e-6, 0.2));
    // The inner proxy turned to another surface.
    inner.SetProxySurface(b.get());
    EXPECT_EQ(c.PointAtStart(), b->PointAt(1.0, 0.2));
    // And to a surface of revolution, whose NURBS form has no knot near the line.
    auto cylinder = on_test::Cylinder(1.0, 2.0);
    inner.SetProxySurface(cylinder.get());
    EXPECT_EQ(c.PointAtStart(), cylinder->PointAt(1.0 - 5e-6, 0.2));
}

}  // namespace
