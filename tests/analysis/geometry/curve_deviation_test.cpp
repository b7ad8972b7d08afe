// Deviation of curves and point sets against curves, and curvature graphs: closed forms (concentric
// circles, offsets, arcs), extremes and filters against the test's own scan of the samples, the
// overlap mode, and closest points against dense sampling on random curves.
#include "analysis/geometry/curve_deviation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/geometry/analysis_geometry_startup.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/geometry/curve_deviation_hook.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using on_mesh_fixtures::kPi;

ON_ArcCurve Circle(double r, const ON_3dPoint& centre = ON_3dPoint(0, 0, 0)) {
    return ON_ArcCurve(ON_Circle(ON_Plane(centre, ON_3dVector(0, 0, 1)), r));
}

// What a deviation result must be, from the test's own scan of its lists: the extremes by strict
// comparison (the first of equal ones kept), the sum, the points of the extremes.
void ExpectProtocol(const KAM_CurveDeviation& dev) {
    ASSERT_TRUE(dev.Valid);
    ASSERT_TRUE(dev.SamplePoints && dev.GraphPoints);
    const ON_Polyline &s = *dev.SamplePoints, &g = *dev.GraphPoints;
    ASSERT_EQ(s.Count(), g.Count());
    int lo = 0, hi = 0;
    double sum = 0;
    for (int i = 0; i < s.Count(); ++i) {
        const double d = s[i].DistanceTo(g[i]);
        sum += d;
        if (d < s[lo].DistanceTo(g[lo])) lo = i;
        if (d > s[hi].DistanceTo(g[hi])) hi = i;
    }
    EXPECT_EQ(dev.Kind, KAM_ON_Deviation::kDeviationGraph);
    EXPECT_EQ(dev.MinIndex, lo);
    EXPECT_EQ(dev.MaxIndex, hi);
    EXPECT_NEAR(dev.MinDeviation, s[lo].DistanceTo(g[lo]), 1e-9);
    EXPECT_NEAR(dev.MaxDeviation, s[hi].DistanceTo(g[hi]), 1e-9);
    EXPECT_NEAR(dev.DeviationSum, sum, 1e-9 * std::max(1.0, sum));
    EXPECT_EQ(dev.MinPoint, s[lo]);
    EXPECT_EQ(dev.MaxPoint, s[hi]);
}

// A random cubic in space of a few spans.
std::unique_ptr<ON_NurbsCurve> RandomCubic(std::mt19937& rng, int spans, bool rational) {
    const int n = spans + 3;
    auto c = std::make_unique<ON_NurbsCurve>(3, rational, 4, n);
    (void)c->MakeClampedUniformKnotVector(1.0 / spans);
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0);
    for (int i = 0; i < n; ++i) {
        const double w = rational ? weight(rng) : 1.0;
        (void)c->SetCV(i, ON_4dPoint(coord(rng) * w, coord(rng) * w, coord(rng) * w, w));
    }
    return c;
}

// The distance from p to the curve by dense sampling and a local golden-section refinement.
double DenseDistance(const ON_Curve& c, const std::vector<ON_3dPoint>& dense, const ON_3dPoint& p) {
    const int n = static_cast<int>(dense.size()) - 1;
    int best = 0;
    for (int i = 1; i <= n; ++i)
        if (p.DistanceTo(dense[i]) < p.DistanceTo(dense[best])) best = i;
    const ON_Interval d = c.Domain();
    double a = d.ParameterAt(std::max(0, best - 1) / double(n)), b = d.ParameterAt(std::min(n, best + 1) / double(n));
    const double phi = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 80; ++k) {
        const double x1 = b - phi * (b - a), x2 = a + phi * (b - a);
        if (p.DistanceTo(c.PointAt(x1)) < p.DistanceTo(c.PointAt(x2)))
            b = x2;
        else
            a = x1;
    }
    return std::min(p.DistanceTo(c.PointAt(0.5 * (a + b))), p.DistanceTo(dense[best]));
}

TEST(CurveDeviation, ClosedFormsOfCirclesAndOffsets) {
    struct Case {
        const char* name;
        double r, d;
        int n;
    };
    const Case cases[] = {{"outside", 2.0, 0.25, 200}, {"inside", 2.0, -0.5, 57}, {"tiny gap", 1.0, 1e-7, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_ArcCurve measured = Circle(c.r + c.d), reference = Circle(c.r);
        KAM_CurveDeviation dev;
        ASSERT_TRUE(dev.ComputeCurveToCurve(&measured, &reference, c.n));
        ExpectProtocol(dev);
        EXPECT_EQ(dev.SamplePoints->Count(), c.n);
        for (int i = 0; i < dev.SamplePoints->Count(); ++i) {
            const ON_3dPoint& q = (*dev.GraphPoints)[i];
            EXPECT_NEAR((*dev.SamplePoints)[i].DistanceTo(q), std::abs(c.d), 1e-9);
            EXPECT_NEAR(q.DistanceTo(ON_3dPoint(0, 0, 0)), c.r, 1e-9);
        }
        EXPECT_NEAR(dev.MinDeviation, std::abs(c.d), 1e-9);
        EXPECT_NEAR(dev.MaxDeviation, std::abs(c.d), 1e-9);
    }
    // A polyline of several points against its offset line is measured at its own vertices.
    ON_3dPointArray pts;
    for (int i = 0; i < 7; ++i) pts.Append(ON_3dPoint(i * 0.5, 0.1 * i * i, 0));
    const ON_PolylineCurve polyline(pts);
    const ON_LineCurve line(ON_3dPoint(-10, -3, 0.75), ON_3dPoint(10, -3, 0.75));
    KAM_CurveDeviation dev;
    ASSERT_TRUE(dev.ComputeCurveToCurve(&polyline, &line, 200));
    ASSERT_EQ(dev.SamplePoints->Count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(dev.SamplePoints->operator[](i).DistanceTo((*dev.GraphPoints)[i]),
                    std::hypot(0.1 * i * i + 3, 0.75), 1e-12);
    ExpectProtocol(dev);
    // A copy of itself.
    const ON_ArcCurve arc(ON_Arc(ON_Plane(), 3.0, 2.0));
    ASSERT_TRUE(dev.ComputeCurveToCurve(&arc, &arc, 40));
    EXPECT_LT(dev.MaxDeviation, 1e-12);
    EXPECT_EQ(dev.MinDeviation, 0.0);
}

TEST(CurveDeviation, FiltersKeepExactlyTheBand) {
    // An ellipse against a circle: deviations from 0 to 1.
    ON_NurbsCurve ellipse;
    ASSERT_GT(Circle(1.0).GetNurbForm(ellipse), 0);
    for (int i = 0; i < ellipse.CVCount(); ++i) {
        ON_4dPoint cv;
        ASSERT_TRUE(ellipse.GetCV(i, cv));
        cv.x *= 2.0;
        ASSERT_TRUE(ellipse.SetCV(i, cv));
    }
    const ON_ArcCurve circle = Circle(1.0);
    KAM_CurveDeviation all;
    ASSERT_TRUE(all.ComputeCurveToCurve(&ellipse, &circle, 300));
    ExpectProtocol(all);
    struct Case {
        bool min_on;
        double lo;
        bool max_on;
        double hi;
    };
    const Case cases[] = {{true, 0.3, false, 0}, {false, 0, true, 0.6}, {true, 0.2, true, 0.7}, {true, 0.5, true, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " " << c.hi);
        KAM_CurveDeviation dev;
        dev.MinFilterOn = c.min_on;
        dev.MinFilterValue = c.lo;
        dev.MaxFilterOn = c.max_on;
        dev.MaxFilterValue = c.hi;
        std::vector<int> expected;
        for (int i = 0; i < all.SamplePoints->Count(); ++i) {
            const double d = (*all.SamplePoints)[i].DistanceTo((*all.GraphPoints)[i]);
            if (!(c.min_on && d < c.lo) && !(c.max_on && d > c.hi)) expected.push_back(i);
        }
        const bool ok = dev.ComputeCurveToCurve(&ellipse, &circle, 300);
        EXPECT_EQ(ok, !expected.empty());
        if (expected.empty()) {
            EXPECT_FALSE(dev.Valid);
            EXPECT_EQ(dev.SamplePoints, nullptr);
            EXPECT_EQ(dev.MinDeviation, kAnalysisUnsetValue);
            EXPECT_EQ(dev.MaxDeviation, kAnalysisUnsetValue);
            continue;
        }
        ExpectProtocol(dev);
        ASSERT_EQ(dev.SamplePoints->Count(), static_cast<int>(expected.size()));
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ((*dev.SamplePoints)[int(k)], (*all.SamplePoints)[expected[k]]);
    }
    // Every deviation below the minimum filter: nothing kept, false, unset.
    KAM_CurveDeviation none;
    none.MinFilterOn = true;
    none.MinFilterValue = 1.5;
    EXPECT_FALSE(none.ComputeCurveToCurve(&ellipse, &circle, 50));
    EXPECT_FALSE(none.Valid);
    EXPECT_EQ(none.SamplePoints, nullptr);
    EXPECT_EQ(none.GraphPoints, nullptr);
    EXPECT_EQ(none.MinDeviation, kAnalysisUnsetValue);
    EXPECT_EQ(none.MaxDeviation, kAnalysisUnsetValue);
}

TEST(CurveDeviation, OverlapModeMeasuresTheSharedHalf) {
    // A runs from x = 0 to 4, B from x = 2 to 6 a little above: only A's half over B is measured.
    const ON_LineCurve a(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 0, 0));
    const ON_LineCurve b(ON_3dPoint(2, 0.05, 0), ON_3dPoint(6, 0.05, 0));
    KAM_CurveDeviation dev;
    dev.OverlapMode = true;
    ASSERT_TRUE(dev.ComputeCurveToCurve(&a, &b, 100));
    ExpectProtocol(dev);
    for (int i = 0; i < dev.SamplePoints->Count(); ++i) {
        EXPECT_GE((*dev.SamplePoints)[i].x, 2.0 - 1e-3);
        EXPECT_NEAR((*dev.SamplePoints)[i].DistanceTo((*dev.GraphPoints)[i]), 0.05, 1e-9);
    }
    EXPECT_NEAR((*dev.SamplePoints)[0].x, 2.0, 0.05);
    EXPECT_NEAR((*dev.SamplePoints)[dev.SamplePoints->Count() - 1].x, 4.0, 1e-6);
    // Without overlap, the part of A before B is measured to B's start.
    KAM_CurveDeviation plain;
    ASSERT_TRUE(plain.ComputeCurveToCurve(&a, &b, 100));
    EXPECT_NEAR(plain.MaxDeviation, std::hypot(2.0, 0.05), 1e-9);
    // Curves that never run along each other: false, indices -1, both unset.
    const ON_LineCurve far(ON_3dPoint(0, 50, 0), ON_3dPoint(0, 60, 0));
    KAM_CurveDeviation none;
    none.OverlapMode = true;
    EXPECT_FALSE(none.ComputeCurveToCurve(&a, &far, 100));
    EXPECT_EQ(none.MinIndex, -1);
    EXPECT_EQ(none.MaxIndex, -1);
    EXPECT_EQ(none.MinDeviation, kAnalysisUnsetValue);
    EXPECT_EQ(none.MaxDeviation, kAnalysisUnsetValue);
}

TEST(CurveDeviation, ClosestPointsAgainstDenseSamplingOnRandomCurves) {
    // Random cubics of one to four spans (rational half the time) against each other: every sample's
    // deviation is its distance to the reference by dense sampling.
    std::mt19937 rng(17);
    int checked = 0;
    for (int k = 0; k < 60; ++k) {
        auto measured = RandomCubic(rng, 1 + k % 4, k % 2 == 0);
        auto reference = RandomCubic(rng, 1 + (k / 2) % 4, k % 3 == 0);
        std::vector<ON_3dPoint> dense;
        const ON_Interval d = reference->Domain();
        for (int i = 0; i <= 4000; ++i) dense.push_back(reference->PointAt(d.ParameterAt(i / 4000.0)));
        KAM_CurveDeviation dev;
        ASSERT_TRUE(dev.ComputeCurveToCurve(measured.get(), reference.get(), 40));
        ExpectProtocol(dev);
        for (int i = 0; i < dev.SamplePoints->Count(); ++i) {
            const ON_3dPoint& p = (*dev.SamplePoints)[i];
            EXPECT_NEAR(p.DistanceTo((*dev.GraphPoints)[i]), DenseDistance(*reference, dense, p), 1e-7) << "pair " << k;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2400);
}

TEST(CurveDeviation, PointListsAndBadInput) {
    const ON_ArcCurve circle = Circle(1.0);
    ON_3dPointArray one;
    one.Append(ON_3dPoint(3, 0, 0));
    KAM_CurveDeviation dev;
    ASSERT_TRUE(dev.ComputePointsToCurve(one, &circle));
    EXPECT_TRUE(dev.PointsInput);
    ASSERT_EQ(dev.SamplePoints->Count(), 1);
    EXPECT_NEAR(dev.MinDeviation, 2.0, 1e-9);
    // NaN points are passed over; the rest measured.
    ON_3dPointArray mixed;
    mixed.Append(ON_3dPoint(std::nan(""), 0, 0));
    mixed.Append(ON_3dPoint(0, 2, 0));
    mixed.Append(ON_3dPoint(0, 0, std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(dev.ComputePointsToCurve(mixed, &circle));
    ASSERT_EQ(dev.SamplePoints->Count(), 1);
    EXPECT_NEAR(dev.MaxDeviation, 1.0, 1e-9);

    const ON_3dPointArray empty;
    EXPECT_FALSE(dev.ComputePointsToCurve(empty, &circle));
    EXPECT_FALSE(dev.ComputePointsToCurve(one, nullptr));
    for (int n : {0, 1, -5, 1000000000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(dev.ComputeCurveToCurve(&circle, &circle, n));
    }
    EXPECT_FALSE(dev.ComputeCurveToCurve(nullptr, &circle, 10));
    EXPECT_FALSE(dev.ComputeCurveToCurve(&circle, nullptr, 10));
    EXPECT_FALSE(dev.MeasurePointsToCurve(nullptr, &circle));
    // A zero-length polyline: its points are measured as they are.
    ON_3dPointArray same;
    same.Append(ON_3dPoint(0, 0, 0));
    same.Append(ON_3dPoint(0, 0, 0));
    const ON_PolylineCurve zero(same);
    ASSERT_TRUE(dev.MeasurePointsToCurve(&zero, &circle));
    EXPECT_NEAR(dev.MaxDeviation, 1.0, 1e-9);
}

// A measure that may stop above a threshold must still tell whether the threshold is exceeded, and
// below it give the full answer: seeded point sets about the unit circle against the closed form
// sqrt((rho - 1)^2 + z^2), with thresholds below, between and above their distances, and exactly at
// the largest (not exceeded).
TEST(CurveDeviation, AStopAboveAThresholdStillTellsWhetherItIsExceeded) {
    const ON_ArcCurve circle = Circle(1.0);
    std::mt19937 rng(20261220);
    std::uniform_real_distribution<double> angle(0.0, 2 * kPi), radius(0.2, 2.0), height(-0.5, 0.5);
    std::uniform_int_distribution<int> count(2, 40);
    for (int trial = 0; trial < 60; ++trial) {
        ON_3dPointArray points;
        std::vector<double> exact;
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            const double a = angle(rng), r = radius(rng), z = height(rng);
            points.Append(ON_3dPoint(r * std::cos(a), r * std::sin(a), z));
            exact.push_back(std::hypot(r - 1.0, z));
        }
        const ON_PolylineCurve polyline(points);
        const double largest = *std::max_element(exact.begin(), exact.end());
        KAM_CurveDeviation full;
        ASSERT_TRUE(full.MeasurePointsToCurve(&polyline, &circle));
        ASSERT_NEAR(full.MaxDeviation, largest, 1e-9) << "trial " << trial;
        std::vector<double> thresholds = {0.0, largest * 0.5, largest - 1e-6, full.MaxDeviation, largest + 1e-6, 10.0};
        for (double e : exact) thresholds.push_back(e);
        for (const double threshold : thresholds) {
            KAM_CurveDeviation stopped;
            ASSERT_TRUE(stopped.MeasurePointsToCurve(&polyline, &circle, threshold)) << "trial " << trial;
            EXPECT_EQ(stopped.MaxDeviation > threshold, full.MaxDeviation > threshold)
                << "trial " << trial << " threshold " << threshold;
            if (!(full.MaxDeviation > threshold))
                EXPECT_EQ(stopped.MaxDeviation, full.MaxDeviation) << "trial " << trial << " threshold " << threshold;
        }
    }
}

TEST(CurveDeviation, CopiesAndBoundingBox) {
    const ON_ArcCurve measured = Circle(2.0), reference = Circle(1.0);
    KAM_CurveDeviation dev;
    dev.ScalingFactor = 3.0;
    ASSERT_TRUE(dev.ComputeCurveToCurve(&measured, &reference, 17));
    // 16 steps round: samples at radius 2 on the axes, the tips at 2 - 3 x 1 = -1 (through the
    // centre): the box is [-2, 2]^2.
    EXPECT_NEAR(dev.BoundingBox.m_min.x, -2.0, 1e-9);
    EXPECT_NEAR(dev.BoundingBox.m_max.y, 2.0, 1e-9);
    for (int i = 0; i < 17; ++i) {
        const ON_3dPoint tip = (*dev.SamplePoints)[i] + ((*dev.GraphPoints)[i] - (*dev.SamplePoints)[i]) * 3.0;
        EXPECT_NEAR(tip.DistanceTo(ON_3dPoint(0, 0, 0)), 1.0, 1e-9);
        EXPECT_TRUE(dev.BoundingBox.IsPointIn(tip));
    }
    const KAM_CurveDeviation copy(dev);
    ASSERT_TRUE(copy.Valid);
    EXPECT_NE(copy.SamplePoints, dev.SamplePoints);
    EXPECT_EQ(copy.SamplePoints->Count(), 17);
    EXPECT_EQ((*copy.GraphPoints)[5], (*dev.GraphPoints)[5]);
    EXPECT_EQ(copy.MaxDeviation, dev.MaxDeviation);
    KAM_CurveDeviation invalid;
    invalid.ScalingFactor = 7.0;
    const KAM_CurveDeviation empty_copy(invalid);
    EXPECT_EQ(empty_copy.ScalingFactor, 1.0);
    EXPECT_EQ(empty_copy.SamplePoints, nullptr);
}

TEST(CurvatureGraph, ArcsPolylinesAndCurvesOnSurfaces) {
    // An arc of radius 2: 30 samples of 0.5; with the radius flag 2, every tip 2 away from the arc on
    // the side away from the centre.
    const ON_3dPoint centre(1, -1, 0.5);
    const ON_ArcCurve arc(ON_Arc(ON_Plane(centre, ON_3dVector(0.2, 0.3, 1)), 2.0, 2.5));
    for (bool radius : {false, true}) {
        KAM_CurveDeviation graph;
        ASSERT_TRUE(graph.ComputeCurvatureGraph(&arc, radius));
        EXPECT_EQ(graph.Kind, KAM_ON_Deviation::kCurvatureGraph);
        ASSERT_EQ(graph.SamplePoints->Count(), 30);
        const double value = radius ? 2.0 : 0.5;
        for (int i = 0; i < 30; ++i) {
            const ON_3dPoint& p = (*graph.SamplePoints)[i];
            EXPECT_NEAR(p.DistanceTo((*graph.GraphPoints)[i]), value, 1e-9);
            EXPECT_NEAR(centre.DistanceTo((*graph.GraphPoints)[i]), 2.0 + value, 1e-9);
        }
        EXPECT_NEAR(graph.MaxDeviation, value, 1e-9);
        EXPECT_NEAR(graph.MinDeviation, value, 1e-9);
    }
    // A polyline on a circle of radius 3: every sample of value 1/3 (or 3) pointing away from the centre.
    ON_3dPointArray pts;
    for (int i = 0; i < 12; ++i) pts.Append(ON_3dPoint(3 * std::cos(0.2 * i), 3 * std::sin(0.2 * i), 0));
    const ON_PolylineCurve polyline(pts);
    for (bool radius : {false, true}) {
        KAM_CurveDeviation graph;
        ASSERT_TRUE(graph.ComputeCurvatureGraph(&polyline, radius));
        ASSERT_EQ(graph.SamplePoints->Count(), 12);
        const double value = radius ? 3.0 : 1.0 / 3.0;
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR((*graph.GraphPoints)[i].DistanceTo(ON_3dPoint(0, 0, 0)), 3.0 + value, 1e-9);
    }
    // Straight pieces: radius 9999.99 and no needle, never NaN.
    ON_3dPointArray straight;
    for (int i = 0; i < 4; ++i) straight.Append(ON_3dPoint(i, 2 * i, 0));
    const ON_PolylineCurve line(straight);
    KAM_CurveDeviation graph;
    ASSERT_TRUE(graph.ComputeCurvatureGraph(&line, true));
    EXPECT_EQ(graph.MaxDeviation, 9999.99);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*graph.GraphPoints)[i], straight[i]);

    // A latitude of a sphere of radius 2 as a curve on the surface: |k| = 1/2, tips along the normal.
    auto sphere = on_mesh_fixtures::Sphere(2.0);
    const ON_Interval du = sphere->Domain(0), dv = sphere->Domain(1);
    ON_3dPointArray uv;
    for (int i = 0; i <= 20; ++i) uv.Append(ON_3dPoint(du.ParameterAt(i / 20.0), dv.ParameterAt(0.35), 0));
    ON_PolylineCurve uv_curve(uv);
    (void)uv_curve.ChangeDimension(2);
    const KAM_ON_CurveOnSurface on_sphere(&uv_curve, nullptr, sphere.get());
    for (bool radius : {false, true}) {
        KAM_CurveDeviation g;
        ASSERT_TRUE(g.ComputeCurvatureGraph(&on_sphere, radius));
        ASSERT_EQ(g.SamplePoints->Count(), 21);
        for (int i = 0; i < 21; ++i) {
            const ON_3dPoint& p = (*g.SamplePoints)[i];
            EXPECT_NEAR(p.DistanceTo(ON_3dPoint(0, 0, 0)), 2.0, 1e-9);
            const double tip = (*g.GraphPoints)[i].DistanceTo(ON_3dPoint(0, 0, 0));
            EXPECT_NEAR(std::abs(tip - 2.0), radius ? 2.0 : 0.5, 1e-6);
        }
        // In the xy plane the needles lie horizontal: the tips keep the samples' height.
        const ON_Plane xy;
        ASSERT_TRUE(g.ComputeCurvatureGraphInPlane(&on_sphere, radius, &xy));
        for (int i = 0; i < 21; ++i) EXPECT_NEAR((*g.GraphPoints)[i].z, (*g.SamplePoints)[i].z, 1e-9);
    }
    EXPECT_FALSE(graph.ComputeCurvatureGraph(nullptr, false));
    EXPECT_FALSE(graph.ComputeCurvatureGraphInPlane(nullptr, false, nullptr));
}

TEST(CurveDeviation, StartUpSetsTheDocumentHook) {
    SetCurveToCurveDeviation(nullptr);
    InitializeAnalysisGeometry();
    const KAM_CurveToCurveDeviation measure = GetCurveToCurveDeviation();
    ASSERT_NE(measure, nullptr);
    const ON_ArcCurve a = Circle(1.5), b = Circle(1.0);
    KAM_CurveDeviationRecord record;
    measure(record, a, b, 10);
    EXPECT_TRUE(record.valid);
    EXPECT_NEAR(record.minimum, 0.5, 1e-9);
    ASSERT_EQ(record.samples.Count(), 10);
    ASSERT_GE(record.minimum_index, 0);
    EXPECT_EQ(record.minimum_point, record.samples[record.minimum_index]);
    // Curves that cannot be sampled leave the record unmeasured.
    measure(record, a, b, 1);
    EXPECT_FALSE(record.valid);
    EXPECT_EQ(record.minimum, kNotMeasurableDistance);
    SetCurveToCurveDeviation(nullptr);
}

}  // namespace
