// Tests of the projection of points, curves, polylines and surfaces onto surfaces and meshes: every
// result measured against the targets by brute force or closed forms.
#include "commands/approximation/projection_basic_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/analysis/matching/global_matching_fixtures.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using global_matching_fixtures::Patch;
using global_matching_fixtures::Wrap;

KAM_FeatureObj_ptr PointObject(const ON_3dPoint& p) { return KAM_FeatureObj_ptr(MakePointWrapper(p).Get()); }

// The nearest of dense samples of the surface to p, refined by a finer grid around the best.
ON_3dPoint BruteClosest(const ON_Surface& s, const ON_3dPoint& p) {
    ON_Interval du = s.Domain(0), dv = s.Domain(1);
    ON_3dPoint best;
    for (int pass = 0; pass < 6; ++pass) {
        const int n = 60;
        double bu = du.Mid(), bv = dv.Mid(), bd = std::numeric_limits<double>::max();
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const double u = du.ParameterAt(double(i) / n), v = dv.ParameterAt(double(j) / n);
                const double d = s.PointAt(u, v).DistanceTo(p);
                if (d < bd) bd = d, bu = u, bv = v, best = s.PointAt(u, v);
            }
        const ON_Interval fu = s.Domain(0), fv = s.Domain(1);
        const double hu = du.Length() / n * 2, hv = dv.Length() / n * 2;
        du = ON_Interval(std::max(fu[0], bu - hu), std::min(fu[1], bu + hu));
        dv = ON_Interval(std::max(fv[0], bv - hv), std::min(fv[1], bv + hv));
    }
    return best;
}

std::vector<ON_3dPoint> ResultPoints(const KAM_BasicProjectionOperator& op) {
    std::vector<ON_3dPoint> out;
    for (const KAM_FeatureObj_ptr& r : op.m_results) {
        ON_3dPoint p;
        EXPECT_TRUE(GetFeaturePoint(r, p));
        out.push_back(p);
    }
    return out;
}

TEST(BasicProjection, NormalModeLandsOnTheFootPoint) {
    auto dome = on_mesh_fixtures::Dome(4, 3);
    KAM_FeatureObj_ptr target = Wrap(new ON_NurbsSurface(*dome));
    for (const ON_3dPoint& p : {ON_3dPoint(1.3, 1.1, 2.0), ON_3dPoint(2.7, 0.6, 1.6), ON_3dPoint(0.8, 2.2, -0.5)}) {
        KAM_BasicProjectionOperator op;
        op.m_object = PointObject(p);
        op.m_targets.Append(target);
        ASSERT_TRUE(op.Project());
        const std::vector<ON_3dPoint> got = ResultPoints(op);
        ASSERT_EQ(got.size(), 1u);
        const ON_3dPoint foot = BruteClosest(*dome, p);
        EXPECT_LT(got[0].DistanceTo(foot), 1e-3) << p.x << " " << p.y << " " << p.z;
        EXPECT_LT(BruteClosest(*dome, got[0]).DistanceTo(got[0]), 1e-5);
    }
}

TEST(BasicProjection, AlongZTheNearestOfTwoCrossings) {
    auto sphere = on_mesh_fixtures::Sphere(2.0);
    KAM_FeatureObj_ptr target = Wrap(sphere.release());
    const double x = 0.5, y = 0.3, top = std::sqrt(4.0 - x * x - y * y);
    // Nearest crossing above, below, from outside over the top and from under the bottom.
    const struct { double z, expected; } cases[] = {{1.0, top}, {-0.4, -top}, {3.5, top}, {-5.0, -top}};
    for (const auto& c : cases) {
        KAM_BasicProjectionOperator op;
        op.m_mode = kProjectZ;
        op.m_object = PointObject(ON_3dPoint(x, y, c.z));
        op.m_targets.Append(target);
        ASSERT_TRUE(op.Project());
        const std::vector<ON_3dPoint> got = ResultPoints(op);
        ASSERT_EQ(got.size(), 1u) << c.z;
        EXPECT_NEAR(got[0].x, x, 1e-6);
        EXPECT_NEAR(got[0].y, y, 1e-6);
        EXPECT_NEAR(got[0].z, c.expected, 1e-5) << c.z;
    }
}

TEST(BasicProjection, OnePointPerTargetHitInTargetOrder) {
    KAM_BasicProjectionOperator op;
    op.m_mode = kProjectZ;
    op.m_object = PointObject(ON_3dPoint(0.5, 0.5, 2.0));
    op.m_targets.Append(Wrap(Patch({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1})));
    op.m_targets.Append(Wrap(Patch({3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {4, 1, 0})));  // missed
    op.m_targets.Append(Wrap(global_matching_fixtures::TwoFaces()));               // several faces: skipped
    op.m_targets.Append(Wrap(Patch({0, 0, -2}, {1, 0, -2}, {0, 1, -2}, {1, 1, -2})));
    ASSERT_TRUE(op.Project());
    const std::vector<ON_3dPoint> got = ResultPoints(op);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].z, 1.0, 1e-9);
    EXPECT_NEAR(got[1].z, -2.0, 1e-9);
    // A second call answers its own results only.
    ASSERT_TRUE(op.Project());
    EXPECT_EQ(ResultPoints(op).size(), 2u);
}

// Max over dense samples of the distance from the curve to the plane z = level and to the line y = 0.5.
double CurveOffLine(const ON_Curve& c, double level) {
    double worst = 0;
    const ON_Interval d = c.Domain();
    for (int i = 0; i <= 400; ++i) {
        const ON_3dPoint p = c.PointAt(d.ParameterAt(i / 400.0));
        worst = std::max({worst, std::fabs(p.z - level), std::fabs(p.y - 0.5)});
    }
    return worst;
}

TEST(BasicProjection, AdjacentPiecesJoinOnlyWithinTheTolerance) {
    const double tol = 0.01;
    const struct {
        double gap;
        bool join;
        int curves;
    } cases[] = {{0.0, true, 1}, {0.002, true, 1}, {0.05, true, 2}, {0.5, true, 2}, {0.0, false, 2}};
    for (const auto& c : cases) {
        KAM_BasicProjectionOperator op;
        op.m_mode = kProjectZ;
        op.m_tolerance = tol;
        op.m_joinResultCurves = c.join;
        op.m_object = Wrap(new ON_LineCurve(ON_3dPoint(0.1, 0.5, 1.0), ON_3dPoint(1.9, 0.5, 1.0)));
        op.m_targets.Append(Wrap(global_matching_fixtures::Base()));
        op.m_targets.Append(Wrap(global_matching_fixtures::Raised(c.gap)));
        ASSERT_TRUE(op.Project());
        ASSERT_EQ(op.m_results.GetCount(), c.curves) << c.gap << " " << c.join;
        for (const KAM_FeatureObj_ptr& r : op.m_results) ASSERT_NE(ON_NurbsCurve::Cast(GetFeatureONCurve(r)), nullptr);
        const ON_Curve* first = GetFeatureONCurve(op.m_results[0]);
        EXPECT_LT(first->PointAtStart().DistanceTo(ON_3dPoint(0.1, 0.5, 0)), tol);
        if (c.curves == 1) {
            EXPECT_LT(first->PointAtEnd().DistanceTo(ON_3dPoint(1.9, 0.5, c.gap)), tol);
            EXPECT_LT(CurveOffLine(*first, 0.0), tol + c.gap);
            // The joint is a point of the curve where both pieces met.
            ON_3dPoint mid;
            double best = 1e9;
            const ON_Interval d = first->Domain();
            for (int i = 0; i <= 2000; ++i) {
                const ON_3dPoint p = first->PointAt(d.ParameterAt(i / 2000.0));
                if (std::fabs(p.x - 1.0) < best) best = std::fabs(p.x - 1.0), mid = p;
            }
            EXPECT_LT(best, 0.01);
        } else {
            const ON_Curve* second = GetFeatureONCurve(op.m_results[1]);
            EXPECT_LT(CurveOffLine(*first, 0.0), tol);
            EXPECT_LT(CurveOffLine(*second, c.gap), tol);
            EXPECT_LT(second->PointAtEnd().DistanceTo(ON_3dPoint(1.9, 0.5, c.gap)), tol);
        }
    }
}

// Curves along Z keep their footprints within the tolerance: one straight in plan but climbing
// unevenly, one bent in plan.
TEST(BasicProjection, CurveAlongZKeepsItsFootprint) {
    const ON_3dPoint straight[3] = {{0.5, 1, 1}, {1.5, 1.8, 2.5}, {3.5, 3.4, 1.5}};
    const ON_3dPoint bent[3] = {{0.5, 1, 1}, {1.5, 3.5, 2.5}, {3.5, 0.6, 1.5}};
    for (const ON_3dPoint* cvs : {straight, bent}) {
        auto* arc = new ON_NurbsCurve(3, false, 3, 3);
        const double knots[] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) (void)arc->SetKnot(i, knots[i]);
        for (int i = 0; i < 3; ++i) (void)arc->SetCV(i, cvs[i]);
        const ON_NurbsCurve source(*arc);
        KAM_BasicProjectionOperator op;
        op.m_mode = kProjectZ;
        op.m_maxDegree = 5;
        op.m_object = Wrap(arc);
        op.m_targets.Append(Wrap(Patch({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0})));
        ASSERT_TRUE(op.Project());
        ASSERT_EQ(op.m_results.GetCount(), 1);
        const ON_Curve* got = GetFeatureONCurve(op.m_results[0]);
        ASSERT_NE(got, nullptr);
        std::vector<ON_3dPoint> footprint;
        for (int i = 0; i <= 4000; ++i) footprint.push_back(source.PointAt(i / 4000.0));
        double worst = 0;
        for (int i = 0; i <= 300; ++i) {
            const ON_3dPoint p = got->PointAt(got->Domain().ParameterAt(i / 300.0));
            EXPECT_NEAR(p.z, 0.0, op.m_tolerance);
            double best = 1e9;
            for (const ON_3dPoint& q : footprint) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
            worst = std::max(worst, best);
        }
        EXPECT_LT(worst, op.m_tolerance);
        // And the other way: every point of the footprint has the result near it.
        double missed = 0;
        for (int i = 0; i <= 400; ++i) {
            const ON_3dPoint& q = footprint[i * 10];
            double best = 1e9;
            for (int k = 0; k <= 4000; ++k) {
                const ON_3dPoint p = got->PointAt(got->Domain().ParameterAt(k / 4000.0));
                best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
            }
            missed = std::max(missed, best);
        }
        EXPECT_LT(missed, op.m_tolerance + 1e-4);  // the result's samples are 1e-4 apart at most here
    }
}

TEST(BasicProjection, PolylinesStayPolylinesTwoPointsAreRefitted) {
    // The plane z = 0.2 + 0.1 x over [0, 2] x [0, 2].
    KAM_FeatureObj_ptr plane = Wrap(Patch({0, 0, 0.2}, {2, 0, 0.4}, {0, 2, 0.2}, {2, 2, 0.4}));
    ON_3dPointArray pts;
    for (const ON_3dPoint& p :
         {ON_3dPoint(0.2, 0.3, 1), ON_3dPoint(0.9, 1.5, 2), ON_3dPoint(1.4, 0.4, 1.5), ON_3dPoint(1.8, 1.7, 0)})
        pts.Append(p);
    KAM_BasicProjectionOperator op;
    op.m_mode = kProjectZ;
    op.m_joinResultCurves = true;
    op.m_object = Wrap(new ON_PolylineCurve(pts));
    op.m_targets.Append(plane);
    op.m_targets.Append(plane);
    ASSERT_TRUE(op.Project());
    ASSERT_EQ(op.m_results.GetCount(), 2);
    for (const KAM_FeatureObj_ptr& r : op.m_results) {
        const auto* pl = ON_PolylineCurve::Cast(GetFeatureONCurve(r));
        ASSERT_NE(pl, nullptr);
        ASSERT_EQ(pl->PointCount(), pts.Count());
        for (int i = 0; i < pts.Count(); ++i) {
            const ON_3dPoint q = pl->m_pline[i];
            EXPECT_NEAR(q.x, pts[i].x, 1e-9);
            EXPECT_NEAR(q.y, pts[i].y, 1e-9);
            EXPECT_NEAR(q.z, 0.2 + 0.1 * pts[i].x, 1e-9);
        }
    }
    ON_3dPointArray two;
    two.Append(pts[0]);
    two.Append(pts[3]);
    op.m_object = Wrap(new ON_PolylineCurve(two));
    op.m_targets.FreeAll();
    op.m_targets.Append(plane);
    ASSERT_TRUE(op.Project());
    ASSERT_EQ(op.m_results.GetCount(), 1);
    for (const KAM_FeatureObj_ptr& r : op.m_results) {
        const ON_Curve* c = GetFeatureONCurve(r);
        ASSERT_NE(ON_NurbsCurve::Cast(c), nullptr);
        for (int i = 0; i <= 100; ++i) {
            const ON_3dPoint q = c->PointAt(c->Domain().ParameterAt(i / 100.0));
            EXPECT_NEAR(q.z, 0.2 + 0.1 * q.x, op.m_tolerance);
        }
    }
}

TEST(BasicProjection, SurfaceOntoTwoTargetsGivesTwoSurfaces) {
    KAM_BasicProjectionOperator op;
    op.m_mode = kProjectZ;
    op.m_object = Wrap(Patch({0.2, 0.2, 3}, {0.8, 0.2, 3.5}, {0.2, 0.8, 3}, {0.8, 0.8, 3.2}));
    op.m_targets.Append(Wrap(Patch({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1})));
    op.m_targets.Append(Wrap(Patch({0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {1, 1, -1})));
    ASSERT_TRUE(op.Project());
    ASSERT_EQ(op.m_results.GetCount(), 2);
    const double levels[] = {1.0, -1.0};
    for (int k = 0; k < 2; ++k) {
        const ON_Surface* s = GetFeatureONSurface(op.m_results[k]);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const ON_3dPoint q = s->PointAt(s->Domain(0).ParameterAt(i / 10.0), s->Domain(1).ParameterAt(j / 10.0));
                EXPECT_NEAR(q.z, levels[k], op.m_tolerance);
            }
    }
}

// The plane z = 0.2 x + 0.1 y over [0, 4]^2 as a mesh of 8 x 8 quads split into triangles.
ON_Mesh* PlaneMesh() {
    auto* mesh = new ON_Mesh();
    const int n = 8;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = 4.0 * i / n, y = 4.0 * j / n;
            (void)mesh->SetVertex(j * (n + 1) + i, ON_3dPoint(x, y, 0.2 * x + 0.1 * y));
        }
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            (void)mesh->SetTriangle(f++, a, a + 1, a + n + 2);
            (void)mesh->SetTriangle(f++, a, a + n + 2, a + n + 1);
        }
    return mesh;
}

TEST(BasicProjection, OntoAMeshAndAMeshProjectsNothing) {
    KAM_FeatureObj_ptr mesh = Wrap(PlaneMesh());
    const struct {
        int mode;
        ON_3dPoint p, expected;
    } cases[] = {
        {kProjectZ, {1.3, 2.7, 5.0}, {1.3, 2.7, 0.2 * 1.3 + 0.1 * 2.7}},
        {kProjectZ, {3.1, 0.4, -2.0}, {3.1, 0.4, 0.2 * 3.1 + 0.1 * 0.4}},
        // The foot of (2, 2, 2) on 0.2 x + 0.1 y - z = 0: P - s n with n = (0.2, 0.1, -1).
        {kProjectNormal, {2, 2, 2}, {2 + 0.2 * 1.4 / 1.05, 2 + 0.1 * 1.4 / 1.05, 2 - 1.4 / 1.05}},
    };
    for (const auto& c : cases) {
        KAM_BasicProjectionOperator op;
        op.m_mode = c.mode;
        op.m_object = PointObject(c.p);
        op.m_targets.Append(mesh);
        ASSERT_TRUE(op.Project());
        const std::vector<ON_3dPoint> got = ResultPoints(op);
        ASSERT_EQ(got.size(), 1u) << c.p.x;
        EXPECT_LT(got[0].DistanceTo(c.expected), 1e-3)
            << c.p.x << " " << got[0].x << " " << got[0].y << " " << got[0].z;
    }
    KAM_BasicProjectionOperator op;
    op.m_object = mesh;
    op.m_targets.Append(Wrap(global_matching_fixtures::Base()));
    EXPECT_TRUE(op.Project());
    EXPECT_TRUE(op.m_results.IsEmpty());
}

TEST(BasicProjection, FailuresAndNothingProjected) {
    KAM_FeatureObj_ptr plane = Wrap(global_matching_fixtures::Base());
    {
        KAM_BasicProjectionOperator op;  // no object
        op.m_targets.Append(plane);
        EXPECT_FALSE(op.Project());
    }
    {
        KAM_BasicProjectionOperator op;  // no target
        op.m_object = PointObject(ON_3dPoint(0.5, 0.5, 1));
        EXPECT_FALSE(op.Project());
        EXPECT_TRUE(op.m_results.IsEmpty());
    }
    {
        KAM_BasicProjectionOperator op;  // a polysurface of several faces is not projected
        op.m_object = Wrap(global_matching_fixtures::TwoFaces());
        op.m_targets.Append(plane);
        EXPECT_FALSE(op.Project());
    }
    {
        // A curve beside the target: the projection ran, nothing came of it.
        KAM_BasicProjectionOperator op;
        op.m_mode = kProjectZ;
        op.m_object = Wrap(new ON_LineCurve(ON_3dPoint(5, 5, 1), ON_3dPoint(6, 5, 1)));
        op.m_targets.Append(plane);
        EXPECT_TRUE(op.Project());
        EXPECT_TRUE(op.m_results.IsEmpty());
        // A zero direction in "CPlane" mode and a degree above 32 make the toolbox refuse.
        op.m_object = Wrap(new ON_LineCurve(ON_3dPoint(0.2, 0.5, 1), ON_3dPoint(0.8, 0.5, 1)));
        op.m_mode = kProjectCPlane;
        EXPECT_TRUE(op.Project());
        EXPECT_TRUE(op.m_results.IsEmpty());
        op.m_mode = kProjectZ;
        op.m_maxDegree = 33;
        EXPECT_TRUE(op.Project());
        EXPECT_TRUE(op.m_results.IsEmpty());
    }
}

TEST(BasicProjection, DirectionsOfTheModes) {
    const ON_3dVector field(0.3, -0.4, 0.5);
    const struct {
        int mode;
        ON_3dVector d;
        bool normal;
    } cases[] = {{0, {0, 0, 0}, true},  {1, {1, 0, 0}, false}, {2, {0, 1, 0}, false},
                 {3, {0, 0, 1}, false}, {4, field, false},     {5, field, false}};
    for (const auto& c : cases) {
        ON_3dVector d(9, 9, 9);
        EXPECT_EQ(KAM_ProjectionOperatorImpl::GetDirection(d, field, false, c.mode), c.normal) << c.mode;
        EXPECT_EQ(d.x, c.d.x);
        EXPECT_EQ(d.y, c.d.y);
        EXPECT_EQ(d.z, c.d.z);
    }
    ON_3dVector d(9, 9, 9);
    EXPECT_TRUE(KAM_ProjectionOperatorImpl::GetDirection(d, field, false, 7));
}

}  // namespace
