// Curve-curve intersections: crossings against known places on seeded random cubics (checked by the
// curves' own points, not the routine's distances), the end-point test, the closest approach with and
// without a deviation measurement set, and boundary crossings of a surface.
#include "document/geometry/curve_intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "document/geometry/curve_deviation_hook.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

// A brute-force deviation for the tests: n samples of A, each against its closest point on B.
void BruteDeviation(KAM_CurveDeviationRecord& r, const ON_Curve& a, const ON_Curve& b, int n) {
    r = KAM_CurveDeviationRecord();
    const ON_Interval d = a.Domain();
    for (int k = 0; k < n; ++k) {
        const ON_3dPoint p = a.PointAt(d.ParameterAt(double(k) / (n - 1)));
        double t = 0;
        if (!b.GetClosestPoint(p, &t)) return;
        r.samples.Append(p);
        const double dist = p.DistanceTo(b.PointAt(t));
        if (r.minimum_index < 0 || dist < r.minimum) {
            r.minimum = dist;
            r.minimum_index = k;
            r.minimum_point = b.PointAt(t);
        }
    }
    r.valid = true;
}

struct HookScope {
    explicit HookScope(KAM_CurveToCurveDeviation f) { SetCurveToCurveDeviation(f); }
    ~HookScope() { SetCurveToCurveDeviation(nullptr); }
};

struct Lists {
    ON_SimpleArray<double> ta, tb, d;
};

TEST(CurveIntersections, LinesEndsAndApproaches) {
    const ON_LineCurve a(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 2, 0));
    const ON_LineCurve b(ON_3dPoint(0, 2, 0), ON_3dPoint(2, 0, 0));
    Lists l;
    ASSERT_EQ(FindCurveCurveIntersections(&a, &b, 0.01, l.ta, l.tb, l.d), 1);
    ASSERT_EQ(l.d.Count(), 1);
    EXPECT_LE(l.d[0], 1e-9);
    EXPECT_NEAR(l.ta[0], a.Domain().Mid(), 1e-6);
    EXPECT_NEAR(l.tb[0], b.Domain().Mid(), 1e-6);

    // End to end, collinear: no segment pair crosses; the end-point test finds it.
    const ON_LineCurve c(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), e(ON_3dPoint(1, 0, 0), ON_3dPoint(3, 0, 0));
    Lists m;
    ASSERT_EQ(FindCurveCurveIntersections(&c, &e, 0.01, m.ta, m.tb, m.d), 1);
    EXPECT_DOUBLE_EQ(m.ta[0], c.Domain()[1]);
    EXPECT_NEAR(m.tb[0], e.Domain()[0], 1e-9);
    EXPECT_LE(m.d[0], 1e-12);

    // Too small a tolerance, or no second curve: nothing at all.
    Lists n;
    EXPECT_EQ(FindCurveCurveIntersections(&a, &b, 9e-6, n.ta, n.tb, n.d), 0);
    EXPECT_EQ(FindCurveCurveIntersections(&a, nullptr, 0.01, n.ta, n.tb, n.d), 0);
    EXPECT_EQ(n.d.Count() + n.ta.Count() + n.tb.Count(), 0);

    // Ten units apart: one closest-approach entry, not measurable until a measurement is set.
    const ON_LineCurve far(ON_3dPoint(0, 0, 10), ON_3dPoint(2, 2, 10));
    Lists p;
    EXPECT_EQ(FindCurveCurveIntersections(&a, &far, 0.01, p.ta, p.tb, p.d), 0);
    ASSERT_EQ(p.d.Count(), 1);
    EXPECT_EQ(p.d[0], kNotMeasurableDistance);
    EXPECT_EQ(p.ta[0], a.Domain()[0]);
    EXPECT_EQ(p.tb[0], far.Domain()[0]);
    HookScope hook(&BruteDeviation);
    Lists q;
    EXPECT_EQ(FindCurveCurveIntersections(&a, &far, 0.01, q.ta, q.tb, q.d), 0);
    ASSERT_EQ(q.d.Count(), 1);
    EXPECT_NEAR(q.d[0], 10.0, 1e-9);
    EXPECT_LE(std::abs(a.PointAt(q.ta[0]).DistanceTo(far.PointAt(q.tb[0])) - 10.0), 1e-9);
}

TEST(CurveIntersections, RandomCrossingsAreFoundWhereTheCurvesMeet) {
    std::mt19937 rng(196);
    std::uniform_real_distribution<double> unit(0.1, 0.9);
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        const ON_NurbsCurve a = on_test::RandomCurve(rng, 3, k % 3 == 0, 4, {1, 1});
        ON_NurbsCurve b = on_test::RandomCurve(rng, 3, k % 4 == 0, 4, {1});
        // B moved so that it passes through A's point at a known parameter.
        const double sa = a.Domain().ParameterAt(unit(rng)), sb = b.Domain().ParameterAt(unit(rng));
        const ON_3dPoint meet = a.PointAt(sa);
        ASSERT_TRUE(b.Transform(ON_Xform::Translation(meet - b.PointAt(sb))));
        const double x = k % 2 ? 1e-3 : 1e-2;
        Lists l;
        const int found = FindCurveCurveIntersections(&a, &b, x, l.ta, l.tb, l.d);
        ASSERT_GE(found, 1);
        ASSERT_EQ(l.d.Count(), found);
        bool at_meet = false;
        for (int i = 0; i < found; ++i) {
            EXPECT_LE(l.d[i], x);
            // The curves' own points at the answered parameters: together within the sampling's reach.
            const ON_3dPoint pa = a.PointAt(l.ta[i]), pb = b.PointAt(l.tb[i]);
            EXPECT_LE(pa.DistanceTo(pb), 3 * x) << i;
            at_meet = at_meet || pa.DistanceTo(meet) <= 3 * x;
        }
        EXPECT_TRUE(at_meet);
    }
}

TEST(CurveIntersections, CrossingDirections) {
    auto sheet = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
    HookScope hook(&BruteDeviation);
    struct Case {
        const char* name;
        ON_LineCurve curve;
        int result;
        double distance;  // to the missed boundary, for 0
    };
    const Case cases[] = {
        {"u start to u end", {{0, 0.5, 0}, {1, 0.4, 0}}, 1, 0},
        {"v end to v start", {{0.5, 1, 0}, {0.3, 0, 0}}, 2, 0},
        {"from the u start edge halfway in", {{0, 0.5, 0}, {0.5, 0.5, 0}}, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = -1;
        ON_3dPoint on_edge, on_curve;
        EXPECT_EQ(FindCurveCrossingDirection(&c.curve, sheet.get(), 0.001, d, on_edge, on_curve), c.result);
        if (c.result == 0) {
            EXPECT_NEAR(d, c.distance, 1e-6);
            EXPECT_NEAR(on_edge.DistanceTo(on_curve), c.distance, 1e-6);
        }
    }
    double d = 0;
    ON_3dPoint p, q;
    const ON_LineCurve away(ON_3dPoint(5, 5, 5), ON_3dPoint(6, 6, 6));
    EXPECT_EQ(FindCurveCrossingDirection(&away, sheet.get(), 0.001, d, p, q), -1);
    EXPECT_EQ(FindCurveCrossingDirection(&away, nullptr, 0.001, d, p, q), -1);
}

}  // namespace
