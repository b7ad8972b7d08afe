// The patches' corner table and side-function fillers: end data read back through the evaluator.
#include "kernel/patches/corner_twists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/cylinder_strip.h"
#include "tests/support/query_test_util.h"

namespace {

KAM_NurbsCurve1d Function(int degree) {
    KAM_NurbsCurve1d f(KAM_KnotVector(degree, KAM_Interval(0.0, 1.0)), false);
    for (int i = 0; i <= degree; ++i) EXPECT_TRUE(f.SetValue(i, -7.0));
    return f;
}

TEST(CornerTwists, SideFunctionsTakeTheirEndData) {
    // The quad filler keeps the value at 0 and the value and derivatives 1 .. p - 1 at 1; the
    // triangle filler keeps values and derivatives up to (p - 1) / 2 at both ends.
    const double y0 = 0.7, y1 = -0.4, d[] = {1.5, -3.0, 6.5};
    for (int component : {0, 1}) {
        auto pair = [component](double v) { return component ? KAM_Point2d(42.0, v) : KAM_Point2d(v, 42.0); };
        for (int p = 1; p <= 4; ++p) {
            SCOPED_TRACE(::testing::Message() << "quad degree " << p << " component " << component);
            KAM_NurbsCurve1d f = Function(p);
            ComputeQuadCornerTwists(component, f, pair(y0), pair(y1), pair(d[0]), pair(d[1]), pair(d[2]));
            double start = 0.0, end[4] = {0, 0, 0, 0};
            ASSERT_TRUE(f.Evaluate(0.0, &start, 0, 0));
            ASSERT_TRUE(f.Evaluate(1.0, end, p - 1, 0));
            EXPECT_NEAR(start, y0, 1e-14);
            EXPECT_NEAR(end[0], y1, 1e-14);
            for (int k = 1; k < p; ++k) EXPECT_NEAR(end[k], d[k - 1], 1e-12) << k;
        }
        const double P0 = 0.2, P1 = 1.1, D0 = -0.8, D1 = 2.4, S0 = 5.0, S1 = -9.0;
        for (int p : {1, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << "triangle degree " << p << " component " << component);
            KAM_NurbsCurve1d f = Function(p);
            ComputeTriangleCornerTwists(component, f, pair(P0), pair(P1), pair(D0), pair(D1), pair(S0), pair(S1));
            double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            const int n = (p - 1) / 2;
            ASSERT_TRUE(f.Evaluate(0.0, a, n, 0));
            ASSERT_TRUE(f.Evaluate(1.0, b, n, 0));
            const double wantA[] = {P0, D0, S0}, wantB[] = {P1, D1, S1};
            for (int k = 0; k <= n; ++k) {
                EXPECT_NEAR(a[k], wantA[k], 1e-12) << k;
                EXPECT_NEAR(b[k], wantB[k], 1e-12) << k;
            }
        }
    }
    // Degrees the triangle filler has no form for stay untouched.
    for (int p : {2, 4, 6}) {
        KAM_NurbsCurve1d f = Function(p);
        ComputeTriangleCornerTwists(0, f, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
        KAM_Array<double> v;
        ASSERT_TRUE(f.GetValues(v));
        for (int i = 0; i < v.GetCount(); ++i) EXPECT_EQ(v[i], -7.0) << p << " " << i;
    }
}

TEST(CornerTwists, TableIsSizedForTheChainAndFilledInPlace) {
    const KAM_SurfaceDerivativesTable empty(-2);
    EXPECT_EQ(empty.Rows(), 0);
    EXPECT_EQ(empty.Columns(), 2);
    KAM_SurfaceDerivativesTable table(3);
    ASSERT_EQ(table.Rows(), 3);
    ASSERT_EQ(table.Columns(), 2);
    ASSERT_EQ(table.Capacity(), 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(table.Data()[k].order, -1);

    // A triangle of straight sides in z = 0 with vertical cross derivatives.
    const KAM_Point3d corners[] = {{0, 0, 0}, {2, 0, 0}, {0.5, 1.5, 0}};
    KAM_ArrayHolder<KAM_Strip_ptr> strips;
    KAM_ArrayHolder<KAM_Interval> intervals;
    KAM_Array<int> orders;
    for (int k = 0; k < 3; ++k) {
        const KAM_Curve3d_ptr curve = query_test::MakeCurve3d(1, {0, 1}, {corners[k], corners[(k + 1) % 3]});
        strips->Append(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(curve, {0, 0, 1})));
        intervals->Append(KAM_Interval(0.0, 1.0));
        orders.Append(1);
    }
    SampleQuadBoundaryDerivatives(1, strips, intervals, orders, table);
    ASSERT_EQ(table.Rows(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(table(k, 0).order, 1);
        EXPECT_NEAR(Distance3d(table(k, 0).point, corners[k]), 0.0, 1e-12) << k;
        EXPECT_NEAR(Distance3d(table(k, 1).point, corners[(k + 1) % 3]), 0.0, 1e-12) << k;
    }
}

}  // namespace
