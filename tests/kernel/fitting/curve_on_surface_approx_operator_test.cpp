// Tests of KAM_CurveOnSurfaceApproxOperator: the refit stays on the surface, its 3D deviation
// against brute force, unset outputs, and runs that fail.
#include "kernel/fitting/curve_on_surface_approx_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/surface_closest_point.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::Dist;

// A wavy parameter curve inside [0, 3]^2, cubic with four spans.
KAM_CurveOnSurface_ptr Edge(const KAM_Surface_ptr& surface) {
    const KAM_Curve2d_ptr curve(
        query_test::MakeCurve2d(3, {0, 0, 0, 1, 2, 3, 4, 4, 4},
                                {{0.3, 0.4}, {0.8, 1.6}, {1.2, 0.5}, {1.7, 2.4}, {2.2, 1.1}, {2.5, 2.0}, {2.7, 2.6}}));
    return KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(curve, surface, false, false));
}

KAM_KnotVector Cubic(int spans, double a, double b) {
    KAM_Array<double> breaks;
    for (int i = 0; i <= spans; ++i) breaks.Append(a + (b - a) * i / spans);
    return KAM_KnotVector(3, breaks, false);
}

TEST(CurveOnSurfaceApproxOperator, ResultOnTheSurfaceAndDeviationAgainstBruteForce) {
    struct Case {
        const char* name;
        int spans;
        bool reproduces;  // the input's own knots
    };
    const Case cases[] = {{"own knots", 4, true}, {"one span", 1, false}, {"two spans", 2, false}};
    const KAM_Surface_ptr surface(query_geometry::WavyBicubic(3));
    const KAM_NurbsSurface before(*KAM_KindCast<KAM_NurbsSurface>(surface));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_CurveOnSurface_ptr input = Edge(surface);
        KAM_CurveOnSurfaceApproxOperator op;
        op.SetCurveOnSurface(input);
        op.SetMeasureDeviation();
        op.SetKeepEndPoints();
        op.Approximator->m_knots = Cubic(c.spans, 0, 4);
        ASSERT_TRUE(op.Approximate());
        const KAM_CurveOnSurface_ptr result = op.ResultCurveOnSurface();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Surface().Get(), surface.Get());
        double brute = 0.0, offSurface = 0.0;
        KAM_SurfaceSampleCache cache;
        const KAM_Interval d = result->Domain();
        for (int i = 0; i <= 400; ++i) {
            const KAM_Point3d p = result->PointAt(d.ParameterAt(i / 400.0), 0);
            KAM_Point3d q;
            double distance = 0.0;
            ClosestPointOnCurve(p, KAM_Curve3d_ptr(input), q, nullptr, &distance);
            brute = std::max(brute, distance);
            int flags[2];
            ClosestPointOnSurface(p, surface, q, nullptr, &distance, flags, &cache);
            offSurface = std::max(offSurface, distance);
        }
        // The measure goes both ways: the input's points against the result too.
        const KAM_Interval di = input->Domain();
        for (int i = 0; i <= 400; ++i) {
            const KAM_Point3d p = input->PointAt(di.ParameterAt(i / 400.0), 0);
            KAM_Point3d q;
            double distance = 0.0;
            ClosestPointOnCurve(p, KAM_Curve3d_ptr(result), q, nullptr, &distance);
            brute = std::max(brute, distance);
        }
        EXPECT_LE(offSurface, 1e-9);
        if (c.reproduces) {
            EXPECT_LE(brute, 1e-9);
            EXPECT_LE(op.MaxDeviation, 1e-9);
        } else {
            EXPECT_GT(brute, 1e-3);
            // Never below the brute force, and no further above it than its sampling misses.
            EXPECT_GE(op.MaxDeviation, brute - 1e-9);
            EXPECT_LE(op.MaxDeviation, 1.005 * brute);
        }
        EXPECT_NEAR(Dist(op.ResultPointAtMax, op.InputPointAtMax), op.MaxDeviation, 1e-9);
        EXPECT_LE(Dist(op.InputPointAtMax, input->PointAt(op.InputParameterAtMax, 0)), 1e-9);
        EXPECT_LE(Dist(op.ResultPointAtMax, result->PointAt(op.ResultParameterAtMax, 0)), 1e-9);
        // The caller's surface is neither extended nor changed.
        EXPECT_TRUE(KAM_KindCast<KAM_NurbsSurface>(surface)->IsEqual(before, 0.0));
    }
}

TEST(CurveOnSurfaceApproxOperator, UnsetOutputsAndFailingRuns) {
    KAM_CurveOnSurfaceApproxOperator fresh;
    EXPECT_FALSE(fresh.ApproximatedInterval().IsSet());
    EXPECT_FALSE(fresh.Approximate());  // no input

    const KAM_Surface_ptr surface(query_geometry::WavyBicubic(3));
    KAM_CurveOnSurfaceApproxOperator op;
    op.SetCurveOnSurface(Edge(surface));
    op.Approximator->m_knots = Cubic(2, 0, 4);
    EXPECT_EQ(op.ApproximatedInterval(), KAM_Interval(0, 4));
    // Without measurement a successful run leaves the deviation outputs unset.
    ASSERT_TRUE(op.Approximate());
    EXPECT_TRUE(KAM_IsUnset(op.MaxDeviation));
    EXPECT_EQ(op.ResultPointAtMax, KAM_UNSET_POINT);
    // A run whose fit fails answers false and holds no earlier result.
    op.SetMeasureDeviation();
    op.Approximator->m_knots = KAM_KnotVector();
    EXPECT_FALSE(op.Approximate());
    EXPECT_FALSE(op.ResultCurveOnSurface());
    EXPECT_TRUE(KAM_IsUnset(op.MaxDeviation));
    // So does a run after the input was taken away.
    op.Approximator->m_knots = Cubic(2, 0, 4);
    ASSERT_TRUE(op.Approximate());
    op.CurveOnSurface = KAM_CurveOnSurface_ptr();
    EXPECT_FALSE(op.Approximate());
    EXPECT_FALSE(op.ResultCurveOnSurface());
}

}  // namespace
