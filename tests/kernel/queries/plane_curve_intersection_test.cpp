// Tests of the plane-curve crossings: a twisted cubic's roots, seed rules and windows.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/base/plane.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

using namespace query_test;
using namespace query_geometry;

namespace {

KAM_Plane PlaneThrough(const KAM_Point3d& o, const KAM_Point3d& normal) {
    KAM_Plane p;
    EXPECT_TRUE(p.CreateFromNormal(o, normal));
    return p;
}

// Bezier cubic (t, t^2, t^3) on [0, 1].
KAM_NurbsCurve3d_ptr TwistedCubic() {
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1.0 / 3, 0, 0}, {2.0 / 3, 1.0 / 3, 0}, {1, 1, 1}});
}

}  // namespace

TEST(PlaneCurveIntersection, CrossingsOfATwistedCubicMatchTheCubicsRoot) {
    // Plane x + y + z = c meets (t, t^2, t^3) where t + t^2 + t^3 = c.
    const KAM_NurbsCurve3d_ptr c = TwistedCubic();
    const CurveSamples s = SampleCurve(c, 31);
    for (double t : {0.05, 0.37, 0.61, 0.98}) {
        const double k = t + t * t + t * t * t;
        const KAM_Plane plane = PlaneThrough({k, 0, 0}, {1, 1, 1});
        KAM_Point3d p;
        double found = 0;
        ASSERT_TRUE(plane.IntersectCurveFromSamples(c, s.parameters, s.points, p, &found)) << t;
        EXPECT_NEAR(found, t, 1e-5);
        EXPECT_LT(Dist(p, c->PointAt(found, 0)), 1e-12);
        EXPECT_LT(std::fabs(plane.DistanceTo(p)), 1e-5);
        // Sampling the curve itself finds the same crossing.
        KAM_Point3d full;
        double tf = -1;
        ASSERT_TRUE(plane.IntersectCurve(c, full, &tf)) << t;
        EXPECT_NEAR(tf, t, 1e-5);
    }
}

TEST(PlaneCurveIntersection, PolylineSeedRules) {
    const KAM_Plane xPlane = PlaneThrough({0, 0, 0}, {1, 0, 0});
    struct Case {
        const char* name;
        std::vector<KAM_Point3d> points;
        KAM_Point3d origin;
        bool found;
        double index;
        KAM_Point3d point;
    } cases[] = {
        // A vertex within 0.001 of the plane is taken as it stands.
        {"vertex", {{-1, 0, 0}, {0.0005, 1, 0}, {1, 2, 0}}, {0, 0, 0}, true, 1.0, {0.0005, 1, 0}},
        // Sign change: interpolated point and fractional index.
        {"segment", {{-1, 0, 0}, {3, 4, 0}}, {0, 0, 0}, true, 0.25, {0, 1, 0}},
        // Two crossings: the one whose nearer vertex lies closer to the plane's origin wins.
        {"second", {{-1, 0, 0}, {1, 0, 0}, {1, 10, 0}, {-1, 10, 0}}, {0, 10, 0}, true, 2.5, {0, 10, 0}},
        {"first", {{-1, 0, 0}, {1, 0, 0}, {1, 10, 0}, {-1, 10, 0}}, {0, 1, 0}, true, 0.5, {0, 0, 0}},
        // Equal keys: the earlier crossing stays.
        {"tie", {{-1, 0, 0}, {1, 0, 0}, {1, 10, 0}, {-1, 10, 0}}, {0, 5, 0}, true, 0.5, {0, 0, 0}},
        {"none", {{1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, false, KAM_UNSET_VALUE, Unset3d()},
    };
    for (const Case& c : cases) {
        KAM_Plane plane = xPlane;
        plane.origin = c.origin;
        KAM_Point3d p;
        double index = -7;
        EXPECT_EQ(plane.CrossingOnPolyline(Points(c.points), p, &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        if (c.found)
            EXPECT_LT(Dist(p, c.point), 1e-14) << c.name;
        else
            EXPECT_FALSE(p.IsSet()) << c.name;
    }
}

TEST(PlaneCurveIntersection, RefinementStaysInItsWindow) {
    const KAM_NurbsCurve3d_ptr c = TwistedCubic();
    // The crossing at t = 0.8 lies outside [0.2, 0.5]: the answer is the window's end, refused.
    const KAM_Plane plane = PlaneThrough({0.8, 0, 0}, {1, 0, 0});
    KAM_Interval window(0.2, 0.5);
    KAM_Point3d p;
    double t = 0;
    EXPECT_FALSE(plane.RefineCurveIntersection(c, 0.3, window, p, &t));
    EXPECT_EQ(t, 0.5);
    // An unset window becomes the curve's smooth span, and the crossing is found.
    KAM_Interval unset;
    EXPECT_TRUE(plane.RefineCurveIntersection(c, 0.3, unset, p, &t));
    EXPECT_EQ(unset.Min(), 0.0);
    EXPECT_EQ(unset.Max(), 1.0);
    EXPECT_NEAR(t, 0.8, 1e-9);
}

TEST(PlaneCurveIntersection, TangentSeedDoesNotMove) {
    // (t, t^2, t^3) has derivative (1, 0, 0) at t = 0: the plane y = 0.0005 is tangent there.
    const KAM_NurbsCurve3d_ptr c = TwistedCubic();
    for (double offset : {0.0005, 0.01}) {
        const KAM_Plane plane = PlaneThrough({0, offset, 0}, {0, 1, 0});
        KAM_Interval window;
        KAM_Point3d p;
        double t = -1;
        EXPECT_EQ(plane.RefineCurveIntersection(c, 0.0, window, p, &t), offset <= 0.001) << offset;
        EXPECT_EQ(t, 0.0);
        EXPECT_EQ(p, KAM_Point3d(0, 0, 0));
    }
}

TEST(PlaneCurveIntersection, BadInputLeavesOutputsAlone) {
    const KAM_NurbsCurve3d_ptr c = TwistedCubic();
    const CurveSamples s = SampleCurve(c, 31);
    const KAM_Point3d marker(7, 7, 7);
    KAM_Plane unsetD = PlaneThrough({0.5, 0, 0}, {1, 0, 0});
    unsetD.d = KAM_UNSET_VALUE;
    KAM_Plane skewed = PlaneThrough({0.5, 0, 0}, {1, 0, 0});
    skewed.zAxis = {2, 0, 0};
    KAM_Plane nanPlane = PlaneThrough({0.5, 0, 0}, {1, 0, 0});
    nanPlane.zAxis.x = kNaN;
    const KAM_NurbsCurve3d_ptr empty = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    const KAM_Plane good = PlaneThrough({0.5, 0, 0}, {1, 0, 0});
    struct Case {
        const char* name;
        KAM_Plane plane;
        KAM_Curve3d_ptr curve;
    } cases[] = {{"unset d", unsetD, c},
                 {"non-unit normal", skewed, c},
                 {"NaN", nanPlane, c},
                 {"invalid curve", good, empty},
                 {"no curve", good, KAM_Curve3d_ptr()}};
    for (const Case& k : cases) {
        KAM_Point3d p = marker;
        double t = 5;
        EXPECT_FALSE(k.plane.IntersectCurveFromSamples(k.curve, s.parameters, s.points, p, &t)) << k.name;
        EXPECT_EQ(p, marker) << k.name;
        EXPECT_EQ(t, 5) << k.name;
        KAM_Interval window;
        EXPECT_FALSE(k.plane.RefineCurveIntersection(k.curve, 0.5, window, p, &t)) << k.name;
        EXPECT_EQ(p, marker) << k.name;
    }
    // A NaN seed is refused as well.
    KAM_Interval window;
    KAM_Point3d p = marker;
    EXPECT_FALSE(good.RefineCurveIntersection(c, kNaN, window, p, nullptr));
    EXPECT_EQ(p, marker);
}

// The Newton search from a start parameter: the crossing of the twisted cubic with x + y + z = c is
// the root of t + t^2 + t^3 = c wherever it starts in the domain; an interval holds the search; an
// unset interval becomes the domain; a curve that never reaches the plane gives false.
TEST(PlaneCurveIntersection, NewtonFromAStartParameter) {
    const KAM_Curve3d_ptr c(TwistedCubic());
    const double root = 0.6;
    const double k = root + root * root + root * root * root;
    const KAM_Plane plane = PlaneThrough({k, 0, 0}, {1, 1, 1});
    for (double t0 : {0.0, 0.2, 0.59, 0.95, 1.0}) {
        KAM_Interval interval;
        KAM_Point3d p;
        double t = -1;
        ASSERT_TRUE(plane.IntersectCurveFrom(c, t0, interval, p, &t)) << t0;
        EXPECT_NEAR(t, root, 1e-12) << t0;
        EXPECT_LT(Dist(p, c->PointAt(root, 0)), 1e-12);
        EXPECT_EQ(interval, c->Domain());
    }
    KAM_Interval held(0.0, 0.5);
    KAM_Point3d p;
    EXPECT_FALSE(plane.IntersectCurveFrom(c, 0.2, held, p)) << "the root lies outside the interval";
    const KAM_Plane beyond = PlaneThrough({10, 0, 0}, {1, 1, 1});
    KAM_Interval none;
    EXPECT_FALSE(beyond.IntersectCurveFrom(c, 0.5, none, p));
}
