// Common parameter intervals of a curve with a reference curve, surface or mesh.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "analysis/geometry/common_intervals.h"
#include "analysis_fixtures.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kTol = 1e-3;

ON_LineCurve Line(double x0, double y0, double x1, double y1) {
    return ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
}

}  // namespace

TEST(CommonParameterInterval, CurveOnALongerReferenceKeepsItsDomain) {
    const ON_Circle circle(ON_3dPoint(0, 0, 0), 2.0);
    const ON_ArcCurve reference(ON_Arc(circle, ON_Interval(0.0, 3.0)));
    const ON_ArcCurve curve(ON_Arc(circle, ON_Interval(0.4, 2.1)));
    for (bool refine : {false, true}) {
        SCOPED_TRACE(refine);
        ON_Interval I;
        ASSERT_TRUE(GetCommonParameterInterval(&curve, &reference, I, refine, kTol));
        EXPECT_NEAR(I[0], curve.Domain()[0], 1e-9);
        EXPECT_NEAR(I[1], curve.Domain()[1], 1e-9);
    }
}

TEST(CommonParameterInterval, CurvePastTheReferenceEndsIsCutAtTheEndsClosestPoints) {
    // Offset by 0.01 and running 0.5 past both ends of the reference: C(t) has x = -0.5 + 2t.
    const ON_LineCurve reference = Line(0, 0, 1, 0);
    ON_LineCurve curve = Line(-0.5, 0.01, 1.5, 0.01);
    (void)curve.SetDomain(0.0, 1.0);
    for (bool refine : {false, true}) {
        SCOPED_TRACE(refine);
        ON_Interval I;
        ASSERT_TRUE(GetCommonParameterInterval(&curve, &reference, I, refine, kTol));
        EXPECT_NEAR(I[0], 0.25, 1e-9);
        EXPECT_NEAR(I[1], 0.75, 1e-9);
    }
}

TEST(CommonParameterInterval, CurveAimedAtTheReferenceEndHasNoOverlap) {
    const ON_LineCurve reference = Line(0, 0, 1, 0);
    const ON_LineCurve curve = Line(3, 0, 1.2, 0);
    ON_Interval I;
    EXPECT_FALSE(GetCommonParameterInterval(&curve, &reference, I, true, kTol));
    ON_LineCurve sideways = Line(1, 2, 1, 0.5);
    EXPECT_FALSE(GetCommonParameterInterval(&sideways, &reference, I, false, kTol));
}

TEST(CommonParameterInterval, RefusesBadInput) {
    const ON_LineCurve reference = Line(0, 0, 1, 0);
    const ON_LineCurve curve = Line(0, 0.01, 1, 0.01);
    const ON_LineCurve point = Line(0.5, 0, 0.5, 0);
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    const auto mesh = analysis_fixtures::FlatGridMesh(4, 1.0);
    const ON_Mesh empty;
    ON_Interval I;
    EXPECT_FALSE(GetCommonParameterInterval(nullptr, &reference, I, true, kTol));
    EXPECT_FALSE(GetCommonParameterInterval(&curve, nullptr, I, true, kTol));
    EXPECT_FALSE(GetCommonParameterInterval(&curve, &reference, I, true, 2.0));  // tol beyond the domain
    EXPECT_FALSE(GetCommonParameterInterval(&curve, &reference, I, true, -1e-3));
    ON_LineCurve degenerate(ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), 0.5, 0.5);
    EXPECT_FALSE(GetCommonParameterInterval(&degenerate, &reference, I, true, kTol));
    EXPECT_FALSE(GetCommonParameterIntervalWithSurface(&curve, nullptr, I, kTol));
    EXPECT_FALSE(GetCommonParameterIntervalWithSurface(nullptr, patch.get(), I, kTol));
    EXPECT_FALSE(GetCommonParameterIntervalWithMesh(&curve, nullptr, I, kTol));
    EXPECT_FALSE(GetCommonParameterIntervalWithMesh(&curve, &empty, I, kTol));
    EXPECT_FALSE(GetCommonParameterIntervalWithMesh(&curve, mesh.get(), I, 5.0));
    (void)point;
}

TEST(CommonParameterInterval, StepCountFollowsACoarseTolerance) {
    // tol 0.3 on a domain of 1: 4 samples a march, 1/3 apart; the cuts stay within a step of the
    // reference's ends.
    const ON_LineCurve reference = Line(0, 0, 1, 0);
    ON_LineCurve curve = Line(-0.5, 0.01, 1.5, 0.01);
    (void)curve.SetDomain(0.0, 1.0);
    ON_Interval I;
    ASSERT_TRUE(GetCommonParameterInterval(&curve, &reference, I, false, 0.3));
    EXPECT_NEAR(I[0], 0.25, 1.0 / 3.0);
    EXPECT_NEAR(I[1], 0.75, 1.0 / 3.0);
    EXPECT_LT(I[0], I[1]);
}

TEST(CommonParameterInterval, ExtendedCubicsFindTheirOriginalDomain) {
    // Differential: a seeded cubic and its own extension past both ends overlap on the cubic's
    // domain, found within the tolerance (the feet move by less than it on the first samples in).
    std::mt19937 rng(4201);
    std::uniform_int_distribution<int> cvs(4, 9);
    std::uniform_real_distribution<double> wiggle(0.05, 0.6), fraction(0.05, 0.3);
    for (int k = 0; k < 120; ++k) {
        SCOPED_TRACE(k);
        const auto reference = analysis_fixtures::GentleCubic(rng, cvs(rng), wiggle(rng));
        std::unique_ptr<ON_Curve> curve(ExtendCurveByFraction(reference.get(), fraction(rng)));
        ASSERT_TRUE(curve);
        ON_Interval I;
        ASSERT_TRUE(GetCommonParameterInterval(curve.get(), reference.get(), I, k % 3 == 0, kTol));
        EXPECT_NEAR(I[0], 0.0, kTol);
        EXPECT_NEAR(I[1], 1.0, kTol);
    }
}

TEST(CommonParameterInterval, WithSurfaceCutsWherePerpendicularFeetBegin) {
    // C(t) = (-0.5 + 2t, 0.5, 0.2) over the unit patch: its feet are perpendicular for x in [0, 1].
    const auto patch = analysis_fixtures::FlatPatch(0, 0, 1, 1);
    ON_LineCurve curve(ON_3dPoint(-0.5, 0.5, 0.2), ON_3dPoint(1.5, 0.5, 0.2));
    (void)curve.SetDomain(0.0, 1.0);
    ON_Interval I;
    ASSERT_TRUE(GetCommonParameterIntervalWithSurface(&curve, patch.get(), I, kTol));
    EXPECT_NEAR(I[0], 0.25, 1e-6);
    EXPECT_NEAR(I[1], 0.75, 1e-6);
    // A curve inside the patch keeps its domain; one that never comes over it fails.
    ON_LineCurve inside(ON_3dPoint(0.1, 0.2, 0.3), ON_3dPoint(0.9, 0.7, -0.1));
    ASSERT_TRUE(GetCommonParameterIntervalWithSurface(&inside, patch.get(), I, kTol));
    EXPECT_NEAR(I[0], inside.Domain()[0], 1e-12);
    EXPECT_NEAR(I[1], inside.Domain()[1], 1e-12);
    ON_LineCurve beside(ON_3dPoint(2, 0, 0.1), ON_3dPoint(3, 1, 0.1));
    EXPECT_FALSE(GetCommonParameterIntervalWithSurface(&beside, patch.get(), I, kTol));
}

TEST(CommonParameterInterval, WithMeshCutsAtTheLastSampleOverTheBoundary) {
    const auto mesh = analysis_fixtures::FlatGridMesh(8, 1.0);
    ON_LineCurve curve(ON_3dPoint(-0.5, 0.5, 0.2), ON_3dPoint(1.5, 0.5, 0.2));
    (void)curve.SetDomain(0.0, 1.0);
    ON_Interval I;
    ASSERT_TRUE(GetCommonParameterIntervalWithMesh(&curve, mesh.get(), I, kTol));
    const double step = 1.0 / 199.0;
    EXPECT_LE(I[0], 0.25);
    EXPECT_GT(I[0], 0.25 - step);
    EXPECT_GE(I[1], 0.75);
    EXPECT_LT(I[1], 0.75 + step);
}

TEST(CommonParameterInterval, MeshPointsOnTheBoundaryAreNotInterior) {
    const auto mesh = analysis_fixtures::FlatGridMesh(2, 2.0);
    struct Case {
        const char* name;
        ON_3dPoint query;
        bool interior;
    };
    const Case cases[] = {
        {"inside a face", {0.7, 0.2, 1}, true},           {"on a quad's diagonal", {0.5, 0.5, 1}, true},
        {"on an inner edge", {1.0, 0.5, 1}, true},        {"at the inner vertex", {1.0, 1.0, 1}, true},
        {"beyond a side", {0.5, -1.0, 0}, false},         {"beyond a corner", {-1.0, -1.0, 0}, false},
        {"beyond a side's vertex", {1.0, 3.0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_MESH_POINT mp;
        ASSERT_TRUE(mesh->GetClosestPoint(c.query, &mp));
        EXPECT_EQ(IsInteriorMeshPoint(mp), c.interior);
    }
    EXPECT_FALSE(IsInteriorMeshPoint(ON_MESH_POINT()));
    const ON_MeshTopology& top = mesh->Topology();
    EXPECT_FALSE(IsInteriorTopologyVertex(top, -1));
    EXPECT_FALSE(IsInteriorTopologyVertex(top, top.TopVertexCount()));
}
