// Tests of KAM_Curve2dApproxOperator: reproduction, joint and end tangents, arc-length breaks.
#include "kernel/fitting/curve2d_approx_operator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/test_util.h"

namespace {

KAM_NurbsCurve2d_ptr Curve(const KAM_KnotVector& knots, const std::vector<KAM_Point2d>& cvs) {
    KAM_Array<KAM_Point2d> points;
    for (const KAM_Point2d& p : cvs) points.Append(p);
    KAM_NurbsCurve2d_ptr c = KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &points, nullptr));
    EXPECT_TRUE(c->IsValid());
    return c;
}

// A cubic in two pieces that meet at t = 2 with a kink, the second piece itself two spans.
KAM_NurbsCurve2d_ptr KinkedCubic() {
    return Curve(Knots(3, {0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4}),
                 {{0, 0}, {1, 2}, {2, 3}, {4, 2}, {5, 0}, {7, 1}, {7, 3}, {6, 5}, {8, 6}});
}

double MaxDistance(const KAM_Curve2d& a, const KAM_Curve2d& b, const KAM_Interval& domain) {
    double worst = 0.0;
    for (int i = 0; i <= 200; ++i) {
        const double t = domain.ParameterAt(i / 200.0);
        worst = std::max(worst, Distance2d(a.PointAt(t, 0), b.PointAt(t, 0)));
    }
    return worst;
}

// The system's configuration: joint tangents, end tangents and no closure averaging.
KAM_Curve2dApproxOperator SystemOperator(const KAM_Curve2d_ptr& input, const KAM_KnotVector& knots) {
    KAM_Curve2dApproxOperator op;
    op.m_closureOffAtStart = op.m_closureOffAtEnd = true;
    op.m_startTangent = op.m_endTangent = true;
    op.m_jointTangents = true;
    op.m_measureDeviation = true;
    op.SetCurve(input);
    op.m_knots = knots;
    return op;
}

TEST(Curve2dApproxOperator, ReproducesACurveOfItsKnotSpace) {
    const KAM_NurbsCurve2d_ptr cubic = KinkedCubic();
    // The same knots, a refinement of them, and the knots on another domain (mapped onto the input's).
    KAM_KnotVector refined = cubic->Engine().Knots();
    ASSERT_TRUE(refined.InsertKnot(0.5, 1));
    ASSERT_TRUE(refined.InsertKnot(3.25, 2));
    const KAM_KnotVector shifted = Knots(3, {10, 10, 10, 10.5, 11, 11, 11, 11.5, 12, 12, 12});
    // A polyline with its vertex parameters and the degree-1 knots at them.
    KAM_ObjectArray<KAM_Point2d> vertices;
    for (const KAM_Point2d& p : {KAM_Point2d(0, 0), KAM_Point2d(2, 1), KAM_Point2d(3, 4), KAM_Point2d(1, 5)})
        vertices.Append(p);
    KAM_Array<double> vertexParameters;
    for (double t : {0.0, 1.0, 1.5, 4.0}) vertexParameters.Append(t);
    const KAM_Curve2d_ptr polyline = KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(vertices, vertexParameters));

    struct Case {
        const char* name;
        KAM_Curve2d_ptr input;
        KAM_KnotVector knots;
    };
    const Case cases[] = {{"own knots", KAM_Curve2d_ptr(cubic), cubic->Engine().Knots()},
                          {"refined knots", KAM_Curve2d_ptr(cubic), refined},
                          {"knots on another domain", KAM_Curve2d_ptr(cubic), shifted},
                          {"polyline", polyline, Knots(1, {0, 1, 1.5, 4})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve2dApproxOperator op = SystemOperator(c.input, c.knots);
        ASSERT_TRUE(op.Approximate());
        const KAM_Curve2d_ptr result = op.ResultCurve();
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->IsKindOf("KAM_NurbsCurve2d"));
        EXPECT_EQ(result->Domain(), c.input->Domain());
        EXPECT_LE(MaxDistance(*result, *c.input, c.input->Domain()), 1e-10);
    }

    // Over a part of the input the result is that part.
    KAM_Curve2dApproxOperator op = SystemOperator(KAM_Curve2d_ptr(cubic), Knots(3, {0, 0, 0, 1, 2, 2, 2}));
    op.m_interval = KAM_Interval(2.0, 4.0);
    EXPECT_EQ(op.EffectiveInterval(), KAM_Interval(2.0, 4.0));
    ASSERT_TRUE(op.Approximate());
    EXPECT_EQ(op.ResultCurve()->Domain(), KAM_Interval(2.0, 4.0));
    EXPECT_LE(MaxDistance(*op.ResultCurve(), *cubic, KAM_Interval(2.0, 4.0)), 1e-10);
}

TEST(Curve2dApproxOperator, TangentsAtTheEndsAndAtSmoothJoints) {
    // A quarter circle of rational form, sampled: its end tangents are (0, 1) and (-1, 0).
    KAM_Array<KAM_Point2d> arc;
    for (const KAM_Point2d& p : {KAM_Point2d(1, 0), KAM_Point2d(1, 1), KAM_Point2d(0, 1)}) arc.Append(p);
    KAM_Array<double> weights;
    for (double w : {1.0, std::sqrt(0.5), 1.0}) weights.Append(w);
    const KAM_Curve2d_ptr circle = KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(2, {0, 0, 1, 1}), &arc, &weights));
    KAM_Curve2dApproxOperator op = SystemOperator(circle, Knots(3, {0, 0, 0, 1, 1, 1}));
    op.m_fairingWeights[0] = 0.1;
    ASSERT_TRUE(op.Approximate());
    const KAM_Curve2d_ptr result = op.ResultCurve();
    EXPECT_LE(AngleBetween2d(result->DerivativeAt(0, 1), KAM_Point2d(0, 1)), 1e-9);
    EXPECT_LE(AngleBetween2d(result->DerivativeAt(1, 0), KAM_Point2d(-1, 0)), 1e-9);

    // A cubic whose triple knot at 1 is a smooth joint of its geometry: with fairing the pieces are
    // fitted apart and come out kinked; the joint treatment makes the legs collinear again.
    const KAM_NurbsCurve2d_ptr smooth =
        Curve(Knots(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}), {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {5, 2}, {6, 0}, {7, 1}});
    for (const bool joint : {false, true}) {
        SCOPED_TRACE(joint ? "with joint tangents" : "without");
        KAM_Curve2dApproxOperator fit = SystemOperator(KAM_Curve2d_ptr(smooth), smooth->Engine().Knots());
        fit.m_jointTangents = joint;
        fit.m_fairingWeights[0] = 0.5;
        fit.m_fairingWeights[1] = 0.5;
        ASSERT_TRUE(fit.Approximate());
        const KAM_NurbsCurve2d_ptr r(fit.ResultCurve());
        ASSERT_TRUE(r);
        KAM_Point2d p2, p3, p4;
        ASSERT_TRUE(r->GetCV(2, p2) && r->GetCV(3, p3) && r->GetCV(4, p4));
        const double turn = AngleBetween2d(p3 - p2, p4 - p3);
        if (joint)
            EXPECT_LE(turn, 1e-12);
        else
            EXPECT_GT(turn, 0.01);
    }
}

TEST(Curve2dApproxOperator, ArcLengthPutsBreaksAtLengthFractions) {
    // A polyline whose parameters run unevenly: lengths 1, 3 and 2 over parameters 0, 2, 2.5, 6.
    KAM_ObjectArray<KAM_Point2d> vertices;
    for (const KAM_Point2d& p : {KAM_Point2d(0, 0), KAM_Point2d(1, 0), KAM_Point2d(1, 3), KAM_Point2d(3, 3)})
        vertices.Append(p);
    KAM_Array<double> parameters;
    for (double t : {0.0, 2.0, 2.5, 6.0}) parameters.Append(t);
    const KAM_Curve2d_ptr polyline = KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(vertices, parameters));
    // Degree 1 with a break a third into the knot domain: the joint lies 2 of the 6 units along.
    KAM_Curve2dApproxOperator op = SystemOperator(polyline, Knots(1, {0, 1, 3}));
    op.m_samplingMode = KAM_Curve2dApproxOperator::kSampleByArcLength;
    ASSERT_TRUE(op.Approximate());
    const KAM_NurbsCurve2d_ptr r(op.ResultCurve());
    ASSERT_TRUE(r);
    KAM_Point2d joint;
    ASSERT_TRUE(r->GetCV(1, joint));
    EXPECT_NEAR2D(joint, KAM_Point2d(1, 1), 6 * 0.001);
}

TEST(Curve2dApproxOperator, BadInputKeepsTheEarlierResult) {
    KAM_Curve2dApproxOperator op;
    EXPECT_FALSE(op.Approximate());  // no input
    EXPECT_FALSE(op.ResultCurve());
    EXPECT_FALSE(op.EffectiveInterval().IsSet());

    const KAM_NurbsCurve2d_ptr cubic = KinkedCubic();
    op = SystemOperator(KAM_Curve2d_ptr(cubic), cubic->Engine().Knots());
    ASSERT_TRUE(op.Approximate());
    const KAM_Curve2d_ptr first = op.ResultCurve();

    KAM_KnotVector noSpans;
    // A closed input fitted by one straight segment: both control points coincide.
    const KAM_NurbsCurve2d_ptr loop = Curve(Knots(2, {0, 0, 1, 1}), {{0, 0}, {2, 1}, {0, 0}});
    struct Case {
        const char* name;
        KAM_Curve2d_ptr input;
        KAM_KnotVector knots;
        KAM_Interval interval;
    };
    const Case cases[] = {
        {"no input", KAM_Curve2d_ptr(), cubic->Engine().Knots(), KAM_Interval()},
        {"knots without spans", KAM_Curve2d_ptr(cubic), noSpans, KAM_Interval()},
        {"interval beyond the input", KAM_Curve2d_ptr(cubic), cubic->Engine().Knots(), KAM_Interval(3, 9)},
        {"empty interval", KAM_Curve2d_ptr(cubic), cubic->Engine().Knots(), KAM_Interval(1, 1)},
        {"two coincident control points", KAM_Curve2d_ptr(loop), Knots(1, {0, 1}), KAM_Interval()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op.m_input = c.input;
        op.m_knots = c.knots;
        op.m_interval = c.interval;
        EXPECT_TRUE(op.Approximate());  // the earlier result is still held
        EXPECT_EQ(op.ResultCurve().Get(), first.Get());

        KAM_Curve2dApproxOperator fresh = SystemOperator(c.input, c.knots);
        fresh.m_interval = c.interval;
        EXPECT_FALSE(fresh.Approximate());
        EXPECT_FALSE(fresh.ResultCurve());
    }
}

}  // namespace
