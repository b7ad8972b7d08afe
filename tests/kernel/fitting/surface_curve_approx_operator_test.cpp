// Tests of KAM_SurfaceCurveApproxOperator and ApproximateSurfaceCurve: exact refinement, fits on
// curved surfaces against a brute-force distance, foot-point input, closure, failed fits.
#include "kernel/fitting/surface_curve_approx_operator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/curve_over_surface.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/nurbs_builders.h"

namespace {

KAM_Surface_ptr CurvedSurface() {
    return KAM_Surface_ptr::Adopt(
        new KAM_NurbsSurface(SmoothSurface(3, 3, ClampedKnots(3, 3), ClampedKnots(3, 3), false)));
}

// A wavy cubic parameter curve inside [0, 3] x [0, 3] with five spans over [0, 5].
KAM_NurbsCurve2d_ptr WavyCurve() {
    return face_fixtures::Nurbs(
        3, {{0.2, 0.3}, {0.8, 1.6}, {1.2, 0.4}, {1.7, 2.1}, {2.1, 0.9}, {2.5, 2.4}, {2.8, 1.5}, {2.9, 2.8}}, 0.0, 5.0);
}

KAM_Curve3d_ptr OnSurface(const KAM_Curve2d_ptr& c, const KAM_Surface_ptr& s) {
    return KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(c, s, false, false));
}

// The largest distance from a dense sampling of `a` to a denser sampling of `b`, both ways.
double BruteForceDistance(const KAM_Curve3d& a, const KAM_Curve3d& b) {
    auto sample = [](const KAM_Curve3d& c, int n) {
        std::vector<KAM_Point3d> p;
        const KAM_Interval d = c.Domain();
        for (int i = 0; i <= n; ++i) p.push_back(c.PointAt(d.ParameterAt(double(i) / n), 0));
        return p;
    };
    auto oneWay = [](const std::vector<KAM_Point3d>& from, const std::vector<KAM_Point3d>& to) {
        double worst = 0.0;
        for (const KAM_Point3d& p : from) {
            double best = DBL_MAX;
            for (const KAM_Point3d& q : to) best = std::min(best, (p - q).Length());
            worst = std::max(worst, best);
        }
        return worst;
    };
    return std::max(oneWay(sample(a, 300), sample(b, 6000)), oneWay(sample(b, 300), sample(a, 6000)));
}

const KAM_NurbsCurve2d* ParameterCurve(const KAM_Curve3d_ptr& c) {
    const KAM_CurveOnSurface* on = KAM_KindCast<KAM_CurveOnSurface>(c);
    return on ? KAM_KindCast<KAM_NurbsCurve2d>(on->Curve2d()) : nullptr;
}

TEST(SurfaceCurveApproxOperator, ExactPathForKnotsThatContainTheInputs) {
    const KAM_Surface_ptr surface = CurvedSurface();
    const KAM_NurbsCurve2d_ptr curve2d = WavyCurve();
    const KAM_Curve3d_ptr input = OnSurface(curve2d, surface);
    const KAM_KnotVector same = curve2d->Engine().Knots();
    KAM_KnotVector refined = same;
    ASSERT_TRUE(refined.InsertKnot(0.5, 1));
    ASSERT_TRUE(refined.InsertKnot(3.7, 2));
    KAM_KnotVector raised = same;
    ASSERT_TRUE(raised.IncreaseDegree(4));
    struct Case {
        const char* name;
        KAM_KnotVector knots;
        bool itself;
    };
    const Case cases[] = {
        {"the same knots", same, true}, {"a refinement", refined, false}, {"a raised degree", raised, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceCurveApproxOperator op;
        op.m_input = input;
        op.m_knots = c.knots;
        op.m_measureDeviation = true;
        op.m_maxDeviation = 1.0;
        ASSERT_TRUE(op.Approximate());
        EXPECT_TRUE(op.LastRunProducedResult());
        EXPECT_EQ(op.m_maxDeviation, 0.0);
        const KAM_Curve3d_ptr result = op.ResultCurve();
        EXPECT_EQ(result.Get() == input.Get(), c.itself);
        const KAM_NurbsCurve2d* q = ParameterCurve(result);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(q->Engine().Knots().IsEqual(c.knots, 1e-12));
        for (int i = 0; i <= 200; ++i) {
            const double t = 5.0 * i / 200;
            EXPECT_LE(Distance2d(q->PointAt(t, 0), curve2d->PointAt(t, 0)), 1e-12);
        }
    }
}

TEST(SurfaceCurveApproxOperator, FitLiesOnTheSurfaceAndReportsTheTrueDeviation) {
    const KAM_Surface_ptr surface = CurvedSurface();
    const KAM_Curve3d_ptr input = OnSurface(WavyCurve(), surface);
    struct Case {
        const char* name;
        int degree;
        int spans;
    };
    const Case cases[] = {{"cubic, 9 spans", 3, 9},
                          {"quadratic, 16 spans", 2, 16},
                          {"quintic, 6 spans", 5, 6},
                          {"linear, 40 spans", 1, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceCurveApproxOperator op;
        op.m_input = input;
        op.m_knots = Knots(c.degree, ClampedKnots(c.degree, c.spans));
        op.m_measureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_Curve3d_ptr result = op.ResultCurve();
        const KAM_CurveOnSurface* on = KAM_KindCast<KAM_CurveOnSurface>(result);
        ASSERT_NE(on, nullptr);
        const KAM_NurbsCurve2d* q = ParameterCurve(result);
        ASSERT_NE(q, nullptr);
        EXPECT_FALSE(q->Engine().IsRational());
        EXPECT_EQ(q->Engine().Knots().Count(), op.m_knots.Count());
        // The result's points are the surface's points at its parameter curve.
        for (int i = 0; i <= 50; ++i) {
            const double t = 5.0 * i / 50;
            const KAM_Point2d uv = q->PointAt(t, 0);
            EXPECT_LE((result->PointAt(t, 0) - surface->PointAt(uv.x, uv.y, 0, 0)).Length(), 1e-9);
        }
        const double brute = BruteForceDistance(*input, *result);
        EXPECT_GT(brute, 1e-6);
        EXPECT_NEAR(op.m_maxDeviation, brute, 0.02 * brute + 1e-6);
    }
}

TEST(SurfaceCurveApproxOperator, CurveOverSurfaceIsFittedThroughItsFootPoints) {
    // A space curve 0.5 above a plane: its foot points are its plan view, which the fit reproduces.
    const KAM_Surface_ptr plane = face_fixtures::Plane(-1, 5, -1, 5);
    const KAM_NurbsCurve3d_ptr space =
        Nurbs(3, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0.5}, {1, 2, 0.5}, {2, -0.5, 0.5}, {3, 1, 0.5}, {4, 3, 0.5}});
    const KAM_Curve3d_ptr over = KAM_Curve3d_ptr::Adopt(new KAM_CurveOverSurface(
        KAM_Curve3d_ptr(space), plane, KAM_CurveOnSurface_ptr(), KAM_PolylineCurve2d_ptr(), nullptr, 0.0, 10.0));
    ASSERT_TRUE(over->IsValid());
    struct Case {
        const char* name;
        KAM_KnotVector knots;
        double bound;
    };
    const Case cases[] = {{"the curve's own knots", Knots(3, {0, 0, 0, 1, 2, 2, 2}), 1e-7},
                          {"coarser knots", Knots(3, {0, 0, 0, 2, 2, 2}), 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceCurveApproxOperator op;
        op.m_input = over;
        op.m_knots = c.knots;
        op.m_measureDeviation = true;
        ASSERT_TRUE(op.Approximate());
        const KAM_Curve3d_ptr result = op.ResultCurve();
        ASSERT_NE(result.Get(), over.Get());
        const double brute = BruteForceDistance(*over, *result);
        EXPECT_LE(brute, c.bound);
        EXPECT_NEAR(op.m_maxDeviation, brute, 0.02 * brute + 1e-6);
        for (int i = 0; i <= 40; ++i) EXPECT_NEAR(result->PointAt(0.05 * i, 0).z, 0.0, 1e-12);
    }
}

TEST(SurfaceCurveApproxOperator, ClosedInputGetsJoinedEndLegs) {
    // A closed quadratic around (2, 2) whose end legs are parallel: tangent continuous at the seam.
    const KAM_NurbsCurve2d_ptr loop = face_fixtures::Nurbs(
        2, {{3, 2}, {3, 3}, {2, 3.2}, {1, 3}, {0.8, 2}, {1, 1}, {2, 0.7}, {3, 1}, {3, 2}}, 0.0, 4.0);
    const KAM_Curve3d_ptr input = OnSurface(loop, CurvedSurface());
    for (int degree : {2, 3, 4}) {
        SCOPED_TRACE(degree);
        KAM_SurfaceCurveApproxOperator op;
        op.m_input = input;
        op.m_knots = Knots(degree, ClampedKnots(degree, 5));
        op.m_closed = true;
        ASSERT_TRUE(op.Approximate());
        KAM_Array<KAM_Point2d> p;
        ASSERT_TRUE(ParameterCurve(op.ResultCurve())->GetCVs(p));
        const int n = p.GetCount();
        ASSERT_GE(n, 4);
        if (degree >= 3) {
            const KAM_Point2d a = p[1] - p[0], b = p[n - 1] - p[n - 2];
            EXPECT_NEAR(a.x * b.y - a.y * b.x, 0.0, 1e-12 * (a.Length() * b.Length() + 1));
            EXPECT_GT(a.x * b.x + a.y * b.y, 0.0);
        } else {
            EXPECT_LE(Distance2d(p[0], p[n - 1]), 1e-12);
        }
    }
}

TEST(SurfaceCurveApproxOperator, SingleSpanInterpolatesEquallySpacedSamples) {
    const KAM_NurbsCurve2d_ptr curve2d = WavyCurve();
    const KAM_Curve3d_ptr input = OnSurface(curve2d, CurvedSurface());
    for (int degree = 1; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        KAM_SurfaceCurveApproxOperator op;
        op.m_input = input;
        op.m_knots = Knots(degree, ClampedKnots(degree, 1));
        op.m_fairingWeights[0] = 0.5;  // interpolation ignores fairing
        ASSERT_TRUE(op.Approximate());
        const KAM_NurbsCurve2d* q = ParameterCurve(op.ResultCurve());
        ASSERT_NE(q, nullptr);
        for (int i = 0; i <= degree; ++i) {
            const double t = 5.0 * i / degree;
            EXPECT_LE(Distance2d(q->PointAt(t, 0), curve2d->PointAt(t, 0)), 1e-9);
        }
    }
}

TEST(SurfaceCurveApproxOperator, FailedRunIsNeverAResult) {
    // A parameter curve that evaluates to NaN gives samples that no fit can use.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_Curve3d_ptr broken =
        OnSurface(face_fixtures::Nurbs(1, {{0.5, 0.5}, {nan, 1.0}}, 0.0, 5.0), CurvedSurface());
    const KAM_Curve3d_ptr input = OnSurface(WavyCurve(), CurvedSurface());
    KAM_SurfaceCurveApproxOperator op;
    op.m_input = broken;
    op.m_knots = Knots(3, ClampedKnots(3, 3));
    op.m_measureDeviation = true;
    EXPECT_FALSE(op.Approximate());
    EXPECT_TRUE(op.ResultCurve().IsEmpty());
    // After a good run each failing one answers false with no result and an unset deviation, so
    // that the earlier result never passes for its own.
    struct Failure {
        const char* name;
        KAM_Curve3d_ptr input;
        KAM_KnotVector knots;
    };
    const Failure failures[] = {
        {"samples that no fit can use", broken, Knots(3, ClampedKnots(3, 3))},
        {"an input of another kind", KAM_Curve3d_ptr(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}})),
         Knots(3, ClampedKnots(3, 3))},
        {"knots without spans", input, KAM_KnotVector()},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        op.m_input = input;
        op.m_knots = Knots(3, ClampedKnots(3, 3));
        ASSERT_TRUE(op.Approximate());
        ASSERT_TRUE(op.LastRunProducedResult());
        ASSERT_FALSE(op.ResultCurve().IsEmpty());
        op.m_input = f.input;
        op.m_knots = f.knots;
        op.ClearInputCaches();
        EXPECT_FALSE(op.Approximate());
        EXPECT_FALSE(op.LastRunProducedResult());
        EXPECT_TRUE(op.ResultCurve().IsEmpty());
        EXPECT_EQ(op.m_maxDeviation, KAM_UNSET_VALUE);
    }
}

TEST(ApproximateSurfaceCurve, KeepsTheBestSuccessfulPass) {
    const KAM_Curve3d_ptr input = OnSurface(WavyCurve(), CurvedSurface());
    const KAM_KnotVector start = Knots(3, ClampedKnots(3, 3, 1));
    KAM_KnotVector knots = start;
    // The knot vector's domain is the part approximated: the input's whole domain here.
    ASSERT_TRUE(knots.SetDomain(0.0, 5.0));
    // One pass alone, with the first weights, for comparison.
    KAM_SurfaceCurveApproxOperator first;
    first.m_input = input;
    first.m_knots = knots;
    first.m_fairingWeights[0] = 0.1;
    first.m_measureDeviation = true;
    ASSERT_TRUE(first.Approximate());

    struct Case {
        const char* name;
        double tolerance;
        bool onePass;
    };
    const Case cases[] = {{"unreachable tolerance", 1e-9, false}, {"met at once", 1e3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector k = knots;
        KAM_Curve3d_ptr result;
        double deviation = 0.0, weightA = 0.1, weightB = 0.0;
        ApproximateSurfaceCurve(input, k, result, deviation, false, c.tolerance, weightA, weightB);
        ASSERT_FALSE(result.IsEmpty());
        EXPECT_TRUE(k.IsEqual(knots, 0.0));
        EXPECT_LE(deviation, first.m_maxDeviation + 1e-12);
        EXPECT_NEAR(deviation, BruteForceDistance(*input, *result), 0.02 * deviation + 1e-6);
        EXPECT_EQ(weightA == 0.1, c.onePass);
        EXPECT_EQ(weightB, 0.0);
    }
}

TEST(ApproximateSurfaceCurve, BadInputTouchesNoOutput) {
    const KAM_Curve3d_ptr input = OnSurface(WavyCurve(), CurvedSurface());
    const KAM_Curve3d_ptr sentinel = OnSurface(WavyCurve(), CurvedSurface());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        KAM_Curve3d_ptr curve;
        double tolerance, weightA;
    };
    const Case cases[] = {{"a space curve", KAM_Curve3d_ptr(Nurbs(1, {0, 1}, {{0, 0, 0}, {1, 0, 0}})), 0.01, 0.1},
                          {"an empty curve", KAM_Curve3d_ptr(), 0.01, 0.1},
                          {"a NaN tolerance", input, nan, 0.1},
                          {"a NaN weight", input, 0.01, nan}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_KnotVector k = Knots(3, ClampedKnots(3, 2));
        ASSERT_TRUE(k.SetDomain(0.0, 5.0));
        KAM_Curve3d_ptr result = sentinel;
        double deviation = 7.0, weightA = c.weightA, weightB = 0.0;
        ApproximateSurfaceCurve(c.curve, k, result, deviation, false, c.tolerance, weightA, weightB);
        EXPECT_EQ(result.Get(), sentinel.Get());
        EXPECT_EQ(deviation, 7.0);
    }
    // Every pass failing (a parameter curve that evaluates to NaN): the result stays and the
    // deviation is the largest double.
    const KAM_Curve3d_ptr broken =
        OnSurface(face_fixtures::Nurbs(1, {{0.5, 0.5}, {nan, 1.0}}, 0.0, 5.0), CurvedSurface());
    KAM_KnotVector k = Knots(3, ClampedKnots(3, 2));
    ASSERT_TRUE(k.SetDomain(0.0, 5.0));
    KAM_Curve3d_ptr result = sentinel;
    double deviation = 7.0, weightA = 0.1, weightB = 0.0;
    ApproximateSurfaceCurve(broken, k, result, deviation, false, 0.01, weightA, weightB);
    EXPECT_EQ(result.Get(), sentinel.Get());
    EXPECT_EQ(deviation, DBL_MAX);
}

}  // namespace
