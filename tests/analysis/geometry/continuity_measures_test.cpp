// The continuity measures on derivative records, the curve-end diagnoses on host curves, and the
// curve-on-surface closest point against dense searches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "analysis/geometry/continuity_measures.h"
#include "analysis/geometry/curve_matching_diag.h"
#include "analysis/geometry/curve_on_surface_distance_analyzer.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/queries/curve_on_surface.h"
#include "matching_fixtures.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_plane.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Unit-speed circle of radius r in the xy plane at angle a, running counter-clockwise, to the
// fourth derivative.
KAM_CurveDerivatives Circle(double r, double a) {
    const KAM_Point3d u{std::cos(a), std::sin(a), 0}, t{-std::sin(a), std::cos(a), 0};
    return {r * u, t, (-1 / r) * u, (-1 / (r * r)) * t, (1 / (r * r * r)) * u};
}

KAM_CurveDerivatives Line(const KAM_Point3d& p, const KAM_Point3d& d) { return {p, d, {}, {}, {}}; }

}  // namespace

TEST(ContinuityMeasures, ClosedFormsOfLinesAndCircles) {
    const double r = 2, k = 1 / r;
    const KAM_CurveDerivatives line = Line({r, 0, 0}, {0, 1, 0});
    const KAM_CurveDerivatives circle = Circle(r, 0);
    struct Case {
        const char* name;
        KAM_CurveDerivatives a, b;
        double g0, g1, g2, g3, g4;
    };
    const double kink = 0.3;
    const Case cases[] = {
        // A line leaving a circle tangentially: G1, curvature jumps; t + dK/ds = t (1 - k^2) against t.
        {"line on circle", line, circle, 0, 0, (k - 1e-4) / (k + 1e-4), 0,
         // The curvature-vector tip of a circle of radius r runs on a circle of radius r - 1/r.
         (1 / (r - 1 / r) - 1e-4) / (1 / (r - 1 / r) + 1e-4)},
        {"same circle", circle, Circle(r, 0), 0, 0, 0, 0, 0},
        {"circles of radii 2 and 4", circle, Circle(4, 0) /* at (4, 0) */, 2, 0, (0.5 - 0.25) / 0.75, 0,
         KAM_UNSET_VALUE},
        {"kinked lines", line, Line({r, 0, 0}, {std::sin(kink), std::cos(kink), 0}), 0, kink, 0, kink, 0},
        {"opposite lines", line, Line({r, 0, 0}, {0, -3, 0}), 0, 0, 0, 0, 0},
        {"vanishing first derivative", Line({r, 0, 0}, {0, 0, 0}), line, 0, 0, KAM_UNSET_VALUE, KAM_UNSET_VALUE,
         KAM_UNSET_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ComputeG0Deviation(c.a, c.b), c.g0, 1e-12);
        EXPECT_NEAR(ComputeG1Deviation(c.a, c.b), c.g1, 1e-12);
        if (c.g2 != KAM_UNSET_VALUE) EXPECT_NEAR(ComputeG2Deviation(c.a, c.b), c.g2, 1e-12);
        if (c.g3 != KAM_UNSET_VALUE) EXPECT_NEAR(ComputeG3Deviation(c.a, c.b), c.g3, 1e-9);
        if (c.g4 != KAM_UNSET_VALUE) EXPECT_NEAR(ComputeG4Deviation(c.a, c.b), c.g4, 1e-9);
        // Symmetric in a and b.
        EXPECT_EQ(ComputeG1Deviation(c.a, c.b), ComputeG1Deviation(c.b, c.a));
    }
    // Too low an order answers unset.
    const KAM_CurveDerivatives low({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(ComputeG0Deviation(KAM_CurveDerivatives(), low), KAM_UNSET_VALUE);
    EXPECT_EQ(ComputeG2Deviation(low, circle), KAM_UNSET_VALUE);
    EXPECT_EQ(ComputeG3Deviation(low, circle), KAM_UNSET_VALUE);
    EXPECT_EQ(ComputeG4Deviation(low, circle), KAM_UNSET_VALUE);
    // Reversing one record (mirrored curvature) keeps G1 and G3.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 20; ++i) {
        const KAM_CurveDerivatives a({0, 0, 0}, {1, u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                                     {u(rng), u(rng), u(rng)});
        const KAM_CurveDerivatives b({0, 0, 0}, {1, u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                                     {u(rng), u(rng), u(rng)});
        KAM_CurveDerivatives rb = b;
        rb.Reverse();
        EXPECT_NEAR(ComputeG1Deviation(a, rb), ComputeG1Deviation(a, b), 1e-12);
        EXPECT_NEAR(ComputeG3Deviation(a, rb), ComputeG3Deviation(a, b), 1e-9);
    }
}

TEST(CurveEndDiagnosis, PairsMeetingAtKnownOrders) {
    const double r = 2, k = 1 / r;
    // Circle of radius r about (0, r): starts at the origin along +x.
    ON_Circle circle(ON_Plane(ON_3dPoint(0, r, 0), ON_3dVector(0, -1, 0), ON_3dVector(1, 0, 0)), r);
    ON_ArcCurve arc(ON_Arc(circle, kPi / 2));
    ON_LineCurve line(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0));
    ON_LineCurve kinked(ON_3dPoint(0, 0, 0), ON_3dPoint(std::cos(0.2), std::sin(0.2), 0));
    ON_LineCurve shifted(ON_3dPoint(0, 0.01, 0), ON_3dPoint(1, 0.01, 0));
    const double t0 = arc.Domain().Min(), lineEnd = line.Domain().Max();

    KAM_ON_Curve2CurveMatchingDiag g1(&line, &arc, lineEnd, t0);
    double v = 0;
    ASSERT_TRUE(g1.GetPositionDeviation(v));
    EXPECT_NEAR(v, 0, 1e-12);
    ASSERT_TRUE(g1.GetTangentDeviation(v));
    EXPECT_NEAR(v, 0, 1e-12);
    ASSERT_TRUE(g1.GetCurvatureDeviation(v));
    EXPECT_NEAR(v, (k - 1e-4) / (k + 1e-4), 1e-9);
    EXPECT_TRUE(g1.IsAtDomainEnd());
    EXPECT_FALSE(g1.IsReferenceAtDomainEnd());
    ON_3dVector n;
    EXPECT_FALSE(g1.GetNormal(n));  // a line has none
    ASSERT_TRUE(g1.GetReferenceNormal(n));
    EXPECT_NEAR(n.y, 1, 1e-9);
    ASSERT_TRUE(g1.GetTangent(n));
    EXPECT_NEAR(n.x, 1, 1e-12);

    KAM_ON_Curve2CurveMatchingDiag g2(&arc, &arc, t0, t0);
    ASSERT_TRUE(g2.GetCurvatureDeviation(v));
    EXPECT_NEAR(v, 0, 1e-12);
    ASSERT_TRUE(g2.GetFlowDeviation(v));
    EXPECT_NEAR(v, 0, 1e-9);
    ASSERT_TRUE(g2.GetSpeedDeviation(v));
    EXPECT_NEAR(v, 0, 1e-9);

    KAM_ON_Curve2CurveMatchingDiag g0(&line, &kinked, lineEnd, 0.0);
    ASSERT_TRUE(g0.GetTangentDeviation(v));
    EXPECT_NEAR(v, 0.2, 1e-12);
    KAM_ON_Curve2CurveMatchingDiag gap(&line, &shifted, lineEnd, 0.0);
    ASSERT_TRUE(gap.GetPositionDeviation(v));
    EXPECT_NEAR(v, 0.01, 1e-12);
    gap.Reset();
    EXPECT_FALSE(gap.GetPositionDeviation(v));  // no curves and no cache
    EXPECT_FALSE(gap.GetTangentDeviation(v));

    KAM_ON_Curve2PointMatchingDiag point(&line, lineEnd, ON_3dPoint(0, 0, 0.5));
    ASSERT_TRUE(point.GetPositionDeviation(v));
    EXPECT_NEAR(v, 0.5, 1e-12);
    point.Reset();
    EXPECT_FALSE(point.GetPositionDeviation(v));
    KAM_ON_Curve2PointMatchingDiag unset(&line, KAM_UNSET_VALUE, ON_3dPoint(0, 0, 0));
    EXPECT_FALSE(unset.GetPositionDeviation(v));
    EXPECT_TRUE(point.IsKindOf("KAM_ON_CurveMatchingDiagBase"));
}

TEST(CurveOnSurfaceDistanceAnalyzer, ClosestPointAgainstADenseSearch) {
    using namespace matching_fixtures;
    auto edge = IsoEdge(Extrude(QuarterCircle(2)), 0.4);
    KAM_CurveOnSurface curve;
    ASSERT_TRUE(ConvertONCurveOnSurfaceToCurveOnSurface(*edge, curve));
    const KAM_CurveOnSurfaceDistanceAnalyzer analyzer(&curve);
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> along(0.05, 0.95), off(-0.05, 0.05);
    for (int i = 0; i < 25; ++i) {
        KAM_Point3d base;
        ASSERT_TRUE(curve.EvPoint(along(rng), base, 0));
        const KAM_Point3d p = base + KAM_Point3d{off(rng), off(rng), off(rng)};
        double best = 1e300, bestT = 0;
        for (int j = 0; j <= 2000; ++j) {
            KAM_Point3d q;
            ASSERT_TRUE(curve.EvPoint(j / 2000.0, q, 0));
            if (Distance3d(p, q) < best) best = Distance3d(p, q), bestT = j / 2000.0;
        }
        KAM_Point3d q;
        double t = KAM_UNSET_VALUE;
        ASSERT_TRUE(analyzer.ClosestPoint(p, q, bestT + 0.01, &t)) << i;
        EXPECT_LE(Distance3d(p, q), best + 1e-12) << i;
        EXPECT_NEAR(t, bestT, 1e-3) << i;
    }
    // A seed outside the domain starts from the middle; an unusable curve fails, writing nothing.
    KAM_Point3d q{7, 7, 7};
    double t = 42;
    ASSERT_TRUE(analyzer.ClosestPoint({0.5, 1.0, 0.4}, q, 5.0, &t));
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
    const KAM_CurveOnSurfaceDistanceAnalyzer none(nullptr);
    q = {7, 7, 7};
    t = 42;
    EXPECT_FALSE(none.ClosestPoint({0, 0, 0}, q, 0.5, &t));
    EXPECT_EQ(t, 42);
    EXPECT_EQ(q.x, 7);
    // The equation's derivative agrees with a central difference of its value.
    KAM_COSDistanceDerivFunction f(curve, {0.3, 1.1, 0.5});
    for (double s : {0.1, 0.5, 0.9}) {
        const double h = 1e-6;
        EXPECT_NEAR(f.Derivative(s, -1), (f.Value(s + h, -1) - f.Value(s - h, -1)) / (2 * h), 1e-5) << s;
    }
}
