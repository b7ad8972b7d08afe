// RhinoConvertCurveToPolyline against measures of its own: vertices on the curve, knots kept as
// vertices, and each segment's deviation from the curve and turning angle by brute force.
#include "platform/rhino/rhino_curve_polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

double SegmentDistance(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b) {
    const ON_3dVector ab = b - a;
    const double s = std::clamp(((p - a) * ab) / (ab * ab), 0.0, 1.0);
    return (p - (a + ab * s)).Length();
}

struct Measure {
    double deviation = 0;  // the curve's largest distance from its segment
    double turn = 0;       // the largest angle between consecutive segments inside a span
};

Measure MeasureOf(const ON_Curve& c, const ON_PolylineCurve& p) {
    Measure m;
    std::vector<double> knots(static_cast<size_t>(c.SpanCount()) + 1);
    (void)c.GetSpanVector(knots.data());
    for (int i = 0; i + 1 < p.PointCount(); ++i) {
        for (int k = 1; k < 64; ++k) {
            const double t = p.m_t[i] + (p.m_t[i + 1] - p.m_t[i]) * k / 64.0;
            m.deviation = std::max(m.deviation, SegmentDistance(c.PointAt(t), p.m_pline[i], p.m_pline[i + 1]));
        }
        if (i + 2 >= p.PointCount()) continue;
        const bool at_knot = std::find(knots.begin(), knots.end(), p.m_t[i + 1]) != knots.end();
        if (at_knot) continue;  // a kink may sit there
        ON_3dVector a = p.m_pline[i + 1] - p.m_pline[i], b = p.m_pline[i + 2] - p.m_pline[i + 1];
        (void)a.Unitize();
        (void)b.Unitize();
        m.turn = std::max(m.turn, std::acos(std::clamp(a * b, -1.0, 1.0)));
    }
    return m;
}

TEST(RhinoCurvePolyline, SegmentsKeepWithinTheAngleAndChordOnCirclesAndRandomCurves) {
    std::mt19937 rng(89);
    std::vector<std::unique_ptr<ON_Curve>> curves;
    curves.push_back(std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(ON_3dPoint(1, 2, 3), 10.0), 2.0 * ON_PI)));
    curves.push_back(std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 0), 0.05), 1.0)));
    for (const std::vector<int>& m : {std::vector<int>{}, std::vector<int>{1, 1, 2}, std::vector<int>{3}})
        curves.push_back(std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 3, false, 4, m)));
    curves.push_back(std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 3, true, 3, {2})));
    // The export's pair and the estimate's.
    const std::pair<double, double> pairs[] = {{0.0125, 0.01}, {0.25, 1.0}, {0.05, 0.0}, {0.0, 0.001}};
    for (size_t ci = 0; ci < curves.size(); ++ci)
        for (const auto& [angle, chord] : pairs) {
            const ON_Curve& c = *curves[ci];
            SCOPED_TRACE("curve " + std::to_string(ci) + " angle " + std::to_string(angle) + " chord " +
                         std::to_string(chord));
            ON_PolylineCurve p;
            const int n = RhinoConvertCurveToPolyline(c, 0, 0, angle, chord, 0, 0, 0, 0, p, true, nullptr);
            ASSERT_GE(n, 2);
            ASSERT_EQ(n, p.PointCount());
            EXPECT_EQ(p.m_t[0], c.Domain().Min());
            EXPECT_EQ(p.m_t[n - 1], c.Domain().Max());
            for (int i = 0; i < n; ++i) {
                EXPECT_LT((p.m_pline[i] - c.PointAt(p.m_t[i])).Length(), 1e-12);
                if (i > 0) EXPECT_GT(p.m_t[i], p.m_t[i - 1]);
            }
            // Every knot inside the domain is a vertex.
            std::vector<double> knots(static_cast<size_t>(c.SpanCount()) + 1);
            ASSERT_TRUE(c.GetSpanVector(knots.data()));
            for (double k : knots) EXPECT_NE(std::find(p.m_t.Array(), p.m_t.Array() + n, k), p.m_t.Array() + n) << k;
            const Measure m = MeasureOf(c, p);
            // On a circle the middle is the farthest point and the turn is the tangents' angle
            // exactly; on a cubic the middle is near the farthest, so a little is allowed.
            const bool arc = ci < 2;
            if (chord > 0) EXPECT_LE(m.deviation, arc ? chord * (1 + 1e-9) : chord * 1.25);
            if (angle > 0) EXPECT_LE(m.turn, arc ? angle * (1 + 1e-9) : angle * 1.25);
        }
}

TEST(RhinoCurvePolyline, CountsSubDomainsAndRefusals) {
    const ON_ArcCurve circle(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 0), 1.0), 2.0 * ON_PI));
    ON_PolylineCurve p;
    // No bound at all: 8 equal parameter steps a span.
    const int n = RhinoConvertCurveToPolyline(circle, 0, 0, 0, 0, 0, 0, 0, 0, p, true, nullptr);
    EXPECT_EQ(n - 1, 8 * circle.SpanCount());
    // A loose bound with at least 50 and then at most 5 segments.
    EXPECT_GE(RhinoConvertCurveToPolyline(circle, 50, 0, 1.0, 0, 0, 0, 0, 0, p, true, nullptr), 51);
    EXPECT_EQ(RhinoConvertCurveToPolyline(circle, 0, 5, 0.01, 0, 0, 0, 0, 0, p, true, nullptr), 6);
    // A maximum edge length: no segment longer; a minimum: none halved below it.
    ASSERT_GT(RhinoConvertCurveToPolyline(circle, 0, 0, 0, 0, 0, 0, 0.1, 0, p, true, nullptr), 0);
    for (int i = 0; i + 1 < p.PointCount(); ++i) EXPECT_LE((p.m_pline[i + 1] - p.m_pline[i]).Length(), 0.1);
    ASSERT_GT(RhinoConvertCurveToPolyline(circle, 0, 0, 1e-6, 0, 0, 0.3, 0, 0, p, true, nullptr), 0);
    for (int i = 0; i + 1 < p.PointCount(); ++i)
        EXPECT_GE((p.m_pline[i + 1] - p.m_pline[i]).Length(), 0.3 * 0.99);  // a chord, not the arc
    // A sub-domain: its ends are the polyline's.
    const ON_Interval half(0.0, ON_PI);
    ASSERT_GT(RhinoConvertCurveToPolyline(circle, 0, 0, 0.1, 0, 0, 0, 0, 0, p, true, &half), 0);
    EXPECT_EQ(p.m_t[0], 0.0);
    EXPECT_EQ(p.m_t[p.PointCount() - 1], ON_PI);
    EXPECT_NEAR(p.m_pline[p.PointCount() - 1].x, -1.0, 1e-12);
    // Refused, the polyline left alone.
    const int before = p.PointCount();
    const ON_Interval outside(-1.0, 1.0);
    EXPECT_EQ(RhinoConvertCurveToPolyline(circle, 0, 0, 0.1, 0, 0, 0, 0, 0, p, true, &outside), 0);
    EXPECT_EQ(RhinoConvertCurveToPolyline(circle, 0, 0, std::nan(""), 0, 0, 0, 0, 0, p, true, nullptr), 0);
    EXPECT_EQ(RhinoConvertCurveToPolyline(ON_NurbsCurve(), 0, 0, 0.1, 0, 0, 0, 0, 0, p, true, nullptr), 0);
    EXPECT_EQ(p.PointCount(), before);
}

}  // namespace
