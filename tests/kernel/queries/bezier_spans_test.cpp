// Tests of BezierSpans: the Bezier forms of a NURBS curve's spans against its own evaluation.
#include "kernel/queries/bezier_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/query_test_util.h"

namespace {

// Random clamped curves of degrees 1 to 4, polynomial and rational, with a double knot: every
// span's Bezier form evaluates to the curve, a piece taken backwards is the piece reversed, and a
// parameter near a knot is held there as the curve's evaluation holds it.
TEST(BezierSpans, SpansEvaluateAsTheCurve) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (bool rational : {false, true})
        for (int degree = 1; degree <= 4; ++degree) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << (rational ? " rational" : ""));
            std::vector<double> knots(degree, 0.0);
            double v = 0;
            for (int i = 0; i < 4; ++i) {
                v += 0.3 + u(rng);
                knots.push_back(v);
                if (degree > 1 && i == 1) knots.push_back(v);
            }
            v += 1;
            for (int i = 0; i < degree; ++i) knots.push_back(v);
            const int count = int(knots.size()) - degree + 1;
            std::vector<KAM_Point3d> points;
            std::vector<double> weights;
            for (int i = 0; i < count; ++i) points.push_back({u(rng), u(rng), u(rng)}), weights.push_back(0.5 + u(rng));
            const KAM_NurbsCurve3d_ptr c =
                query_test::MakeCurve3d(degree, knots, points, rational ? &weights : nullptr);
            kam_query::BezierSpans<3> s;
            ASSERT_TRUE(s.Build(c->Engine()));
            EXPECT_EQ(s.Spans(), 5);
            EXPECT_EQ(s.snap, c->Engine().Tolerance());
            double worst = 0;
            for (int i = 0; i <= 200; ++i) {
                const double t = c->Domain().ParameterAt(i / 200.0);
                worst = std::max(worst, (s.At<KAM_Point3d>(s.Snapped(t)) - c->PointAt(t, 0)).Length());
            }
            EXPECT_LT(worst, 1e-14);
            // Forwards and backwards over a piece of span 2.
            const double a = s.ends[2] + 0.2 * (s.ends[3] - s.ends[2]), b = s.ends[2] + 0.7 * (s.ends[3] - s.ends[2]);
            double forward[(KAM_KnotVector::kMaxDegree + 1) * 4], backward[(KAM_KnotVector::kMaxDegree + 1) * 4];
            s.Piece(2, a, b, forward);
            s.Piece(2, b, a, backward);
            for (int j = 0; j <= degree; ++j)
                for (int x = 0; x < 4; ++x) EXPECT_NEAR(forward[j * 4 + x], backward[(degree - j) * 4 + x], 1e-15);
            const KAM_Point3d start = c->PointAt(a, 0);
            EXPECT_NEAR(forward[0] / forward[3], start.x, 1e-14);
            // Held within the snap distance of a knot, and not beyond it.
            bool held = false;
            EXPECT_EQ(s.Snapped(s.ends[2] + 0.5 * s.snap, &held), s.ends[2]);
            EXPECT_TRUE(held);
            EXPECT_EQ(s.Snapped(s.ends[2] + 2.0 * s.snap, &held), s.ends[2] + 2.0 * s.snap);
            EXPECT_FALSE(held);
        }
}

}  // namespace
