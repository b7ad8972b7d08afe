// The straight runs at a 2D curve's ends and the knot kept away from knots: runs of collinear spans
// found from either end, stopped by a bend, a turn back or the interval, and knots moved off their
// neighbours as far as the fraction says.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/straight_end_run.h"
#include "tests/support/nurbs_builders.h"

namespace {

// A quadratic curve over [0, 4] (four spans) through these control points.
KAM_NurbsCurve2d Quadratic(const std::vector<KAM_Point2d>& points) {
    KAM_Array<KAM_Point2d> cvs;
    for (const KAM_Point2d& p : points) cvs.Append(p);
    KAM_NurbsCurve2d c(Knots(2, ClampedKnots(2, int(points.size()) - 2)), &cvs, nullptr);
    EXPECT_TRUE(c.IsValid());
    return c;
}

TEST(FindStraightEndRun, RunsOfCollinearSpansFromEitherEnd) {
    // Control points 0..2 on y = 0 make span 0 straight; 1..3 too when point 3 is on it as well.
    const std::vector<KAM_Point2d> straightStart = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 5}};
    const std::vector<KAM_Point2d> straightEnd = {{0, 5}, {1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    const std::vector<KAM_Point2d> bent = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}};
    const std::vector<KAM_Point2d> turnBack = {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {4, 2}, {5, 5}};
    const std::vector<KAM_Point2d> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    const struct {
        const char* name;
        std::vector<KAM_Point2d> points;
        bool forward;
        double a, b;      // the interval asked
        double from, to;  // the run expected
    } cases[] = {
        {"straight start, forward", straightStart, true, 0, 4, 0, 2},
        {"straight start, backward", straightStart, false, 0, 4, 4, 4},
        {"straight end, backward", straightEnd, false, 0, 4, 2, 4},
        {"straight end, forward", straightEnd, true, 0, 4, 0, 0},
        {"bent", bent, true, 0, 4, 0, 0},
        {"control legs turning back", turnBack, true, 0, 4, 0, 0},
        {"all straight", line, true, 0, 4, 0, 4},
        {"all straight, inner interval", line, false, 1, 3, 1, 3},
        {"interval through a span", line, true, 0.5, 4, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsCurve2d curve = Quadratic(c.points);
        const KAM_Interval run = FindStraightEndRun(curve, KAM_Interval(c.a, c.b), c.forward, 1e-5, 1e-4);
        EXPECT_DOUBLE_EQ(run.Min(), c.from);
        EXPECT_DOUBLE_EQ(run.Max(), c.to);
        // Whatever is reported straight is: the curve stays on the chord of the run.
        if (run.Max() > run.Min()) {
            const KAM_Point2d p = curve.PointAt(run.Min(), 1), q = curve.PointAt(run.Max(), 0);
            for (int i = 0; i <= 50; ++i) {
                const KAM_Point2d x = curve.PointAt(run.Min() + (run.Max() - run.Min()) * i / 50.0, 0);
                const double cross = (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
                EXPECT_LT(std::fabs(cross) / std::hypot(q.x - p.x, q.y - p.y), 1e-9);
            }
        }
    }
}

TEST(FindStraightEndRun, BadInputsAnswerUnset) {
    const KAM_NurbsCurve2d curve = Quadratic({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const KAM_Interval outside = FindStraightEndRun(curve, KAM_Interval(-1, 1), true, 1e-5, 1e-4);
    EXPECT_EQ(outside.Min(), KAM_UNSET_VALUE);
    const KAM_Interval reversed = FindStraightEndRun(curve, KAM_Interval(1, 1), true, 1e-5, 1e-4);
    EXPECT_EQ(reversed.Min(), KAM_UNSET_VALUE);
    const KAM_NurbsCurve2d empty;
    EXPECT_EQ(FindStraightEndRun(empty, KAM_Interval(0, 1), true, 1e-5, 1e-4).Min(), KAM_UNSET_VALUE);
}

TEST(InsertKnotAwayFromKnots, MovesOffNeighboursAndRefusesShortSpans) {
    const struct {
        double t;
        double expected;  // unset: nothing inserted
    } cases[] = {
        {0.5, 0.5},                    // well inside span [0, 1]
        {0.00005, 0.1},                // closer than 1e-4 to 0: moved to 0.1 of the span
        {0.99995, 0.9},                // and to 1
        {1.0, KAM_UNSET_VALUE},        // on a knot
        {2.0000001, KAM_UNSET_VALUE},  // in the span [2, 2.0001], shorter than twice the gap
        {0.0, KAM_UNSET_VALUE},        // the domain's end
        {3.5, KAM_UNSET_VALUE},        // outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        KAM_KnotVector kv = Knots(3, {0, 0, 0, 1, 2, 2.0001, 3, 3, 3});
        const int before = kv.KnotCount();
        const int index = kv.InsertKnotAwayFromKnots(c.t, 1e-4, 0.1);
        if (c.expected == KAM_UNSET_VALUE) {
            EXPECT_EQ(index, KAM_KnotVector::kNotInserted);
            EXPECT_EQ(kv.KnotCount(), before);
            continue;
        }
        ASSERT_NE(index, KAM_KnotVector::kNotInserted);
        EXPECT_EQ(kv.KnotCount(), before + 1);
        EXPECT_DOUBLE_EQ(kv.Knot(index), c.expected);
        EXPECT_EQ(kv.MultiplicityAt(c.expected), 1);
        EXPECT_TRUE(kv.IsValid(false));
    }
}

}  // namespace
