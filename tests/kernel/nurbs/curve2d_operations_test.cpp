// Tests of TessellateCurve2d and LinearStretch2d: angle and chord refinement, straight spans.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/tessellation_fixtures.h"

namespace {

KAM_NurbsCurve2d Curve(int degree, const std::vector<double>& knots, const std::vector<KAM_Point2d>& points,
                       const std::vector<double>& weights = {}) {
    const KAM_Array<KAM_Point2d> p = List(points);
    const KAM_Array<double> w = List(weights);
    return KAM_NurbsCurve2d(Knots(degree, knots), &p, weights.empty() ? nullptr : &w);
}

// The circle of radius 2 about (1, -1) as four rational quadratic quarters on [0, 4].
KAM_NurbsCurve2d Circle() {
    const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<KAM_Point2d> points;
    std::vector<double> weights;
    for (int i = 0; i < 9; ++i) {
        points.push_back({1 + 2 * xs[i], -1 + 2 * ys[i]});
        weights.push_back(i % 2 == 1 ? std::sqrt(0.5) : 1.0);
    }
    return Curve(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, points, weights);
}

std::vector<double> XsOf(const KAM_PolylineCurve2d& polyline) {
    std::vector<double> xs;
    for (int i = 0; i < polyline.PointCount(); ++i) xs.push_back(polyline.Polyline().Points()[i].x);
    return xs;
}

}  // namespace

TEST(Curve2dOperations, AngleRefinementOfACircle) {
    const KAM_NurbsCurve2d circle = Circle();
    const double angle = 0.05;
    KAM_PolylineCurve2d out;
    ASSERT_TRUE(TessellateCurve2d(circle, Settings(4, 1, 0, 0, 0, angle), out));
    ASSERT_GT(out.PointCount(), 5);
    const KAM_Array<double>& t = out.Parameters();
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[t.GetCount() - 1], 4.0);
    for (int i = 0; i + 1 < out.PointCount(); ++i) {
        const KAM_Point2d a = out.Polyline().Points()[i], b = out.Polyline().Points()[i + 1];
        EXPECT_LT(t[i], t[i + 1]);
        EXPECT_NEAR(Distance2d(a, KAM_Point2d(1, -1)), 2.0, 1e-13);
        // On a circle the chord makes half the central angle with the tangents at its ends.
        const double central = 2 * std::asin(Distance2d(a, b) / 4);
        EXPECT_LE(central / 2, angle + 1e-12) << i;
    }
}

TEST(Curve2dOperations, ChordRefinementOfAParabola) {
    // y = x^2 over [-1, 2]: the chord of [a, b] is (b - a)^2 / 4 from the curve at its middle.
    const KAM_NurbsCurve2d parabola = Curve(2, {-1, -1, 2, 2}, {{-1, 1}, {0.5, -2}, {2, 4}});
    const double chord = 1e-3;
    KAM_PolylineCurve2d out;
    ASSERT_TRUE(TessellateCurve2d(parabola, Settings(3, 2, 0, 0, chord, 0), out));
    const std::vector<double> xs = XsOf(out);
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        EXPECT_NEAR(out.Polyline().Points()[int(i)].y, xs[i] * xs[i], 1e-13);
        EXPECT_LE((xs[i + 1] - xs[i]) * (xs[i + 1] - xs[i]) / 4, chord);
    }
    EXPECT_EQ(xs.front(), -1.0);
    EXPECT_EQ(xs.back(), 2.0);
}

TEST(Curve2dOperations, MinimumLengthSkipsSamples) {
    // Samples 1/16 apart along a line with a minimum length of 1/8: a sample exactly 1/8 from the
    // last kept one is skipped too, and the end replaces a last vertex that is too close.
    const KAM_NurbsCurve2d line = Curve(1, {0, 8}, {{0, 0}, {0.5, 0}});
    KAM_PolylineCurve2d out;
    ASSERT_TRUE(TessellateCurve2d(line, Settings(8, 0, 0.125, 0, 0, 0), out));
    EXPECT_EQ(XsOf(out), (std::vector<double>{0, 0.1875, 0.5}));
    EXPECT_EQ(out.Parameters()[2], 8.0);
    // A parameter step not above the minimum length leaves only the ends.
    const KAM_NurbsCurve2d shortDomain = Curve(1, {0, 1}, {{0, 0}, {5, 0}});
    ASSERT_TRUE(TessellateCurve2d(shortDomain, Settings(10, 1, 0.2, 0, 0.001, 0), out));
    EXPECT_EQ(XsOf(out), (std::vector<double>{0, 5}));
    // The maximum length inserts points until every segment is short enough.
    ASSERT_TRUE(TessellateCurve2d(shortDomain, Settings(2, 1, 0, 0.7, 0, 0), out));
    const std::vector<double> xs = XsOf(out);
    for (size_t i = 0; i + 1 < xs.size(); ++i) EXPECT_LE(xs[i + 1] - xs[i], 0.7);
    // Refusals.
    EXPECT_FALSE(TessellateCurve2d(shortDomain, Settings(0, 1, 0, 0, 0, 0), out));
    EXPECT_FALSE(TessellateCurve2d(KAM_NurbsCurve2d(), Settings(4, 1, 0, 0, 0, 0), out));
}

TEST(Curve2dOperations, LinearStretchFollowsStraightSpans) {
    // Three collinear legs, then a turn at 3.
    const KAM_NurbsCurve2d polyline = Curve(1, {0, 1, 2, 3, 4}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}});
    // A quadratic whose first span is straight only in its Bezier form.
    const KAM_NurbsCurve2d quadratic = Curve(2, {0, 0, 1, 2, 2}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}});
    struct Case {
        const char* name;
        const KAM_NurbsCurve2d* curve;
        bool backward;
        double t, length;
        KAM_Interval interval;
    };
    const Case cases[] = {
        {"from the start", &polyline, false, 0, 3, {0, 3}},
        {"unset start", &polyline, false, KAM_UNSET_VALUE, 3, {0, 3}},
        {"from the end", &polyline, true, 4, 1, {3, 4}},
        {"corner forward", &polyline, false, 3, 1, {3, 4}},
        {"corner backward", &polyline, true, 3, 3, {0, 3}},
        {"inside a span forward", &polyline, false, 1.5, 1.5, {1.5, 3}},
        {"inside a span backward", &polyline, true, 1.5, 1.5, {0, 1.5}},
        {"outside going backward", &polyline, true, 9, 1, {3, 4}},
        {"Bezier form", &quadratic, false, 0, 1, {0, 1}},
        {"curved span", &quadratic, true, 2, 0, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Interval interval;
        EXPECT_DOUBLE_EQ(LinearStretch2d(*c.curve, interval, c.backward, c.t, -1, -1), c.length);
        EXPECT_DOUBLE_EQ(interval.t0, c.interval.t0);
        EXPECT_DOUBLE_EQ(interval.t1, c.interval.t1);
    }
    // The walk forward and the walk backward are one: on the reversed curve (domain negated) the
    // stretch backward from -t mirrors the stretch forward from t.
    for (const KAM_NurbsCurve2d* curve : {&polyline, &quadratic}) {
        KAM_NurbsCurve2d reversed(*curve);
        ASSERT_TRUE(reversed.Reverse());
        const KAM_Interval domain = curve->Domain();
        for (double t = domain.t0; t <= domain.t1; t += 0.25) {
            for (bool backward : {false, true}) {
                SCOPED_TRACE(testing::Message() << "t " << t << (backward ? " backward" : " forward"));
                KAM_Interval there, mirrored;
                const double length = LinearStretch2d(*curve, there, backward, t, -1, -1);
                EXPECT_DOUBLE_EQ(LinearStretch2d(reversed, mirrored, !backward, -t, -1, -1), length);
                EXPECT_DOUBLE_EQ(mirrored.t0, -there.t1);
                EXPECT_DOUBLE_EQ(mirrored.t1, -there.t0);
            }
        }
    }
    KAM_Interval interval(0, 1);
    EXPECT_EQ(LinearStretch2d(KAM_NurbsCurve2d(), interval, false, 0, -1, -1), 0.0);
    EXPECT_FALSE(interval.IsSet());
    // A start this close to a knot would snap onto it.
    EXPECT_EQ(LinearStretch2d(polyline, interval, false, 1 + 1e-9, -1, -1), 0.0);
    EXPECT_FALSE(interval.IsSet());
}
